#pragma once
// What the panel-preset tests share: a test main window over the product's tree with the
// panel presets registered, an empty panel-preset folder, and the answers to the "Add
// preset" dialog.

#include "PresetTestSupport.h"
#include "ScriptedAsker.h"

#include <QString>

#include <memory>

namespace VL {
class SettingsPresetModel;
}

namespace VL::Test {

class PanelPresetsTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /// The window's panel-preset model (made when missing).
    SettingsPresetModel* model() const;
    /// The user folder of the panel presets, with a separator at its end.
    QString folder() const;
    /// Replaces the window by a new one over the same tree, as a second run would.
    void reopenWindow();

    TreePtr m_tree = makeProductTree();
    std::unique_ptr<TestMainWnd> m_window;
};

/// A dialog step that types `name` into the preset dialog's name field and accepts.
ScriptedAsker::DialogStep typeName(const QString& name);

/// The model's rows as "name" or "name*" (modified), joined by " | ".
QString rowsOf(const SettingsPresetModel& model);

} // namespace VL::Test
