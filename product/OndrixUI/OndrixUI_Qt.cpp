#include "OndrixUI_Qt.h"

#include "OndrixMainWnd.h"
#include "VLApplication.h"
#include "VLPluginMainWndParams.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

namespace VL {

namespace {

    QString appText(const char* text) { return text ? QString::fromUtf8(text) : QString(); }

} // namespace

OndrixUI_Qt& OndrixUI_Qt::instance()
{
    static OndrixUI_Qt ui;
    return ui;
}

VLPluginMainWndBase* OndrixUI_Qt::createMainWindow(
    const VLPluginMainWndParams& params, QWidget* parent)
{
    // TODO: the window icon (":/images/ox_icon@16.png" to "@64.png") comes with the
    // product's resources, which are not built yet.
    return new OndrixMainWnd(params, parent);
}

QDialog* OndrixUI_Qt::createAboutDialog(QWidget* parent)
{
    // TODO: the product's About window (banner, large version label) replaces this plain
    // dialog once the framework's About dialog exists.
    Application* app = VL_GetApplication();
    const QString name = app ? appText(app->getApplicationName()) : QString();
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("aboutDialog"));
    dialog->setWindowTitle(QObject::tr("About %1").arg(name));
    auto* layout = new QVBoxLayout(dialog);
    auto* title = new QLabel(QStringLiteral("<b>%1</b> %2")
                                 .arg(name.toHtmlEscaped(),
                                     app ? appText(app->getVersion(true)).toHtmlEscaped()
                                         : QString()),
        dialog);
    layout->addWidget(title);
    layout->addWidget(new QLabel(app ? appText(app->getLegalNotice()) : QString(), dialog));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    layout->addWidget(buttons);
    return dialog;
}

int OndrixUI_Qt::adjustMainWndParams(VLPluginMainWndParams& params)
{
    params.updateDelay = 500;
    params.saveGalleriesAutomatically = true;
    params.splitMode = 1;
    params.fitMode = 1;
    params.viewfinderMode = 0;
    return 0;
}

} // namespace VL
