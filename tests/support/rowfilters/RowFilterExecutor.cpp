/*
 * Runs a row filter graph over one rectangle of a frame, or over the frame strip by strip. For
 * each run a plan replaces units that design their own graphs by those graphs, merges the DCUs
 * that stand for the same rows into buffers, sorts the units so that producers come first and
 * works out the margin each buffer needs around the area. It then allocates the buffers, fills the
 * graph inputs from the frame, calls each unit row by row and copies the results out. The executor
 * keeps the pixels between runs; failures inside a run are thrown and returned as error codes.
 */
#include "RowFilterExecutor.h"

#include "PixelFormat.h"
#include "RowFilterContext.h"
#include "RowFilterDescriptor.h"
#include "VLCreate.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <new>

namespace VL::Test {

namespace {

    using PCU = RowFilterConfig::__PCU;
    using DCU = RowFilterConfig::__DCU;

    /// Designers nest a few levels deep; a designer that keeps designing itself is stopped.
    constexpr int kMaxNesting = 16;

    /// A run stops at the first failure, reported as this.
    struct RunFailure {
        VLE_ERROR_CODE code;
    };

    void check(VLE_ERROR_CODE code)
    {
        if (code != VLE_SUCCESS)
            throw RunFailure { code };
    }

    void require(bool condition, VLE_ERROR_CODE code)
    {
        if (!condition)
            throw RunFailure { code };
    }

    /// Rows of one unit output, seen through every DCU that stands for them.
    struct Buffer {
        // The first member's format is taken for the whole buffer; `join` refuses to merge DCUs
        // whose formats differ.
        std::vector<DCU*> members;
        int producer = -1; ///< index of the producing node
        int graphInput = -1; ///< root output of the top graph
        std::vector<int> consumers; ///< node indexes, once per connected input
        std::vector<int> graphOutputs; ///< outlet inputs of the top graph
        // Pixels added on each side of the area: what the readers need or, for a unit's output,
        // the widest need among all outputs of that unit.
        int margin = 0;
        DIBitmap* pixels = nullptr; ///< owned by the executor; every member has a view
    };

    /// The expanded graph of one run. Owns the designers' graphs; the views it gives the
    /// DCUs are taken back when it ends, so the configuration holds no pixels between runs.
    /// Buffer pixels come from the last run's (`spare`) when one has the same size and
    /// format, else are made; either way they end in `kept` for the next run, and the spare
    /// ones left unused are freed with the plan.
    class Plan {
    public:
        Plan(RowFilterConfig& top, int outletMargin, std::vector<DIBitmap*>& spare,
            std::vector<DIBitmap*>& kept)
            : m_top(top)
            , m_outletMargin(outletMargin)
            , m_spare(spare)
            , m_kept(kept)
        {
        }
        // Runs after a failure too, as `runArea` creates the plan inside its try block. The DCUs
        // are detached while the designers' graphs still exist, since members are destroyed only
        // after this body.
        ~Plan()
        {
            for (DCU* dcu : m_dcus)
                dcu->setBitmap(nullptr);
            m_top.setExecutionMode(false);
            for (DIBitmap* pixels : m_spare)
                VL_DisposeComponent(pixels);
            m_spare.clear();
        }

        // The steps build on one another: buffers need the DCUs collected and joined, the order
        // needs each buffer's producer and consumers, and the margins are passed back along the
        // finished order.
        void expand()
        {
            m_top.setExecutionMode(true);
            collect(m_top, 0);
            buildBuffers();
            order();
            computeMargins();
        }

        void allocate(const Size& area)
        {
            for (Buffer& buffer : m_buffers) {
                // Nothing reads a buffer without a source, as `buildBuffers` would have refused
                // the graph, so it gets no pixels.
                if (buffer.producer < 0 && buffer.graphInput < 0)
                    continue;
                buffer.pixels = makeBitmap(buffer, area);
            }
        }

        void fillGraphInputs(
            const std::vector<const DIBitmap*>& inputs, const Rect& area, const Size& frame)
        {
            for (Buffer& buffer : m_buffers) {
                if (buffer.graphInput < 0)
                    continue;
                // `replicate` can only repeat edge pixels beyond the frame, so a reader that asks
                // for another extension is refused.
                for (int consumer : buffer.consumers)
                    require(m_nodes[consumer]->getContext()->getDibExtensionMode()
                            == VLE_DIB_EXT_REPLICATE,
                        VLE_UNSUPPORTED);
                require(static_cast<size_t>(buffer.graphInput) < inputs.size()
                        && inputs[buffer.graphInput] != nullptr,
                    VLE_BAD_ARGUMENT);
                const DIBitmap& source = *inputs[buffer.graphInput];
                require(source.getPixelFormat() != nullptr
                        && source.getPixelFormat()->equals(*buffer.members[0]->getFormat(), false),
                    VLE_DATASPEC_MISMATCH);
                // The area is in frame coordinates and applies to all inputs alike, so each must
                // have the size that `runArea` took from the first.
                require(source.size() == frame, VLE_BAD_ARGUMENT);
                replicate(source, buffer, area, frame);
            }
        }

        void runNodes(const Rect& area, const Size& frame)
        {
            const Size size(area.width(), area.height());
            const Point origin(area.left(), area.top());
            for (int index : m_order) {
                PCU& unit = *m_nodes[index];
                RowFilterContext& context = *unit.getContext();
                RowFilterDescriptor& descriptor = *unit.getDescriptor();
                const int margin = m_margins[index];
                context.setGeometry(margin, size, frame, origin);
                check(context.validateIODataSpec());
                check(descriptor.prepare(context));
                // Margin rows are computed as well, since later units read them: an area 16 rows
                // high with a margin of 3 runs from row -3 to row 18.
                for (int row = -margin; row < size.cy() + margin; ++row) {
                    check(context.setRow(row));
                    const VLE_ERROR_CODE code = descriptor(context);
                    // The pools are reset before the code is checked, so that a failing row leaves
                    // them reset too.
                    resetCursorPools(unit);
                    check(code);
                }
            }
        }

        /// The top graph's outputs: into the given frame bitmaps, and as views kept by the
        /// caller (`views[k]` null where outlet input k is empty).
        void collectOutputs(const std::vector<DIBitmap*>& outputs, const Rect& area,
            DIBitmap* (&views)[RowFilterConfig::kSlots], int (&margins)[RowFilterConfig::kSlots])
        {
            for (const Buffer& buffer : m_buffers) {
                for (int k : buffer.graphOutputs) {
                    // A missing or null output is no error: the rows can still be read through the
                    // view.
                    if (static_cast<size_t>(k) < outputs.size() && outputs[k] != nullptr)
                        copyArea(buffer, *outputs[k], area);
                    // The view shares the buffer's pixels, which the executor keeps after the plan
                    // is gone. Outlet inputs that share a buffer each get a view of their own. If
                    // a later step throws, `runArea` clears the views already stored.
                    views[k] = makeView(buffer);
                    margins[k] = buffer.margin;
                }
            }
        }

    private:
        // Walks one graph, entering its DCUs and adding its plain units to the nodes. A compound
        // unit is replaced by its designer's graph and does not become a node itself; its own DCUs
        // are entered before `expandDesigner` joins them to the inner ones.
        void collect(RowFilterConfig& config, int depth)
        {
            // The top graph is at depth 0, so graphs down to depth 15 are accepted and the
            // sixteenth nested one fails.
            require(depth < kMaxNesting, VLE_TOO_MANY_UNITS);
            for (int k = 0; k < RowFilterConfig::kSlots; ++k)
                enter(config.getRoot().getOutDCU(k));
            for (int k = 0; k < RowFilterConfig::kSlots; ++k)
                enter(config.getOutlet().getInDCU(k));
            for (const auto& entry : config.getPCUs()) {
                PCU* unit = entry.second.get();
                require(unit->getContext() != nullptr, VLE_DATASPEC_MISMATCH);
                for (int k = 0; k < RowFilterConfig::kSlots; ++k) {
                    enter(unit->getInDCU(k));
                    enter(unit->getOutDCU(k));
                }
                if (unit->getDescriptor()->compound())
                    expandDesigner(*unit, depth);
                else
                    m_nodes.push_back(unit);
            }
        }

        /// The designer's graph stands in for the unit: its root output k is the unit's input
        /// k, its outlet input k the unit's output k.
        void expandDesigner(PCU& unit, int depth)
        {
            // Held by pointer, so that `sub` stays valid while designers nested inside it add
            // their graphs to the vector.
            m_subGraphs.push_back(std::make_unique<RowFilterConfig>());
            RowFilterConfig& sub = *m_subGraphs.back();
            check(unit.getDescriptor()->design(sub, *unit.getContext()));
            sub.setExecutionMode(true);
            // The inner DCUs must be entered before the joins below, as `find` needs a parent for
            // each.
            collect(sub, depth + 1);
            for (int k = 0; k < RowFilterConfig::kSlots; ++k) {
                // Each inner root output needs an input on the unit, and each output of the unit
                // an inner outlet input. The reverse is not asked for, so a designer may leave an
                // input of the unit unused.
                if (DCU* inner = sub.getRoot().getOutDCU(k)) {
                    DCU* outer = unit.getInDCU(k);
                    require(outer != nullptr, VLE_DATASPEC_MISMATCH);
                    join(outer, inner);
                }
                if (DCU* outer = unit.getOutDCU(k)) {
                    DCU* inner = sub.getOutlet().getInDCU(k);
                    require(inner != nullptr, VLE_DATASPEC_MISMATCH);
                    join(outer, inner);
                }
            }
        }

        // A new DCU starts as its own parent, a set of one. A DCU met again, as at the other end
        // of a connection, is not listed twice.
        void enter(DCU* dcu)
        {
            if (dcu != nullptr && m_parent.emplace(dcu, dcu).second)
                m_dcus.push_back(dcu);
        }

        // Follows the parents up to the DCU that represents the whole set. Call it only for DCUs
        // that were entered: the map's [] would add an unknown one with a null parent.
        DCU* find(DCU* dcu)
        {
            while (m_parent[dcu] != dcu)
                dcu = m_parent[dcu];
            return dcu;
        }

        // Puts the set of `b` under that of `a`, so that everything joined to either ends in one
        // buffer. A designer that connects an input straight to an output thereby makes both the
        // same buffer, with no copy.
        void join(DCU* a, DCU* b)
        {
            require(a->getFormat()->equals(*b->getFormat(), false), VLE_DATASPEC_MISMATCH);
            m_parent[find(b)] = find(a);
        }

        // Makes one buffer for each set of joined DCUs, then records which units write and read
        // it. Graph inputs are marked before the units are visited, because the check on producers
        // looks at that mark.
        void buildBuffers()
        {
            std::map<DCU*, int> bufferOf;
            for (DCU* dcu : m_dcus) {
                const auto found = bufferOf.emplace(find(dcu), int(m_buffers.size()));
                if (found.second)
                    m_buffers.emplace_back();
                m_buffers[found.first->second].members.push_back(dcu);
            }
            auto bufferIndex = [&](DCU* dcu) { return bufferOf.at(find(dcu)); };
            for (int k = 0; k < RowFilterConfig::kSlots; ++k) {
                if (DCU* dcu = m_top.getRoot().getOutDCU(k))
                    m_buffers[bufferIndex(dcu)].graphInput = k;
                if (DCU* dcu = m_top.getOutlet().getInDCU(k))
                    m_buffers[bufferIndex(dcu)].graphOutputs.push_back(k);
            }
            m_nodeInputs.resize(m_nodes.size());
            m_nodeOutputs.resize(m_nodes.size());
            for (size_t i = 0; i < m_nodes.size(); ++i) {
                for (int k = 0; k < RowFilterConfig::kSlots; ++k) {
                    if (DCU* dcu = m_nodes[i]->getOutDCU(k)) {
                        Buffer& buffer = m_buffers[bufferIndex(dcu)];
                        // A buffer has a single source: a second unit writing it, or a unit
                        // writing a graph input, is refused.
                        require(buffer.producer < 0 && buffer.graphInput < 0, VLE_BAD_ARGUMENT);
                        buffer.producer = int(i);
                        m_nodeOutputs[i].push_back(bufferIndex(dcu));
                    }
                    if (DCU* dcu = m_nodes[i]->getInDCU(k)) {
                        m_buffers[bufferIndex(dcu)].consumers.push_back(int(i));
                        m_nodeInputs[i].push_back(bufferIndex(dcu));
                    }
                }
            }
            // Rows that are read must come from somewhere; unread ones without a source are
            // tolerated.
            for (const Buffer& buffer : m_buffers) {
                const bool read = !buffer.consumers.empty() || !buffer.graphOutputs.empty();
                require(
                    !read || buffer.producer >= 0 || buffer.graphInput >= 0, VLE_DATASPEC_MISMATCH);
            }
        }

        /// Producers before consumers; a cycle cannot run.
        void order()
        {
            // Counts the inputs of each unit that another unit has yet to produce; graph inputs
            // are ready from the start. A unit that reads one buffer through two inputs counts 2
            // and is also counted down twice below, as `consumers` names it twice.
            std::vector<int> waiting(m_nodes.size(), 0);
            for (size_t i = 0; i < m_nodes.size(); ++i)
                for (int b : m_nodeInputs[i])
                    waiting[i] += m_buffers[b].producer >= 0 ? 1 : 0;
            for (size_t i = 0; i < m_nodes.size(); ++i)
                if (waiting[i] == 0)
                    m_order.push_back(int(i));
            // The list grows while it is walked, hence the index. Units on a cycle, or behind one,
            // do not reach zero and stay out, which the size check then notices.
            for (size_t next = 0; next < m_order.size(); ++next)
                for (int b : m_nodeOutputs[m_order[next]])
                    for (int consumer : m_buffers[b].consumers)
                        if (--waiting[consumer] == 0)
                            m_order.push_back(consumer);
            require(m_order.size() == m_nodes.size(), VLE_BAD_ARGUMENT);
        }

        /// What the readers of a buffer need around the area.
        int need(const Buffer& buffer) const
        {
            int margin = buffer.graphOutputs.empty() ? 0 : m_outletMargin;
            for (int consumer : buffer.consumers) {
                const RowFilterContext& context = *m_nodes[consumer]->getContext();
                // With an outlet margin and recursion depths of 0, a last unit of aperture 5 needs
                // 0 + 5 / 2 = 2 pixels around its input. If the unit that makes this input has
                // aperture 3, its own input needs 2 + 3 / 2 = 3.
                margin = std::max(margin,
                    m_margins[consumer] + context.getAperture() / 2
                        + std::max(0, context.getRecursionDepth()));
            }
            return margin;
        }

        void computeMargins()
        {
            // The order is walked backwards, so that the margins of all consumers are final before
            // their producer's is derived from them.
            m_margins.assign(m_nodes.size(), 0);
            for (auto it = m_order.rbegin(); it != m_order.rend(); ++it)
                for (int b : m_nodeOutputs[*it])
                    m_margins[*it] = std::max(m_margins[*it], need(m_buffers[b]));
            // A unit runs over one range of rows, so all its outputs get its margin, even one
            // whose own readers need less. A graph input has no producer and takes just what its
            // readers need.
            for (Buffer& buffer : m_buffers)
                buffer.margin = buffer.producer >= 0 ? m_margins[buffer.producer] : need(buffer);
        }

        DIBitmap* makeBitmap(const Buffer& buffer, const Size& area)
        {
            const int m = buffer.margin;
            const PixelFormat& format = *buffer.members[0]->getFormat();
            // Pixels are copied and addressed in whole bytes, so formats that pack several into a
            // byte are refused.
            require(format.bitsPP() % 8 == 0, VLE_BAD_PIXEL_FORMAT);
            // An area of 64 x 16 with a margin of 3 gives a bitmap of 70 x 22.
            const Size size(area.cx() + 2 * m, area.cy() + 2 * m);
            DIBitmap* pixels = takeSpare(size, format);
            if (pixels == nullptr) {
                pixels = VL_CreateDIB(size, &format, nullptr, nullptr, 0, true);
                require(pixels != nullptr, VLE_INSTANTIATION_ERROR);
            }
            // Listed at once, so that the bitmap still has an owner if one of the next steps
            // fails.
            m_kept.push_back(pixels);
            // Graph inputs are filled whole from the frame; every other buffer starts at 0,
            // a reused one as much as a new one.
            if (buffer.graphInput < 0)
                std::memset(pixels->getData(), 0, size_t(pixels->stride()) * size.cy());
            // With the view on the area, row 0 and column 0 are its top left pixel, and negative
            // positions reach into the margin. It is set before the members' views are made from
            // this bitmap.
            const Rect view(m, m, m + area.cx(), m + area.cy());
            check(pixels->setViewRect(&view));
            for (DCU* member : buffer.members)
                member->setBitmap(makeView(buffer, pixels));
            return pixels;
        }

        /// A bitmap of the last run of exactly this size and format, or null.
        DIBitmap* takeSpare(const Size& size, const PixelFormat& format)
        {
            // The sizes compared include the margins, so a strip of another height, or a changed
            // margin, finds no match here.
            for (auto it = m_spare.begin(); it != m_spare.end(); ++it) {
                DIBitmap* pixels = *it;
                if (pixels->fullSize() == size && pixels->getPixelFormat() != nullptr
                    && pixels->getPixelFormat()->equals(format, false)) {
                    // Taken off the list, so that no second buffer gets it and the plan's
                    // destructor does not free it.
                    m_spare.erase(it);
                    return pixels;
                }
            }
            return nullptr;
        }

        /// Another bitmap over the buffer's pixels and view.
        static DIBitmap* makeView(const Buffer& buffer, DIBitmap* pixels)
        {
            // The 1 x 1 bitmap is only a shell that `attach` points at the shared pixels. Nobody
            // else holds it yet, so it is disposed of here if that fails.
            DIBitmap* view = VL_CreateDIB(
                Size(1, 1), buffer.members[0]->getFormat(), nullptr, nullptr, 0, true);
            require(view != nullptr, VLE_INSTANTIATION_ERROR);
            const VLE_ERROR_CODE attached = view->attach(*pixels, nullptr);
            if (attached != VLE_SUCCESS) {
                VL_DisposeComponent(view);
                throw RunFailure { attached };
            }
            return view;
        }

        // Only for use after `allocate` has stored the pixels in the buffer; `makeBitmap` works
        // before that and passes them itself.
        static DIBitmap* makeView(const Buffer& buffer) { return makeView(buffer, buffer.pixels); }

        /// The frame around the area, edge pixels repeated beyond the frame.
        /// Each buffer row is the frame row, clamped to the frame, from the first to the last
        /// column it covers: its columns inside the frame in one copy, the first and last
        /// frame pixel repeated to the left and to the right of them.
        static void replicate(
            const DIBitmap& source, Buffer& buffer, const Rect& area, const Size& frame)
        {
            const int m = buffer.margin;
            const size_t pixelBytes = source.getPixelFormat()->bitsPP() / 8;
            const int first = area.left() - m; // frame column of buffer column -m
            const int last = area.right() - 1 + m;
            // With a frame 100 wide, an area from column 90 to 100 and a margin of 2, the buffer
            // covers columns 88 to 101: 88 to 99 are copied in one go, then column 99 is repeated
            // twice.
            const int inFirst = std::max(first, 0);
            const int inLast = std::min(last, frame.cx() - 1);
            for (int row = -m; row < area.height() + m; ++row) {
                // Rows outside the frame take its first or last row: with the area at the top, row
                // -2 reads frame row 0.
                const int y = std::clamp(area.top() + row, 0, frame.cy() - 1);
                uint8_t* out = buffer.pixels->pixelAddress(row, -m);
                for (int x = first; x < inFirst; ++x, out += pixelBytes)
                    std::memcpy(out, source.pixelAddress(y, 0), pixelBytes);
                if (inFirst <= inLast) {
                    const size_t bytes = size_t(inLast - inFirst + 1) * pixelBytes;
                    std::memcpy(out, source.pixelAddress(y, inFirst), bytes);
                    out += bytes;
                }
                for (int x = std::max(inLast + 1, first); x <= last; ++x, out += pixelBytes)
                    std::memcpy(out, source.pixelAddress(y, frame.cx() - 1), pixelBytes);
            }
        }

        static void copyArea(const Buffer& buffer, DIBitmap& output, const Rect& area)
        {
            require(output.getPixelFormat() != nullptr
                    && output.getPixelFormat()->equals(*buffer.members[0]->getFormat(), false),
                VLE_DATASPEC_MISMATCH);
            // The rows keep their frame position in the output, so it must reach the area's right
            // and bottom edges but may be larger. The margin is not copied.
            require(output.width() >= area.right() && output.height() >= area.bottom(),
                VLE_BAD_ARGUMENT);
            const size_t rowBytes = size_t(area.width()) * (output.getPixelFormat()->bitsPP() / 8);
            for (int row = 0; row < area.height(); ++row)
                std::memcpy(output.pixelAddress(area.top() + row, area.left()),
                    buffer.pixels->pixelAddress(row, 0), rowBytes);
        }

        static void resetCursorPools(const PCU& unit)
        {
            for (int k = 0; k < RowFilterConfig::kSlots; ++k) {
                if (DCU* dcu = unit.getInDCU(k))
                    dcu->resetPixelPool();
                if (DCU* dcu = unit.getOutDCU(k))
                    dcu->resetPixelPool();
            }
        }

        RowFilterConfig& m_top;
        int m_outletMargin;
        std::vector<DIBitmap*>& m_spare;
        std::vector<DIBitmap*>& m_kept;
        std::vector<std::unique_ptr<RowFilterConfig>> m_subGraphs;
        std::vector<PCU*> m_nodes;
        std::vector<std::vector<int>> m_nodeInputs;
        std::vector<std::vector<int>> m_nodeOutputs;
        std::vector<int> m_order;
        std::vector<int> m_margins;
        std::map<DCU*, DCU*> m_parent;
        std::vector<DCU*> m_dcus;
        std::vector<Buffer> m_buffers;
    };

} // namespace

RowFilterExecutor::RowFilterExecutor(RowFilterConfig& config)
    : m_config(config)
{
}

RowFilterExecutor::~RowFilterExecutor()
{
    // The results are views over `m_pixels`, so they go before the pixels do.
    clearResults();
    for (DIBitmap* pixels : m_pixels)
        VL_DisposeComponent(pixels);
}

void RowFilterExecutor::clearResults()
{
    for (int k = 0; k < RowFilterConfig::kSlots; ++k) {
        VL_DisposeComponent(m_results[k]);
        m_results[k] = nullptr;
        m_resultMargins[k] = 0;
    }
}

// Runs the graph for an area in frame coordinates, which must be non-empty and inside the frame.
// The first input sets the frame size, or the first output when there are no inputs. The last
// results are dropped even if the arguments are then refused; otherwise they would show pixels
// that this run reuses or frees.
VLE_ERROR_CODE RowFilterExecutor::runArea(const std::vector<const DIBitmap*>& inputs,
    const std::vector<DIBitmap*>& outputs, const Rect& area, int outletMargin)
{
    clearResults();
    const DIBitmap* frameSource = !inputs.empty() ? inputs[0]
        : !outputs.empty()                        ? outputs[0]
                                                  : nullptr;
    if (frameSource == nullptr || outletMargin < 0 || area.width() <= 0 || area.height() <= 0)
        return VLE_BAD_ARGUMENT;
    const Size frame = frameSource->size();
    if (area.left() < 0 || area.top() < 0 || area.right() > frame.cx()
        || area.bottom() > frame.cy())
        return VLE_BAD_ARGUMENT;
    // The last run's pixels become this run's spares; those it keeps come back.
    std::vector<DIBitmap*> spare;
    // `m_pixels` is now empty and collects the bitmaps this run uses. Those it took before a
    // failure stay there for the next run.
    spare.swap(m_pixels);
    try {
        Plan plan(m_config, outletMargin, spare, m_pixels);
        plan.expand();
        plan.allocate(Size(area.width(), area.height()));
        plan.fillGraphInputs(inputs, area, frame);
        plan.runNodes(area, frame);
        plan.collectOutputs(outputs, area, m_results, m_resultMargins);
    } catch (const RunFailure& failure) {
        // The plan is already destroyed here, so the DCUs are detached; only the views stored in
        // the results are left to drop.
        clearResults();
        return failure.code;
    } catch (const VLSysException& e) {
        clearResults();
        return e.code;
    } catch (const std::bad_alloc&) {
        clearResults();
        return VLE_ALLOC_ERROR;
    }
    return VLE_SUCCESS;
}

VLE_ERROR_CODE RowFilterExecutor::runStrips(const std::vector<const DIBitmap*>& inputs,
    const std::vector<DIBitmap*>& outputs, int stripHeight, int outletMargin)
{
    const DIBitmap* frameSource = !inputs.empty() ? inputs[0]
        : !outputs.empty()                        ? outputs[0]
                                                  : nullptr;
    if (frameSource == nullptr || stripHeight < 0)
        return VLE_BAD_ARGUMENT;
    const Size frame = frameSource->size();
    // Zero means one strip of full height. A frame without rows also gives a step of 0, but then
    // the loop does not start.
    const int step = stripHeight == 0 ? frame.cy() : stripHeight;
    for (int top = 0; top < frame.cy(); top += step) {
        // A frame 100 high in strips of 32 runs 0 to 32, 32 to 64, 64 to 96 and 96 to 100. Each
        // run replaces the results of the one before, so `result` shows the last strip only, while
        // the output bitmaps fill up strip by strip.
        const Rect strip(0, top, frame.cx(), std::min(frame.cy(), top + step));
        // The first failure ends the loop; strips finished before it stay in the outputs.
        if (const VLE_ERROR_CODE code = runArea(inputs, outputs, strip, outletMargin))
            return code;
    }
    return VLE_SUCCESS;
}

// The view belongs to the executor and lasts until the next run, even a refused one. It is null
// for a slot out of range, an unconnected outlet input, or after a failure.
const DIBitmap* RowFilterExecutor::result(int k) const
{
    return k >= 0 && k < RowFilterConfig::kSlots ? m_results[k] : nullptr;
}

// Tells how far around the area the pixels of `result(k)` can be read. This can exceed the outlet
// margin asked for, when other readers of the same unit need more.
int RowFilterExecutor::resultMargin(int k) const
{
    return k >= 0 && k < RowFilterConfig::kSlots ? m_resultMargins[k] : 0;
}

} // namespace VL::Test
