#pragma once
// The strip of the main window that holds the galleries tool, the presets tool and the
// viewfinder tool. The hide button (in the viewfinder tool's header) slides the viewfinder
// out to the right and the presets tool grows into the freed space; the show button, at the
// right end of the presets tool, slides it back. Choosing a preset sends its settings to the
// main window's `updateSettings(VL::Settings*)` slot.
//
// The galleries and presets tools belong to the preset library, which this kit does not
// link: that library registers a factory (`registerToolsFactory`) that makes and wires them.
// Without one the panel shows two empty titled frames in their places.

#include "AnimatedWidget.h"

#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QtStateMachine/QSignalTransition>

#include <array>
#include <functional>

class QBoxLayout;
class QFrame;
class QPropertyAnimation;
class QToolButton;

namespace VL {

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

    /// The galleries and presets tools, children of the panel, and the presets tool's button
    /// that hides the whole panel (may be null).
    struct PresetTools {
        QWidget* galleries = nullptr;
        QWidget* presets = nullptr;
        QToolButton* presetsHeaderButton = nullptr;
    };
    /// Makes both tools for `panel` and wires them: the galleries tool's choice reaches the
    /// presets tool, the presets tool's chosen settings reach `onPresetSettings`, the panel's
    /// `controlsUpdated()` reaches the presets tool, and the first gallery is made current.
    using ToolsFactory = std::function<PresetTools(EffectsPanel* panel)>;
    /// A later registration replaces an earlier one; an empty factory removes it. Panels made
    /// before keep their tools.
    static void registerToolsFactory(ToolsFactory factory);

    EffectsPanel(QWidget* parent, QState* parentState);
    /// Ends a running slide and deletes the animations before the children go.
    ~EffectsPanel() override;

    /// The layout of the current size with the viewfinder shown (state 1) or hidden (state 2).
    Geometry computeGeometry(bool viewfinderShown) const;

    QWidget* galleriesTool() const { return m_galleriesTool; }
    QWidget* presetsTool() const { return m_presetsTool; }
    QWidget* viewfinderTool() const { return m_viewfinderTool; }
    QToolButton* hideButton() const { return m_hideButton; }
    QToolButton* showButton() const { return m_showButton; }
    /// The presets tool's button that hides the whole panel; the owner may hide it.
    QToolButton* presetsHeaderButton() const { return m_presetsHeaderButton; }
    QFrame* firstSeparator() const { return m_firstSeparator; }
    QFrame* secondSeparator() const { return m_secondSeparator; }

signals:
    void cmdSettingsChanged(VL::Settings* settings);
    /// Passed on to the presets tool: the parameter panels changed the current settings.
    void controlsUpdated();

public slots:
    /// Emits `cmdSettingsChanged` with a chosen preset's settings; nothing for null.
    void onPresetSettings(VL::Settings* settings);
    /// Emits `controlsUpdated()`.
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
    /// Empty titled frames in place of the tools, for a process without the preset library.
    PresetTools createPlaceholderTools();

    QToolButton* m_hideButton = nullptr;
    QToolButton* m_showButton = nullptr;
    QToolButton* m_presetsHeaderButton = nullptr;
    QFrame* m_firstSeparator = nullptr;
    QFrame* m_secondSeparator = nullptr;
    QWidget* m_galleriesTool = nullptr;
    QWidget* m_presetsTool = nullptr;
    QWidget* m_viewfinderTool = nullptr;
    int m_leftOffset = 0;
    // The transitions belong to the states, which may go first.
    QPointer<QSignalTransition> m_hideTransition;
    QPointer<QSignalTransition> m_showTransition;
    AnimationGroup m_hideAnimations {};
    AnimationGroup m_showAnimations {};
};

} // namespace VL
