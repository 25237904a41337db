#include "VLErrors.h"

#include <gtest/gtest.h>

namespace VL {
namespace vl_errors_test {

    // The checked build aborts on a failure, naming the reason and the code; a success is
    // silent. The test trees are sanitizer builds, which are checked.
    TEST(VLCannotFailDeathTest, AbortsOnAFailureWithTheReasonAndSilentOnSuccess)
    {
#ifndef VL_CHECKED
        GTEST_SKIP() << "only a checked build aborts";
#else
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        struct Case {
            const char* name;
            VLE_ERROR_CODE code;
            const char* reported;
        };
        const Case failures[] = {
            { "bad argument", VLE_BAD_ARGUMENT, "failed with code 16: the index is in range" },
            { "cancelled", VLE_CANCELLED, "failed with code 1: the index is in range" },
            { "a code no enumerator names", VLE_ERROR_CODE(-3),
                "failed with code -3: the index is in range" },
        };
        for (const Case& c : failures) {
            SCOPED_TRACE(c.name);
            EXPECT_DEATH(VL_CannotFail(c.code, "the index is in range"), c.reported);
        }

        testing::internal::CaptureStderr();
        VL_CannotFail(VLE_SUCCESS, "the index is in range");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
#endif
    }

} // namespace vl_errors_test
} // namespace VL
