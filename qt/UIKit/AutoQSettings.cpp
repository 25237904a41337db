#include "AutoQSettings.h"

#include "UserFile.h"
#include "VLApplication.h"
#include "VLBaseApp.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace VL {

namespace {

    QString appText(const char* text) { return text ? QString::fromLocal8Bit(text) : QString(); }

    bool readNothing(QIODevice&, QSettings::SettingsMap&) { return true; }
    bool writeNothing(QIODevice&, const QSettings::SettingsMap&) { return false; }

    /// The format of a refused store: its files would sit in the read-only resource tree,
    /// where none exists and none can be made, so that it reads nothing and writes nothing
    /// (what is set stays in memory for the object's life).
    QSettings::Format refusedFormat()
    {
        static const QSettings::Format format = [] {
            const QSettings::Format f = QSettings::registerFormat(
                QStringLiteral("conf"), readNothing, writeNothing, Qt::CaseSensitive);
            for (const QSettings::Scope scope : { QSettings::UserScope, QSettings::SystemScope })
                QSettings::setPath(f, scope, QStringLiteral(":/vl-refused-settings"));
            return f;
        }();
        return format;
    }

    /// The folder QSettings keeps the stores of `scope` in (test programs move it with
    /// QSettings::setPath, which has no getter), and its files' extension: those of a store
    /// named so that none of its files exists, which therefore opens nothing.
    QString storeFolder(QSettings::Scope scope, QString& extension)
    {
        const QString probe = QStringLiteral("\x01vl-settings-folder-probe");
        const QString file = QSettings(QSettings::defaultFormat(), scope, probe, probe).fileName();
        extension = QLatin1Char('.') + QFileInfo(file).suffix();
        return QFileInfo(QFileInfo(file).path()).path();
    }

} // namespace

QString AutoQSettings::storeRefusal(
    Scope scope, const QString& organization, const QString& application)
{
    // The files QSettings reads, in its order: the application's and the organisation's in
    // the scope, then, for the user's scope, the system-wide ones.
    QStringList folders;
    QString extension;
    folders.append(storeFolder(scope, extension));
    if (scope == UserScope) {
        QString systemExtension;
        folders.append(storeFolder(SystemScope, systemExtension));
    }
    QStringList files;
    for (const QString& folder : std::as_const(folders)) {
        const QDir dir(folder);
        if (!application.isEmpty())
            files.append(dir.filePath(organization + QLatin1Char('/') + application + extension));
        files.append(dir.filePath(organization + extension));
    }
    for (const QString& file : std::as_const(files)) {
        // A missing file (or a link to none) is what a first run finds: QSettings reads
        // nothing from it, and makes it when it writes.
        if (!QFileInfo::exists(file))
            continue;
        const QString why = userFileRefusal(file, kMaxUserDocumentBytes);
        if (why.isEmpty())
            continue;
        return QStringLiteral("\u00ab%1\u00bb: %2").arg(QDir::toNativeSeparators(file), why);
    }
    return QString();
}

AutoQSettings::AutoQSettings()
    : AutoQSettings(*appInstance())
{
}

AutoQSettings::AutoQSettings(Application& app)
    : AutoQSettings(app,
        storeRefusal(
            UserScope, appText(app.getOrganizationName()), appText(app.getApplicationName())))
{
}

AutoQSettings::AutoQSettings(Application& app, const QString& refusal)
    : QSettings(refusal.isEmpty() ? QSettings::defaultFormat() : refusedFormat(), UserScope,
        appText(app.getOrganizationName()), appText(app.getApplicationName()))
    , m_refusal(refusal)
{
    const QString version = appText(app.getVersion(false));
    if (!version.isEmpty()) {
        beginGroup(version);
        m_inVersionGroup = true;
    }
}

AutoQSettings::~AutoQSettings()
{
    if (m_inVersionGroup)
        endGroup();
}

} // namespace VL
