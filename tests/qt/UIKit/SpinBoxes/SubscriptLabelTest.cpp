// The subscript label: its three texts in a row, the subscript small and on the line's bottom.

#include "SubscriptLabel.h"

#include "SpinBoxesTestSupport.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace VL {
namespace subscript_label_test {

    TEST(SubscriptLabelTest, TextSubscriptAndSuffixInARow)
    {
        SubscriptLabel label(QStringLiteral("f"), QStringLiteral("x"), QStringLiteral(":"));
        label.show();
        // The labels get their places from the layout when the window is shown; geometry read
        // earlier would not be the final one.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&label));
        EXPECT_EQ(label.textLabel()->text(), QStringLiteral("f"));
        EXPECT_EQ(label.subscriptLabel()->text(), QStringLiteral("x"));
        EXPECT_EQ(label.suffixLabel()->text(), QStringLiteral(":"));
        EXPECT_EQ(label.subscriptLabel()->font().pixelSize(), 9);

        const QRect text = label.textLabel()->geometry();
        const QRect subscript = label.subscriptLabel()->geometry();
        const QRect suffix = label.suffixLabel()->geometry();
        // QRect::right() is the last pixel inside, left + width - 1, so the next label starting at
        // right() + 1 means no gap and no overlap.
        EXPECT_EQ(subscript.left(), text.right() + 1);
        EXPECT_EQ(suffix.left(), subscript.right() + 1);
        // The last pixel row is height - 1, so the subscript touches the bottom edge, while the
        // check below makes it start lower than the main text.
        EXPECT_EQ(subscript.bottom(), label.height() - 1);
        EXPECT_GT(subscript.top(), text.top());
    }

} // namespace
} // namespace VL
