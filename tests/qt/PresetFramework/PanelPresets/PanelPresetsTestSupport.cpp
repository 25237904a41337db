/*
 * Gives each panel-preset test a window over one settings tree and an empty user folder, with
 * helpers that answer the name dialog and list a model's rows. SetUp makes the window before it
 * asks for the folder. The tree outlives each window made over it.
 */
#include "PanelPresetsTestSupport.h"

#include "GenericPreset.h"
#include "PanelPresets.h"
#include "SettingsPresetModel.h"
#include "VLPresetManager.h"

#include <QDir>
#include <QLineEdit>

namespace VL::Test {

void PanelPresetsTest::SetUp()
{
    ASSERT_TRUE(m_tree);
    VL_RegisterPanelPresets();
    m_window = std::make_unique<TestMainWnd>(m_tree.get());
    const QString path = folder();
    ASSERT_FALSE(path.isEmpty());
    // Presets left by an earlier test would otherwise be found by a load.
    QDir(path).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(path));
}

void PanelPresetsTest::TearDown() { m_window.reset(); }

SettingsPresetModel* PanelPresetsTest::model() const
{
    return qobject_cast<SettingsPresetModel*>(
        VLPresetManager::presetModel(PresetKindSettings, true));
}

QString PanelPresetsTest::folder() const
{
    return QDir::fromNativeSeparators(VLPresetManager::userFolder(PresetKindSettings, false));
}

void PanelPresetsTest::reopenWindow()
{
    // Destroyed first, because the assignment below alone would build the new window while the old
    // one still stood over the tree.
    m_window.reset();
    m_window = std::make_unique<TestMainWnd>(m_tree.get());
}

ScriptedAsker::DialogStep typeName(const QString& name)
{
    return ScriptedAsker::runAndClose(
        [name](QDialog& dialog) {
            QLineEdit* field = dialog.findChild<QLineEdit*>();
            ASSERT_TRUE(field) << "the dialog has a name field";
            field->setText(name);
        },
        true);
}

QString rowsOf(const SettingsPresetModel& model)
{
    QStringList rows;
    for (int row = 0; row < model.rowCount(); ++row) {
        const GenericPreset* preset = model.preset(row);
        rows << preset->name() + (preset->isModified() ? QStringLiteral("*") : QString());
    }
    return rows.join(QStringLiteral(" | "));
}

} // namespace VL::Test
