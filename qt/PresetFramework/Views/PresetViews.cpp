/*
 * Sets up the palette, pattern, gradient and effect views: menu entries relayed as signals of the
 * view, drag formats, preview modes, and renaming by F2 or double click. The pattern and gradient
 * classes each keep their preview mode in statics, shared by all views of the class. The first
 * view constructed reads them from the settings, setPreviewMode changes them in memory, and each
 * destructor writes them back. A mode set in one view reaches another open one only through that
 * view's restorePreviewMode.
 */
#include "PresetViews.h"

#include "ActionUpdaters.h"
#include "AutoQSettings.h"
#include "CachedPixmap.h"
#include "GenericPresetModel.h"
#include "PatternPresetDelegate.h"

#include <QAction>
#include <QMouseEvent>
#include <QShortcut>

#include <algorithm>

namespace VL {

namespace {

constexpr int kPreviewSize = 64;

QIcon imageIcon(const char* name)
{
    return QIcon(VL_LoadCachedPixmap(QStringLiteral(":/images/") + QLatin1String(name)));
}

int readClamped(QSettings& settings, const char* key, int fallback, int low, int high)
{
    // The fallback serves only a missing key. A stored 7 with the limits 0 and 2 becomes 2, and
    // text that is no number converts to 0 before the limits apply.
    return std::clamp(settings.value(QLatin1String(key), fallback).toInt(), low, high);
}

/// The three preview-mode entries, checkable, relayed to the base view's signals.
void addPreviewModeEntries(GenericPresetView* view)
{
    struct Entry {
        int mode;
        const char* icon;
        void (GenericPresetView::*signal)();
    };
    // The numbers are the modes that the delegates and the settings use; the order of the rows is
    // the order in the menu.
    const Entry entries[] = {
        { 2, "preview_list.png", &GenericPresetView::menuActivated_ViewList },
        { 0, "preview_icons_small.png", &GenericPresetView::menuActivated_ViewSmallIcons },
        { 1, "preview_icons_large.png", &GenericPresetView::menuActivated_ViewLargeIcons },
    };
    for (const Entry& entry : entries) {
        QAction* action = view->addMenuAction(imageIcon(entry.icon),
            GenericPresetView::previewModeText(entry.mode),
            new GenericPresetView::AuPreviewModeChecker);
        action->setCheckable(true);
        QObject::connect(action, &QAction::triggered, view, entry.signal);
    }
}

// The view's type is a template parameter so that signals declared in a derived view can be
// connected. The text is read as Latin-1, so a label must keep to those characters.
template <class View, class Signal>
void addEntry(View* view, const char* icon, const char* text, AbstractActionUpdater* updater,
    Signal signal)
{
    QAction* action = view->addMenuAction(imageIcon(icon), QString::fromLatin1(text), updater);
    QObject::connect(action, &QAction::triggered, view, signal);
}

/// The rename slot runs on a double click inside the current item, edges included.
template <class View> bool onCurrentItem(View* view, QMouseEvent* event)
{
    // Both sides are in viewport coordinates: visualRect answers in them, and a scroll area
    // receives its mouse events in them.
    const QRect rect = view->visualRect(view->currentIndex());
    return view->currentIndex().isValid() && rect.contains(event->position().toPoint());
}

void renameWithDialog(GenericPresetView* view, GenericPresetModel* presets, const QString& title)
{
    // Does nothing unless the view has the focus, an item is current and there is a preset model.
    if (view->hasFocus() && view->currentIndex().isValid() && presets)
        presets->editCurrentWithDialog(title, false, view);
}

} // namespace

PalettePresetView::PalettePresetView(QWidget* parent)
    : GenericPresetView(parent)
{
    setDragDropMode(QAbstractItemView::NoDragDrop);
}

// These starting values equal the fallbacks in loadViewSettings and the values set by
// resetViewSettings; keep the three in step.
int PatternPresetView::s_previewMode = 1;
int PatternPresetView::s_previewZoom = 0;
bool PatternPresetView::s_settingsUnread = true;

PatternPresetView::PatternPresetView(QWidget* parent, bool withMenu)
    : GenericPresetView(parent)
{
    // Must come before the mode is applied below, which uses the value read here.
    loadViewSettings();
    setAlternatingRowColors(false);
    // The base version is enough, as the shared mode is applied here and not changed.
    GenericPresetView::setPreviewMode(s_previewMode);
    setDragDropMode(QAbstractItemView::DragOnly);
    setSpacing(0);
    setItemDelegate(new PatternPresetDelegate(this, this));
    auto* rename = new QShortcut(QKeySequence(Qt::Key_F2), this);
    // Bound to the view, not its window: two views of one window would make a window-wide
    // F2 ambiguous, and the rename needs the focus anyway.
    rename->setContext(Qt::WidgetShortcut);
    connect(rename, &QShortcut::activated, this, &PatternPresetView::renamePattern);
    setDragFormat(QStringLiteral("vl-pattern"));
    setDragDropMode(QAbstractItemView::DragOnly);
    // Renaming, dragging and the preview mode are set up by now, so a view without the menu still
    // has them.
    if (!withMenu)
        return;
    addEntry(this, "preset_add_icon@16.png", "&Load from image", new AuVisibleWhenEmpty,
        &PatternPresetView::menuActivated_Load);
    addEntry(this, "edit_icon@16.png", "&Import", new AuVisibleWhenEmpty,
        &PatternPresetView::menuActivated_Import);
    addEntry(this, "edit_icon@16.png", "&Edit", new ActionInvalidIndexInvisible,
        &PatternPresetView::menuActivated_Edit);
    addEntry(this, "preset_remove_icon@16.png", "&Remove", new ActionInvalidIndexInvisible,
        &PatternPresetView::menuActivated_Remove);
    addMenuSeparator();
    addPreviewModeEntries(this);
}

PatternPresetView::~PatternPresetView()
{
    // Writes the shared values, not this view's own: with several views open, the mode set last is
    // stored, whichever view goes first.
    saveViewSettings();
}

void PatternPresetView::loadViewSettings()
{
    // A second read would put the stored mode back over one changed in memory and not yet written.
    if (!s_settingsUnread)
        return;
    AutoQSettings settings;
    s_previewMode = readClamped(settings, "Pattern preview mode", 1, 0, 2);
    s_previewZoom = readClamped(settings, "Pattern preview zoom", 0, 0, 1);
    s_settingsUnread = false;
}

void PatternPresetView::saveViewSettings()
{
    AutoQSettings settings;
    settings.setValue(QStringLiteral("Pattern preview mode"), s_previewMode);
    settings.setValue(QStringLiteral("Pattern preview zoom"), s_previewZoom);
}

void PatternPresetView::resetViewSettings()
{
    // The stored values are left alone and the next view constructed reads them again. A view
    // destroyed before that writes these defaults over them.
    s_previewMode = 1;
    s_previewZoom = 0;
    s_settingsUnread = true;
}

QSize PatternPresetView::sizeHint() const
{
    const int gap = itemGap();
    // Room for four by four previews with a gap before, between and after them, hence five gaps. A
    // gap of 2 gives 317 by 282.
    return QSize(4 * kPreviewSize + 5 * gap + 51, 4 * kPreviewSize + 5 * gap + 16);
}

void PatternPresetView::setPreviewMode(int mode)
{
    GenericPresetView::setPreviewMode(mode);
    s_previewMode = mode;
    // Set again after the base call, so that patterns can be dragged out but nothing dropped in,
    // whatever the base left.
    setDragDropMode(QAbstractItemView::DragOnly);
}

void PatternPresetView::restorePreviewMode()
{
    // Brings this view up to the mode that another pattern view may have set since.
    setPreviewMode(s_previewMode);
}

void PatternPresetView::renamePattern()
{
    renameWithDialog(this, presetModel(), tr("Rename pattern"));
}

void PatternPresetView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (onCurrentItem(this, event))
        renamePattern();
    // Runs after the rename, so the view's own double-click handling, with its doubleClicked
    // signal, follows the dialog.
    QAbstractItemView::mouseDoubleClickEvent(event);
}

// Separate from the pattern views' mode, so each kind remembers its own; gradients have no zoom.
int GradientPresetView::s_previewMode = 1;
bool GradientPresetView::s_settingsUnread = true;

GradientPresetView::GradientPresetView(QWidget* parent, bool withMenu, int rows, int columns)
    : GenericPresetView(parent)
    , m_rows(rows)
    , m_columns(columns)
{
    loadViewSettings();
    setAlternatingRowColors(false);
    GenericPresetView::setPreviewMode(s_previewMode);
    setDragDropMode(QAbstractItemView::DragOnly);
    setSpacing(0);
    setItemDelegate(new GradientPresetDelegate(this, this));
    auto* rename = new QShortcut(QKeySequence(Qt::Key_F2), this);
    // Bound to the view, not its window: two views of one window would make a window-wide
    // F2 ambiguous, and the rename needs the focus anyway.
    rename->setContext(Qt::WidgetShortcut);
    connect(rename, &QShortcut::activated, this, &GradientPresetView::renameGradient);
    setDragFormat(QStringLiteral("vl-gradient"));
    setDragDropMode(QAbstractItemView::DragOnly);
    if (!withMenu)
        return;
    addEntry(this, "edit_icon@16.png", "&Edit", new ActionInvalidIndexInvisible,
        &GradientPresetView::menuActivated_Edit);
    addEntry(this, "preset_remove_icon@16.png", "&Remove", new ActionInvalidIndexInvisible,
        &GradientPresetView::menuActivated_Remove);
    addMenuSeparator();
    addPreviewModeEntries(this);
}

GradientPresetView::~GradientPresetView()
{
    saveViewSettings();
}

void GradientPresetView::loadViewSettings()
{
    // Read once, for the same reason as the pattern settings: a mode changed in memory must not be
    // overwritten.
    if (!s_settingsUnread)
        return;
    AutoQSettings settings;
    s_previewMode = readClamped(settings, "Gradient preview mode", 1, 0, 2);
    s_settingsUnread = false;
}

void GradientPresetView::saveViewSettings()
{
    AutoQSettings settings;
    settings.setValue(QStringLiteral("Gradient preview mode"), s_previewMode);
}

void GradientPresetView::resetViewSettings()
{
    s_previewMode = 1;
    s_settingsUnread = true;
}

QSize GradientPresetView::sizeHint() const
{
    const int gap = itemGap();
    // The 4 added to the preview matches the delegate's cell margin, giving 68-pixel cells as in
    // the large icon mode. Four rows and four columns with a gap of 2 make 317 by 282, the same as
    // the pattern view.
    return QSize((kPreviewSize + 4) * m_columns + gap * (m_columns + 1) + 35,
        (kPreviewSize + 4) * m_rows + gap * (m_rows + 1));
}

void GradientPresetView::setPreviewMode(int mode)
{
    GenericPresetView::setPreviewMode(mode);
    s_previewMode = mode;
    setDragDropMode(QAbstractItemView::DragOnly);
}

void GradientPresetView::restorePreviewMode()
{
    setPreviewMode(s_previewMode);
}

void GradientPresetView::setModel(QAbstractItemModel* model)
{
    GenericPresetView::setModel(model);
}

void GradientPresetView::renameGradient()
{
    renameWithDialog(this, presetModel(), tr("Rename gradient"));
}

void GradientPresetView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (onCurrentItem(this, event))
        renameGradient();
    QAbstractItemView::mouseDoubleClickEvent(event);
}

EffectView::EffectView(QWidget* parent)
    : GenericPresetView(parent)
{
    addEntry(this, "preset_add_icon@16.png", "&Add new", new AuVisibleWhenEmpty,
        &EffectView::menuActivated_Add);
    addEntry(this, "edit_icon@16.png", "&Edit info", new ActionInvalidIndexDisabled,
        &EffectView::menuActivated_Edit);
    addEntry(this, "preset_remove_icon@16.png", "&Remove", new ActionInvalidIndexDisabled,
        &EffectView::menuActivated_Remove);
    addMenuSeparator();
    addEntry(this, "arrow_up.png", "Move &Up", new __AuFirstIdxDisabled,
        &EffectView::menuActivated_MoveUp);
    addEntry(this, "arrow_down.png", "Move &Down", new __AuLastIdxDisabled,
        &EffectView::menuActivated_MoveDown);
    setItemDelegate(new EffectDelegate(this));
    // PresetView gives its drags this format, so presets can be dropped from a strip onto a
    // gallery.
    setAcceptedDropFormat(QStringLiteral("vl-preset"));
    setDragFormat(QStringLiteral("vl-effect"));
    setDragDropMode(QAbstractItemView::DropOnly);
}

} // namespace VL
