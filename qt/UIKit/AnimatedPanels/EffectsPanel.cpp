/*
 * Places a galleries tool, a presets tool and a viewfinder side by side, and slides the viewfinder
 * out past the right edge and back. State 1 shows the viewfinder, state 2 hides it. The base's
 * setupStates() first has the tools made, by a registered factory or as placeholders, then ties
 * the two buttons to animated transitions. computeGeometry() supplies the positions for both the
 * states' properties and the direct layout, so a slide ends where a resize would put the tools.
 */
#include "EffectsPanel.h"

#include "ImageButtons.h"
#include "Settings.h"
#include "VFHeader.h"
#include "VFTool.h"
#include "VLPluginMainWndBase.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QMetaMethod>
#include <QPropertyAnimation>
#include <QToolButton>
#include <QtStateMachine/QSignalTransition>
#include <QtStateMachine/QState>

namespace VL {

namespace {

    /// Neighbouring tools overlap by this much.
    constexpr int overlap = 7;
    constexpr QSize showButtonSize(24, 25);
    /// The show button is centred vertically in a band of this height.
    constexpr int buttonBand = 30;

    // A function-local static is constructed on first use, so a factory can be registered even
    // during static initialisation. It is empty until then, which createContent() tests before
    // calling it.
    EffectsPanel::ToolsFactory& toolsFactory()
    {
        static EffectsPanel::ToolsFactory factory;
        return factory;
    }

    const VLPluginMainWndParams& windowParams()
    {
        if (VLPluginMainWndBase* window = VLPluginMainWndBase::instance())
            return window->getParams();
        // Static because the function returns a reference that must outlive the call.
        static const VLPluginMainWndParams defaults { QSize(), QString() };
        return defaults;
    }

    /// Connects the panel's settings signal to the window's slot, which the product's window
    /// declares; a window without it is reported.
    void connectToWindow(EffectsPanel* panel)
    {
        VLPluginMainWndBase* window = VLPluginMainWndBase::instance();
        if (!window)
            return;
        // The lookup compares signature text, so the window's slot must spell its parameter type
        // with the namespace, exactly as here.
        const int slot = window->metaObject()->indexOfSlot("updateSettings(VL::Settings*)");
        if (slot < 0) {
            qWarning("EffectsPanel: the main window has no slot updateSettings(VL::Settings*)");
            return;
        }
        QObject::connect(panel, QMetaMethod::fromSignal(&EffectsPanel::cmdSettingsChanged), window,
            window->metaObject()->method(slot));
    }

} // namespace

EffectsPanel::EffectsPanel(QWidget* parent, QState* parentState)
    : AnimatedWidget(parent, parentState)
{
    // The settings signal may cross threads or be watched by name.
    qRegisterMetaType<VL::Settings*>("VL::Settings*");
    setFixedHeight(panelHeight);
}

// Replaces any earlier factory. It affects only panels whose content is made afterwards, since
// createContent() reads it once.
void EffectsPanel::registerToolsFactory(ToolsFactory factory)
{
    toolsFactory() = std::move(factory);
}

EffectsPanel::~EffectsPanel()
{
    // A slide in progress is run to its end, so that the machine forgets the animations
    // before they go; then the transitions lose them.
    for (QState* state : { state1(), state2() })
        if (state)
            state->disconnect(this);
    // Moving an animation to its total duration stops it: one at 200 of 600 ms jumps to 600 and
    // ends. The states were disconnected from the panel first, so this cannot start a new layout
    // during destruction.
    for (AnimationGroup* group : { &m_hideAnimations, &m_showAnimations })
        for (QPropertyAnimation* animation : *group)
            if (animation && animation->state() != QAbstractAnimation::Stopped)
                animation->setCurrentTime(animation->totalDuration());
    for (QSignalTransition* transition : { m_hideTransition.data(), m_showTransition.data() }) {
        if (!transition)
            continue;
        // removeTransition() gives ownership back to the caller, hence the delete that follows.
        if (QState* source = transition->sourceState())
            source->removeTransition(transition);
        delete transition;
    }
    // The animations were made without a parent and addAnimation() does not take ownership, so the
    // panel deletes them itself.
    for (AnimationGroup* group : { &m_hideAnimations, &m_showAnimations })
        for (QPropertyAnimation*& animation : *group) {
            delete animation;
            animation = nullptr;
        }
}

EffectsPanel::ViewfinderParts EffectsPanel::createViewfinderTool()
{
    // The window's viewfinder: its loupe over the preview view.
    VLPluginMainWndBase* window = VLPluginMainWndBase::instance();
    if (window != nullptr && window->getView() != nullptr && window->getLoupe() != nullptr) {
        auto* tool
            = new VFTool(this, window->getView(), window->getLoupe(), &window->getParams());
        // The cast gives null when the header's layout is no box layout; createContent() then
        // leaves the hide button out of the row.
        return { tool, qobject_cast<QBoxLayout*>(tool->header()->layout()) };
    }
    // Without a window there is nothing to look at: an empty frame with a header row.
    auto* tool = new QFrame(this);
    tool->setObjectName(QStringLiteral("viewfinderTool"));
    tool->setFrameShape(QFrame::StyledPanel);
    auto* column = new QVBoxLayout(tool);
    auto* header = new QHBoxLayout;
    header->addWidget(new QLabel(tr("Viewfinder"), tool));
    column->addLayout(header);
    column->addStretch();
    return { tool, header };
}

EffectsPanel::PresetTools EffectsPanel::createPlaceholderTools()
{
    PresetTools tools;
    for (const bool galleries : { true, false }) {
        auto* tool = new QFrame(this);
        // These are the object names EffTool and PresetsTool set on themselves, so a lookup by
        // name works with either kind.
        tool->setObjectName(galleries ? QStringLiteral("effTool") : QStringLiteral("presetsTool"));
        tool->setFrameShape(QFrame::StyledPanel);
        auto* column = new QVBoxLayout(tool);
        auto* header = new QHBoxLayout;
        header->addWidget(new QLabel(galleries ? tr("Galleries") : tr("Presets"), tool));
        header->addStretch();
        column->addLayout(header);
        column->addStretch();
        if (galleries) {
            tools.galleries = tool;
        } else {
            tools.presets = tool;
            tools.presetsHeaderButton
                = VL_CreateImageToolButton(tool, QStringLiteral("move_up.png"),
                    tr("Hide the effects panel"), QKeySequence(), false, false);
            header->addWidget(tools.presetsHeaderButton);
        }
    }
    return tools;
}

void EffectsPanel::createContent()
{
    const VLPluginMainWndParams& params = windowParams();
    PresetTools tools;
    if (toolsFactory())
        tools = toolsFactory()(this);
    // A factory that made nothing leaves the panel its placeholders.
    if (!tools.galleries || !tools.presets) {
        // Both tools are replaced even when just one is missing, so a factory's tool is not mixed
        // with a placeholder. Deleting the null one does nothing.
        delete tools.galleries;
        delete tools.presets;
        tools = createPlaceholderTools();
    }
    m_galleriesTool = tools.galleries;
    m_presetsTool = tools.presets;
    m_presetsHeaderButton = tools.presetsHeaderButton;
    const ViewfinderParts viewfinder = createViewfinderTool();
    m_viewfinderTool = viewfinder.tool;
    // computeGeometry() counts on this width for the two outer tools; the presets tool takes the
    // space left between them.
    m_galleriesTool->setFixedWidth(toolWidth);
    m_viewfinderTool->setFixedWidth(toolWidth);

    m_hideButton = VL_CreateImageToolButton(this, QStringLiteral("move_right.png"),
        tr("Hide the Viewfinder/Loupe panel"), QKeySequence(), false, false);
    m_showButton = VL_CreateImageToolButton(this, QStringLiteral("move_left.png"),
        tr("Show the Viewfinder/Loupe panel"), QKeySequence(), false, false);
    if (viewfinder.headerRow) {
        viewfinder.headerRow->addStretch();
        viewfinder.headerRow->addWidget(m_hideButton);
    }

    for (QFrame** separator : { &m_firstSeparator, &m_secondSeparator }) {
        *separator = new QFrame(this);
        (*separator)->setFrameShape(QFrame::VLine);
        (*separator)->setFixedSize(3, 29);
        (*separator)->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }
    // Separators and the show button lie over the tools they touch.
    m_firstSeparator->raise();
    m_secondSeparator->raise();
    // The last widget raised ends on top, so the show button lies above both separators.
    m_showButton->raise();

    m_leftOffset = 0;
    // Must come before createTransitions(), because makeAnimations() copies the duration into each
    // animation.
    setAnimationDuration(params.panelSlideDuration);

    // The window is looked up once, here, so one created later is not connected.
    connectToWindow(this);
}

// No start or end values are set: the state machine takes the end from the property assigned in
// the target state. Each object and property animated here therefore needs its match in
// assignStateProperties(). The presets tool animates its whole geometry because its width changes,
// while the others only move.
EffectsPanel::AnimationGroup EffectsPanel::makeAnimations(QSignalTransition* transition)
{
    AnimationGroup group { new QPropertyAnimation(m_presetsTool, "geometry"),
        new QPropertyAnimation(m_viewfinderTool, "pos"),
        new QPropertyAnimation(m_secondSeparator, "pos"),
        new QPropertyAnimation(m_showButton, "pos") };
    for (QPropertyAnimation* animation : group) {
        animation->setEasingCurve(QEasingCurve::OutCubic);
        animation->setDuration(animationDuration());
        transition->addAnimation(animation);
    }
    return group;
}

void EffectsPanel::createTransitions()
{
    // A transition reacts only while its source state is active, so each button works in one
    // direction.
    m_hideTransition = state1()->addTransition(m_hideButton, &QToolButton::clicked, state2());
    m_showTransition = state2()->addTransition(m_showButton, &QToolButton::clicked, state1());
    m_hideAnimations = makeAnimations(m_hideTransition);
    m_showAnimations = makeAnimations(m_showTransition);
    // A slide has ended when its target state has all its properties: the machine writes
    // each animation's end value (the target when the slide began) after the animation's
    // finished() handlers, so a re-layout must wait for that.
    connect(state2(), &QState::propertiesAssigned, this, &EffectsPanel::anim1Finished);
    connect(state1(), &QState::propertiesAssigned, this, &EffectsPanel::anim2Finished);
}

// Gives the positions for one state at the current size. If toolWidth were 200, with a panel 1000
// wide and no left offset, the presets tool would start at 193. With the viewfinder shown it is
// 1000 - 2 * 193 = 614 wide and ends at 807, 7 past the viewfinder's left edge at 800. With it
// hidden it is 807 wide and reaches the right edge at 1000.
EffectsPanel::Geometry EffectsPanel::computeGeometry(bool viewfinderShown) const
{
    const int w = width();
    const int h = height();
    const int left = m_leftOffset;
    Geometry g;
    g.galleries = QRect(left, 0, toolWidth, h);
    const int presetsX = left + toolWidth - overlap;
    if (viewfinderShown) {
        g.presets = QRect(presetsX, 0, w - 2 * (toolWidth - overlap) - 2 * left, h);
        g.viewfinder = QRect(w - toolWidth - left, 0, toolWidth, h);
        // Starting 2 pixels beyond the right edge, the button is clipped by the panel. Its y is
        // (30 - 25) / 2 = 2 in integer division.
        g.showButton = QPoint(w + 2, (buttonBand - showButtonSize.height()) / 2);
    } else {
        g.presets = QRect(presetsX, 0, w - (toolWidth - overlap) - 2 * left, h);
        g.viewfinder = QRect(w + 2, 0, toolWidth, h);
        g.showButton = QPoint(w - 25 - left, (buttonBand - showButtonSize.height()) / 2);
    }
    // The presets tool starts at the same x in both states, so this separator stays put and needs
    // no animation. The second one follows the viewfinder out of sight.
    g.firstSeparator = QPoint(g.presets.x() + 1, -1);
    g.secondSeparator = QPoint(g.viewfinder.x() + 1, -1);
    return g;
}

void EffectsPanel::assignStateProperties()
{
    // A resize can arrive before createContent() has made the tools.
    if (!m_presetsTool)
        return;
    // Both states are refreshed, not just the current one, so that the next slide also ends at
    // positions for the present width.
    for (const bool shown : { true, false }) {
        QState* state = shown ? state1() : state2();
        const Geometry g = computeGeometry(shown);
        state->assignProperty(m_presetsTool, "geometry", g.presets);
        state->assignProperty(m_viewfinderTool, "pos", g.viewfinder.topLeft());
        state->assignProperty(m_secondSeparator, "pos", g.secondSeparator);
        state->assignProperty(m_showButton, "pos", g.showButton);
    }
}

void EffectsPanel::layoutContent()
{
    if (!m_presetsTool)
        return;
    // The current state is already the target while a slide runs, so a resize then lays out for
    // the end of that slide. Before the machine enters a state it is null, which selects the
    // layout without the viewfinder.
    const Geometry g = computeGeometry(currentState() == state1());
    m_galleriesTool->setGeometry(g.galleries);
    m_presetsTool->setGeometry(g.presets);
    m_viewfinderTool->setGeometry(g.viewfinder);
    m_firstSeparator->move(g.firstSeparator);
    m_secondSeparator->move(g.secondSeparator);
    m_showButton->move(g.showButton);
}

void EffectsPanel::stateEntered(int state)
{
    // The button just used slides out of sight, so its focus passes to the opposite button and the
    // keyboard can reverse the slide. Focus held by another widget is left alone.
    if (state == 1 && m_hideButton->hasFocus())
        m_showButton->setFocus(Qt::OtherFocusReason);
    else if (state == 0 && m_showButton->hasFocus())
        m_hideButton->setFocus(Qt::OtherFocusReason);
}

// Null settings are dropped here, so receivers of the signal get no null pointer by this route.
void EffectsPanel::onPresetSettings(Settings* settings)
{
    if (settings)
        emit cmdSettingsChanged(settings);
}

void EffectsPanel::onControlsUpdated() { emit controlsUpdated(); }

} // namespace VL
