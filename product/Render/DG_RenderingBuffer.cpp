/*
 * Clears and adds whole stretches of rows as single runs of counts, which relies on the rows lying
 * one after another without gaps.
 */
#include "DG_RenderingBuffer.h"

#include <algorithm>
#include <cstring>

namespace VL {

DG_RenderingBuffer::DG_RenderingBuffer(int32_t width, int32_t height, Counts counts)
{
    allocate(width, height, counts == Counts::Zero);
}

void DG_RenderingBuffer::clear() { fill(0u); }

void DG_RenderingBuffer::clearRows(int32_t rowBegin, int32_t rowEnd)
{
    rowBegin = std::max(rowBegin, 0);
    rowEnd = std::min(rowEnd, height());
    // Rows 5..3 would otherwise give -2, a huge length once cast to size_t.
    if (rowBegin < rowEnd)
        std::memset(rowPtr(rowBegin), 0, size_t(rowEnd - rowBegin) * size_t(width()) * 4u);
}

void DG_RenderingBuffer::addRows(const uint32_t* counts, int32_t rowBegin, int32_t rowEnd)
{
    if (rowBegin < rowEnd)
        addCounts(rowPtr(rowBegin), counts, size_t(rowEnd - rowBegin) * size_t(width()));
}

void DG_RenderingBuffer::addCounts(uint32_t* into, const uint32_t* counts, size_t n)
{
    // A count of 4294967290 plus 10 stops at 4294967295.
    for (size_t i = 0; i < n; ++i)
        into[i] = saturatingSum(into[i], counts[i]);
}

} // namespace VL
