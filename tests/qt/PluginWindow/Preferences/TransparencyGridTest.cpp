// The Transparency page run in the dialog of a test window: schemes and pickers, stored
// values at opening, undo and redo over rested changes, OK and what Cancel leaves alone,
// the page without a window, the timer at the page's end, the preview, and a screenshot.

#include "Preferences_TransparencyGrid.h"

#include "AutoQSettings.h"
#include "ColorHolder.h"
#include "ColorPickerCombo.h"
#include "PreferencesTestSupport.h"
#include "SpinBoxCombo.h"
#include "TestScreenshots.h"
#include "TransparencyGridPreview.h"
#include "UIKitStatics.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace VL {

namespace transparency_grid_test {

    using Test::ModalAnswer;
    using Test::PreferencesWindow;
    using TransparencyGridTest = Test::PreferencesStoreTest;

    // The page's three inputs as one value, so that a whole state can be compared at once. The
    // stream operator lets a failed check print the size in decimal and the colours in hex.
    struct Values {
        int size;
        QRgb color1;
        QRgb color2;
        friend bool operator==(const Values&, const Values&) = default;
        friend std::ostream& operator<<(std::ostream& out, const Values& v)
        {
            // Switches back to decimal at the end, because the hex flag stays set on the stream
            // and would change later numbers.
            return out << v.size << std::hex << " 0x" << v.color1 << " 0x" << v.color2 << std::dec;
        }
    };

    // Reads the controls themselves, not the store or the shared record. The colours include
    // alpha, so an opaque one starts with 0xFF.
    Values values(const Preferences_TransparencyGrid& page)
    {
        return { page.sizeBox()->value(), page.picker1()->colorHolder()->color().rgba(),
            page.picker2()->colorHolder()->color().rgba() };
    }

    // Looks the page up by type, so its place in the stack doesn't matter; null when the dialog
    // has no such page.
    Preferences_TransparencyGrid* transparencyPage(PreferencesDlg& dialog)
    {
        for (int i = 0; i < dialog.pageStack()->count(); ++i)
            if (auto* page
                = qobject_cast<Preferences_TransparencyGrid*>(dialog.pageStack()->widget(i)))
                return page;
        return nullptr;
    }

    // The timer belongs to the shared statics and not to a page, so it can still be asked after a
    // page is destroyed.
    QTimer* gridTimer() { return UIKitStatics::instance()->gridTimer(); }

    /// Waits until the page's values have rested and the shared record holds them.
    bool submitted(const Preferences_TransparencyGrid& page)
    {
        return QTest::qWaitFor(
            [&page] {
                const GridPreferences* record = UIKitStatics::instance()->gridHistory.boundValue();
                const Values now = values(page);
                // A stopped timer alone proves little, as it may never have started. The bound
                // record must also exist and equal what the controls show. The wait handles events
                // while it polls and gives false after three seconds.
                return !gridTimer()->isActive() && record
                    && *record == GridPreferences { now.size, now.color1, now.color2 };
            },
            3000);
    }

    // Changes the same holder that values() reads, without opening the picker's own popup.
    void setColor(ColorPickerCombo* picker, QRgb rgb)
    {
        picker->colorHolder()->setColor(QColor::fromRgba(rgb), false);
    }

    void clickOk(PreferencesDlg& dialog)
    {
        QTest::mouseClick(dialog.buttonBox()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    }

    TEST_F(TransparencyGridTest, ASchemeSetsBothPickersAndALaterPickerChangeNeverReselectsIt)
    {
        PreferencesWindow window;
        Preferences_TransparencyGrid page;
        EXPECT_EQ(page.schemeBox()->count(), 6);
        EXPECT_EQ(page.schemeBox()->itemText(2), "Dark Grey");
        page.schemeBox()->setCurrentIndex(2);
        EXPECT_EQ(values(page), (Values { 16, 0xFF808080, 0xFF404040 }));
        EXPECT_EQ(page.preview()->tile().secondColor().rgba(), 0xFF404040u);
        setColor(page.picker2(), 0xFF102030);
        // An index of -1 means that no scheme is selected: the pair no longer matches the one that
        // was chosen.
        EXPECT_EQ(page.schemeBox()->currentIndex(), -1);
        EXPECT_EQ(page.preview()->tile().secondColor().rgba(), 0xFF102030u);
        // The pair is Dark Grey again, yet the box stays at -1. Colours are matched to a scheme
        // when a page opens, as the next test shows, but not after a change in a picker.
        setColor(page.picker2(), 0xFF404040);
        EXPECT_EQ(page.schemeBox()->currentIndex(), -1);
    }

    TEST_F(TransparencyGridTest, StoredValuesOpenThePageWithTheirSchemeAndALimitedSize)
    {
        // Invalid variants stand for keys that are absent from the store. `scheme` is the index
        // expected in the box, with -1 for a pair that matches none.
        struct Case {
            QVariant color1, color2, size;
            int scheme;
            int openingSize;
        };
        // Sizes are limited to 4 to 32, so a stored 2 opens as 4 and a stored 50 as 32. With
        // nothing stored, the page opens with scheme 0 at size 16.
        const Case cases[] = {
            { {}, {}, {}, 0, 16 },
            { 0xFFFFFFFFu, 0xFFC0C0FFu, 2, 5, 4 },
            { 0xFFFFFFFFu, 0xFFC0C0FFu, 50, 5, 32 },
            { 0xFF123456u, 0xFFC0C0FFu, 8, -1, 8 },
            // A stored alpha is dropped: the pair still matches "Red".
            { 0x00FFFFFFu, 0x80FFC0C0u, 32, 3, 32 },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.scheme);
            // The rows share one store, so the keys of the row before are removed first. Otherwise
            // a row without values would read old ones.
            for (const char* key :
                { "Transparency/Color1", "Transparency/Color2", "Transparency/Checker size" }) {
                AutoQSettings settings;
                settings.remove(QStringLiteral("Preferences/") + QLatin1String(key));
            }
            // Only the first colour is tested, so a row must give all three values or none.
            if (c.color1.isValid()) {
                store("Transparency/Color1", c.color1);
                store("Transparency/Color2", c.color2);
                store("Transparency/Checker size", c.size);
            }
            // The window and the page come after the store is filled, because the opening values
            // are read when they are made.
            PreferencesWindow window;
            Preferences_TransparencyGrid page;
            EXPECT_EQ(page.schemeBox()->currentIndex(), c.scheme);
            EXPECT_EQ(page.sizeBox()->value(), c.openingSize);
            EXPECT_EQ(page.preview()->tile().edge(), c.openingSize);
        }
    }

    TEST_F(TransparencyGridTest, UndoAndRedoStepThroughRestedChanges)
    {
        PreferencesWindow window;
        ModalAnswer answer([](PreferencesDlg& dialog) {
            Preferences_TransparencyGrid* page = transparencyPage(dialog);
            ASSERT_NE(page, nullptr);
            // The opening values have to be in the history before the first change, or there would
            // be nothing for the last undo to return to. Each later wait lets one change rest, so
            // that it becomes a step of its own.
            ASSERT_TRUE(submitted(*page));
            const Values opening = values(*page);
            setColor(page->picker1(), 0xFFFF0000);
            ASSERT_TRUE(submitted(*page));
            const Values first = values(*page);
            setColor(page->picker2(), 0xFF00FF00);
            ASSERT_TRUE(submitted(*page));
            page->sizeBox()->setValue(24);
            ASSERT_TRUE(submitted(*page));
            const Values third = values(*page);

            // Returns the values right after the key press with no wait, so undo and redo must act
            // on the controls at once.
            const auto key = [page](Qt::Key k, Qt::KeyboardModifiers m) {
                QTest::keyClick(page, k, m);
                return values(*page);
            };
            key(Qt::Key_Z, Qt::ControlModifier);
            key(Qt::Key_Z, Qt::ControlModifier);
            // Three changes were made: first colour, second colour, size. The third undo therefore
            // reaches the opening values.
            EXPECT_EQ(key(Qt::Key_Z, Qt::ControlModifier), opening);
            EXPECT_EQ(page->preview()->tile().edge(), opening.size);
            // A fourth undo has nothing left to take back and must leave the page as it is.
            EXPECT_EQ(key(Qt::Key_Z, Qt::ControlModifier), opening);
            EXPECT_EQ(key(Qt::Key_Y, Qt::ControlModifier), first);
            EXPECT_EQ(page->preview()->tile().firstColor().rgba(), 0xFFFF0000u);
            // Ctrl+Shift+Z is neither undo nor redo here, as an undo would give the opening values
            // and a redo the second change. The next line checks the same for Ctrl+Alt+Y.
            EXPECT_EQ(key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier), first);
            EXPECT_EQ(key(Qt::Key_Y, Qt::ControlModifier | Qt::AltModifier), first);
            // This redo brings back the second change and the next one the third. One more at the
            // end of the history changes nothing.
            key(Qt::Key_Y, Qt::ControlModifier);
            EXPECT_EQ(key(Qt::Key_Y, Qt::ControlModifier), third);
            EXPECT_EQ(key(Qt::Key_Y, Qt::ControlModifier), third);
            dialog.reject();
        });
        window.showPreferencies();
        EXPECT_TRUE(answer.answered());
    }

    TEST_F(TransparencyGridTest, OkWritesTheStoreAndTheRecordAndRebuildsTheTile)
    {
        PreferencesWindow window;
        ModalAnswer answer([](PreferencesDlg& dialog) {
            Preferences_TransparencyGrid* page = transparencyPage(dialog);
            ASSERT_NE(page, nullptr);
            page->schemeBox()->setCurrentIndex(2);
            // Above the limit, so the box keeps 32, and that is the size expected in the store,
            // the record and the tile.
            page->sizeBox()->setValue(50);
            // There is no wait for the timer before this click, so OK must apply what the controls
            // show even if the changes have not yet rested.
            clickOk(dialog);
        });
        window.showPreferencies();
        EXPECT_TRUE(answer.answered());
        EXPECT_EQ(stored("Transparency/Checker size"), 32);
        // Read as unsigned because an opaque colour doesn't fit a signed int: 0xFF808080 is
        // 4286611584, above the maximum of 2147483647.
        EXPECT_EQ(stored("Transparency/Color1").toUInt(), 0xFF808080u);
        EXPECT_EQ(stored("Transparency/Color2").toUInt(), 0xFF404040u);
        EXPECT_EQ(window.getParams().checkerSize, 32);
        EXPECT_EQ(window.getParams().checkerColor2.rgba(), 0xFF404040u);
        EXPECT_EQ(window.checkerTile().edge(), 32);
        EXPECT_EQ(window.checkerTile().firstColor().rgba(), 0xFF808080u);
        EXPECT_EQ(window.smallCheckerTile().secondColor().rgba(), 0xFF404040u);
    }

    TEST_F(TransparencyGridTest, CancelCloseAndEscapeLeaveRecordStoreAndTileAlone)
    {
        for (const auto& [name, close] : VL::Test::closers()) {
            SCOPED_TRACE(name);
            PreferencesWindow window;
            // Copying a QPixmap shares its data and its cache key. An equal key later shows that
            // the tile was not rebuilt at all, since a new pixmap with the same look would have
            // another key.
            const QPixmap tile = window.checkerTile().pixmap();
            const VLPluginMainWndParams before = window.getParams();
            ModalAnswer answer([&close](PreferencesDlg& dialog) {
                Preferences_TransparencyGrid* page = transparencyPage(dialog);
                ASSERT_NE(page, nullptr);
                page->schemeBox()->setCurrentIndex(4);
                setColor(page->picker1(), 0xFF0000FF);
                page->sizeBox()->setValue(5);
                // Waits until the changes have reached the shared record, so the test covers edits
                // that were already submitted and not just ones still pending.
                ASSERT_TRUE(submitted(*page));
                close(dialog);
            });
            window.showPreferencies();
            EXPECT_TRUE(answer.answered());
            EXPECT_EQ(window.getParams().checkerSize, before.checkerSize);
            EXPECT_EQ(window.getParams().checkerColor1, before.checkerColor1);
            EXPECT_EQ(window.getParams().checkerColor2, before.checkerColor2);
            EXPECT_EQ(window.checkerTile().pixmap().cacheKey(), tile.cacheKey());
            // An invalid value means that the key was never written, which is stricter than
            // finding the old number there.
            EXPECT_FALSE(stored("Transparency/Checker size").isValid());
            EXPECT_FALSE(stored("Transparency/Color1").isValid());
        }
    }

    TEST_F(TransparencyGridTest, WithoutAWindowThePageReadsAndWritesOnlyTheStore)
    {
        // With a window alive the page would have a record to work with, and the case without one
        // would go untested.
        ASSERT_EQ(VLPluginMainWndBase::instance(), nullptr);
        store("Transparency/Checker size", 9);
        store("Transparency/Color1", 0xFF808080u);
        store("Transparency/Color2", 0xFF404040u);
        Preferences_TransparencyGrid page;
        EXPECT_EQ(values(page), (Values { 9, 0xFF808080, 0xFF404040 }));
        EXPECT_EQ(page.schemeBox()->currentIndex(), 2);
        page.sizeBox()->setValue(12);
        page.accept();
        EXPECT_EQ(stored("Transparency/Checker size"), 12);
        VLPluginMainWndParams record { QSize(), QString() };
        // Zero lies below the smallest size, so the 12 expected below can come only from
        // loadPreferences() and not from the record's constructor.
        record.checkerSize = 0;
        Preferences_TransparencyGrid::loadPreferences(record);
        EXPECT_EQ(record.checkerSize, 12);
        EXPECT_EQ(record.checkerColor1.rgba(), 0xFF808080u);
    }

    TEST_F(TransparencyGridTest, ResetReturnsToLightGreyAtSixteenAndADestroyedPageStopsTheTimer)
    {
        PreferencesWindow window;
        // Held by pointer so that the page can be destroyed in the middle of the test, while the
        // shared timer lives on.
        auto page = std::make_unique<Preferences_TransparencyGrid>();
        page->schemeBox()->setCurrentIndex(1);
        page->sizeBox()->setValue(7);
        QTest::mouseClick(page->resetButton(), Qt::LeftButton);
        EXPECT_EQ(values(*page), (Values { 16, 0xFFFFFFFF, 0xFFC0C0C0 }));
        EXPECT_EQ(page->schemeBox()->currentIndex(), 0);
        EXPECT_EQ(page->preview()->tile().edge(), 16);
        EXPECT_EQ(page->preview()->tile().secondColor().rgba(), 0xFFC0C0C0u);
        EXPECT_FALSE(stored("Transparency/Checker size").isValid());
        // The reset has not rested yet, so the timer still runs. Without this check the last one
        // would also pass if the timer had never been started.
        EXPECT_TRUE(gridTimer()->isActive());
        page.reset();
        // The timer outlives the page, so the page must stop it when it is destroyed, or it would
        // fire for a page that no longer exists.
        EXPECT_FALSE(gridTimer()->isActive());
    }

    TEST_F(TransparencyGridTest, ThePreviewLimitsSizesMakesColoursOpaqueAndPaintsTheTile)
    {
        TransparencyGridPreview preview;
        // Pairs of the size given and the size kept: one value outside each limit and one exactly
        // on it.
        const std::pair<int, int> sizes[] = { { 2, 4 }, { 4, 4 }, { 32, 32 }, { 50, 32 } };
        for (const auto& [given, kept] : sizes) {
            preview.setCheckerSize(given);
            EXPECT_EQ(preview.tile().edge(), kept);
        }
        // The alphas 0x00 and 0x40 must both become 0xFF while the colour parts stay, so
        // 0x400000FF is kept as 0xFF0000FF.
        preview.setGrid(8, 0x00FF0000, 0x400000FF);
        EXPECT_EQ(preview.tile().edge(), 8);
        EXPECT_EQ(preview.tile().firstColor().rgba(), 0xFFFF0000u);
        EXPECT_EQ(preview.tile().secondColor().rgba(), 0xFF0000FFu);
        preview.resize(32, 32);
        const QImage image = preview.grab().toImage();
        // The tile's top-left square is in the second colour, its neighbour in the first.
        EXPECT_EQ(image.pixel(2, 2), 0xFF0000FFu);
        // With an edge of 8, x = 2 lies in the first square (0 to 7) and x = 10 in the second (8
        // to 15), both in the top row.
        EXPECT_EQ(image.pixel(10, 2), 0xFFFF0000u);
    }

    TEST_F(TransparencyGridTest, ScreenshotOfTheTransparencyPage)
    {
        PreferencesWindow window;
        QImage shot;
        ModalAnswer answer([&](PreferencesDlg& dialog) {
            // Button ids are stack indexes, so button 1 opens the second page. The lookup by type
            // then confirms that it is the Transparency page.
            QTest::mouseClick(dialog.pageButtons()->button(1), Qt::LeftButton);
            Preferences_TransparencyGrid* page = transparencyPage(dialog);
            ASSERT_NE(page, nullptr);
            EXPECT_EQ(dialog.pageStack()->currentWidget(), page);
            ASSERT_TRUE(QTest::qWaitFor([page] { return page->isVisible(); }));
            shot
                = VL::Test::saveScreenshot(&dialog, QStringLiteral("preferences_transparency.png"));
            EXPECT_TRUE(VL::Test::textsFit(&dialog));
            dialog.reject();
        });
        window.showPreferencies();
        ASSERT_FALSE(shot.isNull());
        // The sample shows the light grey scheme's two colours, in equal parts.
        const int white = VL::Test::pixelsOf(shot, Qt::white);
        // The lower bound keeps the comparison below from passing on a picture with hardly any
        // pixels of either colour.
        EXPECT_GE(white, 10000);
        // The grey count may differ from the white one by a quarter: with 10000 white pixels, 7500
        // to 12500 grey ones pass. This leaves room for cut squares and for other parts of the
        // dialog that use either colour.
        EXPECT_NEAR(VL::Test::pixelsOf(shot, QColor(192, 192, 192)), white, white / 4);
    }

} // namespace

} // namespace VL
