// The application's resource lookup by id: the colour sources of pattern and gradient presets.

#include "OndrixApp.h"

#include "DIBitmap.h"
#include "GradientPreset.h"
#include "GradientPresetModel.h"
#include "PatternPreset.h"
#include "PixelFormat.h"
#include "RF_GlowEffectPriv.h"
#include "SharedResource.h"
#include "SysCompAutoPtr.h"
#include "VLColorGradient.h"
#include "VLColorPattern.h"
#include "VLCreate.h"

#include <gtest/gtest.h>

#include <cstring>

namespace VL {
namespace {

    TUid<16> idOf(const QUuid& id)
    {
        TUid<16> bytes;
        SharedResource::uuidToMemoryImage(id, bytes.bytes);
        return bytes;
    }

    class OndrixResourceTest : public testing::Test {
    protected:
        void TearDown() override { SharedResource::clearDetachedRegistry(); }
        OndrixApp m_app;
    };

    TEST_F(OndrixResourceTest, AnswersTheColourSourcesOfPresets)
    {
        SysCompAutoPtr<PixelFormat> format(
            VL_CreatePixelFormat(VLE_DIB_MODE_RGB, 16, true, false, true));
        SysCompAutoPtr<DIBitmap> bitmap(
            VL_CreateDIB(Size(2, 2), format, nullptr, nullptr, 0, true));
        std::memset(bitmap->getData(), 0x10, 32);
        auto* pattern = new VLColorPattern(bitmap, false, 1.0);
        const TUid<16> patternId
            = idOf(QUuid::fromString(QStringLiteral("{52d7e6ad-b14c-764d-af7d-ba246b88902a}")));
        pattern->setUid(patternId.bytes);
        PatternPreset patternPreset(nullptr);
        ASSERT_TRUE(patternPreset.setPattern(pattern));

        GradientPreset gradientPreset(nullptr);
        ASSERT_TRUE(gradientPreset.setGradient(new VLColorGradient(), true));
        const TUid<16> gradientId = idOf(gradientPreset.uuid());

        auto* foundPattern = static_cast<RgbPattern_u32*>(m_app.Sys_GetResource(patternId));
        EXPECT_EQ(VL_SourceCast<VLColorPattern>(foundPattern), pattern);
        auto* foundGradient = static_cast<RgbPattern_u32*>(m_app.Sys_GetResource(gradientId));
        EXPECT_EQ(VL_SourceCast<VLColorGradient>(foundGradient), gradientPreset.gradient());

        patternPreset.clear();
        EXPECT_EQ(m_app.Sys_GetResource(patternId), nullptr);
    }

    TEST_F(OndrixResourceTest, TheGlowEffectsDefaultGradientResolvesOnceGradientsAreListed)
    {
        // The glow effect's default gradient id, as its settings spell it.
        const TUid<16> id = VL_ParseGlowUid("517b4212e8b5416d8f45a33bd17ad43f");
        EXPECT_EQ(m_app.Sys_GetResource(id), nullptr);
        GradientPresetModel model;
        auto* found = static_cast<RgbPattern_u32*>(m_app.Sys_GetResource(id));
        const VLColorGradient* gradient = VL_SourceCast<VLColorGradient>(found);
        ASSERT_NE(gradient, nullptr);
        EXPECT_TRUE(gradient->isValid());
        EXPECT_EQ(std::memcmp(gradient->uid(), id.bytes, 16), 0);
    }

} // namespace
} // namespace VL
