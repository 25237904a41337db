#include "VLCreate.h"

#include "CCParams.h"
#include "PixelFormat.h"
#include "PixelFormatConverter.h"
#include "PixelInterpolator.h"
#include "SysCompAutoPtr.h"
#include "TBaseFactory.h"
#include "TestComponents.h"
#include "VLBaseApp.h"
#include "VLColorModel.h"
#include "VLErrors.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <ostream>
#include <string>

namespace VL {
namespace vl_create_test {

    using FormatPtr = SysCompAutoPtr<PixelFormat>;

    FormatPtr makeFormat(VLE_DIB_MODE mode)
    {
        return FormatPtr(VL_CreatePixelFormat(mode, 8, false, false, true));
    }

    // ---- How the component a caller needs fails to be made.

    /// A component of kind KIND whose construction runs out of memory: its pool cannot grow.
    template <int32_t KIND> struct StarvedComponent : Test::TestComponent<KIND, 1> {
        StarvedComponent() { throw std::bad_alloc(); }
    };

    enum class Failure { PoolCannotGrow, CreateOutOfMemory, AllocatorFailed, CreateRefused };

    /// From now on the application's factory for KIND fails that way.
    template <int32_t KIND> void breakKind(Failure failure)
    {
        VLBaseApp* app = appInstance();
        if (failure == Failure::PoolCannotGrow) {
            app->registerFactory(new TBaseFactory<StarvedComponent<KIND>, KIND, 4, 0>);
            return;
        }
        using Refusing = Test::TestComponent<KIND, 2>;
        Refusing::createResult = failure == Failure::CreateOutOfMemory ? VLE_ALLOC_ERROR
            : failure == Failure::AllocatorFailed                     ? VLE_ALLOCATOR_FAILED
                                                                      : VLE_BAD_PIXEL_FORMAT;
        app->registerFactory(new Test::RecordingFactory<Refusing>(KIND));
    }

    struct FailureCase {
        const char* name;
        Failure failure;
        /// The code the caller answers; 0 for its own code of a component not obtained.
        VLE_ERROR_CODE expected;
    };

    constexpr FailureCase kFailures[] = {
        { "PoolCannotGrow", Failure::PoolCannotGrow, VLE_ALLOC_ERROR },
        { "CreateOutOfMemory", Failure::CreateOutOfMemory, VLE_ALLOC_ERROR },
        { "AllocatorFailed", Failure::AllocatorFailed, VLE_ALLOCATOR_FAILED },
        { "CreateRefused", Failure::CreateRefused, VLE_SUCCESS },
    };

    // ---- Callers that answer a code when a component they need cannot be made. Each makes
    // its inputs, breaks the kind it needs next, and answers its code.

    struct Identity : PixelInterpolator::PixelFunctor {
        VLE_ERROR_CODE operator()(const Pixel&, Pixel&) const override { return VLE_SUCCESS; }
    };

    VLE_ERROR_CODE colourModelEntry(Failure failure)
    {
        const FormatPtr grey = makeFormat(VLE_DIB_MODE_GREY);
        const FormatPtr lab = makeFormat(VLE_DIB_MODE_LAB);
        breakKind<VLC_PIXEL_INTERPOLATOR>(failure);
        return getColorModelInterpolator(*grey, *lab);
    }

    VLE_ERROR_CODE converterBuild(Failure failure)
    {
        const SysCompAutoPtr<PixelFormatConverter> converter(
            VL_CreatePixFormatConverter(nullptr, nullptr));
        const FormatPtr rgb = makeFormat(VLE_DIB_MODE_RGB);
        const FormatPtr grey = makeFormat(VLE_DIB_MODE_GREY);
        breakKind<VLC_PIXEL_FORMAT>(failure);
        return converter->build(*rgb, *grey);
    }

    /// The interpolator's `create` makes formats of its own; its code is what `instantiate`
    /// throws.
    VLE_ERROR_CODE interpolatorCreate(Failure failure)
    {
        const FormatPtr rgb = makeFormat(VLE_DIB_MODE_RGB);
        const Identity identity;
        breakKind<VLC_PIXEL_FORMAT>(failure);
        try {
            const SysCompAutoPtr<PixelInterpolator> made(
                VL_CreatePixelInterpolator(rgb, rgb, 5, identity));
            return made.isNull() ? VLE_NOT_READY : VLE_SUCCESS;
        } catch (const VLSysException& e) {
            return e.code;
        }
    }

    struct CallerCase {
        const char* name;
        VLE_ERROR_CODE (*call)(Failure);
        /// Its own code for a component not obtained.
        VLE_ERROR_CODE notObtained;
    };

    constexpr CallerCase kCallers[] = {
        { "ColourModelEntry", &colourModelEntry, VLE_INSTANTIATION_ERROR },
        { "ConverterBuild", &converterBuild, VLE_INSTANTIATION_ERROR },
        { "InterpolatorCreate", &interpolatorCreate, VLE_INSTANTIATION_ERROR },
    };

    void PrintTo(const CallerCase& c, std::ostream* out) { *out << c.name; }
    void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

    // Breaking a factory (and, for a pool that cannot grow, stopping the application) changes
    // the module's one application, so every case runs in a child process.
    class CreationFailureDeathTest
        : public ::testing::TestWithParam<std::tuple<CallerCase, FailureCase>> { };

    TEST_P(CreationFailureDeathTest, AllocationFailureKeepsItsCode)
    {
        const auto& [caller, failure] = GetParam();
        const VLE_ERROR_CODE expected
            = failure.expected != VLE_SUCCESS ? failure.expected : caller.notObtained;
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        EXPECT_EXIT(
            {
                const VLE_ERROR_CODE answered = caller.call(failure.failure);
                std::fprintf(stderr, "answered %d\n", int(answered));
                std::_Exit(answered == expected ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "")
            << "expected " << expected;
    }

    INSTANTIATE_TEST_SUITE_P(Callers, CreationFailureDeathTest,
        ::testing::Combine(::testing::ValuesIn(kCallers), ::testing::ValuesIn(kFailures)),
        [](const auto& info) {
            return std::string(std::get<0>(info.param).name) + "_"
                + std::get<1>(info.param).name;
        });

    // ---- The helper itself, on creations that need no application change.

    TEST(VLTryCreateTest, GivesBackTheComponentOrTheCodeWithoutThrowing)
    {
        const auto made = VL_TryCreate(VL_CreatePixelFormat, VLE_DIB_MODE_RGB, 8, false, false, true);
        ASSERT_NE(made.component, nullptr);
        EXPECT_EQ(made.code, VLE_SUCCESS);
        VL_DisposeComponent(made.component);

        // A depth the pixel format refuses: `instantiate` throws the format's own code, which
        // is no allocation failure.
        const auto refused = VL_TryCreate(VL_CreatePixelFormat, VLE_DIB_MODE_RGB, 3, false, false, true);
        EXPECT_EQ(refused.component, nullptr);
        EXPECT_EQ(refused.code, VLE_INSTANTIATION_ERROR);
        EXPECT_EQ(refused.codeOr(VLE_NO_SHARED_DATA), VLE_NO_SHARED_DATA);

        VLE_ERROR_CODE first = VLE_SUCCESS;
        EXPECT_EQ(VL_TryCreate(first, VL_CreatePixelFormat, VLE_DIB_MODE_RGB, 3, false, false, true),
            nullptr);
        EXPECT_EQ(first, VLE_INSTANTIATION_ERROR);
    }

} // namespace
} // namespace VL
