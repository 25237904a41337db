// Whole renders against reviewed golden checksums: the built-in default preset through the
// application, a context, a command processor and the command into a 640 x 480 RGB image,
// and a table of parameter sets at qualities 0 and 1 on small images.
//
// The goldens are exact SHA-256 checksums of the output's pixel bytes (rows without
// padding), one file per render in `golden/`. A missing golden fails. To produce them
// after a deliberate change of the renderer, run the test with OX_REGEN_GOLDEN=1: it then
// writes the checksums, and the renders as PNG files into OX_GOLDEN_PNG_DIR (default: the
// system's temporary folder), and skips; look at every picture before committing.

#include "OndrixApp.h"
#include "OndrixCmd.h"
#include "OndrixCmdContext.h"
#include "OndrixTestSupport_p.h"

#include "SysComponentFactory.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace VL {
namespace {

    using Test::BoundImages;
    using Test::editParams;
    using Test::pixelBytes;

    bool regenerating()
    {
        const char* flag = std::getenv("OX_REGEN_GOLDEN");
        return flag != nullptr && std::strcmp(flag, "1") == 0;
    }

    QString goldenPath(const char* name)
    {
        return QStringLiteral(OX_GOLDEN_DIR "/") + QLatin1String(name) + QStringLiteral(".sha256");
    }

    /// The render as an 8-bit picture for review: 16-bit samples scaled down, alpha kept,
    /// small images enlarged four times.
    QImage reviewImage(const DIBitmap& dib)
    {
        const PixelFormat& f = *dib.getPixelFormat();
        const bool alpha = f.hasAlpha();
        const int channels = int(f.planesNum());
        QImage image(
            dib.width(), dib.height(), alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
        for (int y = 0; y < dib.height(); ++y) {
            const uint8_t* src = dib.pixelAddress(y, 0);
            uchar* dst = image.scanLine(y);
            for (int x = 0; x < dib.width(); ++x) {
                uint32_t v[4] = { 0, 0, 0, 255 };
                const int first = alpha && !f.trailingAlpha() ? 1 : 0;
                for (int c = 0; c < channels; ++c) {
                    uint32_t s = 0;
                    if (f.bitDepth() == 8) {
                        s = src[x * channels + c];
                    } else {
                        uint16_t s16;
                        std::memcpy(&s16, src + 2 * (x * channels + c), 2);
                        s = (uint32_t(s16) * 255 + 16384) / 32768;
                    }
                    const bool isAlpha = alpha && c == (f.trailingAlpha() ? 3 : 0);
                    if (isAlpha) {
                        v[3] = s;
                        continue;
                    }
                    const int k = c - first; // memory position among the colours
                    v[f.mode() == VLE_DIB_MODE_RGB ? k : 2 - k] = s;
                }
                for (int c = 0; c < (alpha ? 4 : 3); ++c)
                    dst[x * (alpha ? 4 : 3) + c] = uchar(v[c]);
            }
        }
        if (image.width() < 200)
            return image.scaled(image.size() * 4, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        return image;
    }

    /// Compares the output with its golden checksum, or writes both golden and picture when
    /// regenerating.
    void checkGolden(const char* name, const DIBitmap& output)
    {
        const std::vector<uint8_t> bytes = pixelBytes(output);
        const QByteArray digest = QCryptographicHash::hash(
            QByteArrayView(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())),
            QCryptographicHash::Sha256)
                                      .toHex();
        QFile file(goldenPath(name));
        if (regenerating()) {
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(digest + "\n");
            const char* folder = std::getenv("OX_GOLDEN_PNG_DIR");
            const QString dir
                = folder != nullptr ? QString::fromLocal8Bit(folder) : QDir::tempPath();
            const QString png
                = dir + QStringLiteral("/") + QLatin1String(name) + QStringLiteral(".png");
            EXPECT_TRUE(reviewImage(output).save(png)) << png.toStdString();
            return;
        }
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "missing golden " << name;
        EXPECT_EQ(file.readAll().trimmed().toStdString(), digest.toStdString()) << name;
    }

    TEST(OndrixGoldenThreadedTest, DefaultPresetEndToEnd)
    {
        OndrixApp app;
        std::unique_ptr<OndrixCmdContext> context(app.createCmdContext());
        BoundImages images(*context, 640, 480);
        std::unique_ptr<SysComponentFactory> factory(app.createCommandFactory());
        VL::Test::RenderListener listener;
        ASSERT_EQ(VL::Test::runOnProcessor(*factory, *context, listener), VLE_SUCCESS);
        ASSERT_EQ(listener.results, std::vector<VLE_ERROR_CODE> { VLE_SUCCESS });
        checkGolden("default_640x480_rgb8", *images.output);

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
        if (regenerating())
            GTEST_SKIP() << "goldens written";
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
        if (regenerating())
            GTEST_SKIP() << "goldens written";
    }

} // namespace
} // namespace VL
