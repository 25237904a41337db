// The oscilloscope's figure, graticule and glass on its pixels, its colours enabled and
// disabled, its drawing rectangle, and the length that sets how finely it draws.

#include "Oscilloscope.h"

#include "CurvePreviewColors.h"
#include "TestScreenshots.h"
#include "VLIntegral.h"
#include "WidgetPixels.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace VL {

namespace oscilloscope_test {

    constexpr double kPi = 3.14159265358979323846;

    Lissajous1dParams signal(double fx, double fy, double px, double py)
    {
        Lissajous1dParams p;
        p.signal = { fx, fy, px, py };
        return p;
    }

    /// The oscilloscope's pixels, premultiplied: over the transparent ground every layer adds
    /// to them in proportion to its colour.
    QImage paint(Oscilloscope& scope)
    {
        return VL::Test::grabOwnPixels(&scope).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }

    /// The product's size of the curve panel's oscilloscope.
    struct Scope {
        explicit Scope(const Lissajous1dParams& p, QSize size = QSize(119, 87))
        {
            widget.setFixedSize(size);
            widget.updateControl(p);
        }
        Oscilloscope widget;
    };

    /// Green over red of a premultiplied pixel: the glass and the graticule are grey (the
    /// glass's last stop leans a little to green), the signal is green.
    int greenExcess(const QImage& image, int x, int y)
    {
        const QRgb p = image.pixel(x, y);
        return qGreen(p) - qRed(p);
    }

    /// The colour of what lies under the glass at (x, y), from the difference with (refX, y),
    /// a pixel of the same row with nothing under the glass: the glass adds the same to both,
    /// and lets through the same part of what is under it. The ratio of colour to alpha gives
    /// the colour whatever part of the pixel the line covers; the alpha is the covered part.
    QColor underGlass(const QImage& image, int x, int y, int refX)
    {
        const QRgb p = image.pixel(x, y);
        const QRgb ref = image.pixel(refX, y);
        const double through = 1.0 - qAlpha(ref) / 255.0;
        const double a = qAlpha(p) - qAlpha(ref);
        EXPECT_GT(a, 8.0) << "nothing under the glass at " << x << "," << y;
        auto channel = [&](int c, int r) { return int(std::lround(255.0 * (c - r) / a)); };
        return QColor(channel(qRed(p), qRed(ref)), channel(qGreen(p), qGreen(ref)),
            channel(qBlue(p), qBlue(ref)), int(std::lround(a / through)));
    }

    void expectColor(const QColor& actual, const QColor& expected, int tolerance)
    {
        EXPECT_NEAR(actual.red(), expected.red(), tolerance);
        EXPECT_NEAR(actual.green(), expected.green(), tolerance);
        EXPECT_NEAR(actual.blue(), expected.blue(), tolerance);
        EXPECT_NEAR(actual.alpha(), expected.alpha(), tolerance);
    }

    // ---- colours --------------------------------------------------------------------------

    TEST(CurvePreviewColorsTest, PlainAndPreviewVariantsAndTheirGreyedForms)
    {
        struct Case {
            const char* name;
            bool preview;
            bool enabled;
            QColor signal, grid, border, fill;
        };
        // The border is (221, 167, 0) darkened by 150 %: its value 221 / 1.5.
        const Case cases[] = {
            { "plain", false, true, QColor(80, 255, 16, 255), QColor(205, 205, 205, 60),
                QColor(147, 111, 0, 255), QColor(0, 0, 0, 0) },
            { "preview", true, true, QColor(255, 255, 255, 5), QColor(205, 205, 205, 60),
                QColor(147, 111, 0, 255), QColor(180, 180, 160, 255) },
            { "plain, disabled", false, false, QColor(104, 191, 72, 191), QColor(166, 166, 166, 94),
                QColor(137, 119, 64, 191), QColor(64, 64, 64, 64) },
            { "preview, disabled", true, false, QColor(191, 191, 191, 66),
                QColor(166, 166, 166, 94), QColor(137, 119, 64, 191), QColor(154, 154, 144, 191) },
        };
        QWidget widget;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            widget.setEnabled(c.enabled);
            const CurvePreviewColors colors = VL_CurvePreviewColors(&widget, c.preview);
            // In 8 bits per channel: darkening works in 16.
            EXPECT_EQ(colors.signal.rgba(), c.signal.rgba());
            EXPECT_EQ(colors.grid.rgba(), c.grid.rgba());
            EXPECT_EQ(colors.border.rgba(), c.border.rgba());
            EXPECT_EQ(colors.fill.rgba(), c.fill.rgba());
        }
    }

    TEST(OscilloscopeTest, DisabledDrawsTheSignalAndTheGridInTheirGreyedColours)
    {
        struct Case {
            const char* name;
            bool enabled;
            QColor signal;
            QColor grid;
        };
        const Case cases[] = {
            { "enabled", true, QColor(80, 255, 16), QColor(205, 205, 205, 60) },
            { "disabled", false, QColor(104, 191, 72), QColor(166, 166, 166, 94) },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            Scope s(signal(1, 1, kPi / 2, 0));
            s.widget.setEnabled(c.enabled);
            const QImage image = paint(s.widget);
            // The ellipse's lowest point, where the line runs level across its pixel row.
            QColor under = underGlass(image, 56, 81, 40);
            under.setAlpha(255);
            expectColor(under, c.signal, 12);
            // The vertical grid line 25 pixels left of the centre covers its column whole.
            expectColor(underGlass(image, 34, 30, 37), c.grid, 4);
            VL::Test::saveScreenshot(
                image, QStringLiteral("oscilloscope_ellipse_%1.png").arg(QLatin1String(c.name)));
        }
    }

    // ---- the figure -------------------------------------------------------------------------

    TEST(OscilloscopeTest, DrawsTheDiagonalAndTheEllipse)
    {
        // 119 x 87: the drawing rectangle is 118 x 86 from (0.5, 0.5), the centre (59.5, 43.5),
        // the border 2 * 5 pixels, the amplitudes 54 and 38.
        struct Point {
            int x, y;
        };
        struct Case {
            const char* name;
            Lissajous1dParams params;
            std::vector<Point> on;
            std::vector<Point> off;
        };
        const Case cases[] = {
            { "frequencies 1, 1, phases 0, 0: bottom left to top right", signal(1, 1, 0, 0),
                { { 86, 24 }, { 32, 62 }, { 108, 9 }, { 10, 77 } },
                { { 32, 24 }, { 86, 62 }, { 113, 43 }, { 56, 5 }, { 56, 81 } } },
            { "phases 90 degrees, 0: an ellipse", signal(1, 1, kPi / 2, 0),
                { { 113, 43 }, { 5, 43 }, { 56, 5 }, { 56, 81 }, { 97, 16 } },
                { { 86, 24 }, { 32, 62 }, { 59, 43 }, { 70, 30 } } },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            Scope s(c.params);
            const QImage image = paint(s.widget);
            for (const Point& p : c.on)
                EXPECT_GE(greenExcess(image, p.x, p.y), 15) << "on " << p.x << "," << p.y;
            for (const Point& p : c.off)
                EXPECT_LE(greenExcess(image, p.x, p.y), 6) << "off " << p.x << "," << p.y;
        }
    }

    TEST(OscilloscopeTest, GlassCoversTheDrawingRectangleWithItsBorder)
    {
        Scope s(signal(2.2, 1.2, 0, 0));
        const QImage image = VL::Test::saveScreenshot(
            VL::Test::grabOwnPixels(&s.widget), QStringLiteral("oscilloscope_default.png"));
        // The left border runs down the first column, opaque in the border colour.
        EXPECT_EQ(image.pixel(0, 43), qRgba(147, 111, 0, 255));
        // Inside, the glass alone, lighter at the top than below its edge at 45 %.
        const QRgb top = image.pixel(30, 10);
        const QRgb below = image.pixel(30, 50);
        EXPECT_GT(qAlpha(top), qAlpha(below));
        EXPECT_GT(qRed(top), qRed(below));
    }

    TEST(OscilloscopeTest, DrawingRectangleSidesAreTheLargestEvenNumberBelowTheContents)
    {
        struct Case {
            QSize size;
            QSizeF drawn;
        };
        const Case cases[] = {
            { QSize(120, 88), QSizeF(118, 86) },
            { QSize(119, 87), QSizeF(118, 86) },
            { QSize(2, 1), QSizeF(0, 0) },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.size.width() << "x" << c.size.height());
            Scope s(signal(1, 1, 0, 0), c.size);
            const QRectF r = s.widget.drawingRect();
            EXPECT_EQ(r.topLeft(), QPointF(0.5, 0.5));
            EXPECT_EQ(r.size(), c.drawn);
            if (c.drawn.isEmpty())
                continue;
            // The glass's border is the last thing painted: its right line covers column 118
            // and its lower one row 86, whatever the contents' last pixel.
            const QImage image = VL::Test::grabOwnPixels(&s.widget);
            int right = -1;
            int bottom = -1;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (qAlpha(image.pixel(x, y)) > 0) {
                        right = std::max(right, x);
                        bottom = std::max(bottom, y);
                    }
            EXPECT_EQ(right, 118);
            EXPECT_EQ(bottom, 86);
        }
    }

    // ---- the figure's length and its segments ------------------------------------------------

    TEST(OscilloscopeTest, FigureLengthMatchesClosedForms)
    {
        struct Case {
            double fx, fy;
            double length; ///< the integral of the speed over one period
        };
        // sqrt(fx^2 + fy^2) |cos t| for equal frequencies; f |cos(f t)| for one.
        const Case cases[] = {
            { 1, 1, 4 * std::sqrt(2.0) },
            { 2, 2, 8 * std::sqrt(2.0) },
            { 1, 0, 4 },
            { 0, 3, 12 },
            { 0, 0, 0 },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.fx << ", " << c.fy);
            const double length
                = Fn::TFindIntegral(__LissajousSubintegral { c.fx, c.fy }, 0.0, 2 * kPi, 0.001);
            EXPECT_NEAR(length, c.length, c.length * 0.002 + 1e-12);
        }
    }

    TEST(OscilloscopeTest, SegmentCountFollowsTheLengthIsBoundedAndDrawsNothingWhenNotFinite)
    {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        struct Case {
            const char* name;
            Lissajous1dParams params;
            QSize size;
            double segments;
        };
        const Case cases[] = {
            // 4 sqrt(2) * 54 / 8 = 38.18
            { "frequencies 1, 1", signal(1, 1, 0, 0), QSize(119, 87), 38 },
            { "no movement", signal(0, 0, 0, 0), QSize(119, 87), 0 },
            { "too small for one segment", signal(1, 1, 0, 0), QSize(3, 3), 0 },
            { "a frequency that is not a number", signal(nan, 1, 0, 0), QSize(119, 87), 0 },
            { "an infinite frequency", signal(inf, 1, 0, 0), QSize(119, 87), 0 },
            { "a frequency far beyond its limits", signal(1e9, 1, 0, 0), QSize(119, 87),
                Oscilloscope::kMaxSegmentsPerUnit },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            Scope s(c.params, c.size);
            EXPECT_EQ(s.widget.segmentsPerUnit(), c.segments);
            // Painting finishes and draws no signal when there are no segments.
            const QImage image = paint(s.widget);
            if (c.segments == 0 && c.size.width() > 60) {
                for (int x = 10; x < 110; x += 7)
                    EXPECT_LE(greenExcess(image, x, 20), 6) << x;
            }
        }
    }

} // namespace

} // namespace VL
