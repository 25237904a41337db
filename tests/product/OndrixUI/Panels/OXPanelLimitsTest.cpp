// The panels against the parameter table: every spin box and slider bound to a parameter spans
// exactly the parameter's limits seen through the widget's adapter, a tree value shows scaled
// by that adapter, and the values the panels start with before any settings are shown are the
// table's defaults.

#include "Controls_OX_Curve.h"
#include "Controls_OX_Generator.h"
#include "Controls_OX_Grid.h"
#include "Controls_OX_Rendering.h"

#include "OXParams.h"
#include "OndrixPanelsTestSupport.h"
#include "Parameter.h"
#include "Settings.h"
#include "SpinBoxCombo.h"
#include "XSlider.h"
#include "ZoomWidget.h"

#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QListWidget>
#include <QSlider>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace VL {
namespace ox_panel_limits_test {

    using P = OXParam;

    /// A widget's range and value, whatever kind of number widget it is.
    struct Shown {
        double minimum = NAN;
        double maximum = NAN;
        double value = NAN;
    };

    Shown shownBy(const QWidget* widget)
    {
        if (const auto* combo = qobject_cast<const SpinBoxCombo*>(widget)) {
            if (const QSpinBox* spin = combo->spinBox())
                return shownBy(spin);
            return shownBy(combo->doubleSpinBox());
        }
        if (const auto* slider = qobject_cast<const XSlider*>(widget))
            return shownBy(slider->slider());
        if (const auto* zoom = qobject_cast<const ZoomWidget*>(widget))
            return shownBy(zoom->percentField());
        if (const auto* spin = qobject_cast<const QSpinBox*>(widget))
            return { double(spin->minimum()), double(spin->maximum()), double(spin->value()) };
        if (const auto* spin = qobject_cast<const QDoubleSpinBox*>(widget))
            return { spin->minimum(), spin->maximum(), spin->value() };
        if (const auto* slider = qobject_cast<const QSlider*>(widget))
            return { double(slider->minimum()), double(slider->maximum()),
                double(slider->value()) };
        ADD_FAILURE() << "not a number widget: " << widget->metaObject()->className();
        return {};
    }

    /// The four panels over one product tree, inside a window for their update delay.
    struct Panels {
        VL::Test::PanelTestWindow window;
        VL::Test::ProductTree tree;
        Controls_OX_Generator generator { tree.generator() };
        Controls_OX_Rendering rendering { tree.rendering() };
        Controls_OX_Grid grid { tree.root()->getChild(oxGroup(OXParamGroup::WorkingArea).id, 0) };

        void showTree()
        {
            for (BaseControlsDlg* panel : { static_cast<BaseControlsDlg*>(&generator),
                     static_cast<BaseControlsDlg*>(generator.curvePanel(true)),
                     static_cast<BaseControlsDlg*>(generator.curvePanel(false)),
                     static_cast<BaseControlsDlg*>(&rendering),
                     static_cast<BaseControlsDlg*>(&grid) })
                panel->updateControls();
            QCoreApplication::processEvents();
        }
    };

    enum class PanelId { Curve2, Generator, Rendering, Grid };

    struct BoundWidget {
        PanelId panel;
        const char* name; ///< the widget's object name
        OXParam parameter;
        /// What the widget's adapter multiplies a stored value by, as the panels' design sets
        /// it (percent, or -1..1 as -90..90 degrees of skew).
        int scale;
        /// Bound to the parameter itself, not a companion that follows its slider.
        bool bound;
    };

    constexpr BoundWidget kWidgets[] = {
        { PanelId::Curve2, "frequencyX", P::FrequencyX, 1, true },
        { PanelId::Curve2, "frequencyY", P::FrequencyY, 1, true },
        { PanelId::Curve2, "spread", P::Spread, 100, true },
        { PanelId::Curve2, "spreadSlider", P::Spread, 100, false },
        { PanelId::Curve2, "skew", P::Skew, 90, true },
        { PanelId::Curve2, "skewSlider", P::Skew, 90, false },
        { PanelId::Generator, "balanceX", P::BalanceX, 100, true },
        { PanelId::Generator, "balanceXValue", P::BalanceX, 100, false },
        { PanelId::Generator, "balanceY", P::BalanceY, 100, true },
        { PanelId::Generator, "balanceYValue", P::BalanceY, 100, false },
        { PanelId::Generator, "bending", P::Bending, 100, true },
        { PanelId::Generator, "bendingValue", P::Bending, 100, false },
        { PanelId::Rendering, "scale", P::Scale, 100, true },
        { PanelId::Rendering, "intensity", P::Intensity, 1, true },
        { PanelId::Rendering, "colorBoost", P::ColorBoost, 100, true },
        { PanelId::Rendering, "colorBoostValue", P::ColorBoost, 100, false },
        { PanelId::Grid, nullptr, P::EdgeFuzziness, 100, true },
    };

    QWidget* widgetOf(const Panels& f, const BoundWidget& w)
    {
        switch (w.panel) {
        case PanelId::Curve2:
            return f.generator.curvePanel(false)->findChild<QWidget*>(QLatin1String(w.name));
        case PanelId::Generator:
            return f.generator.findChild<QWidget*>(QLatin1String(w.name));
        case PanelId::Rendering:
            return f.rendering.findChild<QWidget*>(QLatin1String(w.name));
        case PanelId::Grid:
            return f.grid.fuzzinessBox();
        }
        return nullptr;
    }

    Settings* nodeOf(const Panels& f, OXParam parameter)
    {
        switch (oxParam(parameter).group) {
        case OXParamGroup::Curve:
            return f.tree.curve(1);
        case OXParamGroup::Generator:
            return f.tree.generator();
        case OXParamGroup::Rendering:
            return f.tree.rendering();
        default:
            return f.tree.root()->getChild(oxGroup(OXParamGroup::WorkingArea).id, 0);
        }
    }

    void store(Settings* node, OXParam parameter, double value)
    {
        Parameter* p = node->getParameter(oxId(parameter));
        ASSERT_NE(p, nullptr);
        if (oxParam(parameter).type == OXParamType::Int)
            p->setValue(int(std::trunc(value)));
        else
            p->setValue(value);
    }

    std::string traceOf(const BoundWidget& w)
    {
        return std::string(w.name != nullptr ? w.name : "fuzziness") + " (" + oxName(w.parameter)
            + ")";
    }

    TEST(OXPanelLimitsTest, EachWidgetSpansItsParametersLimits)
    {
        Panels f;
        for (const BoundWidget& w : kWidgets) {
            SCOPED_TRACE(traceOf(w));
            const QWidget* widget = widgetOf(f, w);
            ASSERT_NE(widget, nullptr);
            const OXParamSpec& row = oxParam(w.parameter);
            const Shown shown = shownBy(widget);
            EXPECT_DOUBLE_EQ(shown.minimum, row.minimum * w.scale);
            EXPECT_DOUBLE_EQ(shown.maximum, row.maximum * w.scale);
        }
        // The shape list has a row for every shape within the limits.
        const OXParamSpec& shape = oxParam(P::AreaShape);
        EXPECT_EQ(f.grid.shapeList()->count(), int(shape.maximum - shape.minimum) + 1);
    }

    TEST(OXPanelLimitsTest, ATreeValueShowsThroughItsAdaptersScale)
    {
        // Both limits, and a quarter of the way in, where a widget's own limits cannot hide
        // an adapter of another scale.
        for (double fraction : { 0.0, 0.25, 1.0 }) {
            SCOPED_TRACE("at " + std::to_string(fraction) + " of the range");
            Panels f;
            for (const BoundWidget& w : kWidgets) {
                const OXParamSpec& row = oxParam(w.parameter);
                store(nodeOf(f, w.parameter), w.parameter,
                    row.minimum + fraction * (row.maximum - row.minimum));
            }
            f.showTree();
            for (const BoundWidget& w : kWidgets) {
                if (!w.bound)
                    continue;
                SCOPED_TRACE(traceOf(w));
                const OXParamSpec& row = oxParam(w.parameter);
                double stored = row.minimum + fraction * (row.maximum - row.minimum);
                if (row.type == OXParamType::Int)
                    stored = std::trunc(stored);
                // Within the widget's rounding to whole numbers or to its decimals.
                EXPECT_NEAR(shownBy(widgetOf(f, w)).value, stored * w.scale, 0.5);
            }
        }
    }

    TEST(OXPanelLimitsTest, PanelsStartAtTheTablesDefaults)
    {
        // Without settings the panels keep the values they were built with.
        VL::Test::PanelTestWindow window;
        Controls_OX_Generator generator(nullptr);
        Controls_OX_Rendering rendering(nullptr);
        Controls_OX_Grid grid(nullptr);
        QCoreApplication::processEvents();
        const struct {
            const QWidget* widget;
            OXParam parameter;
            int scale;
        } cases[] = {
            { generator.curvePanel(false)->findChild<QWidget*>("frequencyX"), P::FrequencyX, 1 },
            { generator.curvePanel(false)->findChild<QWidget*>("frequencyY"), P::FrequencyY, 1 },
            { generator.findChild<QWidget*>("bending"), P::Bending, 100 },
            { generator.findChild<QWidget*>("bendingValue"), P::Bending, 100 },
            { rendering.findChild<QWidget*>("intensity"), P::Intensity, 1 },
            { grid.fuzzinessBox(), P::EdgeFuzziness, 100 },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(oxName(c.parameter));
            ASSERT_NE(c.widget, nullptr);
            EXPECT_DOUBLE_EQ(shownBy(c.widget).value, oxDefault<double>(c.parameter) * c.scale);
        }
    }

} // namespace
} // namespace VL
