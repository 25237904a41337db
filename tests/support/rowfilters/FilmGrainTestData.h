#pragma once
// Synthetic "film grain data" for the film grain tests and benchmarks, supplied through the test
// application's resources.
//
// Model: a pixel of density level L (0..127) at octave k holds n = 2^k grains, each developed
// with probability p = L / 255; its class is round(255 x developed / n). The class of a level
// is therefore binomial and its mean is L whatever the octave, while its spread shrinks as
// the octave grows: a grey input keeps its mean through the grain, coarse octaves scatter it
// most. Each table's thresholds are the class distribution's cumulative sums on the 16-bit
// noise scale (class c takes the values up to round(65536 x P(class <= c)) - 1).

#include <cstdint>
#include <vector>

namespace VL::Test {

/// The 1920 class tables, level-major, built on first use and kept until exit.
std::vector<uint8_t>& syntheticGrainData();
/// P(class = c) of level `level` at octave `octave` under the model above.
std::vector<double> grainClassDistribution(int level, int octave);
/// Supplies the data as "film grain data" (and withdraws it with false).
void supplyGrainData(bool supply = true);

} // namespace VL::Test
