/*
 * Keeps a palette as one flat list in which a group is a header followed by its colours, up to the
 * next header. A second model, m_groups, lists the same header objects without owning them, so
 * code that adds, removes or moves headers must keep both lists in step. A header leaves m_groups
 * before it leaves this list, so that m_groups never points to a deleted entry. For a new colour,
 * m_pending carries the values from addColor() to createPreset() while insertRows() runs.
 */
#include "ColorPresetModel.h"

#include "ColorPreset.h"
#include "ColorText.h"
#include "GenericPresetOptions.h"
#include "ModalAsker.h"
#include "VLPluginMainWndBase.h"
#include "VLPresetManager.h"

#include <QBrush>
#include <QDomElement>

namespace VL {

// The group model is a member and is destroyed with this object, so it gets no QObject parent.
ColorPresetModel::ColorPresetModel(GenericPreset* palette, QObject* parent)
    : GenericPresetModel(PresetKindOther, palette, parent)
    , m_groups(palette, nullptr)
{
    // A moved header may change the order of the groups, which the group model follows.
    connect(this, &QAbstractItemModel::rowsMoved, this, &ColorPresetModel::rebuildGroups);
}

ColorPresetModel::~ColorPresetModel() { m_groups.clear(); }

QVariant ColorPresetModel::data(const QModelIndex& index, int role) const
{
    // Answered before the entry is looked up, so it does not depend on the row.
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignHCenter | Qt::AlignBottom);
    const auto* entry = qobject_cast<const ColorPreset*>(preset(index));
    if (!entry)
        return QVariant();
    // A header's colour is invalid and its rgb() is black, so the hex and decimal roles give
    // black's text for a header.
    const QRgb rgb = entry->color().rgb();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
    case Qt::ToolTipRole:
        return entry->name().isEmpty() ? VL_FormatRgbHex(rgb, QLatin1Char(' ')) : entry->name();
    case Qt::BackgroundRole:
        if (!entry->isGroup())
            return QBrush(entry->color());
        break;
    case HexRole:
        return VL_FormatRgbHex(rgb, QLatin1Char(' '));
    case DecimalRole:
        return VL_FormatRgbDecimal(rgb, QLatin1Char(' '));
    default:
        break;
    }
    return GenericPresetModel::data(index, role);
}

void ColorPresetModel::assign(const GenericPresetModel& other)
{
    if (&other == this)
        return;
    GenericPresetModel::assign(other);
    // Runs after the base assignment because it scans this list for the headers.
    if (qobject_cast<const ColorPresetModel*>(&other))
        rebuildGroups();
}

// Collects the headers in list order and refills the group model only if the pointers or their
// order differ, which spares its views a needless reset. With rows A, red, B, moving red changes
// nothing here, while moving B to the top gives B, A and a refill.
void ColorPresetModel::rebuildGroups()
{
    QList<GenericPreset*> headers;
    for (int row = 0; row < rowCount(); ++row) {
        if (static_cast<const ColorPreset*>(preset(row))->isGroup())
            headers.append(preset(row));
    }
    bool same = headers.size() == m_groups.rowCount();
    for (qsizetype i = 0; same && i < headers.size(); ++i)
        same = m_groups.preset(int(i)) == headers.at(i);
    if (same)
        return;
    m_groups.clear();
    // Cannot fail: the headers are valid, and names need not be unique in this model.
    for (GenericPreset* header : std::as_const(headers))
        (void)m_groups.addPreset(header, false);
}

GenericPreset* ColorPresetModel::readPreset(const QDomElement& element)
{
    auto* entry = static_cast<ColorPreset*>(createPreset());
    entry->readElement(element);
    if (!entry->isValid()) {
        // The entry is in neither list yet, so it is deleted here. This happens to a group without
        // a title; a colour is valid even without a name.
        delete entry;
        return nullptr;
    }
    // Cannot fail: the entry is valid, and names need not be unique in either model.
    if (entry->isGroup())
        (void)m_groups.addPreset(entry, false);
    (void)addPreset(entry, false);
    return entry;
}

bool ColorPresetModel::isNameUnique(const QString&, const GenericPreset*) const { return true; }

bool ColorPresetModel::removeRows(int row, int count, const QModelIndex& parent)
{
    // Checked before the loop, so that a refused call leaves the group model as it was.
    if (parent.isValid() || count <= 0 || row < 0 || row + count > rowCount())
        return false;
    // The group model must never list an entry that has left the palette.
    for (int r = row; r < row + count; ++r) {
        const auto* entry = static_cast<const ColorPreset*>(preset(r));
        if (entry->isGroup())
            m_groups.removePreset(m_groups.indexOf(entry));
    }
    // Comes last because the loop above still reads the entries from their rows.
    return GenericPresetModel::removeRows(row, count, parent);
}

GenericPreset* ColorPresetModel::removePreset(int row)
{
    auto* entry = static_cast<ColorPreset*>(preset(row));
    if (!entry)
        return nullptr;
    // A header takes its colours with it. With rows A, red, green, B, removing row 0 moves end to
    // 3 and removes three rows; a colour removes only its own row.
    int end = row + 1;
    if (entry->isGroup()) {
        while (end < rowCount() && !static_cast<const ColorPreset*>(preset(end))->isGroup())
            ++end;
    }
    removeRows(row, end - row);
    // Leaves no entry current instead of moving on to a neighbour.
    setCurrent(QModelIndex(), true);
    return entry;
}

QString ColorPresetModel::removeQuestion(const GenericPreset* preset) const
{
    const auto* entry = qobject_cast<const ColorPreset*>(preset);
    return entry && entry->isGroup()
        ? tr("The selected color group will be removed from the palette.\nDo you wish to proceed?")
        : tr("The selected color will be removed from the palette.\nDo you wish to proceed?");
}

QString ColorPresetModel::saveChangesQuestion(const GenericPreset*) const { return QString(); }

QString ColorPresetModel::overwriteQuestion(const GenericPreset* preset) const
{
    const auto* entry = qobject_cast<const ColorPreset*>(preset);
    if (!entry)
        return QString();
    return (entry->isGroup()
            ? tr("Group \u00ab%1\u00bb already exists.\nDo you want to overwrite it?")
            : tr("Color \u00ab%1\u00bb already exists.\nDo you want to overwrite it?"))
        .arg(entry->name());
}

GenericPreset* ColorPresetModel::createPreset()
{
    auto* entry = new ColorPreset(this);
    // Set only while addColor() inserts its row; at other times the new entry stays an unnamed
    // (0,0,0,0) colour.
    if (m_pending) {
        entry->setColor(m_pending->color);
        entry->setName(m_pending->name);
    }
    return entry;
}

void ColorPresetModel::clear()
{
    // The headers must leave the group model while they still exist, before the base class clears
    // the entries.
    m_groups.clear();
    GenericPresetModel::clear();
}

// Puts the colour at the end of its group, which is the row of the next header. With rows A, red,
// B, blue, group A gives row 2 (before B), group B has no next header and gives row 4 (the end),
// and a null group gives row 0, before the first header.
void ColorPresetModel::addColor(const QColor& color, const QString& name, ColorPreset* group)
{
    int row = rowCount();
    const int groupRow = m_groups.indexOf(group);
    const GenericPreset* next = nullptr;
    if (groupRow >= 0)
        next = m_groups.preset(groupRow + 1);
    else if (m_groups.rowCount() > 0)
        next = m_groups.preset(0);
    if (const int nextRow = indexOf(next); nextRow >= 0)
        row = nextRow;
    m_pending = Pending { color, name };
    const bool inserted = insertRows(row, 1);
    // Reset whether or not the insertion worked, so that a later createPreset() does not pick up
    // this colour.
    m_pending.reset();
    if (inserted)
        setCurrent(row, true);
}

void ColorPresetModel::addColor(
    int red, int green, int blue, int alpha, const QString& name, ColorPreset* group)
{
    // QColor::setRgb warns about channels out of range; such a colour enters as black.
    const auto inRange = [](int v) { return v >= 0 && v <= 255; };
    QColor color;
    // One channel out of range spoils the whole colour: (256,0,0,255) stays invalid and is stored
    // as black. A valid alpha has no effect, because setColor() stores 255.
    if (inRange(red) && inRange(green) && inRange(blue) && inRange(alpha))
        color.setRgb(red, green, blue, alpha);
    addColor(color, name, group);
}

void ColorPresetModel::addGroup(const QString& name)
{
    auto* entry = static_cast<ColorPreset*>(createPreset());
    entry->setGroup(true);
    entry->setName(name);
    // The group model deletes a header it refuses (one without a title).
    if (!m_groups.addPreset(entry, false))
        return;
    // The group model goes first because a refused header is already deleted there and must not be
    // touched again. The entry becomes current only once both lists hold it.
    if (addPreset(entry, false))
        setCurrent(indexOf(entry), true);
}

void ColorPresetModel::addGroupWithDialog(QWidget* parent)
{
    QWidget* owner = parent ? parent : VLPluginMainWndBase::instance();
    GenericPresetOptions dialog(tr("Add color group"), nullptr, owner);
    dialog.setShowDetails(false);
    while (ModalAsker::current().run(dialog) == QDialog::Accepted) {
        // Accepting an empty name just ends the dialog, since a group without a title would be
        // refused anyway.
        if (!dialog.hasName() || dialog.name().isEmpty())
            return;
        if (isNameUnique(dialog.name(), nullptr)) {
            addGroup(dialog.name());
            return;
        }
        VLPresetManager::showNameInUse(parent);
    }
}

int ColorPresetModel::groupCount() const { return m_groups.rowCount(); }

// Every row that is not a header is a colour, so this is right only while both lists are in step:
// 10 rows with 2 headers give 8.
int ColorPresetModel::colorCount() const { return rowCount() - groupCount(); }

} // namespace VL
