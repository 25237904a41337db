// The colour read-out and the text forms of a colour.

#include "ColorInfoLabel.h"

#include "ColorHolder.h"
#include "ColorPickerCombo.h"
#include "ColorText.h"
#include "ColorsTestSupport.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace VL {
namespace color_info_label_test {

    TEST(ColorTextTest, HexAndDecimalForms)
    {
        struct Case {
            QRgb rgb;
            char separator;
            const char* hex;
            const char* decimal;
        };
        // Hex uses two upper-case digits for a channel, and decimal pads with blanks to three
        // places, so the numbers line up even without a separator: 0 becomes two blanks and a 0.
        // The third row has alpha 0 and shows that alpha is not printed.
        const Case cases[] = {
            { qRgb(255, 128, 0), 0, "FF8000", "255128  0" },
            { qRgb(255, 128, 0), ' ', "FF 80 00", "255 128   0" },
            { qRgba(1, 2, 3, 0), ',', "01,02,03", "  1,  2,  3" },
            { qRgb(0xab, 0xcd, 0xef), 0, "ABCDEF", "171205239" },
            { qRgb(0, 0, 0), ':', "00:00:00", "  0:  0:  0" },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.hex);
            // A null QChar stands for no separator at all, which the table writes as 0.
            const QChar separator = c.separator ? QChar(QLatin1Char(c.separator)) : QChar();
            EXPECT_EQ(VL_FormatRgbHex(c.rgb, separator), QLatin1String(c.hex));
            EXPECT_EQ(VL_FormatRgbDecimal(c.rgb, separator), QLatin1String(c.decimal));
        }
    }

    TEST(ColorInfoLabelTest, OrangeReadsItsChannelsAndHexForm)
    {
        ColorInfoLabel label(QColor(255, 128, 0), QColor::Rgb);
        const char* names[] = { "R:", "G:", "B:" };
        const char* values[] = { "255", "128", "0" };
        // Rows 0 to 2 hold the channels in RGB order; row 4, checked further down, holds the hex
        // form.
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(label.nameLabel(i)->text(), QLatin1String(names[i]));
            EXPECT_EQ(label.valueLabel(i)->text(), QLatin1String(values[i]));
            // Wide enough for its text: at least the designed 20 pixels, and never clipping
            // the widest value or name.
            EXPECT_GE(label.valueLabel(i)->width(), 20);
            // Measured with the label's own font, since a fixed 20 pixels may be too narrow for
            // three digits in a larger one.
            EXPECT_GE(label.valueLabel(i)->width(),
                label.valueLabel(i)->fontMetrics().horizontalAdvance(QStringLiteral("255")));
            EXPECT_GE(label.nameLabel(i)->width(),
                label.nameLabel(i)->fontMetrics().horizontalAdvance(QStringLiteral("G:")));
            EXPECT_TRUE(label.nameLabel(i)->styleSheet().contains(QStringLiteral("15%")));
        }
        EXPECT_EQ(label.nameLabel(4)->text(), QStringLiteral("Hex / Html:"));
        EXPECT_EQ(label.valueLabel(4)->text(), QStringLiteral("#FF8000"));
        // A child of a hidden widget is never visible, so without this call the two checks for row
        // 3 would pass whatever the label does.
        label.show();
        EXPECT_FALSE(label.nameLabel(3)->isVisible());
        EXPECT_FALSE(label.valueLabel(3)->isVisible());
        EXPECT_TRUE(label.valueLabel(4)->isVisible());
        // Each channel's labels are tinted with that channel's pure colour at 15%: red for row 0,
        // blue for row 2.
        EXPECT_TRUE(label.nameLabel(0)->styleSheet().contains(QStringLiteral("rgba(255,0,0,15%)")));
        EXPECT_TRUE(
            label.valueLabel(2)->styleSheet().contains(QStringLiteral("rgba(0,0,255,15%)")));

        // An HSV colour is shown by its RGB numbers; a spec of 0 changes nothing.
        label.setColor(QColor::fromHsv(240, 255, 255), QColor::Rgb);
        EXPECT_EQ(label.valueLabel(2)->text(), QStringLiteral("255"));
        EXPECT_EQ(label.valueLabel(4)->text(), QStringLiteral("#0000FF"));
        // Red would read #FF0000 if it were taken; the blue of the previous call must still be
        // there.
        label.setColor(Qt::red, 0);
        EXPECT_EQ(label.valueLabel(4)->text(), QStringLiteral("#0000FF"));
    }

    TEST(ColorInfoLabelTest, FollowsAnAttachedPicker)
    {
        ColorInfoLabel label(Qt::black, QColor::Rgb);
        // A null picker is accepted and leaves the shown colour as it is.
        label.setColorPicker(nullptr);
        EXPECT_EQ(label.valueLabel(4)->text(), QStringLiteral("#000000"));
        ColorPickerCombo picker({ 0, 0.5, 1, 1 });
        label.setColorPicker(&picker);
        // The label takes over the picker's colour on attaching, before any change: 0.5 reads 127,
        // which is 7F.
        EXPECT_EQ(label.valueLabel(4)->text(), QStringLiteral("#007FFF"));
        // Only the holder is touched, so the new text must come through the connection. 18, 52 and
        // 86 are hex 12, 34 and 56.
        picker.colorHolder()->setColor(QColor(18, 52, 86));
        EXPECT_EQ(label.valueLabel(4)->text(), QStringLiteral("#123456"));
        EXPECT_EQ(label.valueLabel(0)->text(), QStringLiteral("18"));
    }

} // namespace
} // namespace VL
