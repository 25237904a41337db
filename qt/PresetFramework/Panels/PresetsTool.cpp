/*
 * Connects the header row and the preset strip, which do not refer to each other here. Button
 * clicks travel from the header to the strip as commands, and the strip's `frameUpdated` travels
 * back so that the header can set its buttons. Models and settings changes enter through the
 * tool's slots and are re-emitted as signals to the strip; a chosen preset leaves through
 * `presetSelected`.
 */
#include "PresetsTool.h"

#include "EG_Effect.h"
#include "PresetModel.h"
#include "PresetsFrame.h"
#include "PresetsHeader.h"

namespace VL {

PresetsTool::PresetsTool(QWidget* parent)
    : ToolFrame(parent)
{
    auto* frame = new PresetsFrame(this);
    auto* header = new PresetsHeader(this);
    setToolWidget(frame);
    setHeaderWidget(header);

    connect(header, &PresetsHeader::showPopupClicked, frame, &PresetsFrame::showPopup);
    connect(header, &PresetsHeader::addPresetClicked, frame, &PresetsFrame::addPreset);
    connect(header, &PresetsHeader::editPresetClicked, frame, &PresetsFrame::editPreset);
    connect(header, &PresetsHeader::removePresetClicked, frame, &PresetsFrame::removePreset);
    connect(header, &PresetsHeader::restorePresetClicked, frame, &PresetsFrame::restorePreset);
    connect(header, &PresetsHeader::savePresetClicked, frame, &PresetsFrame::savePreset);
    connect(this, &PresetsTool::modelUpdated, frame, &PresetsFrame::setModel);
    connect(this, &PresetsTool::controlsUpdated, frame, &PresetsFrame::updateFrame);
    connect(frame, &PresetsFrame::frameUpdated, header, &PresetsHeader::updateFrame);
    connect(frame, &PresetsFrame::selectionChanged, this, &PresetsTool::presetSelected);
    connect(frame, &PresetsFrame::popupToggled, header, &PresetsHeader::onPopupToggled);

    layoutFrame(0, 0);
}

// The cast relies on the constructor having installed a `PresetsHeader`; a header widget of
// another class would break it unnoticed.
PresetsHeader* PresetsTool::header() const { return static_cast<PresetsHeader*>(headerWidget()); }

PresetsFrame* PresetsTool::frame() const { return static_cast<PresetsFrame*>(toolWidget()); }

void PresetsTool::onEffectSelected(EG_Effect* gallery)
{
    // A child model of another class casts to null, so the strip then gets the same signal as for
    // no gallery.
    emit modelUpdated(gallery ? qobject_cast<PresetModel*>(gallery->childModel()) : nullptr);
}

void PresetsTool::onControlsUpdated() { emit controlsUpdated(); }

} // namespace VL
