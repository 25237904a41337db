/*
 * Registers the shared Qt environment during static initialisation, before main() runs the tests,
 * and supplies their pixel check.
 */
#include "LocksTestSupport.h"

#include "QtTestEnvironment.h"

#include <QImage>

#include <gtest/gtest.h>

namespace VL::Test {

namespace {

    [[maybe_unused]] ::testing::Environment* const g_environment
        = ::testing::AddGlobalTestEnvironment(new QtTestEnvironment);

} // namespace

bool isLit(const QImage& image, int x, int y) { return qAlpha(image.pixel(x, y)) != 0; }

} // namespace VL::Test
