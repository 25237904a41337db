/*
 * Supplies the gradient-specific parts of the generic preset model: the default gradient, the
 * prompts, the file names and the spread of the modified flag. The constructor turns a fixed digit
 * string into an id, gives it to a new gradient and hands the preset around it to the
 * shared-resource registry. defaultGradientId() decodes the same string, so both sides agree on
 * the id.
 */
#include "GradientPresetModel.h"

#include "GradientPreset.h"
#include "VLColorGradient.h"
#include "VLPresetManager.h"

#include <QByteArray>

namespace VL {

namespace {

    /// Two hexadecimal digits per byte, first byte first; any other text gives zeros.
    void memoryImageOf(const char* digits, uint8_t (&bytes)[16])
    {
        const QByteArray decoded = QByteArray::fromHex(QByteArray(digits));
        const bool whole = qstrlen(digits) == 32 && decoded.size() == 16;
        for (int i = 0; i < 16; ++i)
            bytes[i] = whole ? uint8_t(decoded[i]) : 0;
    }

    constexpr const char* kDefaultGradient = "517b4212e8b5416d8f45a33bd17ad43f";

} // namespace

GradientPresetModel::GradientPresetModel(QObject* parent)
    : GenericPresetModel(PresetKindGradient, nullptr, parent)
{
    auto* gradient = new VLColorGradient();
    uint8_t id[16];
    memoryImageOf(kDefaultGradient, id);
    gradient->setUid(id);
    // Made without a model, unlike in createPreset(), because the registry is to own it.
    auto* preset = new GradientPreset(nullptr);
    // After a refusal the gradient still belongs to this code, so both objects are deleted here;
    // the model itself stays usable, just without entering a default.
    if (!preset->setGradient(gradient, false)) {
        delete gradient;
        delete preset;
        return;
    }
    SharedResource::registerResource(preset, true);
}

QVariant GradientPresetModel::data(const QModelIndex& index, int role) const
{
    return GenericPresetModel::data(index, role);
}

QString GradientPresetModel::removeQuestion(const GenericPreset*) const
{
    return trText("The selected gradient will be removed from the list.\nDo you wish to proceed?");
}

QString GradientPresetModel::saveChangesQuestion(const GenericPreset*) const
{
    return trText("The selected gradient has been modified.\nDo you want to save your changes?");
}

QString GradientPresetModel::overwriteQuestion(const GenericPreset* preset) const
{
    // Without a preset there is no name to quote, so the general wording is used.
    if (preset)
        return trText("Gradient \u00ab%1\u00bb already exists.\nDo you want to overwrite it?")
            .arg(preset->name());
    return trText("A gradient with the same name already exists.\nDo you want to overwrite it?");
}

GenericPreset* GradientPresetModel::createPreset() { return new GradientPreset(this); }

QString GradientPresetModel::fileNameOf(const GenericPreset* preset) const
{
    // Id128 writes the id without braces or hyphens. The default gradient would give
    // 12427b51b5e86d418f45a33bd17ad43f, not the digits of kDefaultGradient, whose first three
    // groups stand in memory byte order.
    if (const auto* gradient = qobject_cast<const GradientPreset*>(preset))
        return gradient->uuid().toString(QUuid::Id128);
    return GenericPresetModel::fileNameOf(preset);
}

void GradientPresetModel::setModified(bool modified)
{
    GenericPresetModel::setModified(modified);
    if (!modified)
        return;
    // With no rows, only the model's own flag is set.
    for (int row = 0; row < rowCount(); ++row) {
        if (GenericPreset* p = preset(row))
            p->setModified(true);
    }
}

QUuid GradientPresetModel::defaultGradientId()
{
    uint8_t id[16];
    memoryImageOf(kDefaultGradient, id);
    return SharedResource::uuidFromMemoryImage(id);
}

void VL_RegisterGradients()
{
    VLPresetManager::registerModelFactory(
        PresetKindGradient, [](QObject* parent) { return new GradientPresetModel(parent); });
}

} // namespace VL
