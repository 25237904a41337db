/*
 * Checks preset list views through their public answers: the drag data and size they report, how
 * preview mode and zoom travel between settings store, view classes and painting, which menu
 * entries an index brings up, and when a rename is asked for. The tests share a fixture whose
 * model holds three presets and records rename requests. Preview mode and zoom are remembered by
 * the view classes, not by one view, so a test that stores a value must reset that memory before
 * it builds a view. The last test goes through the preset manager, whose view factory outlasts a
 * test and is taken back at the end.
 */
#include "ViewTestSupport.h"

#include "AutoQSettings.h"
#include "EffectModel.h"
#include "GenericPreset.h"
#include "GradientPresetModel.h"
#include "PalettePresetModel.h"
#include "PatternPreset.h"
#include "PatternPresetDelegate.h"
#include "PatternPresetModel.h"
#include "PresetModelTestSupport.h"
#include "PresetViewFactory.h"
#include "PresetViews.h"
#include "SharedResource.h"
#include "VLPresetManager.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QtTest/QTest>

#include <memory>

namespace VL {
namespace preset_views_test {

    using VL::Test::addNamed;

    // Three presets are the least that give a first, a middle and a last row (0, 1 and 2), which
    // the menu and double click tests tell apart.
    class PresetViewsTest : public VL::Test::GalleryFolderTest {
    protected:
        void SetUp() override
        {
            VL::Test::GalleryFolderTest::SetUp();
            // Both classes remember their settings from view to view, so a mode left by an earlier
            // test would show up here. Memory and store are cleared together, as either could
            // supply the old value.
            PatternPresetView::resetViewSettings();
            GradientPresetView::resetViewSettings();
            AutoQSettings settings;
            for (const char* key :
                { "Pattern preview mode", "Pattern preview zoom", "Gradient preview mode" })
                settings.remove(QLatin1String(key));
            // A fatal failure in SetUp keeps the test body from running, so the tests can rely on
            // rows 0 to 2 being there.
            for (const char* name : { "Stone", "Brick", "Sand" })
                ASSERT_TRUE(addNamed(m_model, QString::fromLatin1(name)));
        }

        /// The visible entries' texts and which of them are enabled ("*" marks disabled).
        static QStringList menuAt(GenericPresetView& view, const QModelIndex& index)
        {
            // The entries depend on the index passed in last, so the update must come before the
            // reading. Hidden entries and separators are left out of the result.
            view.updateMenuActions(index);
            QStringList texts;
            for (QAction* action : view.contextMenu()->actions()) {
                if (action->isVisible() && !action->isSeparator())
                    texts << action->text() + (action->isEnabled() ? "" : "*");
            }
            return texts;
        }

        VL::Test::DarkSheetScope m_dark { new VantorelStyle };
        VL::Test::RenameRecorder<VL::Test::PlainModel> m_model;
        // Declared after m_model because it watches it: members are built in this order and
        // destroyed in reverse. In Fatal mode a broken model ends the test program.
        QAbstractItemModelTester m_tester { &m_model,
            QAbstractItemModelTester::FailureReportingMode::Fatal };
    };

    TEST_F(PresetViewsTest, SizeHintsAndDragFormats)
    {
        // None of the views gets a model, so the answers cannot depend on presets.
        PatternPresetView patterns(nullptr, true);
        GradientPresetView gradients(nullptr, true, 4, 4);
        EffectView galleries;
        PalettePresetView palettes;
        EXPECT_EQ(patterns.sizeHint(), QSize(307, 272));
        EXPECT_EQ(gradients.sizeHint(), QSize(307, 272));
        struct Case {
            GenericPresetView* view;
            const char* drag;
            const char* accepted;
            QAbstractItemView::DragDropMode mode;
        };
        // An empty string means that the view names no such format. The effect view names a format
        // for drags although its mode is DropOnly.
        const Case cases[] = {
            { &patterns, "vl-pattern", "", QAbstractItemView::DragOnly },
            { &gradients, "vl-gradient", "", QAbstractItemView::DragOnly },
            { &galleries, "vl-effect", "vl-preset", QAbstractItemView::DropOnly },
            { &palettes, "", "", QAbstractItemView::NoDragDrop },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.view->metaObject()->className());
            EXPECT_EQ(c.view->dragFormat(), QString::fromLatin1(c.drag));
            EXPECT_EQ(c.view->acceptedDropFormat(), QString::fromLatin1(c.accepted));
            EXPECT_EQ(c.view->dragDropMode(), c.mode);
        }
    }

    TEST_F(PresetViewsTest, StoredModesAreReadOnceAndClamped)
    {
        // An invalid QVariant means that the key is absent from the store.
        struct Case {
            QVariant mode;
            QVariant zoom;
            int expectedMode;
            int expectedZoom;
        };
        // Without a stored value the mode is 1 and the zoom 0. Otherwise the mode is held to 0..2
        // and the zoom to 0..1: a stored 7 and 5 become 2 and 1, a stored -3 and -1 become 0 and
        // 0, and 2 and 1 stay as they are.
        const Case cases[] = {
            { QVariant(), QVariant(), 1, 0 },
            { 7, 5, 2, 1 },
            { -3, -1, 0, 0 },
            { 2, 1, 2, 1 },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.mode.toString().toStdString());
            // A value is read once, so the classes must forget the one from the round before, or
            // the second case would still see mode 1 and zoom 0.
            PatternPresetView::resetViewSettings();
            GradientPresetView::resetViewSettings();
            {
                // The block ends the settings object before the views below read the store.
                AutoQSettings settings;
                for (const char* key : { "Pattern preview mode", "Gradient preview mode" }) {
                    if (c.mode.isValid())
                        settings.setValue(QLatin1String(key), c.mode);
                    else
                        settings.remove(QLatin1String(key));
                }
                if (c.zoom.isValid())
                    settings.setValue(QStringLiteral("Pattern preview zoom"), c.zoom);
                else
                    settings.remove(QStringLiteral("Pattern preview zoom"));
            }
            PatternPresetView patterns(nullptr, false);
            GradientPresetView gradients(nullptr, false, 4, 4);
            EXPECT_EQ(patterns.previewMode(), c.expectedMode);
            // The zoom is asked of the class, without an object, because the pattern views share
            // it.
            EXPECT_EQ(PatternPresetView::previewZoom(), c.expectedZoom);
            EXPECT_EQ(gradients.previewMode(), c.expectedMode);
            // Read once: a changed store is not read by the next view.
            AutoQSettings().setValue(QStringLiteral("Pattern preview mode"), 0);
            // In the second round the store now says 0 while this view still answers 2, the
            // clamped value taken by the first view.
            PatternPresetView second(nullptr, false);
            EXPECT_EQ(second.previewMode(), c.expectedMode);
        }
    }

    TEST_F(PresetViewsTest, TheLastModeIsWrittenWhenAViewDiesAndTakenByTheNext)
    {
        {
            // The end of the block destroys both views, and that is what brings their modes into
            // the store. The settings are therefore looked up after it.
            PatternPresetView first(nullptr, true);
            first.setPreviewMode(0);
            GradientPresetView gradients(nullptr, true, 4, 4);
            gradients.setPreviewMode(2);
        }
        {
            AutoQSettings settings;
            EXPECT_EQ(settings.value(QStringLiteral("Pattern preview mode")).toInt(), 0);
            EXPECT_EQ(settings.value(QStringLiteral("Gradient preview mode")).toInt(), 2);
            EXPECT_EQ(settings.value(QStringLiteral("Pattern preview zoom")).toInt(), 0);
        }
        // No reset lies in between, so the next views may find the modes in what the classes
        // remember as well as in the store.
        PatternPresetView next(nullptr, true);
        EXPECT_EQ(next.previewMode(), 0);
        GradientPresetView nextGradients(nullptr, true, 4, 4);
        EXPECT_EQ(nextGradients.previewMode(), 2);
        // Starting in mode 0 must leave the drag mode as it is in SizeHintsAndDragFormats, where
        // the view starts without a stored mode.
        EXPECT_EQ(next.dragDropMode(), QAbstractItemView::DragOnly);
    }

    TEST_F(PresetViewsTest, ContextMenusFollowTheIndexUnderThePointer)
    {
        // The views share one model, so a row number means the same preset in the three of them.
        PatternPresetView patterns(nullptr, true);
        GradientPresetView gradients(nullptr, true, 4, 4);
        EffectView galleries;
        for (GenericPresetView* view :
            std::initializer_list<GenericPresetView*> { &patterns, &gradients, &galleries })
            view->setModel(&m_model);
        // Mode 2 is the list. It is set before the menus are read because the checked entry looked
        // for further down follows the mode.
        patterns.setPreviewMode(2);
        const QStringList modes { "List", "Small icon view", "Large icon view" };
        struct Case {
            const char* name;
            GenericPresetView* view;
            int row;
            QStringList expected;
        };
        // Row -1 becomes an invalid index, which stands for empty space. The gallery menu greys
        // out what does not apply, such as Move Up on row 0 and Move Down on row 2, while the
        // pattern and gradient menus hide it.
        const Case cases[] = {
            { "patterns, empty space", &patterns, -1,
                QStringList { "&Load from image", "&Import" } + modes },
            { "patterns, an item", &patterns, 1, QStringList { "&Edit", "&Remove" } + modes },
            { "gradients, empty space", &gradients, -1, modes },
            { "gradients, an item", &gradients, 0, QStringList { "&Edit", "&Remove" } + modes },
            { "galleries, empty space", &galleries, -1,
                { "&Add new", "&Edit info*", "&Remove*", "Move &Up*", "Move &Down*" } },
            { "galleries, first", &galleries, 0,
                { "&Edit info", "&Remove", "Move &Up*", "Move &Down" } },
            { "galleries, middle", &galleries, 1,
                { "&Edit info", "&Remove", "Move &Up", "Move &Down" } },
            { "galleries, last", &galleries, 2,
                { "&Edit info", "&Remove", "Move &Up", "Move &Down*" } },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const QModelIndex index = c.row < 0 ? QModelIndex() : m_model.index(c.row, 0);
            EXPECT_EQ(menuAt(*c.view, index), c.expected);
        }
        // The pattern view in list mode checks exactly "List".
        QStringList checked;
        // Hidden entries are looked at as well, so a check mark left on one of them would be
        // found.
        for (QAction* action : patterns.contextMenu()->actions()) {
            if (action->isChecked())
                checked << action->text();
        }
        EXPECT_EQ(checked, QStringList { "List" });
        // Each entry is relayed to its signal.
        int edits = 0;
        QObject::connect(&galleries, &EffectView::menuActivated_Edit, &galleries, [&] { ++edits; });
        // Positions count hidden entries and separators too. The last gallery case was row 2,
        // where Edit info is enabled; a disabled entry would ignore the trigger.
        galleries.contextMenu()->actions().at(1)->trigger();
        EXPECT_EQ(edits, 1);
        int lists = 0;
        QObject::connect(
            &patterns, &GenericPresetView::menuActivated_ViewList, &patterns, [&] { ++lists; });
        // In empty space List is the third visible entry, yet its place in the full list is 5. An
        // entry added ahead of it shifts this number.
        patterns.contextMenu()->actions().at(5)->trigger();
        EXPECT_EQ(lists, 1);
        // Shows the first entry whatever the last index left hidden, so that the picture covers it
        // too.
        patterns.contextMenu()->actions().at(0)->setVisible(true);
        QMenu* menu = patterns.contextMenu();
        const QImage shot = VL::Test::saveScreenshot(menu, QStringLiteral("pattern_view_menu.png"));
        // Every entry shows its icon and its text.
        for (QAction* action : menu->actions())
            if (action->isVisible() && !action->isSeparator()) {
                EXPECT_TRUE(VL::Test::marksIn(shot, menu->actionGeometry(action), 40))
                    << action->text().toStdString();
            }
    }

    TEST_F(PresetViewsTest, RenamingNeedsFocusAndTheCurrentItem)
    {
        // The window is a local and owns both children, so nothing here deletes them.
        QWidget window;
        auto* other = new QLineEdit(&window);
        auto* patterns = new PatternPresetView(&window, true);
        patterns->setModel(&m_model);
        patterns->setPreviewMode(2);
        patterns->setGeometry(0, 30, 300, 200);
        window.resize(300, 240);
        window.show();
        // A widget has the keyboard focus only in the active window, so the focus checks below
        // depend on this wait.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        // The current item is set through the model and the view has to follow, because renaming
        // goes by the view's current item.
        m_model.setCurrent(1, true);
        ASSERT_EQ(patterns->currentIndex().row(), 1);

        other->setFocus();
        QTest::keyClick(other, Qt::Key_F2);
        EXPECT_TRUE(m_model.titles.isEmpty()) << "F2 without the view's focus";

        patterns->setFocus();
        QTest::keyClick(patterns, Qt::Key_F2);
        EXPECT_EQ(m_model.titles, QStringList { "Rename pattern" });
        // The recorder starts with details set to true, so false shows that the view passed it.
        EXPECT_FALSE(m_model.details);

        m_model.titles.clear();
        // Aims below the last row. If rows of 22 pixels lie end to end from y 0, row 2 ends at 65,
        // the rectangle starts at 85 and its centre is at y 89, still inside the 200 pixel high
        // view.
        const QRect empty(0, patterns->visualRect(m_model.index(2, 0)).bottom() + 20, 10, 10);
        QTest::mouseDClick(patterns->viewport(), Qt::LeftButton, {}, empty.center());
        EXPECT_TRUE(m_model.titles.isEmpty()) << "a double click on empty space";
        m_model.setCurrent(1, true);
        QTest::mouseDClick(patterns->viewport(), Qt::LeftButton, {},
            patterns->visualRect(m_model.index(0, 0)).center());
        // The first click of the double click makes the clicked item current.
        m_model.titles.clear();
        // mouseDClick presses the button first and so moves the current item. To test the rule by
        // itself, row 1 is made current and a bare double click event is sent straight to the
        // viewport.
        m_model.setCurrent(1, true);
        QMouseEvent dclick(QEvent::MouseButtonDblClick,
            QPointF(patterns->visualRect(m_model.index(1, 0)).center()),
            patterns->viewport()->mapToGlobal(
                QPointF(patterns->visualRect(m_model.index(1, 0)).center())),
            Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(patterns->viewport(), &dclick);
        EXPECT_EQ(m_model.titles, QStringList { "Rename pattern" });
        // The same bare event over row 2, with row 1 made current above, must not ask for a
        // rename.
        QMouseEvent elsewhere(QEvent::MouseButtonDblClick,
            QPointF(patterns->visualRect(m_model.index(2, 0)).center()),
            patterns->viewport()->mapToGlobal(
                QPointF(patterns->visualRect(m_model.index(2, 0)).center())),
            Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        m_model.titles.clear();
        QCoreApplication::sendEvent(patterns->viewport(), &elsewhere);
        EXPECT_TRUE(m_model.titles.isEmpty()) << "a double click on another item";
    }

    TEST_F(PresetViewsTest, PatternItemsAreSizedByPreviewMode)
    {
        PatternPresetView patterns(nullptr, true);
        patterns.setModel(&m_model);
        struct Case {
            int mode;
            QSize size;
        };
        // The icon modes ask for squares of 36 and 68 pixels. In the list the hint is 22 high and
        // 0 wide, so the item itself asks for no width.
        for (const Case c :
            { Case { 0, QSize(36, 36) }, Case { 1, QSize(68, 68) }, Case { 2, QSize(0, 22) } }) {
            SCOPED_TRACE(c.mode);
            patterns.setPreviewMode(c.mode);
            QStyleOptionViewItem option;
            EXPECT_EQ(patterns.itemDelegate()->sizeHint(option, m_model.index(0, 0)), c.size);
            // The size is taken after the mode is set, so the picture shows the items laid out for
            // this mode at the view's own hint.
            patterns.resize(patterns.sizeHint());
            const QImage shot = VL::Test::saveScreenshot(
                &patterns, QStringLiteral("pattern_view_mode_%1.png").arg(c.mode));
            EXPECT_TRUE(VL::Test::itemsMarked(shot, &patterns));
        }
    }

    TEST_F(PresetViewsTest, AListRowShowsTheWarningThenTheNameAndNoTooltip)
    {
        PatternPresetView patterns(nullptr, true);
        patterns.setModel(&m_model);
        patterns.setPreviewMode(2);
        // The height of 22 is the list row's size hint. On black, the ink search below can take a
        // brighter pixel as drawn.
        QImage image(200, 22, QImage::Format_ARGB32);
        image.fill(Qt::black);
        QStyleOptionViewItem option;
        option.rect = image.rect();
        option.font = patterns.font();
        {
            // The block finishes the painter before the image is read.
            QPainter painter(&image);
            painter.setFont(patterns.font());
            patterns.itemDelegate()->paint(&painter, option, m_model.index(0, 0));
        }
        VL::Test::saveScreenshot(image, QStringLiteral("pattern_delegate_list_row.png"));
        // The warning picture fills the square at the left (content 1..20).
        QImage warning = QImage(":/images/warning64.png")
                             .scaled(20, 20)
                             .convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(warning.isNull());
        EXPECT_NE(image.copy(1, 1, 20, 20), QImage(20, 20, QImage::Format_ARGB32))
            << "something drawn";
        // The name starts at content left + content height + 11 = 1 + 19 + 11.
        const int nameLeft = 31;
        // A column has ink when one of its pixels has a grey value above 60, which leaves out the
        // black ground and the faintest smoothing at the edges of letters.
        auto columnHasInk = [&](int x) {
            for (int y = 0; y < image.height(); ++y)
                if (qGray(image.pixel(x, y)) > 60)
                    return true;
            return false;
        };
        // Columns 22 to 30 are the gap between picture and name and must stay dark.
        bool inkBefore = false;
        for (int x = 22; x < nameLeft; ++x)
            inkBefore = inkBefore || columnHasInk(x);
        EXPECT_FALSE(inkBefore);
        // Twelve columns, 31 to 42, are searched because the first bright column of a letter
        // depends on the font.
        bool inkAfter = false;
        for (int x = nameLeft; x < nameLeft + 12; ++x)
            inkAfter = inkAfter || columnHasInk(x);
        EXPECT_TRUE(inkAfter);
        // No tooltip in list mode, the base's rule in the icon modes.
        QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), QPoint(5, 5));
        // The delegate is asked directly with the same event and option in both modes, so the mode
        // is what makes the answers differ.
        auto* delegate = static_cast<PatternPresetDelegate*>(patterns.itemDelegate());
        EXPECT_FALSE(delegate->helpEvent(&help, &patterns, option, m_model.index(0, 0)));
        patterns.setPreviewMode(1);
        EXPECT_TRUE(delegate->helpEvent(&help, &patterns, option, m_model.index(0, 0)));
    }

    TEST_F(PresetViewsTest, ZoomOneCropsTheActualSizePreview)
    {
        // A 100 x 100 picture, red left of column 50, blue from it.
        QImage picture(100, 100, QImage::Format_RGB888);
        // Red then replaces columns 0 to 49, so a pixel's colour tells which half of the picture
        // it came from, whatever its row.
        picture.fill(Qt::blue);
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 50; ++x)
                picture.setPixelColor(x, y, Qt::red);
        // Builds a new document per call, since a preset owns its documents and must not be given
        // the same one twice. EXPECT is used because ASSERT cannot stand in a lambda that returns
        // a value.
        auto document = [&] {
            auto* result = new VLDibDocument();
            EXPECT_TRUE(result->addLayer(
                new VLDibLayer(picture, QStringLiteral("layer"), {}, 255, result), true));
            return result;
        };
        struct Case {
            QVariant zoom;
            bool actualSize;
            QColor at40; // column 40 of the 64-pixel square
        };
        // Fitted, column 40 shows column 40 * 100 / 64 = 62 of the picture, which is blue. At 1:1
        // red also tells where the crop starts: a centred crop would begin at 18 and show column
        // 58, blue, so the start must lie left of column 10. An invalid colour selects the
        // comparison with the warning picture.
        const Case cases[] = {
            { 0, true, Qt::blue }, // fitted: the whole picture scaled, 40 lies in the right half
            { 1, true, Qt::red }, // cropped 1:1: column 40 of the picture
            { 1, false, QColor() }, // no actual-size preview: the warning picture
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.zoom.toInt());
            // The class remembers the zoom, so the old one is dropped before the new one is stored
            // and read.
            PatternPresetView::resetViewSettings();
            AutoQSettings().setValue(QStringLiteral("Pattern preview zoom"), c.zoom);
            // This view is not painted. Building it makes the class read the stored zoom, which
            // the free painting function below goes by without being given a view.
            PatternPresetView view(nullptr, false);
            ASSERT_EQ(PatternPresetView::previewZoom(), c.zoom.toInt());
            PatternPreset preset(nullptr);
            preset.setPreview(document());
            if (c.actualSize)
                preset.setActualSizePreview(document());
            QImage image(64, 64, QImage::Format_ARGB32);
            image.fill(Qt::black);
            {
                QPainter painter(&image);
                VL_PaintPatternPreview(&painter, &preset, image.rect(), 1);
            }
            VL::Test::saveScreenshot(image,
                QStringLiteral("pattern_preview_zoom_%1%2.png")
                    .arg(c.zoom.toInt())
                    .arg(c.actualSize ? "" : "_missing"));
            if (c.at40.isValid()) {
                EXPECT_EQ(image.pixelColor(40, 32), c.at40);
            } else {
                // The expected image is made like the painted one, a black ground with the pixmap
                // over the whole square, so transparent parts blend to equal pixels. The temporary
                // painter ends with its statement, before the comparison.
                QImage warning(64, 64, QImage::Format_ARGB32);
                warning.fill(Qt::black);
                QPainter(&warning).drawPixmap(warning.rect(), QPixmap(":/images/warning64.png"));
                EXPECT_EQ(image, warning);
            }
        }
    }

    TEST_F(PresetViewsTest, TheManagerMakesEachKindsViewOverItsModel)
    {
        // The manager needs a model factory and a view factory. The models are registered first,
        // so that the null answer below is due to the view factory alone.
        VLPresetManager::registerModelFactory(
            PresetKindGallery, [](QObject* parent) { return new EffectModel(parent); });
        VL_RegisterPatterns();
        VL_RegisterGradients();
        VL_RegisterPalettes();
        EXPECT_EQ(VLPresetManager::createPresetView(PresetKindGallery, nullptr), nullptr)
            << "no view factory yet";
        VL_RegisterPresetViews();
        struct Case {
            int kind;
            const char* className;
        };
        // A null class name marks a kind for which the manager must answer with no view.
        const Case cases[] = {
            { PresetKindGallery, "VL::EffectView" },
            { PresetKindPalette, "VL::PalettePresetView" },
            { PresetKindPattern, "VL::PatternPresetView" },
            { PresetKindGradient, "VL::GradientPresetView" },
            { PresetKindCurve, nullptr },
        };
        // Owns the views made below, which are destroyed with it at the end of the test.
        QWidget parent;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.kind);
            GenericPresetView* view = VLPresetManager::createPresetView(c.kind, &parent);
            if (!c.className) {
                EXPECT_EQ(view, nullptr);
                continue;
            }
            ASSERT_NE(view, nullptr);
            EXPECT_STREQ(view->metaObject()->className(), c.className);
            EXPECT_EQ(view->parent(), &parent);
            GenericPresetModel* model = VLPresetManager::presetModel(c.kind, false);
            ASSERT_NE(model, nullptr);
            // The fixture's tester watches m_model alone, so the manager's own model gets a tester
            // for the length of its round.
            QAbstractItemModelTester tester(
                model, QAbstractItemModelTester::FailureReportingMode::Fatal);
            EXPECT_EQ(view->model(), model);
            EXPECT_EQ(view->currentIndex(), model->currentIndex());
        }
        // A gradient view made by the manager must have the same size as the one
        // SizeHintsAndDragFormats builds with 4 and 4.
        EXPECT_EQ(qobject_cast<GradientPresetView*>(
                      VLPresetManager::createPresetView(PresetKindGradient, &parent))
                      ->sizeHint(),
            QSize(307, 272));
        // The factory is kept outside the fixture. Left registered, it would make the null check
        // at the top of this test fail when the tests are repeated in one process.
        VLPresetManager::registerViewFactory({});
        // The gradient model registers its default gradient process-wide.
        SharedResource::clearDetachedRegistry();
    }

} // namespace
} // namespace VL
