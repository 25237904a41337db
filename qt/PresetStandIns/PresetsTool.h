#pragma once
// Stand-in for the presets tool of the effects panel, until the preset user interface
// provides it: a titled frame whose header carries the collapse button, with the tool's
// slot and signals. It lists no presets; `presetSelected` comes only from its users.

#include "EG_Effect.h"

#include <QFrame>
#include <QPointer>

class QToolButton;

namespace VL {

class EG_Preset;
struct VLPluginMainWndParams;

class PresetsTool : public QFrame {
    Q_OBJECT

public:
    PresetsTool(QWidget* parent, const VLPluginMainWndParams& params);

    /// The header's button that hides the effects panel.
    QToolButton* headerButton() const { return m_headerButton; }
    EG_Effect* currentEffect() const { return m_effect; }

signals:
    void presetSelected(VL::EG_Preset* preset);
    void controlsUpdated();

public slots:
    void onEffectSelected(VL::EG_Effect* effect);

private:
    QToolButton* m_headerButton = nullptr;
    QPointer<EG_Effect> m_effect;
};

} // namespace VL
