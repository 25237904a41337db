#pragma once

#include <cstdint>

namespace VL {

/// Steps through the samples of one channel of a row: `pointer` starts at the row plus the
/// channel's position and advances `step` samples per pixel (the samples per pixel of the
/// format). A plain value, advanced without calls.
template <class Sample> struct TRowWalker {
    TRowWalker(void* row, int position, int step)
        : pointer(static_cast<Sample*>(row) + position)
        , step(step)
        , position(position)
    {
    }

    /// The walker as it was; then one pixel on.
    TRowWalker next()
    {
        TRowWalker was = *this;
        pointer += step;
        return was;
    }

    Sample* pointer;
    int step;
    int position;
};

using RowWalker08 = TRowWalker<uint8_t>;
using RowWalker16 = TRowWalker<uint16_t>;
using RowWalker32 = TRowWalker<uint32_t>;
using RowWalker64 = TRowWalker<double>;

} // namespace VL
