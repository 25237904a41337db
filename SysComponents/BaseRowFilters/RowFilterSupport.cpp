/*
 * Tests for the one-in, one-out case: the counts are checked first, so index 0 exists on both
 * sides, and a null format gives false before anything is dereferenced.
 */
#include "RowFilterSupport.h"

#include "IODataSpec.h"
#include "PixelFormat.h"
#include "SysCompAutoPtr.h"

namespace VL {

bool VL_IsSingleIODataSpec(const IODataSpec& spec, int depth)
{
    if (spec.getCount(true) != 1 || spec.getCount(false) != 1)
        return false;
    const SysCompAutoPtr<PixelFormat> input(spec.getFormat(true, 0));
    const SysCompAutoPtr<PixelFormat> output(spec.getFormat(false, 0));
    return !input.isNull() && !output.isNull() && input->bitDepth() == depth
        && input->equals(*output, false);
}

} // namespace VL
