#include "ToolFrame.h"

#include <QBoxLayout>

namespace VL {

namespace {

    constexpr int kHeaderHeight = 30;
    constexpr int kOverlap = 7;

    /// Adds `widget` to `column`, between spacings of `left` and `right` pixels when either
    /// is set.
    void addRow(QVBoxLayout* column, QWidget* widget, int left, int right)
    {
        if (left == 0 && right == 0) {
            column->addWidget(widget);
            return;
        }
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        row->addSpacing(left);
        row->addWidget(widget);
        row->addSpacing(right);
        column->addLayout(row);
    }

} // namespace

ToolFrame::ToolFrame(QWidget* parent)
    : QWidget(parent)
{
}

void ToolFrame::layoutFrame(int left, int right)
{
    // A second layout would be refused by QWidget with a warning; the first one stays.
    if (!m_headerWidget || !m_toolWidget || layout())
        return;
    m_headerWidget->setFixedHeight(kHeaderHeight);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    addRow(column, m_headerWidget, left < 0 ? -left : 0, right < 0 ? -right : 0);
    column->addSpacing(-kOverlap);
    addRow(column, m_toolWidget, left > 0 ? left : 0, right > 0 ? right : 0);
}

} // namespace VL
