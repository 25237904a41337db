/*
 * Shows colour presets and their group headers as small swatches (mode 0), large labelled swatches
 * (1) or list rows (2), and offers renaming by F2 and double click and further changes by context
 * menu. The delegate asks its parent view for the mode both when it measures and when it paints,
 * so sizeHint() and paint() have to agree on the meaning of the three numbers. The mode is shared
 * by the whole class: the first view reads it from the settings, setPreviewMode() updates it and
 * the destructor writes it back.
 */
#include "ColorPresetView.h"

#include "ActionUpdaters.h"
#include "AutoQSettings.h"
#include "CachedPixmap.h"
#include "ColorPreset.h"
#include "ColorPresetModel.h"

#include <QAction>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <QTextOption>

#include <algorithm>

namespace VL {

namespace {

// The delegate reads a colour's hex text under this role; the model has to answer the same number,
// or the value is drawn blank.
constexpr int kHexRole = Qt::UserRole + 100;

int textWidth(const QFontMetrics& metrics, const QString& text)
{
    return metrics.size(Qt::TextSingleLine, text).width();
}

// Measuring and drawing both use the painter's current font, so the caller sets font and pen
// first. Text that fits the box is drawn unchanged.
void drawElided(QPainter* painter, const QRect& box, const QString& text)
{
    const QString shown = painter->fontMetrics().elidedText(text, Qt::ElideRight, box.width());
    painter->drawText(QRectF(box), shown, QTextOption());
}

/// A rounded fill whose first or last four columns are squared off, where a neighbour joins.
void fillJoined(QPainter* painter, const QRect& box, const QBrush& brush, bool squareLeft,
    bool squareRight)
{
    // The pen has to be Qt::NoPen here, or drawRoundedRect() would outline the shape.
    painter->setBrush(brush);
    painter->drawRoundedRect(box, 4, 4);
    if (squareLeft)
        painter->fillRect(QRect(box.left(), box.top(), 4, box.height()), brush);
    // QRect::right() is the last column inside the box, so a box over columns 0 to 39 gets 36 to
    // 39 squared, just covering the corner radius of 4.
    if (squareRight)
        painter->fillRect(QRect(box.right() - 3, box.top(), 4, box.height()), brush);
}

QFont normalWeightFont(const QWidget* view)
{
    QFont font = view->font();
    font.setWeight(QFont::Normal);
    return font;
}

} // namespace

// One mode for all views of this class: a change in one view is what the next view starts with,
// while views already open keep theirs until restorePreviewMode().
int ColorPresetView::s_previewMode = 0;
bool ColorPresetView::s_settingsUnread = true;

ColorPresetView::ColorPresetView(QWidget* parent, bool editable)
    : GenericPresetView(parent)
    , m_editable(editable)
{
    // Only the first view, or the first after resetViewSettings(), reads the settings. The clamp
    // keeps a stored value within the modes the delegate can draw: 7 becomes 2, and text that is
    // no number becomes 0.
    if (s_settingsUnread) {
        AutoQSettings settings;
        s_previewMode
            = std::clamp(settings.value(QStringLiteral("Color preview mode"), 0).toInt(), 0, 2);
        s_settingsUnread = false;
    }
    setAlternatingRowColors(false);
    GenericPresetView::setPreviewMode(s_previewMode);
    setSpacing(0);
    setItemDelegate(new ColorPresetDelegate(this));
    auto* rename = new QShortcut(QKeySequence(Qt::Key_F2), this);
    // Bound to the view, not its window: two views of one window would make a window-wide
    // F2 ambiguous, and the rename needs the focus anyway.
    rename->setContext(Qt::WidgetShortcut);
    // The shortcut exists in views that are not editable too; renameColor() does the refusing.
    connect(rename, &QShortcut::activated, this, &ColorPresetView::renameColor);
    setAcceptedDropFormat(QStringLiteral("vl-color"));
    setDragFormat(QStringLiteral("vl-color"));
    if (!editable)
        return;
    struct Entry {
        const char* icon;
        const char* text;
        AbstractActionUpdater* updater;
        void (GenericPresetView::*signal)();
        bool checkable;
    };
    // Lets signals of this class share a table column with those of the base class. Such a pointer
    // may only be used on a ColorPresetView, which holds below because the connection is made on
    // this.
    const auto own = [](void (ColorPresetView::*signal)()) {
        return static_cast<void (GenericPresetView::*)()>(signal);
    };
    // An entry without an icon stands for a separator. A checkable entry has no text of its own
    // and takes it from previewModeText().
    const Entry entries[] = {
        { "add_group@16.png", "&Add color group", new AuVisibleWhenEmpty,
            own(&ColorPresetView::menuActivated_AddGroup), false },
        { "edit_icon@16.png", "R&ename", new ActionInvalidIndexInvisible,
            own(&ColorPresetView::menuActivated_Edit), false },
        { "preset_remove_icon@16.png", "&Remove", new ActionInvalidIndexInvisible,
            own(&ColorPresetView::menuActivated_Remove), false },
        { nullptr, nullptr, nullptr, nullptr, false },
        { "preview_list.png", nullptr, new AuPreviewModeChecker,
            &GenericPresetView::menuActivated_ViewList, true },
        { "preview_icons_small.png", nullptr, new AuPreviewModeChecker,
            &GenericPresetView::menuActivated_ViewSmallIcons, true },
        { "preview_icons_large.png", nullptr, new AuPreviewModeChecker,
            &GenericPresetView::menuActivated_ViewLargeIcons, true },
    };
    int mode = 0;
    // The modes in the order of the checkable entries above: list, small icons, large icons. The
    // counter advances only on checkable entries, so reordering those means reordering this array.
    const int modes[] = { 2, 0, 1 };
    for (const Entry& entry : entries) {
        if (!entry.icon) {
            addMenuSeparator();
            continue;
        }
        const QString text = entry.checkable ? previewModeText(modes[mode++])
                                             : QString::fromLatin1(entry.text);
        QAction* action = addMenuAction(
            QIcon(VL_LoadCachedPixmap(QStringLiteral(":/images/") + QLatin1String(entry.icon))),
            text, entry.updater);
        action->setCheckable(entry.checkable);
        connect(action, &QAction::triggered, this, entry.signal);
    }
}

ColorPresetView::~ColorPresetView()
{
    // Stores the shared mode rather than this view's own, so with several views the last mode set
    // in any of them is kept.
    AutoQSettings settings;
    settings.setValue(QStringLiteral("Color preview mode"), s_previewMode);
}

// Views already open are not changed. The next view constructed reads the settings again; a view
// destroyed before that writes 0 to them.
void ColorPresetView::resetViewSettings()
{
    s_previewMode = 0;
    s_settingsUnread = true;
}

void ColorPresetView::setPreviewMode(int mode)
{
    GenericPresetView::setPreviewMode(mode);
    s_previewMode = mode;
}

// Brings this view to the mode last chosen in any view of the class.
void ColorPresetView::restorePreviewMode()
{
    setPreviewMode(s_previewMode);
}

// Reached from F2 and from a double click, so every condition is checked here. The item edited is
// the model's current preset; the view's current index only has to be valid.
void ColorPresetView::renameColor()
{
    GenericPresetModel* presets = presetModel();
    if (!m_editable || !hasFocus() || !currentIndex().isValid() || !presets)
        return;
    auto* entry = qobject_cast<ColorPreset*>(presets->currentPreset());
    if (!entry)
        return;
    presets->editCurrentWithDialog(
        entry->isGroup() ? tr("Rename group") : tr("Rename color"), false, this);
}

void ColorPresetView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The base handler is not run either, so a view that is not editable emits no doubleClicked
    // signal.
    if (!m_editable)
        return;
    // An item can stay current while the pointer is over empty space, so the click has to fall
    // inside its rectangle.
    if (currentIndex().isValid() && visualRect(currentIndex()).contains(event->position().toPoint()))
        renameColor();
    QAbstractItemView::mouseDoubleClickEvent(event);
}

// Shares a row between swatch, hex and decimal columns, dropping decimal first and then hex when
// the swatch would be narrower than 30. With left 0, right 199 and columns of 66 and 90 the swatch
// gets 199 - 66 - 90 - 3 = 40. With right 169 it would get 10, so decimal goes and it gets 169 -
// 66 - 1 = 102.
ColorPresetDelegate::ListLayout ColorPresetDelegate::listLayout(
    int left, int right, const QFontMetrics& metrics)
{
    ListLayout layout {};
    // Measured on a fixed sample of wide letters, not on the row's own value, so the columns line
    // up from row to row.
    layout.hexWidth = textWidth(metrics, QStringLiteral("MM MM MM")) + 6;
    layout.decimalWidth = textWidth(metrics, QStringLiteral("MMM MMM MMM")) + 6;
    layout.hex = layout.decimal = true;
    layout.swatch = (right - left) - layout.hexWidth - layout.decimalWidth - 3;
    if (layout.swatch < 30) {
        layout.decimal = false;
        layout.swatch = (right - left) - layout.hexWidth - 1;
    }
    if (layout.swatch < 30) {
        layout.hex = false;
        layout.swatch = right - left + 1;
    }
    return layout;
}

// Picks the text colour by the green channel alone, which weighs most in perceived brightness:
// pure red gets white text, pure green black.
QColor ColorPresetDelegate::valueColor(const QColor& colour)
{
    return colour.green() < 128 ? QColor(Qt::white) : QColor(Qt::black);
}

// The usual frame is grey 160. A fill whose green lies within 22 of that, 138 to 182, gets the
// lighter 205 so that the frame still stands out.
QColor ColorPresetDelegate::selectionFrameColor(const QColor& colour)
{
    return colour.green() < 138 || colour.green() > 182 ? QColor(160, 160, 160)
                                                        : QColor(205, 205, 205);
}

// The heights and widths here are what the paint methods receive as option.rect, so a change of
// layout there may need one here.
QSize ColorPresetDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    auto* view = qobject_cast<ColorPresetView*>(parent());
    if (!view)
        return QStyledItemDelegate::sizeHint(option, index);
    auto* presets = qobject_cast<GenericPresetModel*>(view->model());
    auto* entry = presets ? qobject_cast<ColorPreset*>(presets->preset(index)) : nullptr;
    // A group header takes nearly the whole viewport width in every mode, which leaves no room for
    // a swatch beside it.
    if (entry && entry->isGroup())
        return QSize(view->viewport()->width() - 5, 22);
    switch (view->previewMode()) {
    case 1:
        return QSize(99, 40);
    case 2:
        // The hint fixes only the height; paintListRow() takes its width from option.rect.
        return QSize(0, 20);
    default:
        return QSize(32, 20);
    }
}

void ColorPresetDelegate::paint(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    auto* view = qobject_cast<ColorPresetView*>(parent());
    auto* presets = view ? qobject_cast<GenericPresetModel*>(view->model()) : nullptr;
    auto* entry = presets ? qobject_cast<ColorPreset*>(presets->preset(index)) : nullptr;
    if (!entry)
        return;
    // Every way out below has to pass a restore(), the early return for groups included, or pen,
    // font and render hint would leak into the next item.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    const bool selected = option.state & QStyle::State_Selected;
    QColor header(Qt::lightGray);
    if (option.state & (QStyle::State_Selected | QStyle::State_MouseOver))
        header = header.lighter(120);
    if (entry->isGroup()) {
        paintGroup(painter, option, entry->name(), header);
        painter->restore();
        return;
    }
    const QBrush brush = index.data(Qt::BackgroundRole).value<QBrush>();
    const QRect r = option.rect;
    switch (view->previewMode()) {
    case 0:
        // The frame is a filled shape under the swatch: the swatch drawn one pixel smaller on each
        // side leaves it visible as a rim.
        if (selected) {
            painter->setBrush(selectionFrameColor(brush.color()));
            painter->drawRoundedRect(r, 2, 2);
        }
        painter->setBrush(brush);
        painter->drawRoundedRect(r.adjusted(1, 1, -1, -1), 2, 2);
        break;
    case 1:
        paintLargeIcon(painter, option, index, entry->name(), brush);
        break;
    case 2:
        paintListRow(painter, option, index, entry->name(), brush);
        break;
    default:
        break;
    }
    painter->restore();
}

void ColorPresetDelegate::paintGroup(QPainter* painter, const QStyleOptionViewItem& option,
    const QString& name, const QColor& textColour) const
{
    const QRect r = option.rect;
    QFont font = static_cast<QWidget*>(parent())->font();
    font.setPixelSize(14);
    painter->setFont(font);
    const QSize text = QFontMetrics(font).size(Qt::TextSingleLine, name);
    if (option.state & QStyle::State_Selected)
        painter->fillRect(r, QColor(255, 255, 255, 20));
    // Centres the text vertically: a row 22 high with text 16 high starts it 3 pixels down. The
    // width is capped at the row's, and drawElided() cuts a longer name.
    const QRect box(r.left() + 5, r.top() + ((r.bottom() - r.top() + 1) - text.height()) / 2,
        std::min(r.width(), text.width()), text.height());
    painter->setPen(textColour);
    drawElided(painter, box, name);
}

// The hex value is centred in the space above the name, or in the whole swatch when there is no
// name. In a 40-pixel item with text 16 high, the value starts at 5 with a name and at 12 without.
void ColorPresetDelegate::paintLargeIcon(QPainter* painter, const QStyleOptionViewItem& option,
    const QModelIndex& index, const QString& name, const QBrush& brush) const
{
    const QString hex = index.data(kHexRole).toString();
    const QFontMetrics metrics = painter->fontMetrics();
    const QSize nameSize = metrics.size(Qt::TextSingleLine, name);
    const QSize hexSize = metrics.size(Qt::TextSingleLine, hex);
    const QRect r = option.rect;
    const int allowance = name.isEmpty() ? 0 : nameSize.height() - 2;
    const QRect inner = r.adjusted(1, 1, -1, -1);
    const int w = inner.width();
    const QRect valueBox(inner.left() + (w - hexSize.width()) / 2,
        inner.top() + ((r.bottom() - allowance) - inner.top() - hexSize.height()) / 2,
        hexSize.width(), hexSize.height());
    const int centred = inner.left() + (w - nameSize.width()) / 2;
    // A name wider than the swatch would start left of it when centred, so its left edge is held
    // at the swatch's and the width capped, which makes drawElided() shorten it.
    const int nameLeft = std::max(inner.left(), centred);
    const QRect nameBox(nameLeft, inner.bottom() - nameSize.height() - 2,
        std::min(w, (centred + nameSize.width() - 1) - nameLeft + 1), nameSize.height());
    if (option.state & QStyle::State_Selected) {
        painter->setBrush(selectionFrameColor(brush.color()));
        painter->drawRoundedRect(r, 4, 4);
    }
    painter->setBrush(brush);
    painter->drawRoundedRect(inner, 4, 4);
    const QColor value = valueColor(brush.color());
    painter->setPen(value);
    if (!name.isEmpty())
        drawElided(painter, nameBox, name);
    // The name is drawn before this change of font, so it keeps the font it was measured with.
    painter->setFont(normalWeightFont(static_cast<QWidget*>(parent())));
    painter->drawText(QRectF(valueBox), hex, QTextOption());
}

void ColorPresetDelegate::paintListRow(QPainter* painter, const QStyleOptionViewItem& option,
    const QModelIndex& index, const QString& name, const QBrush& brush) const
{
    const QString hex = index.data(kHexRole).toString();
    const QFontMetrics metrics = painter->fontMetrics();
    const QSize nameSize = metrics.size(Qt::TextSingleLine, name);
    const QRect row = option.rect.adjusted(1, 1, -1, -1);
    const int x1 = row.left();
    const int y1 = row.top();
    const int h = row.height();
    const ListLayout layout = listLayout(row.left(), row.right(), metrics);
    if (option.state & QStyle::State_Selected) {
        painter->setBrush(selectionFrameColor(brush.color()));
        painter->drawRoundedRect(option.rect, 4, 4);
    }
    // The right end is squared only when a hex column follows; a swatch alone keeps all its
    // corners round.
    fillJoined(painter, QRect(x1, y1, layout.swatch, h), brush, false, layout.hex);
    const QColor value = valueColor(brush.color());
    painter->setPen(value);
    if (!name.isEmpty()) {
        drawElided(painter,
            QRect(x1 + 3, y1 + (h - nameSize.height()) / 2, std::min(layout.swatch, nameSize.width()),
                nameSize.height()),
            name);
    }
    painter->setFont(normalWeightFont(static_cast<QWidget*>(parent())));
    // The metrics have to be taken again after the font change, as those above belong to the
    // name's font.
    const QFontMetrics valueMetrics = painter->fontMetrics();
    if (layout.hex) {
        // The fills are two pixels apart. With a swatch of 40 from x 0 and widths of 66 and 90,
        // hex covers 42 to 107 and decimal 110 to 199, ending exactly at the row's right edge.
        const QRect box(x1 + layout.swatch + 2, y1, layout.hexWidth, h);
        painter->setPen(Qt::NoPen);
        if (layout.decimal) {
            // As the middle column, hex is square at both ends; as the last one, it is rounded at
            // the right.
            painter->fillRect(box, brush);
        } else {
            fillJoined(painter, box, brush, true, false);
        }
        const QSize hexSize = valueMetrics.size(Qt::TextSingleLine, hex);
        painter->setPen(value);
        painter->drawText(QRectF(box.left() + (layout.hexWidth - hexSize.width()) / 2,
                              y1 + (h - hexSize.height()) / 2, hexSize.width(), hexSize.height()),
            hex, QTextOption());
        if (layout.decimal) {
            const QRect decimal(box.right() + 3, y1, layout.decimalWidth, h);
            // Drawing the hex text needed a pen, which has to go again before the next fill.
            painter->setPen(Qt::NoPen);
            fillJoined(painter, decimal, brush, true, false);
            const QSize digits = valueMetrics.size(Qt::TextSingleLine, QStringLiteral("000"));
            const int gap = textWidth(valueMetrics, QStringLiteral("  "));
            // Centres three equal cells with two gaps: cells of 21 and gaps of 6 take 75 of 90
            // pixels, so they start 7, 34 and 61 pixels into the column.
            const int c1 = decimal.left() + (layout.decimalWidth - (3 * digits.width() + 2 * gap)) / 2;
            const QColor colour = brush.color();
            const int channels[3] = { colour.red(), colour.green(), colour.blue() };
            painter->setPen(value);
            for (int i = 0; i < 3; ++i) {
                const QRectF cell(c1 + i * (digits.width() + gap), y1 + (h - digits.height()) / 2,
                    digits.width(), digits.height());
                // Right alignment keeps the units digits of one-, two- and three-digit channels
                // under each other.
                painter->drawText(cell, QString::number(channels[i]), QTextOption(Qt::AlignRight));
            }
        }
    }
}

bool ColorPresetDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
    const QStyleOptionViewItem& option, const QModelIndex& index)
{
    auto* colours = qobject_cast<ColorPresetView*>(view);
    // Small swatches draw no text, so the tooltip comes from Qt's own handler, passing over
    // GenericPresetDelegate.
    if (!colours || colours->previewMode() == 0)
        return QAbstractItemDelegate::helpEvent(event, view, option, index);
    if (colours->previewMode() == 1)
        return GenericPresetDelegate::helpEvent(event, view, option, index);
    // List rows show no tooltip: the event is left ignored and reported as not handled.
    event->ignore();
    return false;
}

} // namespace VL
