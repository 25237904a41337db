#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QToolButton;

namespace VL {

class ColorPresetModel;
class ColorPresetView;
class DropToolButton;

/// The row under the swatch view: the palette's colour count, the add-group, rename and
/// delete buttons (full form; entries dropped on the delete button are removed after a
/// question) and the three preview-mode buttons. It works on the colour model of the view it
/// is given. GUI thread only.
class PaletteSwatchesToolbar : public QWidget {
    Q_OBJECT
public:
    /// `view` may be null.
    PaletteSwatchesToolbar(ColorPresetView* view, QWidget* parent, bool compact);

    /// Follows `view` (null for none) instead of the previous one.
    void setView(ColorPresetView* view);
    /// Follows the view's current colour model; nothing without one.
    void attachModel();
    /// Full form: rename and delete are enabled exactly when the colour model has a current
    /// entry.
    void updateButtons();

    ColorPresetView* view() const;
    QLabel* countLabel() const { return m_count; }
    /// Null in the compact form.
    QToolButton* addGroupButton() const { return m_addGroup; }
    QToolButton* renameButton() const { return m_rename; }
    DropToolButton* deleteButton() const { return m_delete; }
    QToolButton* smallIconsButton() const { return m_smallIcons; }
    QToolButton* largeIconsButton() const { return m_largeIcons; }
    QToolButton* listButton() const { return m_list; }

public slots:
    /// Asks for a group name and appends the group.
    void addGroup();
    /// Asks for a new name of the current colour or group.
    void editColor();
    /// Asks, then removes the current colour or group.
    void removeColor();
    /// The count, the buttons' states and the checked preview-mode button.
    void update();
    void setPreviewMode_List();
    void setPreviewMode_SmallIcons();
    void setPreviewMode_LargeIcons();

protected:
    /// Fills the panel's background colour, also under a style sheet (which replaces the
    /// palette): the swatches' last rows lie under this bar.
    void paintEvent(QPaintEvent* event) override;

private:
    ColorPresetModel* colorModel() const;
    void setPreviewMode(int mode);

    QLabel* m_count;
    QPointer<ColorPresetView> m_view;
    QToolButton* m_addGroup = nullptr;
    QToolButton* m_rename = nullptr;
    DropToolButton* m_delete = nullptr;
    QToolButton* m_smallIcons;
    QToolButton* m_largeIcons;
    QToolButton* m_list;
    bool m_compact;
};

} // namespace VL
