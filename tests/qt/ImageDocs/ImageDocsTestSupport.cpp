#include "ImageDocsTestSupport.h"

#include "PixelFormat.h"
#include "VLCreate.h"
#include "VLGeometry.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <memory>

namespace VL::Test {

namespace {

    int g_argc = 1;
    char g_name[] = "ImageDocsTest";
    char* g_argv[] = { g_name, nullptr };

    class ApplicationEnvironment : public ::testing::Environment {
    public:
        void SetUp() override { m_application = std::make_unique<QGuiApplication>(g_argc, g_argv); }
        void TearDown() override { m_application.reset(); }

    private:
        std::unique_ptr<QGuiApplication> m_application;
    };

    [[maybe_unused]] ::testing::Environment* const g_environment
        = ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

} // namespace

DibPtr makeDib(int width, int height, VLE_DIB_MODE mode, int bitDepth, bool alpha)
{
    SysCompAutoPtr<PixelFormat> format(
        VL_CreatePixelFormat(mode, static_cast<uint8_t>(bitDepth), alpha, false, true));
    return DibPtr(VL_CreateDIB(Size(width, height), format, nullptr, nullptr, 0, true));
}

} // namespace VL::Test
