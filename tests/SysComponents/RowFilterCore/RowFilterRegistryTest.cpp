/*
 * Checks how filters enter the registry, how they are found again and who frees them. A filter
 * made at run time logs the hooks that the registry calls on it, which gives the tests the order:
 * descriptors, context factory, then sub-filters. Registering directly leaves a refused filter
 * with the caller, while a registrar frees it, also when a hook throws. Filters that get in stay
 * there for later tests in the same program, so each test uses names of its own.
 */
#include "RowFilterRegistry.h"

#include "RowFilter.h"
#include "RowFilterTestFilters_p.h"
#include "VLHash.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace VL {
namespace row_filter_registry_test {

    namespace vt = VL::Test;

    /// Functor that accepts everything; a pool needs one variant.
    class AnyFunctor : public RowFilterFunctor {
    public:
        VLE_ERROR_CODE operator()(RowFilterContext&) override { return VLE_SUCCESS; }
        bool supportedIODataSpec(const IODataSpec&) const override { return true; }
    };

    /// A filter with a name given at run time that records the registry's calls.
    class NamedFilter : public RowFilter {
    public:
        const char* name() const override { return m_name; }
        void registerDescriptors() override
        {
            calls.push_back(std::string("descriptors ") + m_name);
            // Throws after the call is logged but before a descriptor exists, so registration is
            // broken off halfway.
            if (throwInDescriptors)
                throw VLSysException("test", "test", 1, VLE_ALLOC_ERROR);
            registerDescriptor<AnyFunctor>(1);
        }
        void registerContextFactory() override
        {
            calls.push_back(std::string("context factory ") + m_name);
            // Forwards to the base so that the filter still gets a context factory; the override
            // only adds the log entry.
            RowFilter::registerContextFactory();
        }
        void registerSubFilters() override
        {
            calls.push_back(std::string("sub-filters ") + m_name);
            // Calls back into the registry while the owner's registration is still in progress. If
            // the registry held a non-recursive lock around this hook, the call could not
            // complete.
            if (subFilter != nullptr)
                subRegistered = __RF_Registry::instance().registerRowFilter(subFilter);
        }

        // Only the pointer is kept, so the text must live as long as the filter; the tests pass
        // string literals.
        const char* m_name = "";
        bool throwInDescriptors = false;
        RowFilter* subFilter = nullptr;
        bool subRegistered = false;
        // Shared by all instances, so that owner and sub-filter appear in one sequence. Tests
        // clear it before they compare.
        static inline std::vector<std::string> calls;
    };

    // Uses VL_MemAlloc because the filter may be released with VL_MemFree, by a test or by a
    // registrar. The caller owns it until a registration succeeds.
    NamedFilter* newFilter(const char* name)
    {
        NamedFilter* filter = VL_MemAlloc<NamedFilter>(1);
        filter->m_name = name;
        return filter;
    }

    TEST(RowFilterRegistryTest, RegistersInOrderAndLetsSubFiltersRegisterFromInside)
    {
        NamedFilter::calls.clear();
        NamedFilter* outer = newFilter("Registry Outer");
        outer->subFilter = newFilter("Registry Outer priv");
        ASSERT_TRUE(__RF_Registry::instance().registerRowFilter(outer));

        // The sub-filter registers outside the registry's lock, after its owner is in.
        EXPECT_TRUE(outer->subRegistered);
        EXPECT_EQ(NamedFilter::calls,
            (std::vector<std::string> { "descriptors Registry Outer",
                "context factory Registry Outer", "sub-filters Registry Outer",
                "descriptors Registry Outer priv", "context factory Registry Outer priv",
                "sub-filters Registry Outer priv" }));
        EXPECT_EQ(findRowFilter("Registry Outer"), outer);
        EXPECT_EQ(findRowFilter("Registry Outer priv"), outer->subFilter);
        // The registry is keyed by the djb2 hash of the name, so a lookup by hash finds the same
        // filter as a lookup by name.
        EXPECT_EQ(__RF_Registry::instance().lookup(djb2("Registry Outer")), outer);
        EXPECT_EQ(outer->getPool().size(), 1u);
        EXPECT_TRUE(outer->hasContextFactory());
    }

    TEST(RowFilterRegistryTest, RefusesNullEmptyAndTakenNamesAndLeavesTheFilterWithTheCaller)
    {
        NamedFilter* first = newFilter("Registry Taken AB");
        ASSERT_TRUE(__RF_Registry::instance().registerRowFilter(first));
        // "AB" and "B!" hash alike: 65 x 33 + 66 = 66 x 33 + 33.
        ASSERT_EQ(djb2("Registry Taken AB"), djb2("Registry Taken B!"));

        struct Case {
            const char* label;
            const char* name; // null: register a null filter
        };
        // "Registry Taken B!" is a different name but has the same hash, and a lookup by hash
        // could not tell the two apart. It is therefore refused like a true duplicate.
        const Case cases[] = {
            { "null filter", nullptr },
            { "empty name", "" },
            { "same name", "Registry Taken AB" },
            { "same hash", "Registry Taken B!" },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.label);
            NamedFilter::calls.clear();
            NamedFilter* filter = c.name != nullptr ? newFilter(c.name) : nullptr;
            EXPECT_FALSE(__RF_Registry::instance().registerRowFilter(filter));
            // Refusal comes before any hook runs, so a rejected filter has not registered
            // descriptors or sub-filters.
            EXPECT_TRUE(NamedFilter::calls.empty());
            EXPECT_EQ(findRowFilter("Registry Taken AB"), first);
            // In the first case this frees a null pointer, so VL_MemFree has to accept null.
            VL_MemFree(filter); // still the caller's
        }
    }

    TEST(RowFilterRegistryTest, RegistrarFreesTheFiltersItCannotRegister)
    {
        ASSERT_TRUE(__RF_Registry::instance().registerRowFilter(newFilter("Registry Registrar")));
        // Taken after the first registration, so the filter that stays in the registry is already
        // counted, and each refused one must bring the total back to this value.
        const uint64_t before = vt::managedBytes();
        {
            RowFilterRegistrar refused(newFilter("Registry Registrar"));
        }
        EXPECT_EQ(vt::managedBytes(), before);

        // An exception from the filter leaves the registry unlocked and the filter freed.
        NamedFilter* throwing = newFilter("Registry Throwing");
        throwing->throwInDescriptors = true;
        EXPECT_THROW(RowFilterRegistrar { throwing }, VLSysException);
        EXPECT_EQ(vt::managedBytes(), before);
        EXPECT_THROW(findRowFilter("Registry Throwing"), VLSysException);
        // The same name is free again after the failed attempt, and this call would hang if the
        // exception had left the lock held.
        RowFilterRegistrar accepted(newFilter("Registry Throwing"));
        EXPECT_NE(findRowFilter("Registry Throwing"), nullptr);
    }

    TEST(RowFilterRegistryTest, UnknownNamesThrowNotFound)
    {
        // Saved to show that a failed lookup reports through the exception alone and leaves the
        // application's last error as it was.
        const VLE_ERROR_CODE lastError = appInstance()->Sys_GetLastError();
        for (const char* name : { "Brightness/Contrast", "Registry Never Registered", "" }) {
            SCOPED_TRACE(name);
            try {
                findRowFilter(name);
                // Without this a lookup that returned normally would skip the handler and the test
                // would pass with nothing checked.
                ADD_FAILURE() << "no exception";
            } catch (const VLSysException& e) {
                EXPECT_EQ(e.code, VLE_FILTER_NOT_FOUND);
                EXPECT_STREQ(e.message, "The row filter not found.");
                EXPECT_STREQ(e.sourceFile, "SysComponents/RowFilterCore/RowFilter");
                // Message, file and line are compared literally, so the values carried by the
                // exception must stay the same even if the throwing code moves.
                EXPECT_EQ(e.line, 129);
            }
        }
        EXPECT_THROW(findRowFilter(nullptr), VLSysException);
        EXPECT_EQ(appInstance()->Sys_GetLastError(), lastError);
    }

} // namespace
} // namespace VL
