#include "BuiltInRowFilters.h"

#include "RowFilter.h"
#include "RowFilterRegistry.h"
#include "RowFilterTestImages.h"
#include "VLHash.h"
#include "VLStartup.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace VL {
namespace built_in_row_filters_test {

    namespace vt = VL::Test;

    struct BuiltIn {
        const char* name;
        const char* firstVariant;
        size_t variants;
    };
    constexpr BuiltIn kBuiltIns[] = {
        { "Copy", "RFD_Copy", 1 },
        { "Format Converter", "RFD_FormatConverter", 1 },
        { "Channel Splitter", "RFD_ChannelSplitter_XXX<VLT_BYTE>", 5 },
        { "Channel Combiner", "RFD_ChannelCombiner_XXX<VLT_BYTE>", 5 },
        { "Box Blur", "RFD_BoxBlur_08", 3 },
        { "Gaussian Blur", "RFD_GaussianBlur", 1 },
        { "Gaussian blur priv", "RFD_GBlurPriv_08", 2 },
        { "Negative", "RFD_Negative_08", 4 },
        { "Add Noise", "RFD_AddNoise_08", 3 },
        { "Colorize", "RFD_Colorize_Grey08", 9 },
        { "Blend", "RFD_Blend_08", 4 },
        { "Spectrum", "RFD_Spectrum_RGB", 1 },
        { "Pixelization", "RFD_Pixelization_08", 2 },
        { "Jitter", "RFD_Jitter_08", 2 },
    };

    TEST(BuiltInRowFiltersTest, AfterStartUpEachFilterIsFoundByName)
    {
        appInstance();
        for (const BuiltIn& b : kBuiltIns) {
            SCOPED_TRACE(b.name);
            RowFilter* filter = findRowFilter(b.name);
            EXPECT_STREQ(filter->name(), b.name);
            ASSERT_EQ(filter->getPool().size(), b.variants);
            EXPECT_EQ(filter->getPool()[0].prototype->getId(), int(djb2(b.firstVariant)));
            EXPECT_TRUE(filter->hasContextFactory());
        }
    }

    TEST(BuiltInRowFiltersTest, BrightnessContrastIsNotRegistered)
    {
        try {
            findRowFilter("Brightness/Contrast");
            ADD_FAILURE() << "no exception";
        } catch (const VLSysException& e) {
            EXPECT_EQ(e.code, VLE_FILTER_NOT_FOUND);
            EXPECT_STREQ(e.message, "The row filter not found.");
        }
    }

    TEST(BuiltInRowFiltersTest, RegisteringAgainKeepsTheFirstFiltersAndFreesTheNewOnes)
    {
        RowFilter* copy = findRowFilter("Copy");
        const uint64_t before = vt::managedBytes();
        VL_RegisterBuiltInRowFilters();
        EXPECT_EQ(vt::managedBytes(), before);
        EXPECT_EQ(findRowFilter("Copy"), copy);
    }

    /// Exits with code 3 when the memory manager holds more at exit, after the registry has
    /// gone, than when the filters were about to be registered.
    struct ExitLeakCheck {
        ExitLeakCheck()
            : baseline(vt::managedBytes())
        {
        }
        ~ExitLeakCheck()
        {
            if (vt::managedBytes() != baseline)
                std::_Exit(3);
        }
        uint64_t baseline;
    };

    // Made first in the registration, so destroyed after the registry and before the
    // application object.
    void registerWatched()
    {
        static ExitLeakCheck check;
        VL_RegisterBuiltInRowFilters();
    }

    class LeakingFilter : public RowFilter {
    public:
        const char* name() const override { return "Leaking"; }
        void registerDescriptors() override { VL_MemAlloc<int>(1); }
    };

    void registerWatchedWithALeak()
    {
        registerWatched();
        VL_RegisterNewRowFilter<LeakingFilter>();
    }

    /// In a new process: starts the application with `registration` and exits.
    void startAndExit(VL_RowFilterRegistration registration)
    {
        VL_SetBuiltInRowFilterRegistration(registration);
        appInstance();
        for (const BuiltIn& b : kBuiltIns)
            findRowFilter(b.name);
        std::exit(0);
    }

    TEST(BuiltInRowFiltersDeathTest, TheRegistryFreesEveryFilterBlockAtExit)
    {
        // A new process, so that the check is made before the application starts.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        EXPECT_EXIT(startAndExit(&registerWatched), testing::ExitedWithCode(0), "");
        // The check sees a block that outlives the registry.
        EXPECT_EXIT(startAndExit(&registerWatchedWithALeak), testing::ExitedWithCode(3), "");
    }

} // namespace
} // namespace VL
