// The file side of GenericPresetModel: loading a folder, the built-in presets, saving and
// the import of a single file.

#include "GenericPresetModel.h"

#include "AutoPopupNotifier.h"
#include "GenericPreset.h"
#include "ModalAsker.h"
#include "VLPluginMainWndBase.h"
#include "VLPresetManager.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>
#include <QWidget>

#include <exception>
#include <memory>

namespace VL {

namespace {

    /// The files of the folder whose names end in the extension (any case), as listed.
    QStringList filesWithExtension(const QString& folder, const QString& extension)
    {
        if (folder.isEmpty() || extension.isEmpty())
            return {};
        return QDir(folder).entryList({ QLatin1Char('*') + extension },
            QDir::Files | QDir::Hidden | QDir::Readable, QDir::Unsorted);
    }

    /// Whether the two files hold the same bytes; a source that cannot be read counts as
    /// equal, so that nothing is replaced by what cannot be copied.
    bool sameBytes(QFile& target, const QString& sourcePath)
    {
        QFile source(sourcePath);
        if (!source.open(QIODevice::ReadOnly))
            return true;
        return target.readAll() == source.readAll();
    }

    /// Writes the source's bytes to the target through a temporary file, so that a failure
    /// leaves no half-written preset behind.
    void copyBytes(const QString& sourcePath, const QString& targetPath)
    {
        QFile source(sourcePath);
        if (!source.open(QIODevice::ReadOnly))
            return;
        QSaveFile target(targetPath);
        if (!target.open(QIODevice::WriteOnly))
            return;
        if (target.write(source.readAll()) < 0) {
            target.cancelWriting();
            return;
        }
        target.commit();
    }

} // namespace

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
    try {
        load(folder, true);
    } catch (const std::exception&) {
        // A folder that cannot be read leaves what was read so far.
    }
    m_loading = false;
}

void GenericPresetModel::load(const QString& folder, bool installIfEmpty)
{
    const QString extension = VLPresetManager::fileExtension(VLPresetManager::kindOfModel(this));
    QStringList names = filesWithExtension(folder, extension);
    if (names.isEmpty() && installIfEmpty && !folder.isEmpty() && !extension.isEmpty()) {
        installBuiltIns(true, true);
        names = filesWithExtension(folder, extension);
    }
    const QDir dir(folder);
    for (const QString& name : std::as_const(names)) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        readPreset(&file);
    }
    m_modified = false;
    emit modelUpdated();
}

GenericPreset* GenericPresetModel::readPreset(QIODevice* device)
{
    GenericPreset* p = createPreset();
    if (!p)
        return nullptr;
    p->load(device);
    if (!p->isValid()) {
        m_readFailure = p->failureReason();
        if (auto* file = qobject_cast<QFileDevice*>(device); file && isLoading())
            qInfo("Preset file \"%s\" skipped: %s", qUtf8Printable(file->fileName()),
                qUtf8Printable(m_readFailure.isEmpty() ? tr("no preset read") : m_readFailure));
        delete p;
        return nullptr;
    }
    m_readFailure.clear();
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
    const QString folder = userFolder();
    if (folder.isEmpty())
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
            {
                QFile existing(targetPath);
                if (!existing.open(QIODevice::ReadOnly) || sameBytes(existing, sourcePath))
                    continue;
            }
            if (replaceChanged) {
                if (!QFile::remove(targetPath))
                    continue;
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
        if (install)
            copyBytes(sourcePath, targetPath);
    }
}

void GenericPresetModel::save()
{
    const QString folder = userFolder();
    if (!folder.isEmpty())
        save(folder);
}

void GenericPresetModel::save(QString folder)
{
    purgeRemoved(true);
    save(folder, m_presets);
}

void GenericPresetModel::save(const QString& folder, QList<GenericPreset*>& presets)
{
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
    if (kind == PresetKindOther)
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
    if (chosen.isEmpty() || !info.exists() || !info.isFile())
        return false;
    if (importing)
        VLPresetManager::setLastImportFolder(kind, info.absolutePath());
    else
        VLPresetManager::setLastLoadFolder(kind, info.absolutePath());

    QFile file(chosen);
    if (!file.open(QIODevice::ReadOnly)) {
        VLPresetManager::showFileOpenError(info.fileName(), parent);
        return false;
    }
    GenericPreset* p = readPreset(&file);
    if (!p) {
        VLPresetManager::showImportError(info.fileName(), kind, parent, m_readFailure);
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
