#pragma once
// Rectangles in failure messages, defined once for every test source that compares them.

#include "VLGeometry.h"

#include <ostream>

namespace VL {

inline std::ostream& operator<<(std::ostream& os, const Rect& r)
{
    return os << "(" << r.left() << ", " << r.top() << ", " << r.right() << ", " << r.bottom()
              << ")";
}

} // namespace VL
