#include "DistributionFn.h"

#include <gtest/gtest.h>

namespace VL {
namespace distribution_fn_test {

    TEST(DistributionFnTest, PdfAndCdfAreRunningSumsAndDifferences)
    {
        DistributionFn d;
        EXPECT_FALSE(d.valid());
        const double pdf[] = { 0.25, 0.25, 0.5 };
        d.fromPdf(pdf, 3, -1);
        ASSERT_TRUE(d.valid());
        EXPECT_EQ(d.pdfAt(-1), 0.25);
        EXPECT_EQ(d.cdfAt(0), 0.5);
        EXPECT_EQ(d.cdfAt(1), 1.0);
        // Outside origin .. origin + size - 1 there is nothing.
        EXPECT_EQ(d.pdfAt(2), 0.0);
        EXPECT_EQ(d.cdfAt(-2), 0.0);

        // Not normalised either way.
        const double cdf[] = { 1.0, 3.0, 6.0, 10.0 };
        d.fromCdf(cdf, 4, 10);
        EXPECT_EQ(d.size(), 4);
        EXPECT_EQ(d.origin(), 10);
        for (int i = 10; i < 14; ++i)
            EXPECT_EQ(d.pdfAt(i), double(i - 9));
        // n < 1 is ignored.
        d.fromPdf(pdf, 0, 0);
        EXPECT_EQ(d.size(), 4);
    }

    TEST(DistributionFnTest, CopiesTakeValidSourcesOnly)
    {
        const double pdf[] = { 0.5, 0.5 };
        DistributionFn source;
        source.fromPdf(pdf, 2, 3);
        DistributionFn copy(source);
        EXPECT_EQ(copy.cdfAt(4), 1.0);
        EXPECT_NE(copy.pdf(), source.pdf());

        // Assigning an empty distribution leaves the target's arrays as they were.
        copy = DistributionFn();
        EXPECT_EQ(copy.size(), 2);
        EXPECT_EQ(copy.cdfAt(4), 1.0);

        // A larger distribution assigned over a smaller one, and back: the storage keeps
        // its size and the entries beyond the new size are cleared.
        const double wide[] = { 1, 2, 3, 4, 5 };
        DistributionFn big;
        big.fromPdf(wide, 5, 0);
        copy = big;
        EXPECT_EQ(copy.cdfAt(4), 15.0);
        copy = source;
        EXPECT_EQ(copy.size(), 2);
        EXPECT_EQ(copy.pdfAt(3), 0.5);

        const Distribution256 empty;
        const Distribution256 copied(empty);
        EXPECT_FALSE(copied.valid());
    }

} // namespace
} // namespace VL
