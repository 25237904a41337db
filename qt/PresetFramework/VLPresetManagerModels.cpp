// The upper half of `VLPresetManager`: the single model of each kind, per main window, made
// through the factories the kinds' libraries register, and the presets' part in the
// window's life (current gallery, saving on close).

#include "VLPresetManager.h"

#include "AutoQSettings.h"
#include "EffectModel.h"
#include "GenericPresetModel.h"
#include "VLPluginMainWndBase.h"

#include <QHash>
#include <QPointer>

#include <array>
#include <bitset>
#include <map>

namespace VL {

namespace {

    constexpr int kKindBits = 16;

    /// What the manager keeps for one main window (or for the time without one).
    struct WindowModels {
        std::array<QPointer<GenericPresetModel>, kKindBits> models;
        std::bitset<kKindBits> loaded;
    };

    std::map<int, PresetModelFactory>& factories()
    {
        static std::map<int, PresetModelFactory> registered {
            { PresetKindGallery, [](QObject* parent) { return new EffectModel(parent); } },
        };
        return registered;
    }

    QHash<const QObject*, WindowModels>& windowModels()
    {
        static QHash<const QObject*, WindowModels> perWindow;
        return perWindow;
    }

    /// The state of the current main window; a window's state is dropped when it is
    /// destroyed, so the kinds count as not loaded for any later window.
    WindowModels& currentModels()
    {
        VLPluginMainWndBase* window = VLPluginMainWndBase::instance();
        auto& perWindow = windowModels();
        auto found = perWindow.find(window);
        if (found != perWindow.end())
            return *found;
        if (window) {
            QObject::connect(
                window, &QObject::destroyed, [window] { windowModels().remove(window); });
        }
        return *perWindow.insert(window, WindowModels());
    }

    /// Kinds with one model per window; the others (2, 8, 16, 128) belong to their presets.
    bool isSingleModelKind(int kind)
    {
        return kind > 0 && (kind & (kind - 1)) == 0 && kind < (1 << kKindBits)
            && kind != PresetKindGalleryPresets && kind != PresetKindColors
            && kind != PresetKindColorGroups && kind != PresetKindCurve;
    }

} // namespace

void VLPresetManager::registerModelFactory(int kind, PresetModelFactory factory)
{
    if (factory)
        factories()[kind] = std::move(factory);
    else
        factories().erase(kind);
}

GenericPresetModel* VLPresetManager::presetModel(int kind, bool create)
{
    if (!isSingleModelKind(kind))
        return nullptr;
    WindowModels& state = currentModels();
    QPointer<GenericPresetModel>& model = state.models[kindBit(kind)];
    if (model || !create)
        return model;
    const auto factory = factories().find(kind);
    if (factory == factories().end())
        return nullptr;
    model = factory->second(VLPluginMainWndBase::instance());
    return model;
}

void VLPresetManager::loadPresets(int kind)
{
    if (kind == PresetKindOther)
        kind = PresetKindGallery;
    if (!isSingleModelKind(kind))
        return;
    WindowModels& state = currentModels();
    const int bit = kindBit(kind);
    if (state.loaded.test(bit))
        return;
    state.loaded.set(bit);
    GenericPresetModel* model = presetModel(kind, true);
    if (!model)
        return;
    // TODO: load the model's user folder once the models read their folders.
}

namespace {

    const QString kGalleryKey = QStringLiteral("Gallery");

    QString& currentGalleryName()
    {
        static QString name;
        return name;
    }

    std::function<bool()>& saveOnCloseAnswer()
    {
        static std::function<bool()> answer;
        return answer;
    }

} // namespace

void VLPresetManager::restoreCurrentGallery()
{
    currentGalleryName() = AutoQSettings().value(kGalleryKey, QString()).toString();
}

void VLPresetManager::storeCurrentGallery()
{
    if (!currentGalleryName().isEmpty())
        AutoQSettings().setValue(kGalleryKey, currentGalleryName());
}

QString VLPresetManager::currentGallery() { return currentGalleryName(); }

bool VLPresetManager::savePresetsOnClose()
{
    return saveOnCloseAnswer() ? saveOnCloseAnswer()() : true;
}

void VLPresetManager::setSavePresetsOnCloseAnswer(std::function<bool()> answer)
{
    saveOnCloseAnswer() = std::move(answer);
}

} // namespace VL
