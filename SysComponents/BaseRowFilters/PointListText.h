#pragma once
// The text form of point lists in settings: one "(x y)" group per point, x and y separated by
// a space, a tab or ';'. Text outside the groups is ignored; groups that cannot be read are
// skipped, never reported.

#include "VLGeometry.h"

#include <vector>

namespace VL {

using VLPointList = std::vector<TPoint2D<double>>;

/// The points of every readable group of `text`, in order; empty for null or for text
/// without one. A group ends at the first ')' and is abandoned at a '(' inside it; its x text
/// runs to the first separator, its y text from there to ')', each 1..63 characters (x may be
/// empty and reads 0), converted as `atof` does.
VLPointList textToPointList(const char* text);

/// The points written "(%g %g)" one after another, in a zero-filled block from
/// `VL_MemAlloc<char>` that the caller owns (a text parameter can adopt it); null for an
/// empty list or when the application has no memory manager.
char* pointListToText(const VLPointList& list);

} // namespace VL
