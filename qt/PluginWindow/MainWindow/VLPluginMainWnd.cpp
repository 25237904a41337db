#include "VLPluginMainWnd.h"

#include "AutoQSettings.h"
#include "BaseControlsDlg.h"
#include "CmdExecutionManager.h"
#include "DIBitmap.h"
#include "ImageLoupe.h"
#include "ImageViewPainting.h"
#include "ModalAsker.h"
#include "PanelPresets.h"
#include "PanelUpdateDelay.h"
#include "PreferencesDlg.h"
#include "RealTimePreviewManager.h"
#include "Settings.h"
#include "SharedResource.h"
#include "StatusFrame.h"
#include "StyleSheetEditor.h"
#include "StyledTextWidget.h"
#include "SysComponentFactory.h"
#include "ToolBar_Tools.h"
#include "VLApplication.h"
#include "VLBaseCmdContext.h"
#include "VLDibDocument.h"
#include "VLDibLayer.h"
#include "VLErrors.h"
#include "VLGeometry.h"
#include "VLImageNavigator.h"
#include "VLPluginApp.h"
#include "VLPresetManager.h"
#include "VLWindowSettings.h"
#include "WhatsThisInfo.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QMutexLocker>
#include <QProgressBar>
#include <QScreen>
#include <QSizeGrip>
#include <QTimer>

#include <algorithm>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace VL {

namespace {

    VLPluginApp* g_installedApp = nullptr;

    VLPluginMainWnd::UrlOpener& urlOpener()
    {
        static VLPluginMainWnd::UrlOpener opener;
        return opener;
    }

    /// Takes over one of the application's wide texts (a new array, or null).
    QString takeWideText(wchar_t* text)
    {
        const std::unique_ptr<wchar_t[]> owned(text);
        return text != nullptr ? QString::fromWCharArray(text) : QString();
    }

    QString appText(const char* text) { return text ? QString::fromLocal8Bit(text) : QString(); }

    const QString kSplitMode = QStringLiteral("Split mode");
    const QString kZoomQuality = QStringLiteral("Zoom quality");

    Q_LOGGING_CATEGORY(lcWindow, "vl.window")

    /// What the exception being handled says; call inside a catch block.
    [[nodiscard]] QString currentProblem()
    {
        try {
            throw;
        } catch (const VLSysException& e) {
            const QString message = e.message != nullptr ? QString::fromUtf8(e.message) : QString();
            return QStringLiteral("%1 (error %2)")
                .arg(message.isEmpty() ? QStringLiteral("a framework error") : message)
                .arg(int(e.code));
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        } catch (...) {
            return QStringLiteral("an unknown error");
        }
    }

} // namespace

VLPluginApp* VL_WindowApplication()
{
    if (g_installedApp != nullptr)
        return g_installedApp;
    return dynamic_cast<VLPluginApp*>(appInstance());
}

VLPluginApp* VL_SetWindowApplication(VLPluginApp* app)
{
    VLPluginApp* previous = g_installedApp;
    g_installedApp = app;
    return previous;
}

struct VLPluginMainWnd::Private {
    VLImageNavigator* view = nullptr;
    ImageLoupe* loupe = nullptr;
    QProgressBar* progress = nullptr;
    QSizeGrip* grip = nullptr;
    QWidget* controls = nullptr;
    ToolBar_Tools* toolBar = nullptr;
    StyleSheetEditor* editor = nullptr;
    VLDibDocument* original = nullptr;
    VLDibDocument* processed = nullptr;
    CmdExecutionManager* manager = nullptr;
    RealTimePreviewManager* previews = nullptr;
    // The application's image state, which outlives the window's run.
    DIBitmap* source = nullptr;
    DIBitmap* destination = nullptr;
    DIBitmap* mask = nullptr;
    /// The kind of problem the status line shows in place of `statusText`.
    Problem problem = Problem::None;
    QString statusText;
    /// Whether the window said why the settings file is not used.
    bool storeRefusalTold = false;

    /// The information label of the window's status frame, or null.
    static StyledTextWidget* statusLine(const QWidget* window);

    /// Documents over the images, bound in the execution manager; false (nothing kept) when
    /// any step fails.
    bool bindImages(const QString& title, const QString& layerName);
};

bool VLPluginMainWnd::Private::bindImages(const QString& title, const QString& layerName)
{
    auto originalDoc = std::make_unique<VLDibDocument>(title, QString());
    auto processedDoc = std::make_unique<VLDibDocument>(title, QString());
    // Neither document keeps a display copy of an image that needs converting (another depth
    // or colour model): each is shown from its bitmap, converted tile by tile as painted.
    bool ok
        = originalDoc->addLayer(new VLDibLayer(source, QImage::Format_Invalid, layerName, QPoint(),
                                    255, originalDoc.get(), VLDibLayer::Display::OnFirstUse),
              true)
        && processedDoc->addLayer(
            new VLDibLayer(destination, QImage::Format_Invalid, layerName, QPoint(), 255,
                processedDoc.get(), VLDibLayer::Display::OnFirstUse),
            true);
    ok = ok && originalDoc->setMask(mask) && processedDoc->setMask(mask);
    ok = ok && manager != nullptr && manager->setImages(source, destination, mask);
    if (!ok)
        return false;
    original = originalDoc.release();
    processed = processedDoc.release();
    return true;
}

VLPluginMainWnd::VLPluginMainWnd(const Params& params, QWidget* parent)
    : VLPluginMainWndBase(params, parent)
    , d(std::make_unique<Private>())
{
    const Params& p = getParams();
    QSize minimum(p.size.width() - p.frameMargins.right() - p.frameMargins.left(),
        p.size.height() - p.frameMargins.bottom() - p.frameMargins.top());
    // A minimum larger than the screen would push the window's frame off it.
    QScreen* screen = parent != nullptr ? parent->screen() : QGuiApplication::primaryScreen();
    if (screen != nullptr)
        minimum = minimum.boundedTo(screen->availableGeometry().size().shrunkBy(p.frameMargins));
    setMinimumSize(minimum.expandedTo(QSize(0, 0)));

    VLPluginApp* app = VL_WindowApplication();
    if (app != nullptr) {
        // The window reads the source only; the framework's bitmap interfaces are not const.
        d->source = const_cast<DIBitmap*>(app->sourceBitmap());
        d->destination = app->resultBitmap();
        d->mask = const_cast<DIBitmap*>(app->maskBitmap());
    }

    d->editor = new StyleSheetEditor(this);
    updateGridTile();
    // Every painter of a checker (views, loupe, full screen, thumbnails, swatches) paints with
    // the window's tiles while it lives.
    VL_SetCheckerTiles(&checkerTile(), &smallCheckerTile());
    connect(d->editor, &StyleSheetEditor::styleSheetChanged, this,
        &VLPluginMainWnd::onStyleSheetChanged);

    // The kit's panels debounce with the current window's delay.
    VL_SetPanelUpdateDelaySource([]() -> std::optional<int> {
        if (VLPluginMainWndBase* window = VLPluginMainWndBase::instance())
            return window->getParams().updateDelay;
        return std::nullopt;
    });
    // The preset kinds' libraries make their models and menus for the manager and the kit.
    VL_RegisterPanelPresets();

    try {
        if (app != nullptr) {
            std::unique_ptr<SysComponentFactory> factory(app->createCommandFactory());
            std::unique_ptr<VLBaseCmdContext> context(app->createCmdContext());
            d->manager = new CmdExecutionManager(factory.release(), context.release());
            factory.reset(app->createCommandFactory());
            context.reset(app->createCmdContext());
            d->previews = new RealTimePreviewManager(factory.release(), context.release());
        }
        if (d->manager != nullptr && d->manager->getSettings() != nullptr)
            getSettingsHistory().init(d->manager->getSettings());
        if (d->source != nullptr && d->destination != nullptr) {
            if (d->bindImages(p.title, tr("Background")))
                setBuilt(true);
        } else {
            setBuilt(true);
        }
    } catch (...) {
        // An unbuilt window ends the runner's session before it shows: the log is all that
        // can say why. The title still names the product.
        qCWarning(lcWindow).noquote() << "The window could not be built:" << currentProblem();
    }
    setWindowTitle(windowTitle());
}

VLPluginMainWnd::~VLPluginMainWnd()
{
    if (VLPluginMainWndBase::instance() == this) {
        VL_SetPanelUpdateDelaySource({});
        VL_SetCheckerTiles(nullptr, nullptr);
    }
    // The managers first: their workers refresh the documents and call back into the window.
    delete d->manager;
    d->manager = nullptr;
    delete d->previews;
    d->previews = nullptr;
    delete d->editor;
    d->editor = nullptr;
    // The views paint the documents (and their workers scale them) until they are gone.
    delete d->view;
    d->view = nullptr;
    delete d->loupe;
    d->loupe = nullptr;
    if (d->processed != d->original)
        delete d->processed;
    delete d->original;
    d->processed = d->original = nullptr;
    setBuilt(false);
    SharedResource::clearDetachedRegistry();
}

Settings* VLPluginMainWnd::getSettings() const
{
    return d->manager != nullptr ? d->manager->getSettings() : nullptr;
}

bool VLPluginMainWnd::isCommandRunning() const
{
    return d->manager != nullptr && d->manager->isRunning();
}

bool VLPluginMainWnd::isRenderPending() const
{
    if (d->manager != nullptr && (d->manager->isLaunchPending() || d->manager->isRunning()))
        return true;
    const QList<BaseControlsDlg*> panels = findChildren<BaseControlsDlg*>();
    return std::any_of(panels.begin(), panels.end(),
        [](const BaseControlsDlg* panel) { return panel->isUpdatePending(); });
}

VLDibView* VLPluginMainWnd::getView() const { return d->view; }
ImageLoupe* VLPluginMainWnd::getLoupe() const { return d->loupe; }
ToolBar_Tools* VLPluginMainWnd::getToolBar() const { return d->toolBar; }
CmdExecutionManager* VLPluginMainWnd::getExecutionManager() const { return d->manager; }
RealTimePreviewManager* VLPluginMainWnd::getPreviewManager() const { return d->previews; }

void VLPluginMainWnd::registerPreset(GenericPreset* preset)
{
    if (d->previews != nullptr)
        d->previews->registerPreset(preset);
}

VLDibDocument* VLPluginMainWnd::getDocument(bool original) const
{
    return original ? d->original : d->processed;
}

QProgressBar* VLPluginMainWnd::getProgressBar() const { return d->progress; }
QSizeGrip* VLPluginMainWnd::getSizeGrip() const { return d->grip; }
StyleSheetEditor* VLPluginMainWnd::getStyleSheetEditor() const { return d->editor; }

QString VLPluginMainWnd::windowTitle() const
{
    VLPluginApp* app = VL_WindowApplication();
    const QString product = app != nullptr ? appText(app->getApplicationName()) : QString();
    const QString& title = getParams().title;
    return title == product ? product : product + QLatin1Char(' ') + title;
}

void VLPluginMainWnd::presetsFolder(QString& out, bool flag) const
{
    VLPluginApp* app = VL_WindowApplication();
    const QString data = app != nullptr ? takeWideText(app->appDataFolder()) : QString();
    if (data.isEmpty()) {
        // Not below the file system's root: the generic per-user data folder instead.
        VLPluginMainWndBase::presetsFolder(out, flag);
        return;
    }
    out = QDir::toNativeSeparators(data + QLatin1Char('/') + appText(app->getApplicationName())
        + QLatin1Char('/') + appText(app->getVersion(false)) + QStringLiteral("/Presets/"));
}

void VLPluginMainWnd::initPresetPreviews()
{
    if (d->previews == nullptr || d->original == nullptr)
        return;
    const VLDibLayer* layer = d->original->activeLayer();
    if (layer == nullptr || !layer->isValid() || !d->previews->setDocument(d->original))
        return;
    const Params& p = getParams();
    const QSize cell = p.presetPreviewSize.shrunkBy(p.presetPreviewMargins);
    const DIBitmap* image = layer->getDib();
    const QSize size = QSize(image->width(), image->height()).scaled(cell, Qt::KeepAspectRatio);
    d->previews->setPreviewSize(size);
}

void VLPluginMainWnd::tellStoreRefusal(const QString& refusal)
{
    if (refusal.isEmpty() || std::exchange(d->storeRefusalTold, true))
        return;
    ModalAsker::current().ask(QMessageBox::Warning, this, tr("Settings"),
        tr("The settings file cannot be used:\n%1\nIt is neither read nor written: this window "
           "starts from the default settings, and what it changes is not kept for the next run.")
            .arg(refusal),
        QMessageBox::Ok);
}

void VLPluginMainWnd::loadSettings()
{
    AutoQSettings store;
    // Told once the window shows, as the presets' load problems are.
    if (!store.refusal().isEmpty())
        QTimer::singleShot(
            0, this, [this, refusal = store.refusal()] { tellStoreRefusal(refusal); });
    // What the stores' opening and reading noted (a file set aside, values not taken as they
    // stand), the plug-in's reads before the window included: told once, then forgotten.
    if (const QStringList notes = AutoQSettings::takeNotes(); !notes.isEmpty())
        QTimer::singleShot(0, this, [this, notes] {
            ModalAsker::current().ask(QMessageBox::Warning, this, tr("Settings"),
                notes.join(QLatin1Char('\n')), QMessageBox::Ok);
        });
    QScreen* screen
        = parentWidget() != nullptr ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    const QRect defaultScreen = screen != nullptr ? screen->availableGeometry() : QRect();
    QList<QRect> screens;
    for (QScreen* s : QGuiApplication::screens())
        screens.append(s->availableGeometry());
    const Params& p = getParams();
    const VLWindowSettings stored
        = VL_ReadWindowSettings(store, p, defaultScreen, screens, false, d->loupe != nullptr);
    if (stored.frame.isValid()) {
        move(stored.frame.topLeft());
        resize(VL_WindowSizeForFrame(stored.frame, p.frameMargins));
    }
    if (stored.maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
    readNaviSettings(store);
    if (d->loupe != nullptr) {
        d->loupe->setLoupeMode(*stored.viewfinderMode);
        d->loupe->setLoupeZoom(*stored.loupeZoom);
    }
    updateBackgroundColor(stored.highlightBackground);
    updateGridTile();
    VLPresetManager::restoreCurrentGallery();
}

namespace {

    /// Why a settings store could not be written, in words (a store without an error status
    /// failed in the tree's own write, which is an access problem too).
    [[nodiscard]] QString storeProblem(QSettings::Status status)
    {
        return status == QSettings::FormatError
            ? VLPluginMainWnd::tr("the file is damaged")
            : VLPluginMainWnd::tr("the file or its folder cannot be written");
    }

} // namespace

void VLPluginMainWnd::saveSettings()
{
    if (d->manager == nullptr)
        return;
    QString file;
    QSettings::Status status = QSettings::NoError;
    QString refusal;
    {
        AutoQSettings store;
        refusal = store.refusal();
        VLWindowSettings state;
        state.frame = frameGeometry();
        state.maximized = isMaximized();
        state.highlightBackground = getParams().highlightBackground;
        if (d->loupe != nullptr) {
            state.viewfinderMode = int(d->loupe->loupeMode());
            state.loupeZoom = int(d->loupe->loupeZoom());
        }
        VL_WriteWindowSettings(store, state);
        writeNaviSettings(store);
        const QString failed = store.save();
        file = store.fileName();
        status = failed.isEmpty() ? store.status() : QSettings::AccessError;
    }
    VLPresetManager::storeCurrentGallery();
    // The host's background render and its descriptor read the application's persistent
    // settings: they must hold what the user accepted.
    bool written = status == QSettings::NoError;
    if (Settings* edited = d->manager->getSettings()) {
        // A tree without a store of its own (not implemented) has nothing to fail.
        const VLE_ERROR_CODE code = edited->write(true);
        written = written && (code == VLE_SUCCESS || code == VLE_NOT_IMPLEMENTED);
        VLPluginApp* app = VL_WindowApplication();
        if (app != nullptr && app->appSettings() != nullptr)
            app->appSettings()->copy(*edited);
    }
    // A store that is not used was told about (now, if not when the window opened).
    if (!refusal.isEmpty()) {
        tellStoreRefusal(refusal);
        return;
    }
    // This run renders what the user accepted either way; the next one would silently start
    // from older settings.
    // A save that failed noted which file and why: told here, not again when a window opens.
    if (!written) {
        QStringList lines = AutoQSettings::takeNotes();
        if (lines.isEmpty())
            lines << tr("The settings could not be saved to \u00AB%1\u00BB: %2.")
                         .arg(QDir::toNativeSeparators(file), storeProblem(status));
        ModalAsker::current().ask(QMessageBox::Warning, this, tr("Settings"),
            lines.join(QLatin1Char('\n'))
                + tr("\nThis run uses them; the next one starts from the settings saved before."),
            QMessageBox::Ok);
    }
}

void VLPluginMainWnd::readNaviSettings(QSettings& store)
{
    if (d->view == nullptr)
        return;
    const Params& p = getParams();
    d->view->setSplitMode(VLDibView::SplitMode(store.value(kSplitMode, p.splitMode).toInt()));
    d->view->setZoomQuality(store.value(kZoomQuality, p.zoomQuality).toInt());
}

void VLPluginMainWnd::writeNaviSettings(QSettings& store)
{
    if (d->view == nullptr)
        return;
    store.setValue(kSplitMode, int(d->view->splitMode()));
    store.setValue(kZoomQuality, d->view->zoomQuality());
}

VLPluginMainWnd::UrlOpener VLPluginMainWnd::setUrlOpener(UrlOpener opener)
{
    UrlOpener previous = std::move(urlOpener());
    urlOpener() = std::move(opener);
    return previous;
}

ToolBar_Tools* VLPluginMainWnd::createToolBar()
{
    d->toolBar = new ToolBar_Tools(Qt::Vertical, this);
    addToolBar(Qt::LeftToolBarArea, d->toolBar);
    return d->toolBar;
}

void VLPluginMainWnd::createViews()
{
    const Params& p = getParams();
    d->view = new VLImageNavigator(d->original, d->processed, this, true);
    d->loupe = new ImageLoupe(d->original, d->processed, this);
    // Hidden until a panel lays it out, rather than lying over the window's corner.
    d->loupe->hide();
    connect(d->view, &VLDibView::mouseMoved, d->loupe, &ImageLoupe::onMouseMoved);
    connect(d->loupe, &ImageLoupe::dibAreaChanged, d->view, &VLDibView::scrollToCenteredPosition);
    d->view->setScrollBarsVisible(false);
    d->view->setSplitMode(VLDibView::SplitMode(p.splitMode));
    d->view->setShadowEnabled(p.imageShadow != 0);
    d->view->setBackgroundImage(p.backgroundImage);
    d->view->setBackgroundColor(Qt::darkGray);
    d->view->setControlsBackgroundImage(p.controlsBackgroundImage);
    // Around the pictures the view shows the window's ground, light or dark as the
    // background-light switch has it.
    connect(this, &VLPluginMainWnd::bkgndColorUpdated, d->view, [this](bool highlighted) {
        const Params& record = getParams();
        d->view->setBackgroundColor(highlighted ? record.highlightColor : record.backgroundColor);
    });
    if (p.fitMode != 0)
        d->view->zoomFit(VLDibView::ZoomFitMode(p.fitMode), true);
    else
        d->view->zoomActual();

    connect(d->view, &VLDibView::dibAreaViewed, this, &VLPluginMainWnd::execute);
    connect(this, &VLPluginMainWnd::commandStarted, d->view, &VLDibView::updateToolButtons);
    connect(this, &VLPluginMainWnd::commandFinished, d->view, &VLDibView::updateToolButtons);
    connect(this, &VLPluginMainWnd::dibAreaUpdated, d->view, &VLDibView::updateDibArea,
        Qt::QueuedConnection);
    connect(this, &VLPluginMainWnd::dibAreaUpdated, d->loupe, &VLDibView::updateDibArea,
        Qt::QueuedConnection);
}

void VLPluginMainWnd::createProgressBar()
{
    d->progress = new QProgressBar(this);
    const int textHeight
        = QFontMetrics(d->progress->font()).boundingRect(QStringLiteral("100%")).height();
    const int height = std::max(textHeight, 10);
    d->progress->setMinimumHeight(height);
    d->progress->resize(d->progress->width(), height);
    connect(this, &VLPluginMainWnd::progressUpdated, d->progress, &QProgressBar::setValue);
    connect(this, &VLPluginMainWnd::progressRangeUpdated, d->progress, &QProgressBar::setRange);
    connect(this, &VLPluginMainWnd::progressReset, d->progress, &QProgressBar::reset);
    connect(this, &VLPluginMainWnd::progressUpdated, this, &VLPluginMainWnd::showHideProgress);
    connect(this, &VLPluginMainWnd::progressReset, this, &VLPluginMainWnd::showHideProgress);
    if (d->view != nullptr)
        d->view->setFitMarginBottom(d->progress->height() + 5);
    d->progress->hide();
}

void VLPluginMainWnd::showHideProgress()
{
    if (d->progress == nullptr)
        return;
    if (d->progress->value() <= 0) {
        d->progress->hide();
        return;
    }
    if (d->view != nullptr) {
        // The view may sit inside the central widget: its corner in the window's coordinates.
        const QPoint corner = d->view->mapTo(this, QPoint(0, 0));
        const int left = corner.x() + 4;
        const int right = corner.x() + d->view->width() - 5;
        const int top = corner.y() + d->view->height() - d->view->fitMarginBottom() + 4;
        const QRect geometry(left, top, right - left + 1, d->progress->height());
        if (geometry != d->progress->geometry())
            d->progress->setGeometry(geometry);
    }
    d->progress->show();
    d->progress->raise();
}

void VLPluginMainWnd::createSizeGrip()
{
    d->grip = new QSizeGrip(this);
    d->grip->resize(10, 10);
    // Shown and hidden with the window's state (hidden while maximised), as a status bar's.
    d->grip->setAttribute(Qt::WA_WState_ExplicitShowHide, false);
    QMetaObject::invokeMethod(d->grip, "_q_showIfNotHidden", Qt::DirectConnection);
}

QWidget* VLPluginMainWnd::createControls()
{
    d->controls = createControlsPanel();
    if (auto* panel = qobject_cast<BaseControlsDlg*>(d->controls))
        connect(panel, &BaseControlsDlg::controlsUpdated, this, &VLPluginMainWnd::submitAndExecute);
    return d->controls;
}

void VLPluginMainWnd::resizeEvent(QResizeEvent* event)
{
    VLPluginMainWndBase::resizeEvent(event);
    if (d->grip != nullptr)
        d->grip->move(width() - d->grip->width(), height() - d->grip->height());
    if (d->view != nullptr && d->progress != nullptr)
        showHideProgress();
}

void VLPluginMainWnd::execute()
{
    const std::unique_lock<QMutex> lock = tryLockWindow();
    if (!lock.owns_lock())
        return;
    launchPreview(false);
}

void VLPluginMainWnd::executeForced()
{
    const QMutexLocker lock(&windowMutex());
    launchPreview(true);
}

void VLPluginMainWnd::launchPreview(bool forced)
{
    if (d->manager == nullptr || d->view == nullptr)
        return;
    try {
        d->manager->launch(this, d->view, forced);
    } catch (...) {
        // The preview stays as it was; the user learns why it does not follow.
        reportProblem(Problem::Preview, tr("The preview could not be rendered"), currentProblem());
        return;
    }
    clearProblem(Problem::Preview);
}

void VLPluginMainWnd::submitAndExecute()
{
    bool submitted = false;
    {
        const std::unique_lock<QMutex> lock = tryLockWindow();
        if (!lock.owns_lock() || d->manager == nullptr || d->view == nullptr)
            return;
        try {
            getSettingsHistory().submitSettings();
            submitted = true;
            clearProblem(Problem::History);
            emit commandSettingsSubmitted();
        } catch (...) {
            reportProblem(
                Problem::History, tr("The change could not be submitted"), currentProblem());
        }
    }
    if (submitted)
        execute();
}

StyledTextWidget* VLPluginMainWnd::Private::statusLine(const QWidget* window)
{
    const auto* status = window->findChild<StatusFrame*>();
    return status != nullptr ? status->infoLabel() : nullptr;
}

void VLPluginMainWnd::reportProblem(Problem kind, const QString& what, const QString& why)
{
    const QString text = QStringLiteral("%1: %2.").arg(what, why);
    qCWarning(lcWindow).noquote() << text;
    StyledTextWidget* line = Private::statusLine(this);
    if (line == nullptr)
        return;
    if (d->problem == Problem::None)
        d->statusText = line->text();
    d->problem = kind;
    line->setText(QStringLiteral("  ") + text);
}

void VLPluginMainWnd::clearProblem(Problem kind)
{
    if (d->problem != kind)
        return;
    d->problem = Problem::None;
    if (StyledTextWidget* line = Private::statusLine(this))
        line->setText(d->statusText);
}

void VLPluginMainWnd::accept()
{
    // A change still waiting in a panel's timer is part of what the user accepts.
    const QList<BaseControlsDlg*> panels = findChildren<BaseControlsDlg*>();
    for (BaseControlsDlg* panel : panels)
        panel->flush();
    VLPluginApp* app = VL_WindowApplication();
    const Settings* edited = getSettings();
    const VLBaseCmdContext* context = d->manager != nullptr ? d->manager->getContext() : nullptr;
    if (app != nullptr && edited != nullptr && context != nullptr
        && !context->getSettings()->isEqual(*edited, true))
        app->setResultReady(false);

    setAccepted(true);
    bool ready = false;
    prepareDocumentForSaving(&ready);
    if (ready)
        close();
    else
        setAccepted(false);
}

void VLPluginMainWnd::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Y:
    case Qt::Key_Z: {
        if (event->modifiers() == Qt::ControlModifier) {
            SettingsHistory<Settings>& history = getSettingsHistory();
            const bool changed = event->key() == Qt::Key_Z
                ? history.canUndo() && history.undoSettings()
                : history.canRedo() && history.redoSettings();
            if (changed) {
                emit commandSettingsUpdated();
                execute();
            }
        }
        event->accept();
        return;
    }
    case Qt::Key_Escape:
        if (getParams().quitByEsc)
            reject();
        else if (d->manager != nullptr)
            // A render that is not running has nothing to abort.
            d->manager->abortCommand();
        event->accept();
        return;
    case Qt::Key_Return:
        accept();
        event->accept();
        return;
    default:
        VLPluginMainWndBase::keyPressEvent(event);
    }
}

void VLPluginMainWnd::closeEvent(QCloseEvent* event)
{
    if (isAccepted()) {
        // The user may still keep the window open from the presets' question.
        if (!VLPresetManager::savePresetsOnClose()) {
            setAccepted(false);
            event->ignore();
            return;
        }
        if (d->manager != nullptr)
            // A render that is not running has nothing to abort.
            d->manager->abortCommand();
        if (d->previews != nullptr)
            d->previews->stopPreviews();
        saveSettings();
        event->accept();
        return;
    }
    // The first close while the visible area renders only stops that render.
    if (d->manager != nullptr && d->manager->abortCommand()) {
        event->ignore();
        return;
    }
    if (!VLPresetManager::savePresetsOnClose()) {
        event->ignore();
        return;
    }
    event->accept();
}

void VLPluginMainWnd::showPreferencies() { VL_ShowPreferences(this); }

void VLPluginMainWnd::showAboutDlg()
{
    if (VLPluginApp* app = VL_WindowApplication())
        app->showAbout();
}

void VLPluginMainWnd::showWhatsThisInfo(QWidget* trigger, const QString& name)
{
    VL_ShowWhatsThisInfo(this, trigger, name);
}

void VLPluginMainWnd::showHelp()
{
    VLPluginApp* app = VL_WindowApplication();
    QString folder;
    if (app != nullptr) {
        if (const char* name = app->appPathValueName())
            folder = AutoQSettings().value(QString::fromLatin1(name), QString()).toString();
        if (folder.isEmpty()) {
            const QString module = takeWideText(app->moduleFolder());
            if (!module.isEmpty())
                folder = module + QLatin1Char('/');
        }
    }
    // The stored install folder may be written with or without its closing separator.
    QString base = QDir::fromNativeSeparators(folder);
    if (!base.isEmpty() && !base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    const QString index = base + QStringLiteral("help/index.htm");
    // A missing page is said here: the desktop's handler would start and show nothing, or an
    // error of its own.
    const bool present = !folder.isEmpty() && QFileInfo(index).isFile();
    if (present) {
        // A local-file address is "file:///" + the path on every system, also for paths that
        // begin with a slash.
        const QUrl url = QUrl::fromLocalFile(index);
        if (urlOpener() ? urlOpener()(url) : QDesktopServices::openUrl(url))
            return;
    }
    // Pages that are there but that nothing could show (no browser, no desktop handler) are
    // named, so that the user can open them by hand; reinstalling would not help.
    const QString text = present
        ? tr("The help could not be opened in a web browser.\nIts first page is %1.")
              .arg(QDir::toNativeSeparators(QFileInfo(index).absoluteFilePath()))
        : tr("Help files not found. Please reinstall the application to solve the problem.");
    ModalAsker::current().ask(QMessageBox::Warning, this, tr("Error"), text, QMessageBox::Ok);
}

bool VLPluginMainWnd::onStart(ProgressWatch*)
{
    if (VLPluginApp* app = VL_WindowApplication())
        app->setResultReady(false);
    emit commandStarted();
    emit progressReset();
    return true;
}

bool VLPluginMainWnd::onRange(int32_t total)
{
    emit progressRangeUpdated(0, total);
    return true;
}

bool VLPluginMainWnd::onProgress(int32_t value)
{
    emit progressUpdated(value);
    return true;
}

bool VLPluginMainWnd::onArea(const Rect& area)
{
    if (d->processed == nullptr)
        return true;
    const QRect rect(area.left(), area.top(), area.width(), area.height());
    d->processed->updateLayer(d->processed->activeIndex(), rect);
    emit dibAreaUpdated(rect, true);
    return true;
}

void VLPluginMainWnd::onFinish(VLE_ERROR_CODE result, uint32_t)
{
    if (result != VLE_SUCCESS) {
        emit commandFinished(false);
    } else {
        VLPluginApp* app = VL_WindowApplication();
        const DIBitmap* destination = d->destination;
        // The valid area is inclusive, the bitmap's rectangle exclusive: compare extents.
        bool whole = false;
        if (d->manager != nullptr && destination != nullptr) {
            const QRect valid = d->manager->validArea();
            const Rect all = destination->getDibRect();
            whole = valid.left() == all.left() && valid.top() == all.top()
                && valid.width() == all.width() && valid.height() == all.height();
        }
        if (app != nullptr)
            app->setResultReady(whole);
        if (whole)
            emit commandFinished(true);
    }
    emit progressReset();
}

} // namespace VL
