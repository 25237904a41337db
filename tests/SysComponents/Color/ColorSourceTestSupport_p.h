#pragma once
// Shared checks of the colour-source tests.

#include "VLColorTypes.h"

#include <gtest/gtest.h>

namespace VL::Test {

using Quad = TRgbQuad<unsigned int>;

/// Full scale of a 16-bit channel.
constexpr unsigned kFull16 = 32768;

/// All four channels equal; a failure prints both quads.
inline ::testing::AssertionResult sameQuad(
    const Quad& q, unsigned r, unsigned g, unsigned b, unsigned a)
{
    if (q.r == r && q.g == g && q.b == b && q.a == a)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
        << "got (" << q.r << ", " << q.g << ", " << q.b << ", " << q.a << "), expected (" << r
        << ", " << g << ", " << b << ", " << a << ")";
}

inline ::testing::AssertionResult sameQuad(const Quad& q, const Quad& expected)
{
    return sameQuad(q, expected.r, expected.g, expected.b, expected.a);
}

} // namespace VL::Test
