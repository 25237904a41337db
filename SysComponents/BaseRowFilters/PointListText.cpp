/*
 * Converts point lists to and from settings text. Reading hands each closed group to readGroup,
 * which splits it at the first separator. Writing measures the whole text first, then prints it
 * into one block. Six significant digits are written, so 0.1234567 reads back as 0.123457.
 */
#include "PointListText.h"

#include "VLMemAlloc.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace VL {

namespace {

    constexpr size_t kMaxNumberText = 63;

    bool isSeparator(char c) { return c == ' ' || c == '\t' || c == ';'; }

    /// Reads the group between `begin` and `end` (the text inside the parentheses); false
    /// when it is to be skipped.
    bool readGroup(const char* begin, const char* end, TPoint2D<double>& point)
    {
        const char* separator = begin;
        while (separator < end && !isSeparator(*separator))
            ++separator;
        if (separator == end)
            return false;
        const size_t xLength = size_t(separator - begin);
        const size_t yLength = size_t(end - separator - 1);
        if (xLength > kMaxNumberText || yLength == 0 || yLength > kMaxNumberText)
            return false;
        const std::string x(begin, xLength);
        // A second space stays at the front of the y text, where atof skips it; a second ';' makes
        // y read as 0.
        const std::string y(separator + 1, yLength);
        point = TPoint2D<double>(std::atof(x.c_str()), std::atof(y.c_str()));
        return true;
    }

} // namespace

VLPointList textToPointList(const char* text)
{
    VLPointList points;
    points.reserve(20);
    if (text == nullptr)
        return points;
    const char* open = std::strchr(text, '(');
    while (open != nullptr) {
        const char* close = open + 1;
        while (*close != '\0' && *close != ')' && *close != '(')
            ++close;
        if (*close == '\0')
            break;
        if (*close == '(') {
            // Restarts at the inner parenthesis, so "(1 (2 3)" still yields the point 2, 3.
            open = close;
            continue;
        }
        TPoint2D<double> point;
        if (readGroup(open + 1, close, point))
            points.push_back(point);
        open = std::strchr(close + 1, '(');
    }
    return points;
}

char* pointListToText(const VLPointList& list)
{
    if (list.empty())
        return nullptr;
    size_t total = 0;
    // Ample for one group: a %g number takes at most 13 characters, as in -1.79769e+308, which
    // makes 29 with the punctuation.
    char group[64];
    for (const TPoint2D<double>& p : list)
        total += size_t(std::snprintf(group, sizeof group, "(%g %g)", p.x(), p.y()));
    char* text = VL_MemAlloc<char>(total + 5);
    if (text == nullptr)
        return nullptr;
    std::memset(text, 0, total + 5);
    char* end = text;
    for (const TPoint2D<double>& p : list)
        end += std::snprintf(end, total + 5 - size_t(end - text), "(%g %g)", p.x(), p.y());
    return text;
}

} // namespace VL
