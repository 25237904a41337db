/*
 * Builds the strip of view and zoom controls and keeps it in step with a preview view in both
 * directions. Clicks, menu picks and list choices go to the view through the slots; the view's
 * `stateChanged` comes back through `updateFrame`, which works out the enabled and checked states
 * anew. The view is looked up once, in the constructor, so the main window must already have it
 * when the header is made. No zoom factor or split mode is stored here.
 */
#include "NaviHeaderOX.h"

#include "CachedPixmap.h"
#include "ImageButtons.h"
#include "SignalBlocker.h"
#include "ToolBar_Tools.h"
#include "VLDibView.h"
#include "VLPluginMainWndBase.h"

#include <QAction>
#include <QActionGroup>
#include <QBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QShortcut>
#include <QToolButton>

#include <cmath>

namespace VL {

namespace {

    /// Two zoom factors name the same menu level when their percentages differ by less.
    constexpr double kZoomLevelTolerance = 1e-6;

    /// The two 16-pixel rows fill the 32-pixel list: their texts keep off its left edge.
    const char* const kViewModeSheet
        = "QListWidget::item, QListWidget::item:hover, QListWidget::item:hover:selected, "
          "QListWidget::item:selected { height: 16px; border-radius: 1px; padding-left: 4px; }"
          "QListWidget::item:selected { background-color: qlineargradient(x1: 0, y1: 0, x2: 0, "
          "y2: 1, stop: 0 #a0a2a2, stop: 1 #909292); border-radius: 1px;}"
          "QListWidget { border: none; margin: 0; padding: 0; border-radius: 1px; }";

} // namespace

struct NaviHeaderOX::Private {
    // Becomes null by itself when the view is destroyed, which is why the slots test it on each
    // call.
    QPointer<VLDibView> view;
    QToolButton* zoomIn = nullptr;
    QToolButton* zoomOut = nullptr;
    QToolButton* actual = nullptr;
    QToolButton* fit = nullptr;
    QToolButton* bestFit = nullptr;
    QToolButton* fullScreen = nullptr;
    QToolButton* levels = nullptr;
    QActionGroup* zoomGroup = nullptr;
    QListWidget* viewMode = nullptr;
    QMenu* menu = nullptr;
    /// The header's rows: the tool bar, picture icon and view list, then the zoom buttons;
    /// side by side in one row, or one above the other.
    QBoxLayout* rows = nullptr;
    QBoxLayout* viewRow = nullptr;
    QBoxLayout* zoomRow = nullptr;
};

NaviHeaderOX::NaviHeaderOX(QWidget* parent)
    : QFrame(parent)
    , d(std::make_unique<Private>())
{
    // Without a window both the view and the tool bar are null; the controls are still built, so
    // the accessors return real widgets.
    VLPluginMainWndBase* window = VLPluginMainWndBase::instance();
    d->view = window ? window->getView() : nullptr;
    ToolBar_Tools* toolBar = window ? window->getToolBar() : nullptr;

    d->rows = new QBoxLayout(QBoxLayout::LeftToRight, this);
    d->rows->setContentsMargins(0, 0, 0, 0);
    d->rows->setSpacing(0);
    d->viewRow = new QHBoxLayout;
    d->zoomRow = new QHBoxLayout;
    for (QBoxLayout* row : { d->viewRow, d->zoomRow }) {
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
    }
    d->rows->addLayout(d->viewRow);
    // In one row the zoom buttons keep their width and the view row takes the rest; in two
    // they stay at the right end.
    d->rows->addLayout(d->zoomRow);
    d->rows->setAlignment(d->zoomRow, Qt::AlignRight);
    QBoxLayout* layout = d->viewRow;
    if (toolBar) {
        toolBar->setStyleSheet(QStringLiteral("QToolBar { padding: 4px; }"));
        layout->addSpacing(3);
        // The row already belongs to this header's layout, so adding the tool bar makes the header
        // its parent, and it is destroyed with the header unless moved elsewhere first.
        layout->addWidget(toolBar);
        layout->addSpacing(6);
    }
    auto* imageIcon = new QLabel(this);
    imageIcon->setPixmap(VL_LoadCachedPixmap(QStringLiteral(":/images/image_icon.png")));
    layout->addWidget(imageIcon);
    layout->addSpacing(8);
    // This stretch and the one of 2 after the list share the spare width one to two: 90 spare
    // pixels leave 30 before the list and 60 after it.
    layout->addStretch(1);

    d->viewMode = new QListWidget(this);
    d->viewMode->setObjectName(QStringLiteral("viewModeList"));
    d->viewMode->addItem(tr("Original"));
    d->viewMode->addItem(tr("Processed"));
    d->viewMode->setStyleSheet(QLatin1String(kViewModeSheet));
    // Polished now, with its name and sheet: its frame and rows are measured by the sheet
    // before the current row is set, which lays the rows out.
    d->viewMode->ensurePolished();
    d->viewMode->setFixedSize(100, 32);
    // Connected before any row is current. The signal blocker in `updateFrame` is what keeps the
    // first row set there from switching the view's mode.
    connect(
        d->viewMode, &QListWidget::currentRowChanged, this, &NaviHeaderOX::onListViewModeChanged);
    layout->addWidget(d->viewMode);

    // Both shortcuts are children of the view and call it directly, not through the list; the list
    // follows when the view reports `stateChanged`.
    if (d->view) {
        // Anywhere in the window, not only while the view has the focus.
        auto* original = new QShortcut(QKeySequence(Qt::Key_1), d->view);
        original->setContext(Qt::WindowShortcut);
        connect(original, &QShortcut::activated, d->view, &VLDibView::setSplit_ShowOrig);
        auto* processed = new QShortcut(QKeySequence(Qt::Key_2), d->view);
        processed->setContext(Qt::WindowShortcut);
        connect(processed, &QShortcut::activated, d->view, &VLDibView::setSplit_ShowProc);
    }
    layout->addStretch(2);

    layout = d->zoomRow;
    // Copies `layout` as it stands here, the zoom row, so it must come after the assignment above.
    // The order of the calls below is the order of the buttons on the strip.
    const auto button
        = [this, layout](const char* image, const QString& toolTip, const QKeySequence& shortcut,
              bool checkable, const char* name, int spacingAfter) {
              QToolButton* b = VL_CreateImageToolButton(
                  this, QLatin1String(image), toolTip, shortcut, checkable, false);
              b->setObjectName(QLatin1String(name));
              layout->addWidget(b);
              layout->addSpacing(spacingAfter);
              return b;
          };
    d->zoomIn = button("navi_zoom_in.png", tr("Zoom in (+)"), QKeySequence(Qt::Key_Plus), false,
        "zoomInButton", 6);
    d->zoomOut = button("navi_zoom_out.png", tr("Zoom out (-)"), QKeySequence(Qt::Key_Minus), false,
        "zoomOutButton", 6);
    d->actual = button("navi_zoom_actual.png", tr("Zoom to actual size (/)"),
        QKeySequence(Qt::Key_Slash), false, "actualSizeButton", 6);
    d->levels = button(
        "navi_zoom_select.png", tr("Zoom levels"), QKeySequence(), false, "zoomLevelsButton", 12);
    d->fit = button("navi_zoom_fit.png", tr("Fit to Viewport (Ctrl+*)"),
        QKeySequence(Qt::CTRL | Qt::Key_Asterisk), true, "fitButton", 6);
    d->bestFit = button("navi_zoom_best_fit.png", tr("Best fit (*)"),
        QKeySequence(Qt::Key_Asterisk), true, "bestFitButton", 6);
    if (d->view)
        d->view->setFullScreenShortcut(QKeySequence(Qt::Key_F11));
    // F11 was handed to the view just above, so the button gets an empty key sequence. The same
    // key on a second active shortcut could make it ambiguous in Qt, and then neither would fire
    // normally.
    d->fullScreen = button("fullscreen.png", tr("Full screen mode (F11)"), QKeySequence(), false,
        "fullScreenButton", 6);
    // `clicked` comes from a press or shortcut but not from `setChecked`, so `updateFrame` can
    // check the two fit buttons without starting a zoom.
    connect(d->zoomIn, &QToolButton::clicked, this, &NaviHeaderOX::zoomIn);
    connect(d->zoomOut, &QToolButton::clicked, this, &NaviHeaderOX::zoomOut);
    connect(d->actual, &QToolButton::clicked, this, &NaviHeaderOX::zoomActual);
    connect(d->fit, &QToolButton::clicked, this, &NaviHeaderOX::zoomFitToView);
    connect(d->bestFit, &QToolButton::clicked, this, &NaviHeaderOX::zoomFitSmart);
    connect(d->fullScreen, &QToolButton::clicked, this, &NaviHeaderOX::zoomFullscreen);

    // The menu's title is a name, not a text to translate.
    d->menu = new QMenu(QStringLiteral("Zoom"), this);
    d->menu->setObjectName(QStringLiteral("zoomMenu"));
    connect(d->menu, &QMenu::aboutToShow, this, &NaviHeaderOX::menuAboutToShow);
    d->zoomGroup = new QActionGroup(this);
    d->zoomGroup->setExclusive(true);
    for (const int level : kZoomLevels) {
        // Only `%1` is a placeholder; the last percent sign stays as text, so 25 gives "25%".
        QAction* action = d->menu->addAction(QStringLiteral("%1%").arg(level));
        // The level travels as a whole percentage: `zoomMenu` divides it by 100 and
        // `menuAboutToShow` compares it with the view's factor times 100.
        action->setData(level);
        action->setCheckable(true);
        connect(action, &QAction::triggered, this, &NaviHeaderOX::zoomMenu);
        d->zoomGroup->addAction(action);
    }
    d->levels->setMenu(d->menu);
    d->levels->setPopupMode(QToolButton::InstantPopup);

    if (d->view)
        connect(d->view, &VLDibView::stateChanged, this, &NaviHeaderOX::updateFrame);
    // Comes last because it touches every control made above. It sets the first state without
    // waiting for a signal, and with a null view it disables them.
    updateFrame(d->view, false);
}

NaviHeaderOX::~NaviHeaderOX() = default;

int NaviHeaderOX::singleRowWidth() const
{
    // Measures the two inner rows, not the outer layout, so the result does not depend on the
    // present arrangement and an owner can compare against it while two rows are shown. The outer
    // layout has no margins or spacing, so the plain sum is the whole width.
    return d->viewRow->minimumSize().width() + d->zoomRow->minimumSize().width();
}

bool NaviHeaderOX::isTwoRows() const { return d->rows->direction() == QBoxLayout::TopToBottom; }

void NaviHeaderOX::setTwoRows(bool twoRows)
{
    // Only the direction changes; no widget moves to another layout, and `isTwoRows` reads the
    // state back from here.
    d->rows->setDirection(twoRows ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
}

QToolButton* NaviHeaderOX::zoomInButton() const { return d->zoomIn; }
QToolButton* NaviHeaderOX::zoomOutButton() const { return d->zoomOut; }
QToolButton* NaviHeaderOX::actualSizeButton() const { return d->actual; }
QToolButton* NaviHeaderOX::fitButton() const { return d->fit; }
QToolButton* NaviHeaderOX::bestFitButton() const { return d->bestFit; }
QToolButton* NaviHeaderOX::fullScreenButton() const { return d->fullScreen; }
QToolButton* NaviHeaderOX::zoomLevelsButton() const { return d->levels; }
QMenu* NaviHeaderOX::zoomLevelsMenu() const { return d->menu; }
QActionGroup* NaviHeaderOX::zoomActions() const { return d->zoomGroup; }
QListWidget* NaviHeaderOX::viewModeList() const { return d->viewMode; }

void NaviHeaderOX::updateFrame(VLDibView* view, bool)
{
    // False for a null view too. The later reads of `view` stand behind this flag or a null test
    // of their own, so a new one needs the same guard.
    const bool hasImage = view && view->getDocument(true);
    d->viewMode->setEnabled(hasImage);
    {
        // Showing the view's mode is not a choice: a split or side-by-side mode set elsewhere
        // must not be turned into "processed only" by the list following it.
        const SignalBlocker blocker(d->viewMode);
        // Any mode other than the original alone, and a null view, selects row 1.
        const bool original = view && view->splitMode() == VLDibView::SplitOriginal;
        d->viewMode->setCurrentRow(original ? 0 : 1);
    }
    d->zoomIn->setEnabled(hasImage && view->canZoomIn());
    d->zoomOut->setEnabled(hasImage && view->canZoomOut());
    // Exact: any factor off 1.0, however slightly, shows pixels resampled.
    d->actual->setEnabled(hasImage && view->currentZoom() != 1.0);
    for (QToolButton* b : { d->fit, d->bestFit, d->fullScreen, d->levels })
        b->setEnabled(hasImage);
    // The two buttons share no exclusive group; comparing both with the one fit mode is what keeps
    // them from being checked together.
    d->fit->setChecked(hasImage && view->zoomFitMode() == VLDibView::FitToViewport);
    d->bestFit->setChecked(hasImage && view->zoomFitMode() == VLDibView::FitBest);
}

void NaviHeaderOX::menuAboutToShow()
{
    if (!d->view)
        return;
    // Factor times 100 can be off by a rounding error, hence the tolerance. A factor of 2.0 gives
    // 200 and marks that level; 0.333 gives 33.3, which is 0.3 away from 33 and marks nothing.
    // `setChecked` does not emit `triggered`, so marking a level leaves the zoom alone.
    const double percent = d->view->currentZoom() * 100;
    for (QAction* action : d->zoomGroup->actions()) {
        if (std::abs(percent - action->data().toInt()) < kZoomLevelTolerance) {
            action->setChecked(true);
            return;
        }
    }
}

void NaviHeaderOX::zoomIn()
{
    if (d->view)
        d->view->zoomIn();
}

void NaviHeaderOX::zoomOut()
{
    if (d->view)
        d->view->zoomOut();
}

void NaviHeaderOX::zoomActual()
{
    if (d->view)
        d->view->zoomActual();
}

void NaviHeaderOX::zoomFitToView()
{
    // Qt flips a checkable button before it emits `clicked`, so this is the new state: true when
    // the press switched the fit on, false when it switched it off.
    if (d->view)
        d->view->zoomFit(VLDibView::FitToViewport, d->fit->isChecked());
}

void NaviHeaderOX::zoomFitSmart()
{
    if (d->view)
        d->view->zoomFit(VLDibView::FitBest, d->bestFit->isChecked());
}

void NaviHeaderOX::zoomFullscreen()
{
    if (d->view)
        d->view->toggleFullScreen();
}

void NaviHeaderOX::zoomMenu()
{
    // Qt checks the picked action before emitting `triggered`, so the group's checked action is
    // the pick. Picking the level already marked emits it as well and sets the zoom again, which
    // matters when an old mark was left standing. Level 300 becomes the factor 3.0.
    const QAction* checked = d->zoomGroup->checkedAction();
    if (!checked || !d->view)
        return;
    d->view->setZoom(checked->data().toInt() / 100.0);
}

void NaviHeaderOX::onListViewModeChanged(int row)
{
    if (!d->view)
        return;
    // Row -1, which Qt reports when a list has no current row, also takes the second branch.
    if (row == 0)
        d->view->setSplit_ShowOrig();
    else
        d->view->setSplit_ShowProc();
}

} // namespace VL
