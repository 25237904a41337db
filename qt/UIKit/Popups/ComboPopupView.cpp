/*
 * A QListView with a style sheet for its items and no behaviour of its own.
 */
#include "ComboPopupView.h"

namespace VL {

ComboPopupView::ComboPopupView(QWidget* parent)
    : QListView(parent)
{
    setStyleSheet(QStringLiteral("%1 {background-color: transparent; border: none; image: none; }")
                      .arg(QStringLiteral("ComboPopupView::item")));
}

ComboPopupView::~ComboPopupView() = default;

} // namespace VL
