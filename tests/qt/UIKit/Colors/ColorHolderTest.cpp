// The colour holder: real channels read back as trunc(x × 255.9999) limited to 0..255, and
// what it reports when its colour is set.

#include "ColorHolder.h"

#include "ColorsTestSupport.h"

#include <QSignalSpy>
#include <QWidget>

#include <gtest/gtest.h>

namespace VL {
namespace color_holder_test {

    TEST(ColorHolderTest, RealChannelsReadAsTruncatedEightBitValues)
    {
        struct Case {
            double real;
            int eight;
        };
        // The factor makes 1.0 give 255.9999, cut to 255, without a case of its own. 0.0039 gives
        // 0.998 and reads 0, while 0.004 gives 1.02 and reads 1. 1.5 and −0.2 fall outside the
        // range and are limited.
        const Case cases[] = { { 0.0, 0 }, { 0.5, 127 }, { 0.25, 63 }, { 0.999, 255 }, { 1.0, 255 },
            { 1.5, 255 }, { -0.2, 0 }, { 0.0039, 0 }, { 0.004, 1 } };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.real);
            // Every channel, alpha included, goes the same way.
            const ColorHolder holder({ c.real, c.real, c.real, c.real }, nullptr);
            const QColor color = holder.color();
            EXPECT_EQ(color.red(), c.eight);
            EXPECT_EQ(color.green(), c.eight);
            EXPECT_EQ(color.blue(), c.eight);
            EXPECT_EQ(color.alpha(), c.eight);
        }
    }

    TEST(ColorHolderTest, SetColorStoresRealComponentsAndReports)
    {
        QWidget owner;
        ColorHolder holder({ 0, 0, 0, 1 }, &owner);
        QSignalSpy changed(&holder, &ColorHolder::colorChanged);
        QSignalSpy updated(&holder, &ColorHolder::colorUpdated);

        holder.setColor(QColor(255, 128, 0, 64));
        // The round trip is exact for every 8-bit value: n / 255 × 255.9999 is n plus less than 1,
        // so truncation returns n. Here 128 becomes 128.5 and reads 128.
        EXPECT_EQ(holder.color(), QColor(255, 128, 0, 64));
        EXPECT_NEAR(holder.realColor().g, 128 / 255.0, 1e-6);
        EXPECT_NEAR(holder.realColor().a, 64 / 255.0, 1e-6);
        EXPECT_EQ(changed.size(), 1);
        EXPECT_EQ(updated.size(), 1);

        // With true as second argument colorChanged stays silent, while colorUpdated still goes
        // out. The alpha is replaced too, from 64 to 255.
        holder.setColor(QColor(1, 2, 3), true);
        EXPECT_EQ(holder.color(), QColor(1, 2, 3));
        EXPECT_EQ(changed.size(), 1);
        EXPECT_EQ(updated.size(), 2);

        // Without an owner nothing is repainted, so no update is reported.
        ColorHolder alone({ 0, 0, 0, 1 }, nullptr);
        QSignalSpy aloneUpdated(&alone, &ColorHolder::colorUpdated);
        QSignalSpy aloneChanged(&alone, &ColorHolder::colorChanged);
        alone.setColor(Qt::red);
        EXPECT_EQ(aloneUpdated.size(), 0);
        EXPECT_EQ(aloneChanged.size(), 1);
    }

    TEST(ColorHolderTest, InvalidDialogColoursAreIgnoredAndAlphaIsKept)
    {
        QWidget owner;
        ColorHolder holder({ 0.5, 0.5, 0.5, 0.5 }, &owner);
        QSignalSpy changed(&holder, &ColorHolder::colorChanged);
        // A default QColor is invalid. Taken as a colour it would read as black, so it has to be
        // dropped before anything is stored or reported.
        holder.onCurrentColorChanged(QColor());
        EXPECT_EQ(changed.size(), 0);
        EXPECT_EQ(holder.color(), QColor(127, 127, 127, 127));

        // Unlike setColor, this path takes only red, green and blue. The dialog's 255 is ignored
        // and the held 0.5 still reads 127.
        holder.onCurrentColorChanged(QColor(10, 20, 30, 255));
        EXPECT_EQ(changed.size(), 1);
        EXPECT_EQ(holder.color(), QColor(10, 20, 30, 127));
    }

} // namespace
} // namespace VL
