/*
 * Exercises the row filter base class through small local filters: choosing a variant for a data
 * spec, making contexts, reporting failures and freeing memory. A filter must have its descriptors
 * and its context factory registered before it can make either, so most tests start from
 * makeRegistered. What the filter makes belongs to the test, which holds it in smart pointers that
 * end in VL_MemFree; this lets the byte counts compared here return to their starting value. Two
 * further tests cover the data spec generator and the use of registered filters from four threads.
 */
#include "RowFilter.h"

#include "IOCmdData.h"
#include "IODataSpecGenerator.h"
#include "RFContext_SingleIO.h"
#include "RowFilterTestFilters_p.h"
#include "Settings.h"
#include "VLBaseCmdContext.h"
#include "VLHash.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace VL {
namespace row_filter_test {

    namespace vt = VL::Test;

    /// Accepts a data spec whose first input has DEPTH bits (any depth for 0).
    template <int DEPTH> class DepthFunctor : public RowFilterFunctor {
    public:
        VLE_ERROR_CODE operator()(RowFilterContext&) override { return VLE_SUCCESS; }
        bool supportedIODataSpec(const IODataSpec& spec) const override
        {
            // A spec without inputs gives a null format here, so even the any-depth variant
            // refuses it. The pool error test relies on this to find no taker among the four
            // variants.
            const vt::FormatPtr in(spec.getFormat(true, 0));
            return !in.isNull() && (DEPTH == 0 || in->bitDepth() == DEPTH);
        }
    };

    // Accepts every spec and adds nothing to the configuration. It is there to show what a
    // designer answers when it is used as a row kernel.
    class AnyDesigner : public RowFilterDesigner {
    public:
        VLE_ERROR_CODE design(RowFilterConfig&, const RowFilterContext&) override
        {
            return VLE_SUCCESS;
        }
        bool supportedIODataSpec(const IODataSpec&) const override { return true; }
    };

    // Descriptor ids are hashes of the variant names, so a test can compare getId() with the hash
    // of the name it expects.
    int idOf(const char* name) { return int(djb2(name)); }

    /// Variants for 8, 16 and 64 bits, then one for any depth.
    class DepthFilter : public RowFilter {
    public:
        const char* name() const override { return "Depth"; }
        void registerDescriptors() override
        {
            // The order is part of the behaviour under test, because the first variant that
            // accepts is chosen. With the any-depth variant at the front, it would also take the
            // 8, 16 and 64 bit specs.
            registerDescriptor<DepthFunctor<8>>(idOf("RFD_Depth_08"));
            registerDescriptor<DepthFunctor<16>>(idOf("RFD_Depth_16"));
            registerDescriptor<DepthFunctor<64>>(idOf("RFD_Depth_64"));
            registerDescriptor<DepthFunctor<0>>(idOf("RFD_Depth_Any"));
        }
    };

    /// No variants, and no context factory.
    class EmptyFilter : public RowFilter {
    public:
        const char* name() const override { return "Empty"; }
        void registerDescriptors() override { }
        // The empty body matters: DepthFilter does not override this method and can still make
        // contexts, so leaving it out would give this filter a factory too.
        void registerContextFactory() override { }
    };

    // Makes contexts that refuse a spec without inputs, which lets a test reach the failure path
    // of createContext as well as its normal one.
    class SingleIOFilter : public RowFilter {
    public:
        const char* name() const override { return "Single"; }
        void registerDescriptors() override { }
        void registerContextFactory() override { makeContextFactory<RFContext_SingleIO>(); }
    };

    // The filter comes from VL_MemAlloc, so the plain delete of unique_ptr would not match its
    // allocation.
    struct FilterDeleter {
        void operator()(RowFilter* filter) const { VL_MemFree(filter); }
    };
    template <class F> using FilterPtr = std::unique_ptr<F, FilterDeleter>;

    /// A filter filled as the registry fills one, freed with everything it made.
    template <class F> FilterPtr<F> makeRegistered()
    {
        // The pointer owns the filter before anything is registered, so an exception from either
        // call below still frees it.
        FilterPtr<F> filter(VL_MemAlloc<F>(1));
        filter->registerDescriptors();
        filter->registerContextFactory();
        return filter;
    }

    // A context returned by createContext is owned by the caller and goes back through VL_MemFree.
    struct ContextDeleter {
        void operator()(RowFilterContext* context) const { VL_MemFree(context); }
    };
    using ContextPtr = std::unique_ptr<RowFilterContext, ContextDeleter>;

    struct DescriptorDeleter {
        void operator()(RowFilterDescriptor* descriptor) const { VL_MemFree(descriptor); }
    };
    using DescriptorPtr = std::unique_ptr<RowFilterDescriptor, DescriptorDeleter>;

    // Compares all the fields the exception carries, so the line number and the source name
    // without extension are fixed expectations too. An exception of another type is not caught
    // here and fails the test through the framework.
    void expectThrows(
        const std::function<void()>& call, VLE_ERROR_CODE code, int line, const char* message)
    {
        try {
            call();
            ADD_FAILURE() << "no exception";
        } catch (const VLSysException& e) {
            EXPECT_EQ(e.code, code);
            EXPECT_EQ(e.line, line);
            EXPECT_STREQ(e.message, message);
            EXPECT_STREQ(e.sourceFile, "SysComponents/RowFilterCore/RowFilter");
        }
    }

    TEST(RowFilterTest, ChoosesTheFirstRegisteredVariantThatAccepts)
    {
        const FilterPtr<DepthFilter> filter = makeRegistered<DepthFilter>();
        ASSERT_EQ(filter->getPool().size(), 4u);
        struct Case {
            VLE_DIB_MODE mode;
            uint8_t depth;
            const char* variant;
        };
        // For RGB 16 the 8 bit variant refuses and the 16 bit one accepts, which ends the search;
        // the any-depth variant would accept as well but comes later.
        const Case cases[] = {
            { VLE_DIB_MODE_RGB, 8, "RFD_Depth_08" },
            { VLE_DIB_MODE_RGB, 16, "RFD_Depth_16" },
            { VLE_DIB_MODE_GREY, 64, "RFD_Depth_64" },
            // Both the any-depth variant and none of the others: the only taker.
            { VLE_DIB_MODE_GREY, 32, "RFD_Depth_Any" },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.variant);
            const vt::FormatPtr format = vt::makeFormat(c.mode, c.depth);
            const vt::SpecPtr spec = vt::makeSpec({ format }, { format });
            const DescriptorPtr descriptor(filter->createDescriptor(*spec));
            ASSERT_NE(descriptor, nullptr);
            EXPECT_EQ(descriptor->getId(), idOf(c.variant));
            EXPECT_FALSE(descriptor->compound());
        }

        // A variant id registered again leaves the pool as it was.
        filter->registerDescriptor<DepthFunctor<0>>(idOf("RFD_Depth_16"));
        // The functor type differs from the one already held under this id, so the id alone
        // decides what counts as a duplicate.
        EXPECT_EQ(filter->getPool().size(), 4u);
    }

    TEST(RowFilterTest, DescriptorFailuresThrowPoolErrors)
    {
        const FilterPtr<DepthFilter> depth = makeRegistered<DepthFilter>();
        const FilterPtr<EmptyFilter> empty = makeRegistered<EmptyFilter>();
        const vt::SpecPtr noInputs = vt::makeSpec({}, {});
        // Both descriptor failures carry the same code. Only the message and line tell a pool
        // where nobody accepts from a pool with no variants.
        expectThrows([&] { depth->createDescriptor(*noInputs); }, VLE_DESCRIPTOR_POOL_ERROR, 230,
            "No appropriate row filter descriptor found.");
        expectThrows([&] { empty->createDescriptor(*noInputs); }, VLE_DESCRIPTOR_POOL_ERROR, 185,
            "Row filter descriptors pool is empty.");
        // The null argument is not what fails: filters with a context factory accept it, as the
        // threaded test shows. The missing factory is the cause.
        expectThrows([&] { empty->createContext(nullptr); }, VLE_NOT_READY, 238,
            "The row filter context is not registered.");
    }

    TEST(RowFilterTest, AFilterFreesEverythingItMade)
    {
        const uint64_t before = vt::managedBytes();
        {
            const FilterPtr<DepthFilter> filter = makeRegistered<DepthFilter>();
            EXPECT_GT(vt::managedBytes(), before);
            // An existing context factory is kept.
            const uint64_t registered = vt::managedBytes();
            filter->registerContextFactory();
            // An unchanged byte count shows that no second factory was allocated beside the first.
            EXPECT_EQ(vt::managedBytes(), registered);
        }
        EXPECT_EQ(vt::managedBytes(), before);
    }

    TEST(RowFilterTest, ContextFromACommandContext)
    {
        const FilterPtr<SingleIOFilter> filter = makeRegistered<SingleIOFilter>();
        const vt::FormatPtr rgb = vt::makeFormat(VLE_DIB_MODE_RGB, 8);
        vt::DibPtr in = vt::makeBlank(*rgb, 2, 2);
        vt::DibPtr out = vt::makeBlank(*rgb, 2, 2);
        VLBaseCmdContext cmd;
        // A scale of 2.0 differs from the 1.0 that a new context starts with, so finding it in the
        // context later proves that it was taken from the command.
        cmd.setScaleFactor(2.0);
        EXPECT_EQ(VLE_SUCCESS, cmd.setPreviewMode(true));

        // Without inputs the single-input context cannot take the data spec: nothing is
        // left allocated.
        const uint64_t before = vt::managedBytes();
        expectThrows([&] { filter->createContext(&cmd); }, VLE_DATASPEC_MISMATCH, 252,
            "Failed to create row filter context from the command context.");
        EXPECT_EQ(vt::managedBytes(), before);

        ASSERT_EQ(cmd.getIOCmdData()->addInput(in), VLE_SUCCESS);
        ASSERT_EQ(cmd.getIOCmdData()->addOutput(out), VLE_SUCCESS);
        const ContextPtr context(filter->createContext(&cmd));
        EXPECT_EQ(context->getScaleFactor(), 2.0);
        EXPECT_TRUE(context->getPreviewMode());
        EXPECT_EQ(context->getSettings(), cmd.getSettings());
        EXPECT_EQ(context->getIODataSpec()->getCount(true), 1);
        // The cast holds because this filter's factory makes RFContext_SingleIO objects. The RGB
        // input gives 3 active channels.
        EXPECT_EQ(static_cast<RFContext_SingleIO&>(*context).getChannelsNumActive(), 3);
    }

    TEST(RowFilterTest, ContextFromAParentTakesPreviewAndScaleUnlessKept)
    {
        const FilterPtr<DepthFilter> filter = makeRegistered<DepthFilter>();
        RowFilterContext parent;
        EXPECT_EQ(VLE_SUCCESS, parent.setScaleFactor(2.0));
        parent.setPreviewMode(true);
        for (bool keepScale : { false, true }) {
            SCOPED_TRACE(keepScale);
            const ContextPtr context(filter->createContext(parent, keepScale));
            // With keepScale false the parent's 2.0 is taken; with true the new context stays at
            // its own 1.0. Preview mode follows the parent in both rounds.
            EXPECT_EQ(context->getScaleFactor(), keepScale ? 1.0 : 2.0);
            EXPECT_TRUE(context->getPreviewMode());
        }
    }

    TEST(RowFilterTest, FunctorsDoNotDesignAndDesignersDoNotComputeRows)
    {
        DepthFunctor<8> functor;
        AnyDesigner designer;
        RowFilterConfig config;
        RowFilterContext context;
        // Each kind implements one half of the interface, and the other half answers with an error
        // code instead of pretending to have worked.
        EXPECT_EQ(functor.design(config, context), VLE_NOT_IMPLEMENTED);
        EXPECT_EQ(designer(context), VLE_NOT_IMPLEMENTED);
        EXPECT_TRUE(designer.compound());
        EXPECT_EQ(functor.prepare(context), VLE_SUCCESS);
    }

    TEST(IODataSpecGeneratorTest, MakesOneInputOneOutputSpecifications)
    {
        const vt::FormatPtr grey = vt::makeFormat(VLE_DIB_MODE_GREY, 8);
        const vt::FormatPtr rgb = vt::makeFormat(VLE_DIB_MODE_RGB, 16);
        {
            IODataSpecGenerator generator;
            // This generator keeps the spec it makes, so the test holds a plain pointer and uses
            // it only while the generator is alive. The one built with false below leaves
            // ownership to the caller.
            const IODataSpec* kept = generator.generate(grey, rgb);
            ASSERT_NE(kept, nullptr);
            EXPECT_EQ(kept->getCount(true), 1);
            const vt::FormatPtr out(kept->getFormat(false, 0));
            EXPECT_TRUE(out->equals(*rgb, false));
        }
        IODataSpecGenerator notKeeping(false);
        const vt::SpecPtr own(notKeeping.generate(grey, grey));
        EXPECT_FALSE(own.isNull());
    }

    TEST(RowFilterThreadedTest, RegisteredFiltersServeSeveralThreadsAtOnce)
    {
        // Registration is finished before a thread starts, so the threads only look filters up.
        vt::registerTestFilters();
        const vt::FormatPtr grey = vt::makeFormat(VLE_DIB_MODE_GREY, 8);
        const vt::SpecPtr spec = vt::makeSpec({ grey }, { grey });
        std::atomic<int> made { 0 };
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&] {
                for (int i = 0; i < 50; ++i) {
                    // Alternating by the parity of i makes the threads use both filters at the
                    // same time. The looked-up filter is not freed here, while the context and
                    // descriptor belong to the round.
                    RowFilter* filter = findRowFilter(i % 2 == 0 ? "Test Box3" : "Test Probe");
                    const ContextPtr context(filter->createContext(nullptr));
                    const DescriptorPtr descriptor(filter->createDescriptor(*spec));
                    if (context->setIODataSpec(spec) == VLE_SUCCESS && descriptor != nullptr)
                        ++made;
                }
            });
        for (std::thread& thread : threads)
            thread.join();
        // 4 threads with 50 rounds each give 200; a round whose context refuses the spec leaves
        // the total short.
        EXPECT_EQ(made.load(), 200);
    }

} // namespace
} // namespace VL
