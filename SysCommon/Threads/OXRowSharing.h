#pragma once
// Rows of work shared out among threads, with progress and cancel through one callback that
// only the calling thread uses.

#include "HelperThreads.h"

#include <cstdint>
#include <functional>

namespace VL {

class OXProgress;

/// Runs `task`(thread, row) for every row from `first` to `last`. With `threads` of 1 the
/// calling thread runs the rows in order and reports one step to the watch after each,
/// stopping after the row whose report answers a cancel. With more, up to `threads` threads
/// (the calling thread is thread 0; the others are numbered 1 and up) each take the next row
/// as they finish one; the calling thread alone reports, one step for every finished row,
/// and every thread asks the watch's `cancelRequested` before each row. After a cancel, heard
/// by a report or by such a poll (which is then taken with one report of no steps), every
/// thread stops after its current row. False after a cancel.
/// `task` must be safe to run on several rows at once.
bool shareRows(int32_t first, int32_t last, int32_t threads, OXProgress* watch,
    const std::function<void(int32_t thread, int32_t row)>& task);

} // namespace VL
