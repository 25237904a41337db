#pragma once
// The pieces: the parts of the drawing that the threads take in turn (bands, their lower parts
// cut off, the stretches around the cuts, the cells across the cuts and the sums of their
// blocks of counts), and the blocks of counts that stand in for the buffer's rows.
// Part of the grid rasteriser's one translation unit (GridRasteriser.cpp includes it, alone):
// its names stay in an unnamed namespace, so that the compiler sees the whole rasterisation at
// once, as it did in one file.

#include "DG_RenderingBuffer.h"
#include "GridBands_p.h"
#include "OXCancelPoll.h"
#include "OXLargeBlocks.h"
#include "OXScratchBlocks.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

namespace VL {

namespace {

    /// Cells a thread passes between two looks at what the others need (a cut, the progress).
    /// A cancel is asked for before every cell drawn: a cell can take a fraction of a millisecond
    /// (long thin ones are split thousands of times), a poll a few nanoseconds, and a block
    /// of cells on a thread that shares its processor with others takes several times as long
    /// as its work.
    constexpr int32_t kCellsPerBlock = 32;

    /// The counts of a block of their own: mapped where they are big, so that they go back to the
    /// system as soon as they are added (the heap keeps much of what is freed, and the peak
    /// memory of a big render grew with its splits), else from the heap. Null where none can
    /// be had.
    class OwnCounts {
    public:
        OwnCounts() = default;
        explicit OwnCounts(size_t count)
            : m_data(static_cast<uint32_t*>(OXLargeBlocks::allocate(count * sizeof(uint32_t))))
            , m_bytes(count * sizeof(uint32_t))
        {
        }
        OwnCounts(OwnCounts&& other) noexcept
            : m_data(std::exchange(other.m_data, nullptr))
            , m_bytes(std::exchange(other.m_bytes, 0))
        {
        }
        OwnCounts& operator=(OwnCounts&&) = delete;
        ~OwnCounts() { OXLargeBlocks::deallocate(m_data, m_bytes); }
        uint32_t* get() const { return m_data; }

    private:
        uint32_t* m_data = nullptr;
        size_t m_bytes = 0;
    };

    /// A block of counts standing in for the buffer rows first..end - 1: for a part of the cells
    /// of a piece of the kind and group that a second thread splats while another draws the
    /// rest, added to the rows (to the buffer, or to the block of the cut for `Kind::Crossing`)
    /// once all of the group is drawn; or the block of a cut, which the cells across it are
    /// drawn into whole and which is added to the buffer once everything is drawn.
    struct StandIn {
        /// The counts, in a block of their own or in the block of all cuts.
        OwnCounts owned;
        uint32_t* counts;
        /// How many: the rows times the buffer's width.
        size_t count;
        int32_t first;
        int32_t end;
        Kind kind;
        int32_t group;
    };

    /// A piece of the drawing (see `Kind`): the buffer rows first..end - 1 for the cells from
    /// the one at `at` in the order of `CellBands` on (from the first that can reach the piece
    /// for 0), up to the one at `stop`, splatted into the buffer or into the block `standIn`,
    /// which `clear` clears first.
    struct Piece {
        int32_t first;
        int32_t end;
        int32_t at;
        bool clear;
        Kind kind;
        int32_t group;
        int32_t stop = INT32_MAX;
        StandIn* standIn = nullptr;
    };

    /// One thread's piece as the others see it, on a cache line of its own. The rows, the cut
    /// and the flags are guarded by the mutex of `Pieces`; the owner alone writes `at`, and
    /// reads `cutAsked` without the mutex after every block of cells.
    struct alignas(64) Drawer {
        bool drawing = false;
        /// No cut paid when one was last looked for in these rows.
        bool declined = false;
        int32_t first = 0;
        int32_t end = 0;
        int32_t stop = INT32_MAX;
        /// The first row of the part asked for, or the first cell of the part asked for and the
        /// block of counts for it.
        int32_t cutAt = 0;
        int32_t splitAt = 0;
        std::unique_ptr<StandIn> splitBlock;
        Kind kind = Kind::Band;
        int32_t group = 0;
        /// The cell being drawn.
        std::atomic<int32_t> at { 0 };
        std::atomic<bool> cutAsked { false };
        uint64_t deposits = 0;
    };

    /// The pieces waiting for a thread: at first the bands, then the lower parts of pieces being
    /// drawn, cut off for the cells they have left when a thread runs out of work, and the
    /// stretch around each cut between bands once the bands on both sides are drawn. Where the
    /// memory allows, the cells across each cut are drawn instead from the start, alongside the
    /// bands, whole and once, into a block of counts of that cut, and the blocks are added to
    /// the buffer in stripes of rows, each once what reaches its rows is drawn: a stretch passes
    /// every cell it reaches whole and keeps only what lands in its rows, so a cell taller than a
    /// stretch is worked out by each stretch it reaches. A piece's cells can also be split between
    /// two threads, the second splatting its part into a block of counts of its own, within a bound
    /// on the blocks' memory: that costs no cell drawn twice, where a cut of rows draws the cells
    /// across it twice.
    class Pieces {
    public:
        /// The blocks may hold `blockCounts` counts at once, or by default a quarter of the
        /// buffer's, at least kStandInCounts.
        Pieces(const CellBands& cells, const DG_RenderingBuffer& buffer, int32_t threads,
            bool clear, size_t blockCounts, OXCancelPoll& poll)
            : m_cells(cells)
            , m_width(buffer.width())
            , m_height(buffer.height())
            , m_stripes(std::clamp(2 * threads, 1, buffer.height()))
            , m_standInBudget(blockCounts != 0
                      ? blockCounts
                      : std::max(
                          size_t(buffer.width()) * size_t(buffer.height()) / 4, kStandInCounts))
            , m_drawers(size_t(threads))
            , m_poll(poll)
            , m_piecesLeft(size_t(cells.bandCount()), 1)
            , m_crossingPiecesLeft(size_t(cells.bandCount()), 0)
        {
            // The pieces with the most estimated work come first.
            std::vector<std::pair<double, Piece>> first;
            for (int32_t i = 0; i < cells.bandCount(); ++i) {
                const auto [top, end] = cells.band(i);
                first.emplace_back(cells.bandWork(i), Piece { top, end, 0, clear, Kind::Band, i });
            }
            if (makeCrossingBlocks())
                for (int32_t i = 0; i + 1 < cells.bandCount(); ++i) {
                    StandIn* block = m_crossing[size_t(i)].get();
                    m_crossingPiecesLeft[size_t(i)] = 1;
                    first.emplace_back(cells.crossingWork(i),
                        Piece { block->first, block->end, 0, true, Kind::Crossing, i, INT32_MAX,
                            block });
                }
            std::stable_sort(first.begin(), first.end(),
                [](const auto& a, const auto& b) { return a.first < b.first; });
            for (const auto& piece : first)
                m_waiting.push_back(piece.second);
        }

        /// The block of counts of the cut below band `group`, where the cells across the cuts
        /// are drawn into blocks.
        StandIn& crossingBlock(int32_t group) { return *m_crossing[size_t(group)]; }
        const std::vector<std::unique_ptr<StandIn>>& crossingBlocks() const { return m_crossing; }

        Drawer& drawer(int32_t thread) { return m_drawers[size_t(thread)]; }
        uint64_t deposits() const
        {
            uint64_t sum = 0;
            for (const Drawer& d : m_drawers)
                sum += d.deposits;
            return sum;
        }

        /// The next piece for `thread`. Without one waiting, asks a thread drawing the most
        /// work for a cut and waits, polling for a cancel and calling `idle` every millisecond
        /// without the lock; false once nothing is left to draw or the run stops.
        template <typename Idle> bool take(int32_t thread, Piece& piece, const Idle& idle)
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            ++m_idle;
            for (;;) {
                if (m_poll.stopped())
                    break;
                if (!m_waiting.empty()) {
                    piece = m_waiting.back();
                    m_waiting.pop_back();
                    Drawer& me = drawer(thread);
                    me.drawing = true;
                    me.declined = false;
                    me.first = piece.first;
                    me.end = piece.end;
                    me.stop = piece.stop;
                    me.kind = piece.kind;
                    me.group = piece.group;
                    // Adding the blocks takes little time: no thread waits for a part of it.
                    me.declined = piece.kind == Kind::Sum;
                    me.at.store(piece.at != 0
                            ? piece.at
                            : m_cells.firstCell(piece.kind, piece.group, piece.first),
                        std::memory_order_relaxed);
                    --m_idle;
                    return true;
                }
                bool drawing = false;
                Drawer* most = nullptr;
                double left = 0.0;
                for (Drawer& d : m_drawers) {
                    drawing = drawing || d.drawing;
                    if (!d.drawing || d.declined || d.cutAsked.load(std::memory_order_relaxed))
                        continue;
                    const double work = m_cells.workLeft(d.kind, d.group, d.first, d.end,
                        d.at.load(std::memory_order_relaxed), d.stop);
                    if (work > left) {
                        left = work;
                        most = &d;
                    }
                }
                if (!drawing)
                    break;
                // No more cuts asked for than threads wait for them.
                if (most != nullptr && m_asked < m_idle) {
                    if (!askSplit(*most)) {
                        // The cells across a cut are drawn whole: their rows are not cut.
                        const int32_t row = most->kind == Kind::Crossing
                            ? 0
                            : m_cells.cutRow(most->first, most->end,
                                most->at.load(std::memory_order_relaxed),
                                most->kind == Kind::Stretch);
                        if (row > 0)
                            most->cutAt = row;
                        else
                            most->declined = true;
                    }
                    if (most->cutAt > 0 || most->splitAt > 0) {
                        most->cutAsked.store(true, std::memory_order_release);
                        ++m_asked;
                    }
                    continue;
                }
                m_wake.wait_for(lock, std::chrono::milliseconds(1));
                lock.unlock();
                m_poll.stopRequested();
                idle();
                lock.lock();
            }
            --m_idle;
            return false;
        }

        /// Called by the owner of a piece asked for a cut, with the deposits of the cells before
        /// the one at `at` added: queues the rows or the cells asked for and gives the piece
        /// its new end or stop. True where its rows changed.
        bool handOver(int32_t thread, int32_t at, Piece& piece)
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            Drawer& me = drawer(thread);
            const int32_t cut = std::exchange(me.cutAt, 0);
            const int32_t split = std::exchange(me.splitAt, 0);
            std::unique_ptr<StandIn> block = std::move(me.splitBlock);
            me.cutAsked.store(false, std::memory_order_relaxed);
            --m_asked;
            m_wake.notify_all();
            if (split > 0 && at <= split) {
                m_standIns.push_back(std::move(block));
                queue(Piece { piece.first, piece.end, split, true, piece.kind, piece.group,
                    piece.stop, m_standIns.back().get() });
                piece.stop = me.stop = split;
                return false;
            }
            if (block != nullptr)
                m_standInCounts -= block->count;
            if (at >= m_cells.size() || cut <= me.first || cut >= me.end) {
                me.declined = true;
                return false;
            }
            queue(Piece { cut, me.end, at, false, me.kind, me.group, piece.stop, piece.standIn });
            piece.end = me.end = cut;
            return true;
        }

        /// The owner has drawn its piece. Where that completes a band, a stretch or the cells
        /// across a cut that were split, gives the blocks of counts to add to its rows, which
        /// nothing else draws into until `added`.
        std::vector<std::unique_ptr<StandIn>> finished(int32_t thread)
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            Drawer& me = drawer(thread);
            if (me.kind == Kind::Sum) {
                me.drawing = false;
                m_wake.notify_all();
                return {};
            }
            if (me.cutAsked.load(std::memory_order_relaxed)) {
                me.cutAsked.store(false, std::memory_order_relaxed);
                me.cutAt = 0;
                me.splitAt = 0;
                if (me.splitBlock != nullptr)
                    m_standInCounts -= std::exchange(me.splitBlock, nullptr)->count;
                --m_asked;
            }
            std::vector<std::unique_ptr<StandIn>> blocks;
            if (--piecesLeft(me) == 0) {
                for (std::unique_ptr<StandIn>& standIn : m_standIns)
                    if (standIn != nullptr && standIn->kind == me.kind
                        && standIn->group == me.group)
                        blocks.push_back(std::move(standIn));
                if (!blocks.empty()) {
                    // Adding the blocks is the group's last piece: the owner stays drawing
                    // (no cut asked of it), so that the others wait for what follows.
                    ++piecesLeft(me);
                    me.declined = true;
                    return blocks;
                }
                drawn(me);
            }
            me.drawing = false;
            m_wake.notify_all();
            return blocks;
        }

        /// The owner has added the blocks of counts `finished` gave it to the buffer.
        void added(int32_t thread, const std::vector<std::unique_ptr<StandIn>>& blocks)
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            for (const std::unique_ptr<StandIn>& standIn : blocks)
                m_standInCounts -= standIn->count;
            Drawer& me = drawer(thread);
            if (--piecesLeft(me) == 0)
                drawn(me);
            me.drawing = false;
            m_wake.notify_all();
        }

    private:
        /// Blocks of counts may hold this many counts at once by default, or a quarter of the
        /// buffer's where that is more.
        static constexpr size_t kStandInCounts = size_t(4) << 20;
        /// A part of a piece's cells is handed to another thread with a block of counts where
        /// its estimated work is at least the block's counts over this. A unit of work (about
        /// two deposits) takes 35-50 ns; a count of a new block costs 2-3 ns to clear and add,
        /// of which only the adding (about 1 ns) can hold up the group's end, while the part
        /// goes to a thread that would otherwise idle. Big buffers at low quality need it: their
        /// stretches around the cuts hold most of the work, in long pieces whose blocks are big.
        static constexpr double kCountsPerSplitWork = 16.0;

        void queue(const Piece& piece)
        {
            m_waiting.push_back(piece);
            if (piece.kind != Kind::Sum)
                ++piecesLeft(piece.kind, piece.group);
        }
        /// The pieces left of a band, a stretch or the cells across a cut.
        int32_t& piecesLeft(Kind kind, int32_t group)
        {
            return (kind == Kind::Band ? m_piecesLeft : m_crossingPiecesLeft)[size_t(group)];
        }
        int32_t& piecesLeft(const Drawer& d) { return piecesLeft(d.kind, d.group); }
        /// All of the band, stretch or cells across a cut of the drawer's last piece are drawn.
        /// The stretch around the cut above a band and the one below it can be drawn once the
        /// bands on both of their sides are; the blocks of the cuts are added to a stripe of
        /// rows once the bands and blocks that reach its rows are drawn.
        void drawn(const Drawer& d)
        {
            if (!m_crossing.empty()) {
                for (int32_t i = 0; i < m_stripes; ++i) {
                    const int32_t first = int32_t(int64_t(m_height) * i / m_stripes);
                    const int32_t end = int32_t(int64_t(m_height) * (i + 1) / m_stripes);
                    if (m_stripeQueued[size_t(i)] == 0 && drawnIn(first, end)) {
                        m_stripeQueued[size_t(i)] = 1;
                        queue(Piece { first, end, 0, false, Kind::Sum, i });
                    }
                }
                return;
            }
            if (d.kind != Kind::Band)
                return;
            for (const int32_t cut : { d.group, d.group + 1 }) {
                if (cut < 1 || cut >= m_cells.bandCount() || m_piecesLeft[size_t(cut - 1)] != 0
                    || m_piecesLeft[size_t(cut)] != 0)
                    continue;
                const auto [first, end] = m_cells.stretch(cut);
                queue(Piece { first, end, 0, false, Kind::Stretch, cut });
            }
        }

        /// Whether the bands and the blocks of the cuts that reach the rows first..end - 1 are
        /// drawn.
        bool drawnIn(int32_t first, int32_t end) const
        {
            for (int32_t i = 0; i < m_cells.bandCount(); ++i) {
                const auto [top, bottom] = m_cells.band(i);
                if (top < end && bottom > first && m_piecesLeft[size_t(i)] != 0)
                    return false;
            }
            for (const std::unique_ptr<StandIn>& cut : m_crossing)
                if (cut->first < end && cut->end > first
                    && m_crossingPiecesLeft[size_t(cut->group)] != 0)
                    return false;
            return true;
        }

        /// Gives each cut between bands a block of counts for the rows that the cells across it
        /// reach, where all of them fit in the budget; false where they do not, or where there
        /// is no cut.
        bool makeCrossingBlocks()
        {
            const int32_t cuts = m_cells.bandCount() - 1;
            if (cuts < 1)
                return false;
            std::vector<CellRows> rows;
            size_t counts = 0;
            for (int32_t i = 0; i < cuts; ++i) {
                rows.push_back(m_cells.crossingRows(i));
                counts += size_t(rows.back().last + 1 - rows.back().first) * size_t(m_width);
            }
            if (counts > m_standInBudget)
                return false;
            // One block for all cuts, kept from a render before where the thread keeps its
            // blocks: no fresh pages to fault in.
            try {
                m_crossingCounts = OXScratchArray<uint32_t>(counts);
            } catch (const std::bad_alloc&) {
                return false;
            }
            size_t at = 0;
            for (int32_t i = 0; i < cuts; ++i) {
                const CellRows& r = rows[size_t(i)];
                const size_t count = size_t(r.last + 1 - r.first) * size_t(m_width);
                m_crossing.push_back(std::make_unique<StandIn>(StandIn { OwnCounts(),
                    m_crossingCounts.get() + at, count, r.first, r.last + 1, Kind::Crossing, i }));
                at += count;
            }
            m_standInCounts = counts;
            m_stripeQueued.assign(size_t(m_stripes), 0);
            return true;
        }

        /// Asks the owner of a piece to leave the second half of its cells to another thread,
        /// with a block of counts for them, where their work outweighs the block's (see
        /// kCountsPerSplitWork). The owner may pass the first cell of that half before it sees
        /// the request (it looks after every block of cells); the request then lapses.
        bool askSplit(Drawer& d)
        {
            // The cells come by their first rows: those left reach no row above the first that
            // the next can reach, and the block need not hold those rows.
            const int32_t at = d.at.load(std::memory_order_relaxed);
            const auto rowsFrom
                = [&](int32_t cell) { return std::clamp(m_cells.topLeft(cell), d.first, d.end); };
            const size_t most = size_t(d.end - rowsFrom(at)) * size_t(m_width);
            if (most == 0)
                return false;
            const int32_t split = m_cells.splitCells(d.kind, d.group, d.first, d.end, at, d.stop,
                2 * kCellsPerBlock, double(most) / kCountsPerSplitWork);
            if (split == 0)
                return false;
            const int32_t first = rowsFrom(split);
            const size_t counts = size_t(d.end - first) * size_t(m_width);
            if (counts == 0 || m_standInCounts + counts > m_standInBudget)
                return false;
            OwnCounts block(counts);
            if (block.get() == nullptr)
                return false;
            m_standInCounts += counts;
            d.splitAt = split;
            uint32_t* data = block.get();
            d.splitBlock = std::make_unique<StandIn>(
                StandIn { std::move(block), data, counts, first, d.end, d.kind, d.group });
            return true;
        }

        const CellBands& m_cells;
        int32_t m_width;
        int32_t m_height;
        /// Stripes of rows in which the blocks of the cuts are added to the buffer.
        int32_t m_stripes;
        /// Counts that blocks for split pieces and cuts may hold at once, and hold now.
        size_t m_standInBudget;
        size_t m_standInCounts = 0;
        std::vector<Drawer> m_drawers;
        OXCancelPoll& m_poll;
        std::mutex m_mutex;
        std::condition_variable m_wake;
        std::vector<Piece> m_waiting;
        int32_t m_idle = 0;
        int32_t m_asked = 0;
        /// Per band, its pieces waiting or being drawn; likewise per stretch (by the cut it is
        /// around) or per block of a cut (by the band above the cut).
        std::vector<int32_t> m_piecesLeft;
        std::vector<int32_t> m_crossingPiecesLeft;
        /// The blocks of counts of split pieces, until they are added to their rows.
        std::vector<std::unique_ptr<StandIn>> m_standIns;
        /// Per cut, the block of the cells across it, where those are drawn into blocks, and
        /// per stripe of rows whether the blocks' sum for it is queued.
        std::vector<std::unique_ptr<StandIn>> m_crossing;
        OXScratchArray<uint32_t> m_crossingCounts;
        std::vector<char> m_stripeQueued;
    };

} // namespace

} // namespace VL
