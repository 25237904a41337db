/*
 * Tests how a horizontal strip of preset cards draws thumbnails, fades its scroll arrows and tool
 * bar in and out, builds its context menu and chooses which presets to hand on for previews. A
 * typical test fills a model, shows a strip on it at a chosen size, asks the strip to update and
 * then reads back opacities, positions, menu texts or grabbed pixels. The strip under test has one
 * override that records preview requests, and the model has a plain flag that decides whether the
 * current preset counts as unchanged. Fades run over time, so checks on a finished fade wait for
 * it, while checks that no fade started read the state at once.
 */
#include "ViewTestSupport.h"

#include "EffectModel.h"
#include "FadeButton.h"
#include "FadeControlSynchronizer.h"
#include "FadeIconWidget.h"
#include "GenericPreset.h"
#include "OpacityAnimation.h"
#include "PresetModel.h"
#include "PresetModelTestSupport.h"
#include "PresetView.h"
#include "VLDibDocument.h"
#include "VLDibLayer.h"
#include "WindowWaits.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QScrollBar>
#include <QtTest/QTest>

#include <functional>
#include <vector>

namespace VL {
namespace preset_view_test {

    using VL::Test::addNamed;

    /// The strip with a fake preview manager: it records what would be sent.
    class Strip : public PresetView {
    public:
        using PresetView::PresetView;
        // One list per call of prioritizePresets, in call order, so its size counts the calls. The
        // pointers are the model's presets and are only borrowed here.
        QList<QList<GenericPreset*>> sent;

    protected:
        void prioritizePresets(const QList<GenericPreset*>& presets) override { sent << presets; }
    };

    /// Presets whose current one matches the settings or not, as the test says.
    class SyncModel : public VL::Test::PlainModel {
    public:
        bool currentMatches() const override { return matches; }
        // A plain flag that sends no signal when written. A test that flips it on a shown strip
        // must call updateFadeButtons() itself before it looks for an effect.
        bool matches = true;
    };

    // Gives -1 when the fader has no animation. Real opacities run from 0 to 1, so a missing
    // animation fails checks such as == 0 and > 0.9 instead of passing for a hidden control.
    qreal opacityOf(FadeControlSynchronizer* fader)
    {
        return fader->animation() ? fader->animation()->opacity() : -1;
    }

    class PresetViewTest : public VL::Test::GalleryFolderTest {
    protected:
        // Returns void because ASSERT_TRUE needs a void function. Names count from "preset 0", so
        // the number in a name is the row it was added as.
        void fill(GenericPresetModel& model, int count)
        {
            for (int i = 0; i < count; ++i)
                ASSERT_TRUE(addNamed(model, QStringLiteral("preset %1").arg(i)));
        }
        void showStrip(Strip& strip, QAbstractItemModel* model, QSize size)
        {
            // The model goes in before the size and the first show, so the strip is laid out with
            // its cards by the time the window is exposed. Callers read scroll ranges and item
            // rectangles straight after this.
            strip.setModel(model);
            strip.resize(size);
            strip.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&strip));
        }
        /// The visible entries' texts, "*" marking disabled ones.
        static QStringList menuAt(GenericPresetView& view, const QModelIndex& index)
        {
            // Which entries are visible and enabled depends on the index, so the menu has to be
            // updated before its actions are read. An invalid index stands for a click beside the
            // cards.
            view.updateMenuActions(index);
            QStringList texts;
            for (QAction* action : view.contextMenu()->actions()) {
                if (action->isVisible() && !action->isSeparator())
                    texts << action->text() + (action->isEnabled() ? "" : "*");
            }
            return texts;
        }

        /// The presets of a new gallery "Sea" of `galleries`, holding presets of these names.
        PresetModel* seaGallery(EffectModel& galleries, std::initializer_list<const char*> names)
        {
            // Failures are reported with EXPECT because a function that returns a value cannot use
            // ASSERT. The result is null when the gallery or its child model is missing, so
            // callers assert on it before use.
            GenericPreset* gallery = addGallery(galleries, QStringLiteral("Sea"));
            EXPECT_NE(gallery, nullptr);
            auto* presets = gallery ? qobject_cast<PresetModel*>(gallery->childModel()) : nullptr;
            EXPECT_NE(presets, nullptr);
            for (const char* name : names)
                if (presets) {
                    EXPECT_TRUE(addNamed(*presets, QString::fromLatin1(name)));
                }
            return presets;
        }

        // A fixture member is built before each test body and destroyed after it. The strips are
        // locals of the bodies, so they live wholly within this scope.
        VL::Test::DarkSheetScope m_dark { new VantorelStyle };
    };

    TEST_F(PresetViewTest, ArrowsFollowTheScrollRange)
    {
        // Two cards of 180 pixels take 360 of the 600 available, so there is nothing to scroll.
        // Both arrows must be disabled and no fade may start.
        SyncModel few;
        // Created before the fill so that the row insertions are checked too. In Fatal mode a
        // broken model rule aborts the run.
        QAbstractItemModelTester fewTester(
            &few, QAbstractItemModelTester::FailureReportingMode::Fatal);
        fill(few, 2);
        Strip fits;
        showStrip(fits, &few, QSize(600, 170));
        fits.updateFadeControls();
        EXPECT_FALSE(fits.leftArrow()->isEnabled());
        EXPECT_FALSE(fits.rightArrow()->isEnabled());
        EXPECT_FALSE(fits.arrowsFader()->animation()->isFadingIn());
        EXPECT_EQ(opacityOf(fits.arrowsFader()), 0);

        SyncModel many;
        QAbstractItemModelTester manyTester(
            &many, QAbstractItemModelTester::FailureReportingMode::Fatal);
        // Twelve cards need about 2160 pixels in a strip 600 wide, which gives the scroll bar a
        // real range. The assertion on its maximum guards the checks that follow, which would mean
        // nothing without one.
        fill(many, 12);
        Strip strip;
        showStrip(strip, &many, QSize(600, 170));
        ASSERT_GT(strip.horizontalScrollBar()->maximum(), 0);
        // At the left end only the right arrow has somewhere to go, so just one of the two is
        // enabled although both fade in together.
        strip.horizontalScrollBar()->setValue(0);
        strip.updateFadeControls();
        EXPECT_FALSE(strip.leftArrow()->isEnabled());
        EXPECT_TRUE(strip.rightArrow()->isEnabled());
        // The fade takes several steps of the event loop, so the opacity is polled. The screenshot
        // below needs the arrows nearly opaque to find their marks.
        QTRY_VERIFY(opacityOf(strip.arrowsFader()) > 0.9);
        const QImage arrows
            = VL::Test::saveScreenshot(&strip, QStringLiteral("preset_strip_arrows.png"));
        // Both arrows show over the cards, the disabled one too.
        for (QWidget* arrow :
            { static_cast<QWidget*>(strip.leftArrow()), static_cast<QWidget*>(strip.rightArrow()) })
            EXPECT_TRUE(VL::Test::marksIn(arrows, VL::Test::placeOf(arrow, &strip, 2), 40))
                << (arrow == strip.leftArrow() ? "left" : "right");
        // One step must land strictly between the two ends: a value above 0 enables the left
        // arrow, and the right one stays enabled only while the maximum is not reached. The step
        // back must then return to exactly 0.
        strip.scrollOneStepRight();
        EXPECT_GT(strip.horizontalScrollBar()->value(), 0);
        EXPECT_TRUE(strip.leftArrow()->isEnabled());
        EXPECT_TRUE(strip.rightArrow()->isEnabled());
        strip.scrollOneStepLeft();
        EXPECT_EQ(strip.horizontalScrollBar()->value(), 0);
        // With nothing touching them they fade out again.
        QTRY_VERIFY_WITH_TIMEOUT(opacityOf(strip.arrowsFader()) == 0, 5000);
    }

    TEST_F(PresetViewTest, PopupModeNeverFades)
    {
        SyncModel many;
        fill(many, 12);
        // Gives both faders a reason to appear: the current preset differs from the settings, and
        // twelve cards overflow the strip. Only popup mode is then left to explain why nothing
        // fades in.
        many.matches = false;
        many.setCurrent(0, true);
        Strip popup;
        // Set before the strip is shown, so no fade can have begun in normal mode when the
        // opacities are compared with 0.
        popup.setPopupMode(true);
        EXPECT_EQ(popup.dragDropMode(), QAbstractItemView::NoDragDrop);
        EXPECT_FALSE(popup.dragEnabled());
        showStrip(popup, &many, QSize(600, 170));
        popup.updateFadeControls();
        EXPECT_FALSE(popup.arrowsFader()->animation()->isFadingIn());
        EXPECT_FALSE(popup.toolBarFader()->animation()->isFadingIn());
        EXPECT_EQ(opacityOf(popup.arrowsFader()), 0);
        EXPECT_EQ(opacityOf(popup.toolBarFader()), 0);
        // Leaving popup mode on the same strip brings back drag and drop, and the next update
        // fades the arrows in. This shows that the mode had held them back, not the model or the
        // size.
        popup.setPopupMode(false);
        EXPECT_EQ(popup.dragDropMode(), QAbstractItemView::DragDrop);
        popup.updateFadeControls();
        QTRY_VERIFY(opacityOf(popup.arrowsFader()) > 0);
    }

    TEST_F(PresetViewTest, TheToolBarStandsOverACurrentPresetThatDiffers)
    {
        SyncModel model;
        QAbstractItemModelTester tester(
            &model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        fill(model, 3);
        model.setCurrent(1, true);
        Strip strip;
        showStrip(strip, &model, QSize(700, 170));
        const QModelIndex current = model.index(1, 0);
        // Equal to the settings: no tool bar; the save entries shown but disabled.
        strip.updateFadeButtons();
        EXPECT_FALSE(strip.toolBarFader()->animation()->isFadingIn());
        EXPECT_EQ(menuAt(strip, current),
            QStringList({ "&Edit info", "&Remove", "&Save settings*", "Res&tore settings*" }));
        // Without a preset under the pointer the entries that act on one are hidden, not just
        // disabled, or they would be listed here with a star.
        EXPECT_EQ(menuAt(strip, QModelIndex()), QStringList({ "&Add new" }));

        model.matches = false;
        // Needed because flipping the flag notifies nobody. This call places the tool bar and
        // starts its fade-in.
        strip.updateFadeButtons();
        const QRect item = strip.visualRect(current);
        // The bar sits 4 pixels in from the card's top right corner. QRect::right() is left +
        // width - 1, so for a card at x 180 and 180 wide it is 359, and a bar 60 wide would stand
        // at x 295.
        EXPECT_EQ(strip.toolBar()->pos(),
            QPoint(item.right() - strip.toolBar()->width() - 4, item.top() + 4));
        QTRY_VERIFY(opacityOf(strip.toolBarFader()) > 0.9);
        EXPECT_EQ(menuAt(strip, current),
            QStringList({ "&Edit info", "&Remove", "&Save settings", "Res&tore settings" }));
        const QImage bar
            = VL::Test::saveScreenshot(&strip, QStringLiteral("preset_strip_toolbar.png"));
        EXPECT_TRUE(VL::Test::marksIn(bar, VL::Test::placeOf(strip.toolBar(), &strip), 80));
        // The pointer is not over the item: the tool bar fades out by itself.
        QTRY_VERIFY_WITH_TIMEOUT(opacityOf(strip.toolBarFader()) == 0, 5000);

        // A late notice for a removed preset touches nothing; one for a listed preset re-places
        // the tool bar.
        GenericPreset* removed = model.preset(2);
        // The pointer was taken first because the model no longer lists this preset afterwards.
        // Row 2 lies behind the current row 1, so the current preset keeps its row.
        model.removePreset(2);
        // The corner serves as a marker. The bar's proper place is at least 4 pixels below the top
        // of the card, so it shows whether a call has moved the bar.
        strip.toolBar()->move(0, 0);
        strip.repaintPreset(removed);
        EXPECT_EQ(strip.toolBar()->pos(), QPoint(0, 0));
        strip.repaintPreset(nullptr);
        EXPECT_EQ(strip.toolBar()->pos(), QPoint(0, 0));
        // Preset 0 is not the current one, yet its notice must still put the bar back on the
        // current card.
        strip.repaintPreset(model.preset(0));
        EXPECT_NE(strip.toolBar()->pos(), QPoint(0, 0));
    }

    TEST_F(PresetViewTest, WhatThePointerRestsOnOutlastsTheAutoFade)
    {
        SyncModel model;
        QAbstractItemModelTester tester(
            &model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        fill(model, 12);
        model.matches = false;
        model.setCurrent(1, true);
        Strip strip;
        showStrip(strip, &model, QSize(600, 170));
        ASSERT_GT(strip.horizontalScrollBar()->maximum(), 0);
        // Full opacity alone is not enough: the fade-in must also have ended, so that the tick
        // below meets the state in which the timer would find the controls.
        const auto atRest = [](FadeControlSynchronizer* fader) {
            return opacityOf(fader) == 1.0 && !fader->animation()->isFadingIn();
        };
        // The auto-fade timer's tick, as it comes 1200 ms after the last fade-in.
        const auto tick = [](FadeControlSynchronizer* fader) {
            fader->animation()->fadeOutPriv();
            return fader->animation()->isFadingOut();
        };
        // Both rectangles hold only while the strip is not scrolled. The click that scrolls it
        // therefore comes after the loop.
        const QRect card = strip.visualRect(model.index(1, 0));
        const QRect other = strip.visualRect(model.index(2, 0));

        // The widget and the point are functions, so they are looked up when a case runs. The
        // fader says which group of controls is watched, and fades is the expected answer of the
        // tick.
        struct Case {
            const char* restsOn;
            std::function<QWidget*()> widget;
            std::function<QPoint()> at;
            FadeControlSynchronizer* fader;
            bool fades;
            /// Faded out before the pointer comes: shown again under the resting pointer.
            bool gone = false;
        };
        // The order matters. The third case lets the tool bar start fading out, so the two cases
        // that need it fully shown come before it and the later ones watch the arrows. The first
        // case points near the card's bottom left corner, away from the tool bar at its top right.
        const std::vector<Case> cases {
            { "the changed current card", [&] { return strip.viewport(); },
                [&] { return card.bottomLeft() + QPoint(10, -10); }, strip.toolBarFader(), false },
            { "the card's own save button",
                [&]() -> QWidget* {
                    // The button is recognised by the start of its tool tip, so this search
                    // depends on that wording.
                    for (FadeButton* button : strip.findChildren<FadeButton*>())
                        if (button->toolTip().startsWith(QStringLiteral("Save")))
                            return button;
                    return nullptr;
                },
                [] { return QPoint(); }, strip.toolBarFader(), false },
            { "another card", [&] { return strip.viewport(); }, [&] { return other.center(); },
                strip.toolBarFader(), true },
            { "the place of the faded-out right arrow",
                [&] { return static_cast<QWidget*>(strip.rightArrow()); }, [] { return QPoint(); },
                strip.arrowsFader(), false, true },
            { "the right arrow", [&] { return static_cast<QWidget*>(strip.rightArrow()); },
                [] { return QPoint(); }, strip.arrowsFader(), false },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.restsOn);
            // The arrow must be really hidden before the pointer arrives. Otherwise the case would
            // only repeat the plain one for the right arrow and would not show that the pointer
            // brings it back.
            if (c.gone) {
                c.fader->fadeOut();
                ASSERT_TRUE(QTest::qWaitFor(
                    [&] { return c.widget()->isHidden(); }, VL::Test::kHangGuardMs));
            }
            ASSERT_TRUE(VL::Test::pointerMovedTo(c.widget(), c.at()));
            ASSERT_TRUE(QTest::qWaitFor([&] { return atRest(c.fader); }, VL::Test::kHangGuardMs));
            EXPECT_EQ(tick(c.fader), c.fades);
        }
        // The arrow clicked scrolls the strip and stays under the pointer for the next click.
        QTest::mouseClick(strip.rightArrow(), Qt::LeftButton);
        EXPECT_GT(strip.horizontalScrollBar()->value(), 0);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return atRest(strip.arrowsFader()); }, VL::Test::kHangGuardMs));
        EXPECT_FALSE(tick(strip.arrowsFader())) << "the clicked arrow fades out under the pointer";
        EXPECT_TRUE(strip.rightArrow()->isVisible());
    }

    TEST_F(PresetViewTest, ThePointerComingOntoATransparentArrowShowsTheArrows)
    {
        SyncModel model;
        fill(model, 12);
        Strip strip;
        showStrip(strip, &model, QSize(600, 170));
        ASSERT_GT(strip.horizontalScrollBar()->maximum(), 0);
        // Parks the pointer away from the right arrow, so that the later move is a real arrival on
        // it.
        ASSERT_TRUE(
            VL::Test::pointerMovedTo(strip.viewport(), QPoint(40, strip.viewport()->height() / 2)));
        // A fade-out asked for before the fade-in's first step leaves the arrows shown but
        // transparent, where they take the pointer's moves.
        FadeControlSynchronizer* fader = strip.arrowsFader();
        const auto shown
            = [&] { return opacityOf(fader) == 1.0 && !fader->animation()->isFadingIn(); };
        ASSERT_TRUE(QTest::qWaitFor(shown, VL::Test::kHangGuardMs));
        fader->fadeOut();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return strip.rightArrow()->isHidden(); }, VL::Test::kHangGuardMs));
        // No event loop turn lies between these two calls, so the animation cannot take a step.
        // The arrows end up visible with opacity 0, and the two assertions below confirm that
        // state before the pointer moves.
        fader->fadeIn(true);
        fader->fadeOut();
        ASSERT_TRUE(strip.rightArrow()->isVisible());
        ASSERT_EQ(opacityOf(fader), 0.0);

        ASSERT_TRUE(VL::Test::pointerMovedTo(strip.rightArrow()));
        EXPECT_TRUE(QTest::qWaitFor(shown, VL::Test::kHangGuardMs))
            << "the arrows stay transparent under the pointer";
    }

    TEST_F(PresetViewTest, SaveAndRestoreEntriesRelayToTheButtonsSignals)
    {
        Strip strip;
        int saves = 0;
        int restores = 0;
        QObject::connect(&strip, &PresetView::savePresetClicked, &strip, [&] { ++saves; });
        QObject::connect(&strip, &PresetView::restorePresetClicked, &strip, [&] { ++restores; });
        // Lists separators and hidden actions too, so the positions do not depend on what the menu
        // currently shows. A new entry shifts them, and the size check then stops the test before
        // a wrong action is triggered.
        const QList<QAction*> actions = strip.contextMenu()->actions();
        ASSERT_EQ(actions.size(), 6);
        actions[4]->trigger();
        actions[5]->trigger();
        EXPECT_EQ(saves, 1);
        EXPECT_EQ(restores, 1);
        EXPECT_EQ(strip.dragFormat(), QStringLiteral("vl-preset"));
    }

    TEST_F(PresetViewTest, TheThumbnailIsCentredInTheNominalCell)
    {
        // The pixel positions below follow from these two values. The margins leave 180 - 14 = 166
        // by 149 - 27 = 122 pixels for the picture.
        EXPECT_EQ(m_window.getParams().presetPreviewSize, QSize(180, 149));
        EXPECT_EQ(m_window.getParams().presetPreviewMargins, QMargins(7, 7, 7, 20));
        EffectModel galleries(nullptr);
        PresetModel* presets = seaGallery(galleries, { "wave", "tide" });
        ASSERT_NE(presets, nullptr);
        QAbstractItemModelTester tester(
            presets, QAbstractItemModelTester::FailureReportingMode::Fatal);
        presets->preset(0)->setPreview(
            VL::Test::solidDocument(QSize(120, 90), QColor(200, 30, 40)));
        Strip strip;
        showStrip(strip, presets, QSize(420, 175));
        EXPECT_EQ(strip.itemDelegate()->sizeHint(QStyleOptionViewItem(), presets->index(0, 0)),
            QSize(180, 149));
        const QRect cell = strip.visualRect(presets->index(0, 0));
        const QImage shot = strip.grab().toImage();
        // The grab covers the whole strip with any frame, while visualRect() counts from the
        // viewport, so the viewport's own position has to be added.
        const QPoint origin = strip.viewport()->pos() + cell.topLeft();
        // A picture of 120 by 90 is centred at x = 7 + (166 - 120) / 2 = 30 and y = 7 + (122 - 90)
        // / 2 = 23. Its last pixel is (149, 112), so the three checks for another colour each lie
        // one step outside an edge or corner.
        EXPECT_EQ(shot.pixelColor(origin + QPoint(30, 23)), QColor(200, 30, 40));
        EXPECT_EQ(shot.pixelColor(origin + QPoint(30 + 119, 23 + 89)), QColor(200, 30, 40));
        EXPECT_NE(shot.pixelColor(origin + QPoint(29, 23)), QColor(200, 30, 40));
        EXPECT_NE(shot.pixelColor(origin + QPoint(30, 22)), QColor(200, 30, 40));
        EXPECT_NE(shot.pixelColor(origin + QPoint(150, 113)), QColor(200, 30, 40));
        VL::Test::saveScreenshot(shot, QStringLiteral("preset_strip.png"));
        // The drag card paints the same delegate.
        QPoint hotSpot;
        const QImage card = strip.dragPixmap(presets->index(0, 0), &hotSpot).toImage();
        EXPECT_EQ(card.size(), QSize(180, 149));
        // The card is a single cell, so no origin is added. The point (60, 60) lies inside the
        // picture, which spans 30 to 149 and 23 to 112.
        const QColor faded = card.pixelColor(60, 60);
        // 153 is 60 percent of 255, and the tolerance allows for rounding. Blending may shift the
        // colours slightly as well, so only red over green is compared.
        EXPECT_NEAR(faded.alpha(), 153, 2);
        EXPECT_GT(faded.red(), faded.green());
        VL::Test::saveScreenshot(card, QStringLiteral("preset_strip_drag_card.png"));
    }

    TEST_F(PresetViewTest, AThumbnailFollowsItsPresetsPicture)
    {
        // Painted thumbnails are kept between paints: each change of the preset's picture must
        // still show at the next paint, never the picture painted before.
        EffectModel galleries(nullptr);
        PresetModel* presets = seaGallery(galleries, { "wave" });
        ASSERT_NE(presets, nullptr);
        QAbstractItemModelTester tester(
            presets, QAbstractItemModelTester::FailureReportingMode::Fatal);
        GenericPreset* wave = presets->preset(0);
        wave->setPreview(VL::Test::solidDocument(QSize(120, 90), QColor(200, 30, 40)));
        Strip strip;
        showStrip(strip, presets, QSize(420, 175));
        const QPoint inside = strip.viewport()->pos()
            + strip.visualRect(presets->index(0, 0)).topLeft() + QPoint(60, 50);
        // grab() paints the strip on the spot, so no waiting is needed between a change and the
        // check.
        const auto shown = [&] { return strip.grab().toImage().pixelColor(inside); };
        ASSERT_EQ(shown(), QColor(200, 30, 40));
        ASSERT_EQ(shown(), QColor(200, 30, 40)); // painted again from what was kept

        struct Change {
            const char* what;
            std::function<void()> apply;
            QColor expected;
        };
        // Each change defeats a different shortcut for spotting a stale thumbnail. The first keeps
        // both document and size, the second keeps only the size, and the third could put the new
        // document at the old one's address. The colours all differ, so a leftover picture from an
        // earlier step is caught.
        const std::vector<Change> changes {
            { "new pixels in the same document",
                [&] {
                    VLDibDocument* document = wave->preview();
                    document->layers().first()->getImage()->fill(QColor(20, 160, 60));
                    // Comes after the fill and covers the whole document, so what is announced is
                    // the finished picture.
                    document->updateAllLayers(document->documentRect());
                },
                QColor(20, 160, 60) },
            { "another document of the same size",
                [&] {
                    wave->setPreview(VL::Test::solidDocument(QSize(120, 90), QColor(30, 40, 210)));
                },
                QColor(30, 40, 210) },
            { "a document given back and a new one made",
                [&] {
                    wave->setPreview(nullptr);
                    wave->setPreview(VL::Test::solidDocument(QSize(120, 90), QColor(230, 200, 20)));
                },
                QColor(230, 200, 20) },
            { "another size",
                [&] {
                    wave->setPreview(VL::Test::solidDocument(QSize(60, 40), QColor(90, 90, 90)));
                },
                QColor(90, 90, 90) },
        };
        // The changes build on each other: each one starts from the picture the last one left and
        // from what was kept for it.
        for (const Change& change : changes) {
            SCOPED_TRACE(change.what);
            change.apply();
            const QRect cell = strip.visualRect(presets->index(0, 0));
            const QSize size = wave->preview()->documentRect().size();
            // Repeats the centring for the present size and goes to the middle of the picture. For
            // 60 by 40 that gives x = 7 + 53 + 30 = 90 and y = 7 + 41 + 20 = 68, the same point as
            // for 120 by 90.
            const QPoint centre = strip.viewport()->pos() + cell.topLeft()
                + QPoint(7 + (166 - size.width()) / 2 + size.width() / 2,
                    7 + (122 - size.height()) / 2 + size.height() / 2);
            EXPECT_EQ(strip.grab().toImage().pixelColor(centre), change.expected);
        }
        VL::Test::saveScreenshot(&strip, QStringLiteral("preset_strip_changed_thumbnail.png"));
    }

    TEST_F(PresetViewTest, AtMost64VisiblePresetsGoToThePreviewManagerHighestRowsFirst)
    {
        // Small cells let one wide strip show more than 64 cards at once, which the nominal size
        // of 180 could not do in 1900 pixels.
        m_window.getParams().presetPreviewSize = QSize(20, 20);
        struct Case {
            int presets;
            int width;
        };
        // The first case shows more than 64 cards and meets the limit. The second shows all ten,
        // and in the third the narrow strip shows about 15 of 100, so there the visible count
        // decides.
        for (const Case c : { Case { 100, 1900 }, Case { 10, 1900 }, Case { 100, 300 } }) {
            SCOPED_TRACE(c.presets);
            SyncModel model;
            fill(model, c.presets);
            Strip strip;
            showStrip(strip, &model, QSize(c.width, 60));
            // Drops whatever was recorded while the strip was being shown, so the single list
            // expected below comes from the explicit call.
            strip.sent.clear();
            strip.updateTopList();
            ASSERT_EQ(strip.sent.size(), 1);
            const QList<GenericPreset*>& sent = strip.sent.first();
            int visible = 0;
            for (int row = 0; row < model.rowCount(); ++row)
                visible += strip.visualRect(model.index(row, 0))
                               .intersects(strip.viewport()->geometry());
            ASSERT_GT(visible, 0);
            EXPECT_EQ(sent.size(), std::min(visible, 64));
            // The strip is not scrolled, so the visible rows are 0 to visible - 1 and the list
            // runs backwards from the last. With 10 visible, entry 0 is row 9. With 95 visible,
            // entry 63 is row 31, and rows 0 to 30 are left out.
            for (int i = 0; i < sent.size(); ++i)
                EXPECT_EQ(sent[i], model.preset(visible - 1 - i)) << i;
        }
        m_window.getParams().presetPreviewSize = QSize(180, 149);
    }

} // namespace
} // namespace VL
