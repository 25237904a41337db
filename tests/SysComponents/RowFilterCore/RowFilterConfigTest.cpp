/*
 * Exercises the row filter graph: units added by addPCU get ids, connect links an output slot of
 * one to an input slot of another, and root and outlet stand at the ends under reserved ids. The
 * helpers build units whose functor accepts each data specification, so a refusal comes from the
 * graph and not from a filter. Refused calls must leave the graph unchanged, which the tests check
 * through unit counts, reader counts and the number of managed bytes. The later fixture goes one
 * level up, to the addFilter calls that choose a registered filter, build its context from a
 * parent, add the unit and connect it.
 */
#include "RowFilterConfig.h"

#include "Parameter.h"
#include "Pixel.h"
#include "RowFilterTestFilters_p.h"
#include "Settings.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace VL {
namespace row_filter_config_test {

    namespace vt = VL::Test;
    using Config = RowFilterConfig;
    // Plain int copies of the reserved ids, so that they can stand in the int columns of the
    // connect table beside a slot such as -1.
    constexpr int kRoot = int(Config::kRootId);
    constexpr int kOutlet = int(Config::kOutletId);

    // Does no row work and accepts each specification, so units can be built with whatever formats
    // and input counts a test needs.
    class AnyFunctor : public RowFilterFunctor {
    public:
        VLE_ERROR_CODE operator()(RowFilterContext&) override { return VLE_SUCCESS; }
        bool supportedIODataSpec(const IODataSpec&) const override { return true; }
    };

    /// "Test Pair": two inputs of any format, one output.
    class RF_TestPair : public RowFilter {
    public:
        const char* name() const override { return "Test Pair"; }
        void registerDescriptors() override { registerDescriptor<AnyFunctor>(1); }
    };

    // Returns a raw allocation. A successful addPCU takes it over; after a refused one the caller
    // has to free it.
    RowFilterContext* contextFor(
        std::vector<const PixelFormat*> inputs, std::vector<const PixelFormat*> outputs)
    {
        RowFilterContext* context = VL_MemAlloc<RowFilterContext>(1);
        const vt::SpecPtr spec = vt::makeSpec(inputs, outputs);
        // EXPECT and not ASSERT, because gtest's fatal assertions need a function that returns
        // void.
        EXPECT_EQ(VLE_SUCCESS, context->setIODataSpec(spec));
        return context;
    }

    /// Adds a unit with a context of that data spec.
    uint32_t addUnit(Config& config, std::vector<const PixelFormat*> inputs,
        std::vector<const PixelFormat*> outputs)
    {
        // addPCU reports the new id through this reference and takes over both allocations, so
        // nothing is freed here.
        uint32_t id = 0;
        config.addPCU(VL_MemAlloc<AnyFunctor>(1), contextFor(inputs, outputs), id);
        return id;
    }

    // What a thrown VLSysException must carry. The line is compared exactly, so moving a throw
    // statement in the graph's source means updating the numbers here. It also tells apart
    // refusals that share code and message.
    struct Refusal {
        int line;
        VLE_ERROR_CODE code;
        const char* message;
    };

    // Runs the call and compares the exception field by field. The failures are non-fatal, so the
    // caller goes on to check the state of the graph. Another exception type is not caught here
    // and ends the test as a failure.
    void expectRefusal(const std::function<void()>& call, const Refusal& expected)
    {
        try {
            call();
            ADD_FAILURE() << "no exception";
        } catch (const VLSysException& e) {
            EXPECT_EQ(e.line, expected.line);
            EXPECT_EQ(e.code, expected.code);
            EXPECT_STREQ(e.message, expected.message);
            EXPECT_STREQ(e.sourceFile, "SysComponents/RowFilterCore/RowFilterConfig");
        }
    }

    // Owns the formats that the tests hand around as plain pointers. Declare it before the Config,
    // so that it is destroyed after the graph that was built with them.
    struct Formats {
        vt::FormatPtr grey8 = vt::makeFormat(VLE_DIB_MODE_GREY, 8);
        vt::FormatPtr grey16 = vt::makeFormat(VLE_DIB_MODE_GREY, 16);
        vt::FormatPtr rgb8 = vt::makeFormat(VLE_DIB_MODE_RGB, 8);
    };

    TEST(RowFilterConfigTest, IdsCountFromOneAndResetFreesEverything)
    {
        Formats f;
        // Taken after the formats are made, so that only what the graph allocates counts.
        const uint64_t before = vt::managedBytes();
        Config config;
        for (uint32_t expected : { 1u, 2u, 3u })
            EXPECT_EQ(addUnit(config, { f.grey8 }, { f.grey8 }), expected);
        config.connect(kRoot, 0, 1, 0);
        config.connect(1, 0, 2, 0);
        config.connect(2, 0, kOutlet, 0);
        // Execution mode is on when reset is called, which shows that reset works in that mode and
        // also leaves it.
        config.setExecutionMode(true);

        config.reset();
        EXPECT_FALSE(config.isExecutionMode());
        EXPECT_TRUE(config.getPCUs().empty());
        EXPECT_EQ(config.getRoot().getOutputCount(), 0u);
        EXPECT_EQ(config.getOutlet().getConnectedInputs(), 0u);
        EXPECT_EQ(vt::managedBytes(), before);
        // The id counter starts again too: the next unit is 1, not 4.
        EXPECT_EQ(addUnit(config, { f.grey8 }, { f.grey8 }), 1u);
    }

    TEST(RowFilterConfigTest, HoldsAtMost2048Nodes)
    {
        Config config;
        uint32_t id = 0;
        // A null context is accepted here, which keeps the loop cheap. Ids start at 1, so the last
        // one equals the number of units.
        for (uint32_t i = 0; i < Config::_kMaxPCUs; ++i)
            config.addPCU(VL_MemAlloc<AnyFunctor>(1), nullptr, id);
        EXPECT_EQ(id, 2048u);
        // Measured with the graph full but before the extra descriptor exists, so freeing that
        // descriptor must lead back to exactly this value.
        const uint64_t before = vt::managedBytes();
        RowFilterDescriptor* refused = VL_MemAlloc<AnyFunctor>(1);
        expectRefusal([&] { config.addPCU(refused, nullptr, id); },
            { 124, VLE_TOO_MANY_UNITS,
                "Failed to add row filter descriptor to configuration: too much descriptors." });
        EXPECT_EQ(config.getPCUs().size(), 2048u);
        VL_MemFree(refused); // still the caller's
        EXPECT_EQ(vt::managedBytes(), before);
    }

    TEST(RowFilterConfigTest, AddRefusesNullDescriptorsAndChangesInExecutionMode)
    {
        Formats f;
        Config config;
        uint32_t id = 0;
        // Execution mode is still off here, so the null descriptor is the only reason to refuse.
        expectRefusal([&] { config.addPCU(nullptr, nullptr, id); },
            { 120, VLE_BAD_ARGUMENT,
                "Failed to add row filter descriptor to configuration: invalid parameter." });
        config.setExecutionMode(true);
        RowFilterDescriptor* descriptor = VL_MemAlloc<AnyFunctor>(1);
        RowFilterContext* context = contextFor({ f.grey8 }, { f.grey8 });
        expectRefusal([&] { config.addPCU(descriptor, context, id); },
            { 116, VLE_NOT_READY,
                "Failed to add row filter descriptor to configuration: execution mode is on." });
        EXPECT_TRUE(config.getPCUs().empty());
        // The refusal comes before the context is tied to a unit. Both objects therefore still
        // belong to the test, which frees them below.
        EXPECT_EQ(context->getUnit(), nullptr);
        VL_MemFree(descriptor);
        VL_MemFree(context);
    }

    TEST(RowFilterConfigTest, AUnitHoldsOneDCUPerOutputOfItsSpecification)
    {
        Formats f;
        Config config;
        const uint32_t id = addUnit(config, { f.grey8, f.grey8, f.rgb8 }, { f.rgb8, f.grey16 });
        Config::__PCU& unit = *config.getPCU(id);
        EXPECT_EQ(unit.getType(), Config::PCU_NODE);
        EXPECT_EQ(unit.getInputCount(), 3u);
        ASSERT_EQ(unit.getOutputCount(), 2u);
        EXPECT_TRUE(unit.getOutDCU(0)->getFormat()->equals(*f.rgb8, false));
        EXPECT_TRUE(unit.getOutDCU(1)->getFormat()->equals(*f.grey16, false));
        EXPECT_EQ(unit.getOutDCU(0)->getOwner(), &unit);
        // The unit has outputs 0 and 1; asking for one past the end gives null and does not throw.
        EXPECT_EQ(unit.getOutDCU(2), nullptr);
        EXPECT_EQ(unit.getContext()->getUnit(), &unit);
        // The reserved ids resolve through getPCU like ordinary ones, although getPCUs lists only
        // added units.
        EXPECT_EQ(config.getPCU(Config::kRootId)->getType(), Config::PCU_ROOT);
        EXPECT_EQ(config.getPCU(Config::kOutletId)->getType(), Config::PCU_OUTLET);
        // An id that was never handed out gives null.
        EXPECT_EQ(config.getPCU(id + 1), nullptr);
    }

    TEST(RowFilterConfigTest, ConnectRefusalsChangeNothing)
    {
        const char* invalidId = "Failed to connect two row filters: invalid descriptor ID.";
        const char* invalidState = "Failed to connect two row filters: invalid state.";
        const char* setupFailed = "Failed to setup connection between two row filters.";
        const char* rootOrOutlet = "Attempt to connect a row filter to root or outlet failed.";
        struct Case {
            const char* name;
            int srcId, srcOut, dstId, dstIn;
            Refusal expected;
            // Defaults to off, so only the first row has to set it.
            bool executionMode = false;
        };
        // Units: 1 grey 8 -> grey 8, 2 grey 16 -> grey 16, 3 without context, 4 grey 8 -> grey 8.
        const Case cases[] = {
            { "execution mode", kRoot, 0, 1, 0,
                { 214, VLE_NOT_READY,
                    "Attempt to connect two row filters when execution mode is on." },
                true },
            { "to itself", 1, 0, 1, 0,
                { 220, VLE_BAD_ARGUMENT, "Attempt to connect a row filter to itself." } },
            { "root to outlet", kRoot, 0, kOutlet, 0, { 230, VLE_BAD_ARGUMENT, rootOrOutlet } },
            { "from the outlet", kOutlet, 0, 1, 0, { 230, VLE_BAD_ARGUMENT, rootOrOutlet } },
            { "to the root", 1, 0, kRoot, 0, { 230, VLE_BAD_ARGUMENT, rootOrOutlet } },
            { "input slot -1", kRoot, 0, 1, -1, { 304, VLE_BAD_ARGUMENT, setupFailed } },
            { "input slot 32", 1, 0, kOutlet, 32, { 304, VLE_BAD_ARGUMENT, setupFailed } },
            { "output slot 32", kRoot, 32, 1, 0, { 304, VLE_BAD_ARGUMENT, setupFailed } },
            { "root to unknown id", kRoot, 0, 9, 0, { 240, VLE_BAD_ARGUMENT, invalidId } },
            { "root to unit without context", kRoot, 0, 3, 0,
                { 244, VLE_NOT_READY, invalidState } },
            { "root to missing input", kRoot, 0, 1, 1,
                { 256, VLE_NOT_READY,
                    "Failed to connect two row filters: data specification error." } },
            { "root output 1 before 0", kRoot, 1, 1, 0,
                { 262, VLE_BAD_ARGUMENT,
                    "Failed to connect two row filters: output DCU generation error." } },
            { "unknown id to outlet", 9, 0, kOutlet, 0, { 271, VLE_BAD_ARGUMENT, invalidId } },
            { "unit without context to outlet", 3, 0, kOutlet, 0,
                { 275, VLE_NOT_READY, invalidState } },
            { "node to unknown id", 1, 0, 9, 0, { 289, VLE_BAD_ARGUMENT, invalidId } },
            { "node to unit without context", 1, 0, 3, 0, { 297, VLE_BAD_ARGUMENT, invalidId } },
            { "8 bits into 16 bits", 1, 0, 2, 0, { 304, VLE_BAD_ARGUMENT, setupFailed } },
            { "missing source output", 1, 1, 4, 0, { 304, VLE_BAD_ARGUMENT, setupFailed } },
        };
        Formats f;
        // Each row gets a new graph, so a connection wrongly made by one row cannot influence the
        // next. Ids 1 to 4 exist, which makes 9 an unknown id.
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            Config config;
            addUnit(config, { f.grey8 }, { f.grey8 });
            addUnit(config, { f.grey16 }, { f.grey16 });
            uint32_t id = 0;
            // Becomes unit 3, the one without a context that several rows aim at.
            config.addPCU(VL_MemAlloc<AnyFunctor>(1), nullptr, id);
            addUnit(config, { f.grey8 }, { f.grey8 });
            // Has to follow the additions, since addPCU refuses to work in execution mode.
            config.setExecutionMode(c.executionMode);

            expectRefusal([&] { config.connect(c.srcId, c.srcOut, c.dstId, c.dstIn); }, c.expected);
            EXPECT_EQ(config.getPCUs().size(), 4u);
            // Root outputs come into being while connecting, so a refused call must not leave a
            // new one behind.
            EXPECT_EQ(config.getRoot().getOutputCount(), 0u);
            EXPECT_EQ(config.getOutlet().getConnectedInputs(), 0u);
            for (const auto& entry : config.getPCUs())
                EXPECT_EQ(entry.second->getConnectedInputs(), 0u);
        }
    }

    TEST(RowFilterConfigTest, ConnectionsCountTheirReaders)
    {
        Formats f;
        Config config;
        for (int i = 0; i < 3; ++i)
            addUnit(config, { f.grey8 }, { f.grey8 });
        // The count of an output is the number of inputs reading it, so it must fall when a reader
        // moves to another source as well as rise when one is added.
        Config::__DCU* out1 = config.getPCU(1)->getOutDCU(0);
        Config::__DCU* out2 = config.getPCU(2)->getOutDCU(0);
        Config::__PCU& third = *config.getPCU(3);

        // Root output 0 takes the format of its first reader and serves both.
        config.connect(kRoot, 0, 1, 0);
        config.connect(kRoot, 0, 2, 0);
        ASSERT_EQ(config.getRoot().getOutputCount(), 1u);
        EXPECT_EQ(config.getRoot().getOutDCU(0)->getRefCount(), 2);
        EXPECT_TRUE(config.getRoot().getOutDCU(0)->getFormat()->equals(*f.grey8, false));

        // A node input connected again changes its source.
        config.connect(1, 0, 3, 0);
        EXPECT_EQ(third.getInDCU(0), out1);
        config.connect(2, 0, 3, 0);
        EXPECT_EQ(third.getInDCU(0), out2);
        EXPECT_EQ(out1->getRefCount(), 0);
        EXPECT_EQ(out2->getRefCount(), 1);
        // Replacing the source is not a second connection: slot 0 is still the one input in use.
        EXPECT_EQ(third.getConnectedInputs(), 1u);

        // The outlet refuses a second source for one input.
        config.connect(3, 0, kOutlet, 0);
        expectRefusal([&] { config.connect(1, 0, kOutlet, 0); },
            { 279, VLE_NOT_READY,
                "Failed to connect two row filters: input DCU unit already connected." });
        EXPECT_EQ(config.getOutlet().getInDCU(0), third.getOutDCU(0));
        // The refused call must not have counted the outlet as a reader of unit 1.
        EXPECT_EQ(out1->getRefCount(), 0);
    }

    TEST(RowFilterConfigTest, DCUHandsOutPooledCursorsOverItsBitmap)
    {
        Formats f;
        Config config;
        Config::__DCU& dcu
            = *config.getPCU(addUnit(config, { f.grey8 }, { f.grey8 }))->getOutDCU(0);
        // Without a bitmap both lookups give null, so callers have to set one first.
        EXPECT_EQ(dcu.getRowAddress(0, 0), nullptr);
        EXPECT_EQ(dcu.getPixel(0, 0), nullptr);
        VLS_RANGE& range = dcu.rowRange(0);
        // Both ends are inclusive, so 0 to -1 is the empty range: -1 - 0 + 1 = 0 rows.
        EXPECT_EQ(range.first, 0);
        EXPECT_EQ(range.last, -1);

        dcu.setBitmap(VL_CreateDIB(Size(4, 2), f.grey8, nullptr, nullptr, 0, true));
        // The row comes first: (1, 2) is row 1, column 2, inside a bitmap 4 wide and 2 high.
        const uint8_t* address = dcu.getBitmap()->pixelAddress(1, 2);
        EXPECT_EQ(dcu.getRowAddress(1, 2), address);
        Pixel* first = dcu.getPixel(1, 2);
        Pixel* second = dcu.getPixel(1, 2);
        ASSERT_NE(first, nullptr);
        // Two requests for the same place give two separate cursors, so moving one does not move
        // the other.
        EXPECT_NE(second, first);
        EXPECT_EQ(first->getData(), address);
        dcu.resetPixelPool();
        // After the reset the pool hands out the same objects again. The old pointer now refers to
        // pixel (0, 0) instead of (1, 2), so cursors must not be kept across a reset.
        EXPECT_EQ(dcu.getPixel(0, 0), first);
        EXPECT_EQ(first->getData(), dcu.getBitmap()->pixelAddress(0, 0));
    }

    // The parent gets a scale factor and a preview flag that a test can recognise again in the
    // contexts made from it.
    struct AddFilterTest : testing::Test {
        AddFilterTest()
        {
            vt::registerTestFilters();
            // The constructor runs for each test, but a function-local static is initialised once
            // per process, so the filter is registered a single time. The comma expression only
            // supplies a value to store.
            static const bool pair = (VL_RegisterNewRowFilter<RF_TestPair>(), true);
            (void)pair;
            EXPECT_EQ(VLE_SUCCESS, parent.setScaleFactor(2.0));
            parent.setPreviewMode(true);
        }
        Formats f;
        RowFilterContext parent;
        Config config;
    };

    TEST_F(AddFilterTest, MakesAConnectedUnitFromTheParentContext)
    {
        using SettingsPtr = SysCompAutoPtr<Settings>;
        SettingsPtr settings(VL_CreateSettings());
        EXPECT_EQ(VLE_SUCCESS, settings->addParameter(0, "Aperture", VL_MakeParameter(4)));
        for (bool keepScale : { false, true }) {
            SCOPED_TRACE(keepScale);
            // Empties the graph between the passes, so that both get id 1 and root output 0 is
            // made anew.
            config.reset();
            const uint32_t id = config.addFilter(
                parent, "Test Box3", settings, f.grey8, f.grey8, Config::kRootId, keepScale);
            EXPECT_EQ(id, 1u);
            const RowFilterContext& context = *config.getPCU(id)->getContext();
            // With keepScale set the new context works at 1.0 and does not take the parent's 2.0;
            // the preview flag is passed on either way.
            EXPECT_EQ(context.getScaleFactor(), keepScale ? 1.0 : 2.0);
            EXPECT_TRUE(context.getPreviewMode());
            // The context refers to the very same settings object, not to a copy.
            EXPECT_EQ(context.getSettings(), static_cast<const Settings*>(settings));
            EXPECT_EQ(context.getAperture(), keepScale ? 5 : 9); // 4 (x 2), made odd
            EXPECT_EQ(config.getPCU(id)->getInDCU(0), config.getRoot().getOutDCU(0));
        }
    }

    TEST_F(AddFilterTest, FreesWhatItMadeWhenAStepFails)
    {
        const uint64_t before = vt::managedBytes();
        struct Case {
            const char* name;
            const char* filter;
            const PixelFormat* format;
            bool executionMode;
            VLE_ERROR_CODE expected;
        };
        // The rows fail at successive stages: finding the filter by name, finding a descriptor for
        // the formats, and adding the finished unit to the graph. The later the failure, the more
        // has to be freed.
        const Case cases[] = {
            { "unknown filter", "Test Nothing", f.grey8, false, VLE_FILTER_NOT_FOUND },
            { "no variant accepts", "Test Box3", f.rgb8, false, VLE_DESCRIPTOR_POOL_ERROR },
            { "graph in execution mode", "Test Box3", f.grey8, true, VLE_NOT_READY },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            config.setExecutionMode(c.executionMode);
            try {
                config.addFilter(
                    parent, c.filter, nullptr, c.format, c.format, Config::kRootId, false);
                ADD_FAILURE() << "no exception";
            } catch (const VLSysException& e) {
                EXPECT_EQ(e.code, c.expected);
            }
            EXPECT_TRUE(config.getPCUs().empty());
            EXPECT_EQ(vt::managedBytes(), before);
        }
        // The last row left execution mode on, which would make the next call fail for the wrong
        // reason.
        config.setExecutionMode(false);

        // A failing connection leaves the unit in the graph, unconnected.
        EXPECT_THROW(config.addFilter(parent, "Test Box3", nullptr, f.grey8, f.grey8, 9, false),
            VLSysException);
        ASSERT_EQ(config.getPCUs().size(), 1u);
        // The unit has id 1, so the failed attempts above used up no ids.
        EXPECT_EQ(config.getPCU(1)->getConnectedInputs(), 0u);
    }

    TEST_F(AddFilterTest, SeveralInputsConnectToTheirSourcesInOrder)
    {
        const uint32_t a = config.addFilter(
            parent, "Test Box3", nullptr, f.grey8, f.grey8, Config::kRootId, false);
        const uint32_t b = config.addFilter(
            parent, "Test Box3", nullptr, f.grey8, f.grey8, Config::kRootId, false);
        // The sources are given as b, a on purpose: in creation order, a mix-up of the inputs
        // would go unnoticed.
        const uint32_t pair = config.addFilter2(
            parent, "Test Pair", nullptr, f.grey8, f.grey8, f.rgb8, { b, a }, false);
        // The third format is RGB because the third source is the pair unit, whose output is RGB;
        // a connection needs matching formats.
        const PixelFormat* three[] = { f.grey8, f.grey8, f.rgb8 };
        const uint32_t sources[] = { a, b, pair };
        const uint32_t triple
            = config.addFilterN(parent, "Test Pair", nullptr, 3, three, f.grey16, sources, false);

        const Config::__PCU& p = *config.getPCU(pair);
        EXPECT_EQ(p.getInDCU(0), config.getPCU(b)->getOutDCU(0));
        EXPECT_EQ(p.getInDCU(1), config.getPCU(a)->getOutDCU(0));
        EXPECT_TRUE(p.getOutDCU(0)->getFormat()->equals(*f.rgb8, false));
        const Config::__PCU& t = *config.getPCU(triple);
        EXPECT_EQ(t.getConnectedInputs(), 3u);
        EXPECT_EQ(t.getInDCU(2), p.getOutDCU(0));
        // Read by input 1 of the pair and input 0 of the triple.
        EXPECT_EQ(config.getPCU(a)->getOutDCU(0)->getRefCount(), 2);

        // An input count of zero is refused, even with valid arrays.
        EXPECT_THROW(
            config.addFilterN(parent, "Test Pair", nullptr, 0, three, f.grey8, sources, false),
            VLSysException);
    }

} // namespace
} // namespace VL
