/*
 * Checks the list view shared by the preset kinds: preview modes, drag and drop, tooltips and the
 * link between the view's current index and the model's. One fixture shows a flat model of five
 * fixed-size entries, mainly for reordering; the other has two galleries and a strip with the
 * first one's presets, for drops from one view to another. Drags are simulated: a test names the
 * source view, builds the payload, moves over a position and then drops there. In a move between
 * views the drop only adds the preset to the target, and a separate finishing step on the source
 * removes it.
 */
#include "ViewTestSupport.h"

#include "EffectModel.h"
#include "GenericPreset.h"
#include "PresetModel.h"
#include "PresetModelTestSupport.h"

#include <QAction>
#include <QHelpEvent>
#include <QMenu>
#include <QScrollBar>
#include <QtTest/QTest>

#include <memory>

namespace VL {
namespace generic_preset_view_test {

    using VL::Test::addNamed;
    using VL::Test::dragOver;
    using VL::Test::dropAt;
    using VL::Test::namesOf;
    using VL::Test::presetData;
    using View = VL::Test::SourcedView<GenericPresetView>;

    /// Items of a fixed size, so that the halves of each item are known.
    class CellDelegate : public GenericPresetDelegate {
    public:
        using GenericPresetDelegate::GenericPresetDelegate;
        QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
        {
            // Five cells take about 200 of the view's 300 pixels, which leaves empty space to the
            // right for drops beyond the last entry.
            return QSize(40, 30);
        }
    };

    // Shows entries A to E in a single row and offers points in the left and right half of each,
    // the two places a drop tells apart.
    class GenericPresetViewTest : public VL::Test::GalleryFolderTest {
    protected:
        void SetUp() override
        {
            VL::Test::GalleryFolderTest::SetUp();
            for (const char* name : { "A", "B", "C", "D", "E" })
                ASSERT_TRUE(addNamed(m_model, QString::fromLatin1(name)));
            // A view does not take ownership of its delegate, so the view is passed as its parent
            // to have it deleted.
            m_view.setItemDelegate(new CellDelegate(&m_view));
            m_view.setPreviewMode(0);
            m_view.setModel(&m_model);
            // The height of 40 has room for one row of 30, so positions differ only along the row.
            m_view.setFixedSize(300, 40);
            m_view.setDragFormat(QStringLiteral("vl-effect"));
            m_view.show();
            // Item rectangles and pictures of the view are meaningful only after it has been shown
            // and laid out.
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_view));
        }

        QPoint leftHalf(int row) const
        {
            // Three pixels inside the edge of a 40 pixel cell is clear of both the middle and the
            // neighbouring entry.
            const QRect r = m_view.visualRect(m_model.index(row, 0));
            return QPoint(r.left() + 3, r.center().y());
        }
        QPoint rightHalf(int row) const
        {
            const QRect r = m_view.visualRect(m_model.index(row, 0));
            return QPoint(r.right() - 3, r.center().y());
        }

        VL::Test::DarkSheetScope m_dark { new VantorelStyle };
        VL::Test::PlainModel m_model;
        QAbstractItemModelTester m_tester { &m_model,
            QAbstractItemModelTester::FailureReportingMode::Fatal };
        // Declared after the model, so the view is destroyed first and does not outlive what it
        // shows.
        View m_view;
    };

    // Checks layout, wrapping and the checked menu action for each mode, including one outside the
    // known range.
    TEST_F(GenericPresetViewTest, PreviewModesLayOutAndCheckExactlyOneAction)
    {
        struct Case {
            int mode;
            QListView::ViewMode layout;
            bool wrapping;
            const char* checked;
        };
        // Mode 7 lays out as a list and checks "List". It stands last because the icon and mode
        // checks after the loop look at the state it leaves.
        const Case cases[] = {
            { 0, QListView::IconMode, true, "Small icon view" },
            { 1, QListView::IconMode, true, "Large icon view" },
            { 2, QListView::ListMode, false, "List" },
            { 7, QListView::ListMode, false, "List" },
        };
        // Each action gets a checker object of its own, which sets its state when the menu is
        // updated. The order of adding differs from the mode numbers, so position cannot stand in
        // for the mode.
        QAction* list = m_view.addMenuAction(QIcon(), GenericPresetView::previewModeText(2),
            new GenericPresetView::AuPreviewModeChecker);
        QAction* small = m_view.addMenuAction(QIcon(), GenericPresetView::previewModeText(0),
            new GenericPresetView::AuPreviewModeChecker);
        QAction* large = m_view.addMenuAction(QIcon(), GenericPresetView::previewModeText(1),
            new GenericPresetView::AuPreviewModeChecker);
        // An action that is not checkable reports itself as unchecked, so this has to precede the
        // checks.
        for (QAction* action : { list, small, large })
            action->setCheckable(true);
        const QImage pressedList = QImage(":/images/preview_list_pressed.png");
        const QImage plainList = QImage(":/images/preview_list.png");
        ASSERT_FALSE(pressedList.isNull());
        // If the two pictures were equal, comparing the icon later could not tell pressed from
        // plain.
        ASSERT_NE(pressedList, plainList);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.mode);
            m_view.setPreviewMode(c.mode);
            EXPECT_EQ(m_view.viewMode(), c.layout);
            EXPECT_EQ(m_view.isWrapping(), c.wrapping);
            // The actions are brought up to date here, not when the mode is set, so this call must
            // come before they are read.
            m_view.updateMenuActions(QModelIndex());
            int checkedCount = 0;
            for (QAction* action : { list, small, large }) {
                checkedCount += action->isChecked();
                if (action->isChecked()) {
                    EXPECT_EQ(action->text(), QString::fromLatin1(c.checked));
                }
            }
            EXPECT_EQ(checkedCount, 1);
            const QImage shot = VL::Test::saveScreenshot(
                &m_view, QStringLiteral("generic_view_mode_%1.png").arg(c.mode));
            EXPECT_TRUE(VL::Test::itemsMarked(shot, &m_view));
        }
        // mode 7 checked "List": its icon is the pressed one, the others the plain ones.
        EXPECT_EQ(
            list->icon().pixmap(pressedList.size()).toImage().convertToFormat(pressedList.format()),
            pressedList);
        // The view keeps the number it was given and does not reduce it to 2, even though it
        // behaves as a list.
        EXPECT_EQ(m_view.previewMode(), 7);
    }

    TEST_F(GenericPresetViewTest, ModeChangeIsSignalledOnlyWhenItChanges)
    {
        int changes = 0;
        QObject::connect(
            &m_view, &GenericPresetView::previewModeChanged, &m_view, [&] { ++changes; });
        // SetUp already chose mode 0, so this call changes nothing; of the next two only the first
        // does, which makes one signal in all.
        m_view.setPreviewMode(0);
        m_view.setPreviewMode(2);
        m_view.setPreviewMode(2);
        EXPECT_EQ(changes, 1);
    }

    // A drop in an entry's left half aims at the gap before it, one in the right half at the gap
    // after it. The gaps on either side of the dragged entry would leave the order as it is and so
    // show no indicator.
    TEST_F(GenericPresetViewTest, DraggingWithinTheViewReordersOnlyWhenItMovesSomething)
    {
        enum Where { Left, Right, Beyond };
        struct Case {
            const char* name;
            int dragged;
            int target;
            Where where;
            const char* order;
        };
        // For C, the left half of D and the right half of B are the gaps beside C itself, so
        // nothing moves. The right half of E is the gap at the end: C leaves its place and the
        // order becomes ABDEC. E is already last, so dropping it beyond the end changes nothing.
        const Case cases[] = {
            { "own left half", 2, 2, Left, "ABCDE" },
            { "own right half", 2, 2, Right, "ABCDE" },
            { "near half of the right neighbour", 2, 3, Left, "ABCDE" },
            { "near half of the left neighbour", 2, 1, Right, "ABCDE" },
            { "third to the right half of the fifth", 2, 4, Right, "ABDEC" },
            { "fifth to the left half of the first", 4, 0, Left, "EABCD" },
            { "third beyond the last", 2, -1, Beyond, "ABDEC" },
            { "last beyond the last", 4, -1, Beyond, "ABCDE" },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // An earlier case may have changed the order, so the model is emptied and filled
            // again; row numbers then mean the same letters each time.
            while (m_model.rowCount() > 0)
                m_model.removePreset(0);
            for (const char* name : { "A", "B", "C", "D", "E" })
                ASSERT_TRUE(addNamed(m_model, QString::fromLatin1(name)));
            // A drag starts from the current entry, and the view must have followed the model to
            // it before the drag is simulated.
            m_model.setCurrent(c.dragged, true);
            ASSERT_EQ(m_view.currentIndex().row(), c.dragged);
            // Naming the view as its own source is what makes this a reorder and not a drop from
            // elsewhere.
            m_view.source = &m_view;
            // The payload refers to the preset object, and the presets were created anew for this
            // case, so it cannot be built once before the loop.
            const std::unique_ptr<QMimeData> data(
                presetData("vl-effect", m_model.preset(c.dragged)));
            const QRect last = m_view.visualRect(m_model.index(4, 0));
            const QPoint pos = c.where == Left ? leftHalf(c.target)
                : c.where == Right             ? rightHalf(c.target)
                                               : QPoint(last.right() + 20, last.center().y());
            // The drag is accepted even where nothing would move; whether there is a drop row
            // makes the difference.
            EXPECT_TRUE(dragOver(m_view, *data, pos));
            const bool moves = QString::fromLatin1(c.order) != QStringLiteral("ABCDE");
            EXPECT_EQ(m_view.dropRow() >= 0, moves);
            if (moves) {
                const QRect ind = m_view.dropIndicator();
                if (c.where == Beyond) {
                    // QRect's right() is the last pixel inside the rectangle, so the indicator
                    // starts on the first pixel after the entry.
                    EXPECT_EQ(ind.left(), last.right() + 1);
                }
                // The picture has to be taken between the drag and the drop, since the drop clears
                // the indicator.
                const QImage shot = VL::Test::saveScreenshot(
                    &m_view, QStringLiteral("generic_view_drop_indicator.png"));
                // The indicator is drawn a few pixels either side of its line.
                const QRect drawn
                    = ind.adjusted(-3, 0, 3, 0)
                          .translated(m_view.viewport()->mapTo(&m_view, QPoint(0, 0)));
                EXPECT_TRUE(VL::Test::marksIn(shot, drawn, ind.height()));
            }
            // An own drop leaves nothing for the dragging side to remove.
            EXPECT_EQ(dropAt(m_view, *data, pos), Qt::IgnoreAction);
            EXPECT_EQ(namesOf(m_model).join(QString()), QString::fromLatin1(c.order));
            // Minus one means that no drop is pending, so the next repaint has no indicator to
            // draw.
            EXPECT_EQ(m_view.dropRow(), -1);
        }
    }

    // Compares one pixel before, during and after a drag, to show that the indicator is
    // translucent and leaves no trace.
    TEST_F(GenericPresetViewTest, TheIndicatorIsBlendedOverTheBackground)
    {
        m_model.setCurrent(0, true);
        m_view.source = &m_view;
        const std::unique_ptr<QMimeData> data(presetData("vl-effect", m_model.preset(0)));
        // Taken before the drag begins, so it records what lies under the indicator.
        const QImage plain = m_view.grab().toImage();
        ASSERT_TRUE(dragOver(m_view, *data, rightHalf(3)));
        const QRect ind = m_view.dropIndicator();
        // The indicator is in content coordinates: the scroll offset is subtracted and the
        // viewport's position added to reach the view's picture. Half way down avoids the ends of
        // the line.
        const QPoint at = m_view.viewport()->pos()
            + QPoint(
                ind.left() - m_view.horizontalScrollBar()->value(), (ind.top() + ind.bottom()) / 2);
        const QColor under = plain.pixelColor(at);
        const QColor seen = m_view.grab().toImage().pixelColor(at);
        // At least one layer of (155, 155, 175) at alpha 192 lies over what was there (the
        // line is both the outline and an edge of the closed path).
        auto once = [](int top, int bottom) { return (top * 192 + bottom * 63) / 255; };
        struct Channel {
            int indicator;
            int under;
            int seen;
        };
        // One layer over a blue of 40 gives (175 * 192 + 40 * 63) / 255 = 141, which is 34 away
        // from 175, so 35 is allowed. A second layer only brings the pixel closer and passes as
        // well.
        for (const Channel ch : { Channel { 155, under.red(), seen.red() },
                 Channel { 155, under.green(), seen.green() },
                 Channel { 175, under.blue(), seen.blue() } })
            EXPECT_LE(std::abs(ch.seen - ch.indicator),
                std::abs(once(ch.indicator, ch.under) - ch.indicator) + 1);
        // Over a background already close to the indicator's blue, the comparison above would pass
        // with nothing drawn.
        ASSERT_GT(std::abs(under.blue() - 175), 20) << "the background must differ to tell";
        // Sent to the viewport, where a scroll area receives its drag events.
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(m_view.viewport(), &leave);
        EXPECT_EQ(m_view.dropRow(), -1);
        EXPECT_EQ(m_view.grab().toImage().pixelColor(at), under);
    }

    // With the colour format a drag inside the view marks a target entry instead of a gap, so
    // there is no drop row and the order has to stay.
    TEST_F(GenericPresetViewTest, AColourViewNeverReordersItsOwnDrags)
    {
        m_view.setDragFormat(QStringLiteral("vl-color"));
        m_view.setAcceptedDropFormat(QStringLiteral("vl-color"));
        m_model.setCurrent(2, true);
        m_view.source = &m_view;
        const std::unique_ptr<QMimeData> data(presetData("vl-color", m_model.preset(2)));
        EXPECT_TRUE(dragOver(m_view, *data, rightHalf(4)));
        EXPECT_EQ(m_view.dropRow(), -1);
        // The whole target entry is marked, in the same way as for a drag from another view.
        EXPECT_EQ(m_view.externalTargetRect(), m_view.visualRect(m_model.index(4, 0)));
        // Over the current item the drag is refused.
        EXPECT_FALSE(dragOver(m_view, *data, leftHalf(2)));
        dropAt(m_view, *data, rightHalf(4));
        EXPECT_EQ(namesOf(m_model).join(QString()), QStringLiteral("ABCDE"));
    }

    // Sets up the galleries Sea and Land, with the presets wave and tide in Sea. The galleries
    // view is the drop target and the strip, showing Sea's presets, is the source.
    class GalleryDropTest : public VL::Test::GalleryFolderTest {
    protected:
        void SetUp() override
        {
            VL::Test::GalleryFolderTest::SetUp();
            m_sea = addGallery(m_galleries, QStringLiteral("Sea"));
            m_land = addGallery(m_galleries, QStringLiteral("Land"));
            ASSERT_TRUE(m_sea && m_land);
            // The cast gives null if a gallery's child model were of another type, so it is
            // checked before presets are added.
            m_seaPresets = qobject_cast<PresetModel*>(m_sea->childModel());
            ASSERT_NE(m_seaPresets, nullptr);
            ASSERT_TRUE(addNamed(*m_seaPresets, QStringLiteral("wave")));
            ASSERT_TRUE(addNamed(*m_seaPresets, QStringLiteral("tide")));
            // Sea is current and Land is not, so drops on Land also show that the target is found
            // by position and not by selection.
            m_galleries.setCurrent(0, true);
            m_galleryView.setAcceptedDropFormat(QStringLiteral("vl-preset"));
            m_galleryView.setModel(&m_galleries);
            m_galleryView.resize(200, 200);
            m_strip.setDragFormat(QStringLiteral("vl-preset"));
            // The strip is not shown here; as the source of simulated drags it needs only its
            // model. The test of the drag picture shows it itself.
            m_strip.setModel(m_seaPresets);
            m_galleryView.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_galleryView));
        }
        QPoint onLand() const { return m_galleryView.visualRect(m_galleries.index(1, 0)).center(); }

        VL::Test::DarkSheetScope m_dark { new VantorelStyle };
        EffectModel m_galleries { nullptr };
        QAbstractItemModelTester m_tester { &m_galleries,
            QAbstractItemModelTester::FailureReportingMode::Fatal };
        // These three point to objects reached through the galleries model and are usable only
        // while their galleries stay in it.
        GenericPreset* m_sea = nullptr;
        GenericPreset* m_land = nullptr;
        PresetModel* m_seaPresets = nullptr;
        // Both views come after the models and are therefore destroyed before them.
        View m_galleryView;
        View m_strip;
    };

    // Follows a move and then a copy through both halves: the drop on the target and the finishing
    // step on the source.
    TEST_F(GalleryDropTest, AStripPresetDroppedOnAGalleryMovesIntoIt)
    {
        // The fixture's tester watches the galleries only, while this test also changes the list
        // of presets inside Sea.
        QAbstractItemModelTester seaTester(
            m_seaPresets, QAbstractItemModelTester::FailureReportingMode::Fatal);
        GenericPreset* wave = m_seaPresets->preset(0);
        const std::unique_ptr<QMimeData> data(presetData("vl-preset", wave));
        m_galleryView.source = &m_strip;
        EXPECT_TRUE(dragOver(m_galleryView, *data, onLand()));
        EXPECT_EQ(
            m_galleryView.externalTargetRect(), m_galleryView.visualRect(m_galleries.index(1, 0)));
        // The returned action is what the source is told afterwards, so it must say whether the
        // original has to go.
        const Qt::DropAction action = dropAt(m_galleryView, *data, onLand());
        EXPECT_EQ(action, Qt::MoveAction);
        EXPECT_EQ(namesOf(*m_land->childModel()), QStringList({ "wave" }));
        EXPECT_FALSE(m_galleryView.externalTargetRect().isValid());
        // The dragging side's step after the drag: a move removes the preset.
        m_strip.finishDrag(wave, action);
        EXPECT_EQ(namesOf(*m_seaPresets), QStringList({ "tide" }));
        // Asked for a copy, the source keeps its preset.
        GenericPreset* tide = m_seaPresets->preset(0);
        // A new payload is needed: wave has been removed from Sea, and tide has moved up to row 0.
        const std::unique_ptr<QMimeData> copy(presetData("vl-preset", tide));
        dragOver(m_galleryView, *copy, onLand(), Qt::CopyAction);
        EXPECT_EQ(dropAt(m_galleryView, *copy, onLand(), Qt::CopyAction), Qt::CopyAction);
        // Given a copy, the finishing step leaves the source as it was, so tide ends up in both
        // galleries.
        m_strip.finishDrag(tide, Qt::CopyAction);
        EXPECT_EQ(namesOf(*m_land->childModel()), QStringList({ "wave", "tide" }));
        EXPECT_EQ(namesOf(*m_seaPresets), QStringList({ "tide" }));
    }

    // The refused cases each differ from the accepted one in the source, the payload or the
    // position, and must leave both galleries unchanged.
    TEST_F(GalleryDropTest, DropsThatCannotBeTrustedOrPlacedChangeNothing)
    {
        GenericPreset* wave = m_seaPresets->preset(0);
        // A real preset at a valid address that is in no model, so just the lookup in the source's
        // model can reject it.
        GenericPreset outsider(nullptr);
        outsider.setName(QStringLiteral("stranger"));
        struct Case {
            const char* name;
            QObject* source;
            QByteArray payload;
            bool onEmptySpace;
            int landed; // presets in "Land" afterwards
        };
        // The accepted drop has to stay last: it is the one that adds to Land, and any case after
        // it would find a preset there already.
        const Case cases[] = {
            { "empty space of the galleries view", &m_strip,
                GenericPresetView::presetReference(wave), true, 0 },
            { "no source in this process, a real address", nullptr,
                GenericPresetView::presetReference(wave), false, 0 },
            { "no source, a made-up address", nullptr, QByteArray::fromHex("00000000deadbee8"),
                false, 0 },
            { "our view, a preset its model does not list", &m_strip,
                GenericPresetView::presetReference(&outsider), false, 0 },
            { "our view, a made-up address", &m_strip, QByteArray::fromHex("00000000deadbee8"),
                false, 0 },
            { "our view, a null reference", &m_strip, GenericPresetView::presetReference(nullptr),
                false, 0 },
            { "our view, a short payload", &m_strip, QByteArray("\x01\x02", 2), false, 0 },
            { "a source that is no preset view", &m_window,
                GenericPresetView::presetReference(wave), false, 0 },
            // The one trusted drop: it shows the drops above were delivered and refused.
            { "our view, a listed preset", &m_strip, GenericPresetView::presetReference(wave),
                false, 1 },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            QMimeData data;
            data.setData(QStringLiteral("vl-preset"), c.payload);
            // Qt reports a null source when a drag comes from another application, which is what
            // the cases without a source imitate.
            m_galleryView.source = c.source;
            // The point lies in the 200 by 200 view away from its two entries, so there is no
            // gallery to receive the preset.
            const QPoint pos = c.onEmptySpace ? QPoint(150, 180) : onLand();
            dragOver(m_galleryView, data, pos);
            EXPECT_EQ(
                dropAt(m_galleryView, data, pos), c.landed ? Qt::MoveAction : Qt::IgnoreAction);
            EXPECT_EQ(m_land->childModel()->rowCount(), c.landed);
            EXPECT_EQ(m_galleries.rowCount(), 2);
            // This holds for the accepted drop as well, because finishDrag is not called here and
            // the source therefore keeps its preset.
            EXPECT_EQ(namesOf(*m_seaPresets), QStringList({ "wave", "tide" }));
        }
    }

    // A gallery preset is dragged as a translucent card, and an entry of the galleries model as a
    // fixed picture from the resources.
    TEST_F(GalleryDropTest, TheDragPictureOfAGalleryPresetIsTheCard)
    {
        // The strip is shown so that its entries are laid out; the hot spot check below uses their
        // rectangles.
        m_strip.resize(400, 170);
        m_strip.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_strip));
        QPoint hotSpot;
        const QModelIndex wave = m_seaPresets->index(0, 0);
        const QPixmap card = m_strip.dragPixmap(wave, &hotSpot);
        EXPECT_EQ(card.size(), QSize(180, 149));
        const QImage image = card.toImage();
        EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0) << "rounded corner";
        // Opacity 0.6 of 255 is 153. The point is at the middle of the top edge, away from the
        // rounded corners.
        EXPECT_NEAR(image.pixelColor(90, 3).alpha(), 153, 2) << "drawn at opacity 0.6";
        // The hot spot is the press position relative to the entry's corner, which keeps the card
        // under the mouse where it was picked up.
        EXPECT_EQ(hotSpot, m_strip.pressPosition() - m_strip.visualRect(wave).topLeft());
        VL::Test::saveScreenshot(image, QStringLiteral("generic_view_drag_card.png"));
        // Any other model drags the generic picture.
        const QPixmap other = m_galleryView.dragPixmap(m_galleries.index(0, 0), nullptr);
        EXPECT_EQ(other.toImage(),
            QImage(":/images/drop_pix.png").convertToFormat(other.toImage().format()));
    }

    // Moves the current entry from each side in turn, then with the link switched off, and last
    // after the model was set again or replaced.
    TEST_F(GalleryDropTest, SelectionFollowsTheModelBothWays)
    {
        m_galleryView.setCurrentIndex(m_galleries.index(1, 0));
        EXPECT_EQ(m_galleries.currentIndex().row(), 1);
        m_galleries.setCurrent(0, true);
        EXPECT_EQ(m_galleryView.currentIndex().row(), 0);
        // With the link off the view can go to row 1 while the model stays at row 0.
        m_galleryView.setSyncSelection(false);
        m_galleryView.setCurrentIndex(m_galleries.index(1, 0));
        EXPECT_EQ(m_galleries.currentIndex().row(), 0);
        m_galleryView.setSyncSelection(true);
        // Set twice, the model still moves the view once; a replaced model no longer does.
        m_galleryView.setModel(&m_galleries);
        int moves = 0;
        // Connected after setModel, because setting a model can give the view a new selection
        // model. A doubled link would show as a count other than 1.
        QObject::connect(m_galleryView.selectionModel(), &QItemSelectionModel::currentChanged,
            &m_galleryView, [&] { ++moves; });
        m_galleries.setCurrent(1, true);
        EXPECT_EQ(moves, 1);
        m_galleryView.setModel(m_seaPresets);
        // The old model still changes its current entry, but the view must now agree with the new
        // model alone.
        m_galleries.setCurrent(0, true);
        EXPECT_EQ(m_galleryView.model(), m_seaPresets);
        EXPECT_EQ(m_galleryView.currentIndex(), m_seaPresets->currentIndex());
    }

    // When the current row goes, both the view and the model could choose a successor; the model's
    // choice has to win.
    TEST_F(GenericPresetViewTest, RemovingTheCurrentRowLeavesTheModelsChoice)
    {
        m_model.setCurrent(2, true);
        GenericPreset* expected = nullptr;
        {
            // What the model alone picks after removing its current row.
            VL::Test::PlainModel alone;
            for (const char* name : { "A", "B", "C", "D", "E" })
                ASSERT_TRUE(addNamed(alone, QString::fromLatin1(name)));
            alone.setCurrent(2, true);
            alone.removePreset(2);
            ASSERT_NE(alone.currentPreset(), nullptr);
            // The twin's presets are different objects, so the match is made by name. It is looked
            // up before the removal and remains valid, because another row is removed.
            expected = m_model.preset(m_model.indexOfName(alone.currentPreset()->name()));
        }
        m_model.removePreset(2);
        EXPECT_EQ(m_model.currentPreset(), expected);
        EXPECT_EQ(m_view.currentIndex(), m_model.currentIndex());
    }

    // One letter fits into the cell and gets no tooltip, while the long name in the sixth row is
    // cut and does.
    TEST_F(GenericPresetViewTest, TooltipsOnlyForCutNames)
    {
        ASSERT_TRUE(addNamed(m_model, QStringLiteral("A name far too long for forty pixels")));
        auto* delegate = static_cast<GenericPresetDelegate*>(m_view.itemDelegate());
        struct Case {
            int row;
            bool shown;
        };
        for (const Case c : { Case { 0, false }, Case { 5, true } }) {
            SCOPED_TRACE(c.row);
            const QModelIndex index = m_model.index(c.row, 0);
            QStyleOptionViewItem option;
            option.initFrom(&m_view);
            // initFrom fills in the view's font but also the view's own rectangle, so the entry's
            // rectangle has to be set after it.
            option.rect = m_view.visualRect(index);
            QHelpEvent event(
                QEvent::ToolTip, option.rect.center(), m_view.mapToGlobal(option.rect.center()));
            EXPECT_EQ(delegate->helpEvent(&event, &m_view, option, index), c.shown);
        }
    }

    // The check counts 180 pixels per entry and not the delegate's 40. The five cells here fit
    // into 300 pixels, yet 5 x 180 = 900 counts as wider; a single entry with 180 does not.
    TEST_F(GenericPresetViewTest, ContentIsWiderThanTheViewByThePreviewCellWidth)
    {
        EXPECT_TRUE(m_view.isContentWiderThanView()); // 5 x 180 > 300
        while (m_model.rowCount() > 1)
            m_model.removePreset(0);
        EXPECT_FALSE(m_view.isContentWiderThanView());
    }

} // namespace
} // namespace VL
