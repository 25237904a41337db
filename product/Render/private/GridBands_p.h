#pragma once
// The bands: the visible cells in the order of the buffer rows they reach, with the estimated
// work by row, and the rows cut in bands of about equal work, one per thread.
// Part of the grid rasteriser's one translation unit (GridRasteriser.cpp includes it, alone):
// its names stay in an unnamed namespace, so that the compiler sees the whole rasterisation at
// once, as it did in one file.

#include "DG_RenderingBuffer.h"
#include "GridCells_p.h"
#include "HelperThreads.h"
#include "OXCancelPoll.h"
#include "OXScratchBlocks.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace VL {

namespace {

    /// The rows of cells 3..rows + 2 handed out to threads in runs of consecutive rows, about
    /// four runs per thread: each thread's next row, past the last when none is left.
    class RowRuns {
    public:
        RowRuns(int32_t rows, int32_t threads)
            : m_end(rows + 3)
            , m_run(std::max(rows / (4 * std::max(threads, 1)), 1))
            , m_at(size_t(std::max(threads, 1)))
        {
            restart();
        }

        void restart()
        {
            m_next.store(3, std::memory_order_relaxed);
            for (At& a : m_at)
                a = At {};
        }

        int32_t operator()(int32_t thread)
        {
            At& a = m_at[size_t(thread)];
            if (a.row == a.end) {
                a.row = m_next.fetch_add(m_run, std::memory_order_relaxed);
                a.end = std::min(a.row + m_run, m_end);
                if (a.row >= m_end)
                    return a.end = a.row = m_end;
            }
            return a.row++;
        }

    private:
        struct alignas(64) At {
            int32_t row = 0;
            int32_t end = 0;
        };
        int32_t m_end;
        int32_t m_run;
        std::atomic<int32_t> m_next { 3 };
        std::vector<At> m_at;
    };

    /// What a piece of the drawing does: draw the cells inside band `group`; draw the cells that
    /// cross the cut above band `group`, clipped to the stretch of rows around that cut; draw the
    /// cells that start in band `group` and cross the cut below it, whole, into the block of
    /// counts of that cut; or, once everything is drawn, add those blocks to its rows.
    enum class Kind : uint8_t { Band, Stretch, Crossing, Sum };

    /// The visible cells of a grid with the buffer rows each can reach, in the order of the
    /// first of those rows (eight rows at a time), so that a thread drawing them meets the
    /// buffer's rows from the top down and keeps a few of them in its caches instead of the
    /// whole band. With them, the
    /// estimated work by buffer row and the work of the cells a cut between two rows would
    /// split twice. From these the rows are shared out in bands of about equal work, one per
    /// thread, and a band that is being drawn can be cut in two for the cells it has left. A
    /// cell that reaches several bands is split by each of them, so cuts go where such cells
    /// do little work.
    class CellBands {
    public:
        /// Stops early, leaving the bands unusable, when the poll asks to.
        CellBands(const PointGrid& grid, const DG_RenderingBuffer& buffer, float footprint,
            int32_t threads, OXCancelPoll& poll)
            : m_cols(grid.width() - 5)
            , m_rows(grid.height() - 5)
            , m_height(buffer.height())
            , m_buckets(m_height / kOrderRows + 1)
            // Every entry is written before it is read, so the arrays are not cleared first:
            // their pages are first touched by the threads that fill them, or kept from a
            // render before.
            , m_cells(size_t(m_cols) * size_t(m_rows))
            , m_cellWork(size_t(m_cols) * size_t(m_rows))
        {
            const float w = float(buffer.width());
            const float h = float(buffer.height());
            // Per thread, as differences from the row above: the work per row and the work of
            // the cells that a cut above the row splits twice.
            struct Tally {
                std::vector<double> work;
                std::vector<double> cut;
            };
            std::vector<Tally> tallies(static_cast<size_t>(threads));
            // Per row of cells, how many of its cells start in each stretch of kOrderRows rows;
            // later the place in the order of the first of them.
            const OXScratchArray<uint32_t> places(size_t(m_rows) * size_t(m_buckets));
            const auto placesOf
                = [&](int32_t k) { return places.get() + size_t(k - 3) * size_t(m_buckets); };
            // Both passes take the rows of cells in runs of rows, so that the entries that two
            // threads write next to each other, in the grid's order and in the buckets' order,
            // are few.
            RowRuns nextRow(m_rows, threads);
            runOnThreads(threads, [&](int32_t thread) {
                Tally& t = tallies[size_t(thread)];
                t.work.assign(size_t(m_height) + 1, 0.0);
                t.cut.assign(size_t(m_height) + 1, 0.0);
                // The spans of the last four grid rows, by row modulo 4: each grid row's spans
                // serve the four rows of cells around it, and are worked out once per run.
                std::vector<RowSpan> ring(4 * size_t(m_cols));
                const auto spansOf
                    = [&](int32_t row) { return ring.data() + size_t(row & 3) * size_t(m_cols); };
                int32_t spansTo = INT32_MIN;
                for (int32_t k; !poll.stopRequested() && (k = nextRow(thread)) <= m_rows + 2;) {
                    yieldToLateHelpers();
                    for (int32_t row = std::max(spansTo + 1, k - 2); row <= k + 1; ++row)
                        rowSpans(grid, row, m_cols, spansOf(row));
                    spansTo = k + 1;
                    const RowSpan* const spans[4]
                        = { spansOf(k - 2), spansOf(k - 1), spansOf(k), spansOf(k + 1) };
                    CellRows* out = m_cells.get() + size_t(k - 3) * size_t(m_cols);
                    uint32_t* starts = placesOf(k);
                    std::fill(starts, starts + m_buckets, 0u);
                    for (int32_t j = 0; j < m_cols; ++j) {
                        if (!cellVisible(grid, k, j, w, h)) {
                            out[j] = CellRows::none();
                            continue;
                        }
                        const CellRows r = reachedRows(spans, j, m_height);
                        out[j] = r;
                        const double cellWork = workOf(cellAt(grid, k, j), footprint);
                        m_cellWork[size_t(k - 3) * size_t(m_cols) + size_t(j)] = float(cellWork);
                        const double perRow = cellWork / double(r.last - r.first + 1);
                        t.work[size_t(r.first)] += perRow;
                        t.work[size_t(r.last) + 1] -= perRow;
                        t.cut[size_t(r.first) + 1] += cellWork;
                        t.cut[size_t(r.last) + 1] -= cellWork;
                        ++starts[r.first / kOrderRows];
                    }
                }
            });
            if (poll.stopped())
                return;
            // The work turns into sums over the rows above, the cut work into values.
            m_above.assign(size_t(m_height) + 1, 0.0);
            m_twice.assign(size_t(m_height) + 1, 0.0);
            double perRow = 0.0;
            double above = 0.0;
            double twice = 0.0;
            for (int32_t y = 0; y <= m_height; ++y) {
                for (const Tally& t : tallies) {
                    if (t.work.empty())
                        continue; // a helper that did not join
                    perRow += t.work[size_t(y)];
                    twice += t.cut[size_t(y)];
                }
                m_above[size_t(y)] = above;
                above += std::max(perRow, 0.0);
                m_twice[size_t(y)] = std::max(twice, 0.0);
            }
            // The counts turn into places: the cells of a stretch come in the order of the
            // grid, row of cells by row of cells, as one pass over the grid would place them.
            m_firstAt.resize(size_t(m_buckets));
            uint32_t cells = 0;
            for (int32_t b = 0; b < m_buckets; ++b) {
                m_firstAt[size_t(b)] = cells;
                for (int32_t k = 3; k <= m_rows + 2; ++k) {
                    uint32_t& place = placesOf(k)[b];
                    cells += std::exchange(place, cells);
                }
            }
            m_size = int32_t(cells);
            m_order = OXScratchArray<uint32_t>(cells);
            m_sorted = OXScratchArray<CellRows>(cells);
            std::vector<int32_t> tallest(static_cast<size_t>(threads), 0);
            nextRow.restart();
            runOnThreads(threads, [&](int32_t thread) {
                // Locals, written back once: the threads' entries of `tallest` share a cache
                // line, and the stores into the order would otherwise reload the arrays.
                int32_t mine = 0;
                const CellRows* cellRows = m_cells.get();
                uint32_t* order = m_order.get();
                CellRows* sorted = m_sorted.get();
                const uint32_t cols = uint32_t(m_cols);
                for (int32_t k; !poll.stopRequested() && (k = nextRow(thread)) <= m_rows + 2;) {
                    yieldToLateHelpers();
                    uint32_t* place = placesOf(k);
                    const uint32_t first = uint32_t(k - 3) * cols;
                    for (uint32_t c = first; c < first + cols; ++c) {
                        const CellRows r = cellRows[c];
                        if (r.first == CellRows::none().first)
                            continue;
                        const uint32_t at = place[r.first / kOrderRows]++;
                        order[at] = c;
                        sorted[at] = r;
                        mine = std::max(mine, r.last - r.first);
                    }
                }
                tallest[size_t(thread)] = mine;
            });
            if (poll.stopped())
                return;
            m_tallest = *std::max_element(tallest.begin(), tallest.end());
            cutBands(std::clamp(threads, 1, std::max(m_height, 1)));
        }

        int32_t bandCount() const { return int32_t(m_bands.size()); }
        /// The band's rows: first..end - 1.
        std::pair<int32_t, int32_t> band(int32_t i) const { return m_bands[size_t(i)]; }
        /// How many cells are drawn.
        int32_t size() const { return m_size; }
        /// The place of the cell that comes at `at` (0..size() - 1) in the grid: its row of
        /// cells (3..rows + 2) and column.
        std::pair<int32_t, int32_t> cell(int32_t at) const
        {
            const uint32_t c = m_order[size_t(at)];
            return { int32_t(c / uint32_t(m_cols)) + 3, int32_t(c % uint32_t(m_cols)) };
        }
        /// The buffer rows the cell at `at` can reach.
        const CellRows& rowsOf(int32_t at) const { return m_sorted[size_t(at)]; }
        /// The first cell in the order that can reach row y: none before it reaches that far.
        int32_t firstReaching(int32_t y) const
        {
            return int32_t(m_firstAt[size_t(std::max(y - m_tallest, 0) / kOrderRows)]);
        }
        /// Whether the cells from the one with these rows on all start at `end` or below.
        static bool allFrom(const CellRows& r, int32_t end)
        {
            return r.first / kOrderRows * kOrderRows >= end;
        }

        /// The estimated work left in the buffer rows first..end - 1 from the cell at `at` on:
        /// the cells before it have drawn the rows above its first row.
        double workLeft(int32_t first, int32_t end, int32_t at) const
        {
            const int32_t from = std::clamp(topLeft(at), first, end);
            return m_above[size_t(end)] - m_above[size_t(from)];
        }
        /// The same for a piece of the kind and group up to the cell at `stop`: for the cells
        /// across a cut, their work by the share of the cells that they come among left.
        double workLeft(
            Kind kind, int32_t group, int32_t first, int32_t end, int32_t at, int32_t stop) const
        {
            if (kind != Kind::Crossing)
                return workLeft(first, end, at);
            const int32_t cut = band(group).second;
            const int32_t begin = firstReaching(cut);
            const int32_t bucket = (cut + kOrderRows - 1) / kOrderRows;
            const int32_t past = bucket < m_buckets ? int32_t(m_firstAt[size_t(bucket)]) : size();
            if (past <= begin)
                return 0.0;
            const int32_t left = std::min(stop, past) - std::max(at, begin);
            return crossingWork(group) * double(std::max(left, 0)) / double(past - begin);
        }

        /// Whether the cell reaches more than one band: such cells are drawn after the bands
        /// around them, by the stretches of rows around the cuts between bands, or whole into
        /// the block of the first cut they cross.
        bool crosses(const CellRows& r) const
        {
            return m_bandOfRow[size_t(r.first)] != m_bandOfRow[size_t(r.last)];
        }
        /// Whether a piece of the kind and group for the rows first..end - 1 draws the cell.
        bool draws(Kind kind, int32_t group, int32_t first, int32_t end, const CellRows& r) const
        {
            if (kind == Kind::Crossing)
                return crosses(r) && m_bandOfRow[size_t(r.first)] == group;
            return r.first < end && r.last >= first && crosses(r) == (kind == Kind::Stretch);
        }
        /// The row below the cells such a piece draws: none of them starts at it or below.
        int32_t cellsEnd(Kind kind, int32_t group, int32_t end) const
        {
            return kind == Kind::Crossing ? band(group).second : end;
        }
        /// The first cell such a piece can draw.
        int32_t firstCell(Kind kind, int32_t group, int32_t first) const
        {
            return firstReaching(kind == Kind::Crossing ? band(group).second : first);
        }
        /// The rows that the cells crossing the cut below band `group` reach, whole: those
        /// that start in the band, whose block of counts those rows are; {end, end - 1} of the
        /// band where none crosses it.
        CellRows crossingRows(int32_t group) const
        {
            const int32_t end = band(group).second;
            CellRows rows { end, end - 1 };
            bool any = false;
            for (int32_t i = firstReaching(end); i < size() && !allFrom(rowsOf(i), end); ++i) {
                const CellRows& r = rowsOf(i);
                if (!draws(Kind::Crossing, group, 0, 0, r))
                    continue;
                rows.first = any ? std::min(rows.first, r.first) : r.first;
                rows.last = any ? std::max(rows.last, r.last) : r.last;
                any = true;
            }
            return rows;
        }
        /// The estimated work of the cells inside band i: about half of the work of the cells
        /// across a cut lies on each side of it.
        double bandWork(int32_t i) const
        {
            const auto [first, end] = band(i);
            return std::max(m_above[size_t(end)] - m_above[size_t(first)]
                    - (m_twice[size_t(first)] + m_twice[size_t(end)]) / 2.0,
                0.0);
        }
        /// The estimated work of the cells across the cut below band i.
        double crossingWork(int32_t i) const { return m_twice[size_t(band(i).second)]; }
        /// The rows around the cut above band i (1..bandCount() - 1), from the middle of the
        /// band above to the middle of band i (from the top or to the bottom for the first
        /// and last), which the cells crossing bands are drawn in.
        std::pair<int32_t, int32_t> stretch(int32_t i) const
        {
            const auto middle = [&](int32_t b) {
                return (m_bands[size_t(b)].first + m_bands[size_t(b)].second) / 2;
            };
            return { i == 1 ? 0 : middle(i - 1), i == bandCount() - 1 ? m_height : middle(i) };
        }

        /// Where to cut the rows first..end - 1 for the cells of the kind `crossing` from
        /// `at` on, so that the larger part, with the cells left that the cut splits twice,
        /// does clearly less than the whole: the first row of the lower part, or 0 where no
        /// cut pays.
        int32_t cutRow(int32_t first, int32_t end, int32_t at, bool crossing) const
        {
            const int32_t from = std::clamp(topLeft(at), first, end);
            if (end - from < 2)
                return 0;
            // For the cells left, as differences from the row above: their work by row, and the
            // work of those that a cut above the row splits twice.
            const size_t rows = size_t(end - from) + 1;
            std::vector<double> work(rows, 0.0);
            std::vector<double> twice(rows, 0.0);
            for (int32_t i = at; i < size() && !allFrom(rowsOf(i), end); ++i) {
                const CellRows& r = rowsOf(i);
                if (r.first >= end || r.last < from || crosses(r) != crossing)
                    continue;
                const double cellWork = double(m_cellWork[m_order[size_t(i)]]);
                const double perRow = cellWork / double(r.last - r.first + 1);
                const int32_t top = std::max(r.first, from);
                const int32_t bottom = std::min(r.last, end - 1);
                work[size_t(top - from)] += perRow;
                work[size_t(bottom - from) + 1] -= perRow;
                if (top + 1 > bottom)
                    continue;
                twice[size_t(top + 1 - from)] += cellWork;
                twice[size_t(bottom - from) + 1] -= cellWork;
            }
            double whole = 0.0;
            double perRow = 0.0;
            for (size_t y = 0; y + 1 < rows; ++y) {
                perRow += work[y];
                work[y] = std::max(perRow, 0.0);
                whole += work[y];
            }
            double best = whole * kCutGain;
            int32_t row = 0;
            double upper = 0.0;
            double cutHere = 0.0;
            for (int32_t y = from + 1; y < end; ++y) {
                upper += work[size_t(y - 1 - from)];
                cutHere += twice[size_t(y - from)];
                const double cost = std::max(upper, whole - upper) + cutHere;
                if (cost < best) {
                    best = cost;
                    row = y;
                }
            }
            return row;
        }

        /// Where to split the cells that a piece of the kind and group for the rows first..end - 1
        /// draws from `at` up to `stop` (or the end of the piece) in two parts of about equal
        /// work, for two threads that splat into the same rows: the place of the first cell of
        /// the second part, at least `lead` places after `at`; 0 where the second part would
        /// do less than `least`.
        int32_t splitCells(Kind kind, int32_t group, int32_t first, int32_t end, int32_t at,
            int32_t stop, int32_t lead, double least) const
        {
            const auto workAt = [&](int32_t i) {
                const CellRows& r = rowsOf(i);
                return draws(kind, group, first, end, r) ? double(m_cellWork[m_order[size_t(i)]])
                                                         : 0.0;
            };
            stop = std::min(stop, size());
            const int32_t below = cellsEnd(kind, group, end);
            double whole = 0.0;
            int32_t last = at;
            for (; last < stop && !allFrom(rowsOf(last), below); ++last)
                whole += workAt(last);
            // The first part takes at least the cells up to `lead`, then half the work.
            double part = 0.0;
            int32_t split = at;
            for (; split < last && (split < at + lead || part < whole / 2.0); ++split)
                part += workAt(split);
            return split < last && whole - part >= least ? split : 0;
        }

        /// The first row that the cells from `at` on can reach.
        int32_t topLeft(int32_t at) const
        {
            return at < size() ? rowsOf(at).first / kOrderRows * kOrderRows : m_height;
        }

    private:
        /// The estimated work of a cell: one, and the quarter footprints along its longer
        /// sides, across and down, which the splits and the deposits grow with.
        static double workOf(const Cell& c, float footprint)
        {
            const double across = 2.0 * std::sqrt(double(std::max(c.top, c.bottom))) / footprint;
            const double down = 2.0 * std::sqrt(double(std::max(c.left, c.right))) / footprint;
            const double work = (1.0 + across) * (1.0 + down);
            return work < 1e9 ? work : 1e9;
        }

        /// Cuts the rows in `count` bands, then again with the work of the cells that cross the
        /// first cuts, which the bands hand over to the stretches around the cuts: a band
        /// between two cuts hands over about twice as much as the top or bottom one, so it is
        /// given that much more.
        void cutBands(int32_t count)
        {
            cutBandsAt(count, 0.0);
            if (m_bands.size() > 1) {
                double crossing = 0.0;
                for (size_t b = 1; b < m_bands.size(); ++b)
                    crossing += m_twice[size_t(m_bands[b].first)];
                const double perCut = crossing / double(m_bands.size() - 1);
                m_bands.clear();
                cutBandsAt(count, perCut);
            }
            m_bandOfRow.resize(size_t(m_height));
            for (size_t b = 0; b < m_bands.size(); ++b)
                for (int32_t y = m_bands[b].first; y < m_bands[b].second; ++y)
                    m_bandOfRow[size_t(y)] = int32_t(b);
        }

        /// Cuts the rows near where the summed work crosses each band's share, counting
        /// `perCut` for the cells across each cut, half on each side, at the row nearby where
        /// the cut has the least work across it.
        void cutBandsAt(int32_t count, double perCut)
        {
            const double total = m_above[size_t(m_height)];
            double share = (total - double(count - 1) * perCut) / double(count);
            if (!(share > 0.0)) {
                share = total / double(count);
                perCut = 0.0;
            }
            const int32_t reach = m_height / (count * 4);
            int32_t first = 0;
            int32_t end = 0;
            for (int32_t i = 1; i < count; ++i) {
                const double target = share * double(i) + perCut * (double(i) - 0.5);
                while (end < m_height && m_above[size_t(end)] < target)
                    ++end;
                int32_t best = end;
                double bestCost = INFINITY;
                for (int32_t y = std::max(end - reach, first + 1);
                     y <= std::min(end + reach, m_height - 1); ++y) {
                    const double cost = m_twice[size_t(y)] + std::fabs(m_above[size_t(y)] - target);
                    if (cost < bestCost) {
                        bestCost = cost;
                        best = y;
                    }
                }
                if (best > first && best < m_height) {
                    m_bands.emplace_back(first, best);
                    first = best;
                }
                end = std::max(end, first);
            }
            if (first < m_height)
                m_bands.emplace_back(first, m_height);
        }

        /// The cells are ordered by stretches of this many first rows, and in each by their
        /// place in the grid: a thread passes the buffer from the top down and the grid's
        /// points row by row.
        static constexpr int32_t kOrderRows = 8;
        /// A cut must bring the larger part's work below this share of the whole.
        static constexpr double kCutGain = 0.8;

        int32_t m_cols;
        int32_t m_rows;
        int32_t m_height;
        /// Stretches of kOrderRows rows, one more where the height is a multiple of it.
        int32_t m_buckets;
        /// By row of cells, then column.
        OXScratchArray<CellRows> m_cells;
        /// The estimated work of each visible cell.
        OXScratchArray<float> m_cellWork;
        /// How many cells are visible.
        int32_t m_size = 0;
        /// The visible cells, as row of cells times columns plus column, in that order.
        OXScratchArray<uint32_t> m_order;
        /// The rows of the cells in that order.
        OXScratchArray<CellRows> m_sorted;
        /// Per stretch of kOrderRows rows, the place in the order of its first cell.
        std::vector<uint32_t> m_firstAt;
        /// The most rows below its first that a cell reaches.
        int32_t m_tallest = 0;
        /// height + 1 values: the work of the rows above each row.
        std::vector<double> m_above;
        /// height + 1 values: the work of the cells that reach both the row and the one above.
        std::vector<double> m_twice;
        std::vector<std::pair<int32_t, int32_t>> m_bands;
        /// The band of each row.
        std::vector<int32_t> m_bandOfRow;
    };

} // namespace

} // namespace VL
