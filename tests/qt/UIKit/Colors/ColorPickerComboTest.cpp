// The colour picker: palette picks, its icon, the binding and its look with the palette open.

#include "ColorPickerCombo.h"

#include "AbstractGuiDataAdapter.h"
#include "ColorHolder.h"
#include "ColorsTestSupport.h"
#include "CustomPopup.h"
#include "GuiSyncUnit.h"
#include "PalettePanelDouble.h"
#include "PaletteWidget.h"
#include "Parameter.h"
#include "SegmentedButton.h"
#include "Settings.h"
#include "SysCompAutoPtr.h"
#include "VLCreate.h"
#include "VantorelStyle.h"
#include "WidgetPixels.h"

#include <QIcon>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace VL {
namespace color_picker_combo_test {

    bool openPalette(ColorPickerCombo& picker)
    {
        // The pop-up need not be visible when this call returns, so both waits turn the event
        // loop. If either times out the result is false, which callers assert before they touch
        // the palette.
        picker.showDropDown();
        return QTest::qWaitFor([&] { return picker.popup()->isVisible(); })
            && QTest::qWaitForWindowExposed(picker.popup());
    }

    TEST(ColorPickerComboTest, APalettePickIsStoredOpaqueAndThePopupStaysOpen)
    {
        // Must be in place before the palettes are made: the static_cast below is valid only if
        // the panel is a PalettePanelDouble.
        const VL::Test::PalettePanelDoubleScope scope;
        // Starts with alpha 0.25, so that an opaque result can only come from the pick.
        ColorPickerCombo picker({ 0, 0, 0, 0.25 });
        picker.move(100, 100);
        picker.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
        ASSERT_TRUE(openPalette(picker));
        QSignalSpy changed(&picker, &ColorPickerCombo::colorChanged);
        QSignalSpy updated(picker.colorHolder(), &ColorHolder::colorUpdated);

        // Through the panel, as a click on a swatch.
        auto* options
            = static_cast<VL::Test::PalettePanelDouble*>(picker.paletteWidget()->paletteOptions());
        ASSERT_NE(options, nullptr);
        // One pick must give exactly one change and one update. The expected colour has alpha 255,
        // so the comparison also covers the lost transparency.
        options->pick(QColor(70, 130, 180));
        EXPECT_EQ(picker.colorHolder()->color(), QColor(70, 130, 180));
        EXPECT_EQ(changed.size(), 1);
        EXPECT_EQ(updated.size(), 1);
        EXPECT_TRUE(picker.popup()->isVisible());

        // A half-transparent pick comes in opaque.
        picker.paletteColorSelected(QColor(10, 20, 30, 128));
        EXPECT_EQ(picker.colorHolder()->color(), QColor(10, 20, 30, 255));
        // The real value is checked as well, because 255 alone does not prove it: 0.999 reads 255
        // too.
        EXPECT_DOUBLE_EQ(picker.colorHolder()->realColor().a, 1.0);
        EXPECT_EQ(changed.size(), 2);
        EXPECT_TRUE(picker.popup()->isVisible());

        // The panel's close button closes the pop-up.
        auto* close = options->findChild<QWidget*>(QStringLiteral("paletteCloseButton"));
        ASSERT_NE(close, nullptr);
        QTest::mouseClick(close, Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !picker.popup()->isVisible(); }));
    }

    TEST(ColorPickerComboTest, TheIconIsTheSwatchOverTheSmallChecker)
    {
        // Fully transparent: the upper half shows the checker (white and 230), the lower
        // half the colour opaque; half transparent: the two mix in the upper half.
        struct Case {
            double alpha;
            bool checkerShows;
        };
        for (const Case c : { Case { 0.0, true }, Case { 0.5, false }, Case { 1.0, false } }) {
            SCOPED_TRACE(c.alpha);
            ColorPickerCombo picker({ 0, 0, 1, c.alpha });
            // The picker is never shown and gets no layout, so it is sized by hand before the icon
            // is drawn.
            picker.resize(picker.sizeHint());
            picker.updateIcon();
            const QSize size = picker.iconButton()->iconSize();
            const QImage icon = picker.iconButton()->icon().pixmap(size).toImage();
            // QIcon may return a smaller pixmap than requested. The pixel positions below are
            // worked out from the requested size, so they hold only if this does.
            ASSERT_EQ(icon.size(), size);
            // Three quarters down is the middle of the lower half, well away from the border
            // between the halves.
            const int lower = size.height() * 3 / 4;
            // Opaque blue below, all across.
            EXPECT_EQ(icon.pixel(0, lower), qRgb(0, 0, 255));
            EXPECT_EQ(icon.pixel(size.width() - 1, lower), qRgb(0, 0, 255));
            // Above: a square in each colour of the checker (16-pixel squares, the top-left
            // one in the second colour).
            const QRgb a = icon.pixel(2, 2);
            const QRgb b = icon.pixel(20, 2);
            if (c.checkerShows) {
                EXPECT_EQ(a, qRgb(230, 230, 230));
                EXPECT_EQ(b, qRgb(255, 255, 255));
            } else if (c.alpha == 1.0) {
                EXPECT_EQ(a, qRgb(0, 0, 255));
                EXPECT_EQ(b, qRgb(0, 0, 255));
            } else {
                // Blue at half strength over white gives red 255 / 2, about 128, and blue 255.
                // Over 230 the red is about 115. The margins allow for rounding of the alpha and
                // of the mix.
                EXPECT_NE(a, b);
                EXPECT_NEAR(qBlue(b), 255, 1);
                EXPECT_NEAR(qRed(b), 128, 2);
                EXPECT_NEAR(qRed(a), 115, 2);
            }
            // The checker below is opaque, so the upper half is opaque at every alpha of the
            // swatch.
            EXPECT_EQ(qAlpha(a), 255);
        }
    }

    TEST(ColorPickerComboTest, TheBindingSetsAndReadsThePickerOpaque)
    {
        for (const bool block : { true, false }) {
            SCOPED_TRACE(block ? "blocking" : "not blocking");
            SysCompAutoPtr<Settings> tree(VL_CreateSettings());
            EXPECT_EQ(VLE_SUCCESS,
                tree->addParameter(
                    0, "Color", VL_MakeParameter(TRgba<unsigned int>(10, 20, 30, 0))));
            ColorPickerCombo picker({ 1, 1, 1, 0.5 });
            QSignalSpy changed(&picker, &ColorPickerCombo::colorChanged);
            // The last argument decides whether updateWidget blocks the picker's signals while it
            // sets the colour. Blocking gives no colorChanged, otherwise there is exactly one.
            GuiSyncUnit unit(&picker, "Color", nullptr, block);
            ASSERT_TRUE(unit.updateWidget(tree));
            // Alpha 0 in the parameter shows opaque, set through the holder.
            EXPECT_EQ(picker.colorHolder()->color(), QColor(10, 20, 30, 255));
            EXPECT_EQ(changed.size(), block ? 0 : 1);
            // The block may last only for the update; a picker left blocked would no longer report
            // the user's changes.
            EXPECT_FALSE(picker.signalsBlocked());

            // The holder itself keeps alpha 7. It is the way through the binding that makes it
            // opaque, as the stored 255 below shows.
            picker.colorHolder()->setColor(QColor(200, 100, 50, 7));
            ASSERT_TRUE(unit.updateParameter(tree));
            // Starts as all zeros, so a read that delivers nothing fails the checks. The parameter
            // was made from a TRgba and is read back as a TRgbQuad, with the same channel range of
            // 0 to 255.
            TRgbQuad<unsigned int> stored {};
            tree->getParameter("Color")->getValue(stored);
            EXPECT_EQ(stored.r, 200u);
            EXPECT_EQ(stored.g, 100u);
            EXPECT_EQ(stored.b, 50u);
            EXPECT_EQ(stored.a, 255u);
        }
    }

    /// Would turn any value into 7.
    class SevenAdapter : public AbstractGuiDataAdapter {
    public:
        QVariant toWidget(const QVariant&) const override { return 7; }
        QVariant toParameter(const QVariant&) const override { return 7; }
    };

    TEST(ColorPickerComboTest, ColoursAreNeverAdapted)
    {
        SysCompAutoPtr<Settings> tree(VL_CreateSettings());
        EXPECT_EQ(VLE_SUCCESS,
            tree->addParameter(0, "Color", VL_MakeParameter(TRgba<unsigned int>(10, 20, 30, 255))));
        ColorPickerCombo picker({ 1, 1, 1, 1 });
        // The adapter answers 7 in both directions, so a single use of it, on the way in or out,
        // would spoil one of the colours compared below.
        GuiSyncUnit unit(&picker, "Color", new SevenAdapter);
        ASSERT_TRUE(unit.updateWidget(tree));
        EXPECT_EQ(picker.heldColor(), QColor(10, 20, 30));
        // Sets the picker to a colour different from the parameter's, so the stored values can
        // only come from updateParameter.
        picker.setHeldColor(QColor(40, 50, 60));
        ASSERT_TRUE(unit.updateParameter(tree));
        TRgbQuad<unsigned int> stored {};
        tree->getParameter("Color")->getValue(stored);
        EXPECT_EQ(stored.r, 40u);
        EXPECT_EQ(stored.g, 50u);
        EXPECT_EQ(stored.b, 60u);
        EXPECT_EQ(stored.a, 255u);
    }

    TEST(ColorPickerComboTest, ToolTipsAndThePaletteAsPopupContent)
    {
        ColorPickerCombo picker({ 1, 1, 1, 1 });
        EXPECT_EQ(picker.iconButton()->toolTip(),
            QStringLiteral("Click to open the Select color dialog"));
        EXPECT_EQ(picker.arrowButton()->toolTip(),
            QStringLiteral("Click to select a color from palettes"));
        EXPECT_FALSE(picker.isDropDownOnly());
        // The palettes are made on first use, in the pop-up, and again once it deleted them.
        EXPECT_EQ(picker.popup()->widget(), nullptr);
        // The second round starts with an emptied pop-up and shows that the palettes can be made
        // again after cleanup.
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            PaletteWidget* palette = picker.paletteWidget();
            ASSERT_NE(palette, nullptr);
            EXPECT_EQ(picker.popup()->widget(), palette);
            EXPECT_EQ(palette->parentWidget(), picker.popup());
            // Closing the palette deletes it, so the pop-up must not keep a pointer to it
            // afterwards.
            EXPECT_TRUE(palette->testAttribute(Qt::WA_DeleteOnClose));
            // While a palette exists, a second call returns the same one and makes no other.
            EXPECT_EQ(picker.paletteWidget(), palette);
            // From here on the local palette pointer must not be used; only the pop-up is asked,
            // and it must hold nothing.
            picker.cleanup();
            EXPECT_EQ(picker.popup()->widget(), nullptr);
        }
    }

    TEST(ColorPickerComboTest, ScreenshotWithThePaletteOpen)
    {
        // Both scopes come before the picker, so the panel double and the style are in place when
        // it is built and are removed only after it is gone.
        const VL::Test::PalettePanelDoubleScope scope;
        const VL::Test::DarkSheetScope dark(new VantorelStyle);
        ColorPickerCombo picker({ 1.0, 0.5, 0.0, 0.6 });
        // Leaves room below the picker, so that the pop-up can open underneath, as checked by the
        // geometry below.
        picker.move(200, 200);
        picker.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
        ASSERT_TRUE(openPalette(picker));
        CustomPopup* popup = picker.popup();
        EXPECT_GE(popup->geometry().top(), picker.mapToGlobal(picker.rect().bottomLeft()).y());

        // The pop-up is a window of its own and would be missing from a grab of the picker alone,
        // so the two are put into one picture.
        const QImage picture = VL::Test::saveScreenshot(VL::Test::grabWithPopup(&picker, popup),
            QStringLiteral("colorpicker-palette-open.png"));
        // The swatch shows the colour, opaque below its checkered half; the palette its four.
        EXPECT_GE(VL::Test::pixelsOf(picture, QColor(255, 128, 0), 3), 400);
        // These four are compared without a tolerance given, and the colour's name is printed if
        // one of them is missing.
        for (const QColor colour :
            { QColor(Qt::red), QColor(Qt::green), QColor(Qt::blue), QColor(Qt::yellow) })
            EXPECT_GE(VL::Test::pixelsOf(picture, colour), 300) << colour.name().toStdString();
    }

} // namespace
} // namespace VL
