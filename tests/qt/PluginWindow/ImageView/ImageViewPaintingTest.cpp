// The painting helpers: checker tiles by pixels, the drop shadow's margins and early-outs, and
// a screenshot of a shadowed picture over the checker.

#include "ImageViewPainting.h"

#include "CheckerTile.h"
#include "ImageViewTestSupport.h"

#include <QImage>
#include <QPainter>
#include <QRadialGradient>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace VL {

namespace image_view_painting_test {

    const QRgb kWhite = qRgb(255, 255, 255);
    const QRgb kGrey = qRgb(230, 230, 230);

    QImage transparentImage(int w, int h)
    {
        QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        return image;
    }

    /// The checker colour at a logical point: the second colour in the top-left square of
    /// every 2 x 2 block of squares.
    QRgb checkerAt(int x, int y, int edge, QRgb first, QRgb second)
    {
        const auto square = [edge](int v) { return v >= 0 ? v / edge : (v - edge + 1) / edge; };
        return (square(x) + square(y)) % 2 == 0 ? second : first;
    }

    /// Compares every pixel: inside `painted` (device coordinates) the checker of the logical
    /// point (device minus origin), elsewhere untouched.
    void expectChecker(const QImage& image, const QRect& painted, const QPoint& origin, int edge,
        QRgb first, QRgb second)
    {
        int faults = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb expected = painted.contains(x, y)
                    ? checkerAt(x - origin.x(), y - origin.y(), edge, first, second)
                    : QRgb(0);
                if (image.pixel(x, y) != expected && ++faults <= 5)
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex
                                  << image.pixel(x, y) << ", expected " << expected;
            }
        EXPECT_EQ(faults, 0);
    }

    struct CheckerCase {
        const char* name;
        QPoint origin; ///< the painter's translation
        QRect rect;
        QRect exposed;
        QRect painted; ///< in device coordinates
    };

    const CheckerCase kCheckerCases[] = {
        { "untranslated", { 0, 0 }, { 2, 1, 50, 40 }, { 0, 0, 80, 60 }, { 2, 1, 50, 40 } },
        { "translated", { 5, 3 }, { 2, 1, 50, 40 }, { 0, 0, 80, 60 }, { 7, 4, 50, 40 } },
        { "translated to negative squares", { 21, 18 }, { -20, -17, 50, 40 }, { -30, -30, 80, 80 },
            { 1, 1, 50, 40 } },
        { "only the exposed part", { 0, 0 }, { 0, 0, 60, 50 }, { 10, 12, 9, 20 },
            { 10, 12, 9, 20 } },
        { "nothing exposed", { 0, 0 }, { 0, 0, 30, 30 }, { 40, 40, 10, 10 }, {} },
    };

    TEST(ImageViewPaintingTest, TheCheckerIsAlignedToThePaintersOrigin)
    {
        for (const CheckerCase& c : kCheckerCases) {
            SCOPED_TRACE(c.name);
            QImage image = transparentImage(80, 60);
            {
                QPainter painter(&image);
                painter.setRenderHint(QPainter::Antialiasing);
                painter.translate(c.origin);
                // A brush origin left behind by earlier painting does not move the tile.
                painter.setBrushOrigin(7, 9);
                const QPen pen(Qt::red, 3);
                painter.setPen(pen);
                VL_FillCheckerRect(&painter, c.rect, c.exposed);
                EXPECT_EQ(painter.pen(), pen);
                EXPECT_EQ(painter.brushOrigin(), QPoint(7, 9));
            }
            expectChecker(image, c.painted, c.origin, 16, kWhite, kGrey);
        }
    }

    TEST(ImageViewPaintingTest, TheSmallCheckerFillsTheWholeRect)
    {
        QImage image = transparentImage(60, 40);
        {
            QPainter painter(&image);
            painter.translate(3, 2);
            VL_FillSmallCheckerRect(&painter, QRect(1, 1, 45, 33));
        }
        expectChecker(image, QRect(4, 3, 45, 33), QPoint(3, 2), 16, kWhite, kGrey);
    }

    TEST(ImageViewPaintingTest, TheWindowsTilesReplaceTheDefaultWhileInstalled)
    {
        const CheckerTile tile(4, Qt::red, Qt::blue);
        const CheckerTile smallTile(2, Qt::green, Qt::black);
        VL_SetCheckerTiles(&tile, &smallTile);
        QImage normal = transparentImage(20, 20);
        QImage small = transparentImage(20, 20);
        {
            QPainter n(&normal);
            VL_FillCheckerRect(&n, QRect(0, 0, 20, 20), QRect(0, 0, 20, 20));
            QPainter s(&small);
            VL_FillSmallCheckerRect(&s, QRect(0, 0, 20, 20));
        }
        VL_SetCheckerTiles(nullptr, nullptr);
        expectChecker(normal, QRect(0, 0, 20, 20), {}, 4, qRgb(255, 0, 0), qRgb(0, 0, 255));
        expectChecker(small, QRect(0, 0, 20, 20), {}, 2, qRgb(0, 255, 0), qRgb(0, 0, 0));

        QImage after = transparentImage(20, 20);
        {
            QPainter painter(&after);
            VL_FillCheckerRect(&painter, QRect(0, 0, 20, 20), QRect(0, 0, 20, 20));
        }
        expectChecker(after, QRect(0, 0, 20, 20), {}, 16, kWhite, kGrey);
    }

    /// The bounding box of the pixels that are not fully transparent; null when none.
    QRect paintedBounds(const QImage& image)
    {
        QRect bounds;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) > 0)
                    bounds |= QRect(x, y, 1, 1);
        return bounds;
    }

    QImage shadowPiece(const char* name)
    {
        return QImage(QStringLiteral(":/images/navi_shadow_%1.png").arg(QLatin1String(name)));
    }

    /// Where a shadow with margin m around rect shows, from the pieces' own painted bounds
    /// placed as the view places them: corners of the top-left one's size at (x1 + m + 2 - w,
    /// y1 + m + 2 - h), (x2 - m + 3, ...), edges between them.
    QRect shadowBounds(const QRect& rect, int m)
    {
        const QSize corner = shadowPiece("top_left").size();
        const int left = rect.left() + m + 2 - corner.width();
        const int top = rect.top() + m + 2 - corner.height();
        const int right = rect.right() - m + 3;
        const int bottom = rect.bottom() - m + 3;
        const int innerW = rect.width() - 2 * m;
        const int innerH = rect.height() - 2 * m;
        const auto placed = [](const char* name, int x, int y) {
            return paintedBounds(shadowPiece(name)).translated(x, y);
        };
        // An edge piece repeats along the side; its bounds across the side are what counts.
        const auto across = [](const char* name, const QRect& area, bool horizontal) {
            const QRect b = paintedBounds(shadowPiece(name));
            return horizontal ? QRect(area.left(), area.top() + b.top(), area.width(), b.height())
                              : QRect(area.left() + b.left(), area.top(), b.width(), area.height());
        };
        return placed("top_left", left, top) | placed("top_right", right, top)
            | placed("bottom_left", left, bottom) | placed("bottom_right", right, bottom)
            | across("top_stretch", QRect(left + corner.width(), top, innerW, 1), true)
            | across("bottom_stretch", QRect(left + corner.width(), bottom, innerW, 1), true)
            | across("left_stretch", QRect(left, top + corner.height(), 1, innerH), false)
            | across("right_stretch", QRect(right, top + corner.height(), 1, innerH), false);
    }

    struct MarginCase {
        const char* name;
        QSize size;
        int margin; ///< 0: no shadow
    };

    constexpr MarginCase kMarginCases[] = {
        { "longer side above 249", { 300, 50 }, 5 },
        { "longer side exactly 249", { 249, 50 }, 8 },
        { "tall and wide", { 60, 250 }, 5 },
        { "shorter side below 64", { 100, 60 }, 8 },
        { "shorter side 64", { 100, 64 }, 7 },
        { "square", { 100, 100 }, 7 },
        { "too thin for its margins", { 100, 10 }, 0 },
        { "just thick enough", { 100, 18 }, 8 },
        { "one pixel too thin", { 100, 17 }, 0 },
        { "wide and too thin", { 300, 11 }, 0 },
        { "wide and just thick enough", { 300, 12 }, 5 },
    };

    TEST(ImageViewPaintingTest, TheShadowMarginDependsOnThePicturesSides)
    {
        VL_RegisterImageViewResources();
        ASSERT_FALSE(shadowPiece("top_left").isNull());
        for (const MarginCase& c : kMarginCases) {
            SCOPED_TRACE(c.name);
            const QRect rect(QPoint(40, 30), c.size);
            QImage image = transparentImage(400, 340);
            {
                QPainter painter(&image);
                VL_DrawImageShadow(&painter, rect, image.rect());
            }
            const QRect bounds = paintedBounds(image);
            if (c.margin == 0) {
                EXPECT_TRUE(bounds.isNull())
                    << "painted " << bounds.width() << " x " << bounds.height();
                continue;
            }
            EXPECT_EQ(bounds, shadowBounds(rect, c.margin));
            // No other margin would give the same picture.
            for (const int other : { 5, 7, 8 }) {
                if (other != c.margin) {
                    EXPECT_NE(bounds, shadowBounds(rect, other)) << "margin " << other;
                }
            }
            // A drop shadow: it reaches further right and down than left and up.
            EXPECT_GT(bounds.right() - rect.right(), rect.left() - bounds.left());
            EXPECT_GT(bounds.bottom() - rect.bottom(), rect.top() - bounds.top());
        }
    }

    struct ExposedCase {
        const char* name;
        QRect rect;
        QRect exposed;
        bool paints;
    };

    // The picture (40, 30, 100, 100) covers x 40..139 and y 30..129; grown by 20 pixels it
    // covers x 20..159 and y 10..149.
    const ExposedCase kExposedCases[] = {
        { "empty picture", {}, { 0, 0, 300, 300 }, false },
        { "exposed inside the picture", { 40, 30, 100, 100 }, { 50, 40, 20, 20 }, false },
        { "exposed equal to the picture", { 40, 30, 100, 100 }, { 40, 30, 100, 100 }, false },
        { "exposed just right of the border", { 40, 30, 100, 100 }, { 160, 30, 30, 30 }, false },
        { "exposed just below the border", { 40, 30, 100, 100 }, { 40, 150, 30, 30 }, false },
        { "exposed just left of the border", { 40, 30, 100, 100 }, { 0, 30, 20, 30 }, false },
        { "exposed on the border's right column", { 40, 30, 100, 100 }, { 159, 30, 30, 30 }, true },
        { "exposed on the border's left column", { 40, 30, 100, 100 }, { 0, 30, 21, 30 }, true },
        { "exposed over an edge", { 40, 30, 100, 100 }, { 120, 100, 40, 40 }, true },
        { "exposed around the picture", { 40, 30, 100, 100 }, { 0, 0, 300, 300 }, true },
    };

    TEST(ImageViewPaintingTest, TheShadowIsSkippedWhereNoOneSeesIt)
    {
        for (const ExposedCase& c : kExposedCases) {
            SCOPED_TRACE(c.name);
            QImage image = transparentImage(300, 300);
            {
                QPainter painter(&image);
                VL_DrawImageShadow(&painter, c.rect, c.exposed);
            }
            EXPECT_EQ(!paintedBounds(image).isNull(), c.paints);
        }
    }

    TEST(ImageViewPaintingTest, ScreenshotOfAShadowedPictureOverTheChecker)
    {
        QImage shot(360, 260, QImage::Format_ARGB32_Premultiplied);
        const QColor background(53, 53, 53);
        shot.fill(background);
        const QRect picture(60, 50, 240, 160);
        {
            QPainter painter(&shot);
            painter.setRenderHint(QPainter::Antialiasing);
            VL_DrawImageShadow(&painter, picture, shot.rect());
            VL_FillCheckerRect(&painter, picture, shot.rect());
            // A picture with a transparent surround and a soft, half-transparent disc.
            QRadialGradient glow(picture.center(), 70);
            glow.setColorAt(0, QColor(255, 140, 30));
            glow.setColorAt(0.7, QColor(200, 40, 90, 160));
            glow.setColorAt(1, QColor(200, 40, 90, 0));
            painter.setPen(Qt::NoPen);
            painter.setBrush(glow);
            painter.drawEllipse(QPointF(picture.center()), 70, 70);
        }
        VL::Test::saveScreenshot(shot, QStringLiteral("imageview-shadow-checker.png"));
        // The bottom-right corner four times enlarged, to judge the shadow's softness.
        VL::Test::saveScreenshot(
            shot.copy(picture.right() - 30, picture.bottom() - 30, 50, 50)
                .scaled(200, 200, Qt::IgnoreAspectRatio, Qt::FastTransformation),
            QStringLiteral("imageview-shadow-corner-x4.png"));

        // The checker shows in the picture's transparent corner; the shadow darkens the
        // background just right of and below the picture, and not far away from it.
        EXPECT_EQ(shot.pixel(picture.left(), picture.top()), kGrey);
        EXPECT_EQ(shot.pixel(picture.left() + 16, picture.top()), kWhite);
        const auto grey = [&](int x, int y) { return qGray(shot.pixel(x, y)); };
        EXPECT_LT(grey(picture.right() + 2, picture.center().y()), qGray(background.rgb()));
        EXPECT_LT(grey(picture.center().x(), picture.bottom() + 2), qGray(background.rgb()));
        EXPECT_EQ(shot.pixel(picture.right() + 30, picture.center().y()), background.rgb());
    }

} // namespace

} // namespace VL
