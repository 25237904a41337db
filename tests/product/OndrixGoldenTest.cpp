// Whole renders against reviewed golden pictures: the built-in default preset through the
// application, a context, a command processor and the command into a 160 x 120 RGB image,
// and a table of parameter sets at qualities 0 and 1 on small images.
//
// Each golden is a PNG in `golden/` that holds the render's samples exactly, colours in R, G, B
// order then alpha: 8-bit renders as 8-bit pictures, 16-bit ones (0..32768) as 16-bit pictures
// scaled to 0..65535 (round(v * 65535 / 32768), which rounds back to v). A render matches when
// no sample differs from its golden's by more than kTolerance. On a mismatch, or without a
// golden, the render is written in the same form into the build folder and the failure names
// both files; after a deliberate change of the renderer, look at every such picture and copy
// it over its golden.

#include "OndrixApp.h"
#include "OndrixCmd.h"
#include "OndrixCmdContext.h"
#include "OndrixTestSupport_p.h"
#include "TestPaths.h"

#include "SysComponentFactory.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

namespace VL {
namespace ondrix_golden_test {

    using Test::BoundImages;
    using Test::editParams;
    using Test::pixelBytes;

    /// The largest difference allowed between a rendered sample and its golden: none. The
    /// renders are exact integer results, and the same whatever the number of threads that
    /// share the work (a sum of the same terms in the same order for every pixel).
    constexpr int kTolerance = 0;

    /// A picture's samples, pixel by pixel: R, G, B and, with alpha, A.
    struct Samples {
        int width = 0;
        int height = 0;
        int channels = 0; ///< 3 or 4
        std::vector<uint16_t> values;

        uint16_t at(int x, int y, int c) const
        {
            return values[(size_t(y) * size_t(width) + size_t(x)) * size_t(channels) + size_t(c)];
        }
    };

    /// The render's samples in picture order, whatever its channel order and alpha position.
    Samples samplesOf(const DIBitmap& dib)
    {
        const PixelFormat& f = *dib.getPixelFormat();
        const bool alpha = f.hasAlpha();
        const int planes = int(f.planesNum());
        Samples s { dib.width(), dib.height(), alpha ? 4 : 3, {} };
        s.values.resize(size_t(s.width) * size_t(s.height) * size_t(s.channels));
        const int first = alpha && !f.trailingAlpha() ? 1 : 0;
        for (int y = 0; y < s.height; ++y) {
            const uint8_t* src = dib.pixelAddress(y, 0);
            for (int x = 0; x < s.width; ++x) {
                uint16_t* out
                    = &s.values[(size_t(y) * size_t(s.width) + size_t(x)) * size_t(s.channels)];
                for (int c = 0; c < planes; ++c) {
                    uint16_t v = 0;
                    if (f.bitDepth() == 8)
                        v = src[x * planes + c];
                    else
                        std::memcpy(&v, src + 2 * (x * planes + c), 2);
                    if (alpha && c == (f.trailingAlpha() ? 3 : 0))
                        out[3] = v;
                    else
                        out[f.mode() == VLE_DIB_MODE_RGB ? c - first : 2 - (c - first)] = v;
                }
            }
        }
        return s;
    }

    uint16_t to16(uint16_t v)
    {
        return uint16_t(std::min<uint32_t>(65535u, (uint32_t(v) * 65535u + 16384u) / 32768u));
    }
    uint16_t from16(uint16_t v) { return uint16_t((uint32_t(v) * 32768u + 32767u) / 65535u); }

    /// The golden form of samples at `depth` bits.
    QImage pictureOf(const Samples& s, int depth)
    {
        const bool alpha = s.channels == 4;
        QImage image(s.width, s.height,
            depth == 8 ? (alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888)
                       : (alpha ? QImage::Format_RGBA64 : QImage::Format_RGBX64));
        for (int y = 0; y < s.height; ++y) {
            uchar* line = image.scanLine(y);
            for (int x = 0; x < s.width; ++x) {
                if (depth == 8) {
                    for (int c = 0; c < s.channels; ++c)
                        line[x * s.channels + c] = uchar(s.at(x, y, c));
                    continue;
                }
                auto* px = reinterpret_cast<uint16_t*>(line) + 4 * x;
                for (int c = 0; c < 4; ++c)
                    px[c] = c < s.channels ? to16(s.at(x, y, c)) : uint16_t(65535);
            }
        }
        return image;
    }

    /// The samples a golden picture holds for a render of `depth` bits with `channels`
    /// channels; why it cannot, in `error`.
    Samples samplesOf(const QImage& golden, int depth, int channels, std::string& error)
    {
        Samples s { golden.width(), golden.height(), channels, {} };
        if ((golden.depth() == 64) != (depth == 16)) {
            error = "the golden is not a " + std::to_string(depth) + "-bit picture";
            return s;
        }
        const QImage image = golden.convertToFormat(depth == 8
                ? (channels == 4 ? QImage::Format_RGBA8888 : QImage::Format_RGB888)
                : QImage::Format_RGBA64);
        s.values.reserve(size_t(s.width) * size_t(s.height) * size_t(channels));
        for (int y = 0; y < s.height; ++y) {
            const uchar* line = image.constScanLine(y);
            for (int x = 0; x < s.width; ++x)
                for (int c = 0; c < channels; ++c)
                    s.values.push_back(depth == 8
                            ? uint16_t(line[x * channels + c])
                            : from16(reinterpret_cast<const uint16_t*>(line)[4 * x + c]));
        }
        return s;
    }

    /// Why the render differs from its golden beyond the tolerance; empty when it does not.
    std::string difference(const Samples& render, const Samples& golden)
    {
        if (render.width != golden.width || render.height != golden.height)
            return "the golden is " + std::to_string(golden.width) + " x "
                + std::to_string(golden.height) + ", the render " + std::to_string(render.width)
                + " x " + std::to_string(render.height);
        int largest = 0;
        size_t differing = 0;
        std::ostringstream first;
        for (int y = 0; y < render.height; ++y)
            for (int x = 0; x < render.width; ++x)
                for (int c = 0; c < render.channels; ++c) {
                    const int d = std::abs(int(render.at(x, y, c)) - int(golden.at(x, y, c)));
                    if (d <= kTolerance)
                        continue;
                    if (differing++ == 0)
                        first << "first at (" << x << ", " << y << ") channel "
                              << "RGBA"[c] << ": golden " << golden.at(x, y, c) << ", render "
                              << render.at(x, y, c);
                    largest = std::max(largest, d);
                }
        if (differing == 0)
            return {};
        std::ostringstream text;
        text << differing << " samples differ by more than " << kTolerance << " (at most by "
             << largest << "); " << first.str();
        return text.str();
    }

    /// Compares the render with its golden picture; on a failure writes the render beside in
    /// the build folder and names it.
    void checkGolden(const char* name, const DIBitmap& output)
    {
        const QString goldenPath
            = QStringLiteral(OX_GOLDEN_DIR "/") + QLatin1String(name) + QStringLiteral(".png");
        const QString actualPath = QStringLiteral(OX_GOLDEN_ACTUAL_DIR "/") + QLatin1String(name)
            + QStringLiteral(".png");
        const int depth = output.getPixelFormat()->bitDepth();
        const Samples render = samplesOf(output);

        std::string problem;
        const QImage golden(goldenPath);
        if (golden.isNull()) {
            problem = "no golden picture";
        } else {
            const Samples expected = samplesOf(golden, depth, render.channels, problem);
            if (problem.empty())
                problem = difference(render, expected);
        }
        if (problem.empty()) {
            QFile::remove(actualPath);
            return;
        }
        QDir().mkpath(QStringLiteral(OX_GOLDEN_ACTUAL_DIR));
        const bool written = pictureOf(render, depth).save(actualPath, "PNG", 0);
        ADD_FAILURE() << name << ": " << problem << "\n  golden: " << goldenPath.toStdString()
                      << "\n  render: "
                      << (written ? actualPath.toStdString()
                                  : "could not be written to " + actualPath.toStdString())
                      << "\n  (after a deliberate change, look at the render and copy it over "
                         "the golden)";
    }

    TEST(OndrixGoldenThreadedTest, DefaultPresetEndToEnd)
    {
        OndrixApp app;
        std::unique_ptr<OndrixCmdContext> context(app.createCmdContext());
        BoundImages images(*context, 160, 120);
        std::unique_ptr<SysComponentFactory> factory(app.createCommandFactory());
        VL::Test::RenderListener listener;
        ASSERT_EQ(VL::Test::runOnProcessor(*factory, *context, listener), VLE_SUCCESS);
        ASSERT_EQ(listener.results, std::vector<VLE_ERROR_CODE> { VLE_SUCCESS });
        checkGolden("default_160x120_rgb8", *images.output);

        // Both curves off: the processor's run leaves the copy of the source as it was.
        BoundImages untouched(*context, 640, 480);
        editParams(*context, [](MasterParams& p) {
            p.generator.curve1.enabled = false;
            p.generator.curve2.enabled = false;
        });
        VL::Test::RenderListener quiet;
        ASSERT_EQ(VL::Test::runOnProcessor(*factory, *context, quiet), VLE_SUCCESS);
        EXPECT_EQ(quiet.results, std::vector<VLE_ERROR_CODE> { VLE_SUCCESS });
        EXPECT_EQ(pixelBytes(*untouched.output), pixelBytes(*untouched.input));
    }

    struct GoldenCase {
        const char* name;
        VLE_DIB_MODE mode;
        int depth;
        bool alpha;
        bool trailing;
        /// Starts from the default preset's values unless false (the declared defaults).
        bool preset;
        std::function<void(MasterParams&)> change;
    };

    TEST(OndrixGoldenTest, ParameterSetsAtQualityZeroAndOne)
    {
        const GoldenCase cases[] = {
            { "declared_defaults", VLE_DIB_MODE_RGB, 8, false, true, false, [](MasterParams&) {} },
            { "single_bent_circle", VLE_DIB_MODE_RGB, 8, false, true, true,
                [](MasterParams& p) {
                    p.generator.curve2.enabled = false;
                    p.generator.bending = 0.6;
                    p.workingArea.areaShape = 1;
                    p.workingArea.edgeFuzziness = 0.5;
                    p.rendering.colorizeBackground = false;
                } },
            { "mixed_square_proportions", VLE_DIB_MODE_RGB, 8, false, true, true,
                [](MasterParams& p) {
                    p.generator.bending = 1.0;
                    p.generator.balanceX = 0.3;
                    p.generator.balanceY = 0.7;
                    p.rendering.proportions = 1;
                    p.rendering.scale = 0.8;
                } },
            { "mixed_bent_boosted_golden", VLE_DIB_MODE_RGB, 8, false, true, true,
                [](MasterParams& p) {
                    p.generator.bending = 0.8;
                    p.rendering.colorBoost = -0.5;
                    p.rendering.proportions = 5;
                    p.rendering.intensity = 40;
                    p.rendering.curveColor = TRgba<unsigned int>(250, 200, 40, 255);
                } },
            { "preset_bgr16_transparent", VLE_DIB_MODE_BGR, 16, true, true, true,
                [](MasterParams& p) { p.rendering.transparentBackground = true; } },
            { "preset_rgb8_leading_alpha", VLE_DIB_MODE_RGB, 8, true, false, true,
                [](MasterParams&) {} },
        };
        OndrixApp app;
        for (const GoldenCase& c : cases) {
            for (int quality = 0; quality <= 1; ++quality) {
                const std::string name = std::string(c.name) + "_q" + std::to_string(quality);
                SCOPED_TRACE(name);
                std::unique_ptr<OndrixCmdContext> context(
                    c.preset ? app.createCmdContext() : new OndrixCmdContext());
                BoundImages images(*context, 96, 64, c.mode, c.depth, c.alpha, c.trailing);
                editParams(*context, [&](MasterParams& p) {
                    c.change(p);
                    p.rendering.quality = quality;
                });
                ASSERT_EQ(VL::Test::runCommand(*context), VLE_SUCCESS);
                checkGolden(name.c_str(), *images.output);
            }
        }
    }

} // namespace
} // namespace VL
