#include "AutoQSettings.h"

#include "UserFile.h"
#include "UserFileWriter.h"
#include "VLApplication.h"
#include "VLBaseApp.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QRandomGenerator>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <utility>

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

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
    /// stores, and the saves, and guards the notes.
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

    QString trStore(const char* text)
    {
        return QCoreApplication::translate("VL::AutoQSettings", text);
    }

    /// A name beside `target` that nothing holds, made by `make` (a link, say), which fails
    /// with EEXIST when the name is taken; empty when no name could be made.
    template <typename Make>
    QByteArray madeBeside(const QByteArray& target, const char* kind, Make make)
    {
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QByteArray name
                = target + kind + QByteArray::number(QRandomGenerator::global()->generate(), 36);
            if (make(name))
                return name;
            if (errno != EEXIST)
                break;
        }
        return QByteArray();
    }

    /// Whether a value read back from a settings file is the value the store holds: the file
    /// holds numbers as text, and a one-item list as its item.
    bool sameStoredValue(const QVariant& held, const QVariant& read)
    {
        if (held == read)
            return true;
        const int type = held.typeId();
        if (type == QMetaType::Double || type == QMetaType::Float) {
            bool ok = false;
            const double value = read.toString().toDouble(&ok);
            return ok
                && (type == QMetaType::Float ? float(value) == held.toFloat()
                                             : value == held.toDouble());
        }
        return held.toString() == read.toString();
    }

    /// Keeps the file that a QSettings sync may replace, so that a sync whose file did not
    /// reach the disk whole puts the old file back. QSaveFile, which QSettings writes through,
    /// reports success when only its last flush fails (a full disk): the file is then short or
    /// empty. The old file is kept as a second name of itself (a link, which takes no space);
    /// where the file system has none, its bytes are kept.
    class StoreWriteGuard {
    public:
        explicit StoreWriteGuard(const QString& file)
            : m_file(file)
        {
            const QFileInfo info(file);
            m_target = QFile::encodeName(
                info.exists() ? info.canonicalFilePath() : info.absoluteFilePath());
            m_existed = ::stat(m_target.constData(), &m_before) == 0 && S_ISREG(m_before.st_mode);
            if (!m_existed)
                return;
            m_kept = madeBeside(m_target, ".kept-", [this](const QByteArray& name) {
                return ::link(m_target.constData(), name.constData()) == 0;
            });
            if (m_kept.isEmpty())
                m_haveBytes = readUserFile(file, m_bytes).isEmpty();
        }
        ~StoreWriteGuard()
        {
            if (!m_kept.isEmpty())
                ::unlink(m_kept.constData());
        }
        StoreWriteGuard(const StoreWriteGuard&) = delete;
        StoreWriteGuard& operator=(const StoreWriteGuard&) = delete;

        /// After the sync of a store of the file, whose status is `status`: empty when the
        /// file holds what the store holds, or why not, with the old file back.
        QString finish(QSettings::Status status, QSettings::Format format)
        {
            struct stat after { };
            const bool exists = ::stat(m_target.constData(), &after) == 0;
            const bool replaced = exists
                && (!m_existed || after.st_ino != m_before.st_ino
                    || after.st_dev != m_before.st_dev);
            if (status != QSettings::AccessError && (!replaced || readsBack(format)))
                return QString();
            const QString why = notWritten();
            if (replaced && m_existed && !m_kept.isEmpty()) {
                if (::rename(m_kept.constData(), m_target.constData()) == 0)
                    m_kept.clear();
            } else if (replaced && m_existed && m_haveBytes) {
                (void)writeUserFile(m_file, m_bytes);
            } else if (replaced) {
                ::unlink(m_target.constData());
            }
            return why;
        }

    private:
        /// Whether the file, read afresh, holds the keys and values that the stores of its
        /// name hold (what the sync meant to write).
        bool readsBack(QSettings::Format format) const
        {
            // QSettings shares what it read of a file among the objects of its name: the file
            // is read afresh under a second name.
            const QByteArray second = madeBeside(m_target, ".check-", [this](const QByteArray& n) {
                return ::link(m_target.constData(), n.constData()) == 0;
            });
            if (second.isEmpty())
                return QFileInfo(m_file).size() > 0;
            bool same = false;
            {
                const QSettings intended(m_file, format);
                const QSettings written(QFile::decodeName(second), format);
                QStringList keys = intended.allKeys();
                QStringList read = written.allKeys();
                std::sort(keys.begin(), keys.end());
                std::sort(read.begin(), read.end());
                same = written.status() == QSettings::NoError && keys == read
                    && std::all_of(keys.cbegin(), keys.cend(), [&](const QString& key) {
                           return sameStoredValue(intended.value(key), written.value(key));
                       });
            }
            ::unlink(second.constData());
            return same;
        }

        QString notWritten() const
        {
            struct statvfs disk { };
            const QByteArray folder
                = QFile::encodeName(QFileInfo(QFile::decodeName(m_target)).path());
            if (::statvfs(folder.constData(), &disk) == 0 && disk.f_bavail == 0)
                return trStore("There is no space left on the disk.");
            return trStore("It could not be written completely.");
        }

        QString m_file;
        QByteArray m_target; ///< the file at the end of the links
        struct stat m_before { };
        bool m_existed = false;
        QByteArray m_kept; ///< the old file's second name
        QByteArray m_bytes; ///< the old file's bytes, where there is no second name
        bool m_haveBytes = false;
    };

    /// The note of a save of `file` that failed for `why`.
    QString saveFailure(const QString& file, const QString& why)
    {
        return trStore("The settings could not be saved to \u00ab%1\u00bb: %2 The file keeps the "
                       "settings saved before.")
            .arg(QDir::toNativeSeparators(file), why);
    }

    /// Whether `store` keeps its keys in a file that QSettings writes as text.
    bool writesTextFile(const QSettings& store)
    {
        return store.format() == QSettings::NativeFormat || store.format() == QSettings::IniFormat;
    }

} // namespace

QString AutoQSettings::saveStore(QSettings& store)
{
    if (!writesTextFile(store)) {
        store.sync();
        return QString();
    }
    const QString file = store.fileName();
    QString why;
    {
        // One save at a time: a save that puts its old file back must not undo another's.
        const QMutexLocker lock(&storeMutex());
        StoreWriteGuard guard(file);
        store.sync();
        why = guard.finish(store.status(), store.format());
    }
    if (!why.isEmpty())
        noteProblem(saveFailure(file, why));
    return why;
}

QString AutoQSettings::save() { return m_refusal.isEmpty() ? saveStore(*this) : QString(); }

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
    QString failed;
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
        // A save that failed left its keys pending, and QSettings writes them again when a
        // store of the file opens: that write is kept from costing the file as well.
        std::optional<StoreWriteGuard> guard(std::in_place, file);
        QSettings own(file, QSettings::defaultFormat());
        (void)own.allKeys();
        if (const QString why = guard->finish(own.status(), own.format()); !why.isEmpty())
            failed = saveFailure(file, why);
        guard.reset();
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
    if (!failed.isEmpty())
        noteProblem(failed);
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
    (void)save();
}

} // namespace VL
