// The field and hue strip pair: set-up, relayed picks, and greys that keep the hue.

#include "ColorSelectorWidget.h"

#include "ColorsTestSupport.h"
#include "HsvColorSelector.h"
#include "VantorelStyle.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace VL {
namespace color_selector_widget_test {

    TEST(ColorSelectorWidgetTest, AFieldAndAHueStripShowingTheInitialColour)
    {
        for (const bool compact : { false, true }) {
            SCOPED_TRACE(compact);
            ColorSelectorWidget widget(QColor::fromHsv(200, 100, 50), compact);
            HsvColorSelector* field = widget.fieldSelector();
            HsvColorSelector* strip = widget.hueSelector();
            // Mode 4 draws saturation across and value down for one hue; mode 0 draws the hues
            // along a strip. Between them the two selectors cover all three components.
            EXPECT_EQ(field->mode(), 4);
            EXPECT_EQ(strip->mode(), 0);
            EXPECT_EQ(strip->orientation(), Qt::Vertical);
            EXPECT_EQ(field->isCompact(), compact);
            EXPECT_EQ(strip->isCompact(), compact);
            // Both selectors hold the full colour, including the components their own picture does
            // not show. A pick on one can then report a complete hue, saturation and value.
            for (HsvColorSelector* s : { field, strip }) {
                EXPECT_EQ(s->hue(), 200);
                EXPECT_EQ(s->saturation(), 100);
                EXPECT_EQ(s->value(), 50);
            }
            widget.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
            EXPECT_EQ(field->size(), field->sizeHint());
            EXPECT_EQ(strip->size(), strip->sizeHint());
            // The 1 is the gap between field and strip. With the two size checks above it fixes
            // the whole width, so any extra margin at the sides would fail here.
            EXPECT_EQ(widget.width(), field->width() + 1 + strip->width());
        }
    }

    TEST(ColorSelectorWidgetTest, APickOnEitherSelectorReachesBothAndIsRelayed)
    {
        ColorSelectorWidget widget(QColor(255, 0, 0), false);
        QSignalSpy changed(&widget, &ColorSelectorWidget::hsvChanged);
        // Emitting the selector's own signal stands in for a pointer pick, so this checks the
        // wiring between the widgets without any mouse handling.
        emit widget.hueSelector()->colorUpdated(120, 255, 255);
        EXPECT_EQ(widget.fieldSelector()->hue(), 120);
        emit widget.fieldSelector()->colorUpdated(120, 30, 40);
        EXPECT_EQ(widget.hueSelector()->saturation(), 30);
        // Two picks give exactly two relays. If passing the colour on to the other selector caused
        // a further report, the count would be higher.
        ASSERT_EQ(changed.size(), 2);
        EXPECT_EQ(changed.at(1), (QList<QVariant> { 120, 30, 40 }));

        // Setting from code reports nothing.
        widget.setHsv(10, 20, 30);
        widget.setQColor(Qt::blue);
        EXPECT_EQ(changed.size(), 2);
        // Blue has hue 240, so the later setQColor has replaced the hue of 10 from setHsv, even
        // though neither call was reported.
        EXPECT_EQ(widget.fieldSelector()->hue(), 240);
    }

    TEST(ColorSelectorWidgetTest, GreysKeepTheHue)
    {
        struct Case {
            const char* name;
            QColor grey;
        };
        // A grey has no hue, and QColor gives −1 for it. A selector by itself clamps −1 to 0,
        // which would throw the strip's marker to red at the top, so the pair must put its last
        // hue in place before passing a grey on.
        const Case cases[] = { { "rgb", QColor(128, 128, 128) }, { "white", QColor(Qt::white) },
            { "hsv", QColor::fromHsv(-1, 0, 90) } };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            ColorSelectorWidget widget(QColor::fromHsv(200, 255, 255), false);
            // Taken before the grey is set, to show that the strip's marker stays where it was and
            // not just that the number is kept.
            const QPoint stripMarker = widget.hueSelector()->markerPoint();
            widget.setQColor(c.grey);
            EXPECT_EQ(widget.fieldSelector()->hue(), 200);
            EXPECT_EQ(widget.hueSelector()->hue(), 200);
            EXPECT_EQ(widget.hueSelector()->markerPoint(), stripMarker);
            EXPECT_EQ(widget.fieldSelector()->saturation(), 0);
            EXPECT_EQ(widget.fieldSelector()->value(), c.grey.value());
        }
        // A grey's hue of −1 from the editor keeps it too.
        ColorSelectorWidget widget(QColor::fromHsv(300, 255, 255), false);
        // Only the hue is held back: 300 stays, while the value of 77 is taken over.
        widget.setHsv(-1, 0, 77);
        EXPECT_EQ(widget.fieldSelector()->hue(), 300);
        EXPECT_EQ(widget.hueSelector()->hue(), 300);
        EXPECT_EQ(widget.fieldSelector()->value(), 77);
    }

    TEST(ColorSelectorWidgetTest, Screenshot)
    {
        // Declared outside the loop so that both widgets are built, shown and captured while the
        // dark sheet is in force.
        const VL::Test::DarkSheetScope dark(new VantorelStyle);
        struct Case {
            const char* file;
            int hue, saturation, value;
            bool compact;
        };
        for (const Case& c : { Case { "colorselector.png", 30, 200, 90, true },
                 Case { "colorselector-large.png", 200, 80, 220, false } }) {
            SCOPED_TRACE(c.file);
            ColorSelectorWidget widget(QColor::fromHsv(c.hue, c.saturation, c.value), c.compact);
            const QImage shot
                = VL::Test::showAndSaveScreenshot(&widget, QString::fromLatin1(c.file));
            // The field runs through the hue's shades to the pure hue at its top right.
            const QImage field = shot.copy(VL::Test::placeOf(widget.fieldSelector(), &widget, 3));
            EXPECT_TRUE(VL::Test::hasColours(field, 1000));
            // The field's picture depends on the hue alone. The pure hue must therefore appear
            // even in the first case, whose own value is just 90.
            EXPECT_GE(VL::Test::pixelsOf(field, QColor::fromHsv(c.hue, 255, 255), 24), 4);
            // The hue strip runs through every hue at a value of 200, blue among them.
            const QImage strip = shot.copy(VL::Test::placeOf(widget.hueSelector(), &widget));
            EXPECT_GE(VL::Test::pixelsOf(strip, QColor(0, 0, 200), 12), 4);
        }
    }

} // namespace
} // namespace VL
