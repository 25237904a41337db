/*
 * Keeps an ordered list of owned presets for Qt views, tests new names for clashes as file names,
 * and runs the dialogs that create, edit and remove presets. Arrivals go through insertRows or
 * addPreset, which check them before a row is announced; removed presets are emptied and wait in
 * m_removed until purgeRemoved or clear deletes them. An index of folded names and m_orderedRows,
 * the length of the leading run in number order, speed up searches, so code that changes m_presets
 * must keep both in step. Read-only and loading states also come down from the model that holds
 * the owner preset.
 */
#include "GenericPresetModel.h"

#include "AutoPopupNotifier.h"
#include "GenericPreset.h"
#include "GenericPresetOptions.h"
#include "ModalAsker.h"
#include "VLErrors.h"
#include "VLPluginMainWndBase.h"
#include "VLPresetManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QDomElement>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include <unistd.h>

namespace VL {

namespace {

    /// What decides whether two names clash: the file name they give, ignoring case.
    QString nameKey(const QString& name)
    {
        // Separators cannot be part of a file name, so "A/B" and "ab" clash: both give "ab" once
        // case is ignored.
        QString key = name;
        key.remove(QLatin1Char('/'));
        key.remove(QLatin1Char('\\'));
        return key;
    }

    /// The name's key folded as QString's case-insensitive comparison folds each code unit
    /// (a low surrogate by its whole character), so that two names are the same exactly when
    /// their folded keys are equal.
    QString foldedKey(const QString& name)
    {
        QString key = nameKey(name);
        char16_t last = 0;
        for (qsizetype i = 0; i < key.size(); ++i) {
            const char16_t unit = key.at(i).unicode();
            char32_t ucs4 = unit;
            if (QChar::isLowSurrogate(unit) && QChar::isHighSurrogate(last))
                ucs4 = QChar::surrogateToUcs4(last, unit);
            last = unit;
            const char32_t folded = QChar::toCaseFolded(ucs4);
            key[i] = QChar(
                QChar::requiresSurrogates(ucs4) ? QChar::lowSurrogate(folded) : char16_t(folded));
        }
        return key;
    }

    QWidget* dialogParent(QWidget* parent)
    {
        return parent ? parent : VLPluginMainWndBase::instance();
    }

} // namespace

GenericPresetModel::GenericPresetModel(int kind, GenericPreset* owner, QObject* parent)
    : QAbstractListModel(parent)
    , m_ownerPreset(owner)
{
    // Models of kind 0 or PresetKindOther get no user folder made for them.
    if (kind != 0 && kind != PresetKindOther) {
        try {
            VLPresetManager::ensureUserFolder(kind);
        } catch (const VLSysException&) {
            // The model works without its folder; saving it will fail quietly.
        }
    }
}

// The qualified call names the base version, since overrides in derived classes are out of reach
// by now. Slots still connected receive presetRemoved for each listed preset.
GenericPresetModel::~GenericPresetModel() { GenericPresetModel::clear(); }

int GenericPresetModel::rowCount(const QModelIndex&) const { return int(m_presets.size()); }

QVariant GenericPresetModel::data(const QModelIndex& index, int role) const
{
    const GenericPreset* p = preset(index);
    if (!p)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
    case Qt::ToolTipRole:
        return p->name();
    case AuthorRole:
        return p->author();
    case DescriptionRole:
        return p->description();
    default:
        return QVariant();
    }
}

bool GenericPresetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // preset(index) looks at the row and column alone, so an index of another model would reach
    // whatever preset sits in the same row here. The new name is stored as given;
    // editCurrentWithDialog tests it with isNameUnique before coming here.
    GenericPreset* p = index.model() == this ? preset(index) : nullptr;
    if (!p || isReadOnly())
        return false;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        p->setName(value.toString());
        break;
    case AuthorRole:
        p->setAuthor(value.toString());
        break;
    case DescriptionRole:
        p->setDescription(value.toString());
        break;
    default:
        return false;
    }
    emit dataChanged(index, index);
    setModified(true);
    emit modelUpdated();
    return true;
}

bool GenericPresetModel::insertRows(int row, int count, const QModelIndex& parent)
{
    // A row equal to the size is accepted and appends.
    if (parent.isValid() || count <= 0 || row < 0 || row > m_presets.size() || isReadOnly())
        return false;
    // The presets are made and checked before anything is announced, so that views hear of
    // exactly the rows that arrive.
    QList<GenericPreset*> made;
    // Up to `count` presets arrive: one that is invalid, or whose name clashes with the list or
    // with one made earlier in this loop, is dropped. Prepending turns the order round, so A, B, C
    // made in turn end up as rows C, B, A.
    for (int i = 0; i < count; ++i) {
        GenericPreset* p = createPreset();
        if (!p)
            continue;
        const bool taken = std::any_of(made.cbegin(), made.cend(), [p](const GenericPreset* m) {
            return nameKey(m->name()).compare(nameKey(p->name()), Qt::CaseInsensitive) == 0;
        });
        if (!p->isValid() || taken || !isNameUnique(p->name(), nullptr)) {
            p->clear();
            delete p;
            continue;
        }
        made.prepend(p);
    }
    if (made.isEmpty())
        return false;
    beginInsertRows(QModelIndex(), row, row + int(made.size()) - 1);
    for (qsizetype i = 0; i < made.size(); ++i) {
        m_presets.insert(row + i, made.at(i));
        indexName(made.at(i));
    }
    // The rows went in without regard to their numbers, so the ordered run has to be measured
    // again by rowForNumber.
    m_orderedRows = 0;
    endInsertRows();
    for (GenericPreset* p : std::as_const(made))
        emit presetAdded(p);
    setModified(true);
    emit modelUpdated();
    return true;
}

bool GenericPresetModel::removeRows(int row, int count, const QModelIndex& parent)
{
    if (parent.isValid() || count <= 0 || row < 0 || row + count > m_presets.size() || isReadOnly())
        return false;
    beginRemoveRows(QModelIndex(), row, row + count - 1);
    // Copied out first, because the pointers are needed after the rows are gone: the presets stay
    // owned and pass to m_removed.
    const QList<GenericPreset*> taken = m_presets.mid(row, count);
    m_presets.remove(row, count);
    // Done before keepRemoved empties the names, so that presetRenamed no longer knows these
    // presets and cannot index them again.
    for (const GenericPreset* p : taken)
        unindexName(p);
    // Rows above the removed block keep their order, so the run is cut back to `row` at most;
    // rowForNumber extends it again when it can.
    m_orderedRows = std::min<qsizetype>(m_orderedRows, row);
    endRemoveRows();
    for (GenericPreset* p : taken)
        keepRemoved(p);
    emit modelUpdated();
    return true;
}

Qt::ItemFlags GenericPresetModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags result = QAbstractListModel::flags(index);
    if (index.isValid())
        result |= Qt::ItemIsSelectable;
    return result;
}

void GenericPresetModel::assign(const GenericPresetModel& other)
{
    if (&other == this || isReadOnly())
        return;
    // clear() sets the owner to null. It is put back before the copies are added because
    // isReadOnly follows it to the holding model.
    GenericPreset* owner = m_ownerPreset;
    clear();
    m_ownerPreset = owner;
    for (const GenericPreset* p : other.m_presets)
        addCopy(p, false);
    // Removed presets are copied as well: they still carry their file paths, which purgeRemoved
    // needs if it is to delete the files later.
    for (const GenericPreset* p : other.m_removed) {
        if (GenericPreset* copy = clonePreset(p))
            m_removed.append(copy);
    }
    // clear() left no current row, so currentChanged is emitted here just when `other` has one.
    setCurrent(other.m_current.isValid() ? other.m_current.row() : -1, true);
    m_modified = false;
}

// Renumbers the valid presets in row order as it writes them: with an invalid preset in the middle
// row of three, the others get 0 and 1. Afterwards the removed presets are deleted without
// touching their files, so pointers obtained from removePreset end here.
void GenericPresetModel::writeXml(QDomDocument& document, QDomElement& parent)
{
    int counter = 0;
    for (GenericPreset* p : std::as_const(m_presets)) {
        if (!p->isValid())
            continue;
        p->setNumber(counter++);
        p->writeXml(document, parent);
    }
    purgeRemoved(false);
}

// Makes a preset from `element` and lets its stored number choose the row. Null means nothing was
// added, and the preset made for it is already deleted, here or by addPreset. The model's own flag
// stays as it was.
GenericPreset* GenericPresetModel::readPreset(const QDomElement& element)
{
    GenericPreset* p = createPreset();
    if (!p)
        return nullptr;
    p->readElement(element);
    if (!p->isValid()) {
        delete p;
        return nullptr;
    }
    return addPreset(p, false) ? p : nullptr;
}

// A row outside the list, such as -1, gives an invalid index and so leaves no current preset.
void GenericPresetModel::setCurrent(int row, bool notify) { setCurrent(index(row, 0), notify); }

void GenericPresetModel::setCurrent(const QModelIndex& index, bool notify)
{
    // Rows are compared, not presets: setting the row that is already current stores the index but
    // emits nothing.
    const int previous = m_current.isValid() ? m_current.row() : -1;
    m_current = index;
    const int row = index.isValid() ? index.row() : -1;
    if (notify && row != previous)
        emit currentChanged(index);
}

GenericPreset* GenericPresetModel::currentPreset() const { return preset(m_current); }

// Compares whole names ignoring case, separators included. This is stricter than isNameUnique:
// "AB" does not find a preset called "A/B", though the two names clash.
GenericPreset* GenericPresetModel::preset(const QString& name) const
{
    for (GenericPreset* p : m_presets) {
        if (p->name().compare(name, Qt::CaseInsensitive) == 0)
            return p;
    }
    return nullptr;
}

GenericPreset* GenericPresetModel::preset(int row) const
{
    return row >= 0 && row < m_presets.size() ? m_presets.at(row) : nullptr;
}

GenericPreset* GenericPresetModel::preset(const QModelIndex& index) const
{
    if (!index.isValid() || index.column() < 0)
        return nullptr;
    return preset(index.row());
}

// Tells whether no listed preset other than `except` has a name that clashes with `name`. Passing
// the preset being renamed as `except` lets it keep its name or change just its case.
bool GenericPresetModel::isNameUnique(const QString& name, const GenericPreset* except) const
{
    if (m_namesTracked) {
        const QString key = foldedKey(name);
        // Entries with equal keys lie next to each other, so the walk ends at the first different
        // key. Each hit is compared once more with the preset's present name.
        for (auto it = m_names.constFind(key); it != m_names.cend() && it.key() == key; ++it) {
            if (it.value() != except && isSameName(it.value()->name(), name))
                return false;
        }
        return true;
    }
    // Without a tracked index the names may have changed unheard, so each preset is asked.
    for (const GenericPreset* p : m_presets) {
        if (p != except && isSameName(p->name(), name))
            return false;
    }
    return true;
}

bool GenericPresetModel::isSameName(const QString& a, const QString& b)
{
    return nameKey(a).compare(nameKey(b), Qt::CaseInsensitive) == 0;
}

// Returns `name` when it is free, otherwise counts up a number in brackets at its end. With "Warm"
// taken the first try is "Warm(1)"; with "Warm(3)" taken the stem is "Warm", counting starts at 3,
// and "Warm(4)" is tried next. Brackets without a whole number stay in the stem: "Warm(x)" leads
// to "Warm(x)(1)".
QString GenericPresetModel::uniqueName(const QString& name) const
{
    if (isNameUnique(name, nullptr))
        return name;
    QString stem = name;
    qint64 counter = 1;
    if (name.endsWith(QLatin1Char(')'))) {
        const qsizetype open = name.lastIndexOf(QLatin1Char('('));
        if (open >= 0) {
            bool ok = false;
            // Parsed as int and counted on in 64 bits: the count cannot overflow.
            const int n = name.mid(open + 1, name.size() - open - 2).toInt(&ok, 10);
            if (ok) {
                stem = name.left(open);
                counter = n;
            }
        }
    }
    for (;; ++counter) {
        const QString candidate = stem + QStringLiteral("(%1)").arg(counter);
        if (isNameUnique(candidate, nullptr))
            return candidate;
    }
}

// The base name comes from `p`, then from the current preset, then falls back to "Untitled";
// uniqueName makes it free.
QString GenericPresetModel::newPresetName(const GenericPreset* p) const
{
    QString name;
    if (p)
        name = p->name();
    if (name.isEmpty()) {
        if (const GenericPreset* current = currentPreset())
            name = current->name();
    }
    if (name.isEmpty())
        name = QStringLiteral("Untitled");
    return uniqueName(name);
}

// Takes over `p` in every case: a preset that is invalid, has a clashing name or meets a read-only
// model is deleted here, so the caller must not use the pointer after false.
bool GenericPresetModel::addPreset(GenericPreset* p, bool markModified)
{
    if (!p)
        return false;
    if (!p->isValid() || !isNameUnique(p->name(), nullptr) || isReadOnly()) {
        p->clear();
        delete p;
        return false;
    }
    const int number = p->number();
    // A preset without a number goes to the end. Otherwise, with numbers 0, 2, -1 listed, a preset
    // numbered 1 lands in row 1.
    const qsizetype row = number >= 0 ? rowForNumber(number) : m_presets.size();
    beginInsertRows(QModelIndex(), int(row), int(row));
    m_presets.insert(row, p);
    indexName(p);
    // Placed after every number up to its own, it extends the ordered run it falls in.
    if (number >= 0 && row <= m_orderedRows)
        ++m_orderedRows;
    endInsertRows();
    emit presetAdded(p);
    if (markModified)
        setModified(true);
    emit modelUpdated();
    return true;
}

bool GenericPresetModel::addCopy(const GenericPreset* source, bool markModified)
{
    // Refused before the copy is made: making it marks the gallery that would hold it.
    if (!source || isReadOnly())
        return false;
    GenericPreset* copy = clonePreset(source);
    if (!copy)
        return false;
    // The copy took over the source's name, so copying within one list clashes with the source;
    // newPresetName then adds or raises the number in brackets.
    if (!isNameUnique(copy->name(), nullptr))
        copy->setName(newPresetName(copy));
    return addPreset(copy, markModified);
}

// The returned preset is already emptied and still belongs to m_removed. Callers must not delete
// it, and it lives until purgeRemoved or clear.
GenericPreset* GenericPresetModel::removePreset(int row)
{
    if (row < 0 || row >= m_presets.size() || isReadOnly())
        return nullptr;
    beginRemoveRows(QModelIndex(), row, row);
    GenericPreset* p = takePreset(row);
    endRemoveRows();
    keepRemoved(p);
    emit modelUpdated();
    return p;
}

GenericPreset* GenericPresetModel::removeCurrent()
{
    return m_current.isValid() ? removePreset(m_current.row()) : nullptr;
}

// Ends each removal, after the rows are gone from the views. Clearing the preset keeps its file
// path, so purgeRemoved can still delete the file. The current row is put right before
// presetRemoved, so that slots can ask for the current preset.
void GenericPresetModel::keepRemoved(GenericPreset* p)
{
    m_removed.append(p);
    p->clear();
    fixCurrent();
    emit presetRemoved(p);
    setModified(true);
}

bool GenericPresetModel::updatePreset(GenericPreset* p)
{
    return p && !isReadOnly() && p->update();
}

GenericPreset* GenericPresetModel::createWithDialog(
    const QString& title, bool withDetails, QWidget* parent)
{
    if (isReadOnly())
        return nullptr;
    parent = dialogParent(parent);
    GenericPresetOptions dialog(title, currentPreset(), parent);
    dialog.setShowDetails(withDetails);
    // The same dialog runs again after a refused name, so the user's entries are still there to
    // correct. Cancelling or leaving the name empty ends it before any preset is made.
    for (;;) {
        if (ModalAsker::current().run(dialog) != QDialog::Accepted || !dialog.hasName())
            return nullptr;
        if (isNameTooLong(dialog.name()))
            VLPresetManager::showNameTooLong(parent);
        else if (isNameUnique(dialog.name(), nullptr))
            break;
        else
            VLPresetManager::showNameInUse(parent);
    }
    GenericPreset* p = createPreset();
    if (!p)
        return nullptr;
    p->setName(dialog.name());
    p->setAuthor(dialog.author());
    p->setDescription(dialog.description());
    // On failure addPreset has already deleted the preset.
    if (!addPreset(p, true))
        return nullptr;
    setCurrent(indexOf(p), true);
    return p;
}

bool GenericPresetModel::editCurrentWithDialog(
    const QString& title, bool withDetails, QWidget* parent)
{
    // Returns true just when something was changed: cancelling, an empty name or unchanged fields
    // give false and leave the preset unmarked.
    GenericPreset* current = currentPreset();
    if (!current || isReadOnly())
        return false;
    parent = dialogParent(parent);
    PopupAutoShow popupScope;
    GenericPresetOptions dialog(title, current, parent);
    dialog.setShowDetails(withDetails);
    if (ModalAsker::current().run(dialog) != QDialog::Accepted)
        return false;
    for (;;) {
        if (!dialog.hasName())
            return false;
        const bool sameName = dialog.name() == current->name();
        if (sameName
            && (!withDetails
                || (dialog.author() == current->author()
                    && dialog.description() == current->description())))
            return false;
        // A name already stored is kept as it is, whatever its length.
        if (!sameName && isNameTooLong(dialog.name()))
            VLPresetManager::showNameTooLong(parent);
        else if (sameName || isNameUnique(dialog.name(), current))
            break;
        else
            VLPresetManager::showNameInUse(parent);
        if (ModalAsker::current().run(dialog) != QDialog::Accepted)
            return false;
    }
    // A copy, so that the three writes go to the same row even if a slot called by setData moves
    // the current one.
    const QModelIndex index = m_current;
    setData(index, dialog.name(), Qt::DisplayRole);
    if (withDetails) {
        setData(index, dialog.author(), AuthorRole);
        setData(index, dialog.description(), DescriptionRole);
    }
    // Emitted directly, since the row is the same and setCurrent would stay silent.
    emit currentChanged(m_current);
    return true;
}

bool GenericPresetModel::removeCurrentConfirmed(const QString& title, QWidget* parent)
{
    const GenericPreset* current = currentPreset();
    if (!current || isReadOnly())
        return false;
    PopupAutoShow popupScope;
    // No by default: Return or Escape pressed by reflex keeps the preset.
    const QMessageBox::StandardButton answer
        = ModalAsker::current().ask(QMessageBox::Question, dialogParent(parent), title,
            removeQuestion(current), QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return false;
    removeCurrent();
    return true;
}

// Translates in the context of the object's real class, so a derived class with its own
// meta-object needs these texts under its own name; a text without a translation comes back as
// written.
QString GenericPresetModel::trText(const char* text) const
{
    return QCoreApplication::translate(metaObject()->className(), text);
}

QString GenericPresetModel::removeQuestion(const GenericPreset*) const
{
    return trText("The selected preset will be removed from the list.\nDo you wish to proceed?");
}

QString GenericPresetModel::saveChangesQuestion(const GenericPreset*) const
{
    return trText("The selected preset has been modified.\nDo you want to save your changes?");
}

QString GenericPresetModel::overwriteQuestion(const GenericPreset* p) const
{
    if (p)
        return trText("Preset \u00ab%1\u00bb already exists.\nDo you want to overwrite it?")
            .arg(p->name());
    return trText("A preset with the same name already exists.\nDo you want to overwrite it?");
}

QString GenericPresetModel::saveAllQuestion() const
{
    return trText("Some presets have been modified.\nDo you want to save your changes?");
}

// The own flag covers what no single listed preset can show, such as a removal.
bool GenericPresetModel::isModified() const
{
    for (const GenericPreset* p : m_presets) {
        if (p->isModified())
            return true;
    }
    return m_modified;
}

void GenericPresetModel::setModified(bool modified) { m_modified = modified; }

void GenericPresetModel::setAllModified(bool modified)
{
    m_modified = modified;
    for (GenericPreset* p : std::as_const(m_presets))
        p->setModified(modified);
}

// Returns a preset the caller must hand on or delete, or null when none can be made. A null
// `source` gives a fresh one. Assigned copies have number -1, which makes addPreset append them.
GenericPreset* GenericPresetModel::clonePreset(const GenericPreset* source)
{
    GenericPreset* p = createPreset();
    if (p && source)
        p->assign(*source);
    return p;
}

QString GenericPresetModel::fileNameOf(const GenericPreset* p) const
{
    return p ? p->name() : QString();
}

bool GenericPresetModel::currentMatches() const { return true; }

// Deletes the listed and the removed presets but no files, and works on a read-only model too, as
// the destructor needs. The owner is forgotten as well; a caller that goes on using the model must
// restore it, as assign does.
void GenericPresetModel::clear()
{
    // Views are reset once instead of being told of each row; presetRemoved follows the
    // reset, so that a slot finds the model as it now is.
    beginResetModel();
    m_current = QModelIndex();
    const QList<GenericPreset*> listed = takePresets();
    const QList<GenericPreset*> removed = std::exchange(m_removed, {});
    endResetModel();
    // The pointer is good during the signal and deleted right after it, so slots must not keep it.
    for (GenericPreset* p : listed) {
        emit presetRemoved(p);
        delete p;
    }
    qDeleteAll(removed);
    m_ownerPreset = nullptr;
    m_modified = false;
}

// Brings the current row back into the list after a removal: row 4 with four presets left becomes
// row 3, and an empty list has no current preset. Just the latter emits currentChanged.
void GenericPresetModel::fixCurrent()
{
    if (m_presets.isEmpty()) {
        if (m_current.isValid()) {
            m_current = QModelIndex();
            emit currentChanged(m_current);
        }
    } else if (m_current.isValid() && m_current.row() >= m_presets.size()) {
        m_current = index(int(m_presets.size()) - 1, 0);
    }
}

void GenericPresetModel::purgeRemoved(bool deleteFiles)
{
    while (!m_removed.isEmpty()) {
        // Taken off the list before the file is handled, so that a nested call cannot meet the
        // same preset again.
        GenericPreset* p = m_removed.takeFirst();
        if (deleteFiles) {
            // The preset would come back with its file at the next start: the user hears so.
            if (const QString failure = p->removeFile(); !failure.isEmpty())
                VLPresetManager::tellProblem(failure);
        }
        delete p;
    }
}

int GenericPresetModel::indexOf(const GenericPreset* p) const
{
    return p ? int(m_presets.indexOf(p)) : -1;
}

int GenericPresetModel::indexOfName(const QString& name) const
{
    for (qsizetype i = 0; i < m_presets.size(); ++i) {
        if (m_presets.at(i)->name().compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

// A list inside a gallery is read-only when the model holding that gallery is, on up through all
// levels. The test against `this` stops a model whose owner preset sits in the model itself from
// calling itself without end.
bool GenericPresetModel::isReadOnly() const
{
    if (m_readOnly)
        return true;
    const GenericPresetModel* holder = m_ownerPreset ? m_ownerPreset->owner() : nullptr;
    return holder && holder != this && holder->isReadOnly();
}

bool GenericPresetModel::isNameTooLong(const QString& name) const
{
    // Without a file extension the length is not limited here.
    const QString extension = VLPresetManager::fileExtension(VLPresetManager::kindOfModel(this));
    if (extension.isEmpty())
        return false;
    // The save writes the file under a temporary name first, which must fit as well.
    const qsizetype bytes
        = QFile::encodeName(nameKey(name) + extension).size() + kTemporarySuffixBytes;
    return bytes > maxFileNameBytes(userFolder());
}

int GenericPresetModel::maxFileNameBytes(const QString& folder)
{
    if (folder.isEmpty())
        return kMaxFileNameBytes;
    // A folder not made yet takes what the folder above it takes.
    QFileInfo existing(QDir::cleanPath(QDir::fromNativeSeparators(folder)));
    // Climbs until a folder exists; the root ends the loop at the latest.
    while (!existing.isDir() && !existing.isRoot())
        existing = QFileInfo(existing.absolutePath());
    const long limit
        = ::pathconf(QFile::encodeName(existing.absoluteFilePath()).constData(), _PC_NAME_MAX);
    // pathconf gives -1 on failure and also where there is no limit. Both, like zero or an
    // implausibly large value, fall back to kMaxFileNameBytes.
    return limit > 0 && limit < kMaxFileNameBytes * 16 ? int(limit) : kMaxFileNameBytes;
}

// Climbs through the holding models in the same way as isReadOnly.
bool GenericPresetModel::isLoading() const
{
    if (m_loading)
        return true;
    const GenericPresetModel* holder = m_ownerPreset ? m_ownerPreset->owner() : nullptr;
    return holder && holder != this && holder->isLoading();
}

// Moves one preset up by `count` rows; a negative count moves it down. A target outside the list
// changes nothing.
void GenericPresetModel::moveUp(int row, int count)
{
    if (count < 0) {
        moveDown(row, -count);
        return;
    }
    const int target = row - count;
    if (count == 0 || target < 0 || row >= m_presets.size() || isReadOnly())
        return;
    // Every preset between the two rows shifts by one, so all are marked: moveUp(3, 2) marks rows
    // 1 to 3. Their numbers stay until writeXml assigns new ones.
    for (int i = target; i <= row; ++i)
        m_presets.at(i)->setModified(true);
    beginMoveRows(QModelIndex(), row, row, QModelIndex(), target);
    m_presets.move(row, target);
    m_orderedRows = 0;
    endMoveRows();
    setModified(true);
    emit modelUpdated();
}

void GenericPresetModel::moveDown(int row, int count)
{
    if (count < 0) {
        moveUp(row, -count);
        return;
    }
    const int target = row + count;
    if (count == 0 || row < 0 || target >= m_presets.size() || isReadOnly())
        return;
    for (int i = row; i <= target; ++i)
        m_presets.at(i)->setModified(true);
    // Qt counts the destination before the row is taken out, hence one more than the final row:
    // moving row 1 down by 2 announces 4, while the list move ends at 3.
    beginMoveRows(QModelIndex(), row, row, QModelIndex(), target + 1);
    m_presets.move(row, target);
    m_orderedRows = 0;
    endMoveRows();
    setModified(true);
    emit modelUpdated();
}

// Hands the listed presets to the caller, who must delete them and must tell the views, as clear
// does with a model reset.
QList<GenericPreset*> GenericPresetModel::takePresets()
{
    resetIndex();
    return std::exchange(m_presets, {});
}

// Keeps index and run in step with the list; the caller checks the row and announces the removal.
GenericPreset* GenericPresetModel::takePreset(int row)
{
    GenericPreset* p = m_presets.takeAt(row);
    unindexName(p);
    m_orderedRows = std::min<qsizetype>(m_orderedRows, row);
    return p;
}

// For a list about to be empty. This is also where tracking starts again after a preset of another
// model had switched it off.
void GenericPresetModel::resetIndex()
{
    m_names.clear();
    m_keyOf.clear();
    m_namesTracked = true;
    m_orderedRows = 0;
}

void GenericPresetModel::indexName(const GenericPreset* p)
{
    if (!m_namesTracked)
        return;
    // One such preset switches the index off for the whole model until takePresets empties it.
    // Until then isNameUnique and rowForNumber look through the rows.
    if (p->owner() != this) {
        // Renames of another model's presets are not heard here.
        m_names.clear();
        m_keyOf.clear();
        m_namesTracked = false;
        return;
    }
    const QString key = foldedKey(p->name());
    m_keyOf.insert(p, key);
    m_names.insert(key, p);
}

void GenericPresetModel::unindexName(const GenericPreset* p)
{
    const auto found = m_keyOf.constFind(p);
    if (found == m_keyOf.cend())
        return;
    // Uses the key stored when the preset was indexed, since its name may have changed by now. The
    // entry in m_keyOf goes last because `found` points into it.
    m_names.remove(*found, p);
    m_keyOf.erase(found);
}

void GenericPresetModel::presetRenamed(const GenericPreset* p)
{
    // Presets not in the index, such as removed ones or new ones named before addPreset, are
    // ignored; indexing them would block names the list does not use.
    if (!m_keyOf.contains(p))
        return;
    unindexName(p);
    indexName(p);
}

void GenericPresetModel::presetRenumbered(const GenericPreset* p)
{
    if (m_keyOf.contains(p) || !m_namesTracked)
        m_orderedRows = 0;
}

qsizetype GenericPresetModel::rowForNumber(int number)
{
    // The first row without a number or with a greater one. Numbers of presets this model did
    // not make may change unheard: then every row is looked at.
    qsizetype start = 0;
    if (m_namesTracked) {
        // Extends the run as far as the numbers do not fall and none is -1. It picks up where the
        // last call stopped, so presets read one after another do not cause a full scan each time.
        while (m_orderedRows < m_presets.size()) {
            const int listed = m_presets.at(m_orderedRows)->number();
            if (listed == -1
                || (m_orderedRows > 0 && listed < m_presets.at(m_orderedRows - 1)->number()))
                break;
            ++m_orderedRows;
        }
        const auto begin = m_presets.cbegin();
        const auto end = begin + m_orderedRows;
        // Presets with the same number stay ahead of the new one, so equals keep their order of
        // arrival.
        const auto greater = std::upper_bound(begin, end, number,
            [](int n, const GenericPreset* listed) { return n < listed->number(); });
        if (greater != end)
            return greater - begin;
        // Nothing in the run is greater, so the search goes on behind it. With 0, 2, -1 listed,
        // number 5 passes the run of two and stops at row 2, ahead of the unnumbered preset.
        start = m_orderedRows;
    }
    for (qsizetype i = start; i < m_presets.size(); ++i) {
        const int listed = m_presets.at(i)->number();
        if (listed == -1 || listed > number)
            return i;
    }
    return m_presets.size();
}

} // namespace VL
