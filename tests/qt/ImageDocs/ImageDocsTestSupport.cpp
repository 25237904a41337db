/*
 * Keeps one QGuiApplication alive around the whole test run and gives the tests bitmaps to work on
 * and a way to compare two pictures. googletest calls the registered environment before the first
 * test and after the last, so the tests themselves never set Qt up.
 */
#include "ImageDocsTestSupport.h"

#include "PixelFormat.h"
#include "VLCreate.h"
#include "VLGeometry.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace VL::Test {

namespace {

    // QGuiApplication keeps references to argc and argv, so both must outlive it and cannot be
    // locals of SetUp.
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

    // Registered during static initialisation, before the tests run; googletest then owns the
    // environment and deletes it.
    [[maybe_unused]] ::testing::Environment* const g_environment
        = ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

} // namespace

DibPtr makeDib(int width, int height, VLE_DIB_MODE mode, int bitDepth, bool alpha)
{
    SysCompAutoPtr<PixelFormat> format(
        VL_CreatePixelFormat(mode, static_cast<uint8_t>(bitDepth), alpha, false, true));
    return DibPtr(VL_CreateDIB(Size(width, height), format, nullptr, nullptr, 0, true));
}

int largestDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return -1;
    // One common format lets the rows be read as QRgb, whatever the images were stored in.
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    int largest = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int column = 0; column < x.width(); ++column) {
            // Pixels (10, 20, 30, 255) and (12, 20, 25, 255) raise the result to 5.
            largest = std::max({ largest, std::abs(qRed(p[column]) - qRed(q[column])),
                std::abs(qGreen(p[column]) - qGreen(q[column])),
                std::abs(qBlue(p[column]) - qBlue(q[column])),
                std::abs(qAlpha(p[column]) - qAlpha(q[column])) });
        }
    }
    return largest;
}

} // namespace VL::Test
