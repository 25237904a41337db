#include "GenericPresetModel.h"

#include "GenericPreset.h"
#include "VLErrors.h"
#include "VLPresetManager.h"

#include <QDomElement>

namespace VL {

GenericPresetModel::GenericPresetModel(int kind, GenericPreset* owner, QObject* parent)
    : QAbstractListModel(parent)
    , m_ownerPreset(owner)
{
    if (kind != 0 && kind != PresetKindOther) {
        try {
            VLPresetManager::ensureUserFolder(kind);
        } catch (const VLSysException&) {
            // The model works without its folder; saving it will fail quietly.
        }
    }
}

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

void GenericPresetModel::assign(const GenericPresetModel& other)
{
    if (&other == this)
        return;
    GenericPreset* owner = m_ownerPreset;
    clear();
    m_ownerPreset = owner;
    for (const GenericPreset* p : other.m_presets)
        addCopy(p, false);
    for (const GenericPreset* p : other.m_removed) {
        if (GenericPreset* copy = clonePreset(p))
            m_removed.append(copy);
    }
    setCurrent(other.m_current.isValid() ? other.m_current.row() : -1, true);
    m_modified = false;
}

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

void GenericPresetModel::setCurrent(int row, bool notify) { setCurrent(index(row, 0), notify); }

void GenericPresetModel::setCurrent(const QModelIndex& index, bool notify)
{
    const int previous = m_current.isValid() ? m_current.row() : -1;
    m_current = index;
    const int row = index.isValid() ? index.row() : -1;
    if (notify && row != previous)
        emit currentChanged(index);
}

GenericPreset* GenericPresetModel::currentPreset() const { return preset(m_current); }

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

bool GenericPresetModel::isNameUnique(const QString& name, const GenericPreset* except) const
{
    for (const GenericPreset* p : m_presets) {
        if (p != except && p->name().compare(name, Qt::CaseInsensitive) == 0)
            return false;
    }
    return true;
}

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

bool GenericPresetModel::addPreset(GenericPreset* p, bool markModified)
{
    if (!p)
        return false;
    if (!p->isValid() || !isNameUnique(p->name(), nullptr)) {
        p->clear();
        delete p;
        return false;
    }
    qsizetype row = m_presets.size();
    const int number = p->number();
    if (number >= 0) {
        for (qsizetype i = 0; i < m_presets.size(); ++i) {
            const int listed = m_presets.at(i)->number();
            if (listed == -1 || listed > number) {
                row = i;
                break;
            }
        }
    }
    beginInsertRows(QModelIndex(), int(row), int(row));
    m_presets.insert(row, p);
    endInsertRows();
    emit presetAdded(p);
    if (markModified)
        m_modified = true;
    emit modelUpdated();
    return true;
}

bool GenericPresetModel::addCopy(const GenericPreset* source, bool markModified)
{
    if (!source)
        return false;
    GenericPreset* copy = clonePreset(source);
    if (!copy)
        return false;
    if (!isNameUnique(copy->name(), nullptr))
        copy->setName(newPresetName(copy));
    return addPreset(copy, markModified);
}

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

GenericPreset* GenericPresetModel::clonePreset(const GenericPreset* source)
{
    GenericPreset* p = createPreset();
    if (p && source)
        p->assign(*source);
    return p;
}

void GenericPresetModel::clear()
{
    // Views are reset once instead of being told of each row.
    beginResetModel();
    m_current = QModelIndex();
    while (!m_presets.isEmpty()) {
        GenericPreset* p = m_presets.takeFirst();
        fixCurrent();
        emit presetRemoved(p);
        delete p;
    }
    const QList<GenericPreset*> removed = std::exchange(m_removed, {});
    qDeleteAll(removed);
    m_ownerPreset = nullptr;
    m_modified = false;
    endResetModel();
}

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
        GenericPreset* p = m_removed.takeFirst();
        if (deleteFiles)
            p->removeFile();
        delete p;
    }
}

int GenericPresetModel::indexOf(const GenericPreset* p) const
{
    return p ? int(m_presets.indexOf(p)) : -1;
}

} // namespace VL
