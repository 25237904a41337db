#pragma once

#include <QPushButton>

namespace VL {

/// One segment of a `SegmentedButtonControl`. Its `position` says which part of the joined
/// control it is, so that a style sheet can round only the outer corners, as in
/// `SegmentedButton[position="2"]` (an int property, so the selector compares numbers).
/// GUI thread only.
class SegmentedButton : public QPushButton {
    Q_OBJECT
    Q_PROPERTY(int position READ position WRITE setPosition)
    Q_PROPERTY(int id READ id WRITE setId)

public:
    /// Left, Middle and Right are set by the control; the corner values are for grids of
    /// segments whose owners set them.
    enum SegmentPosition {
        Left = 0,
        Middle = 1,
        Right = 2,
        TopLeft = 3,
        TopRight = 4,
        BottomLeft = 5,
        BottomRight = 6
    };
    Q_ENUM(SegmentPosition)

    /// Starts as a Middle segment.
    SegmentedButton(bool checkable, int id, QWidget* parent = nullptr);
    ~SegmentedButton() override;

    int position() const { return m_position; }
    /// Re-polishes a polished button so that style-sheet rules on the position apply at once.
    void setPosition(int position);
    int id() const { return m_id; }
    void setId(int id) { m_id = id; }

signals:
    /// The focused Right segment was disabled and the focus is leaving it.
    void buttonDisabled(SegmentedButton* button);

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    int m_position = Middle;
    int m_id = 0;
};

} // namespace VL
