/*
 * Leaves sizing and filling of the counts to the array base.
 */
#include "DG_RenderingBuffer.h"

namespace VL {

DG_RenderingBuffer::DG_RenderingBuffer(int32_t width, int32_t height)
    : TArray2D<uint32_t>(width, height)
{
}

void DG_RenderingBuffer::clear() { fill(0u); }

} // namespace VL
