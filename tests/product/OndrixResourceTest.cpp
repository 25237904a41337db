// The application's resource lookup by id: the colour sources of pattern and gradient presets,
// and what it hands out staying usable while the presets change, also on other threads.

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
#include "VLSolidColor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace VL {
namespace ondrix_resource_test {

    // Checks that a preset's colour source can be found by id through Sys_GetResource and stays
    // readable after the preset lets go of it. The helpers build sources with a known id and a
    // single level. A test hands one to a preset, looks it up by the id's 16-byte memory image,
    // changes the preset, and reduces what it still holds to a short text of kind, id and level.
    // The last test does the same while a second thread keeps looking up.
    TUid<16> idOf(const QUuid& id)
    {
        TUid<16> bytes;
        SharedResource::uuidToMemoryImage(id, bytes.bytes);
        return bytes;
    }

    const QUuid kPatternId
        = QUuid::fromString(QStringLiteral("{52d7e6ad-b14c-764d-af7d-ba246b88902a}"));
    const QUuid kGradientId
        = QUuid::fromString(QStringLiteral("{0b7b3f4e-5d1a-4c6e-9a57-3c2f1e0d9b8a}"));

    /// A 2 x 2 pattern filled with `level` in every channel, under `id`.
    VLColorPattern* newPattern(const QUuid& id, uint16_t level)
    {
        SysCompAutoPtr<PixelFormat> format(
            VL_CreatePixelFormat(VLE_DIB_MODE_RGB, 16, true, false, true));
        SysCompAutoPtr<DIBitmap> bitmap(
            VL_CreateDIB(Size(2, 2), format, nullptr, nullptr, 0, true));
        auto* pixels = static_cast<uint16_t*>(bitmap->getData());
        // Four pixels of four 16-bit channels make 16 samples. Width, height, depth or the alpha
        // flag cannot change without this count.
        std::fill(pixels, pixels + 16, level);
        auto* pattern = new VLColorPattern(bitmap, false, 1.0);
        // The id goes on before the pattern reaches a preset, since lookups afterwards ask for
        // exactly this id.
        pattern->setUid(idOf(id).bytes);
        return pattern;
    }

    /// A gradient from black to the grey `level` (0..1), under `id`.
    VLColorGradient* newGradient(const QUuid& id, double level)
    {
        auto* gradient = new VLColorGradient();
        // Starts from an empty list, so the two stops below are the whole gradient.
        gradient->clearStops();
        VLSolidColor colour(16);
        colour.setColor(RgbQuad_f64 { 0.0, 0.0, 0.0, 1.0 });
        gradient->addStop(colour, 0.0, false);
        colour.setColor(RgbQuad_f64 { level, level, level, 1.0 });
        gradient->addStop(colour, 1.0, false);
        gradient->rebuildLUT();
        gradient->setUid(idOf(id).bytes);
        return gradient;
    }

    /// What a caller keeps of a colour source: its kind, id and a colour, read from a copy as
    /// the glow effect and the gradient reader take one.
    std::string copiedText(const RgbPattern_u32* found)
    {
        // The level is read from the copy but the id from the source itself, so a source must stay
        // alive past the copying, until the memcpy below.
        std::string kind;
        const uint8_t* uid = nullptr;
        unsigned red = 0;
        if (const auto* pattern = VL_SourceCast<VLColorPattern>(found)) {
            const VLColorPattern copy(*pattern);
            kind = "pattern";
            uid = pattern->uid();
            // newPattern gives every channel the same level, so the first sample is that level
            // whatever the channel order.
            red = static_cast<const uint16_t*>(copy.getDIB(false)->getData())[0];
        } else if (const auto* gradient = VL_SourceCast<VLColorGradient>(found)) {
            const VLColorGradient copy(*gradient);
            kind = "gradient";
            uid = gradient->uid();
            // Position 1.0 is the stop newGradient colours with its level; the one at 0.0 is black
            // for every gradient and would tell none apart.
            red = copy.colorAtPosition(1.0).r;
        } else {
            // A lookup that found nothing ends here too, as neither cast succeeds on null.
            return "none";
        }
        uint8_t id[16];
        std::memcpy(id, uid, 16);
        return kind + " " + SharedResource::uuidFromMemoryImage(id).toString().toStdString() + " "
            + std::to_string(red);
    }

    class OndrixResourceTest : public testing::Test {
    protected:
        // Runs after the test body's presets are destroyed but before m_app, which goes with the
        // fixture.
        void TearDown() override { SharedResource::clearDetachedRegistry(); }
        OndrixApp m_app;
    };

    TEST_F(OndrixResourceTest, AnswersTheColourSourcesOfPresets)
    {
        SysCompAutoPtr<PixelFormat> format(
            VL_CreatePixelFormat(VLE_DIB_MODE_RGB, 16, true, false, true));
        SysCompAutoPtr<DIBitmap> bitmap(
            VL_CreateDIB(Size(2, 2), format, nullptr, nullptr, 0, true));
        // 32 bytes are the 16 samples of two bytes each, so every sample becomes 0x1010.
        std::memset(bitmap->getData(), 0x10, 32);
        auto* pattern = new VLColorPattern(bitmap, false, 1.0);
        const TUid<16> patternId
            = idOf(QUuid::fromString(QStringLiteral("{52d7e6ad-b14c-764d-af7d-ba246b88902a}")));
        pattern->setUid(patternId.bytes);
        PatternPreset patternPreset(nullptr);
        ASSERT_TRUE(patternPreset.setPattern(pattern));

        GradientPreset gradientPreset(nullptr);
        ASSERT_TRUE(gradientPreset.setGradient(new VLColorGradient(), true));
        // Unlike the pattern, this gradient was given no id here, so the one to look up is read
        // back from its preset.
        const TUid<16> gradientId = idOf(gradientPreset.uuid());

        // Copies that share the presets' pixels and stops' colours.
        auto* foundPattern = static_cast<RgbPattern_u32*>(m_app.Sys_GetResource(patternId));
        const auto* patternCopy = VL_SourceCast<VLColorPattern>(foundPattern);
        ASSERT_NE(patternCopy, nullptr);
        EXPECT_TRUE(patternCopy->isEqual(*pattern));
        // Equal data pointers show that the copy shares the pixel buffer; isEqual alone would also
        // pass for duplicated pixels.
        EXPECT_EQ(patternCopy->getDIB(false)->getData(), pattern->getDIB(false)->getData());
        auto* foundGradient = static_cast<RgbPattern_u32*>(m_app.Sys_GetResource(gradientId));
        const auto* gradientCopy = VL_SourceCast<VLColorGradient>(foundGradient);
        ASSERT_NE(gradientCopy, nullptr);
        EXPECT_TRUE(gradientCopy->isEqual(*gradientPreset.gradient()));

        patternPreset.clear();
        EXPECT_EQ(m_app.Sys_GetResource(patternId), nullptr);
    }

    TEST_F(OndrixResourceTest, WhatWasHandedOutOutlivesItsPresetsChanges)
    {
        // The source a lookup answered is still read after the GUI thread changed its preset,
        // as a render thread does that copies it while the user edits the list.
        struct Case {
            const char* name;
            // The owning pointers are passed by reference so that a case can reset one and destroy
            // the preset itself, not just its contents.
            std::function<void(std::unique_ptr<PatternPreset>&, std::unique_ptr<GradientPreset>&)>
                change;
        };
        // A name also selects the source looked up: one starting with "pattern" takes the pattern,
        // any other the gradient. Replacements keep the id but change the level, 7 to 9 or 1.0 to
        // 0.25, so reading the new source instead of the old one alters the text.
        const Case cases[] = {
            { "pattern cleared", [](auto& p, auto&) { p->clear(); } },
            { "pattern replaced",
                [](auto& p, auto&) { EXPECT_TRUE(p->setPattern(newPattern(kPatternId, 9))); } },
            { "pattern preset destroyed", [](auto& p, auto&) { p.reset(); } },
            { "gradient cleared", [](auto&, auto& g) { g->clear(); } },
            { "gradient replaced",
                [](auto&, auto& g) {
                    EXPECT_TRUE(g->setGradient(newGradient(kGradientId, 0.25), true));
                } },
            { "gradient preset destroyed", [](auto&, auto& g) { g.reset(); } },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // Each case gets new presets, because the one before may have emptied or destroyed its
            // own.
            auto patternPreset = std::make_unique<PatternPreset>(nullptr);
            ASSERT_TRUE(patternPreset->setPattern(newPattern(kPatternId, 7)));
            auto gradientPreset = std::make_unique<GradientPreset>(nullptr);
            ASSERT_TRUE(gradientPreset->setGradient(newGradient(kGradientId, 1.0), true));
            const std::string pattern = "pattern " + kPatternId.toString().toStdString() + " 7";
            // Level 1.0 reads as 32768, the full value of a 16-bit channel here.
            const std::string gradient
                = "gradient " + kGradientId.toString().toStdString() + " 32768";

            const bool ofPattern = std::string(c.name).starts_with("pattern");
            // The lookup has to come before the change; afterwards it could return the replacement
            // or nothing.
            auto* found = static_cast<RgbPattern_u32*>(
                m_app.Sys_GetResource(idOf(ofPattern ? kPatternId : kGradientId)));
            c.change(patternPreset, gradientPreset);
            EXPECT_EQ(copiedText(found), ofPattern ? pattern : gradient);
        }
    }

    TEST_F(OndrixResourceTest, TheGlowEffectsDefaultGradientResolvesOnceGradientsAreListed)
    {
        // The glow effect's default gradient id, as its settings spell it.
        const TUid<16> id = VL_ParseGlowUid("517b4212e8b5416d8f45a33bd17ad43f");
        // Nothing answers to the id before the model exists, so the later hit is due to the
        // model's construction.
        EXPECT_EQ(m_app.Sys_GetResource(id), nullptr);
        GradientPresetModel model;
        auto* found = static_cast<RgbPattern_u32*>(m_app.Sys_GetResource(id));
        const VLColorGradient* gradient = VL_SourceCast<VLColorGradient>(found);
        ASSERT_NE(gradient, nullptr);
        EXPECT_TRUE(gradient->isValid());
        EXPECT_EQ(std::memcmp(gradient->uid(), id.bytes, 16), 0);
    }

    TEST(OndrixResourceThreadedTest, LookupsOnAnotherThreadWhileTheGuiThreadReplacesSources)
    {
        // A render thread looks both sources up and copies them while this thread gives the
        // presets new ones: every copy is whole, of one of the sources the preset had.
        OndrixApp app;
        PatternPreset patternPreset(nullptr);
        ASSERT_TRUE(patternPreset.setPattern(newPattern(kPatternId, 1)));
        GradientPreset gradientPreset(nullptr);
        ASSERT_TRUE(gradientPreset.setGradient(newGradient(kGradientId, 1.0), true));
        std::atomic<bool> done = false;
        std::atomic<int> lookups = 0;
        // Written by the render thread alone and read here only after the join, so it needs no
        // lock. It keeps the first odd text.
        std::string unexpected;
        std::thread render([&] {
            const std::string patternStart = "pattern " + kPatternId.toString().toStdString();
            const std::string gradientStart = "gradient " + kGradientId.toString().toStdString();
            while (!done) {
                for (const QUuid& id : { kPatternId, kGradientId }) {
                    const std::string text
                        = copiedText(static_cast<RgbPattern_u32*>(app.Sys_GetResource(idOf(id))));
                    // Between a preset's clear and its new source nothing is found.
                    if (text != "none" && !text.starts_with(patternStart)
                        && !text.starts_with(gradientStart) && unexpected.empty())
                        unexpected = text;
                }
                // Counts rounds, each looking up both ids.
                ++lookups;
            }
        });
        // Goes on until there were both 400 replacements and 100 rounds, so a slow-starting render
        // thread still overlaps with the changes. Levels repeat every 100 steps: i = 250 gives the
        // pattern 50 and the gradient 0.5.
        for (int i = 0; i < 400 || lookups < 100; ++i) {
            ASSERT_TRUE(patternPreset.setPattern(newPattern(kPatternId, uint16_t(i % 100))));
            ASSERT_TRUE(
                gradientPreset.setGradient(newGradient(kGradientId, (i % 100) / 100.0), true));
        }
        done = true;
        // The join must precede the checks, as the thread uses the locals above by reference.
        render.join();
        EXPECT_EQ(unexpected, "");
        EXPECT_GE(lookups, 100);
    }

} // namespace
} // namespace VL
