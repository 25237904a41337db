// The panels' value adapters: one table of parameter values and what the widget shows, and
// of widget values and what is stored, with pi taken as 3.14159265358979.

#include "GuiDataAdapters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace VL {
namespace gui_data_adapters_test {

    // Picks the adapter a table row runs through, so the rows hold plain values and adapter()
    // builds the object when the row is checked. One table drives toWidget and a second drives
    // toParameter; the last test chains the two for whole degrees.
    enum class Kind { Degrees, Scale90, PercentReal, Percent };

    // Each call makes a new adapter that the caller owns, so no row can affect the next. A new
    // Kind needs its own case here: both table tests dereference the result without looking for
    // null.
    std::unique_ptr<AbstractGuiDataAdapter> adapter(Kind kind)
    {
        switch (kind) {
        case Kind::Degrees:
            return std::make_unique<GuiDataAdapter_DegreeToRadians>();
        case Kind::Scale90:
            return std::make_unique<GuiDataAdapter_ScaleD<90>>();
        case Kind::PercentReal:
            return std::make_unique<GuiDataAdapter_PercentageD>();
        case Kind::Percent:
            return std::make_unique<GuiDataAdapter_Percentage>();
        }
        return nullptr;
    }

    struct ToWidget {
        const char* name;
        Kind kind;
        double parameter;
        QMetaType::Type type; ///< of the value the widget is given
        double shown;
    };

    TEST(GuiDataAdaptersTest, ParameterValuesAsTheWidgetsShowThem)
    {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        // Percent and degree rows show whole numbers: 0.374 gives 37.4 and shows 37, while 0.375
        // gives 37.5 and shows 38. Not-a-number rows expect 0, and the huge angle expects one
        // below the largest int, since C++ leaves converting such doubles to int undefined.
        const ToWidget cases[] = {
            // 0.5 rad = 28.6479 degrees.
            { "half a radian", Kind::Degrees, 0.5, QMetaType::Int, 29 },
            { "negative half radian", Kind::Degrees, -0.5, QMetaType::Int, -29 },
            { "one radian", Kind::Degrees, 1.0, QMetaType::Int, 57 },
            { "minus one radian", Kind::Degrees, -1.0, QMetaType::Int, -57 },
            { "pi with the panels' pi", Kind::Degrees, kPanelPi, QMetaType::Int, 180 },
            { "minus two pi", Kind::Degrees, -2 * kPanelPi, QMetaType::Int, -360 },
            { "zero", Kind::Degrees, 0.0, QMetaType::Int, 0 },
            { "angle that is not a number", Kind::Degrees, nan, QMetaType::Int, 0 },
            { "angle beyond any int", Kind::Degrees, 1e300, QMetaType::Int,
                double(std::numeric_limits<int>::max() - 1) },
            { "skew half", Kind::Scale90, 0.5, QMetaType::Double, 45 },
            { "skew -1", Kind::Scale90, -1.0, QMetaType::Double, -90 },
            { "skew not a number", Kind::Scale90, nan, QMetaType::Double, 0 },
            { "spread", Kind::PercentReal, 0.635, QMetaType::Double, 63.5 },
            { "spread -1", Kind::PercentReal, -1.0, QMetaType::Double, -100 },
            // 33.5 rounds away from zero.
            { "0.335", Kind::Percent, 0.335, QMetaType::Int, 34 },
            { "-0.335", Kind::Percent, -0.335, QMetaType::Int, -34 },
            { "0.374", Kind::Percent, 0.374, QMetaType::Int, 37 },
            { "0.375", Kind::Percent, 0.375, QMetaType::Int, 38 },
            { "2.345", Kind::Percent, 2.345, QMetaType::Int, 235 },
            { "one", Kind::Percent, 1.0, QMetaType::Int, 100 },
            { "fraction not a number", Kind::Percent, nan, QMetaType::Int, 0 },
        };
        for (const ToWidget& c : cases) {
            SCOPED_TRACE(c.name);
            const QVariant shown = adapter(c.kind)->toWidget(QVariant(c.parameter));
            EXPECT_EQ(shown.typeId(), int(c.type));
            EXPECT_DOUBLE_EQ(shown.toDouble(), c.shown);
        }
    }

    struct ToParameter {
        const char* name;
        Kind kind;
        // A QVariant rather than a double, so a row chooses whether the widget hands over an int
        // or a real: 57 and 57.0 must both store 0.57.
        QVariant widget;
        double stored;
    };

    TEST(GuiDataAdaptersTest, WidgetValuesAsTheParametersStoreThem)
    {
        // The degree rows are value x pi / 180 with the fifteen-digit pi: 360 gives twice
        // 3.14159265358979, which is 6.28318530717958.
        const ToParameter cases[] = {
            { "29 degrees", Kind::Degrees, QVariant(29), 0.506145483078355 },
            { "-90 degrees", Kind::Degrees, QVariant(-90), -1.570796326794895 },
            { "360 degrees", Kind::Degrees, QVariant(360), 6.28318530717958 },
            { "skew 45", Kind::Scale90, QVariant(45.0), 0.5 },
            { "skew -90", Kind::Scale90, QVariant(-90.0), -1.0 },
            { "spread 63.5", Kind::PercentReal, QVariant(63.5), 0.635 },
            { "57 %", Kind::Percent, QVariant(57), 0.57 },
            // A real field's whole percentage (the zoom field's), too.
            { "57 % from a real field", Kind::Percent, QVariant(57.0), 0.57 },
            { "235 %", Kind::Percent, QVariant(235), 2.35 },
            { "-100 %", Kind::Percent, QVariant(-100), -1.0 },
        };
        for (const ToParameter& c : cases) {
            SCOPED_TRACE(c.name);
            const QVariant stored = adapter(c.kind)->toParameter(c.widget);
            // Parameters are stored as doubles even when the widget's value was an int.
            EXPECT_EQ(stored.typeId(), int(QMetaType::Double));
            // An absolute tolerance, wide enough for the rounding of the written-out decimals.
            EXPECT_NEAR(stored.toDouble(), c.stored, 1e-14);
        }
    }

    // Guards against drift when a shown angle is stored and shown again. The stored radians may
    // come back as slightly less than the whole degree, so cutting off the fraction instead of
    // rounding could lose a degree.
    TEST(GuiDataAdaptersTest, AShownWholeDegreeStoresBackToTheSameDegree)
    {
        const GuiDataAdapter_DegreeToRadians degrees;
        for (int shown = -360; shown <= 360; ++shown) {
            const QVariant stored = degrees.toParameter(QVariant(shown));
            // ASSERT stops at the first degree that fails, rather than reporting up to 721 of
            // them.
            ASSERT_EQ(degrees.toWidget(stored).toInt(), shown);
        }
    }

} // namespace
} // namespace VL
