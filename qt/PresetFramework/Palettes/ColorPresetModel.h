#pragma once
// The entries of one palette: colour-group headers and colours in one list, as the swatch
// view shows them. A colour belongs to the nearest group header before it. The embedded
// `ColorGroupModel` lists the same palette's headers alone, in the same order.

#include "ColorGroupModel.h"
#include "GenericPresetModel.h"

#include <QColor>

#include <optional>

class QWidget;

namespace VL {

class ColorPreset;

/// The child model of a `PalettePreset`; owns its entries and shares the group headers with
/// its group model. GUI thread only.
class ColorPresetModel : public GenericPresetModel {
    Q_OBJECT

public:
    /// The text of a colour as two upper-case hexadecimal digits per channel, "FF 80 00".
    static constexpr int HexRole = Qt::UserRole + 100;
    /// The text of a colour as three right-aligned decimal fields, "255 128   0".
    static constexpr int DecimalRole = Qt::UserRole + 101;

    explicit ColorPresetModel(GenericPreset* palette, QObject* parent = nullptr);
    /// Empties the group model before the entries are deleted.
    ~ColorPresetModel() override;

    /// Text roles give the name or, for an unnamed entry, its hexadecimal text; a colour's
    /// background is its colour; `Qt::TextAlignmentRole` is bottom-centred for any index.
    QVariant data(const QModelIndex& index, int role) const override;
    /// The base copy, then the group model lists the copied headers.
    void assign(const GenericPresetModel& other) override;
    /// A valid entry read from the element; a header also enters the group model.
    GenericPreset* readPreset(const QDomElement& element) override;
    /// Always true: entries need not have unique names.
    bool isNameUnique(const QString& name, const GenericPreset* except) const override;
    /// The base removal; headers among the rows leave the group model as well.
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    /// Removes a colour, or a group with its colours (up to the next group); leaves no
    /// current entry. The entry of the row, or null outside the list.
    GenericPreset* removePreset(int row) override;
    QString removeQuestion(const GenericPreset* preset) const override;
    /// Empty: a palette's entries are saved with the palette.
    QString saveChangesQuestion(const GenericPreset* preset) const override;
    QString overwriteQuestion(const GenericPreset* preset) const override;
    /// A new colour entry (0,0,0,0) without a name.
    GenericPreset* createPreset() override;
    /// Empties the group model first, so that it never lists a deleted entry.
    void clear() override;

    /// Inserts a colour (alpha 255, an invalid colour as black) as the last colour of
    /// `group`, or as the last colour before the first group when `group` is null or not a
    /// group of this palette; makes it current. The entry is complete when its row is
    /// announced.
    void addColor(const QColor& color, const QString& name, ColorPreset* group);
    /// The same with the channels as integers; a channel outside 0 to 255 gives black.
    void addColor(int red, int green, int blue, int alpha, const QString& name, ColorPreset* group);
    /// Appends a group header named `name` and makes it current; an empty name adds nothing.
    void addGroup(const QString& name);
    /// Asks for the new group's name ("Add color group") over `parent`, else the main window,
    /// and adds the group; nothing when the dialog is cancelled.
    void addGroupWithDialog(QWidget* parent);

    ColorGroupModel* groupModel() { return &m_groups; }
    const ColorGroupModel* groupModel() const { return &m_groups; }
    int groupCount() const;
    int colorCount() const;

private:
    /// What `createPreset` fills the next entry with while `addColor` inserts it.
    struct Pending {
        QColor color;
        QString name;
    };

    /// Lists the colour list's headers in the group model again, in the list's order.
    void rebuildGroups();

    ColorGroupModel m_groups;
    std::optional<Pending> m_pending;
};

} // namespace VL
