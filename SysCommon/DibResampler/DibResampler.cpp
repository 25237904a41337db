/*
 * Validates a scaling job, works out its geometry and scales, then hands it to one of three
 * kernels or to a plain bitmap copy; the nearest-neighbour kernel is here too. A run holds the
 * job's mutex from the area defaults to the last pixel, and passes a ResampleRun that carries the
 * areas, scales and pixel accessors. All argument checks come before the kernel is chosen, so a
 * rejected job has written nothing. Separately, a process-wide, reference-counted product table is
 * kept under its own lock and handed out through resamplerMulTable.
 */
#include "DibResampler.h"

#include "DIBitmap.h"
#include "DibResampler_p.h"
#include "MutexLocker.h"
#include "PixelFormat.h"
#include "VLErrors.h"
#include "VLMemAlloc.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <new>
#include <utility>

namespace VL {

namespace {

    // ---- Product table -----------------------------------------------------------------

    constexpr int kTableSide = 257;

    /// The process-wide table. The reference count changes under its own lock, because
    /// the module takes its reference on first use, from whichever thread runs first.
    struct MulTable {
        // Guards the three members below; acquire and release hold it for their whole body, so
        // building and freeing cannot overlap.
        std::mutex lock;
        int32_t* block = nullptr;
        const int32_t* rows[kTableSide] = {};
        int references = 0;
    };

    MulTable& mulTable()
    {
        static MulTable table;
        return table;
    }

    /// The module's own reference, taken on first use and given back at exit. The
    /// application object is built before it (the table's memory comes from the
    /// application's memory manager), so it is destroyed after it.
    struct ModuleReference {
        ModuleReference()
        {
            // This call constructs the static inside mulTable() before this constructor ends.
            // Statics are destroyed in reverse order, so the table object still exists when the
            // destructor releases it. Factor 0 is in range, so a null row can only mean that the
            // table was not made.
            const int32_t* row = nullptr;
            VL_AcquireMulTable(row, 0);
            held = row != nullptr;
        }
        ~ModuleReference()
        {
            // Without this test, a failed acquire would be followed by a release that takes away
            // somebody else's reference.
            if (held)
                VL_ReleaseMulTable();
        }
        bool held = false;
    };

    // ---- Argument checks ---------------------------------------------------------------

    [[noreturn]] void fail(const char* message, int32_t line)
    {
        VL_Throw(VLE_BAD_ARGUMENT, message, __FILE__, line);
    }

    Rect normalized(const Rect& r)
    {
        return Rect(std::min(r.left(), r.right()), std::min(r.top(), r.bottom()),
            std::max(r.left(), r.right()), std::max(r.top(), r.bottom()));
    }

    bool insideView(const Rect& r, int32_t width, int32_t height)
    {
        // Right and bottom are exclusive: in a view 10 wide, 0..10 passes and 0..11 fails. Empty
        // rectangles fail too, so the later divisions by the destination's width and height never
        // meet zero.
        return r.left() < r.right() && r.top() < r.bottom() && r.left() >= 0 && r.top() >= 0
            && r.right() <= width && r.bottom() <= height;
    }

    // Comparisons with NaN are false, so an area with a NaN edge can count as non-empty here; the
    // isfinite test in resample catches it.
    bool isEmpty(const RectR& r) { return r.left() >= r.right() || r.top() >= r.bottom(); }

    const uint8_t* sourceAddress(const void* owner, int32_t row, int32_t column)
    {
        return static_cast<const DIBitmap*>(owner)->pixelAddress(row, column);
    }

    uint8_t* destinationAddress(const void* owner, int32_t row, int32_t column)
    {
        // Both accessors take a const owner so that they fit the same kind of pointer pair.
        // Casting const away is valid because resample received this bitmap as a non-const
        // reference.
        return static_cast<DIBitmap*>(const_cast<void*>(owner))->pixelAddress(row, column);
    }

    // ---- Nearest neighbour ---------------------------------------------------------------

    template <int B>
    void copyPixels(uint8_t* out, const uint8_t* row, const int32_t* offsets, int32_t width)
    {
        // Offsets are in bytes from column 0 of the source row. B is a compile-time constant, so
        // the compiler can replace each memcpy with a few moves.
        for (int32_t i = 0; i < width; ++i, out += B)
            std::memcpy(out, row + offsets[i], B);
    }

    void copyPixels(
        uint8_t* out, const uint8_t* row, const int32_t* offsets, int32_t width, int32_t bytes)
    {
        switch (bytes) {
        case 1:
            return copyPixels<1>(out, row, offsets, width);
        case 2:
            return copyPixels<2>(out, row, offsets, width);
        case 3:
            return copyPixels<3>(out, row, offsets, width);
        case 4:
            return copyPixels<4>(out, row, offsets, width);
        case 6:
            return copyPixels<6>(out, row, offsets, width);
        case 8:
            return copyPixels<8>(out, row, offsets, width);
        default:
            // Takes the remaining pixel sizes, such as 5 bytes for five 8-bit channels, with a
            // length known only at run time.
            for (int32_t i = 0; i < width; ++i, out += bytes)
                std::memcpy(out, row + offsets[i], static_cast<size_t>(bytes));
        }
    }

} // namespace

// ---- Product table -------------------------------------------------------------------------

void VL_AcquireMulTable(const int32_t*& holder, int factor)
{
    MulTable& table = mulTable();
    std::lock_guard<std::mutex> lock(table.lock);
    if (table.references <= 0) {
        int32_t* block = VL_MemAlloc<int32_t>(kTableSide * kTableSide);
        if (block == nullptr) {
            holder = nullptr;
            return;
        }
        // Each row by repeated addition of its factor.
        for (int i = 0; i < kTableSide; ++i) {
            int32_t* row = block + i * kTableSide;
            row[0] = 0;
            // Row 3 becomes 0, 3, 6 and so on up to 768. The largest entry, 256 x 256 = 65536,
            // fits easily.
            for (int j = 0; j + 1 < kTableSide; ++j)
                row[j + 1] = row[j] + i;
            table.rows[i] = row;
        }
        table.block = block;
    }
    // Counted only once the table exists, so a failed or throwing allocation leaves the count as
    // it was and the next acquire tries again.
    ++table.references;
    holder = factor >= 0 && factor < kTableSide ? table.rows[factor] : nullptr;
}

void VL_ReleaseMulTable()
{
    MulTable& table = mulTable();
    std::lock_guard<std::mutex> lock(table.lock);
    if (table.references <= 0)
        return;
    if (--table.references > 0)
        return;
    // Row pointers handed out earlier dangle from here on, so a holder must stop using its row
    // before it gives its reference back.
    VL_MemFree(table.block);
    table.block = nullptr;
    std::fill(std::begin(table.rows), std::end(table.rows), nullptr);
}

const int32_t* const* resamplerMulTable()
{
    // Initialised once, even when several threads arrive together. If the acquire yields null,
    // every later call returns null as well; if it throws, the next call tries again.
    static ModuleReference reference;
    return reference.held ? mulTable().rows : nullptr;
}

// ---- The job ---------------------------------------------------------------------------------

DibResampler::DibResampler() = default;

DibResampler::~DibResampler() = default;

void DibResampler::setup(
    const RectR& sourceArea, const Rect& destinationArea, int method, int sparseSamples)
{
    m_sourceArea = sourceArea;
    m_destinationArea = destinationArea;
    m_method = method;
    m_sparseSamples = sparseSamples;
}

void DibResampler::setupFromStructs(
    const VLS_RRECT& sourceArea, const VLS_RECT& destinationArea, int method, int sparseSamples)
{
    setup(RectR(sourceArea), Rect(destinationArea), method, sparseSamples);
}

uint8_t* DibResampler::workBuffer(size_t bytes)
{
    // The caller (a run) holds the job's mutex.
    if (m_bufferSize < bytes) {
        // The old block is replaced only after the new one is obtained, so a failure leaves buffer
        // and size matching. Contents are not carried over, and growth invalidates the pointer
        // from an earlier request.
        uint8_t* grown = new (std::nothrow) uint8_t[bytes + 5];
        if (grown == nullptr)
            VL_Throw(VLE_ALLOC_ERROR, "Memory allocation error.", __FILE__, 174);
        m_buffer.reset(grown);
        m_bufferSize = bytes + 5;
    }
    return m_buffer.get();
}

void DibResampler::resample(const DIBitmap& source, DIBitmap& destination)
{
    if (m_method < 0 || m_method > 6)
        return;
    // The whole run holds the lock: a second run of the same job on another thread would
    // otherwise grow the work buffer under the first one's feet.
    MutexLocker locker(m_mutex);

    // An empty area stands for the whole view, in the view's own coordinates.
    if (isEmpty(m_sourceArea))
        m_sourceArea = RectR(0, 0, source.width(), source.height());
    // The whole view is stored in the job, as for the source, so the getters report it afterwards
    // and later runs keep it until setup is called again.
    if (m_destinationArea.left() >= m_destinationArea.right()
        || m_destinationArea.top() >= m_destinationArea.bottom())
        m_destinationArea = Rect(0, 0, destination.width(), destination.height());

    if (!source.isValid() || !destination.isValid())
        fail("Resampling error: invalid dib.", 137);
    const PixelFormat* inFormat = source.getPixelFormat();
    const PixelFormat* outFormat = destination.getPixelFormat();
    // Channels are copied by position, so both sides must agree on their layout's size,
    // not only on bits per pixel.
    if (inFormat == nullptr || outFormat == nullptr || inFormat->bitsPP() != outFormat->bitsPP()
        || inFormat->bitDepth() != outFormat->bitDepth()
        || inFormat->planesNum() != outFormat->planesNum())
        fail("Resampling error: incompatible input/output formats.", 143);
    if (inFormat->bitDepth() != 8 && inFormat->bitDepth() != 16)
        fail("Resampling error: unsupported bit depth.", 146);

    const RectR& area = m_sourceArea;
    // Must precede the rounding to integers: converting NaN or infinity to an integer is
    // undefined.
    if (!std::isfinite(area.left()) || !std::isfinite(area.top()) || !std::isfinite(area.right())
        || !std::isfinite(area.bottom()))
        fail("Resampling error: invalid source resampling area.", 154);
    RectR shrunk = area;
    // Pulls each edge in slightly, so that a right edge of 10.0000005, left by rounding errors,
    // does not claim an eleventh column and fail the bounds check in a view 10 wide.
    shrunk.inflate(-1e-6, -1e-6);
    const Rect sourceRect = normalized(shrunk.enclosingRect());
    if (!insideView(sourceRect, source.width(), source.height()))
        fail("Resampling error: invalid source resampling area.", 154);
    const Rect destinationArea = normalized(m_destinationArea);
    if (!insideView(destinationArea, destination.width(), destination.height()))
        fail("Resampling error: invalid destination resampling area.", 159);

    ResampleRun run;
    run.job = this;
    run.source = { &sourceAddress, &source };
    run.destination = { &destinationAddress, &destination };
    run.bytesPerPixel = static_cast<int32_t>(inFormat->bitsPP() / 8);
    run.channels = static_cast<int32_t>(inFormat->planesNum());
    run.depth = inFormat->bitDepth();
    run.sourceArea = area;
    run.sourceRect = sourceRect;
    run.destinationArea = destinationArea;
    // Source pixels per destination pixel, taken from the real-valued area and not the rounded
    // rectangle: 0.5..10.5 onto 4 columns gives 2.5. Values above 1 reduce, below 1 enlarge.
    run.sx = (area.right() - area.left()) / destinationArea.width();
    run.sy = (area.bottom() - area.top()) / destinationArea.height();
    run.sparseSamples = m_sparseSamples;

    const bool reduces = run.sx > 1.0 || run.sy > 1.0;
    // Both axes must exceed 2 because the sparse kernel throws below that scale. A run at 3 by 1.5
    // takes the weighted average instead.
    const bool sparse = m_sparseSamples > 0 && run.sx > 2.0 && run.sy > 2.0;
    enum class Kernel { None, Nearest, Average } kernel = Kernel::None;
    switch (m_method) {
    case 0:
        kernel = Kernel::Nearest;
        break;
    case 3:
        kernel = reduces ? Kernel::Average : Kernel::Nearest;
        break;
    case 4:
    case 5:
        kernel = reduces ? Kernel::Average : Kernel::None;
        break;
    case 6:
        kernel = Kernel::Average;
        break;
    default:
        break;
    }
    // Methods 1 and 2, and 4 and 5 when nothing is reduced, end here, after the checks have had
    // their chance to throw.
    if (kernel == Kernel::None)
        return;
    if (kernel == Kernel::Average && sparse) {
        ResampleSparsedAverage(run);
        return;
    }
    // Compares the rounded sizes, so fractions of a pixel are dropped: 0.25..9.75 covers columns
    // 0..10 and is copied unscaled onto 10 columns, although sx is 0.95.
    if (sourceRect.width() == destinationArea.width()
        && sourceRect.height() == destinationArea.height()) {
        // Same size: a plain copy of the integer source rectangle.
        const VLE_ERROR_CODE code
            = destination.copy(source, &sourceRect, &destinationArea, nullptr);
        // A refused copy (one buffer on both sides, no conversion between the formats)
        // would otherwise look like a finished run.
        if (code != VLE_SUCCESS)
            VL_Throw(code, "Resampling error: copy failed.", __FILE__, __LINE__);
        return;
    }
    if (kernel == Kernel::Nearest)
        ResampleNearest(run);
    else
        ResampleWeightedAverage(run);
}

// ---- Nearest neighbour -------------------------------------------------------------------------

void ResampleNearest(const ResampleRun& run)
{
    const int32_t width = run.destinationArea.width();
    const int32_t height = run.destinationArea.height();
    const int32_t bytes = run.bytesPerPixel;
    // The column offsets are the same for every row, so they are computed once into the job's
    // scratch memory, 4 bytes per destination column.
    auto* offsets = reinterpret_cast<int32_t*>(run.workBuffer(4 * static_cast<size_t>(width)));
    // The sample is the source pixel under the footprint's left (top) edge.
    for (int32_t i = 0; i < width; ++i) {
        // The small addend keeps a product such as 2.9999999999 from truncating to 2. With sx 2.5
        // and left 0, the columns are 0, 2, 5 and 7, which at 3 bytes per pixel gives offsets 0,
        // 6, 15 and 21.
        const auto x = static_cast<int32_t>(i * run.sx + run.sourceArea.left() + 1e-6);
        offsets[i] = bytes * std::clamp(x, run.sourceRect.left(), run.sourceRect.right() - 1);
    }
    const size_t rowBytes = static_cast<size_t>(width) * static_cast<size_t>(bytes);
    const int32_t top = run.destinationArea.top();
    const int32_t left = run.destinationArea.left();
    // No clamped row is negative, so the first row is always read from the source.
    int32_t previous = -1;
    for (int32_t j = 0; j < height; ++j) {
        const auto y = std::clamp(static_cast<int32_t>(j * run.sy + run.sourceArea.top() + 1e-6),
            run.sourceRect.top(), run.sourceRect.bottom() - 1);
        uint8_t* out = run.destination.at(top + j, left);
        // When enlarging, neighbouring rows often share a source row: sy 0.5 from top 0 gives 0,
        // 0, 1, 1. The repeat is copied from the finished row above in one block instead of pixel
        // by pixel.
        if (y == previous)
            std::memcpy(out, run.destination.at(top + j - 1, left), rowBytes);
        else
            copyPixels(out, run.source.at(y, 0), offsets, width, bytes);
        previous = y;
    }
}

} // namespace VL
