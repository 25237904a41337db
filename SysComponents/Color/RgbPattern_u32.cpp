/*
 * Numbers the colour-source classes from one shared atomic counter, starting at 1.
 */
#include "RgbPattern_u32.h"

#include <atomic>

namespace VL {

uint64_t VL_NextClassId()
{
    static std::atomic<uint64_t> counter { 0 };
    return ++counter;
}

} // namespace VL
