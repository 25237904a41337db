// The spread groove's picture: how many ellipses fit each width, and their shapes.

#include "XSurfaceSpreadDrawer.h"

#include <QImage>

#include <gtest/gtest.h>

#include <vector>

namespace VL {
namespace x_surface_spread_drawer_test {

    // Taken from the drawer so the helpers follow its height; a test below pins the number itself.
    // The tests look at the picture only through its pixels: middleRuns finds the ellipses and
    // their widths, and paintedRows measures their heights.
    constexpr int kHeight = XSurfaceSpreadDrawer::kHeight;

    QImage drawn(int width)
    {
        QImage image(width, kHeight, QImage::Format_ARGB32);
        image.fill(Qt::red); // drawing starts from transparent, whatever was there
        XSurfaceSpreadDrawer().draw(image);
        return image;
    }

    // Pixels less than about half opaque count as empty, so faint edges neither widen an ellipse
    // nor join two.
    bool painted(const QImage& image, int x, int y) { return qAlpha(image.pixel(x, y)) >= 128; }

    /// Where each run of painted pixels along the middle row starts and ends.
    std::vector<std::pair<int, int>> middleRuns(const QImage& image)
    {
        std::vector<std::pair<int, int>> runs;
        const int y = kHeight / 2;
        for (int x = 0; x < image.width(); ++x) {
            if (!painted(image, x, y))
                continue;
            // A pixel extends the last run only if it directly follows it: painted 5, 6, 7 and 19
            // give {5, 7} and {19, 19}. Both ends are inclusive, so a width is second - first + 1.
            if (runs.empty() || runs.back().second != x - 1)
                runs.push_back({ x, x });
            else
                runs.back().second = x;
        }
        return runs;
    }

    // Counts painted pixels in one column without looking for gaps, which equals an ellipse's
    // height only where the column crosses a single ellipse.
    int paintedRows(const QImage& image, int x)
    {
        int rows = 0;
        for (int y = 0; y < image.height(); ++y)
            rows += painted(image, x, y) ? 1 : 0;
        return rows;
    }

    TEST(XSurfaceSpreadDrawerTest, IsThirteenPixelsHigh)
    {
        EXPECT_EQ(XSurfaceSpreadDrawer().sizeHint().height(), 13);
    }

    TEST(XSurfaceSpreadDrawerTest, AsManyEllipsesAsFitThirteenPixelsApart)
    {
        // Counts are odd, so one ellipse is always in the middle: 3 x 13 = 39, 5 x 13 = 65, 7 x 13
        // = 91. Width 64 has room for four but keeps three, and 400 stays at seven.
        const struct {
            int width;
            size_t ellipses;
        } cases[] = { { 10, 0 }, { 38, 0 }, { 39, 3 }, { 64, 3 }, { 65, 5 }, { 90, 5 }, { 91, 7 },
            { 400, 7 } };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.width);
            const QImage image = drawn(c.width);
            EXPECT_EQ(middleRuns(image).size(), c.ellipses);
            if (c.ellipses == 0) {
                // Stricter than painted(): alpha must be exactly 0, so the red fill has to be
                // cleared even when nothing is drawn.
                for (int y = 0; y < kHeight; ++y)
                    for (int x = 0; x < c.width; ++x)
                        ASSERT_EQ(qAlpha(image.pixel(x, y)), 0) << x << "," << y;
            }
        }
    }

    TEST(XSurfaceSpreadDrawerTest, TallAtTheLeftEndADotInTheMiddleFlatAtTheRightEnd)
    {
        for (int width : { 39, 65, 91, 200 }) {
            SCOPED_TRACE(width);
            const QImage image = drawn(width);
            const auto runs = middleRuns(image);
            // Stops here when runs are lacking, as front() and back() on an empty vector are
            // undefined.
            ASSERT_GE(runs.size(), 3u);
            // The left ellipse: 3 wide, the picture's whole height, centred 7 px in.
            const auto left = runs.front();
            EXPECT_LE(left.second - left.first + 1, 4);
            // The + 1 is there because pixel x covers x to x + 1: a run from 5 to 8 has its centre
            // at 14 / 2 = 7.0.
            EXPECT_DOUBLE_EQ((left.first + left.second + 1) / 2.0, 7.0);
            // Leaves room for one faint pixel at the top and one at the bottom.
            EXPECT_GE(paintedRows(image, 7), kHeight - 2);
            // The middle dot: about 3 x 3.
            const auto middle = runs[runs.size() / 2];
            EXPECT_LE(middle.second - middle.first + 1, 4);
            EXPECT_LE(paintedRows(image, (middle.first + middle.second) / 2), 4);
            // The right ellipse: the whole height wide, 3 high, ending at the right edge.
            const auto right = runs.back();
            EXPECT_GE(right.second - right.first + 1, kHeight - 2);
            EXPECT_GE(right.second, width - 2);
            EXPECT_LE(paintedRows(image, (right.first + right.second) / 2), 4);
        }
    }

    TEST(XSurfaceSpreadDrawerTest, ShadedLighterAboveDarkerBelow)
    {
        const QImage image = drawn(91);
        // Column 7 runs through the tall left ellipse; this row and the one sampled below lie
        // equally far from the middle row.
        const QColor top = image.pixelColor(7, 2);
        const QColor bottom = image.pixelColor(7, kHeight - 3);
        // HSL lightness is the mean of the largest and smallest channel, here (162 + 94) / 2 =
        // 128.
        EXPECT_GT(top.lightness(), QColor(94, 128, 162).lightness());
        EXPECT_LT(bottom.lightness(), QColor(94, 128, 162).lightness());
    }

} // namespace
} // namespace VL
