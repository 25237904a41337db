/*
 * Moves one value between a settings parameter and a widget, with QVariant as the common form in
 * between. Towards the widget, the parameter's type decides how the value is read, the adapter
 * converts it, and the widget's class decides which setter takes it. The way back runs in the
 * opposite order: widget class, adapter, parameter type. Colours travel as packed integers and
 * bypass the adapter. A step that cannot handle its input ends the transfer with false before
 * anything is written.
 */
#include "GuiSyncUnit.h"

#include "AbstractGuiDataAdapter.h"
#include "ColorValueHolder.h"
#include "GuiColorValue.h"
#include "Parameter.h"
#include "Settings.h"
#include "SignalBlocker.h"
#include "SliderHolder.h"
#include "SpinBoxHolder.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QButtonGroup>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QSlider>
#include <QSpinBox>
#include <QVariant>

#include <optional>

namespace VL {

namespace {

    // The value starts at zero, so the variant holds no indeterminate number even if getValue
    // leaves it untouched.
    template <typename T> QVariant read(const Parameter& p)
    {
        T value {};
        p.getValue(value);
        return QVariant::fromValue(value);
    }

    /// The parameter's value as the widget takes it; nothing for types that do not transfer.
    std::optional<QVariant> parameterValue(
        const Parameter& p, const AbstractGuiDataAdapter* adapter)
    {
        QVariant value;
        switch (p.getType()) {
        case VLPT_INT:
            value = read<int>(p);
            break;
        case VLPT_INT64:
            value = read<long long>(p);
            break;
        case VLPT_UINT:
            value = read<unsigned int>(p);
            break;
        case VLPT_UINT64:
            value = read<unsigned long long>(p);
            break;
        case VLPT_FLOAT:
            value = read<float>(p);
            break;
        case VLPT_DOUBLE:
            value = read<double>(p);
            break;
        case VLPT_BOOL:
            value = read<bool>(p);
            break;
        // Both colour cases return at once instead of breaking, which keeps them away from the
        // adapter below: arithmetic on a packed integer would mix its channels.
        case VLPT_COLOR: {
            TRgbQuad<unsigned int> color {};
            p.getValue(color);
            return QVariant::fromValue(VL_ColorToGuiValue(color));
        }
        case VLPT_RCOLOR: {
            TRgbQuad<double> color {};
            p.getValue(color);
            return QVariant::fromValue(VL_ColorToGuiValue(color));
        }
        default:
            return std::nullopt;
        }
        return adapter ? adapter->toWidget(value) : value;
    }

    /// False for a widget of an unknown kind.
    bool showInWidget(QObject* widget, const QVariant& value)
    {
        // The first matching kind acts; subclasses come before their bases.
        if (auto* slider = qobject_cast<QSlider*>(widget)) {
            // QVariant rounds a real number to the nearest integer, so 2.6 sets 3, and the slider
            // then limits it to its own range. The widget can therefore show something other than
            // the parameter's exact value.
            slider->setValue(value.toInt());
        } else if (auto* holder = qobject_cast<SliderHolder*>(widget)) {
            holder->slider()->setValue(value.toInt());
        } else if (auto* spin = qobject_cast<QSpinBox*>(widget)) {
            spin->setValue(value.toInt());
        } else if (auto* doubleSpin = qobject_cast<QDoubleSpinBox*>(widget)) {
            doubleSpin->setValue(value.toDouble());
        } else if (auto* combo = qobject_cast<SpinBoxHolder*>(widget)) {
            // The holder wraps either kind of spin box, and this test picks the setter: 2.6
            // reaches the double kind whole and the integer kind as 3.
            if (combo->doubleSpinBox())
                combo->setValue(value.toDouble());
            else
                combo->setValue(value.toInt());
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            // A button that is not checkable ignores this, yet the transfer still counts as done.
            button->setChecked(value.toBool());
        } else if (auto* group = qobject_cast<QButtonGroup*>(widget)) {
            const QList<QAbstractButton*> buttons = group->buttons();
            // The value is a position in the group's list of buttons, not a button id. With three
            // buttons, 3 is out of range: the checked button stays and the function still returns
            // true.
            const int i = value.toInt();
            if (i >= 0 && i < buttons.size())
                buttons[i]->setChecked(true);
        } else if (auto* view = qobject_cast<QAbstractItemView*>(widget)) {
            if (QAbstractItemModel* model = view->model()) {
                // The value is a top-level row, taken in column 0. A row that the model does not
                // have gives an invalid index, and the current item stays.
                const QModelIndex index = model->index(value.toInt(), 0);
                if (index.isValid())
                    view->setCurrentIndex(index);
            }
        } else if (auto* picker = qobject_cast<ColorValueHolder*>(widget)) {
            // A colour from its QRgb value: always opaque.
            picker->setHeldColor(QColor(value.toUInt()));
        } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            // Limited to the existing entries: with four of them, 7 selects entry 3 and -2 selects
            // entry 0.
            combo->setCurrentIndex(qBound(0, value.toInt(), combo->count() - 1));
        } else {
            return false;
        }
        return true;
    }

    /// The widget's value; nothing for a widget of an unknown kind and for a button group
    /// without a checked button.
    std::optional<QVariant> widgetValue(QObject* widget)
    {
        // The kinds are tested in the same order as in showInWidget. Keep the two chains in step,
        // or a widget matching two kinds would be written as one and read as the other.
        if (auto* slider = qobject_cast<QSlider*>(widget))
            return QVariant(slider->value());
        if (auto* holder = qobject_cast<SliderHolder*>(widget))
            return QVariant(holder->slider()->value());
        if (auto* spin = qobject_cast<QSpinBox*>(widget))
            return QVariant(spin->value());
        if (auto* doubleSpin = qobject_cast<QDoubleSpinBox*>(widget))
            return QVariant(doubleSpin->value());
        if (auto* combo = qobject_cast<SpinBoxHolder*>(widget)) {
            if (combo->doubleSpinBox())
                return QVariant(combo->doubleValue());
            return QVariant(combo->value());
        }
        // A real number rather than a bool, so that an adapter can calculate with it. Without an
        // adapter, store turns a checked button into true for a bool parameter and into 1 for an
        // int one.
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            return QVariant(button->isChecked() ? 1.0 : 0.0);
        if (auto* group = qobject_cast<QButtonGroup*>(widget)) {
            // With no button checked, checkedButton() is null and indexOf gives -1, so the
            // parameter keeps its value. The index counts in the same list as in showInWidget.
            const int i = group->buttons().indexOf(group->checkedButton());
            return i >= 0 ? std::optional<QVariant>(QVariant(i)) : std::nullopt;
        }
        if (auto* view = qobject_cast<QAbstractItemView*>(widget))
            return QVariant(view->currentIndex().row());
        // The packed value still carries the picker's alpha; it is lost in store, where the colour
        // is read back as opaque.
        if (auto* picker = qobject_cast<ColorValueHolder*>(widget))
            return QVariant(picker->heldColor().rgba());
        if (auto* combo = qobject_cast<QComboBox*>(widget))
            return QVariant(combo->currentIndex());
        return std::nullopt;
    }

    // The parameter's type picks the conversion, whatever the widget delivered: a slider's 3
    // becomes 3.0F in a float parameter. For a type without a case the parameter is left unchanged
    // and the result is false.
    bool store(Parameter& p, const QVariant& value)
    {
        switch (p.getType()) {
        case VLPT_INT:
            p.setValue(value.toInt());
            return true;
        case VLPT_INT64:
            p.setValue(static_cast<long long>(value.toLongLong()));
            return true;
        case VLPT_UINT:
            p.setValue(value.toUInt());
            return true;
        case VLPT_UINT64:
            p.setValue(static_cast<unsigned long long>(value.toULongLong()));
            return true;
        case VLPT_FLOAT:
            p.setValue(value.toFloat());
            return true;
        case VLPT_DOUBLE:
            p.setValue(value.toDouble());
            return true;
        case VLPT_BOOL:
            p.setValue(value.toBool());
            return true;
        case VLPT_COLOR:
            p.setValue(VL_GuiValueToColor(value.toUInt()));
            return true;
        case VLPT_RCOLOR:
            p.setValue(VL_GuiValueToRealColor(value.toUInt()));
            return true;
        default:
            return false;
        }
    }

} // namespace

// The name is copied into a QByteArray, so the caller's string need not outlive the constructor.
GuiSyncUnit::GuiSyncUnit(
    QObject* widget, const char* parameterName, AbstractGuiDataAdapter* adapter, bool blockSignals)
    : m_widget(widget)
    , m_parameterName(parameterName)
    , m_adapter(adapter)
    , m_blockSignals(blockSignals)
{
}

// Defined here because the unique_ptr needs the complete adapter type to delete it, and the header
// only declares that type.
GuiSyncUnit::~GuiSyncUnit() = default;

bool GuiSyncUnit::updateWidget(const Settings* node)
{
    const Parameter* p = node ? node->getParameter(m_parameterName.constData()) : nullptr;
    if (!p)
        return false;
    const std::optional<QVariant> value = parameterValue(*p, m_adapter.get());
    if (!value)
        return false;
    // A composite widget is silenced through its inner slider or spin box.
    QObject* silenced = m_widget;
    if (auto* holder = qobject_cast<SliderHolder*>(m_widget))
        silenced = holder->slider();
    else if (auto* combo = qobject_cast<SpinBoxHolder*>(m_widget))
        silenced = combo->spinBox() ? static_cast<QObject*>(combo->spinBox())
                                    : static_cast<QObject*>(combo->doubleSpinBox());
    // Has to stay in scope until showInWidget returns, because Qt's setters emit their change
    // signals before they return.
    const SignalBlocker blocker(m_blockSignals ? silenced : nullptr);
    return showInWidget(m_widget, *value);
}

bool GuiSyncUnit::updateParameter(Settings* node)
{
    Parameter* p = node ? node->getParameter(m_parameterName.constData()) : nullptr;
    if (!p)
        return false;
    std::optional<QVariant> value = widgetValue(m_widget);
    if (!value)
        return false;
    // Colours are never adapted.
    if (m_adapter && !qobject_cast<ColorValueHolder*>(m_widget))
        *value = m_adapter->toParameter(*value);
    // The adapter may return another number type than the widget gave; store converts it to the
    // parameter's own.
    return store(*p, *value);
}

} // namespace VL
