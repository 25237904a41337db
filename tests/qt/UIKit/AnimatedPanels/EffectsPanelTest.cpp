/*
 * Tests a panel whose viewfinder slides out and back under a state machine: state 1 shows the
 * viewfinder, state 2 hides it, widens the presets and brings in the show button. A fixture builds
 * window, machine and panel, clicks the two buttons and compares the pieces with the geometry the
 * panel computes for its current state. Slide lengths are set to suit the test: short slides run
 * to their end, long ones are caught on the way for a resize, a deletion or a picture. The machine
 * must be started after setupStates. Further tests cover settings, the tools factory and panels
 * without a machine.
 */
#include "EffectsPanel.h"
#include "DarkSheetScope.h"
#include "ImageLoupe.h"
#include "QtTestEnvironment.h"
#include "Settings.h"
#include "SysCompAutoPtr.h"
#include "TestScreenshots.h"
#include "VFHeader.h"
#include "VFTool.h"
#include "VLCreate.h"
#include "VLDibView.h"
#include "VLPluginMainWndBase.h"
#include "VantorelStyle.h"
#include "WindowWaits.h"

#include <QPropertyAnimation>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QtStateMachine/QSignalTransition>
#include <QtStateMachine/QState>
#include <QtStateMachine/QStateMachine>

#include <gtest/gtest.h>

#include <memory>

namespace VL::Test {

/// A main window with the product window's settings slot; slides are short.
class SettingsWindow : public VLPluginMainWndBase {
    Q_OBJECT

public:
    // In milliseconds. It reaches the panel's animations through the window parameters, and a test
    // looks for it there.
    static constexpr int slideDuration = 120;

    SettingsWindow()
        : VLPluginMainWndBase(shortSlides())
    {
        resize(1100, 260);
    }

    // Bare pointers in order of arrival; the window neither owns nor reads the settings.
    QList<Settings*> received;

    /// A preview view and loupe (without documents), as a product window has them.
    void addViews()
    {
        // Both become children of the window. Call this before the panel is built, or it is set up
        // as for a window without views.
        m_view = new VLDibView(nullptr, nullptr, this, false);
        m_loupe = new ImageLoupe(nullptr, nullptr, this);
    }
    // Null until addViews has run, which is how a test gets a window without view and loupe.
    VLDibView* getView() const override { return m_view; }
    ImageLoupe* getLoupe() const override { return m_loupe; }

public slots:
    void updateSettings(VL::Settings* settings) { received.append(settings); }

private:
    VLDibView* m_view = nullptr;
    ImageLoupe* m_loupe = nullptr;

    // Static because the base class constructor needs the result before the members of this class
    // exist.
    static VLPluginMainWndParams shortSlides()
    {
        VLPluginMainWndParams params(QSize(1100, 260), QStringLiteral("Ondrix"));
        params.panelSlideDuration = slideDuration;
        return params;
    }
};

} // namespace VL::Test

namespace VL {

namespace effects_panel_test {

    // The initialiser registers the environment before the tests are run, and GoogleTest then owns
    // it. The pointer itself is not used again.
    [[maybe_unused]] ::testing::Environment* const g_environment
        = ::testing::AddGlobalTestEnvironment(new Test::QtTestEnvironment);

    /// The owner's order: machine, panel, states, machine started once the window is shown.
    struct PanelFixture {
        /// `machineGoesFirst`: the window deletes the machine before the panel.
        explicit PanelFixture(bool machineGoesFirst = true)
            : window(new VL::Test::SettingsWindow)
            , machine(new QStateMachine(window))
            , panel(new EffectsPanel(window, machine))
        {
            if (!machineGoesFirst) {
                // Children go in the order they were added.
                machine->setParent(nullptr);
                // The machine was the window's child before the panel was, and would be deleted
                // first. Adding it again puts it behind the panel.
                machine->setParent(window);
            }
            // Makes the states and their transitions, so it must come before the machine starts
            // and before animations() is used.
            panel->setupStates();
            panel->presetsHeaderButton()->hide();
            // Width 1000 is the base of many numbers below: the presets are 494 wide with the
            // viewfinder shown and 747 without.
            panel->setGeometry(0, 0, 1000, 195);
            window->show();
            window->activateWindow();
        }
        // Machine and panel are children of the window and go with it. A test may delete the panel
        // earlier, which takes it out of the window's children.
        ~PanelFixture() { delete window; }

        /// The window is up, the machine runs and state 1 is entered.
        bool start()
        {
            if (!QTest::qWaitForWindowActive(window))
                return false;
            // The start takes effect once the event loop runs, so state 1 has to be waited for.
            machine->start();
            return QTest::qWaitFor(
                [&] { return panel->currentState() == panel->state1(); }, VL::Test::kHangGuardMs);
        }

        QList<QPropertyAnimation*> animations(QState* from) const
        {
            // Collects, in order, the animations on the transitions that leave the state. Callers
            // use the entries directly, so the transitions must carry property animations.
            QList<QPropertyAnimation*> result;
            for (QAbstractTransition* transition : from->transitions())
                for (QAbstractAnimation* animation : transition->animations())
                    result.append(qobject_cast<QPropertyAnimation*>(animation));
            return result;
        }

        /// Every slide made to last `ms`: a minute (the hang guard) holds a slide under way
        /// for a test that looks at it mid-way, however slow the machine.
        void slideFor(int ms)
        {
            // Both directions get the length and keep it until it is set again. A test that goes
            // on to a slide that should end by itself puts the old value back.
            for (QState* state : { panel->state1(), panel->state2() })
                for (QPropertyAnimation* animation : animations(state))
                    animation->setDuration(ms);
        }
        // Reads the first animation that leaves state 1, so setupStates must have run.
        int slideDuration() const { return animations(panel->state1()).value(0)->duration(); }
        /// The slides under way jump to their ends, as they would end by themselves.
        void endSlides()
        {
            // Moving a running animation to its total time writes its end value and stops it. Idle
            // ones, such as those of the other direction, are left alone.
            for (QState* state : { panel->state1(), panel->state2() })
                for (QPropertyAnimation* animation : animations(state))
                    if (animation->state() != QAbstractAnimation::Stopped)
                        animation->setCurrentTime(animation->totalDuration());
        }
        /// The slides under way held where they have gone half their way (their easing
        /// curves go faster at first).
        void holdSlidesHalfway()
        {
            for (QState* state : { panel->state1(), panel->state2() })
                for (QPropertyAnimation* animation : animations(state))
                    if (animation->state() == QAbstractAnimation::Running) {
                        // Paused first, so that the clock does not carry the slide on past the
                        // time set below.
                        animation->pause();
                        const int duration = animation->duration();
                        int time = 0;
                        // Looks in steps of a hundredth for the time at which half the way is
                        // covered. OutCubic gives 1 - 0.8^3 = 0.488 after 20 steps and 1 - 0.79^3
                        // = 0.507 after 21, so a slide of 60000 ms is held at 12600. The duration
                        // must be at least 100, since the step is a whole number.
                        while (time < duration
                            && animation->easingCurve().valueForProgress(double(time) / duration)
                                < 0.5)
                            time += duration / 100;
                        animation->setCurrentTime(time);
                    }
        }

        bool sliding() const
        {
            // Asks for anything but Stopped, so a paused slide still counts as under way.
            for (QState* state : { panel->state1(), panel->state2() })
                for (QPropertyAnimation* animation : animations(state))
                    if (animation->state() != QAbstractAnimation::Stopped)
                        return true;
            return false;
        }

        /// Clicks `button` and waits until the slide into `target` has ended and the pieces
        /// stand where the state puts them at the panel's size then.
        ::testing::AssertionResult slide(QToolButton* button, QState* target)
        {
            button->click();
            // Both conditions are needed: nothing slides either when the click had no effect, and
            // the state is already the target while its slide still runs.
            if (!QTest::qWaitFor([&] { return panel->currentState() == target && !sliding(); },
                    VL::Test::kHangGuardMs))
                return ::testing::AssertionFailure() << "the slide did not end";
            // A resize during the slide is answered by a new layout after its end, so the
            // positions get a wait of their own.
            if (!QTest::qWaitFor([&] { return atRest(); }, VL::Test::kHangGuardMs))
                return ::testing::AssertionFailure() << "the pieces are not where the state says";
            return ::testing::AssertionSuccess();
        }

        /// The pieces stand at the geometry of the current state.
        bool atRest() const
        {
            // State 1 is the layout with the viewfinder shown; another state, or none yet, is
            // compared with the hidden layout. Tools are compared with their sizes, the button and
            // separators by position alone.
            const EffectsPanel::Geometry g
                = panel->computeGeometry(panel->currentState() == panel->state1());
            return panel->galleriesTool()->geometry() == g.galleries
                && panel->presetsTool()->geometry() == g.presets
                && panel->viewfinderTool()->geometry() == g.viewfinder
                && panel->showButton()->pos() == g.showButton
                && panel->firstSeparator()->pos() == g.firstSeparator
                && panel->secondSeparator()->pos() == g.secondSeparator;
        }

        // Initialised in this order: the machine needs the window, and the panel needs both.
        VL::Test::SettingsWindow* window;
        QStateMachine* machine;
        EffectsPanel* panel;
    };

    TEST(EffectsPanelTest, GeometryOfBothStates)
    {
        PanelFixture f;
        struct Case {
            int width;
            bool shown;
            QRect presets;
            int viewfinderX;
            QPoint showButton;
        };
        // The numbers follow from the width. The side tools are 260 wide and the presets overlap
        // each by 7: at width 1000 they run from 253 to 747, while the viewfinder starts at 1000 -
        // 260 = 740. Hidden, the viewfinder stands at 1000 + 2 and the presets fill the rest, 1000
        // - 253 = 747. The show button stands 2 past the right edge while the viewfinder is shown
        // and 25 before it otherwise.
        const Case cases[] = {
            { 1000, true, QRect(253, 0, 494, 195), 740, QPoint(1002, 2) },
            { 1000, false, QRect(253, 0, 747, 195), 1002, QPoint(975, 2) },
            { 800, true, QRect(253, 0, 294, 195), 540, QPoint(802, 2) },
            { 800, false, QRect(253, 0, 547, 195), 802, QPoint(775, 2) },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.width << (c.shown ? " shown" : " hidden"));
            // computeGeometry is given no size and works from the panel's own, so the resize comes
            // first. The machine is not needed for it.
            f.panel->resize(c.width, 195);
            const EffectsPanel::Geometry g = f.panel->computeGeometry(c.shown);
            EXPECT_EQ(g.galleries, QRect(0, 0, 260, 195));
            EXPECT_EQ(g.presets, c.presets);
            EXPECT_EQ(g.viewfinder, QRect(c.viewfinderX, 0, 260, 195));
            EXPECT_EQ(g.showButton, c.showButton);
            EXPECT_EQ(g.firstSeparator, QPoint(254, -1));
            EXPECT_EQ(g.secondSeparator, QPoint(c.viewfinderX + 1, -1));
        }
        EXPECT_EQ(f.panel->height(), 195);
        EXPECT_EQ(f.panel->galleriesTool()->width(), 260);
        EXPECT_EQ(f.panel->viewfinderTool()->width(), 260);
        EXPECT_EQ(f.panel->firstSeparator()->size(), QSize(3, 29));
    }

    TEST(EffectsPanelTest, SlidesEndInTheStateGeometryWithTheViewfinderOrButtonOutside)
    {
        PanelFixture f;
        // Before the machine runs the hidden layout is used.
        EXPECT_GE(f.panel->viewfinderTool()->x(), f.panel->width());
        ASSERT_TRUE(f.start());
        ASSERT_TRUE(QTest::qWaitFor([&] { return f.atRest(); }, VL::Test::kHangGuardMs))
            << "waited for the pieces to stand where state 1 puts them";
        EXPECT_EQ(f.panel->presetsTool()->width(), 494);
        EXPECT_GE(f.panel->showButton()->x(), f.panel->width()) << "the show button is outside";
        EXPECT_LT(f.panel->viewfinderTool()->geometry().right(), f.panel->width());

        for (QState* state : { f.panel->state1(), f.panel->state2() }) {
            // These belong to the slide that leaves the state. The count is asserted first because
            // entry 0 is used below.
            const QList<QPropertyAnimation*> animations = f.animations(state);
            ASSERT_EQ(animations.size(), 4);
            for (QPropertyAnimation* animation : animations) {
                EXPECT_EQ(animation->duration(), VL::Test::SettingsWindow::slideDuration);
                EXPECT_EQ(animation->easingCurve().type(), QEasingCurve::OutCubic);
            }
            EXPECT_EQ(animations[0]->targetObject(), f.panel->presetsTool());
            EXPECT_EQ(animations[0]->propertyName(), QByteArray("geometry"));
        }

        ASSERT_TRUE(f.slide(f.panel->hideButton(), f.panel->state2()));
        EXPECT_EQ(f.panel->presetsTool()->width(), 747);
        EXPECT_GE(f.panel->viewfinderTool()->x(), f.panel->width()) << "the viewfinder is outside";
        EXPECT_LT(f.panel->showButton()->geometry().right(), f.panel->width());

        ASSERT_TRUE(f.slide(f.panel->showButton(), f.panel->state1()));
        EXPECT_EQ(f.panel->presetsTool()->width(), 494);
    }

    TEST(EffectsPanelTest, ResizesDuringASlideAndAtRestEndInTheNewGeometry)
    {
        PanelFixture f;
        ASSERT_TRUE(f.start());

        // At rest: both states' targets follow the size.
        f.panel->resize(1200, 195);
        // Checked without waiting: at rest a resize places the pieces at once. The presets lose
        // 253 on either side, 1200 - 506 = 694.
        EXPECT_TRUE(f.atRest());
        EXPECT_EQ(f.panel->presetsTool()->width(), 694);
        // Sliding now shows that the targets of the animations followed the resize as well: 1200 -
        // 253 = 947.
        ASSERT_TRUE(f.slide(f.panel->hideButton(), f.panel->state2()));
        EXPECT_EQ(f.panel->presetsTool()->width(), 947);

        // During a slide: the slide runs to its old targets, then the layout is applied again.
        const int duration = f.slideDuration();
        // The long duration keeps the slide under way while the panel is resized; the old one was
        // saved above to be put back.
        f.slideFor(VL::Test::kHangGuardMs);
        f.panel->showButton()->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return f.sliding(); }));
        f.panel->resize(800, 195);
        // Takes the pieces to targets worked out for width 1200. The panel must then correct them
        // to 800: presets 800 - 506 = 294, viewfinder 800 - 260 = 540.
        f.endSlides();
        f.slideFor(duration);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !f.sliding(); }, VL::Test::kHangGuardMs))
            << "waited for the slide to end";
        ASSERT_TRUE(QTest::qWaitFor([&] { return f.atRest(); }, VL::Test::kHangGuardMs))
            << "waited for the layout to be applied again";
        EXPECT_EQ(f.panel->presetsTool()->width(), 294);
        EXPECT_EQ(f.panel->viewfinderTool()->x(), 540);

        // The next slide has to aim at the new width too, 800 - 253 = 547.
        ASSERT_TRUE(f.slide(f.panel->hideButton(), f.panel->state2()));
        EXPECT_EQ(f.panel->presetsTool()->width(), 547);
    }

    TEST(EffectsPanelTest, FocusPassesBetweenTheHideAndShowButtons)
    {
        PanelFixture f;
        ASSERT_TRUE(f.start());
        f.panel->hideButton()->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return f.panel->hideButton()->hasFocus(); }));
        // The key clicks the button while it holds the focus. As that button is about to slide
        // away, the focus has to move to the one that takes its place.
        QTest::keyClick(f.panel->hideButton(), Qt::Key_Space);
        ASSERT_TRUE(QTest::qWaitFor([&] { return f.panel->showButton()->hasFocus(); }));
        EXPECT_EQ(f.panel->currentState(), f.panel->state2());
        QTest::keyClick(f.panel->showButton(), Qt::Key_Space);
        ASSERT_TRUE(QTest::qWaitFor([&] { return f.panel->hideButton()->hasFocus(); }));
        EXPECT_EQ(f.panel->currentState(), f.panel->state1());

        // Without the focus on the button, entering a state takes no focus.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !f.sliding(); }, VL::Test::kHangGuardMs))
            << "waited for the slide to end";
        f.panel->presetsTool()->setFocusPolicy(Qt::StrongFocus);
        f.panel->presetsTool()->setFocus();
        // slide() uses click(), which does not move the focus, so the hide button is clicked while
        // the presets tool has it.
        ASSERT_TRUE(f.slide(f.panel->hideButton(), f.panel->state2()));
        EXPECT_TRUE(f.panel->presetsTool()->hasFocus());
    }

    TEST(EffectsPanelTest, PresetSettingsReachTheWindow)
    {
        PanelFixture f;
        // The test keeps the settings; the window records their address, and that is what is
        // compared below.
        SysCompAutoPtr<Settings> chosen(VL_CreateSettings());
        chosen->setKey("Generator");
        // Watches the panel's signal beside the window's slot. The test connects nothing itself,
        // so the way to the window must be in place once the panel is built.
        QSignalSpy sent(f.panel, &EffectsPanel::cmdSettingsChanged);

        // Null settings are dropped before the signal, so the window hears nothing either.
        f.panel->onPresetSettings(nullptr);
        EXPECT_EQ(sent.count(), 0);
        EXPECT_TRUE(f.window->received.isEmpty());

        f.panel->onPresetSettings(chosen);
        ASSERT_EQ(f.window->received.size(), 1);
        EXPECT_EQ(f.window->received.at(0), static_cast<Settings*>(chosen));
        EXPECT_EQ(sent.count(), 1);

        QSignalSpy controls(f.panel, &EffectsPanel::controlsUpdated);
        f.panel->onControlsUpdated();
        EXPECT_EQ(controls.count(), 1);
    }

    TEST(EffectsPanelTest, WithoutARegisteredFactoryTheToolsAreTitledPlaceholders)
    {
        VL::Test::SettingsWindow window;
        // Declared after the window, so the panel is destroyed first and leaves the window's
        // children. The window would otherwise delete a local.
        EffectsPanel panel(&window, nullptr);
        panel.setupStates();
        EXPECT_EQ(panel.galleriesTool()->objectName(), QStringLiteral("effTool"));
        EXPECT_EQ(panel.presetsTool()->objectName(), QStringLiteral("presetsTool"));
        ASSERT_NE(panel.presetsHeaderButton(), nullptr);
        EXPECT_TRUE(panel.presetsTool()->isAncestorOf(panel.presetsHeaderButton()));
    }

    TEST(EffectsPanelTest, AFactoryThatMakesHalfTheToolsLeavesThePlaceholders)
    {
        // Turns null by itself when the widget is deleted, which the check below relies on.
        QPointer<QWidget> made;
        EffectsPanel::registerToolsFactory([&made](EffectsPanel* panel) {
            made = new QWidget(panel);
            // Two of the three entries are null, so the panel must drop the widget and use its
            // placeholders instead of mixing the two.
            return EffectsPanel::PresetTools { made, nullptr, nullptr };
        });
        VL::Test::SettingsWindow window;
        EffectsPanel panel(&window, nullptr);
        panel.setupStates();
        // The registration would reach later panels, and the function refers to the local above,
        // so it is taken back before the checks.
        EffectsPanel::registerToolsFactory({});
        EXPECT_FALSE(made) << "the half-made tool is deleted";
        EXPECT_EQ(panel.galleriesTool()->objectName(), QStringLiteral("effTool"));
        EXPECT_EQ(panel.presetsTool()->objectName(), QStringLiteral("presetsTool"));
    }

    TEST(EffectsPanelTest, DeletingTheWindowMidSlideLeavesNothingBehind)
    {
        // Either part may be deleted first, and the one that remains must cope with a slide whose
        // other half is gone.
        for (const bool machineGoesFirst : { true, false }) {
            SCOPED_TRACE(machineGoesFirst ? "machine deleted first" : "panel deleted first");
            auto f = std::make_unique<PanelFixture>(machineGoesFirst);
            ASSERT_TRUE(f->start());
            QPointer<QStateMachine> machine = f->machine;
            // Keeps the slide under way until the fixture is deleted.
            f->slideFor(VL::Test::kHangGuardMs);
            f->panel->hideButton()->click();
            ASSERT_TRUE(QTest::qWaitFor([&] { return f->sliding(); }));
            f.reset();
            EXPECT_FALSE(machine);
            // Queued calls and timers of the slide find nothing.
            QCoreApplication::sendPostedEvents();
            // Nothing is asserted here: a call still queued for a deleted piece would show as a
            // crash while events are handled.
            QCoreApplication::processEvents();
        }
    }

    TEST(EffectsPanelTest, TheMachineOutlivesAPanelDeletedMidSlide)
    {
        PanelFixture f;
        ASSERT_TRUE(f.start());
        f.slideFor(VL::Test::kHangGuardMs);
        f.panel->hideButton()->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return f.sliding(); }));
        // With a machine the states outlive the panel. Their transitions must be gone, since they
        // carried the animations of the panel's widgets.
        QPointer<QState> hidden = f.panel->state2();
        delete f.panel;
        // From here on the fixture's helpers must not be called, as they go through the panel. Its
        // destructor needs the window alone.
        f.panel = nullptr;
        ASSERT_TRUE(hidden);
        EXPECT_TRUE(hidden->transitions().isEmpty());
        // The machine leaves the state the panel slid into: it touches none of the panel's
        // animations.
        QSignalSpy stopped(f.machine, &QStateMachine::stopped);
        // Stopping takes effect through the event loop, so its signal is waited for.
        f.machine->stop();
        EXPECT_TRUE(QTest::qWaitFor([&] { return stopped.count() == 1; }));
    }

    TEST(EffectsPanelTest, APanelWithoutMachineOwnsItsStates)
    {
        auto window = std::make_unique<VL::Test::SettingsWindow>();
        auto* panel = new EffectsPanel(window.get(), nullptr);
        panel->setupStates();
        // With no machine to hold the states, the panel is their parent and they are deleted with
        // it.
        EXPECT_EQ(panel->state1()->parent(), panel);
        EXPECT_EQ(panel->currentState(), nullptr);
        // No state has been entered, so the presets reach the right edge: 900 - 253 = 647.
        panel->resize(900, 195);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        EXPECT_EQ(panel->presetsTool()->width(), 647) << "the hidden layout before any state";
    }

    TEST(EffectsPanelTest, TheWindowsViewfinderToolTakesTheHideButton)
    {
        struct Case {
            const char* name;
            bool views;
        };
        for (const Case& c : { Case { "window with view and loupe", true },
                 Case { "window without them", false } }) {
            SCOPED_TRACE(c.name);
            VL::Test::SettingsWindow window;
            // Done before the panel is built, since the kind of viewfinder tool is settled by the
            // time setupStates returns.
            if (c.views)
                window.addViews();
            EffectsPanel panel(&window, nullptr);
            panel.setupStates();
            auto* tool = qobject_cast<VFTool*>(panel.viewfinderTool());
            // The cast gives null for the placeholder that stands in when the window has no view
            // and loupe.
            EXPECT_EQ(tool != nullptr, c.views);
            if (tool != nullptr) {
                EXPECT_TRUE(tool->header()->isAncestorOf(panel.hideButton()))
                    << "the hide button sits in the viewfinder's header";
            }
        }
    }

    TEST(EffectsPanelTest, ScreenshotsAtRestAndMidSlide)
    {
        // Declared before the fixture, so the style is in force from the making of the widgets
        // until they are gone.
        const VL::Test::DarkSheetScope dark(new VantorelStyle);
        PanelFixture f;
        ASSERT_TRUE(f.start());
        ASSERT_TRUE(QTest::qWaitFor([&] { return f.atRest(); }, VL::Test::kHangGuardMs))
            << "waited for the pieces to stand where state 1 puts them";
        const QImage rest
            = VL::Test::saveScreenshot(f.panel, QStringLiteral("effects-panel-rest.png"));
        // The tools' captions and the hide button show whole.
        EXPECT_TRUE(VL::Test::textsFit(f.panel));
        EXPECT_TRUE(VL::Test::marksIn(rest, VL::Test::placeOf(f.panel->hideButton(), f.panel)));

        // Mid-slide the viewfinder stands between its two places.
        f.slideFor(VL::Test::kHangGuardMs);
        f.panel->hideButton()->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return f.sliding(); }));
        // Comes after the wait because it holds running animations and passes over the others.
        f.holdSlidesHalfway();
        const int shownX = f.panel->computeGeometry(true).viewfinder.x();
        const int hiddenX = f.panel->computeGeometry(false).viewfinder.x();
        // At width 1000 the two places are 740 and 1002. Half way is 871, well within the required
        // range between 780 and 962.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            const int x = f.panel->viewfinderTool()->x();
            return x > shownX + 40 && x < hiddenX - 40;
        }));
        // The slide is still held, so the pieces do not move while the picture is taken. The
        // fixture is then destroyed in the middle of the slide.
        const QImage middle
            = VL::Test::saveScreenshot(f.panel, QStringLiteral("effects-panel-slide.png"));
        EXPECT_NE(rest, middle);
        // The viewfinder is drawn where it stands, its caption with it.
        EXPECT_TRUE(
            VL::Test::marksIn(middle, VL::Test::placeOf(f.panel->viewfinderTool(), f.panel), 40));
    }

} // namespace

} // namespace VL

#include "EffectsPanelTest.moc"
