// The shared render cache: entries by image size shared by their holders, the context's hold
// on its entry, and renders that convert a cached buffer instead of rasterising it again.

#include "OndrixRenderCache.h"

#include "OndrixCmdContext.h"
#include "OndrixTestSupport_p.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>

namespace VL {
namespace ondrix_render_cache_test {

    using Test::BoundImages;
    using Test::editParams;
    using Test::pixelBytes;
    using Test::runCommand;
    using Test::ScriptedWatch;

    // The image height and the row count of a rasterisation at quality 0 differ on purpose: the
    // range a run reports, 24 or 191, tells whether it converted a cached buffer or rasterised it.
    constexpr int kW = 40;
    constexpr int kH = 24;
    constexpr int32_t kRowsQ0 = 191;

    // Follows the reference count through acquire and release. A second acquire of the same size
    // returns the same entry and raises its count to 2.
    TEST(OndrixRenderCacheTest, SharesOneCountedEntryPerSize)
    {
        RenderCacheHold a = acquireRenderCache(Size(10, 8));
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->buffer.width(), 10);
        EXPECT_EQ(a->buffer.height(), 8);
        EXPECT_FALSE(a->state.valid);
        EXPECT_EQ(renderCacheReferences(a.get()), 1);

        RenderCacheHold again = acquireRenderCache(Size(10, 8));
        EXPECT_EQ(again, a);
        EXPECT_EQ(renderCacheReferences(a.get()), 2);
        // The same 80 pixels turned round get an entry of their own, so width and height both
        // count, not the area.
        RenderCacheHold turned = acquireRenderCache(Size(8, 10));
        ASSERT_NE(turned, nullptr);
        EXPECT_NE(turned, a);
        EXPECT_EQ(renderCacheReferences(turned.get()), 1);

        again.reset();
        EXPECT_EQ(renderCacheReferences(a.get()), 1);
        // Kept as an address to ask about. After the reset the entry is gone and the pointer must
        // not be dereferenced; renderCacheReferences() answers 0 for it.
        const RenderCacheEntry* gone = a.get();
        a.reset();
        EXPECT_EQ(renderCacheReferences(gone), 0) << "the last reference removes the entry";
        turned.reset();

        RenderCacheHold fresh = acquireRenderCache(Size(10, 8));
        ASSERT_NE(fresh, nullptr);
        EXPECT_FALSE(fresh->state.valid) << "a new entry after the old one went";
    }

    TEST(OndrixRenderCacheTest, EntryLivesUntilItsLastHolderLetsGo)
    {
        // Three holders let go in every order, each one twice: a context that stops caching
        // and updates again, a context that is destroyed, and a hold of the cache's own.
        // Until the last one goes, the entry is listed and used through the remaining holds
        // (AddressSanitizer reports an entry freed early or twice); then its size starts
        // afresh.
        const Size size(kW, kH);
        // Sorted to begin with, because next_permutation() runs from the lowest order to the
        // highest and then returns false. That gives all six orders.
        std::array<int, 3> order { 0, 1, 2 };
        do {
            SCOPED_TRACE(testing::Message() << order[0] << order[1] << order[2]);
            OndrixCmdContext stopping;
            BoundImages stoppingImages(stopping, kW, kH);
            // Held by pointers so that this context can be destroyed at its turn, in the middle of
            // the loop.
            auto destroyed = std::make_unique<OndrixCmdContext>();
            auto destroyedImages = std::make_unique<BoundImages>(*destroyed, kW, kH);
            for (OndrixCmdContext* context : { &stopping, destroyed.get() }) {
                // Switching caching on is followed by an update, which is the step that takes the
                // hold on the entry for the input's size.
                context->setCaching(true);
                EXPECT_EQ(VLE_SUCCESS, context->update());
            }
            RenderCacheHold own = acquireRenderCache(size);
            RenderCacheEntry* entry = stopping.renderCacheEntry();
            ASSERT_NE(entry, nullptr);
            ASSERT_EQ(destroyed->renderCacheEntry(), entry);
            ASSERT_EQ(own.get(), entry);
            // Two contexts and the test's own hold.
            EXPECT_EQ(renderCacheReferences(entry), 3);
            // Serves as a mark: a new entry starts out invalid, so finding this flag set later
            // proves that the old entry is still the one listed.
            entry->state.valid = true;

            const std::function<void()> letGo[] = {
                [&] {
                    stopping.setCaching(false);
                    // The first update gives the hold back. The second must not give it back
                    // again, or the count would drop below what the other holders account for.
                    EXPECT_EQ(VLE_SUCCESS, stopping.update());
                    EXPECT_EQ(VLE_SUCCESS, stopping.update());
                },
                [&] {
                    // The images were bound to this context by reference, so they go before it
                    // does.
                    destroyedImages.reset();
                    destroyed.reset();
                },
                [&] {
                    own.reset();
                    // Resetting an empty hold does nothing, so the count falls by one for the
                    // pair.
                    own.reset();
                },
            };
            for (int held = 2; held >= 0; --held) {
                // Held is the count expected after this step. It runs 2, 1, 0 while the index 2 -
                // held runs 0, 1, 2 through the order.
                letGo[order[size_t(2 - held)]]();
                EXPECT_EQ(renderCacheReferences(entry), held);
                // With no holder left the entry no longer exists, so its mutex and buffer must not
                // be touched.
                if (held == 0)
                    break;
                // The buffer belongs to every holder, so it is changed under the entry's mutex.
                // Clearing it this way leaves state.valid as it is, which the check below relies
                // on.
                entry->mutex.lock();
                entry->buffer.clear();
                entry->mutex.unlock();
                // This extra hold lasts until the end of the pass, so the count is back at held
                // before the next holder lets go.
                const RenderCacheHold again = acquireRenderCache(size);
                EXPECT_EQ(again.get(), entry) << "still listed";
                EXPECT_TRUE(again->state.valid);
            }
            // Released at the end of the loop body, so the next order starts without an entry of
            // this size.
            const RenderCacheHold fresh = acquireRenderCache(size);
            ASSERT_NE(fresh, nullptr);
            EXPECT_FALSE(fresh->state.valid) << "a new entry after the last holder let go";
        } while (std::next_permutation(order.begin(), order.end()));
    }

    // The hold follows the context's state at update(): none without caching, one for the current
    // input size with it, and a different one once the input's size changes.
    TEST(OndrixRenderCacheTest, ContextHoldsTheEntryOfItsInputSize)
    {
        OndrixCmdContext first;
        BoundImages small(first, kW, kH);
        EXPECT_EQ(first.update(), VLE_SUCCESS);
        EXPECT_EQ(first.renderCacheEntry(), nullptr) << "not caching";

        first.setCaching(true);
        EXPECT_EQ(VLE_SUCCESS, first.update());
        RenderCacheEntry* entry = first.renderCacheEntry();
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->size, Size(kW, kH));
        EXPECT_EQ(VLE_SUCCESS, first.update());
        // Updating again with the same size must not add a reference, or the entry would outlive
        // its context.
        EXPECT_EQ(renderCacheReferences(entry), 1) << "an update keeps the one reference";

        {
            OndrixCmdContext second;
            BoundImages same(second, kW, kH);
            second.setCaching(true);
            EXPECT_EQ(VLE_SUCCESS, second.update());
            EXPECT_EQ(second.renderCacheEntry(), entry);
            EXPECT_EQ(renderCacheReferences(entry), 2);
        }
        EXPECT_EQ(renderCacheReferences(entry), 1) << "the context's destructor releases";

        // Binding a larger input changes the size; the update after it swaps the old entry for one
        // of 46 x 24.
        BoundImages larger(first, kW + 6, kH);
        EXPECT_EQ(VLE_SUCCESS, first.update());
        RenderCacheEntry* other = first.renderCacheEntry();
        ASSERT_NE(other, nullptr);
        EXPECT_EQ(other->size, Size(kW + 6, kH));
        // The old entry went (its memory may hold the new one): its size starts afresh.
        RenderCacheHold probe = acquireRenderCache(Size(kW, kH));
        // A count of 1 is the probe itself. Had the context kept its old entry, the probe would
        // have joined it and made 2.
        EXPECT_EQ(renderCacheReferences(probe.get()), 1);
        probe.reset();

        first.setCaching(false);
        EXPECT_EQ(VLE_SUCCESS, first.update());
        EXPECT_EQ(first.renderCacheEntry(), nullptr);
        // The update released the last hold, so this pointer too is now just an address to look
        // up.
        EXPECT_EQ(renderCacheReferences(other), 0);
    }

    /// A caching context over a source image, at quality 0.
    struct CachingRender {
        // Context is declared before images because the images are bound to it while they are
        // constructed.
        CachingRender()
            : images(context, kW, kH)
        {
            context.setCaching(true);
            editParams(context, [](MasterParams& p) {
                p.rendering.quality = 0;
                p.rendering.intensity = 50;
                p.generator.balanceX = 0.4;
            });
        }
        /// Runs with a fresh watch; the ranges it was given.
        std::vector<int32_t> run(VLE_ERROR_CODE expected = VLE_SUCCESS, int cancelAt = -1)
        {
            // With cancelAt at -1 the runs here go through to the end; a positive value cancels at
            // that count. The recorded ranges show which kind of work the run did.
            ScriptedWatch watch(cancelAt);
            EXPECT_EQ(runCommand(context, &watch), expected);
            return watch.ranges;
        }

        OndrixCmdContext context;
        BoundImages images;
    };

    /// What an uncached render of the same parameters over the same source gives.
    std::vector<uint8_t> uncachedRender(const OndrixCmdContext& cached)
    {
        // Caching is not switched on for this context, so it takes no part in the shared entry and
        // rasterises for itself. Copying the whole record brings the quality along too.
        OndrixCmdContext context;
        BoundImages images(context, kW, kH);
        MasterParams params;
        cached.getMasterParams(params);
        context.setMasterParams(params);
        EXPECT_EQ(runCommand(context), VLE_SUCCESS);
        return pixelBytes(*images.output);
    }

    TEST(OndrixRenderCacheTest, OnlyColourChangesSkipRasterisation)
    {
        const std::vector<int32_t> rasterised { kRowsQ0 };
        const std::vector<int32_t> convertedOnly { kH };
        CachingRender r;
        // No other holder of this size is alive when the test starts, so the first run finds an
        // invalid entry and has to rasterise.
        EXPECT_EQ(r.run(), rasterised);
        EXPECT_EQ(r.run(), convertedOnly) << "same parameters";

        // The expected range: the image height for a conversion alone, the rows of cells
        // (383 at quality 1) for a rasterisation.
        struct Change {
            const char* name;
            void (*apply)(MasterParams&);
            int32_t range;
        };
        // The changes add up, as each is applied on top of those before it. Each must really alter
        // a value, since an unchanged record would convert and report 24. Quality comes last
        // because from then on a rasterisation reports 383 instead of 191.
        const Change changes[] = {
            { "curve colour",
                [](MasterParams& p) {
                    p.rendering.curveColor = TRgba<unsigned int>(20, 240, 90, 0);
                },
                kH },
            { "colour boost", [](MasterParams& p) { p.rendering.colorBoost = 0.3; }, kH },
            { "background colour and colorize",
                [](MasterParams& p) {
                    p.rendering.backgroundColor = TRgba<unsigned int>(9, 9, 60, 0);
                    p.rendering.colorizeBackground = true;
                },
                kH },
            { "transparent background",
                [](MasterParams& p) { p.rendering.transparentBackground = true; }, kH },
            { "intensity", [](MasterParams& p) { p.rendering.intensity = 80; }, kRowsQ0 },
            { "scale", [](MasterParams& p) { p.rendering.scale = 0.7; }, kRowsQ0 },
            { "proportions", [](MasterParams& p) { p.rendering.proportions = 1; }, kRowsQ0 },
            { "a curve's skew", [](MasterParams& p) { p.generator.curve2.skew = 0.5; }, kRowsQ0 },
            { "area shape", [](MasterParams& p) { p.workingArea.areaShape = 1; }, kRowsQ0 },
            { "edge fuzziness", [](MasterParams& p) { p.workingArea.edgeFuzziness = 0.2; },
                kRowsQ0 },
            { "quality", [](MasterParams& p) { p.rendering.quality = 1; }, 383 },
        };
        for (const Change& c : changes) {
            SCOPED_TRACE(c.name);
            editParams(r.context, c.apply);
            EXPECT_EQ(r.run(), std::vector<int32_t> { c.range });
            // The range shows that work was skipped; comparing with an uncached render shows that
            // skipping it left nothing stale.
            EXPECT_EQ(pixelBytes(*r.images.output), uncachedRender(r.context));
        }
    }

    // Both contexts use the same size and parameters. The first has to stay alive while the second
    // runs, because the entry goes with its last holder.
    TEST(OndrixRenderCacheTest, EqualSizedContextsShareTheBuffer)
    {
        CachingRender a;
        EXPECT_EQ(a.run(), std::vector<int32_t> { kRowsQ0 });
        CachingRender b;
        EXPECT_EQ(b.run(), std::vector<int32_t> { kH }) << "b finds what a rasterised";
        EXPECT_EQ(pixelBytes(*b.images.output), pixelBytes(*a.images.output));
    }

    // The cancel comes at step 10 of 191, before any conversion, so the output keeps its bytes.
    // The half-filled buffer must not count as valid: the next run reports 191 again and not 24.
    TEST(OndrixRenderCacheTest, CancelledRasterisationIsDoneAgain)
    {
        CachingRender r;
        const std::vector<uint8_t> before = pixelBytes(*r.images.output);
        EXPECT_EQ(r.run(VLE_CANCELLED, 10), std::vector<int32_t> { kRowsQ0 });
        EXPECT_EQ(pixelBytes(*r.images.output), before);
        EXPECT_EQ(r.run(), std::vector<int32_t> { kRowsQ0 }) << "the entry was not valid";
        EXPECT_EQ(pixelBytes(*r.images.output), uncachedRender(r.context));
    }

    TEST(OndrixRenderCacheTest, CancelledConversionAnswersCancelled)
    {
        CachingRender r;
        r.run();
        const std::vector<uint8_t> first = pixelBytes(*r.images.output);
        editParams(r.context,
            [](MasterParams& p) { p.rendering.curveColor = TRgba<unsigned int>(255, 0, 0, 0); });
        // Rendered beforehand without the cache, so the partly converted output can be compared
        // row by row.
        const std::vector<uint8_t> recoloured = uncachedRender(r.context);

        // The cancel comes with the third converted row: rows 0 to 2 are new, the rest keep
        // what the output held.
        EXPECT_EQ(r.run(VLE_CANCELLED, 3), std::vector<int32_t> { kH });
        const std::vector<uint8_t> now = pixelBytes(*r.images.output);
        // Three rows of 40 pixels at 3 bytes each, 360 of the 2880 bytes.
        const size_t split = size_t(3 * kW * 3);
        EXPECT_TRUE(std::equal(now.begin(), now.begin() + split, recoloured.begin()));
        EXPECT_TRUE(std::equal(now.begin() + split, now.end(), first.begin() + split));
        // Guards the comparisons above, which would mean little if both colours gave the same
        // picture.
        EXPECT_NE(recoloured, first);

        // A conversion reads the buffer without altering it, so cancelling one costs no new
        // rasterisation: the next run converts all 24 rows again.
        EXPECT_EQ(r.run(), std::vector<int32_t> { kH }) << "the buffer itself stayed valid";
        EXPECT_EQ(pixelBytes(*r.images.output), recoloured);
    }

} // namespace
} // namespace VL
