/*
 * Builds box layouts, a rule line and slider rows for panels, and adjusts group margins as a
 * scroll bar comes and goes. In a slider row the spin box and slider pass each change to the
 * other, and the slider restarts the panel's timer. The margin part lives in an event filter on
 * the scroll bar, which works from margins recorded once at its creation.
 */
#include "OXControlRows.h"

#include "BaseControlsDlg.h"
#include "ControlRows.h"
#include "GroupWidget.h"
#include "XSlider.h"

#include <QBoxLayout>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>

#include <utility>
#include <vector>

namespace VL {

namespace {

    /// Follows a vertical scroll bar's showing and hiding with the side margins of groups.
    class SideMarginsWatcher : public QObject {
    public:
        SideMarginsWatcher(QScrollBar* bar, const QList<GroupWidget*>& groups)
            : QObject(bar)
        {
            // Recorded before the first `fit`, which may zero them. A group whose content frame
            // has no layout yet is left out for good, so the groups must be laid out before this
            // runs.
            for (GroupWidget* group : groups)
                if (QLayout* layout = group->contentFrame()->layout())
                    m_groups.emplace_back(group, layout->contentsMargins());
            bar->installEventFilter(this);
            // A bar that is already visible sends no Show event, so its state is applied here.
            fit(bar->isVisible());
        }

        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Show || event->type() == QEvent::Hide)
                fit(event->type() == QEvent::Show);
            // Only observes: the bar still handles the event itself.
            return false;
        }

    private:
        void fit(bool barShown)
        {
            for (const auto& [group, margins] : m_groups) {
                // The groups are not owned and may be deleted before the bar.
                if (group.isNull())
                    continue;
                QMargins fitted = margins;
                if (barShown) {
                    fitted.setLeft(0);
                    fitted.setRight(0);
                }
                QLayout* layout = group->contentFrame()->layout();
                if (layout->contentsMargins() != fitted)
                    layout->setContentsMargins(fitted);
            }
        }

        std::vector<std::pair<QPointer<GroupWidget>, QMargins>> m_groups;
    };

} // namespace

QHBoxLayout* VL_PanelRow(int spacing)
{
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    if (spacing >= 0)
        layout->setSpacing(spacing);
    return layout;
}

QVBoxLayout* VL_PanelColumn(int spacing, int margin)
{
    auto* layout = new QVBoxLayout;
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(spacing);
    return layout;
}

QFrame* VL_HorizontalLine()
{
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return line;
}

QLayout* VL_SpinXSliderRow(BaseControlsDlg* panel, QSpinBox* spinBox, XSlider* slider, int minimum,
    int maximum, int arrangement, const QString& labelText)
{
    QLabel* label = nullptr;
    if (!labelText.isEmpty()) {
        label = new QLabel(labelText);
        label->setBuddy(spinBox);
    }
    // The two connections cannot loop: QSpinBox emits nothing when set to the value it already
    // has.
    QObject::connect(spinBox, &QSpinBox::valueChanged, slider, &XSlider::setValue);
    QObject::connect(slider, &XSlider::valueChanged, spinBox, &QSpinBox::setValue);
    if (panel)
        QObject::connect(slider, &XSlider::valueChanged, panel, &BaseControlsDlg::resetTimer);
    // Set after connecting, so a value moved by the range is passed on: a new spin box at 0 given
    // 10..50 goes to 10 and tells the slider.
    spinBox->setRange(minimum, maximum);
    slider->setRange(minimum, maximum);
    return layoutControlRow(label, spinBox, slider, arrangement, 0);
}

void VL_SideMarginsGiveWayToVerticalBar(QScrollArea* area, const QList<GroupWidget*>& groups)
{
    // The scroll bar is the watcher's parent and deletes it.
    new SideMarginsWatcher(area->verticalScrollBar(), groups);
}

} // namespace VL
