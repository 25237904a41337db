#include "AutoQSettings.h"

#include "UserFile.h"
#include "VLApplication.h"
#include "VLBaseApp.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

#include <utility>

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

    /// Serialises the check and the renaming of a store's file between the threads that open
    /// stores, and guards the notes.
    QMutex& storeMutex()
    {
        static QMutex mutex;
        return mutex;
    }

    QStringList& pendingNotes()
    {
        static QStringList notes;
        return notes;
    }

    /// A free name beside `file` for its unreadable content.
    QString asideName(const QString& file)
    {
        const QString base = file + QStringLiteral(".unreadable");
        QString name = base;
        for (int i = 2; QFileInfo::exists(name) || QFileInfo(name).isSymLink(); ++i)
            name = base + QLatin1Char('-') + QString::number(i);
        return name;
    }

} // namespace

void AutoQSettings::noteProblem(const QString& note)
{
    const QMutexLocker lock(&storeMutex());
    if (!pendingNotes().contains(note))
        pendingNotes().append(note);
}

QStringList AutoQSettings::takeNotes()
{
    const QMutexLocker lock(&storeMutex());
    return std::exchange(pendingNotes(), {});
}

QString AutoQSettings::prepareStore(Scope scope, const QString& organization,
    const QString& application, std::unique_ptr<QSettings>& opened)
{
    opened.reset();
    QString refusal = storeRefusal(scope, organization, application);
    if (!refusal.isEmpty())
        return refusal;
    QString note;
    {
        const QMutexLocker lock(&storeMutex());
        // QSettings parses a file's groups on their first use and tells a format error only
        // then: the store's own file is parsed whole here, once, and kept open while the store
        // opens, which shares what was read.
        QString extension;
        const QString folder = storeFolder(scope, extension);
        const QString file = QDir(folder).filePath(application.isEmpty()
                ? organization + extension
                : organization + QLatin1Char('/') + application + extension);
        QSettings own(file, QSettings::defaultFormat());
        (void)own.allKeys();
        if (own.status() == FormatError) {
            const QString aside = asideName(file);
            if (QFile::rename(file, aside)) {
                note = QCoreApplication::translate("VL::AutoQSettings",
                    "The settings file \u00ab%1\u00bb could not be read (it is damaged or not a "
                    "settings file): it is kept as \u00ab%2\u00bb, and the settings start from "
                    "their defaults.")
                           .arg(QDir::toNativeSeparators(file), QDir::toNativeSeparators(aside));
            }
        }
        opened = std::make_unique<QSettings>(
            QSettings::defaultFormat(), scope, organization, application);
    }
    if (!note.isEmpty())
        noteProblem(note);
    return QString();
}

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
    : AutoQSettings(app, prepare(app))
{
}

AutoQSettings::Prepared AutoQSettings::prepare(Application& app)
{
    Prepared prepared;
    prepared.refusal = prepareStore(UserScope, appText(app.getOrganizationName()),
        appText(app.getApplicationName()), prepared.opened);
    return prepared;
}

AutoQSettings::AutoQSettings(Application& app, const Prepared& prepared)
    : QSettings(prepared.refusal.isEmpty() ? QSettings::defaultFormat() : refusedFormat(),
        UserScope, appText(app.getOrganizationName()), appText(app.getApplicationName()))
    , m_refusal(prepared.refusal)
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
