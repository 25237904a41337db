// The style's drawn images, as the resource tree holds them: every listed name with its
// variants, at the sizes the widgets and style sheets use, frames that survive their border
// slices, and grids that tile. (The contact sheets of the whole set are drawn by
// tools/StyleArtSheets.cpp.)

#include "StyleArtNames.h"
#include "StyleTestSupport.h"
#include "TestPaths.h"

#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>

namespace VL {

namespace style_art_test {

    using Test::kVariants;
    using Test::resource;

    /// The names the build draws, read from the list beside the style sheets.
    QStringList listedNames() { return Test::listedNames(QStringLiteral(VL_STYLE_IMAGE_LIST)); }

    /// How many different pixels an image holds: a flat tile has one.
    int distinctPixels(const QImage& image)
    {
        QSet<QRgb> seen;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                seen.insert(image.pixel(x, y));
        return int(seen.size());
    }

    TEST(StyleArtTest, EveryListedNameHasFourDistinctVariantsThatAreNoTiles)
    {
        const QStringList names = listedNames();
        ASSERT_GT(names.size(), 50);
        EXPECT_TRUE(std::is_sorted(names.begin(), names.end(),
            [](const QString& a, const QString& b) { return a.toLatin1() < b.toLatin1(); }))
            << "the list stays sorted, so that branches adding names merge";
        for (const QString& name : names) {
            SCOPED_TRACE(name.toStdString());
            const QImage base = resource(name);
            ASSERT_FALSE(base.isNull());
            EXPECT_GT(distinctPixels(base), 1) << "a picture, not a flat tile";
            // Widgets hold pictures premultiplied (icons, pixmaps) and some compare them with
            // the file: the round trip loses nothing.
            EXPECT_EQ(base.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                          .convertToFormat(QImage::Format_ARGB32),
                base);
            for (const char* variant : { "_hover", "_pressed", "_disabled" }) {
                SCOPED_TRACE(variant);
                const QImage image = resource(name + QLatin1String(variant));
                ASSERT_FALSE(image.isNull());
                EXPECT_EQ(image.size(), base.size());
                EXPECT_NE(image, base);
                EXPECT_GT(distinctPixels(image), 1);
            }
        }
    }

    TEST(StyleArtTest, VariantsAreLighterDarkerAndGreyer)
    {
        // Mean brightness and opacity over the drawn pixels of an image.
        const auto measure = [](const QImage& image, double* light, double* opacity) {
            double sumLight = 0;
            double sumAlpha = 0;
            int drawn = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    const QRgb c = image.pixel(x, y);
                    if (qAlpha(c) == 0)
                        continue;
                    ++drawn;
                    sumLight += qGray(c);
                    sumAlpha += qAlpha(c);
                }
            *light = drawn ? sumLight / drawn : 0;
            *opacity = drawn ? sumAlpha / drawn : 0;
        };
        for (const char* name : { "ok", "cancel", "undo", "help", "close_dark", "frame_panel" }) {
            SCOPED_TRACE(name);
            const QString n = QLatin1String(name);
            double light[4];
            double opacity[4];
            for (int i = 0; i < 4; ++i)
                measure(resource(n + QLatin1String(kVariants[i])), &light[i], &opacity[i]);
            EXPECT_GT(light[1], light[0]) << "hover is lighter";
            EXPECT_LT(light[2], light[0]) << "pressed is darker";
            if (n.startsWith(QLatin1String("frame")))
                EXPECT_EQ(opacity[3], opacity[0]) << "a disabled frame is still a ground";
            else
                EXPECT_LT(opacity[3], opacity[0]) << "a disabled button fades";
        }
        // Disabled is grey: no pixel keeps a colour.
        const QImage disabled = resource(QStringLiteral("ok_disabled"));
        for (int y = 0; y < disabled.height(); ++y)
            for (int x = 0; x < disabled.width(); ++x) {
                const QRgb c = disabled.pixel(x, y);
                EXPECT_TRUE(qRed(c) == qGreen(c) && qGreen(c) == qBlue(c)) << x << "," << y;
            }
        // A pressed picture stays where the plain one is: the buttons' style sheets move it
        // down themselves, and a frame's slices must not shift.
        for (const char* name : { "ok", "close", "frame_panel" }) {
            const QImage plain = resource(QLatin1String(name));
            const QImage pressed = resource(QLatin1String(name) + QLatin1String("_pressed"));
            for (int y = 0; y < plain.height(); ++y)
                for (int x = 0; x < plain.width(); ++x)
                    ASSERT_EQ(qAlpha(plain.pixel(x, y)), qAlpha(pressed.pixel(x, y)))
                        << name << " " << x << "," << y;
        }
    }

    TEST(StyleArtTest, ImagesHaveTheSizesTheirWidgetsUse)
    {
        struct Case {
            const char* name;
            QSize size;
        };
        const Case cases[] = {
            { "image_slider_arrow_left", QSize(40, 40) },
            { "image_slider_arrow_right_hover", QSize(40, 40) },
            { "save_preset_hover", QSize(20, 20) },
            { "restore_preset_hover", QSize(20, 20) },
            { "save_preset@16", QSize(16, 16) },
            { "restore_preset@16_pressed", QSize(16, 16) },
            { "preset_toolbar", QSize(64, 24) },
            { "switcher_base", QSize(39, 20) },
            { "switcher_base_focus", QSize(39, 20) },
            { "switcher_toggle", QSize(16, 16) },
            { "switcher_toggle_hover", QSize(16, 16) },
            { "warning64", QSize(64, 64) },
            { "eye", QSize(18, 12) },
            { "zoom_ico_small", QSize(11, 11) },
            { "close", QSize(16, 16) },
            { "info_icon_small_dark", QSize(16, 16) },
            { "preferences_pane", QSize(560, 380) },
            { "ox_about_banner", QSize(400, 160) },
            { "preferences_cog", QSize(32, 32) },
            { "transparency_grid", QSize(32, 32) },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(resource(QLatin1String(c.name)).size(), c.size);
        }
        // Every menu icon ("@16") is 16 pixels square.
        for (const QString& name : listedNames()) {
            if (name.endsWith(QLatin1String("@16"))) {
                EXPECT_EQ(resource(name).size(), QSize(16, 16)) << name.toStdString();
            }
        }
        // The logo fits the 260 x 50 label above the logo frame's bottom spacing; the banner's
        // ornament fits the 36-pixel banner inside its 6-pixel border.
        const QImage logo = resource(QStringLiteral("ox_logo"));
        EXPECT_LE(logo.width(), 260);
        EXPECT_LE(logo.height(), 50);
        EXPECT_LE(resource(QStringLiteral("padding_pat_crown_small")).height(), 24);
        // The guide arrows point: down for steps 1 and 2, right for 3 and 4.
        for (int step = 1; step <= 4; ++step) {
            const QImage arrow = resource(QStringLiteral("guide_arrow%1").arg(step));
            EXPECT_EQ(arrow.height() > arrow.width(), step <= 2) << step;
        }
    }

    /// The border slices of every frame image the dark sheet cuts: left, top, right, bottom.
    struct Slices {
        QString image;
        int left, top, right, bottom;
    };

    QList<Slices> borderImages()
    {
        QFile file(QStringLiteral(":/qss/vantorel.qss"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QString text = QString::fromUtf8(file.readAll());
        const QRegularExpression rule(QStringLiteral(
            R"(border-image:\s*url\(:/images/([^)]+)\.png\)\s*(\d+)(?:\s+(\d+)\s+(\d+)\s+(\d+))?)"));
        QList<Slices> found;
        for (const QRegularExpressionMatch& m : rule.globalMatch(text)) {
            const int top = m.captured(2).toInt();
            const bool four = !m.captured(3).isEmpty();
            const int right = four ? m.captured(3).toInt() : top;
            const int bottom = four ? m.captured(4).toInt() : top;
            const int left = four ? m.captured(5).toInt() : top;
            found.append({ m.captured(1), left, top, right, bottom });
        }
        return found;
    }

    TEST(StyleArtTest, FramesKeepTheirCornersInsideTheirBorderSlices)
    {
        const QList<Slices> frames = borderImages();
        ASSERT_GE(frames.size(), 4);
        for (const Slices& s : frames) {
            for (const char* variant : kVariants) {
                SCOPED_TRACE((s.image + QLatin1String(variant)).toStdString());
                const QImage image = resource(s.image + QLatin1String(variant));
                ASSERT_FALSE(image.isNull());
                ASSERT_GT(image.width(), s.left + s.right);
                ASSERT_GT(image.height(), s.top + s.bottom);
                // Stretched sideways: the part between the left and right slices is the same
                // in every column of a row.
                for (int y = 0; y < image.height(); ++y)
                    for (int x = s.left + 1; x < image.width() - s.right; ++x)
                        ASSERT_EQ(image.pixel(x, y), image.pixel(s.left, y)) << x << "," << y;
                // Stretched up and down: between the top and bottom slices the outline does
                // not change (its shading may, as a gradient stretches well).
                for (int x = 0; x < image.width(); ++x)
                    for (int y = s.top + 1; y < image.height() - s.bottom; ++y)
                        ASSERT_EQ(qAlpha(image.pixel(x, y)), qAlpha(image.pixel(x, s.top)))
                            << x << "," << y;
                // The middle is filled, so that a frame's contents sit on its panel.
                EXPECT_EQ(qAlpha(image.pixel(image.width() / 2, image.height() / 2)), 255);
            }
        }
    }

    TEST(StyleArtTest, GridsTile)
    {
        // The transparency grid: a chequer of two greys in square cells.
        const QImage chequer = resource(QStringLiteral("transparency_grid"));
        EXPECT_EQ(distinctPixels(chequer), 2);
        EXPECT_EQ(chequer.width() % 16, 0) << "whole pairs of cells, so that it tiles";
        EXPECT_EQ(chequer.height() % 16, 0);
        EXPECT_NE(chequer.pixel(0, 0), chequer.pixel(8, 0));
        EXPECT_NE(chequer.pixel(0, 0), chequer.pixel(0, 8));
        EXPECT_EQ(chequer.pixel(0, 0), chequer.pixel(8, 8));
        EXPECT_EQ(chequer.pixel(3, 5), chequer.pixel(7, 7));

        // The line grid: a light line along the top and left edges of each tile, clear
        // between, so that tiles join into an even grid.
        const QImage grid = resource(QStringLiteral("simple_grid"));
        for (int i = 0; i < grid.width(); ++i) {
            EXPECT_GT(qAlpha(grid.pixel(i, 0)), 0);
            EXPECT_GT(qAlpha(grid.pixel(0, i)), 0);
        }
        EXPECT_EQ(qAlpha(grid.pixel(3, 3)), 0);
        EXPECT_EQ(qAlpha(grid.pixel(grid.width() - 1, grid.height() - 1)), 0);
    }

} // namespace

} // namespace VL
