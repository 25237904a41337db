#include "VLErrors.h"

#include <gtest/gtest.h>

#include <string>

namespace VL {
namespace vl_errors_test {

    using Check = void (*)(VLE_ERROR_CODE, const char*);

    constexpr int kCorruptionLine = __LINE__ + 3; // the call's line below, which the stop names
    void stopOnCorruption(VLE_ERROR_CODE code, const char* what)
    {
        VL_StopOnCorruption(code, what);
    }

    struct Checker {
        const char* name;
        Check check;
        /// Before "failed with code": how the failure names itself.
        std::string site;
    };
    const Checker kCheckers[] = {
        { "VL_CannotFail", VL_CannotFail, "VL_CannotFail: " },
        { "VL_CannotFailPerPixel", VL_CannotFailPerPixel, "VL_CannotFail: " },
        { "VL_StopOnCorruption", stopOnCorruption,
            "VL_StopOnCorruption: [^ ]*VLErrorsTest\\.cpp:" + std::to_string(kCorruptionLine)
                + " in .*stopOnCorruption.*: " },
    };

    // The checked build aborts on a failure, naming the reason and the code (a corruption also
    // its site); a success is silent. The test trees are sanitizer builds, which are checked.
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
        for (const Checker& checker : kCheckers) {
            SCOPED_TRACE(checker.name);
            for (const Case& c : failures) {
                SCOPED_TRACE(c.name);
                EXPECT_DEATH(
                    checker.check(c.code, "the index is in range"), checker.site + c.reported);
            }

            testing::internal::CaptureStderr();
            checker.check(VLE_SUCCESS, "the index is in range");
            EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        }
#endif
    }

    // A release build neither tests a per-pixel call nor stops on a corruption, which the
    // callee has recorded: both are silent, and the caller goes on.
    TEST(VLCannotFailTest, ReleaseBuildLetsPerPixelFailuresAndCorruptionPass)
    {
#ifdef VL_CHECKED
        GTEST_SKIP() << "a checked build stops";
#else
        for (const Checker& checker : kCheckers) {
            if (checker.check == VL_CannotFail)
                continue;
            SCOPED_TRACE(checker.name);
            testing::internal::CaptureStderr();
            checker.check(VLE_BAD_ARGUMENT, "the index is in range");
            EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        }
#endif
    }

} // namespace vl_errors_test
} // namespace VL
