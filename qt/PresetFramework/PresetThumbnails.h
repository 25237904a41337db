#pragma once
// What renders the thumbnails of gallery presets, as the preset models see it. The window that
// has a thumbnail manager (in a library above this one) implements it.

namespace VL {

class GenericPreset;

/// Told of every preset a gallery reads, so that its thumbnail is rendered; the models find
/// it on the current main window.
class PresetThumbnails {
public:
    /// Queues `preset` (owned by its model) for a thumbnail; a null one is ignored.
    virtual void registerPreset(GenericPreset* preset) = 0;

protected:
    ~PresetThumbnails() = default;
};

} // namespace VL
