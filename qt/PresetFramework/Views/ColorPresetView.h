#pragma once
// The swatches of one palette: colour groups as header lines and colours as rounded swatches
// with, by preview mode, their name, hexadecimal and decimal values.

#include "ColorSwatch.h"
#include "GenericPresetView.h"

#include <QColor>

class QFontMetrics;
class QPainter;

namespace VL {

class ColorPresetView : public GenericPresetView {
    Q_OBJECT

public:
    ColorPresetView(QWidget* parent, bool editable);
    ~ColorPresetView() override;

    bool isEditable() const { return m_editable; }
    void setPreviewMode(int mode) override;
    void restorePreviewMode() override;

    /// The mode every colour view shares, as the next one starts in it.
    static int classPreviewMode() { return s_previewMode; }
    /// Forgets what was read, so that the next view reads the settings again.
    static void resetViewSettings();

signals:
    void menuActivated_AddGroup();
    void menuActivated_Edit();
    void menuActivated_Remove();

public slots:
    void renameColor();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    bool m_editable;
    static int s_previewMode;
    static bool s_settingsUnread;
};

class ColorPresetDelegate : public GenericPresetDelegate {
    Q_OBJECT

public:
    /// How a list row of `width` pixels (the row shrunk by one on each side) is divided.
    struct ListLayout {
        int swatch; ///< the swatch's width
        int hexWidth; ///< "MM MM MM" plus 6
        int decimalWidth; ///< "MMM MMM MMM" plus 6
        bool hex;
        bool decimal;
    };
    static ListLayout listLayout(int left, int right, const QFontMetrics& metrics);
    /// White on a colour whose green is below 128, else black.
    static QColor valueColor(const QColor& colour);
    /// The frame of a selected swatch: light for a green of 138 to 182, else darker.
    static QColor selectionFrameColor(const QColor& colour);

    using GenericPresetDelegate::GenericPresetDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
        const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

public slots:
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;

private:
    void paintGroup(QPainter* painter, const QStyleOptionViewItem& option, const QString& name,
        const QColor& textColour) const;
    void paintLargeIcon(QPainter* painter, const QStyleOptionViewItem& option,
        const QModelIndex& index, const QString& name, const QBrush& brush) const;
    void paintListRow(QPainter* painter, const QStyleOptionViewItem& option,
        const QModelIndex& index, const QString& name, const QBrush& brush) const;
};

} // namespace VL
