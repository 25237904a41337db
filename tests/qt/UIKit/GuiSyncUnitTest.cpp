/*
 * Checks GuiSyncUnit, which ties one widget to one named parameter and copies the value on
 * request, with updateWidget() from the node and with updateParameter() to it. Two tables drive
 * the main tests: seven parameter types and seven widget kinds, each kind with functions to make,
 * read and set it, and both tests run all 49 pairs. nodeWith() and numberOf() reach the node
 * without the unit, so an error in one direction cannot hide behind the other. Further tests cover
 * adapters, blocked signals, indices out of range and sides with nothing to give; the last one
 * checks the colour conversions.
 */
#include "GuiSyncUnit.h"

#include "AbstractGuiDataAdapter.h"
#include "GuiColorValue.h"
#include "Parameter.h"
#include "Settings.h"
#include "SysCompAutoPtr.h"
#include "VLCreate.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QListView>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QStringListModel>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace VL {

namespace gui_sync_unit_test {

    // nodeWith() stores under this name and the units look for it; the test of a missing parameter
    // uses another one on purpose.
    const char kName[] = "Value";

    /// A node with one parameter "Value" of the given type holding `value` (its default 0).
    SysCompAutoPtr<Settings> nodeWith(VLE_PARAMETER_TYPE type, double value)
    {
        SysCompAutoPtr<Settings> node(VL_CreateSettings());
        Parameter* p = VL_CreateParameter();
        // The type of the argument picks the setValue() overload and so the stored type, hence the
        // exact literals and casts. The call with true sets the default, the other the current
        // value. `value` must fit the type: a negative one is for the signed and real types.
        switch (type) {
        case VLPT_INT:
            p->setValue(int(0), true), p->setValue(int(value));
            break;
        case VLPT_INT64:
            p->setValue(0LL, true), p->setValue((long long)value);
            break;
        case VLPT_UINT:
            p->setValue(0u, true), p->setValue(unsigned(value));
            break;
        case VLPT_UINT64:
            p->setValue(0ULL, true), p->setValue((unsigned long long)value);
            break;
        case VLPT_FLOAT:
            p->setValue(0.f, true), p->setValue(float(value));
            break;
        case VLPT_DOUBLE:
            p->setValue(0.0, true), p->setValue(value);
            break;
        case VLPT_BOOL:
            p->setValue(false, true), p->setValue(value != 0);
            break;
        default:
            // Any other type gets a text parameter, and `value` is ignored.
            p->setValue("text", true), p->setValue("text");
            break;
        }
        // EXPECT and not ASSERT, which does not compile in a function that returns a value.
        EXPECT_EQ(VLE_SUCCESS, node->addParameter(0, kName, p));
        return node;
    }

    // T picks the getValue() overload. A 64-bit value above 2^53 may lose digits in the double;
    // the tests use small numbers.
    template <typename T> double get(const Parameter& p)
    {
        T v {};
        p.getValue(v);
        return double(v);
    }

    /// The parameter's current value as a number (NaN for other types).
    double numberOf(const Settings& node)
    {
        // The node must hold a parameter of this name, as those from nodeWith() do.
        const Parameter& p = *node.getParameter(kName);
        switch (p.getType()) {
        case VLPT_INT:
            return get<int>(p);
        case VLPT_INT64:
            return get<long long>(p);
        case VLPT_UINT:
            return get<unsigned int>(p);
        case VLPT_UINT64:
            return get<unsigned long long>(p);
        case VLPT_FLOAT:
            return get<float>(p);
        case VLPT_DOUBLE:
            return get<double>(p);
        case VLPT_BOOL:
            return get<bool>(p);
        default:
            // NaN is equal to nothing, so a comparison with any number fails for a type that
            // cannot be read here.
            return NAN;
        }
    }

    struct TypeCase {
        const char* name;
        VLE_PARAMETER_TYPE type;
    };
    // Text is left out because it is not transferred; NothingMovesWhenOneSideHasNothingToGive
    // covers it.
    constexpr TypeCase kTypes[] = { { "int", VLPT_INT }, { "long long", VLPT_INT64 },
        { "unsigned int", VLPT_UINT }, { "unsigned long long", VLPT_UINT64 },
        { "float", VLPT_FLOAT }, { "double", VLPT_DOUBLE }, { "bool", VLPT_BOOL } };

    /// A widget kind: how to make one (inside `parent`), what it shows (read through its own
    /// interface) and how a user sets it to a small whole number.
    struct WidgetKind {
        const char* name;
        // The result belongs to `parent` and is not deleted by the tests. It is a QObject because
        // a QButtonGroup is not a widget.
        std::function<QObject*(QWidget& parent)> make;
        // Both functions cast without a check, so they must get an object made by the same entry.
        std::function<int(QObject*)> shown;
        std::function<void(QObject*, int)> userSets;
    };

    // A button group is exclusive by default, so checking one button releases the others and the
    // group acts as an index from 0 to 2. No button is checked at first.
    QButtonGroup* groupOfThree(QWidget& parent)
    {
        auto* group = new QButtonGroup(&parent);
        for (int i = 0; i < 3; ++i)
            group->addButton(new QRadioButton(&parent));
        return group;
    }

    // The order matters, since OutOfRangeIndicesAreClampedOrIgnored picks kinds by index. A new
    // kind belongs at the end.
    std::vector<WidgetKind> widgetKinds()
    {
        // Three entries give the indices 0, 1 and 2 that the tests use. The lambdas copy the list
        // because they outlive this call.
        const QStringList three { "a", "b", "c" };
        return {
            { "QSlider", [](QWidget& w) { return new QSlider(&w); },
                [](QObject* o) { return static_cast<QSlider*>(o)->value(); },
                [](QObject* o, int v) { static_cast<QSlider*>(o)->setValue(v); } },
            { "QSpinBox", [](QWidget& w) { return new QSpinBox(&w); },
                [](QObject* o) { return static_cast<QSpinBox*>(o)->value(); },
                [](QObject* o, int v) { static_cast<QSpinBox*>(o)->setValue(v); } },
            { "QDoubleSpinBox", [](QWidget& w) { return new QDoubleSpinBox(&w); },
                [](QObject* o) { return int(static_cast<QDoubleSpinBox*>(o)->value()); },
                [](QObject* o, int v) { static_cast<QDoubleSpinBox*>(o)->setValue(v); } },
            { "QCheckBox", [](QWidget& w) { return new QCheckBox(&w); },
                [](QObject* o) { return static_cast<QCheckBox*>(o)->isChecked() ? 1 : 0; },
                [](QObject* o, int v) { static_cast<QCheckBox*>(o)->setChecked(v != 0); } },
            { "QButtonGroup", groupOfThree,
                [](QObject* o) {
                    auto* g = static_cast<QButtonGroup*>(o);
                    // Uses the position in the group, as buttons added without an id get negative
                    // ones. The result is -1 when no button is checked.
                    return int(g->buttons().indexOf(g->checkedButton()));
                },
                [](QObject* o, int v) {
                    static_cast<QButtonGroup*>(o)->buttons()[v]->setChecked(true);
                } },
            { "QListView",
                [three](QWidget& w) {
                    auto* view = new QListView(&w);
                    // A view does not own the model set on it, so the model gets the view as its
                    // parent and is deleted with it.
                    view->setModel(new QStringListModel(three, view));
                    return view;
                },
                [](QObject* o) { return static_cast<QListView*>(o)->currentIndex().row(); },
                [](QObject* o, int v) {
                    auto* view = static_cast<QListView*>(o);
                    view->setCurrentIndex(view->model()->index(v, 0));
                } },
            { "QComboBox",
                [three](QWidget& w) {
                    auto* combo = new QComboBox(&w);
                    // The first item added to an empty combo box becomes the current one, so this
                    // kind starts at 0, while the list view starts without a current row.
                    combo->addItems(three);
                    return combo;
                },
                [](QObject* o) { return static_cast<QComboBox*>(o)->currentIndex(); },
                [](QObject* o, int v) { static_cast<QComboBox*>(o)->setCurrentIndex(v); } },
        };
    }

    TEST(GuiSyncUnitTest, EveryValueTypeReachesEveryWidgetKind)
    {
        for (const WidgetKind& kind : widgetKinds()) {
            for (const TypeCase& type : kTypes) {
                SCOPED_TRACE(std::string(kind.name) + " <- " + type.name);
                // Declared before the unit and so destroyed after it, which keeps the widget alive
                // as long as the unit refers to it.
                QWidget parent;
                QObject* widget = kind.make(parent);
                GuiSyncUnit unit(widget, kName);
                // 2 for numbers; true shows as 1 (a checked box, the second entry).
                const int value = type.type == VLPT_BOOL ? 1 : 2;
                auto node = nodeWith(type.type, value);
                EXPECT_TRUE(unit.updateWidget(node));
                // A check box has only two states, so a 2 shows as 1 there. The std::string makes
                // this a comparison of texts, not of addresses.
                EXPECT_EQ(kind.shown(widget), kind.name == std::string("QCheckBox") ? 1 : value);
            }
        }
    }

    TEST(GuiSyncUnitTest, EveryWidgetKindReachesEveryValueType)
    {
        for (const WidgetKind& kind : widgetKinds()) {
            for (const TypeCase& type : kTypes) {
                SCOPED_TRACE(std::string(kind.name) + " -> " + type.name);
                QWidget parent;
                QObject* widget = kind.make(parent);
                GuiSyncUnit unit(widget, kName);
                auto node = nodeWith(type.type, 0);
                // 1 is a value that each kind can show and each type can hold, bool included. The
                // node starts at 0, so the update has to change it.
                kind.userSets(widget, 1);
                EXPECT_TRUE(unit.updateParameter(node));
                EXPECT_EQ(numberOf(*node), 1.0);
                // And back to zero where the kind has a zero (a check box unchecked, the first
                // entry of the others).
                kind.userSets(widget, 0);
                EXPECT_TRUE(unit.updateParameter(node));
                EXPECT_EQ(numberOf(*node), 0.0);
            }
        }
    }

    /// Fractions shown as whole percentages.
    class PercentageAdapter : public AbstractGuiDataAdapter {
    public:
        // Rounding is needed because 0.29 * 100 is slightly below 29 in a double and would be cut
        // to 28.
        QVariant toWidget(const QVariant& v) const override { return qRound(v.toDouble() * 100); }
        QVariant toParameter(const QVariant& v) const override { return v.toDouble() / 100; }
    };

    TEST(GuiSyncUnitTest, AnAdapterConvertsBothWays)
    {
        QSpinBox spin;
        GuiSyncUnit unit(&spin, kName, new PercentageAdapter);
        auto node = nodeWith(VLPT_DOUBLE, 0.5);
        // The 0.5 is shown as 50, and the 75 entered below goes back as 75 / 100 = 0.75.
        unit.updateWidget(node);
        EXPECT_EQ(spin.value(), 50);
        spin.setValue(75);
        unit.updateParameter(node);
        EXPECT_DOUBLE_EQ(numberOf(*node), 0.75);
    }

    TEST(GuiSyncUnitTest, TheBlockFlagDecidesWhetherTheWidgetEmits)
    {
        for (const bool block : { true, false }) {
            SCOPED_TRACE(block ? "blocking" : "not blocking");
            QSpinBox spin;
            QSignalSpy changes(&spin, &QSpinBox::valueChanged);
            // The null stands for no adapter, so only the flag differs between the two passes.
            GuiSyncUnit unit(&spin, kName, nullptr, block);
            // 12 differs from the 0 a new spin box shows; an equal value would emit nothing in
            // either pass.
            unit.updateWidget(nodeWith(VLPT_INT, 12));
            EXPECT_EQ(spin.value(), 12);
            EXPECT_EQ(changes.count(), block ? 0 : 1);
            // The blocking must end with the update, or the box would no longer report what the
            // user enters.
            EXPECT_FALSE(spin.signalsBlocked());
        }
    }

    // Two rules apply. A combo box takes the nearest entry, so 7 becomes 2 and -1 becomes 0; a
    // button group and a list view keep their entry when the index does not exist.
    TEST(GuiSyncUnitTest, OutOfRangeIndicesAreClampedOrIgnored)
    {
        struct Case {
            const char* name;
            int kind; ///< index into widgetKinds()
            int shownBefore;
            int value;
            int shownAfter;
        };
        // Kinds: 4 button group, 5 list view, 6 combo box; each starts on entry 1.
        const Case cases[] = {
            { "combo above the last entry", 6, 1, 7, 2 },
            { "combo below the first entry", 6, 1, -1, 0 },
            { "button group past its buttons", 4, 1, 3, 1 },
            { "button group below its buttons", 4, 1, -1, 1 },
            { "list view past its rows", 5, 1, 3, 1 },
        };
        const std::vector<WidgetKind> kinds = widgetKinds();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            QWidget parent;
            QObject* widget = kinds[c.kind].make(parent);
            // Starting in the middle makes the outcomes differ: 0 or 2 after clamping, 1 when the
            // value is ignored.
            kinds[c.kind].userSets(widget, 1);
            ASSERT_EQ(kinds[c.kind].shown(widget), c.shownBefore);
            GuiSyncUnit unit(widget, kName);
            unit.updateWidget(nodeWith(VLPT_INT, c.value));
            EXPECT_EQ(kinds[c.kind].shown(widget), c.shownAfter);
        }
    }

    TEST(GuiSyncUnitTest, NothingMovesWhenOneSideHasNothingToGive)
    {
        // A missing parameter and an untransferable type leave both sides alone.
        QSpinBox spin;
        // The box holds 9 and the node 4, so a copy in either direction would show.
        spin.setValue(9);
        GuiSyncUnit missing(&spin, "Other name");
        auto node = nodeWith(VLPT_INT, 4);
        EXPECT_FALSE(missing.updateWidget(node));
        EXPECT_FALSE(missing.updateParameter(node));
        EXPECT_EQ(spin.value(), 9);
        EXPECT_EQ(numberOf(*node), 4.0);

        GuiSyncUnit text(&spin, kName);
        // The text is stored under the name the unit looks for, so the parameter is found and only
        // its type stops the transfer.
        auto textNode = nodeWith(VLPT_STRING, 0);
        EXPECT_FALSE(text.updateWidget(textNode));
        EXPECT_FALSE(text.updateParameter(textNode));
        EXPECT_EQ(spin.value(), 9);

        // A button group without a checked button and a view without a model give nothing.
        QWidget parent;
        QButtonGroup* group = groupOfThree(parent);
        GuiSyncUnit groupUnit(group, kName);
        // The position of the checked button would be -1 here; it must not be written over the 4.
        EXPECT_FALSE(groupUnit.updateParameter(node));
        EXPECT_EQ(numberOf(*node), 4.0);
        QListView bare;
        GuiSyncUnit viewUnit(&bare, kName);
        // Without a model there is no row 4 to select, so the view must be left with no current
        // index.
        viewUnit.updateWidget(node);
        EXPECT_FALSE(bare.currentIndex().isValid());

        // A widget of a kind that takes no values.
        QWidget plain;
        // A unit can be made for such a widget; it then returns false both ways and leaves the
        // node as it is.
        GuiSyncUnit plainUnit(&plain, kName);
        EXPECT_FALSE(plainUnit.updateWidget(node));
        EXPECT_FALSE(plainUnit.updateParameter(node));
        EXPECT_EQ(numberOf(*node), 4.0);
    }

    TEST(GuiColorValueTest, ColoursTravelAsRgbaAndComeBackOpaque)
    {
        // An 8-bit colour keeps its alpha on the way out; the way back is opaque.
        const uint shown = VL_ColorToGuiValue(TRgbQuad<unsigned int> { 10, 20, 30, 0 });
        EXPECT_EQ(shown, qRgba(10, 20, 30, 0));
        const TRgbQuad<unsigned int> back = VL_GuiValueToColor(shown);
        // Comparing arrays checks all four channels at once: the alpha sent out as 0 returns as
        // 255.
        EXPECT_EQ(
            (std::array { back.r, back.g, back.b, back.a }), (std::array { 10u, 20u, 30u, 255u }));

        // Real channels are truncated after scaling by 255.9999: 0.5 gives 127.
        EXPECT_EQ(
            VL_ColorToGuiValue(TRgbQuad<double> { 0.5, 1.0, 0.0, 0.5 }), qRgba(127, 255, 0, 127));
        // Channels outside 0 to 1 are clamped, so -0.5 gives 0 and 1.5 gives 255. For 0.25 the
        // product is just under 64 and is cut to 63.
        EXPECT_EQ(
            VL_ColorToGuiValue(TRgbQuad<double> { -0.5, 1.5, 0.25, 1.0 }), qRgba(0, 255, 63, 255));
        // The way back divides by 255: 51 gives 0.2 and 102 gives 0.4, within a small tolerance
        // for rounding. The alpha of 0 is dropped and returns as exactly 1.
        const TRgbQuad<double> real = VL_GuiValueToRealColor(qRgba(51, 102, 255, 0));
        EXPECT_NEAR(real.r, 0.2, 1e-6);
        EXPECT_NEAR(real.g, 0.4, 1e-6);
        EXPECT_NEAR(real.b, 1.0, 1e-6);
        EXPECT_EQ(real.a, 1.0);
    }

} // namespace

} // namespace VL
