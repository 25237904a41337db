#pragma once
// What the pop-up tests share: the program's QApplication (QtTestEnvironment), where
// screenshots go, a main window that counts the keys reaching it, and an icon combo that
// paints its icon and notes the pixmap it was given.

#include "TestScreenshots.h"
#include "IconComboBox.h"
#include "VLPluginMainWndBase.h"

#include <QColor>
#include <QSize>
#include <QString>

namespace VL::Test {


/// The current main window, with a record of the keys it received.
class KeyCountingWindow : public VLPluginMainWndBase {
public:
    KeyCountingWindow();
    int keyPresses = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

/// Fills its icon with a gradient of `colour`, and notes the size it was asked to paint.
class PaintedCombo : public IconComboBox {
public:
    explicit PaintedCombo(QWidget* parent = nullptr, bool dropDownOnly = false);
    QColor colour { 103, 141, 178 };
    QSize paintedSize;

protected:
    void drawIcon(QPixmap* pixmap) override;
};

/// Opens the combo's pop-up the way its arrow does and waits until it shows; false when it
/// did not.
bool openPopup(IconComboBox& combo);

} // namespace VL::Test
