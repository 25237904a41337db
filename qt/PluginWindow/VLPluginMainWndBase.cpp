#include "VLPluginMainWndBase.h"

#include "VLBaseApp.h"

#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleFactory>

namespace VL {

namespace {

    VLPluginMainWndBase* g_current = nullptr;

    QString appText(const char* text) { return text ? QString::fromLocal8Bit(text) : QString(); }

} // namespace

VLPluginMainWndBase::VLPluginMainWndBase(const Params& params, QWidget* parent)
    : QMainWindow(parent)
    , m_params(params)
    , m_checker(params.checkerSize, params.checkerColor1, params.checkerColor2)
    , m_smallChecker(params.smallCheckerSize, params.checkerColor1, params.checkerColor2)
{
    g_current = this;
}

VLPluginMainWndBase::~VLPluginMainWndBase()
{
    if (g_current == this)
        g_current = nullptr;
}

VLPluginMainWndBase* VLPluginMainWndBase::instance() { return g_current; }

Settings* VLPluginMainWndBase::getSettings() const { return nullptr; }
bool VLPluginMainWndBase::event(QEvent* event)
{
    if (event->type() != QEvent::WindowActivate && event->type() != QEvent::WindowDeactivate)
        return QMainWindow::event(event);
    // The palette's groups differ, so an activation change paints every widget again. Qt's
    // handler marks the window before its children; the window is opaque, so the repaint would
    // paint it with all its children on its own and then once more for the children's marks.
    // Marked after its children, the window joins their region and each widget paints once.
    for (QObject* child : children())
        if (auto* widget = qobject_cast<QWidget*>(child);
            widget != nullptr && widget->isVisible() && !widget->isWindow())
            QCoreApplication::sendEvent(widget, event);
    if (isVisible() && !palette().isEqual(QPalette::Active, QPalette::Inactive))
        update();
    return true;
}

bool VLPluginMainWndBase::isCommandRunning() const { return false; }
VLDibView* VLPluginMainWndBase::getView() const { return nullptr; }
ImageLoupe* VLPluginMainWndBase::getLoupe() const { return nullptr; }
ToolBar_Tools* VLPluginMainWndBase::getToolBar() const { return nullptr; }
CmdExecutionManager* VLPluginMainWndBase::getExecutionManager() const { return nullptr; }
RealTimePreviewManager* VLPluginMainWndBase::getPreviewManager() const { return nullptr; }

void VLPluginMainWndBase::presetsFolder(QString& out, bool) const
{
    // The per-user application data ($XDG_DATA_HOME, else ~/.local/share, on Linux).
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    Application* app = appInstance();
    out = QDir::toNativeSeparators(data + QLatin1Char('/') + appText(app->getApplicationName())
        + QLatin1Char('/') + appText(app->getVersion(false)) + QStringLiteral("/Presets/"));
}

QString VLPluginMainWndBase::preferencesLabel() const { return tr("Preferences"); }
PreferencePageList VLPluginMainWndBase::preferencePages() { return {}; }
bool VLPluginMainWndBase::isNoviceModeEnabled() const { return false; }

void VLPluginMainWndBase::suspendSettingsHistory()
{
    if (!m_mutex.tryLock())
        return;
    m_history.setSuspended(true);
    m_mutex.unlock();
}

void VLPluginMainWndBase::resumeSettingsHistory()
{
    if (!m_mutex.tryLock())
        return;
    m_history.setSuspended(false);
    m_mutex.unlock();
}

void VLPluginMainWndBase::accept()
{
    m_accepted = true;
    bool ready = false;
    prepareDocumentForSaving(&ready);
    if (ready)
        close();
}

void VLPluginMainWndBase::reject()
{
    m_accepted = false;
    close();
}

// Without the window's machinery there is nothing to render, show or help with.
void VLPluginMainWndBase::execute() {}
void VLPluginMainWndBase::executeForced() {}
void VLPluginMainWndBase::submitAndExecute() {}
void VLPluginMainWndBase::showPreferencies() {}
void VLPluginMainWndBase::showHelp() {}
void VLPluginMainWndBase::showAboutDlg() {}
void VLPluginMainWndBase::showHideProgress() {}
void VLPluginMainWndBase::enableNoviceMode(bool) {}
void VLPluginMainWndBase::showWhatsThisInfo(QWidget*, const QString&) {}
void VLPluginMainWndBase::prepareDocumentForSaving(bool*) {}

void VLPluginMainWndBase::changeStyle(const QString& name)
{
    if (QStyle* style = QStyleFactory::create(name)) {
        QApplication::setStyle(style);
        QApplication::setPalette(style->standardPalette());
    }
}

void VLPluginMainWndBase::updateBackgroundColor(bool highlighted)
{
    m_params.highlightBackground = highlighted;
    QPalette p = palette();
    p.setBrush(QPalette::Window, highlighted ? m_params.highlightColor : m_params.backgroundColor);
    setPalette(p);
    emit bkgndColorUpdated(highlighted);
}

void VLPluginMainWndBase::updateGridTile()
{
    m_checker.setTile(m_params.checkerSize, m_params.checkerColor1, m_params.checkerColor2);
    m_smallChecker.setTile(m_params.smallCheckerSize, m_params.checkerColor1,
        m_params.checkerColor2);
}

void VLPluginMainWndBase::onStyleSheetChanged(const QString& name)
{
    updateBackgroundColor(m_params.highlightBackground);
    m_params.makerStyle = name == QLatin1String("Vantorel");
    emit styleChanged(m_params.makerStyle);
}

} // namespace VL
