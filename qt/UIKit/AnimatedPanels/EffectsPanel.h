#pragma once
// The strip of the main window that holds the galleries tool, the presets tool and the
// viewfinder tool. The hide button (in the viewfinder tool's header) slides the viewfinder
// out to the right and the presets tool grows into the freed space; the show button, at the
// right end of the presets tool, slides it back. Choosing a preset sends its settings to the
// main window's `updateSettings(VL::Settings*)` slot.

#include "AnimatedWidget.h"

#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QtStateMachine/QSignalTransition>

#include <array>

class QBoxLayout;
class QFrame;
class QPropertyAnimation;
class QToolButton;

namespace VL {

class EffTool;
class EG_Preset;
class PresetsTool;
class Settings;

class EffectsPanel : public AnimatedWidget {
    Q_OBJECT

public:
    /// Where the panel's pieces go in one of its two states.
    struct Geometry {
        QRect galleries;
        QRect presets;
        QRect viewfinder;
        QPoint showButton;
        QPoint firstSeparator;
        QPoint secondSeparator;
    };

    static constexpr int panelHeight = 195;
    static constexpr int toolWidth = 260;

    EffectsPanel(QWidget* parent, QState* parentState);
    /// Ends a running slide and deletes the animations before the children go.
    ~EffectsPanel() override;

    /// The layout of the current size with the viewfinder shown (state 1) or hidden (state 2).
    Geometry computeGeometry(bool viewfinderShown) const;

    EffTool* galleriesTool() const { return m_galleriesTool; }
    PresetsTool* presetsTool() const { return m_presetsTool; }
    QWidget* viewfinderTool() const { return m_viewfinderTool; }
    QToolButton* hideButton() const { return m_hideButton; }
    QToolButton* showButton() const { return m_showButton; }
    /// The presets tool's button that hides the whole panel; the owner may hide it.
    QToolButton* presetsHeaderButton() const { return m_presetsHeaderButton; }
    QFrame* firstSeparator() const { return m_firstSeparator; }
    QFrame* secondSeparator() const { return m_secondSeparator; }

signals:
    void cmdSettingsChanged(VL::Settings* settings);

public slots:
    /// Emits `cmdSettingsChanged` with the preset's settings, when it has any.
    void onPresetSelected(VL::EG_Preset* preset);
    /// The presets tool reports `controlsUpdated()`.
    void onControlsUpdated();

protected:
    /// The viewfinder tool and the row of its header that takes the hide button.
    struct ViewfinderParts {
        QWidget* tool = nullptr;
        QBoxLayout* headerRow = nullptr;
    };
    /// Makes the viewfinder tool, a child of the panel: the current window's `VFTool` over
    /// its view and loupe, or an empty frame with a header row without them.
    virtual ViewfinderParts createViewfinderTool();

    void createContent() override;
    void createTransitions() override;
    void assignStateProperties() override;
    void layoutContent() override;
    void stateEntered(int state) override;

private:
    using AnimationGroup = std::array<QPropertyAnimation*, 4>;
    AnimationGroup makeAnimations(QSignalTransition* transition);

    QToolButton* m_hideButton = nullptr;
    QToolButton* m_showButton = nullptr;
    QToolButton* m_presetsHeaderButton = nullptr;
    QFrame* m_firstSeparator = nullptr;
    QFrame* m_secondSeparator = nullptr;
    EffTool* m_galleriesTool = nullptr;
    PresetsTool* m_presetsTool = nullptr;
    QWidget* m_viewfinderTool = nullptr;
    int m_leftOffset = 0;
    // The transitions belong to the states, which may go first.
    QPointer<QSignalTransition> m_hideTransition;
    QPointer<QSignalTransition> m_showTransition;
    AnimationGroup m_hideAnimations {};
    AnimationGroup m_showAnimations {};
};

} // namespace VL
