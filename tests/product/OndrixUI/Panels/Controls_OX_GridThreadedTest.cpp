// The working-area panel: its two controls against the "Working area" group of the product's
// tree, the preview record it keeps and renders at once, the write-back after every refresh
// from the settings, and its header. Threaded: the panel's preview renders on its own worker.

#include "Controls_OX_Grid.h"

#include "DarkSheetScope.h"
#include "DynSettingsAccessor.h"
#include "GroupWidget.h"
#include "OndrixPanelsTestSupport.h"
#include "OndrixPreview.h"
#include "Parameter.h"
#include "Settings.h"
#include "SettingsPresetMenu.h"
#include "SpinBoxCombo.h"
#include "TestScreenshots.h"
#include "VantorelStyle.h"
#include "WindowWaits.h"

#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace VL {

namespace controls_ox_grid_threaded_test {

    using VL::Test::doubleOf;
    using VL::Test::setDouble;

    // The -1 start value is neither of the two shapes that have a list row, so a read that left it
    // untouched would fail every comparison with 0 or 1.
    int intOf(const Settings* node, const char* name)
    {
        int value = -1;
        node->getParameter(name)->getValue(value);
        return value;
    }

    // Writes only the tree. The tests call updateControls() afterwards to bring the value into the
    // list and the preview record.
    void setInt(Settings* node, const char* name, int value)
    {
        node->getParameter(name)->setValue(value);
    }

    /// The panel over the "Working area" group of the product's tree under a window whose
    /// update delay is a few milliseconds, after the update its construction starts.
    struct Panel {
        // The checks here are EXPECT and not ASSERT because a fatal assertion returns from its
        // function, which a constructor does not allow.
        Panel()
            : area(tree.root()->findChild("Working area"))
        {
            EXPECT_NE(area, nullptr);
            panel = std::make_unique<Controls_OX_Grid>(area);
            // The spy is attached after construction, yet still counts the update that
            // construction starts, because that update is only signalled once the delay has run in
            // the event loop.
            updates = std::make_unique<QSignalSpy>(panel.get(), &BaseControlsDlg::controlsUpdated);
            EXPECT_TRUE(waitForUpdates(1)) << "construction shows the settings: one update";
        }
        // The count is the total since the spy was attached, with the construction's own update as
        // number one. Tests that have already seen several therefore pass their remembered count
        // plus one.
        bool waitForUpdates(qsizetype count)
        {
            return QTest::qWaitFor(
                [&] { return updates->count() >= count; }, VL::Test::kHangGuardMs);
        }
        /// True when another update comes within many update delays.
        bool anotherUpdate()
        {
            // Returns as soon as a new update arrives. A false result always costs the full wait
            // of 40 delays, and also shows that nothing is still pending for the next step.
            const qsizetype seen = updates->count();
            return QTest::qWaitFor(
                [&] { return updates->count() > seen; }, 40 * VL::Test::kTestUpdateDelay);
        }

        // The order of these members matters. The window and the tree exist before the panel is
        // built on them, and destruction runs backwards, so the spy and the panel go before the
        // tree. The area pointer owns nothing and points into the tree.
        VL::Test::PanelTestWindow window;
        VL::Test::ProductTree tree;
        Settings* area;
        std::unique_ptr<Controls_OX_Grid> panel;
        std::unique_ptr<QSignalSpy> updates;
    };

    TEST(Controls_OX_GridThreaded, PickingCircleUpdatesThePreviewAtOnceAndTheParameterAfterTheDelay)
    {
        Panel p;
        EXPECT_EQ(p.panel->previewParams().workingArea.areaShape, 0);
        p.panel->shapeList()->setCurrentRow(1);
        // No event loop runs between the row change and this check, so the record must be changed
        // inside the setCurrentRow() call itself.
        EXPECT_EQ(p.panel->previewParams().workingArea.areaShape, 1) << "before any timer";
        EXPECT_EQ(p.panel->preview()->storedParams().workingArea.areaShape, 1);
        EXPECT_EQ(intOf(p.area, "Area shape"), 0) << "not before the delay";
        // Two updates are the one from construction and the one from picking the circle.
        ASSERT_TRUE(p.waitForUpdates(2));
        EXPECT_EQ(intOf(p.area, "Area shape"), 1);
        EXPECT_FALSE(p.anotherUpdate());
    }

    TEST(Controls_OX_GridThreaded, FuzzinessIsAPercentOfTheParameterRoundedHalfAwayFromZero)
    {
        struct Case {
            double parameter;
            int shown;
        };
        // The box shows the parameter times 100: 0.374 gives 37.4 and shows 37, while 0.375 gives
        // exactly 37.5 and shows 38. Cutting off the fraction would show 37 for both.
        const Case shownCases[] = { { 0.374, 37 }, { 0.375, 38 }, { 0.37, 37 }, { 1.0, 100 } };
        Panel p;
        for (const Case& c : shownCases) {
            SCOPED_TRACE(c.parameter);
            setDouble(p.area, "Edge fuzziness", c.parameter);
            p.panel->updateControls();
            EXPECT_EQ(p.panel->fuzzinessBox()->value(), c.shown);
            // The record takes the rounded value of the box and not the parameter: with 0.374
            // stored, the preview works with 0.37.
            EXPECT_DOUBLE_EQ(p.panel->previewParams().workingArea.edgeFuzziness, c.shown / 100.0);
        }

        const qsizetype seen = p.updates->count();
        // The last case left the box at 100, so 37 is a real change. A spin box given the value it
        // already holds reports nothing.
        p.panel->fuzzinessBox()->spinBox()->setValue(37);
        // The box reports on the next pass of the event loop; the preview follows at once.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return p.panel->previewParams().workingArea.edgeFuzziness == 0.37; },
            VL::Test::kHangGuardMs))
            << "waited for the box to report its value";
        EXPECT_EQ(p.panel->preview()->storedParams().workingArea.edgeFuzziness, 0.37);
        ASSERT_TRUE(p.waitForUpdates(seen + 1));
        EXPECT_DOUBLE_EQ(doubleOf(p.area, "Edge fuzziness"), 0.37);
    }

    TEST(Controls_OX_GridThreaded, EveryRefreshFromTheSettingsIsWrittenBackOnceMore)
    {
        struct Case {
            const char* name;
            int storedShape;
            int rowShown;
            int shapeWrittenBack;
            int previewShape;
        };
        // The order of the cases matters, because all of them run on one panel. The third relies
        // on the second having selected row 1: the stored 2 matches no row, row 1 stays current,
        // and 1 replaces the 2 in the tree.
        const Case cases[] = {
            { "a square", 0, 0, 0, 0 },
            { "a circle", 1, 1, 1, 1 },
            // A value without a list row leaves the row; the write-back stores the row.
            { "a shape without a row, after a circle", 2, 1, 1, 1 },
        };
        Panel p;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // Taken anew in each round, since the spy's count keeps growing across the cases.
            const qsizetype seen = p.updates->count();
            setInt(p.area, "Area shape", c.storedShape);
            p.panel->updateControls();
            EXPECT_EQ(p.panel->shapeList()->currentRow(), c.rowShown);
            EXPECT_EQ(p.panel->previewParams().workingArea.areaShape, c.previewShape);
            EXPECT_EQ(p.updates->count(), seen) << "not before the delay";
            ASSERT_TRUE(p.waitForUpdates(seen + 1));
            EXPECT_FALSE(p.anotherUpdate()) << "exactly one more";
            EXPECT_EQ(intOf(p.area, "Area shape"), c.shapeWrittenBack);
        }
        // A null tree is refused with false, and the refusal must not start the delayed write-back
        // that a successful refresh starts.
        EXPECT_FALSE(p.panel->settingsToControls(nullptr));
        EXPECT_FALSE(p.anotherUpdate()) << "a null tree starts nothing";
    }

    TEST(Controls_OX_GridThreaded, GeneratorChangesReachThePreviewAtOnce)
    {
        Panel p;
        GeneratorParams generator;
        generator.curve1.signal.frequencyX = 4.4;
        generator.balanceX = 0.25;
        generator.bending = 0.5;
        p.panel->onGeneratorParamsUpdated(generator);
        // The whole generator is compared, so a field lost on the way to the record or to the
        // preview shows here, not only the three set above.
        EXPECT_EQ(p.panel->previewParams().generator, generator);
        EXPECT_EQ(p.panel->preview()->storedParams().generator, generator);
        // Taking over a generator must leave the rendering part of the preview's record at quality
        // 0 and scale 0.9.
        EXPECT_EQ(p.panel->preview()->storedParams().rendering.quality, 0);
        EXPECT_EQ(p.panel->preview()->storedParams().rendering.scale, 0.9);
        EXPECT_FALSE(p.anotherUpdate()) << "the generator is not this panel's to write";
    }

    TEST(Controls_OX_GridThreaded, HeaderCarriesThePanelPresetsOfTheWholeGroupResetAndInfo)
    {
        Panel p;
        GroupWidgetHeader* header = p.panel->group()->header();
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(header->objectName(), QStringLiteral("controlsHeaderOx"));
        ASSERT_NE(header->presetsButton(), nullptr);
        // The cast yields null both for a button without a menu and for a menu of another class,
        // so the next check covers both.
        auto* presetMenu = qobject_cast<SettingsPresetMenu*>(header->presetsButton()->menu());
        ASSERT_NE(presetMenu, nullptr);
        EXPECT_EQ(presetMenu->settingsAccessor(), header->accessor());
        ASSERT_NE(header->accessor(), nullptr);
        EXPECT_EQ(header->accessor()->nodeName(), QByteArray("Working area"));
        // The accessor reaches the settings through its holder, so presets and Reset act on this
        // panel's group.
        EXPECT_EQ(header->accessor()->holder(), p.panel.get());
        EXPECT_EQ(
            header->accessor()->whatsThisPage(), QStringLiteral("working area settings.html"));
        // The page named by the accessor must also exist among the compiled-in resources, under
        // this prefix.
        QFile page(QStringLiteral(":/WhatsThisInfo/working area settings.html"));
        ASSERT_TRUE(page.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(page.readAll());
        EXPECT_TRUE(text.contains(QStringLiteral("<b>Contains working area settings.</b>")));
        EXPECT_TRUE(text.contains(QStringLiteral("Select the shape of source surface and set edge "
                                                 "fuzziness value (optional), to get the best "
                                                 "results.")));
        EXPECT_NE(header->resetButton(), nullptr);
        EXPECT_NE(header->infoButton(), nullptr);
        EXPECT_EQ(header->checkBox(), nullptr);
        EXPECT_EQ(header->closeButton(), nullptr);

        // The group's node is the panel's root: Reset puts both parameters back.
        setInt(p.area, "Area shape", 1);
        setDouble(p.area, "Edge fuzziness", 0.5);
        // Without this refresh the list and the box would still show their zeros, and the last two
        // checks would pass even if Reset never reached the controls.
        p.panel->updateControls();
        header->resetButton()->click();
        // No event loop runs after the click, so Reset must change both the tree and the controls
        // before click() returns.
        EXPECT_EQ(intOf(p.area, "Area shape"), 0);
        EXPECT_DOUBLE_EQ(doubleOf(p.area, "Edge fuzziness"), 0.0);
        EXPECT_EQ(p.panel->shapeList()->currentRow(), 0);
        EXPECT_EQ(p.panel->fuzzinessBox()->value(), 0);
    }

    TEST(Controls_OX_GridThreaded, LaysOutItsRowsBesideThePreviewUnderTheProductLook)
    {
        // The look first: the header's image buttons take their size from the style's images.
        const VL::Test::DarkSheetScope look(new VantorelStyle);
        Panel p;
        p.panel->resize(p.panel->sizeHint());
        p.panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(p.panel.get()));
        // Shown, the preview renders the panel's record.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return p.panel->preview()->shownImage().pixel(54, 54) != qRgb(180, 180, 160); },
            VL::Test::kHangGuardMs))
            << "waited for the preview to render";
        // Taken only after the wait above, because a shot made before the first render would hold
        // no marks to find.
        const QImage shot
            = VL::Test::saveScreenshot(p.panel.get(), QStringLiteral("working_area_panel.png"));
        EXPECT_TRUE(VL::Test::marksIn(shot, VL::Test::placeOf(p.panel->preview(), p.panel.get())));
        EXPECT_TRUE(VL::Test::textsFit(p.panel.get()));

        GroupWidgetHeader* header = p.panel->group()->header();
        EXPECT_GE(header->height(), 28);
        for (QToolButton* button :
            { header->presetsButton(), header->resetButton(), header->infoButton() })
            EXPECT_FALSE(button->size().isEmpty() || button->size() == QSize(3, 3));
        EXPECT_GE(p.panel->group()->width(), 280);
        EXPECT_EQ(p.panel->preview()->size(), QSize(120, 120));
        EXPECT_EQ(p.panel->shapeList()->size(), QSize(100, 32));
        EXPECT_EQ(p.panel->shapeList()->item(0)->text(), QStringLiteral("Square"));
        EXPECT_EQ(p.panel->shapeList()->item(1)->text(), QStringLiteral("Circle"));
        // Maps a widget's rectangle into panel coordinates, so that widgets with different parents
        // can be compared.
        auto inPanel
            = [&](QWidget* w) { return QRect(w->mapTo(p.panel.get(), QPoint(0, 0)), w->size()); };
        const QRect preview = inPanel(p.panel->preview());
        // QRect::right() is the last column inside the rectangle, so greater means no overlap: a
        // group covering columns 0 to 279 allows a preview starting at 280.
        EXPECT_GT(preview.left(), inPanel(p.panel->group()).right()) << "right of the group";
        QLabel* label = nullptr;
        // The label is found by its visible text, so changing that text breaks the search and the
        // check after it.
        for (QLabel* l : p.panel->findChildren<QLabel*>())
            if (l->text() == QStringLiteral("Real-time preview:"))
                label = l;
        ASSERT_NE(label, nullptr);
        const QRect labelRect = inPanel(label);
        EXPECT_LT(labelRect.right(), preview.left()) << "left of the preview";
        EXPECT_TRUE(labelRect.top() > preview.top() && labelRect.bottom() < preview.bottom())
            << "beside it";
    }

} // namespace

} // namespace VL
