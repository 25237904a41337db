/*
 * Builds a label by handing its text and parent to QLabel.
 */
#include "StyledTextWidget.h"

namespace VL {

StyledTextWidget::StyledTextWidget(const QString& text, QWidget* parent)
    : QLabel(text, parent)
{
}

} // namespace VL
