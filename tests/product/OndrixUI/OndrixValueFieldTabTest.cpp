// Tab in the product window goes from value field to value field as in any form: a user who
// types a value, presses Tab and types the next finds every value in the field it was typed
// into, and sees which field takes the keys. No Tab stops on a value
// field's pop-up arrow, which would take the next value and show nothing.

#include "OndrixWindowTestSupport.h"

#include "BaseControlsDlg.h"
#include "CentralWidget.h"
#include "CmdExecutionManager.h"
#include "Controls_OX_Generator.h"
#include "Controls_OX_Grid.h"
#include "Controls_OX_Rendering.h"
#include "PopupSliderCombo.h"
#include "Settings.h"
#include "VLBaseCmdContext.h"
#include "VLDibView.h"
#include "WindowWaits.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace VL::Test {

namespace ondrix_value_field_tab_test {

    /// The value field a widget with the focus belongs to (a spin box or its line edit).
    QAbstractSpinBox* fieldOf(QWidget* widget)
    {
        if (auto* field = qobject_cast<QAbstractSpinBox*>(widget))
            return field;
        return widget != nullptr ? qobject_cast<QAbstractSpinBox*>(widget->parentWidget())
                                 : nullptr;
    }

    std::string nameOf(const QWidget* widget)
    {
        std::string name = widget->metaObject()->className();
        for (const QWidget* w = widget; w != nullptr; w = w->parentWidget())
            if (!w->objectName().isEmpty())
                return name + " \"" + w->objectName().toStdString() + "\"";
        return name;
    }

    /// The value a user types into `field`: the phase shifts where it names them,
    /// else one inside the range that the field does not show yet.
    double valueFor(const QAbstractSpinBox* field, int index)
    {
        static const std::map<QString, double> kNamed
            = { { QStringLiteral("phaseX"), 45 }, { QStringLiteral("phaseY"), 90 } };
        const auto named = kNamed.find(field->parentWidget()->objectName());
        if (named != kNamed.end())
            return named->second;
        double minimum = 0;
        double maximum = 0;
        double now = 0;
        int decimals = 0;
        if (const auto* whole = qobject_cast<const QSpinBox*>(field)) {
            minimum = whole->minimum();
            maximum = whole->maximum();
            now = whole->value();
        } else if (const auto* real = qobject_cast<const QDoubleSpinBox*>(field)) {
            minimum = real->minimum();
            maximum = real->maximum();
            now = real->value();
            decimals = std::min(real->decimals(), 1);
        }
        const double scale = std::pow(10.0, decimals);
        // A third, then two fifths, ... of the way: values that differ from field to field.
        for (int k = 0; k < 5; ++k) {
            const double part = double(index % 3 + 2 + k) / double(index % 3 + 5 + k);
            const double value = std::round((minimum + (maximum - minimum) * part) * scale) / scale;
            if (value != now)
                return value;
        }
        return maximum;
    }

    QString typedText(const QAbstractSpinBox* field, double value)
    {
        const auto* real = qobject_cast<const QDoubleSpinBox*>(field);
        return real != nullptr ? field->locale().toString(value, 'f', real->decimals())
                               : field->locale().toString(qRound(value));
    }

    /// What the field shows of its value, without prefix and suffix.
    QString shownNumber(const QAbstractSpinBox* field)
    {
        if (const auto* whole = qobject_cast<const QSpinBox*>(field))
            return whole->cleanText();
        return qobject_cast<const QDoubleSpinBox*>(field)->cleanText();
    }

    double valueOf(const QAbstractSpinBox* field)
    {
        if (const auto* whole = qobject_cast<const QSpinBox*>(field))
            return whole->value();
        return qobject_cast<const QDoubleSpinBox*>(field)->value();
    }

    /// The colour of the field's frame halfway down its left edge, where its border lies.
    QRgb borderOf(QAbstractSpinBox* field)
    {
        const QImage picture = field->grab().toImage();
        return picture.pixel(0, picture.height() / 2);
    }

    using OndrixValueFieldTabTest = OndrixWindowFixture;

    TEST_F(OndrixValueFieldTabTest, TabGoesFromFieldToFieldAndEveryTypedValueLands)
    {
        OndrixMainWnd& window = open();
        ASSERT_TRUE(waitForIdle());
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        CentralWidget* central = window.centralPanel();
        const std::vector<BaseControlsDlg*> panels
            = { central->generatorPanel(), central->workingAreaPanel(), central->renderingPanel() };
        // Every value field a user can type into, in the panels' order, with its unfocused
        // border.
        std::vector<QAbstractSpinBox*> fields;
        std::map<QAbstractSpinBox*, QRgb> unfocused;
        for (BaseControlsDlg* panel : panels)
            for (QAbstractSpinBox* field : panel->findChildren<QAbstractSpinBox*>())
                if (field->isVisibleTo(&window) && field->isEnabled() && !field->isReadOnly()) {
                    fields.push_back(field);
                    unfocused[field] = borderOf(field);
                }
        ASSERT_GE(fields.size(), 12u) << "the curves', the mixing's and the areas' fields";

        const QImage previewBefore = window.getView()->grab().toImage();
        // The first field clicked into, its text selected; from there only keys.
        QAbstractSpinBox* first = fields.front();
        QLineEdit* edit = first->findChild<QLineEdit*>();
        QTest::mouseClick(edit, Qt::LeftButton, {}, edit->rect().center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return first->hasFocus(); }));
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);

        std::map<QAbstractSpinBox*, double> typed;
        std::vector<std::string> stops;
        QAbstractSpinBox* field = first;
        // Tab walks the whole window once and comes back to the first field; no window has
        // this many stops.
        for (int press = 0; press < 400; ++press) {
            if (field != nullptr && typed.count(field) == 0
                && std::find(fields.begin(), fields.end(), field) != fields.end()) {
                SCOPED_TRACE(nameOf(field));
                // The field that takes the keys shows it, by more than its selected text.
                EXPECT_NE(borderOf(field), unfocused[field]) << "no focus frame";
                const double value = valueFor(field, int(typed.size()));
                typed[field] = value;
                QTest::keyClicks(QApplication::focusWidget(), typedText(field, value));
            }
            QWidget* focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr);
            QTest::keyClick(focus, Qt::Key_Tab);
            focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr);
            stops.push_back(nameOf(focus));
            // The arrow beside a field is for the mouse: a stop there takes the next value.
            for (QWidget* up = focus; up != nullptr; up = up->parentWidget())
                EXPECT_EQ(qobject_cast<PopupSliderCombo*>(up), nullptr)
                    << "Tab stopped on the arrow of " << nameOf(up->parentWidget()) << " after "
                    << (stops.size() > 1 ? stops[stops.size() - 2] : nameOf(first));
            field = fieldOf(focus);
            if (field == first)
                break;
        }
        EXPECT_EQ(field, first) << "Tab came back to the first field";
        for (QAbstractSpinBox* each : fields)
            EXPECT_EQ(typed.count(each), 1u) << nameOf(each) << " was never reached by Tab";

        // What the user sees once the last field is left.
        const auto allShown = [&] {
            for (const auto& [each, value] : typed)
                if (shownNumber(each) != typedText(each, value))
                    return false;
            return true;
        };
        EXPECT_TRUE(QTest::qWaitFor(allShown, kHangGuardMs))
            << "waited for every field to show its typed value";
        for (const auto& [each, value] : typed) {
            SCOPED_TRACE(nameOf(each));
            EXPECT_EQ(shownNumber(each).toStdString(), typedText(each, value).toStdString());
            EXPECT_DOUBLE_EQ(valueOf(each), value);
        }

        // Written back at once (as OK does) and shown again from the panels' parameters, the
        // fields still read what was typed: every value reached its parameter, the last one
        // included, and none was replaced by another's write-back.
        for (BaseControlsDlg* panel : window.findChildren<BaseControlsDlg*>())
            panel->flush();
        for (BaseControlsDlg* panel : window.findChildren<BaseControlsDlg*>())
            panel->updateControls();
        for (const auto& [each, value] : typed) {
            SCOPED_TRACE(nameOf(each) + " shown from its parameter");
            EXPECT_EQ(shownNumber(each).toStdString(), typedText(each, value).toStdString());
        }
        // And they are what the preview renders: the settings of its last render are the
        // panels' and the picture changed.
        ASSERT_TRUE(waitForIdle());
        const CmdExecutionManager* manager = window.getExecutionManager();
        EXPECT_TRUE(manager->getContext()->getSettings()->isEqual(*window.getSettings(), true))
            << "the preview rendered other settings than the panels hold";
        EXPECT_NE(window.getView()->grab().toImage(), previewBefore) << "the preview stays";
    }

} // namespace

} // namespace VL::Test
