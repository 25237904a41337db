#pragma once
// What the settings panels' tests share: the program's QApplication (QtTestEnvironment), where
// screenshots go, and a panel over a small settings tree with a spin box bound to each node.

#include "TestScreenshots.h"
#include "SysCompAutoPtr.h"

#include <QString>

#include <memory>

class QSpinBox;

namespace VL {
class BaseControlsDlg;
class Settings;
}

namespace VL::Test {


/// The current value of an int parameter of `node`.
int intValue(const Settings* node, const char* name);
void setIntValue(Settings* node, const char* name, int value);

/// A tree with root "Panel" (int "Value" 1, default 0), and children "Curve" (int
/// "Frequency" 5, default 3) and "Work" (int "Size" 40, default 20), both enabled; the
/// panel binds one spin box (range 0..1000) to each parameter, under "", "Curve" and "Work",
/// and shows the tree.
struct PanelFixture {
    PanelFixture();
    ~PanelFixture();

    SysCompAutoPtr<Settings> root;
    Settings* curve = nullptr;
    Settings* work = nullptr;
    std::unique_ptr<BaseControlsDlg> panel;
    QSpinBox* valueBox = nullptr;
    QSpinBox* frequencyBox = nullptr;
    QSpinBox* sizeBox = nullptr;
};

/// A root-less node of key `key` with one int parameter, for copying into a panel's tree.
SysCompAutoPtr<Settings> makeNode(const char* key, const char* parameter, int value);

} // namespace VL::Test
