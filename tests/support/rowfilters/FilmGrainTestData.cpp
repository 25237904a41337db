/*
 * Builds one class table per density level and octave from a binomial model, and hands the tables
 * to the test application as a resource. The tables are made once, in a static vector: each class
 * distribution is summed into cumulative 16-bit thresholds, from which the noise generator then
 * builds its intervals.
 */
#include "FilmGrainTestData.h"

#include "PixelNoiseGenerator.h"
#include "VLTestApp.h"

#include <algorithm>
#include <cmath>

namespace VL::Test {

namespace {

    constexpr int kLevels = 128;
    constexpr int kOctaves = 15;
    constexpr size_t kTableBytes = 3072;

    /// ln(m!) for m = 0 .. 2^14.
    const std::vector<double>& logFactorials()
    {
        static const std::vector<double> table = [] {
            std::vector<double> t((1 << (kOctaves - 1)) + 1);
            for (size_t m = 1; m < t.size(); ++m)
                t[m] = t[m - 1] + std::log(double(m));
            return t;
        }();
        return table;
    }

    std::vector<uint8_t> build()
    {
        std::vector<uint8_t> data(size_t(kLevels) * kOctaves * kTableBytes, 0);
        for (int level = 0; level < kLevels; ++level) {
            for (int octave = 0; octave < kOctaves; ++octave) {
                const std::vector<double> pdf = grainClassDistribution(level, octave);
                PixelNoiseGenerator table;
                table.attachTable(data.data() + (size_t(level) * kOctaves + octave) * kTableBytes);
                uint16_t* t = table.thresholds();
                double cdf = 0.0;
                for (int c = 0; c < 256; ++c) {
                    cdf += pdf[c];
                    // A class whose cumulative sum rounds to 0 gives -1, hence the clamp. Level 51
                    // at octave 0 has p = 0.2 and one grain, so classes 0 to 254 get
                    // round(52428.8) - 1 = 52428.
                    const double v = std::round(cdf * 65536.0) - 1.0;
                    t[c] = uint16_t(std::clamp(v, 0.0, 65535.0));
                }
                // Rounding in the sum must not leave the top noise values without a class.
                t[255] = 65535;
                table.buildIntervals();
            }
        }
        return data;
    }

} // namespace

std::vector<double> grainClassDistribution(int level, int octave)
{
    std::vector<double> pdf(256, 0.0);
    const int n = 1 << octave;
    const double p = level / 255.0;
    // log(0) times j = 0 would be NaN, so level 0 is answered directly.
    if (level == 0) {
        pdf[0] = 1.0;
        return pdf;
    }
    const std::vector<double>& lf = logFactorials();
    for (int j = 0; j <= n; ++j) {
        const double logPmf
            = lf[n] - lf[j] - lf[n - j] + j * std::log(p) + (n - j) * std::log1p(-p);
        if (logPmf > -60.0)
            pdf[int(std::lround(255.0 * j / n))] += std::exp(logPmf);
    }
    return pdf;
}

std::vector<uint8_t>& syntheticGrainData()
{
    static std::vector<uint8_t> data = build();
    return data;
}

void supplyGrainData(bool supply)
{
    testApp().setResource("film grain data", supply ? syntheticGrainData().data() : nullptr);
}

} // namespace VL::Test
