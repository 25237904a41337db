// The framework as a program sees it that links the plug-in module and nothing else of it:
// every framework call below resolves to the module's exported symbols, and the module's
// load sequence has registered the row filters by the time the program first asks for one.

#include "RowFilter.h"
#include "RowFilterContext.h"
#include "RowFilterDescriptor.h"
#include "RowFilterRegistry.h"
#include "RowFilterTestGraph.h"
#include "VLApplication.h"
#include "VLErrors.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <dlfcn.h>
#include <string>

namespace VL::Test {

namespace ox_framework_interface_test {

    /// The file of the loaded object that holds `address`; empty when none does.
    std::string objectHolding(const void* address)
    {
        Dl_info info {};
        if (dladdr(address, &info) == 0 || info.dli_fname == nullptr)
            return {};
        return info.dli_fname;
    }

    bool endsWith(const std::string& text, const std::string& tail)
    {
        return text.size() >= tail.size()
            && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
    }

    TEST(OXFrameworkInterfaceTest, TheFrameworkTheProgramCallsIsTheModules)
    {
        const void* const functions[] = {
            reinterpret_cast<const void*>(&findRowFilter),
            reinterpret_cast<const void*>(&appInstance),
            reinterpret_cast<const void*>(&VL_CreatePixelFormat),
        };
        for (const void* function : functions)
            EXPECT_PRED2(endsWith, objectHolding(function), "/oxplugin64.so");
        // One type information per class for the program and the module: a descriptor the
        // module makes is known to the program as the functor it is.
        const FormatPtr format = makeFormat(VLE_DIB_MODE_RGB, 8);
        const SpecPtr spec = makeSpec({ format }, { format });
        const DescriptorPtr descriptor(findRowFilter("Negative")->createDescriptor(*spec));
        ASSERT_NE(descriptor, nullptr);
        EXPECT_NE(dynamic_cast<RowFilterFunctor*>(descriptor.get()), nullptr);
        EXPECT_EQ(dynamic_cast<RowFilterDesigner*>(descriptor.get()), nullptr);
    }

    TEST(OXFrameworkInterfaceTest, ARegisteredRowFilterRunsOnASmallBitmap)
    {
        struct Case {
            const char* name;
            uint8_t depth;
            uint32_t full;
        };
        for (const Case& c : { Case { "8 bits", 8, 255 }, Case { "16 bits", 16, 32768 } }) {
            SCOPED_TRACE(c.name);
            // Each element names its pixel and channel.
            const auto value = [](int x, int y, int e) { return uint32_t(x + 10 * y + 100 * e); };
            const FormatPtr format = makeFormat(VLE_DIB_MODE_RGB, c.depth);
            const DibPtr source = makeImage(*format, 3, 2, value);

            RowFilter* negative = findRowFilter("Negative");
            ASSERT_NE(negative, nullptr);
            const ContextPtr context(negative->createContext(nullptr));
            ASSERT_NE(context, nullptr);

            const DibPtr result = renderSingle("Negative", *source, nullptr);
            ASSERT_NE(static_cast<const DIBitmap*>(result), nullptr);
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 3; ++x)
                    for (int e = 0; e < 3; ++e)
                        EXPECT_EQ(element(*result, x, y, e), c.full - value(x, y, e))
                            << "pixel " << x << "," << y << " element " << e;
        }
    }

    TEST(OXFrameworkInterfaceTest, TheBuiltInAndEffectFiltersAreRegisteredAndOthersAreNot)
    {
        for (const char* name :
            { "Copy", "Box Blur", "Gaussian Blur", "Black&White", "Vignetting" }) {
            SCOPED_TRACE(name);
            EXPECT_NO_THROW(findRowFilter(name));
        }
        try {
            findRowFilter("Brightness/Contrast");
            ADD_FAILURE() << "a filter that is never registered was found";
        } catch (const VLSysException& e) {
            EXPECT_EQ(e.code, VLE_FILTER_NOT_FOUND);
        }
    }

} // namespace

} // namespace VL::Test
