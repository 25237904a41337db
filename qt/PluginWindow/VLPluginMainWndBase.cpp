#include "VLPluginMainWndBase.h"

#include "VLBaseApp.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleFactory>
#include <QTextEdit>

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
    // Qt paints every widget again whose palette differs between the active and the inactive
    // group. The style's groups differ in the links' colours alone, which only rich text draws:
    // every other widget looks the same in both states, and its repaint (the whole window's)
    // is held back while the change is handed down.
    QList<QWidget*> held;
    QList<QWidget*> widgets = findChildren<QWidget*>();
    widgets.append(this);
    for (QWidget* widget : std::as_const(widgets)) {
        if (widget->window() == this && widget->updatesEnabled()
            && !VL_ActivationChangesLook(widget)) {
            widget->setAttribute(Qt::WA_UpdatesDisabled, true);
            held.append(widget);
        }
    }
    // Qt's handler marks the window before its children: the window is opaque, so the widgets
    // that repaint would be painted once with the window and again for their own marks. The
    // window hands the change to its children first and marks itself last.
    for (QObject* child : children())
        if (auto* widget = qobject_cast<QWidget*>(child);
            widget != nullptr && widget->isVisible() && !widget->isWindow())
            QCoreApplication::sendEvent(widget, event);
    if (isVisible() && !palette().isEqual(QPalette::Active, QPalette::Inactive))
        update();
    for (QWidget* widget : std::as_const(held))
        widget->setAttribute(Qt::WA_UpdatesDisabled, false);
    return true;
}

bool VL_ActivationChangesLook(const QWidget* widget)
{
    const QPalette& palette = widget->palette();
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
        const auto colorRole = QPalette::ColorRole(role);
        if (colorRole == QPalette::Link || colorRole == QPalette::LinkVisited
            || colorRole == QPalette::NoRole)
            continue;
        if (palette.brush(QPalette::Active, colorRole)
            != palette.brush(QPalette::Inactive, colorRole))
            return true;
    }
    if (palette.brush(QPalette::Active, QPalette::Link)
            == palette.brush(QPalette::Inactive, QPalette::Link)
        && palette.brush(QPalette::Active, QPalette::LinkVisited)
            == palette.brush(QPalette::Inactive, QPalette::LinkVisited))
        return false;
    // Only the links' colours differ: rich text draws them, in a label or a text view (whose
    // viewport paints it).
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return label->textFormat() == Qt::RichText
            || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
    const QWidget* view = widget->parentWidget() != nullptr
            && qobject_cast<const QAbstractScrollArea*>(widget->parentWidget()) != nullptr
        ? widget->parentWidget()
        : widget;
    return qobject_cast<const QTextEdit*>(view) != nullptr
        || qobject_cast<const QPlainTextEdit*>(view) != nullptr;
}

bool VLPluginMainWndBase::isCommandRunning() const { return false; }
bool VLPluginMainWndBase::isBusy() const { return isCommandRunning(); }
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
    if (const std::unique_lock<QMutex> lock = tryLockWindow(); lock.owns_lock())
        m_history.setSuspended(true);
}

void VLPluginMainWndBase::resumeSettingsHistory()
{
    if (const std::unique_lock<QMutex> lock = tryLockWindow(); lock.owns_lock())
        m_history.setSuspended(false);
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
    // Under a style sheet the palette's ground is not what paints the window: it is painted
    // again from the record.
    update();
    emit bkgndColorUpdated(highlighted);
}

void VLPluginMainWndBase::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setClipRegion(event->region());
    painter.fillRect(rect(),
        m_params.highlightBackground ? m_params.highlightColor : m_params.backgroundColor);
}

void VLPluginMainWndBase::updateGridTile()
{
    m_checker.setTile(m_params.checkerSize, m_params.checkerColor1, m_params.checkerColor2);
    m_smallChecker.setTile(m_params.smallCheckerSize, m_params.checkerColor1,
        m_params.checkerColor2);
    // Every view of the window paints its checker again (a pop-up paints anew when shown).
    update();
}

void VLPluginMainWndBase::onStyleSheetChanged(const QString& name)
{
    updateBackgroundColor(m_params.highlightBackground);
    m_params.makerStyle = name == QLatin1String("Vantorel");
    emit styleChanged(m_params.makerStyle);
}

} // namespace VL
