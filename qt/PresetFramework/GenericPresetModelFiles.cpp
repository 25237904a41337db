// The file side of GenericPresetModel: loading a folder, the built-in presets, saving and
// the import of a single file.

#include "GenericPresetModel.h"

#include "AutoPopupNotifier.h"
#include "GenericPreset.h"
#include "ModalAsker.h"
#include "PresetXml_p.h"
#include "UserFile.h"
#include "UserFileWriter.h"
#include "VLPluginMainWndBase.h"
#include "VLPresetManager.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QWidget>

#include <exception>
#include <memory>
#include <utility>

namespace VL {

namespace {

    /// The files of the folder whose names end in the extension (any case), as listed.
    /// Unreadable files are listed too, pipes, sockets, devices and broken links among them,
    /// so that loading can say that it skipped them and why.
    QStringList filesWithExtension(const QString& folder, const QString& extension)
    {
        if (folder.isEmpty() || extension.isEmpty())
            return {};
        return QDir(folder).entryList({ QLatin1Char('*') + extension },
            QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
    }

    /// The largest file of the kind that is read: a native pattern's own header bounds what
    /// is read of it (they reach gigabytes); every other kind is a small document.
    qint64 fileLimit(int kind)
    {
        return kind == PresetKindPattern ? kUnlimitedUserFileBytes : kMaxUserDocumentBytes;
    }

    /// The paths of `names` in `folder`.
    QStringList pathsIn(const QString& folder, const QStringList& names)
    {
        const QDir dir(folder);
        QStringList paths;
        for (const QString& name : names)
            paths.append(dir.filePath(name));
        return paths;
    }

    QString trFiles(const char* text)
    {
        return QCoreApplication::translate("VL::GenericPresetModel", text);
    }

    /// What keeps a folder from holding presets: the folder to name (the folder itself, or
    /// a file standing where one of the folders above it belongs) and why, translated. Empty
    /// when it is a folder that can be read; whether it can be written shows when the
    /// built-ins are copied into it.
    struct FolderProblem {
        QString folder;
        QString reason;
    };
    FolderProblem unusableFolder(const QString& folder)
    {
        const QString inTheWay = trFiles("a file stands where the folder belongs");
        const QFileInfo info(QDir::cleanPath(QDir::fromNativeSeparators(folder)));
        if (info.exists()) {
            if (!info.isDir())
                return { folder, inTheWay };
            if (!info.isReadable() || !info.isExecutable())
                return { folder, trFiles("the folder cannot be read") };
            return {};
        }
        // The folder is missing because it could not be made: say what stood in the way.
        QFileInfo ancestor(info.absolutePath());
        while (!ancestor.exists() && !ancestor.isRoot())
            ancestor = QFileInfo(ancestor.absolutePath());
        const QString where = QDir::toNativeSeparators(ancestor.absoluteFilePath());
        if (!ancestor.isDir())
            return { where, inTheWay };
        if (!ancestor.isWritable())
            return { folder, trFiles("it cannot be made, \u00ab%1\u00bb is read-only").arg(where) };
        return { folder, trFiles("it cannot be made") };
    }

    /// Whether the two files hold the same bytes; a file that cannot be read (or is larger
    /// than any preset) counts as equal, so that nothing is replaced by what cannot be copied.
    bool sameBytes(const QString& targetPath, const QString& sourcePath)
    {
        QByteArray target;
        QByteArray source;
        if (!readUserFile(targetPath, target).isEmpty()
            || !readUserFile(sourcePath, source).isEmpty())
            return true;
        return target == source;
    }

    /// Writes the source's bytes to the target through a temporary file, so that a failure
    /// leaves no half-written preset behind. Why the target was not written; empty when it
    /// was, or when the source cannot be read.
    QString copyBytes(const QString& sourcePath, const QString& targetPath)
    {
        QByteArray bytes;
        if (!readUserFile(sourcePath, bytes).isEmpty())
            return QString();
        return writeUserFile(targetPath, bytes);
    }

    /// The file in a user folder that lists the built-ins still to be copied into it, one
    /// file name a line: written before the first copy, rewritten with those that could not
    /// be copied, removed once all are there. Hidden, and without a kind's extension, it is
    /// never read as a preset. Without it nothing is copied into a folder that holds files,
    /// so a built-in the user removed stays removed.
    const QString kPendingBuiltIns = QStringLiteral(".builtins-pending");

    /// The largest pending list read: a name a line, for the few built-ins there are.
    constexpr qint64 kMaxPendingListBytes = 1024 * 1024;

    /// Writes the names, or removes the list when there are none; why it could not, or empty.
    QString writePendingList(const QString& path, const QStringList& names)
    {
        if (names.isEmpty()) {
            QFile list(path);
            return !list.exists() || list.remove() ? QString() : list.errorString();
        }
        return writeUserFile(path, names.join(QLatin1Char('\n')).toUtf8() + '\n');
    }

    /// The names a pending list holds, or why it cannot be read: it passes the gate of every
    /// user file, so that a pipe or a device there costs no hang and no endless read.
    QString readPendingList(const QString& path, QStringList& names)
    {
        names.clear();
        QByteArray bytes;
        if (QString why = readUserFile(path, bytes, kMaxPendingListBytes); !why.isEmpty())
            return why;
        for (const QByteArray& line : bytes.split('\n')) {
            if (!line.isEmpty())
                names.append(QString::fromUtf8(line));
        }
        return QString();
    }

    /// The folder problem of a folder the built-ins could not be copied into for `failure`.
    QString installFailureText(const QString& failure)
    {
        return GenericPresetModel::tr("the built-in presets cannot be copied into it (%1)")
            .arg(failure);
    }

} // namespace

void GenericPresetModel::reportInstallFailure(const QString& folder)
{
    const QString failure = std::exchange(m_installFailure, QString());
    if (failure.isEmpty() || !m_loadReport.folderProblem.isEmpty())
        return;
    m_loadReport.folder = folder;
    m_loadReport.folderProblem = installFailureText(failure);
}

QString GenericPresetModel::userFolder() const
{
    return VLPresetManager::userFolder(VLPresetManager::kindOfModel(this), false);
}

QString GenericPresetModel::fileNameWithExtension(const GenericPreset* p) const
{
    QString name = fileNameOf(p);
    name.remove(QLatin1Char('/'));
    name.remove(QLatin1Char('\\'));
    return name + VLPresetManager::fileExtension(VLPresetManager::kindOfModel(this));
}

void GenericPresetModel::load()
{
    const QString folder = userFolder();
    if (folder.isEmpty())
        return;
    m_loading = true;
    m_installFailure.clear();
    try {
        load(folder, true);
        FolderProblem problem = unusableFolder(folder);
        if (problem.reason.isEmpty() && !m_installFailure.isEmpty())
            problem = { folder, installFailureText(m_installFailure) };
        if (!problem.reason.isEmpty()) {
            m_loadReport.folder = problem.folder;
            m_loadReport.folderProblem = problem.reason;
            // The built-in galleries never vanish: they are shown from the resources, and
            // nothing may change them, as nothing could be stored. (Palettes, whose colour
            // lists change in place, keep an empty list.)
            if (rowCount() == 0 && VLPresetManager::kindOfModel(this) == PresetKindGallery) {
                load(VLPresetManager::resourceFolder(PresetKindGallery), false);
                m_loadReport.builtInsShown = rowCount() > 0;
                m_readOnly = m_loadReport.builtInsShown;
            }
        }
    } catch (const std::exception&) {
        // A folder that cannot be read leaves what was read so far.
    }
    m_loading = false;
}

void GenericPresetModel::load(const QString& folder, bool installIfEmpty)
{
    const QString extension = VLPresetManager::fileExtension(VLPresetManager::kindOfModel(this));
    QStringList names = filesWithExtension(folder, extension);
    if (installIfEmpty && !folder.isEmpty() && !extension.isEmpty()) {
        const QString pending = QDir(folder).filePath(kPendingBuiltIns);
        if (names.isEmpty() || QFileInfo::exists(pending)) {
            installPendingBuiltIns(folder, names.isEmpty());
            names = filesWithExtension(folder, extension);
        }
    }
    const QDir dir(folder);
    // Galleries, read when the window opens, are parsed first: by the window's read ahead
    // when it has one, else on the helper threads. Each preset is then made from its document
    // here, in the folder's order.
    std::vector<PresetXml::ParsedFile> parsed;
    PresetXml::ParseAhead* ahead = nullptr;
    if (VLPresetManager::kindOfModel(this) == PresetKindGallery) {
        const QStringList paths = pathsIn(folder, names);
        ahead = VLPresetManager::readingAhead(PresetKindGallery);
        parsed = ahead != nullptr ? ahead->take(paths) : PresetXml::parseFiles(paths);
    }
    const qint64 limit = fileLimit(VLPresetManager::kindOfModel(this));
    for (qsizetype i = 0; i < names.size(); ++i) {
        UserFile file(dir.filePath(names.at(i)));
        QString reason = openUserFile(file, limit);
        if (reason.isEmpty()) {
            m_parsedDevice = &file;
            m_parsedAhead = size_t(i) < parsed.size() ? &parsed[size_t(i)] : nullptr;
            readPreset(&file);
            m_parsedDevice = nullptr;
            m_parsedAhead = nullptr;
            if (m_readInvalid)
                reason = m_readFailure.isEmpty() ? tr("It holds no preset that can be read.")
                                                 : m_readFailure;
        }
        if (!reason.isEmpty())
            m_loadReport.skippedFiles.append(
                tr("\u00ab%1\u00bb: %2").arg(QDir::toNativeSeparators(file.fileName()), reason));
    }
    // The documents' teardown, a good part of their parse, is left to the read ahead's thread.
    if (ahead != nullptr)
        ahead->discard(std::move(parsed));
    m_modified = false;
    emit modelUpdated();
}

std::shared_ptr<PresetXml::ParseAhead> GenericPresetModel::readFolderAhead(int kind)
{
    if (kind != PresetKindGallery)
        return nullptr;
    const QString folder = VLPresetManager::userFolder(kind, false);
    const QStringList names = filesWithExtension(folder, VLPresetManager::fileExtension(kind));
    if (names.isEmpty())
        return nullptr;
    return std::make_shared<PresetXml::ParseAhead>(pathsIn(folder, names));
}

GenericPreset* GenericPresetModel::readPreset(QIODevice* device)
{
    m_readInvalid = false;
    GenericPreset* p = createPreset();
    if (!p)
        return nullptr;
    p->load(device);
    m_readInvalid = !p->isValid();
    if (m_readInvalid) {
        m_readFailure = p->failureReason();
        if (auto* file = qobject_cast<QFileDevice*>(device); file && isLoading())
            qInfo("Preset file \"%s\" skipped: %s", qUtf8Printable(file->fileName()),
                qUtf8Printable(m_readFailure.isEmpty() ? tr("no preset read") : m_readFailure));
        delete p;
        return nullptr;
    }
    m_readFailure.clear();
    // Values the read passed over are told with the file: in the load's report while a
    // folder loads, else (an import) in the window's warning at once.
    if (auto* file = qobject_cast<QFileDevice*>(device)) {
        for (const QString& note : p->readNotes()) {
            const QString line
                = tr("\u00ab%1\u00bb: %2").arg(QDir::toNativeSeparators(file->fileName()), note);
            if (isLoading())
                m_loadReport.problems.append(line);
            else
                VLPresetManager::tellProblem(line);
        }
    }
    // The names given here only tell the presets apart in the list: the file stays as it is
    // until the user changes the preset.
    const bool modified = p->isModified();
    if (VLPresetManager::kindOfModel(this) == PresetKindGallery) {
        // A gallery is named after its file, so that its name and file name stay one.
        if (auto* file = qobject_cast<QFileDevice*>(device)) {
            const QString base = QFileInfo(file->fileName()).completeBaseName();
            if (!base.isEmpty() && base != p->name())
                p->setName(base);
        }
    }
    if (!isNameUnique(p->name(), nullptr))
        p->setName(newPresetName(p));
    // An import named from its contents gets a file named after it at the next save: a name
    // that file could not take is refused now, not at the save.
    if (!isLoading() && isNameTooLong(p->name())) {
        m_readFailure = tr("Its name is too long to be a file name.");
        delete p;
        return nullptr;
    }
    p->setModified(modified);
    return addPreset(p, false) ? p : nullptr;
}

void GenericPresetModel::builtInFileNames(QStringList& names) const
{
    const int kind = VLPresetManager::kindOfModel(this);
    names = filesWithExtension(
        VLPresetManager::resourceFolder(kind), VLPresetManager::fileExtension(kind));
}

void GenericPresetModel::installBuiltIns(bool replaceChanged, bool install)
{
    m_installFailure.clear();
    const QString folder = userFolder();
    if (folder.isEmpty() || isReadOnly())
        return;
    const int kind = VLPresetManager::kindOfModel(this);
    const QDir resources(VLPresetManager::resourceFolder(kind));
    const QDir target(folder);
    QStringList names;
    builtInFileNames(names);
    for (const QString& name : std::as_const(names)) {
        const QString sourcePath = resources.filePath(name);
        const QString targetPath = target.filePath(name);
        if (QFileInfo::exists(targetPath)) {
            // What is not a regular file (a pipe, a device) is never read, replaced nor moved.
            if (!userFileRefusal(targetPath, kUnlimitedUserFileBytes).isEmpty()
                || sameBytes(targetPath, sourcePath))
                continue;
            if (replaceChanged) {
                // A copy to follow replaces it only once whole: a full disk leaves it as it is.
                if (!install)
                    QFile::remove(targetPath);
            } else {
                // The user's edited copy is kept under a free name; when even that name is
                // taken by a file, the copy stays where it is and the built-in is not
                // written over it.
                const QString aside = target.filePath(uniqueName(QFileInfo(name).completeBaseName())
                    + VLPresetManager::fileExtension(kind));
                if (QFileInfo::exists(aside) || !QFile::rename(targetPath, aside))
                    continue;
            }
        }
        if (install) {
            const QString failure = copyBytes(sourcePath, targetPath);
            if (m_installFailure.isEmpty())
                m_installFailure = failure;
        }
    }
}

void GenericPresetModel::installPendingBuiltIns(const QString& folder, bool firstRun)
{
    m_installFailure.clear();
    if (isReadOnly())
        return;
    const QDir dir(folder);
    const QString pendingPath = dir.filePath(kPendingBuiltIns);
    // A list that is there and cannot be read (a pipe, a device, a folder put in its place) is
    // neither read nor replaced: the user is told which file it is.
    if (QFileInfo(pendingPath).exists() || QFileInfo(pendingPath).isSymLink()) {
        if (const QString why = userFileRefusal(pendingPath, kMaxPendingListBytes);
            !why.isEmpty()) {
            m_installFailure
                = tr("\u00ab%1\u00bb: %2").arg(QDir::toNativeSeparators(pendingPath), why);
            return;
        }
    }
    QStringList builtIns;
    builtInFileNames(builtIns);
    QStringList pending;
    if (firstRun) {
        // The list comes first: a copy cut short (a full disk) leaves it to say what is
        // missing. When even the list cannot be written nothing is copied, and the folder,
        // still empty, is filled at the next run.
        const QString failure = writePendingList(pendingPath, builtIns);
        if (!failure.isEmpty()) {
            m_installFailure = failure;
            return;
        }
        pending = builtIns;
        installBuiltIns(true, true);
    } else {
        if (const QString why = readPendingList(pendingPath, pending); !why.isEmpty()) {
            m_installFailure
                = tr("\u00ab%1\u00bb: %2").arg(QDir::toNativeSeparators(pendingPath), why);
            return;
        }
        // Only the built-ins the list names and no file holds: the others the user has.
        const QDir resources(VLPresetManager::resourceFolder(VLPresetManager::kindOfModel(this)));
        for (const QString& name : std::as_const(pending)) {
            if (!builtIns.contains(name) || QFileInfo(dir.filePath(name)).isFile())
                continue;
            const QString failure = copyBytes(resources.filePath(name), dir.filePath(name));
            if (m_installFailure.isEmpty())
                m_installFailure = failure;
        }
    }
    // A copy reaches its name only when complete: every name without a file is still to come.
    QStringList missing;
    for (const QString& name : std::as_const(pending)) {
        if (builtIns.contains(name) && !QFileInfo(dir.filePath(name)).isFile())
            missing.append(name);
    }
    if (!missing.isEmpty()) {
        QStringList quoted;
        for (const QString& name : std::as_const(missing))
            quoted.append(QStringLiteral("\u00ab%1\u00bb").arg(name));
        const QString names = quoted.join(QStringLiteral(", "));
        m_installFailure = m_installFailure.isEmpty()
            ? tr("%1 could not be written").arg(names)
            : tr("%1 could not be written: %2").arg(names, m_installFailure);
    }
    // A list that cannot be rewritten stays as it was: it names at least what is missing.
    static_cast<void>(writePendingList(pendingPath, missing));
}

void GenericPresetModel::save()
{
    const QString folder = userFolder();
    if (!folder.isEmpty())
        save(folder);
}

void GenericPresetModel::save(QString folder)
{
    if (isReadOnly())
        return;
    purgeRemoved(true);
    save(folder, m_presets);
}

void GenericPresetModel::save(const QString& folder, QList<GenericPreset*>& presets)
{
    if (isReadOnly())
        return;
    const QDir dir(folder);
    int counter = 0;
    for (GenericPreset* p : std::as_const(presets)) {
        if (p->isValid() && p->isModified()) {
            p->setNumber(counter);
            p->saveToFile(QDir::toNativeSeparators(dir.filePath(fileNameWithExtension(p))));
        }
        ++counter;
    }
    setModified(false);
}

bool GenericPresetModel::importPreset(
    const QString& caption, const QString& filter, QWidget* parent)
{
    const int kind = VLPresetManager::kindOfModel(this);
    if (kind == PresetKindOther || isReadOnly())
        return false;
    const bool importing = caption.contains(QLatin1String("Import"), Qt::CaseInsensitive);
    const QString start = importing ? VLPresetManager::lastImportFolder(kind)
                                    : VLPresetManager::lastLoadFolder(kind);

    QString chosen;
    {
        PopupAutoLock popupLock;
        QPointer<QWidget> active = QApplication::activeWindow();
        // The chooser sits on a hidden carrier with the main window's geometry, so that it
        // is centred on the window; without a main window it sits on the given parent.
        std::unique_ptr<QWidget> carrier;
        QWidget* chooserParent = parent;
        if (VLPluginMainWndBase* window = VLPluginMainWndBase::instance()) {
            carrier = std::make_unique<QWidget>();
            carrier->setGeometry(window->geometry());
            chooserParent = carrier.get();
        }
        chosen = ModalAsker::current().openFileName(chooserParent, caption, start, filter);
        carrier.reset();
        if (active)
            active->activateWindow();
    }

    const QFileInfo info(chosen);
    if (chosen.isEmpty() || !info.exists() || info.isDir())
        return false;
    if (importing)
        VLPresetManager::setLastImportFolder(kind, info.absolutePath());
    else
        VLPresetManager::setLastLoadFolder(kind, info.absolutePath());

    // A gallery takes the file's name (made free): one whose file could not be saved in the
    // galleries folder is refused before the file is read.
    if (kind == PresetKindGallery && isNameTooLong(uniqueName(info.completeBaseName()))) {
        VLPresetManager::showNameTooLong(parent);
        return false;
    }
    // A pipe, a socket or a device chosen is refused with its reason, never opened.
    UserFile file(chosen);
    if (const QString refusal = openUserFile(file, fileLimit(kind)); !refusal.isEmpty()) {
        VLPresetManager::showFileOpenError(info.fileName(), parent, refusal);
        return false;
    }
    GenericPreset* p = readPreset(&file);
    if (!p) {
        // Palettes, patterns and gradients have an import error box; the other kinds tell
        // the file and why in the window's warning.
        if (kind == PresetKindPalette || kind == PresetKindPattern || kind == PresetKindGradient)
            VLPresetManager::showImportError(info.fileName(), kind, parent, m_readFailure);
        else
            VLPresetManager::tellProblem(
                tr("\u00ab%1\u00bb: %2")
                    .arg(QDir::toNativeSeparators(chosen),
                        m_readFailure.isEmpty() ? tr("It holds no preset that can be read.")
                                                : m_readFailure));
        return false;
    }
    // The chosen file is not the preset's: its file is the one in the user folder, written
    // at the next save. Removing the preset before then must not delete the chosen file.
    const QString folder = userFolder();
    if (!folder.isEmpty() && QDir(folder).absolutePath() != info.absolutePath())
        p->setFilePath(QDir::toNativeSeparators(QDir(folder).filePath(fileNameWithExtension(p))));
    p->setModified(true);
    setModified(true);
    // The preset stands where its stored number put it, not necessarily last.
    setCurrent(indexOf(p), true);
    return true;
}

} // namespace VL
