#pragma once
// Pieces shared by the preset model tests: a model of plain presets whose factory hands out
// scripted names, and helpers that fill and read a model.

#include "GenericPreset.h"
#include "GenericPresetModel.h"

#include <QStringList>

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

} // namespace VL::Test
