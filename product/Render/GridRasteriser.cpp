#include "GridRasteriser.h"

#include "AbstractIntensityRamp.h"
#include "DG_Grid2D.h"
#include "DG_RenderingBuffer.h"
#include "HelperThreads.h"
#include "MutexLocker.h"
#include "OXCancelPoll.h"
#include "OXProgress.h"
#include "OXScratchBlocks.h"

// The rasteriser's parts in the order of their use: the cells and the splatter, then the bands
// and the pieces they are drawn in.
#include "GridSplatter_p.h"

#include "GridPieces_p.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <vector>

namespace VL {

namespace {

    /// Rows of the buffer cleared or added to between two polls for a cancel.
    constexpr int32_t kRowsPerPoll = 16;

    /// Counts that the threads' copies of a small buffer may hold together by default (32 MiB).
    constexpr size_t kCopyCounts = size_t(8) << 20;

    /// Calls `rows`(y, yEnd) for the rows first..end - 1 in stretches of kRowsPerPoll, asking the
    /// poll before each; false when it stopped them.
    template <typename Rows>
    bool forRowsPolled(int32_t first, int32_t end, OXCancelPoll& poll, const Rows& rows)
    {
        for (int32_t y = first; y < end; y += kRowsPerPoll) {
            if (poll.stopRequested())
                return false;
            rows(y, std::min(end, y + kRowsPerPoll));
        }
        return true;
    }

    /// Sets the rows y..yEnd - 1 of counts `width` wide, which begin with row `origin` at
    /// `counts`, to 0.
    void zeroRows(uint32_t* counts, int32_t origin, size_t width, int32_t y, int32_t yEnd)
    {
        std::memset(
            counts + size_t(y - origin) * width, 0, size_t(yEnd - y) * width * sizeof *counts);
    }

    /// Reports the progress steps after `reported` up to `steps`, one at a time, while the poll
    /// has not stopped; a report that answers a cancel stops it.
    void reportSteps(OXProgress& watch, OXCancelPoll& poll, int32_t& reported, int64_t steps)
    {
        for (; reported < steps && !poll.stopped(); ++reported)
            if (watch.progressRelative(1) != 0)
                poll.reportedStop();
    }

    /// The rows of cells on the calling thread alone: each row splatted whole, one progress
    /// step after it; a cancel heard by a poll stops the row.
    template <typename Ramp>
    bool rasteriseSerial(const PointGrid& grid, const RasterParams& p, const Ramp& ramp,
        float energy, uint64_t& deposits)
    {
        DG_RenderingBuffer& buffer = *p.buffer;
        if (p.clear)
            buffer.clear();
        const int32_t rows = grid.height() - 5;
        const float w = float(buffer.width());
        const float h = float(buffer.height());
        Splatter<Ramp> splatter(grid, buffer, ramp, rasterFootprint(p.quality), 0, buffer.height());
        OXCancelPoll poll(p.watch);
        for (int32_t k = 3; k <= rows + 2; ++k) {
            if (!splatRowOfCells(splatter, grid, k, w, h, energy, poll))
                break;
            if (p.watch != nullptr && p.watch->progressRelative(1) != 0) {
                poll.reportedStop();
                break;
            }
        }
        splatter.flush();
        deposits = splatter.deposits();
        return !poll.finish();
    }

    /// The cells shared out among threads by pieces of buffer rows: each thread draws a piece,
    /// clears it when asked and splats into it, in the order of their first rows, the cells
    /// that can reach it, clipped to its rows. No count is written by two threads, and a cell's
    /// deposits are counted by the piece its rows start in. The calling thread reports one step
    /// for every row of cells' worth of cells all rows of the buffer have finished on average.
    template <typename Ramp>
    bool rasteriseBands(const PointGrid& grid, const RasterParams& p, const Ramp& ramp,
        float energy, uint64_t& deposits)
    {
        DG_RenderingBuffer& buffer = *p.buffer;
        const float f = rasterFootprint(p.quality);
        const int32_t rows = grid.height() - 5;
        OXCancelPoll poll(p.watch);
        const CellBands cells(grid, buffer, f, p.threads, poll);
        if (poll.finish()) {
            deposits = 0;
            return false;
        }
        Pieces pieces(cells, buffer, p.threads, p.clear, p.blockCounts, poll);
        // Cells passed, each times the buffer rows of its piece, against all of them: the bands
        // and the stretches around the cuts each pass all cells; the cells across a cut count
        // the rows of its stretch.
        std::atomic<int64_t> finished { 0 };
        const auto rowsCounted = [&](const Piece& piece) {
            if (piece.kind != Kind::Crossing)
                return int64_t(piece.end - piece.first);
            const auto [first, end] = cells.stretch(piece.group + 1);
            return int64_t(end - first);
        };
        const size_t width = size_t(buffer.width());
        const int64_t whole = std::max<int64_t>(
            int64_t(cells.size()) * buffer.height() * (cells.bandCount() > 1 ? 2 : 1), 1);

        int32_t reported = 0;
        const auto report = [&] {
            reportSteps(
                *p.watch, poll, reported, finished.load(std::memory_order_relaxed) * rows / whole);
        };

        runOnThreads(p.threads, [&](int32_t thread) {
            const bool reports = thread == 0 && p.watch != nullptr;
            Drawer& me = pieces.drawer(thread);
            // The piece is drawn; where that completes a band, a stretch or the cells across a
            // cut that were split, the blocks of counts are added to its rows (not after a
            // cancel).
            // Adds the rows first..end - 1 of a block to the buffer, or to the block `into`;
            // false when a cancel stopped it.
            const auto addBlock
                = [&](const StandIn& block, int32_t first, int32_t end, const StandIn* into) {
                      return forRowsPolled(first, end, poll, [&](int32_t y, int32_t yEnd) {
                          const uint32_t* counts = block.counts + size_t(y - block.first) * width;
                          if (into == nullptr)
                              buffer.addRows(counts, y, yEnd);
                          else
                              DG_RenderingBuffer::addCounts(
                                  into->counts + size_t(y - into->first) * width, counts,
                                  size_t(yEnd - y) * width);
                      });
                  };
            const auto finish = [&] {
                const std::vector<std::unique_ptr<StandIn>> blocks = pieces.finished(thread);
                if (blocks.empty())
                    return;
                for (const std::unique_ptr<StandIn>& block : blocks) {
                    // A part of the cells across a cut goes to the block of the cut.
                    const StandIn* into = block->kind == Kind::Crossing
                        ? &pieces.crossingBlock(block->group)
                        : nullptr;
                    if (!addBlock(*block, block->first, block->end, into))
                        break;
                }
                pieces.added(thread, blocks);
            };
            Piece piece {};
            while (pieces.take(thread, piece, [&] {
                if (reports)
                    report();
            })) {
                if (piece.kind == Kind::Sum) {
                    // The blocks of the cuts, added to the piece's stripe of rows.
                    for (const std::unique_ptr<StandIn>& block : pieces.crossingBlocks())
                        if (!addBlock(*block, std::max(piece.first, block->first),
                                std::min(piece.end, block->end), nullptr))
                            break;
                    finish();
                    continue;
                }
                // Where the piece splats: the buffer, or a block standing in for its rows from
                // `origin` on, which its cells reach none above.
                uint32_t* standIn = nullptr;
                int32_t origin = 0;
                if (piece.standIn != nullptr) {
                    standIn = piece.standIn->counts;
                    origin = piece.standIn->first;
                }
                const int32_t top = std::max(piece.first, origin);
                const auto clear = [&](int32_t y, int32_t yEnd) {
                    if (standIn == nullptr)
                        buffer.clearRows(y, yEnd);
                    else
                        zeroRows(standIn, origin, width, y, yEnd);
                };
                if (piece.clear && !forRowsPolled(top, piece.end, poll, clear)) {
                    finish();
                    break;
                }
                const int32_t first = piece.first;
                std::optional<Splatter<Ramp>> splatter;
                splatter.emplace(grid, buffer, ramp, f, top, piece.end, standIn, origin);
                int32_t at = piece.at;
                if (at == 0) {
                    // A band, a stretch or the cells across a cut: the cells before the first
                    // that it can draw are passed.
                    at = cells.firstCell(piece.kind, piece.group, first);
                    finished.fetch_add(int64_t(at) * rowsCounted(piece), std::memory_order_relaxed);
                }
                // The cells come by their first rows: the piece ends at the first that starts
                // below its cells, or where another thread takes over its cells.
                bool below = false;
                while (at < std::min(piece.stop, cells.size()) && !below && !poll.stopped()) {
                    const int32_t end = piece.end;
                    const int32_t cellsEnd = cells.cellsEnd(piece.kind, piece.group, end);
                    const int32_t blockEnd
                        = std::min({ at + kCellsPerBlock, piece.stop, cells.size() });
                    const int32_t blockBegin = at;
                    for (; at < blockEnd; ++at) {
                        const CellRows& r = cells.rowsOf(at);
                        if (CellBands::allFrom(r, cellsEnd)) {
                            below = true;
                            break;
                        }
                        if (!cells.draws(piece.kind, piece.group, first, end, r))
                            continue;
                        if (poll.stopRequested())
                            break;
                        const auto [k, j] = cells.cell(at);
                        if (r.first >= first)
                            splatter->splat(cellAt(grid, k, j), energy);
                        else
                            splatter->splatUncounted(cellAt(grid, k, j), energy);
                    }
                    finished.fetch_add(
                        int64_t(at - blockBegin) * rowsCounted(piece), std::memory_order_relaxed);
                    me.at.store(at, std::memory_order_relaxed);
                    yieldToLateHelpers();
                    if (poll.stopped())
                        break;
                    if (!below && me.cutAsked.load(std::memory_order_acquire)) {
                        // The rows handed over get no more deposits from this thread.
                        splatter->flush();
                        if (pieces.handOver(thread, at, piece)) {
                            me.deposits += splatter->deposits();
                            splatter.emplace(
                                grid, buffer, ramp, f, top, piece.end, standIn, origin);
                        }
                    }
                    if (reports)
                        report();
                }
                if (below)
                    finished.fetch_add(
                        int64_t(cells.size() - at) * rowsCounted(piece), std::memory_order_relaxed);
                splatter->flush();
                me.deposits += splatter->deposits();
                finish();
            }
        });
        if (p.watch != nullptr && !poll.stopped())
            report();
        deposits = pieces.deposits();
        return !poll.finish();
    }

    /// The rows of cells in the grid's order, taken one at a time by every thread: the calling
    /// thread splats into the buffer (cleared first where asked), each helper into a copy of
    /// the buffer's counts of its own, and the copies are then added to the buffer a stripe of
    /// rows at a time. Nothing is planned: no order of the cells by rows, no bands, no cells
    /// across cuts. The progress counts the rows of cells finished.
    template <typename Ramp>
    bool rasteriseCopies(const PointGrid& grid, const RasterParams& p, const Ramp& ramp,
        float energy, const OXScratchArray<uint32_t>& copies, uint64_t& deposits)
    {
        DG_RenderingBuffer& buffer = *p.buffer;
        const int32_t rows = grid.height() - 5;
        const float w = float(buffer.width());
        const float h = float(buffer.height());
        const float f = rasterFootprint(p.quality);
        const size_t count = buffer.count();
        const size_t width = size_t(buffer.width());
        // Per thread, whether it joined, and its deposits.
        struct alignas(64) Share {
            bool joined = false;
            uint64_t deposits = 0;
        };
        std::vector<Share> shares(size_t(p.threads));
        OXCancelPoll poll(p.watch);
        std::atomic<int32_t> nextRow { 3 };
        std::atomic<int32_t> rowsDone { 0 };
        int32_t reported = 0;
        const auto report = [&] {
            reportSteps(*p.watch, poll, reported, rowsDone.load(std::memory_order_relaxed));
        };
        runOnThreads(p.threads, [&](int32_t thread) {
            uint32_t* counts
                = thread == 0 ? buffer.data() : copies.get() + count * size_t(thread - 1);
            if (thread != 0 || p.clear) {
                if (!forRowsPolled(0, buffer.height(), poll,
                        [&](int32_t y, int32_t yEnd) { zeroRows(counts, 0, width, y, yEnd); }))
                    return;
            }
            Share& me = shares[size_t(thread)];
            me.joined = true;
            Splatter<Ramp> splatter(grid, buffer, ramp, f, 0, buffer.height(), counts, 0);
            for (int32_t k; !poll.stopped()
                 && (k = nextRow.fetch_add(1, std::memory_order_relaxed)) <= rows + 2;) {
                yieldToLateHelpers();
                if (!splatRowOfCells(splatter, grid, k, w, h, energy, poll))
                    break;
                rowsDone.fetch_add(1, std::memory_order_relaxed);
                if (thread == 0 && p.watch != nullptr)
                    report();
            }
            splatter.flush();
            me.deposits = splatter.deposits();
        });
        if (p.watch != nullptr)
            report();
        deposits = 0;
        for (const Share& share : shares)
            deposits += share.deposits;
        if (poll.stopped())
            return !poll.finish();
        std::vector<const uint32_t*> joined;
        for (int32_t t = 1; t < p.threads; ++t)
            if (shares[size_t(t)].joined)
                joined.push_back(copies.get() + count * size_t(t - 1));
        std::atomic<int32_t> nextStripe { 0 };
        runOnThreads(p.threads, [&](int32_t) {
            for (int32_t y; !poll.stopRequested()
                 && (y = nextStripe.fetch_add(kRowsPerPoll, std::memory_order_relaxed))
                     < buffer.height();) {
                const size_t n = size_t(std::min(buffer.height() - y, kRowsPerPoll)) * width;
                uint32_t* into = buffer.data() + size_t(y) * width;
                for (const uint32_t* copy : joined)
                    DG_RenderingBuffer::addCounts(into, copy + size_t(y) * width, n);
            }
        });
        return !poll.finish();
    }

    /// Whether the threads' copies of the buffer fit in the counts that `p` allows them, each
    /// at most an eighth of them: a copy of a bigger buffer costs more to fault in, clear and
    /// add than its thread saves, and draws slower than a band of rows that stays in the cache.
    bool copiesFit(const RasterParams& p)
    {
        const size_t limit = p.copyCounts != 0 ? p.copyCounts : kCopyCounts;
        const size_t count = p.buffer->count();
        return count <= limit / 8 && count <= limit / size_t(p.threads - 1);
    }

    template <typename Ramp>
    bool rasterise(const PointGrid& grid, const RasterParams& p, const Ramp& ramp, float energy)
    {
        uint64_t deposits = 0;
        // Without the memory for the copies, bands; a single row cannot be cut into bands, but
        // its copies share out its cells as any small buffer's do.
        std::optional<OXScratchArray<uint32_t>> copies;
        if (p.threads > 1 && copiesFit(p)) {
            try {
                copies.emplace(p.buffer->count() * size_t(p.threads - 1));
            } catch (const std::bad_alloc&) {
            }
        }
        bool done = false;
        if (copies)
            done = rasteriseCopies(grid, p, ramp, energy, *copies, deposits);
        else if (p.threads > 1 && p.buffer->height() > 1)
            done = rasteriseBands(grid, p, ramp, energy, deposits);
        else
            done = rasteriseSerial(grid, p, ramp, energy, deposits);
        if (p.depositCount != nullptr)
            *p.depositCount = deposits;
        return done;
    }

} // namespace

CellCut chooseCut(float left, float top, float right, float bottom)
{
    if (bottom >= left && bottom >= top && bottom >= right)
        return CellCut::TopAndBottom;
    if (right >= std::max(left, top))
        return CellCut::LeftAndRight;
    return top >= left ? CellCut::TopAndBottom : CellCut::LeftAndRight;
}

float rasterFootprint(int32_t quality)
{
    switch (quality) {
    case 0:
        return 10.8f;
    case 1:
        return 5.4f;
    case 2:
        return 2.7f;
    default:
        return 1.35f;
    }
}

std::unique_ptr<AbstractIntensityRamp> makeIntensityRamp(
    int32_t areaShape, const float fuzzWidths[4], float gridWidth, float gridHeight)
{
    const bool noFuzz = fuzzWidths[0] == 0.0f && fuzzWidths[1] == 0.0f && fuzzWidths[2] == 0.0f
        && fuzzWidths[3] == 0.0f;
    if ((areaShape == 0 && noFuzz) || gridWidth <= 0.0f)
        return std::make_unique<IdentityIntensityRamp>();
    if (areaShape == 0)
        return std::make_unique<SquareIntensityRamp>(fuzzWidths[0], gridWidth, gridHeight);
    return std::make_unique<CircleIntensityRamp>(fuzzWidths[0], gridWidth, gridHeight);
}

bool rasteriseGrid(DG_Grid2D& grid2D, const RasterParams& p)
{
    MutexLocker lock(grid2D.mutex());
    if (!grid2D.isValid() || p.buffer == nullptr || !p.buffer->isValid())
        return false;
    const PointGrid& grid = *grid2D.grid();
    const int32_t cols = grid.width() - 5;
    const int32_t rows = grid.height() - 5;
    const double energy = double(p.buffer->width()) * double(p.buffer->height())
        * double(p.energyFactor) * 255.0 * 256.0 / double(cols * rows) * p.scale * p.scale;

    if (p.watch != nullptr)
        p.watch->start(rows);

    const std::unique_ptr<AbstractIntensityRamp> ramp
        = makeIntensityRamp(p.areaShape, p.fuzzWidths, float(grid.width()), float(grid.height()));
    // The ramp classes are final, so each instantiation calls its ramp directly.
    const AbstractIntensityRamp* r = ramp.get();
    if (auto* identity = dynamic_cast<const IdentityIntensityRamp*>(r))
        return rasterise(grid, p, *identity, float(energy));
    if (auto* square = dynamic_cast<const SquareIntensityRamp*>(r))
        return rasterise(grid, p, *square, float(energy));
    return rasterise(grid, p, *static_cast<const CircleIntensityRamp*>(r), float(energy));
}

} // namespace VL
