// The colour editor group: its start, the hex text and how the fields follow each other.

#include "ColorEditorGroup.h"

#include "ColorsTestSupport.h"
#include "SilentControls.h"
#include "VantorelStyle.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace VL {
namespace color_editor_group_test {

    /// "r g b / h s v" of the six fields.
    QString fields(const ColorEditorGroup& group)
    {
        // The slash lets a test cut out one half with section(). The RGB half then keeps the space
        // before the slash, which is why those expected strings end in a blank.
        return QStringLiteral("%1 %2 %3 / %4 %5 %6")
            .arg(group.redSpin()->value())
            .arg(group.greenSpin()->value())
            .arg(group.blueSpin()->value())
            .arg(group.hueSpin()->value())
            .arg(group.saturationSpin()->value())
            .arg(group.valueSpin()->value());
    }

    TEST(ColorEditorGroupTest, StartsWhiteWithTheHexMask)
    {
        ColorEditorGroup group;
        EXPECT_EQ(fields(group), QStringLiteral("255 255 255 / 0 0 255"));
        // The backslash makes # a literal, since a bare # is a mask character of its own. The >
        // turns what follows into upper case, and each H takes one hex digit.
        EXPECT_EQ(group.hexEdit()->inputMask(), QStringLiteral("\\#> HH HH HH"));
        EXPECT_EQ(group.hexEdit()->text(), QStringLiteral("# FF FF FF"));
        EXPECT_EQ(group.hexEdit()->cursorPosition(), 0);
        EXPECT_EQ(group.hexEdit()->width(), 80);
        EXPECT_EQ(group.hueSpin()->maximum(), 359);
        EXPECT_EQ(group.redSpin()->maximum(), 255);
        // Every field has its mnemonic label.
        QStringList buddies;
        // Labels without a buddy are skipped, and the sort below makes the result independent of
        // the order in which the children were created.
        for (QLabel* label : group.findChildren<QLabel*>())
            if (label->buddy())
                buddies << label->text();
        buddies.sort();
        EXPECT_EQ(buddies.join(QLatin1Char('|')),
            QStringLiteral("&B: |&G: |&H: |&R: |&S: |&V: |He&x / Html:"));
    }

    TEST(ColorEditorGroupTest, TypingIntoTheRedPairChangesOnlyRed)
    {
        ColorEditorGroup group;
        group.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&group));
        QSignalSpy rgb(&group, &ColorEditorGroup::rgbChanged);
        QSignalSpy hsv(&group, &ColorEditorGroup::hsvChanged);
        QLineEdit* hex = group.hexEdit();
        hex->setFocus();
        // In "# FF FF FF" the red pair is at positions 2 and 3, green at 5 and 6, blue at 8 and 9.
        hex->setCursorPosition(2);
        QTest::keyClicks(hex, QStringLiteral("80"));
        EXPECT_EQ(hex->text(), QStringLiteral("# 80 FF FF"));
        // The cursor has stepped over the blank at position 4 and stands on the first green digit,
        // ready for the next pair.
        EXPECT_EQ(hex->cursorPosition(), 5);
        EXPECT_EQ(fields(group).section(QLatin1Char('/'), 0, 0), QStringLiteral("128 255 255 "));
        // One report for each key: after the 8 the text reads 8F, so red is 143, and after the 0
        // it reads 80, which is 128.
        ASSERT_EQ(rgb.size(), 2);
        ASSERT_EQ(hsv.size(), 2);
        EXPECT_EQ(rgb.last(), (QList<QVariant> { 128, 255, 255 }));
        // QColor supplies the expected hue and saturation, so the test follows Qt's own rounding.
        const QColor expected(128, 255, 255);
        EXPECT_EQ(
            hsv.last(), (QList<QVariant> { expected.hsvHue(), expected.hsvSaturation(), 255 }));
        EXPECT_EQ(group.hueSpin()->value(), expected.hsvHue());

        // A blank pair does not read: 0.
        hex->setText(QStringLiteral("# 12    34"));
        // Called directly, as setText is not typing. Red is hex 12, or 18, blue is hex 34, or 52,
        // and the blank green pair counts as 0.
        group.fromHex();
        EXPECT_EQ(fields(group).section(QLatin1Char('/'), 0, 0), QStringLiteral("18 0 52 "));
        // The blanks must not be filled with 00. displayText is used because text() leaves out the
        // blanks of a masked field.
        EXPECT_EQ(hex->displayText(), QStringLiteral("# 12    34"));
    }

    TEST(ColorEditorGroupTest, EachSideFollowsTheOther)
    {
        ColorEditorGroup group;
        QSignalSpy rgb(&group, &ColorEditorGroup::rgbChanged);
        QSignalSpy hsv(&group, &ColorEditorGroup::hsvChanged);
        // Placed away from both ends, so that a rewrite of the text which moves the cursor is
        // noticed below.
        group.hexEdit()->setCursorPosition(5);

        // A user's change of red: HSV and hex follow silently, both signals go out.
        static_cast<QSpinBox*>(group.redSpin())->setValue(0);
        EXPECT_EQ(fields(group), QStringLiteral("0 255 255 / 180 255 255"));
        EXPECT_EQ(group.hexEdit()->text(), QStringLiteral("# 00 FF FF"));
        EXPECT_EQ(group.hexEdit()->cursorPosition(), 5);
        EXPECT_EQ(rgb.size(), 1);
        EXPECT_EQ(hsv.size(), 1);

        // A grey reports hue −1.
        static_cast<QSpinBox*>(group.greenSpin())->setValue(0);
        static_cast<QSpinBox*>(group.blueSpin())->setValue(0);
        // The steps went from (0, 255, 255) over blue to black, which has no hue. QColor gives −1
        // for that, and the signal passes it on.
        EXPECT_EQ(hsv.last(), (QList<QVariant> { -1, 0, 0 }));

        // A user's change of hue: RGB follows; the signals carry the fields' HSV.
        group.setHsv(0, 255, 255);
        static_cast<QSpinBox*>(group.hueSpin())->setValue(240);
        EXPECT_EQ(fields(group), QStringLiteral("0 0 255 / 240 255 255"));
        EXPECT_EQ(group.hexEdit()->text(), QStringLiteral("# 00 00 FF"));
        EXPECT_EQ(rgb.last(), (QList<QVariant> { 0, 0, 255 }));
        EXPECT_EQ(hsv.last(), (QList<QVariant> { 240, 255, 255 }));

        // Setting from code reports nothing.
        const qsizetype reported = rgb.size();
        group.setQColor(QColor(255, 128, 0));
        EXPECT_EQ(fields(group), QStringLiteral("255 128 0 / 30 255 255"));
        EXPECT_EQ(group.hexEdit()->text(), QStringLiteral("# FF 80 00"));
        // Hue 120 at full saturation leaves only green, and value 128 becomes its level.
        group.setHsv(120, 255, 128);
        EXPECT_EQ(fields(group), QStringLiteral("0 128 0 / 120 255 128"));
        EXPECT_EQ(rgb.size(), reported);
        EXPECT_EQ(hsv.size(), reported);
    }

    TEST(ColorEditorGroupTest, Screenshot)
    {
        // Declared before the group, so the style is in place when the group is built and outlasts
        // it.
        const VL::Test::DarkSheetScope dark(new VantorelStyle);
        ColorEditorGroup group;
        group.setQColor(QColor(255, 128, 0));
        VL::Test::showAndSaveScreenshot(&group, QStringLiteral("coloreditorgroup.png"));
        EXPECT_TRUE(VL::Test::textsFit(&group));
    }

} // namespace
} // namespace VL
