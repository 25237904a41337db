#pragma once
// Pieces shared by the preset model tests: a model of plain presets whose factory hands out
// scripted names, and helpers that fill and read a model.

#include "EffectModel.h"
#include "GenericPreset.h"
#include "GenericPresetModel.h"
#include "PresetTestSupport.h"
#include "VLPresetManager.h"

#include <QDir>
#include <QStringList>

#include <gtest/gtest.h>

namespace VL::Test {

/// A model of plain `GenericPreset`s (kind 0x8000). `createPreset` names its presets after
/// `namesToMake` in turn ("<null>" makes none) and leaves them unnamed once it runs out.
class PlainModel : public GenericPresetModel {
public:
    explicit PlainModel(QObject* parent = nullptr)
        : GenericPresetModel(0x8000, nullptr, parent)
    {
    }
    GenericPreset* createPreset() override
    {
        ++made;
        const QString name = namesToMake.isEmpty() ? QString() : namesToMake.takeFirst();
        if (name == QLatin1String("<null>"))
            return nullptr;
        auto* preset = new GenericPreset(this);
        if (!name.isEmpty())
            preset->setName(name);
        return preset;
    }

    QStringList namesToMake;
    int made = 0;
};

/// Adds a preset of that name (and number) made by the model's own class; true when added.
inline bool addNamed(GenericPresetModel& model, const QString& name, int number = -1)
{
    GenericPreset* preset = model.createPreset();
    if (!preset)
        return false;
    preset->setName(name);
    preset->setNumber(number);
    return model.addPreset(preset, false);
}

inline QStringList namesOf(const GenericPresetModel& model)
{
    QStringList names;
    for (int row = 0; row < model.rowCount(); ++row)
        names << model.preset(row)->name();
    return names;
}

/// A main window over the product's tree (so that the user folders are known) and an empty
/// gallery folder.
class GalleryFolderTest : public testing::Test {
protected:
    void SetUp() override { emptyFolder(); }

    void emptyFolder()
    {
        ASSERT_FALSE(m_folder.isEmpty());
        QDir(m_folder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(m_folder));
    }
    QString file(const QString& name) const { return QDir(m_folder).filePath(name); }
    QStringList filesInFolder() const { return QDir(m_folder).entryList(QDir::Files, QDir::Name); }
    /// A gallery added to the model as a user adds one (marked modified); null when refused.
    static GenericPreset* addGallery(EffectModel& model, const QString& name)
    {
        GenericPreset* gallery = model.createPreset();
        gallery->setName(name);
        return model.addPreset(gallery, true) ? gallery : nullptr;
    }

    TreePtr m_controls = makeProductTree();
    TestMainWnd m_window { m_controls.get() };
    QString m_folder = VLPresetManager::userFolder(1, false);
};

} // namespace VL::Test
