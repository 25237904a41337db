#include "TArray2D.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

namespace t_array2_d_test {

using namespace VL;

/// Exposes the allocation that derived arrays call.
template <typename T> class Array : public TArray2D<T> {
public:
    Array(int32_t width, int32_t height, bool initialise)
    {
        TArray2D<T>::allocate(width, height, initialise);
    }
};

template <typename T> std::vector<T> elements(const TArray2D<T>& a)
{
    return std::vector<T>(a.data(), a.data() + a.count());
}

// Zeroed arrays must read zero however their block was had: a small one from memory the heap
// hands out again (written before), a large one from fresh pages.
TEST(TArray2DTest, ValueInitialisedArraysStartAtZeroOnReusedAndFreshMemory)
{
    struct Case {
        const char* name;
        int32_t width, height;
    };
    const Case cases[] = { { "small, reused", 33, 17 }, { "large, fresh pages", 2048, 1536 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int round = 0; round < 3; ++round) {
            TArray2D<uint32_t> counts(c.width, c.height);
            ASSERT_TRUE(counts.isValid());
            EXPECT_EQ(elements(counts), std::vector<uint32_t>(counts.count(), 0u));
            TArray2D<float> weights(c.width, c.height);
            ASSERT_TRUE(weights.isValid());
            EXPECT_EQ(elements(weights), std::vector<float>(weights.count(), 0.0f));
            // Dirtied before they go, so that the next round's blocks may come back written.
            counts.fill(0xdeadbeefu);
            weights.fill(-1.5f);
        }
    }
}

TEST(TArray2DTest, ArraysThatCannotBeHadAreEmpty)
{
    // More elements than any address space holds: no block, no throw.
    const Array<uint64_t> huge(INT32_MAX, INT32_MAX, true);
    EXPECT_FALSE(huge.isValid());
    EXPECT_EQ(huge.width(), 0);
    EXPECT_EQ(huge.height(), 0);
    const Array<uint64_t> none(0, 5, true);
    EXPECT_FALSE(none.isValid());
    // The same for arrays left unset, of numbers and of plain records (a raw block).
    struct Plain {
        double x;
        double y;
    };
    EXPECT_FALSE((Array<uint64_t>(INT32_MAX, INT32_MAX, false).isValid()));
    EXPECT_FALSE((Array<Plain>(INT32_MAX, INT32_MAX, false).isValid()));
}

TEST(TArray2DTest, UnsetArraysOfPlainRecordsHoldWhatIsWritten)
{
    // A raw block is given back the way it was had (the address sanitizer checks the pairing).
    struct Plain {
        double x;
        double y;
    };
    Array<Plain> unset(3, 2, false);
    ASSERT_TRUE(unset.isValid());
    unset.fill(Plain { 1.5, -2.0 });
    unset.at(1, 2) = Plain { 7.0, 8.0 };
    EXPECT_EQ(unset.at(0, 0).x, 1.5);
    EXPECT_EQ(unset.at(1, 1).y, -2.0);
    EXPECT_EQ(unset.at(1, 2).x, 7.0);
}

} // namespace
