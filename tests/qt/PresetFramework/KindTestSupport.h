#pragma once
// What the tests of one kind's presets share: a test window with the kind's user folder
// emptied around each test, and the questions every kind's model asks, which differ only in
// the kind's word ("pattern", "gradient", "palette").

#include "GenericPreset.h"
#include "GenericPresetModel.h"
#include "PresetTestSupport.h"
#include "VLPresetManager.h"

#include <QDir>

#include <gtest/gtest.h>

#include <memory>

namespace VL::Test {

/// A test window exists and the kind's user folder (`m_folder`, ending with a separator) is
/// empty when each test starts; both go when it ends.
template <int Kind> class KindFolderTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_window = std::make_unique<TestMainWnd>();
        m_folder = VLPresetManager::userFolder(Kind, false);
        ASSERT_FALSE(m_folder.isEmpty());
        QDir(m_folder).removeRecursively();
        QDir().mkpath(m_folder);
    }
    void TearDown() override
    {
        QDir(m_folder).removeRecursively();
        m_window.reset();
    }

    std::unique_ptr<TestMainWnd> m_window;
    QString m_folder;
};

/// Checks the model's removal, save and overwrite questions for the kind's word, lower case
/// and capitalised, with `named` (a preset named "Stone") for the overwrite question.
inline void expectKindTexts(const GenericPresetModel& model, const GenericPreset& named,
    const QString& word, const QString& capitalised)
{
    EXPECT_EQ(model.removeQuestion(nullptr),
        QStringLiteral("The selected %1 will be removed from the list.\nDo you wish to proceed?")
            .arg(word));
    EXPECT_EQ(model.saveChangesQuestion(nullptr),
        QStringLiteral("The selected %1 has been modified.\nDo you want to save your changes?")
            .arg(word));
    EXPECT_EQ(model.overwriteQuestion(&named),
        QStringLiteral("%1 \u00abStone\u00bb already exists.\nDo you want to overwrite it?")
            .arg(capitalised));
    EXPECT_EQ(model.overwriteQuestion(nullptr),
        QStringLiteral("A %1 with the same name already exists.\nDo you want to overwrite it?")
            .arg(word));
}

} // namespace VL::Test
