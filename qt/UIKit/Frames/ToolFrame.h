#pragma once

#include <QWidget>

namespace VL {

/// A header widget stacked over a tool widget that overlaps the header's lower 7 pixels.
/// Subclasses set both widgets (children of the frame), then call `layoutFrame`.
class ToolFrame : public QWidget {
    Q_OBJECT

public:
    explicit ToolFrame(QWidget* parent = nullptr);

    QWidget* toolWidget() const { return m_toolWidget; }
    QWidget* headerWidget() const { return m_headerWidget; }
    void setToolWidget(QWidget* widget) { m_toolWidget = widget; }
    void setHeaderWidget(QWidget* widget) { m_headerWidget = widget; }

    /// Lays out the 30-pixel header over the tool widget; nothing without both widgets or
    /// when the frame already has a layout. A negative `left` or `right` indents the header
    /// on that side by its magnitude, a positive one indents the tool widget.
    void layoutFrame(int left, int right);

private:
    QWidget* m_toolWidget = nullptr;
    QWidget* m_headerWidget = nullptr;
};

} // namespace VL
