// The indexed steps: palette index to RGB, RGB to palette index, and index to index.
//
// An indexed pixel is one index byte, with an alpha byte after it (trailing alpha) or before
// it (leading alpha). Colours come from the palette of the indexed cursor; a colour is
// written as the index of the nearest palette entry. The script makes sure an indexed
// cursor has a palette with entries before any of these routines runs.
#include "AtomicAssistants_p.h"

#include "Palette.h"
#include "PixelFormat.h"

#include <cstdint>

namespace VL::ConversionSteps {

namespace {

    /// The index and alpha bytes of an indexed cursor's row, and its palette.
    struct IndexedRow {
        uint8_t* data;
        uint32_t step;
        uint32_t indexOffset;
        uint32_t alphaOffset;
        const PaletteEntry* entries;
        uint32_t entriesNum;
        const Palette* palette;

        explicit IndexedRow(const Pixel& cursor)
        {
            const PixelFormat& format = *cursor.getPixelFormat();
            data = static_cast<uint8_t*>(const_cast<void*>(cursor.getData()));
            const bool alpha = format.hasAlpha();
            step = alpha ? 2 : 1;
            indexOffset = alpha && !format.trailingAlpha() ? 1 : 0;
            alphaOffset = alpha ? 1 - indexOffset : 0;
            palette = cursor.getPalette();
            entries = palette->getEntries();
            entriesNum = palette->getEntriesNum();
        }

        /// The colour of an index; black for an index past the palette's entries.
        PaletteEntry colour(uint8_t index) const
        {
            return index < entriesNum ? entries[index] : PaletteEntry { 0, 0, 0, 0 };
        }
    };

    /// Nearest palette entries, remembering the last colour asked for: rows of flat colour
    /// search the palette once.
    class NearestIndex {
    public:
        explicit NearestIndex(const Palette& palette)
            : m_palette(palette)
        {
        }
        uint8_t operator()(uint8_t r, uint8_t g, uint8_t b)
        {
            const uint32_t key = uint32_t(r) << 16 | uint32_t(g) << 8 | b;
            if (key != m_key) {
                m_key = key;
                m_index = uint8_t(m_palette.nearestEntry(r, g, b));
            }
            return m_index;
        }

    private:
        const Palette& m_palette;
        uint32_t m_key = 0xFFFFFFFF;
        uint8_t m_index = 0;
    };

    template <bool Alpha> struct IndexedToRgbKernel {
        static VLE_ERROR_CODE run(const Pixel& source, Pixel& target, uint32_t count, bool move)
        {
            static constexpr TChannelList<GroupRgb, Alpha> kList;
            const IndexedRow s(source);
            const TRawRow<uint8_t, kList.kCount> d(target, kList.channels);
            const uint8_t* sp = s.data;
            uint8_t* dp = d.data;
            for (uint32_t p = 0; p < count; ++p, sp += s.step, dp += d.step) {
                const PaletteEntry e = s.colour(sp[s.indexOffset]);
                const uint8_t alpha = sp[s.alphaOffset];
                dp[d.offsets[0]] = e.red;
                dp[d.offsets[1]] = e.green;
                dp[d.offsets[2]] = e.blue;
                if constexpr (Alpha)
                    dp[d.offsets[3]] = alpha;
            }
            finishRow(source, s, target, d, count, move);
            return VLE_SUCCESS;
        }
    };

    template <bool Alpha> struct RgbToIndexedKernel {
        static VLE_ERROR_CODE run(const Pixel& source, Pixel& target, uint32_t count, bool move)
        {
            static constexpr TChannelList<GroupRgb, Alpha> kList;
            const TRawRow<uint8_t, kList.kCount> s(source, kList.channels);
            const IndexedRow d(target);
            NearestIndex nearest(*d.palette);
            const uint8_t* sp = s.data;
            uint8_t* dp = d.data;
            for (uint32_t p = 0; p < count; ++p, sp += s.step, dp += d.step) {
                const uint8_t alpha = Alpha ? sp[s.offsets[3]] : 0;
                dp[d.indexOffset] = nearest(sp[s.offsets[0]], sp[s.offsets[1]], sp[s.offsets[2]]);
                if constexpr (Alpha)
                    dp[d.alphaOffset] = alpha;
            }
            finishRow(source, s, target, d, count, move);
            return VLE_SUCCESS;
        }
    };

    template <bool Alpha> struct IndexedToIndexedKernel {
        static VLE_ERROR_CODE run(const Pixel& source, Pixel& target, uint32_t count, bool move)
        {
            const IndexedRow s(source);
            const IndexedRow d(target);
            // Each source index is looked up in the target palette once per call.
            uint16_t map[256];
            for (uint16_t& m : map)
                m = 0xFFFF;
            const uint8_t* sp = s.data;
            uint8_t* dp = d.data;
            for (uint32_t p = 0; p < count; ++p, sp += s.step, dp += d.step) {
                const uint8_t index = sp[s.indexOffset];
                const uint8_t alpha = sp[s.alphaOffset];
                if (map[index] == 0xFFFF) {
                    const PaletteEntry e = s.colour(index);
                    map[index] = uint16_t(d.palette->nearestEntry(e.red, e.green, e.blue) & 0xFF);
                }
                dp[d.indexOffset] = uint8_t(map[index]);
                if constexpr (Alpha)
                    dp[d.alphaOffset] = alpha;
            }
            finishRow(source, s, target, d, count, move);
            return VLE_SUCCESS;
        }
    };

    template <template <bool> class K>
    void assignFor(bool alpha, PixelStepFn& pixelFn, RowStepFn& rowFn)
    {
        if (alpha)
            assignSteps<K<true>>(pixelFn, rowFn);
        else
            assignSteps<K<false>>(pixelFn, rowFn);
    }

    class AtomicAssistant_Indexed final : public Assistant {
    public:
        uint32_t handledSteps() const override
        {
            return VLE_CS_INDEXED_TO_INDEXED | VLE_CS_INDEXED_TO_DIRECT | VLE_CS_DIRECT_TO_INDEXED;
        }

        bool planStep(const PixelFormat& from, const PixelFormat& to, PixelStepFn& pixelFn,
            RowStepFn& rowFn) const override
        {
            pixelFn = nullptr;
            rowFn = nullptr;
            const bool fromIndexed = from.mode() == VLE_DIB_MODE_INDEXED;
            const bool toIndexed = to.mode() == VLE_DIB_MODE_INDEXED;
            if (!fromIndexed && !toIndexed)
                return false;
            // Indexed pixels and their RGB side are 8-bit; the script never asks otherwise.
            if (from.bitDepth() != 8 || to.bitDepth() != 8)
                return false;
            const bool alpha = from.hasAlpha() && to.hasAlpha();
            if (!fromIndexed) {
                if (!isRgb(from.mode()))
                    return false;
                assignFor<RgbToIndexedKernel>(alpha, pixelFn, rowFn);
            } else if (toIndexed) {
                assignFor<IndexedToIndexedKernel>(alpha, pixelFn, rowFn);
            } else if (isRgb(to.mode())) {
                assignFor<IndexedToRgbKernel>(alpha, pixelFn, rowFn);
            }
            // Indexed to another direct mode goes through RGB: nothing here.
            return true;
        }

        bool isAlphaAssistant() const override { return false; }
    };

} // namespace

const Assistant& indexedAssistant()
{
    static const AtomicAssistant_Indexed assistant;
    return assistant;
}

} // namespace VL::ConversionSteps
