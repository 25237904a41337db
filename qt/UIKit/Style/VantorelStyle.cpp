/*
 * Gives Qt widgets their sizes, spacing, palette, frame bevels and embossed text on top of the
 * stock Windows style, which gets whatever is not handled here. Polishing installs the style as
 * event filter on some widgets; the filter rounds button corners, lists visible progress bars and
 * refreshes container grounds. Painting a tracked element compares its state with the one stored
 * on the widget and, on certain changes, queues a record with a start and an end picture. Two
 * timers, for busy bars and for records, request repaints and stop once their list is empty.
 */
#include "VantorelStyle.h"

#include "EmbeddedResourceTree.h"
#include "EmbossedText.h"
#include "SolidGround.h"
#include "StyleAnimation.h"
#include "StyledTextWidget.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QResource>
#include <QSlider>
#include <QSplitterHandle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTabBar>
#include <QTimerEvent>
#include <QToolBar>
#include <QToolBox>
#include <QToolButton>

#include <algorithm>

// The style's resource tree as rcc's binary form, embedded by the build.
extern const unsigned char vl_style_rcc[];

namespace VL {

namespace {

    // All three are milliseconds: a transition of 150 gets about six ticks of 25, and a busy bar
    // is repainted up to 25 times a second.
    constexpr int kTransitionTick = 25;
    constexpr int kTransitionDuration = 150;
    constexpr int kBusyTick = 40;

    void registerStyleResources()
    {
        static const EmbeddedResourceTree tree(vl_style_rcc);
    }

    // WA_Hover makes Qt repaint a widget when the pointer enters or leaves it. polish and unpolish
    // both ask this function, so they set and clear it on the same kinds of widget.
    bool tracksHover(const QWidget* w)
    {
        return qobject_cast<const QPushButton*>(w) || qobject_cast<const QComboBox*>(w)
            || qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QCheckBox*>(w)
            || qobject_cast<const QGroupBox*>(w) || qobject_cast<const QRadioButton*>(w)
            || qobject_cast<const QSplitterHandle*>(w) || qobject_cast<const QTabBar*>(w)
            || w->inherits("QWorkspaceTitleBar") || w->inherits("QDockSeparator")
            || w->inherits("QDockWidgetSeparator") || w->inherits("Q3DockWindowResizeHandle");
    }

    bool onWindowBackground(const QWidget* w)
    {
        return qobject_cast<const QMenuBar*>(w) || w->inherits("Q3ToolBar")
            || qobject_cast<const QToolBar*>(w) || qobject_cast<const QToolBar*>(w->parentWidget());
    }

    /// The widget's rectangle without three pixels at each corner.
    QRegion roundedMask(const QRect& r)
    {
        QRegion region(r);
        const int l = r.left(), t = r.top(), rr = r.right(), b = r.bottom();
        // QRect's right and bottom are the last pixels inside: for 20 by 10 at the origin they are
        // 19 and 9, so the top right corner loses pixels 18 and 19 of row 0 and pixel 19 of row 1.
        for (const QRect& px : { QRect(l, t, 2, 1), QRect(l, t + 1, 1, 1), QRect(rr - 1, t, 2, 1),
                 QRect(rr, t + 1, 1, 1), QRect(l, b, 2, 1), QRect(l, b - 1, 1, 1),
                 QRect(rr - 1, b, 2, 1), QRect(rr, b - 1, 1, 1) })
            region -= px;
        return region;
    }

    /// A copy of the option keeping its concrete type for the elements that transition
    /// (options have no virtual destructor, so the copy lives by value).
    struct OptionCopy {
        // qstyleoption_cast checks the type stored in the option, so a frame or button option
        // keeps its own fields. Another kind is cut down to its plain QStyleOption part.
        explicit OptionCopy(const QStyleOption* option)
        {
            if (const auto* f = qstyleoption_cast<const QStyleOptionFrame*>(option)) {
                frame = *f;
                active = &frame;
            } else if (const auto* b = qstyleoption_cast<const QStyleOptionButton*>(option)) {
                button = *b;
                active = &button;
            } else {
                plain = *option;
                active = &plain;
            }
        }
        // active points into the object itself; a member-wise copy would point into the object it
        // was copied from.
        OptionCopy(const OptionCopy&) = delete;
        OptionCopy& operator=(const OptionCopy&) = delete;
        QStyleOption* operator->() const { return active; }
        QStyleOption* get() const { return active; }

        QStyleOptionFrame frame;
        QStyleOptionButton button;
        QStyleOption plain;
        QStyleOption* active = nullptr;
    };

} // namespace

VantorelStyle::VantorelStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Windows")))
{
    registerStyleResources();
}

VantorelStyle::~VantorelStyle()
{
    m_transitionTimer.stop();
    qDeleteAll(m_transitions);
    m_transitions.clear();
}

void VantorelStyle::updateColorRoles(bool dark) { m_darkShadow = dark; }

QPalette VantorelStyle::standardPalette() const
{
    QPalette palette;
    palette.setColor(QPalette::Active, QPalette::Highlight, QColor(103, 141, 178));
    return palette;
}

void VantorelStyle::polish(QPalette& palette)
{
    // This replaces the palette passed in, so the link colours must be set after it; whatever the
    // caller had chosen is lost.
    palette = standardPalette();
    palette.setColor(QPalette::Active, QPalette::Link, QColor(128, 144, 255));
    palette.setColor(QPalette::Inactive, QPalette::Link, QColor(0, 238, 238));
    palette.setColor(QPalette::Active, QPalette::LinkVisited, QColor(82, 24, 139));
    QProxyStyle::polish(palette);
}

void VantorelStyle::polish(QApplication* application) { QProxyStyle::polish(application); }

void VantorelStyle::unpolish(QApplication* application) { QProxyStyle::unpolish(application); }

// The conditions for the filter have to match those in unpolish, or a widget would keep the filter
// after leaving the style.
void VantorelStyle::polish(QWidget* widget)
{
    if (tracksHover(widget))
        widget->setAttribute(Qt::WA_Hover, true);
    if (onWindowBackground(widget))
        widget->setBackgroundRole(QPalette::Window);
    if (qobject_cast<QProgressBar*>(widget) || qobject_cast<QPushButton*>(widget)
        || qobject_cast<QToolButton*>(widget) || VL_IsPlainContainer(widget))
        widget->installEventFilter(this);
}

void VantorelStyle::unpolish(QWidget* widget)
{
    if (tracksHover(widget))
        widget->setAttribute(Qt::WA_Hover, false);
    if (onWindowBackground(widget) || qobject_cast<QToolBox*>(widget))
        widget->setBackgroundRole(QPalette::Button);
    if (qobject_cast<QProgressBar*>(widget) || qobject_cast<QPushButton*>(widget)
        || qobject_cast<QToolButton*>(widget) || VL_IsPlainContainer(widget))
        widget->removeEventFilter(this);
    VL_DropSolidGround(widget);
    // With the filter gone no hide event reaches the style, so the bar has to leave the list now.
    if (qobject_cast<QProgressBar*>(widget))
        dropProgressBar(widget);
}

// Only text drawn straight onto a StyledTextWidget or a push button is embossed. Everything else,
// including text painted into an image or pixmap, whose device is no widget, goes to the base
// style unchanged.
void VantorelStyle::drawItemText(QPainter* painter, const QRect& rect, int flags,
    const QPalette& palette, bool enabled, const QString& text, QPalette::ColorRole textRole) const
{
    if (text.isEmpty())
        return;
    const auto* device = dynamic_cast<const QWidget*>(painter->device());
    const auto* styled = qobject_cast<const StyledTextWidget*>(device);
    const auto* button = qobject_cast<const QPushButton*>(device);
    if (!styled && !button) {
        QProxyStyle::drawItemText(painter, rect, flags, palette, enabled, text, textRole);
        return;
    }
    // Light wins when any one of three holds: the style's shadow is not dark, the label asks for
    // it, or the button carries this object name.
    const bool light = !m_darkShadow || (styled && styled->lightText)
        || (button && button->objectName() == QLatin1String("lightStyleWidget"));
    // The copies and the text are laid out once and kept as a picture: the look names the
    // shadow and the colours the text takes from the palette.
    const QColor textColour
        = textRole != QPalette::NoRole ? palette.color(textRole) : painter->pen().color();
    // Whatever the drawing below takes from the state or palette has to be part of this string, or
    // a picture kept for one look could be shown for another.
    const QString look = QStringLiteral("%1|%2|%3|%4")
                             .arg(light ? QLatin1Char('l') : QLatin1Char('d'))
                             .arg(enabled ? 1 : 0)
                             .arg(QString::number(textColour.rgba64(), 16),
                                 QString::number(palette.color(QPalette::Light).rgba64(), 16));
    VL_DrawEmbossedText(painter, rect, flags, text, look, [&](QPainter* p, const QRect& r) {
        const QPen previous = p->pen();
        if (light) {
            p->setPen(QColor(255, 255, 255, 25));
            p->drawText(r.translated(0, 1), flags, text);
            p->drawText(r.translated(1, 1), flags, text);
        } else {
            p->setPen(QColor(0, 0, 0, 40));
            p->drawText(r.translated(0, 1), flags, text);
            p->drawText(r.translated(2, 1), flags, text);
            p->setPen(QColor(0, 0, 0, 80));
            p->drawText(r.translated(1, 1), flags, text);
        }
        // Without a text role the base style draws with the painter's own pen, which must not
        // still be the shadow colour.
        p->setPen(previous);
        QProxyStyle::drawItemText(p, r, flags, palette, enabled, text, textRole);
    });
}

void VantorelStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
    QPainter* painter, const QWidget* widget) const
{
    // Without a widget nothing is tracked. trackTransition relies on that: it draws its pictures
    // through this method with a null widget and so does not call itself again.
    if (widget)
        trackTransition(element, option, widget);
    switch (element) {
    case PE_Frame:
        drawFrameBevel(option, painter);
        return;
    case PE_FrameFocusRect:
    case PE_IndicatorBranch:
        return;
    default:
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
}

void VantorelStyle::drawFrameBevel(const QStyleOption* option, QPainter* painter) const
{
    // Two tones of the window colour: dark above and left of a sunken frame, light below and
    // right; the reverse for a raised frame, one dark line for a plain one.
    const QColor dark = option->palette.window().color().darker(160);
    // A window grey of 160 gives 100 for the dark tone (160 / 1.6) and 208 for the light one (160
    // * 1.3).
    const QColor light = option->palette.window().color().lighter(130);
    const QRect r = option->rect.adjusted(0, 0, -1, -1);
    painter->save();
    if (option->state & (State_Sunken | State_Raised)) {
        const bool sunken = option->state & State_Sunken;
        painter->setPen(sunken ? dark : light);
        painter->drawLine(r.topLeft(), r.topRight());
        painter->drawLine(r.topLeft(), r.bottomLeft());
        painter->setPen(sunken ? light : dark);
        painter->drawLine(r.bottomLeft(), r.bottomRight());
        painter->drawLine(r.topRight(), r.bottomRight());
    } else {
        painter->setPen(dark);
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(r);
    }
    painter->restore();
}

void VantorelStyle::removeTransition(const QWidget* widget) const
{
    for (auto it = m_transitions.begin(); it != m_transitions.end();) {
        if ((*it)->widget == widget) {
            delete *it;
            it = m_transitions.erase(it);
        } else {
            ++it;
        }
    }
}

// The state and rectangle of the last paint live on the widget as dynamic properties, so the style
// needs no table of widgets. Each kind of widget has just one tracked element, so one pair of
// properties is enough.
void VantorelStyle::trackTransition(
    PrimitiveElement element, const QStyleOption* option, const QWidget* widget) const
{
    const auto* lineEdit = qobject_cast<const QLineEdit*>(widget);
    const bool tracked = (lineEdit && element == PE_FrameLineEdit)
        || (qobject_cast<const QRadioButton*>(widget) && element == PE_IndicatorRadioButton)
        || ((qobject_cast<const QCheckBox*>(widget) || qobject_cast<const QGroupBox*>(widget))
            && element == PE_IndicatorCheckBox)
        || (qobject_cast<const QToolButton*>(widget) && element == PE_PanelButtonBevel);
    if (!tracked)
        return;
    auto* w = const_cast<QWidget*>(widget);
    const QVariant previousState = w->property("_q_stylestate");
    const int oldState = previousState.toInt();
    const QRect oldRect = w->property("_q_stylerect").toRect();
    const int newState = static_cast<int>(option->state);
    // Stored before the returns below, so that a paint which starts no transition still becomes
    // the state the next one is compared with.
    w->setProperty("_q_stylestate", newState);
    w->setProperty("_q_stylerect", w->rect());

    // The XOR leaves the bits that differ: from enabled to enabled and hovered only
    // State_MouseOver remains, which starts a transition.
    const int changed = oldState ^ newState;
    // The pictures of a running record no longer fit after a size change, nor after the widget is
    // enabled, disabled, activated or deactivated.
    if (oldRect != w->rect() || (changed & (State_Enabled | State_Active)))
        removeTransition(widget);
    // The first paint has no earlier state to fade from. A change of other bits alone, such as
    // focus, returns here and leaves a running record as it is.
    if (!previousState.isValid() || !(changed & (State_Sunken | State_On | State_MouseOver)))
        return;
    if (lineEdit && lineEdit->isReadOnly())
        return;

    const QSize size = option->rect.size();
    if (size.isEmpty())
        return;
    // The pictures start at their own origin, wherever the element lies in the widget, so the copy
    // is moved there; the caller's option stays untouched.
    const OptionCopy local(option);
    local->rect = QRect(QPoint(0, 0), size);
    // Both images use the same 32-bit format and size, which ImageTransitionAnimation needs for
    // its blend. A new QImage holds undefined pixels, so it is cleared to transparent first.
    QImage start(size, QImage::Format_ARGB32_Premultiplied);
    start.fill(0);
    QImage end(size, QImage::Format_ARGB32_Premultiplied);
    end.fill(0);

    local->state = QStyle::State(oldState);
    {
        QPainter painter(&start);
        auto running = std::find_if(m_transitions.begin(), m_transitions.end(),
            [widget](const GenericStyleAnimation* a) { return a->widget == widget; });
        // A change in mid-fade starts from the blend as it is now rather than from the full old
        // state, so the start picture does not jump when, say, the pointer leaves again after 60
        // ms.
        if (running != m_transitions.end())
            (*running)->paint(&painter, local.get());
        else
            drawPrimitive(element, local.get(), &painter, nullptr);
    }
    // Only now, since the running record was still needed for the start picture. It also keeps the
    // list to one record per widget.
    removeTransition(widget);
    auto* record = new ImageTransitionAnimation;
    record->widget = w;
    record->startImage = start;
    m_transitions.append(record);
    if (!m_transitionTimer.isActive())
        m_transitionTimer.start(kTransitionTick, const_cast<VantorelStyle*>(this));
    local->state = option->state;
    {
        QPainter painter(&end);
        drawPrimitive(element, local.get(), &painter, nullptr);
    }
    record->endImage = end;
    record->duration = kTransitionDuration;
    record->startTime.start();
}

QRect VantorelStyle::subElementRect(
    SubElement element, const QStyleOption* option, const QWidget* widget) const
{
    switch (element) {
    case SE_CheckBoxIndicator:
    case SE_RadioButtonIndicator: {
        const QRect base = QProxyStyle::subElementRect(element, option, widget);
        // visualRect mirrors in right-to-left layouts and is its own inverse: the rectangle is
        // turned to left-to-right, changed there and turned back, so it grows towards the text
        // either way. A 13 by 13 indicator becomes 18 by 18 for a check box and 14 by 14 for a
        // radio button.
        QRect r = visualRect(option->direction, option->rect, base);
        r.adjust(0, element == SE_CheckBoxIndicator ? -2 : 0,
            element == SE_CheckBoxIndicator ? 5 : 1, element == SE_CheckBoxIndicator ? 3 : 1);
        return visualRect(option->direction, option->rect, r);
    }
    case SE_CheckBoxContents: {
        // The indicator is 5 pixels wider than the Windows style's: the text moves with it.
        QRect r = visualRect(
            option->direction, option->rect, QProxyStyle::subElementRect(element, option, widget));
        // Only the left edge moves, so the text loses 5 pixels here; sizeFromContents adds the
        // same 5 to a check box's width.
        r.setLeft(r.left() + 5);
        return visualRect(option->direction, option->rect, r);
    }
    case SE_ProgressBarGroove:
    case SE_ProgressBarContents:
    case SE_ProgressBarLabel:
        return option->rect;
    default:
        return QProxyStyle::subElementRect(element, option, widget);
    }
}

QStyle::SubControl VantorelStyle::hitTestComplexControl(ComplexControl control,
    const QStyleOptionComplex* option, const QPoint& position, const QWidget* widget) const
{
    if (control == CC_ScrollBar) {
        // The order decides. The sub-line rectangle spans the bar up to the add-line button and so
        // covers the slider and both page areas as well; tested earlier it would take their
        // clicks.
        for (SubControl sc : { SC_ScrollBarSlider, SC_ScrollBarAddLine, SC_ScrollBarSubPage,
                 SC_ScrollBarAddPage, SC_ScrollBarSubLine }) {
            if (subControlRect(control, option, sc, widget).contains(position))
                return sc;
        }
    }
    return QProxyStyle::hitTestComplexControl(control, option, position, widget);
}

// New rectangles are worked out for a left-to-right layout, and the last line mirrors them when
// needed. hitTestComplexControl uses the scroll bar's, so a change there also moves where clicks
// land.
QRect VantorelStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option,
    SubControl subControl, const QWidget* widget) const
{
    const QRect base = QProxyStyle::subControlRect(control, option, subControl, widget);
    const QRect r = option->rect;
    const int left = r.left(), right = r.right(), top = r.top(), bottom = r.bottom();
    QRect result = base;
    switch (control) {
    case CC_SpinBox: {
        const auto* spin = qstyleoption_cast<const QStyleOptionSpinBox*>(option);
        if (!spin)
            break;
        const bool buttons = spin->buttonSymbols != QAbstractSpinBox::NoButtons;
        // Both buttons include the row at top + half. At height 23 half is 11: rows 0 to 11 and 11
        // to 22, twelve each. At an even height the upper one would be a row taller.
        const int half = r.height() / 2;
        switch (subControl) {
        case SC_SpinBoxUp:
            result = buttons ? QRect(QPoint(right - 16, top), QPoint(right, top + half)) : QRect();
            break;
        case SC_SpinBoxDown:
            result
                = buttons ? QRect(QPoint(right - 16, top + half), QPoint(right, bottom)) : QRect();
            break;
        case SC_SpinBoxEditField:
            result = buttons ? QRect(QPoint(left, top), QPoint(right - 16, bottom)) : r;
            result.adjust(2, 2, -2, -2);
            break;
        default:
            break;
        }
        break;
    }
    case CC_ComboBox: {
        const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option);
        if (!combo)
            break;
        if (subControl == SC_ComboBoxArrow) {
            result = QRect(QPoint(base.right() - 17, base.top() - 2),
                QPoint(base.right() + 1, base.bottom() + 2));
        } else if (subControl == SC_ComboBoxEditField) {
            if (combo->editable) {
                result = QRect(QPoint(left + 2, top + 2), QPoint(right - 18, bottom - 2));
            } else {
                const int fw = pixelMetric(PM_DefaultFrameWidth, option, widget);
                result
                    = QRect(QPoint(left + fw + 2, top + fw), QPoint(right - fw - 18, bottom - fw));
                if (option->state & (State_Sunken | State_On))
                    result.translate(1, 1);
            }
        }
        break;
    }
    case CC_ScrollBar: {
        const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
        if (!bar)
            break;
        const bool horizontal = bar->orientation == Qt::Horizontal;
        const int e = pixelMetric(PM_ScrollBarExtent, option, widget);
        const int sliderMin = pixelMetric(PM_ScrollBarSliderMin, option, widget);
        const int length = horizontal ? r.width() : r.height();
        // Three button cells of e pixels come off the length: one before the slider's track and
        // two after it.
        const int maxLength = length - 3 * e;
        // 64 bits, since maximum minus minimum can exceed an int, for example from -2000000000 to
        // 2000000000.
        const qint64 range = qint64(bar->maximum) - bar->minimum;
        int sliderLength = maxLength;
        if (range != 0) {
            // The slider's share of the track is the page's share of the whole. Length 200, e 16,
            // range 300 and page step 100 give a track of 152 and a slider of 100 * 152 / 400 =
            // 38, unless the minimum is larger. With no range the slider fills the track.
            sliderLength = range >= (qint64(1) << 30)
                ? sliderMin
                : std::max<int>(
                    sliderMin, qint64(bar->pageStep) * maxLength / (range + bar->pageStep));
            sliderLength = std::min(sliderLength, maxLength);
        }
        // In the same example s runs from 16 to 16 + 152 - 38 = 130, so the slider ends at 167 at
        // most, the last pixel of the groove.
        const int s = e
            + sliderPositionFromValue(bar->minimum, bar->maximum, bar->sliderPosition,
                maxLength - sliderLength, bar->upsideDown);
        // Along the bar, inclusive ends; every part spans the full thickness.
        int from = 0, to = -1;
        switch (subControl) {
        case SC_ScrollBarSubLine:
            // In the example this spans 0 to 183. The other parts leave 0 to 15 and 168 to 183
            // free, so there are two sub-line buttons, the second just before the add-line button
            // at 184.
            from = 0, to = length - 1 - e;
            break;
        case SC_ScrollBarAddLine:
            from = length - e, to = length - 1;
            break;
        case SC_ScrollBarSubPage:
            from = e, to = s - 1;
            break;
        case SC_ScrollBarAddPage:
            from = s + sliderLength, to = length - 2 * e - 1;
            break;
        case SC_ScrollBarSlider:
            from = s, to = s + sliderLength - 1;
            break;
        case SC_ScrollBarGroove:
            from = e, to = length - 1 - 2 * e;
            break;
        default:
            return visualRect(option->direction, r, base);
        }
        result = horizontal ? QRect(QPoint(left + from, top), QPoint(left + to, bottom))
                            : QRect(QPoint(left, top + from), QPoint(right, top + to));
        break;
    }
    case CC_Slider: {
        const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option);
        if (!slider || (subControl != SC_SliderGroove && subControl != SC_SliderHandle))
            break;
        const int t = pixelMetric(PM_SliderTickmarkOffset, option, widget);
        // Tick marks on one side push groove and handle to the other side by t; on both sides the
        // shifts cancel and they stay centred. Qt's flags for above and below equal those for left
        // and right, so this serves vertical sliders too.
        int shift = 0;
        if (slider->tickPosition & QSlider::TicksAbove)
            shift += t;
        if (slider->tickPosition & QSlider::TicksBelow)
            shift -= t;
        const bool horizontal = slider->orientation == Qt::Horizontal;
        const QPoint centre = r.center();
        if (subControl == SC_SliderGroove) {
            result = horizontal ? QRect(base.left(), centre.y() - 1 - 7 + shift, base.width(), 14)
                                : QRect(centre.x() - 1 - 7 + shift, base.top(), 14, base.height());
        } else {
            result = horizontal ? QRect(base.left(), centre.y() - 7 + shift, 11, 15)
                                : QRect(centre.x() - 7 + shift, base.top(), 15, 11);
        }
        break;
    }
    default:
        return base;
    }
    return visualRect(option->direction, r, result);
}

QSize VantorelStyle::sizeFromContents(
    ContentsType type, const QStyleOption* option, const QSize& size, const QWidget* widget) const
{
    QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
    switch (type) {
    case CT_PushButton:
    case CT_RadioButton:
        return result + QSize(1, 1);
    case CT_CheckBox:
        return result + QSize(5, 0);
    case CT_ToolButton:
        return result + QSize(3, 3);
    case CT_ComboBox:
        // Goes through this method again, so the push button's extra pixel counts too: 31 wider
        // and 5 higher than the base style's size for that type.
        return sizeFromContents(CT_PushButton, option, size, widget) + QSize(30, 4);
    case CT_MenuItem:
        if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
            if (item->menuItemType == QStyleOptionMenuItem::Separator)
                result.setHeight(item->text.isEmpty() ? 2 : item->fontMetrics.height());
        }
        return result;
    case CT_TabBarTab:
        return result - QSize(0, 12);
    case CT_Slider:
        if (const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option)) {
            const int t = pixelMetric(PM_SliderTickmarkOffset, option, widget);
            const int sides = ((slider->tickPosition & QSlider::TicksAbove) ? 1 : 0)
                + ((slider->tickPosition & QSlider::TicksBelow) ? 1 : 0);
            if (slider->orientation == Qt::Horizontal)
                result.rheight() += sides * t;
            else
                result.rwidth() += sides * t;
        }
        return result;
    case CT_ScrollBar:
        if (const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option)) {
            const int e = pixelMetric(PM_ScrollBarExtent, option, widget);
            // The shortest bar that still holds three button cells and the smallest slider,
            // matching the layout in subControlRect.
            const int length = 3 * e + pixelMetric(PM_ScrollBarSliderMin, option, widget);
            return bar->orientation == Qt::Horizontal ? QSize(length, e) : QSize(e, length);
        }
        return result;
    case CT_SpinBox: {
        // Spin boxes are always odd in height, so that their two buttons are equal.
        const int height = sizeFromContents(CT_LineEdit, option, size, widget).height();
        result.setHeight(height % 2 == 0 ? height - 1 : height);
        return result;
    }
    default:
        return result;
    }
}

int VantorelStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
    QStyleHintReturn* returnData) const
{
    switch (hint) {
    case SH_EtchDisabledText:
        return qobject_cast<const QLabel*>(widget) ? 1 : 0;
    case SH_MainWindow_SpaceBelowMenuBar:
    case SH_FormLayoutWrapPolicy:
        return 0;
    case SH_Menu_SubMenuPopupDelay:
        return 96;
    case SH_WindowFrame_Mask: {
        if (auto* mask = qstyleoption_cast<QStyleHintReturnMask*>(returnData)) {
            const QRect r = option ? option->rect : QRect();
            QRegion region(r);
            const int l = r.left(), t = r.top(), rr = r.right(), b = r.bottom();
            region -= QRect(l, t, 2, 1);
            region -= QRect(l, t + 1, 1, 1);
            region -= QRect(rr - 1, t, 2, 1);
            region -= QRect(rr, t + 1, 1, 1);
            const auto* title = qstyleoption_cast<const QStyleOptionTitleBar*>(option);
            // A minimized window has its bottom corners cut like the top ones, three pixels each;
            // otherwise the bottom loses a single pixel at each corner.
            if (title && (title->titleBarState & Qt::WindowMinimized)) {
                region -= QRect(l, b, 2, 1);
                region -= QRect(l, b - 1, 1, 1);
                region -= QRect(rr - 1, b, 2, 1);
                region -= QRect(rr, b - 1, 1, 1);
            } else {
                region -= QRect(l, b, 1, 1);
                region -= QRect(rr, b, 1, 1);
            }
            mask->region = region;
        }
        return 1;
    }
    case SH_ScrollBar_MiddleClickAbsolutePosition:
    case SH_TitleBar_NoBorder:
    case SH_ToolBox_SelectedPageTitleBold:
    case SH_TitleBar_AutoRaise:
    case SH_ItemView_ShowDecorationSelected:
    case SH_ItemView_ArrowKeysNavigateIntoChildren:
    case SH_ItemView_PaintAlternatingRowColorsForEmptyArea:
    case SH_FormLayoutFieldGrowthPolicy:
        return 1;
    case SH_MessageBox_TextInteractionFlags:
        return Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse;
    case SH_FormLayoutFormAlignment:
        return Qt::AlignLeft | Qt::AlignTop;
    case SH_FormLayoutLabelAlignment:
        return Qt::AlignRight;
    default:
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
}

// The first matching test decides, so the order carries meaning: a label before a line edit gives
// 5, though a line edit otherwise gives 7, and a push button next to a group box gives 9 or 10,
// not 11.
int VantorelStyle::layoutSpacing(QSizePolicy::ControlType control1,
    QSizePolicy::ControlType control2, Qt::Orientation orientation, const QStyleOption*,
    const QWidget*) const
{
    using CT = QSizePolicy;
    const auto either
        = [&](QSizePolicy::ControlTypes types) { return (types & control1) || (types & control2); };
    const bool vertical = orientation == Qt::Vertical;
    if (control2 == CT::ButtonBox)
        return 11;
    if (either(CT::PushButton | CT::ButtonBox))
        return vertical ? 9 : 10;
    if (control1 == CT::Label
        && (CT::ControlTypes(CT::Label | CT::DefaultType | CT::CheckBox | CT::ComboBox
                | CT::LineEdit | CT::RadioButton | CT::Slider | CT::SpinBox | CT::ToolButton)
            & control2))
        return 5;
    if (vertical) {
        if ((control1 == CT::CheckBox && control2 == CT::CheckBox)
            || (control1 == CT::CheckBox && control2 == CT::RadioButton)
            || (control1 == CT::RadioButton && control2 == CT::CheckBox))
            return 2;
        if (control1 == CT::RadioButton && control2 == CT::RadioButton)
            return 1;
    } else if (control2 == CT::CheckBox || control2 == CT::RadioButton) {
        return 8;
    }
    if (either(CT::Frame | CT::GroupBox | CT::TabWidget))
        return 11;
    if (either(CT::Line | CT::Slider | CT::LineEdit | CT::ComboBox | CT::SpinBox))
        return 7;
    return 6;
}

QPixmap VantorelStyle::generatedIconPixmap(
    QIcon::Mode mode, const QPixmap& pixmap, const QStyleOption* option) const
{
    if (mode == QIcon::Disabled) {
        QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = line[x];
                // Squeezes each channel towards the middle: 0 becomes 51 and 255 becomes 204, so
                // no result leaves the byte range. Alpha stays as it was.
                line[x] = qRgba((3 * qRed(p) + 256) / 5, (3 * qGreen(p) + 256) / 5,
                    (3 * qBlue(p) + 256) / 5, qAlpha(p));
            }
        }
        return QPixmap::fromImage(image);
    }
    if (mode == QIcon::Selected) {
        QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QColor colour = (option ? option->palette : QApplication::palette())
                            .color(QPalette::Active, QPalette::Highlight);
        colour.setAlphaF(0.3f);
        QPainter painter(&image);
        // SourceAtop keeps the image's own alpha: the highlight tints the icon's pixels and its
        // transparent parts stay transparent.
        painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
        painter.fillRect(image.rect(), colour);
        painter.end();
        return QPixmap::fromImage(image);
    }
    return pixmap;
}

int VantorelStyle::watchedProgressBarCount() const
{
    return static_cast<int>(std::count_if(m_progressBars.begin(), m_progressBars.end(),
        [](const QPointer<QWidget>& bar) { return !bar.isNull(); }));
}

// A null object removes just the entries of deleted bars, which is how timerEvent uses it. When
// the last entry goes the timer stops, and the id 0 marks it as stopped.
void VantorelStyle::dropProgressBar(const QObject* object)
{
    if (m_progressBars.isEmpty())
        return;
    // A bar being destroyed is no longer a QProgressBar: compare addresses, and drop the
    // entries whose bar is already gone.
    m_progressBars.removeIf([object](const QPointer<QWidget>& bar) {
        return bar.isNull() || static_cast<const QObject*>(bar.data()) == object;
    });
    if (m_progressBars.isEmpty() && m_progressTimer != 0) {
        killTimer(m_progressTimer);
        m_progressTimer = 0;
    }
}

bool VantorelStyle::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::StyleChange:
    case QEvent::PaletteChange:
    case QEvent::EnabledChange:
        // A sheet sets a plain container's ground when it polishes it, before these arrive.
        if (auto* w = qobject_cast<QWidget*>(watched); VL_IsPlainContainer(w))
            VL_UpdateSolidGround(w);
        break;
    case QEvent::Show:
        if (auto* w = qobject_cast<QWidget*>(watched); VL_IsPlainContainer(w))
            VL_UpdateSolidGround(w);
        if (auto* bar = qobject_cast<QProgressBar*>(watched)) {
            // Size 1 means that the list was empty, so no timer runs yet; later bars share the
            // running one and its clock.
            m_progressBars.append(bar);
            if (m_progressBars.size() == 1) {
                m_busyClock.start();
                m_progressTimer = startTimer(kBusyTick);
            }
        }
        break;
    case QEvent::Hide:
    case QEvent::Destroy:
        dropProgressBar(watched);
        break;
    case QEvent::Resize:
        if (qobject_cast<QPushButton*>(watched) || qobject_cast<QToolButton*>(watched)) {
            // A mask is a fixed region, so it has to be rebuilt for each new size. The event
            // arrives after the geometry has changed, so rect() is already the new one.
            auto* w = static_cast<QWidget*>(watched);
            w->setMask(roundedMask(w->rect()));
        } else if (auto* w = qobject_cast<QWidget*>(watched); VL_IsPlainContainer(w)) {
            VL_UpdateSolidGround(w);
        }
        break;
    default:
        break;
    }
    return QProxyStyle::eventFilter(watched, event);
}

void VantorelStyle::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_progressTimer && m_progressTimer != 0) {
        // Clears entries of deleted bars first; if none is left this also kills the timer, and the
        // loop below has nothing to do.
        dropProgressBar(nullptr);
        for (const QPointer<QWidget>& widget : std::as_const(m_progressBars)) {
            const auto* bar = qobject_cast<QProgressBar*>(widget.data());
            // A minimum and maximum both 0 is Qt's sign for a busy bar, which has to move without
            // any change of value. Other bars need no tick.
            if (bar && bar->minimum() == 0 && bar->maximum() == 0)
                widget->update();
        }
    } else if (event->timerId() == m_transitionTimer.timerId()) {
        // Backwards, so that removing an entry does not shift those still to be visited.
        for (qsizetype i = m_transitions.size() - 1; i >= 0; --i) {
            GenericStyleAnimation* record = m_transitions[i];
            QWidget* w = record->widget;
            if (w)
                w->update();
            // update() only queues a repaint, so a widget whose record ends in this tick is
            // painted once more after the record is gone.
            const bool ended = !record->running
                || (record->startTime.isValid() && record->startTime.elapsed() >= record->duration);
            if (!w || !w->isEnabled() || !w->isVisible() || w->window()->isMinimized() || ended) {
                delete record;
                m_transitions.removeAt(i);
            }
        }
        if (m_transitions.isEmpty())
            m_transitionTimer.stop();
    }
    event->ignore();
}

// A QFrame works out its frame width from the style again on a StyleChange event, so sending one
// is enough. findChildren leaves out the root itself, which is added when it is a frame. sendEvent
// delivers at once, so the widths are current on return.
void VL_RefreshFrameWidths(QWidget* root)
{
    if (root == nullptr)
        return;
    QList<QFrame*> frames = root->findChildren<QFrame*>();
    if (auto* frame = qobject_cast<QFrame*>(root))
        frames.prepend(frame);
    for (QFrame* frame : std::as_const(frames)) {
        QEvent changed(QEvent::StyleChange);
        QCoreApplication::sendEvent(frame, &changed);
    }
}

// Takes the root and then its descendants through unpolish and polish, in that order, so that what
// polish set is undone before it is set again. The event afterwards lets each widget refresh what
// it derived from the style.
void VL_RepolishTree(QWidget* root)
{
    if (root == nullptr)
        return;
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    // The pointers are plain ones collected beforehand, so no handler run from this loop may
    // delete a widget of the tree.
    for (QWidget* widget : widgets) {
        QStyle* style = widget->style();
        style->unpolish(widget);
        style->polish(widget);
        QEvent changed(QEvent::StyleChange);
        QCoreApplication::sendEvent(widget, &changed);
    }
}

} // namespace VL
