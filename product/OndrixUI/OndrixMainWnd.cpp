#include "OndrixMainWnd.h"

#include "BaseControlsDlg.h"
#include "CentralWidget.h"
#include "CmdExecutionManager.h"
#include "CmdProgressDlg.h"
#include "Connection.h"
#include "Controls_OX_Curve.h"
#include "Controls_OX_Generator.h"
#include "Controls_OX_Grid.h"
#include "Controls_OX_Rendering.h"
#include "GuidePointerWidget.h"
#include "ImageLoupe.h"
#include "MasterParams.h"
#include "OXParams.h"
#include "OndrixCmdContext.h"
#include "OndrixParamTree.h"
#include "Preferences_General.h"
#include "Preferences_TransparencyGrid.h"
#include "Settings.h"
#include "StatusFrame.h"
#include "StatusFrameOX.h"
#include "ToolBar_Tools.h"
#include "VLDibView.h"
#include "VLPresetManager.h"
#include "VantorelStyle.h"

#include <QApplication>
#include <QBitmap>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimer>

#include <algorithm>

namespace VL {

namespace {

    /// The delay between switching the novice mode and the arrows' fade.
    constexpr int kNoviceModeDelay = 700;
    /// How long OK keeps processing events after the final render, before the window closes.
    constexpr int kSettleTime = 200;

    OndrixCmdContext* ondrixContext(CmdExecutionManager* manager)
    {
        return manager != nullptr ? dynamic_cast<OndrixCmdContext*>(manager->getContext())
                                  : nullptr;
    }

} // namespace

OndrixMainWnd::OndrixMainWnd(const Params& params, QWidget* parent)
    : VLPluginMainWnd(params, parent)
{
    setObjectName(QStringLiteral("ondrixMainWindow"));
    // Previews of the window's own renders keep their buffer between runs.
    if (OndrixCmdContext* context = ondrixContext(getExecutionManager()))
        context->setCaching(true);
}

OndrixMainWnd::~OndrixMainWnd() { m_arrows.clear(); }

void OndrixMainWnd::initWindow()
{
    // The galleries are read from their folder while the panels before them are built.
    VLPresetManager::readAhead(PresetKindGallery);
    // Each window makes a style of its own, so that a second window starts from a fresh one.
    // The style and its sheet are installed before anything is built: every widget is then
    // polished in its final look as it is made, where installing them afterwards would polish
    // every widget twice more.
    auto* style = new VantorelStyle;
    connect(this, &OndrixMainWnd::styleChanged, style, &VantorelStyle::updateColorRoles);
    QApplication::setStyle(style);
    // The window's style sheet editor has set the same sheet already, as it was made: set
    // again, it would be parsed again and every widget made so far polished once more.
    QFile sheet(QStringLiteral(":/qss/vantorel.qss"));
    if (sheet.open(QIODevice::ReadOnly)) {
        const QString text = QString::fromUtf8(sheet.readAll());
        if (qApp->styleSheet() != text)
            qApp->setStyleSheet(text);
    }

    createViews();
    createToolBar();
    createProgressBar();
    // The progress bar's feed by signature, so that OK's final render can take it away.
    if (QProgressBar* progress = getProgressBar()) {
        disconnect(this, &OndrixMainWnd::progressUpdated, progress, &QProgressBar::setValue);
        connect(this, SIGNAL(progressUpdated(int)), progress, SLOT(setValue(int)));
    }
    loadSettings();

    m_central = new CentralWidget(this);
    createSizeGrip();
    setCentralWidget(m_central);
    // Frames measured while they were built, before their names, sheets and parents were
    // final, take the widths that the finished window's rules give them.
    VL_RefreshFrameWidths(this);

    // Again, now that the galleries exist: this restores the current gallery.
    loadSettings();

    if (VLDibView* view = getView()) {
        if (view->splitMode() != VLDibView::SplitMode(0))
            view->setSplit_ShowProc();
        view->setOriginalOnPressEnabled(false);
    }
    if (ImageLoupe* loupe = getLoupe())
        loupe->setOriginalOnPressEnabled(false);

    const QString tips[] = {
        tr("Step 1: Adjust curve settings to create 2D surfaces of different shapes."),
        tr("Step 2: Mix up 2D surfaces obtained from Curve#1 and Curve#2 panels and distort "
           "the source surface, if necessary."),
        tr("Step 3: Select the type of source surface (Square or Circle) and add edge "
           "fuzziness (optional)."),
        tr("Step 4: Adjust rendering settings to add a finishing touch to your image."),
    };
    for (int i = 0; i < 4; ++i) {
        const QPixmap pixmap(QStringLiteral(":/images/guide_arrow%1.png").arg(i + 1));
        auto* arrow = new GuidePointerWidget(pixmap, this);
        arrow->setToolTip(tips[i]);
        arrow->setMouseTracking(true);
        arrow->hide();
        // Fully transparent pixels fall outside the arrow.
        if (!pixmap.isNull())
            arrow->setMask(pixmap.createMaskFromColor(QColor(0, 0, 0, 0), Qt::MaskInColor));
        m_arrows.append(arrow);
    }

    // A slider's handle that moves (by the user, a preset, an undo) may come to lie under an
    // arrow: the arrows are placed again once the event loop has taken the moves in hand,
    // once for all the sliders a preset sets.
    auto* replace = new QTimer(this);
    replace->setSingleShot(true);
    replace->setInterval(0);
    connect(replace, &QTimer::timeout, this, &OndrixMainWnd::placeGuideArrows);
    for (QSlider* slider : m_central->findChildren<QSlider*>())
        connect(slider, &QSlider::valueChanged, replace, qOverload<>(&QTimer::start));

    m_generator = m_central->generatorPanel();
    m_workingArea = m_central->workingAreaPanel();
    if (m_generator != nullptr && m_workingArea != nullptr) {
        for (QWidget* panel : { static_cast<QWidget*>(m_generator->curvePanel(true)),
                 static_cast<QWidget*>(m_workingArea) }) {
            for (QWidget* widget = panel; widget != nullptr && widget != this;
                 widget = widget->parentWidget()) {
                widget->installEventFilter(this);
                m_arrowAnchors.append(widget);
            }
        }
    }
}

PreferencePageList OndrixMainWnd::preferencePages()
{
    const QString cog = QStringLiteral(":/images/preferences_cog.png");
    const QString grid = QStringLiteral(":/images/transparency_grid.png");
    return {
        { new Preferences_General, tr("General"), QPixmap(cog), cog },
        { new Preferences_TransparencyGrid, tr("Transparency"), QPixmap(grid), grid },
    };
}

ToolBar_Tools* OndrixMainWnd::getToolBar() const { return m_toolBar; }

ToolBar_Tools* OndrixMainWnd::createToolBar()
{
    m_toolBar = new ToolBar_Tools(Qt::Horizontal, this);
    m_toolBar->setObjectName(QStringLiteral("transparentWidget"));
    return m_toolBar;
}

QWidget* OndrixMainWnd::createControlsPanel()
{
    Settings* settings = getSettings();
    auto* panel = new Controls_OX_Rendering(
        settings != nullptr ? settings->findChild("Rendering") : nullptr);
    connect(this, &OndrixMainWnd::commandSettingsUpdated, panel,
        &Controls_OX_Rendering::updateControls);
    return panel;
}

void OndrixMainWnd::readNaviSettings(QSettings&) { }

void OndrixMainWnd::writeNaviSettings(QSettings&) { }

void OndrixMainWnd::updateSettings(Settings* settings)
{
    if (settings == nullptr)
        return;
    Settings* own = getSettings();
    if (own != nullptr && settings != own)
        own->copy(*settings);
    // A preset's values in the limits the panels show and the render uses: the tree is what
    // the window saves to the user's store.
    if (own != nullptr)
        OndrixParamTree(own).verifyParameters();
    emit commandSettingsUpdated();
    // A picked preset is one whole change with nothing to wait for: every panel writes back
    // now what it shows (the values after its widgets' rounding, which is what renders)
    // instead of after its update delay, the history takes the panels' writes as one step, and
    // the preview renders them at once.
    for (BaseControlsDlg* panel : findChildren<BaseControlsDlg*>()) {
        const QSignalBlocker oneSubmit(panel);
        panel->flush();
    }
    submitAndExecute();
    if (m_central != nullptr)
        m_central->onControlsUpdated();
}

void OndrixMainWnd::exitEventLoop(bool ok)
{
    // A cancel holds: the end of a render that completes as the user cancels, delivered after
    // the cancel, does not undo it.
    if (!ok)
        m_cancelled = true;
    m_loop.exit(0);
}

void OndrixMainWnd::enableNoviceMode(bool on)
{
    // A timer of the window's own, one per switch, so that two switches in a row both run,
    // in order. Unlike a free single-shot timer it goes with the window: none outlives the
    // plug-in module's code.
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this,
        on ? qOverload<>(&OndrixMainWnd::enableNoviceMode) : &OndrixMainWnd::disableNoviceMode);
    connect(timer, &QTimer::timeout, timer, &QObject::deleteLater);
    timer->start(kNoviceModeDelay);
    emit noviceModeUpdated(on);
}

void OndrixMainWnd::enableNoviceMode()
{
    for (GuidePointerWidget* arrow : std::as_const(m_arrows))
        arrow->fadeIn(false);
}

void OndrixMainWnd::disableNoviceMode()
{
    for (GuidePointerWidget* arrow : std::as_const(m_arrows))
        arrow->fadeOut();
}

void OndrixMainWnd::accept()
{
    if (m_preparing)
        return;
    VLPluginMainWnd::accept();
}

void OndrixMainWnd::prepareDocumentForSaving(bool* ready)
{
    if (ready == nullptr)
        return;
    if (!getParams().highQualityOutput) {
        *ready = true;
        return;
    }
    *ready = false;
    CmdExecutionManager* manager = getExecutionManager();
    OndrixCmdContext* context = ondrixContext(manager);
    if (manager == nullptr || context == nullptr)
        return;

    // OK is disabled before anything below can start a render: waiting for the worker may
    // deliver queued events, and a launch without a delay starts at once. It stays disabled
    // whatever the view reports meanwhile: the window is busy until the preparation ends.
    m_preparing = true;
    announceState();

    // The context is written while no render reads it.
    // A render that is not running has nothing to abort.
    manager->abortCommand();
    MasterParams params;
    context->getMasterParams(params);
    const int32_t quality = params.rendering.quality;
    params.rendering.quality = kOXHighestViewingQuality;
    context->setMasterParams(params);

    manager->setProgressMode(true, tr("Preparing image..."));
    {
        const ScopedConnection finished(
            this, SIGNAL(commandFinished(bool)), this, SLOT(exitEventLoop(bool)));
        const SignalDisabler progress(
            this, SIGNAL(progressUpdated(int)), getProgressBar(), SLOT(setValue(int)));
        // Cancelling the progress stops the render; between two strips no render runs that
        // could report it, so the loop ends here as well.
        const QMetaObject::Connection cancelled = connect(
            manager->progressDialog(), &QDialog::rejected, this, [this] { exitEventLoop(false); });
        m_cancelled = false;
        if (manager->launch(this, getView(), true))
            m_loop.exec();
        disconnect(cancelled);
        manager->setProgressMode(false, QString());
        // A render that is not running has nothing to abort.
        manager->abortCommand();
        params.rendering.quality = quality;
        context->setMasterParams(params);
        *ready = !m_cancelled;
        processEventsFor(kSettleTime);
    }
    m_preparing = false;
    announceState();
    // A close asked for meanwhile is answered once the caller has returned: the window is
    // never closed, and so never deleted, inside its own loop.
    if (m_closeRequested) {
        m_closeRequested = false;
        *ready = false;
        QMetaObject::invokeMethod(this, &OndrixMainWnd::close, Qt::QueuedConnection);
    }
}

bool OndrixMainWnd::isBusy() const { return m_preparing || VLPluginMainWnd::isBusy(); }

void OndrixMainWnd::announceState()
{
    if (VLDibView* view = getView())
        view->updateToolButtons();
}

void OndrixMainWnd::closeEvent(QCloseEvent* event)
{
    if (m_preparing) {
        m_closeRequested = true;
        if (CmdExecutionManager* manager = getExecutionManager())
            // A render that is not running has nothing to abort.
            manager->abortCommand();
        exitEventLoop(false);
        event->ignore();
        return;
    }
    VLPluginMainWnd::closeEvent(event);
}

void OndrixMainWnd::resizeEvent(QResizeEvent* event)
{
    VLPluginMainWnd::resizeEvent(event);
    placeGuideArrows();
    // Once more when the layout has followed the new size (queued by name, so that nothing
    // of this window outlives it).
    QMetaObject::invokeMethod(this, "placeGuideArrows", Qt::QueuedConnection);
}

bool OndrixMainWnd::eventFilter(QObject* watched, QEvent* event)
{
    if ((event->type() == QEvent::Move || event->type() == QEvent::Resize)
        && m_arrowAnchors.contains(watched))
        placeGuideArrows();
    return VLPluginMainWnd::eventFilter(watched, event);
}

void OndrixMainWnd::showEvent(QShowEvent* event)
{
    VLPluginMainWnd::showEvent(event);
    // The children polished by the show, and those still waiting for their polish (hidden
    // pages of stacks count in their stack's size), ask for new layouts. Settled here, before
    // the window is mapped, the first paint shows the final layout; left to the event loop,
    // each pass resizes panels after the first paint and repaints the whole window again.
    // A few rounds, since a layout may polish or lay out further widgets.
    for (int pass = 0; pass < 4; ++pass) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::PolishRequest);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
    placeGuideArrows();
    enableNoviceMode(getParams().showGuidingArrows);
}

QRect OndrixMainWnd::rectInWindow(const QWidget* widget)
{
    QWidget* window = VLPluginMainWndBase::instance();
    const QPoint topLeft = widget->mapToGlobal(QPoint(0, 0));
    const QPoint bottomRight
        = widget->mapToGlobal(QPoint(widget->width() - 1, widget->height() - 1));
    if (window == nullptr)
        return { topLeft, bottomRight };
    return { window->mapFromGlobal(topLeft), window->mapFromGlobal(bottomRight) };
}

QRect OndrixMainWnd::shownRectInWindow(const QWidget* widget, const QWidget* holder)
{
    QRect shown = rectInWindow(widget);
    for (const QWidget* up = widget->parentWidget(); up != nullptr && up != holder;
         up = up->parentWidget())
        shown &= rectInWindow(up);
    return shown;
}

void OndrixMainWnd::placeGuideArrows()
{
    if (m_generator == nullptr || m_workingArea == nullptr || m_arrows.size() < 4)
        return;
    const QRect g = rectInWindow(m_generator);
    // The curve panel as far as it shows: in a window too low for the curves their scroll
    // area hides the panel's lower part, and the arrow points at the area's bottom, where the
    // mixing controls begin.
    const QWidget* curve = m_generator->curvePanel(true);
    const QRect c = curve != nullptr ? shownRectInWindow(curve, m_generator) : g;
    const QRect w = rectInWindow(m_workingArea);
    const int cx = (g.left() + g.right()) / 2;
    // Each arrow's place, the corners it may take instead, near the edge it points at, and
    // the wider span of corners, still pointing at its panel, where it may go to leave the
    // pictures clear.
    struct Area {
        QPoint place;
        QRect corners;
        QRect wider;
    };
    const auto area = [this](int index, auto make) {
        return make(m_arrows[index]->width(), m_arrows[index]->height());
    };
    const auto between = [](QPoint from, QPoint to) { return QRect(from, to).normalized(); };
    const Area areas[4] = {
        // Along the generator panel's top edge.
        area(0,
            [&](int aw, int ah) {
                const int y = g.top() - ah / 2 - 8;
                const QRect along = between({ g.left(), y }, { g.right() - aw + 1, y });
                return Area { { cx - aw / 2, y }, along, along };
            }),
        // Along the curve panels' bottom edge, pointing down from it at most half its height
        // above or below: where the mixing controls begin. Further up over the curve panels
        // where that edge is crowded.
        area(1,
            [&](int aw, int ah) {
                const int y = c.bottom() - ah / 2;
                return Area { { cx - aw / 2, y },
                    between({ g.left(), y - ah / 2 }, { g.right() - aw + 1, y + ah / 2 }),
                    between({ g.left(), std::min(c.top(), y - ah / 2) },
                        { g.right() - aw + 1, y + ah / 2 }) };
            }),
        // Across the edge between the generator panel and the working-area panel, at the
        // height of the working-area panel.
        area(2,
            [&](int aw, int ah) {
                const int y = g.bottom() - ah - 33;
                const QPoint at(g.right() - aw / 2 + 12, y);
                const int top = std::min(y, std::max(g.top(), w.top()));
                // Wider: still across the edge, from half its height above the working-area
                // panel to its full height below the generator panel's bottom row.
                const int across = g.right() - m_arrows[2]->drawnRect().left() - 1;
                return Area { at,
                    between({ g.right() - aw + 1, top }, { at.x(), std::max(y, g.bottom() - ah) }),
                    between({ g.right() - aw + 1, std::min(top, w.top() - ah / 2) },
                        { std::max(at.x(), across), std::max(y, g.bottom()) }) };
            }),
        // Right of the working-area panel, along its height. A narrow window's working-area
        // box reaches the window's right end: the arrow stays inside the window.
        area(3,
            [&](int aw, int ah) {
                const int x = std::min(w.right() - aw + 20, width() - aw);
                const QRect along = between({ x, w.top() }, { x, w.bottom() - ah + 1 });
                return Area { { x, w.bottom() - ah - 33 }, along, along };
            }),
    };
    // An arrow whose place would hide a label's text, a button, a value field, a slider's
    // handle or a tick text moves to the nearest corner of its area that hides none, nor an
    // arrow placed before it. It leaves the sliders and the curve previews clear too: at the
    // nearest corner of its area, else of its wider area, that is free of them and of the
    // rest; where none is, it may lie on them, never on the rest. The arrow at the curve
    // panels' bottom edge, whose area is the widest, goes last.
    QRegion reach;
    for (int i = 0; i < 4; ++i) {
        const QSize size = m_arrows[i]->size();
        reach += areas[i].wider.adjusted(0, 0, size.width(), size.height());
        reach += QRect(areas[i].place, size);
    }
    QList<QRect> obstacles = GuidePointerWidget::obstaclesIn(this, reach);
    const QList<QRect> pictures = GuidePointerWidget::picturesIn(this, reach);
    for (const int i : { 0, 2, 3, 1 }) {
        GuidePointerWidget* arrow = m_arrows[i];
        const QList<QRect> all = obstacles + pictures;
        QPoint at = arrow->freePlace(areas[i].place, areas[i].corners, all);
        if (arrow->coversAny(at, all))
            at = arrow->freePlace(areas[i].place, areas[i].wider, all);
        if (arrow->coversAny(at, all))
            at = arrow->freePlace(areas[i].place, areas[i].corners, obstacles);
        arrow->move(at);
        obstacles.append(arrow->drawnRect().translated(arrow->pos()));
    }
}

void OndrixMainWnd::processEventsFor(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, milliseconds);
}

} // namespace VL
