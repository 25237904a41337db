#pragma once
// The process-wide grain tables of the film grain filter: class tables of 3072 bytes
// (`PixelNoiseGenerator` layout) for 128 density levels and 15 octaves of the grain factor,
// loaded once from the application's resource "film grain data". The data belongs to the
// application and must live as long as the process. After the first construction the tables
// are only read, from any thread.

#include "PixelNoiseGenerator.h"

#include <cstddef>
#include <memory>

namespace VL {

/// An octave pair of the grain factor and the weights (adding up to 4096) of its two tables.
struct OctaveBlend {
    int lowOctave = 0;
    int lowWeight = 4096;
    int highOctave = 0;
    int highWeight = 0;

    /// From grain factor `c`, limited to 1..16384 (not a number counts as 1): octave k stands
    /// for 2^k; c = 2^k gives pure octave k, values between two powers a linear blend.
    void set(double c);
};

/// The 15 octave tables of one density level; the tables are views into the resource.
class RandomMixGenerator {
public:
    static constexpr int kOctaves = 15;

    virtual ~RandomMixGenerator() = default;

    /// The blended class of the 16-bit random value `r`.
    int sampleClass(const OctaveBlend& blend, int r) const;
    /// The blended `PixelNoiseGenerator::indexOf` of `r`.
    int sampleIndex(const OctaveBlend& blend, int r) const;

    PixelNoiseGenerator& table(int octave) { return m_tables[octave]; }
    const PixelNoiseGenerator& table(int octave) const { return m_tables[octave]; }

private:
    PixelNoiseGenerator m_tables[kOctaves];
};

/// The grain tables of the process: one `RandomMixGenerator` per density level 0..127.
class FilmGrainGenerator {
public:
    static constexpr int kLevels = 128;
    static constexpr const char* kResourceName = "film grain data";
    /// The least size of the resource: one table per level and octave, level-major.
    static constexpr size_t kResourceBytes = size_t(kLevels) * RandomMixGenerator::kOctaves * 3072;

    /// Loads the tables from the application's resource. Throws VLSysException "Film grain
    /// generator error." with code VLE_NO_RESOURCE when the application supplies none
    /// (VLE_UNKNOWN_EXCEPTION for failures other than VLSysException).
    FilmGrainGenerator();
    FilmGrainGenerator(const FilmGrainGenerator&) = delete;
    FilmGrainGenerator& operator=(const FilmGrainGenerator&) = delete;
    virtual ~FilmGrainGenerator();

    /// The singleton, made on first use; a construction that throws leaves none, and the next
    /// call tries again. The first call should not race with others (racing ones load the
    /// tables twice and keep one set).
    static FilmGrainGenerator& instance();
    /// For tests: gives the singleton back, so that the next use loads the tables again from
    /// the application. No context or kernel that uses it may be alive.
    static void resetForTests();

    /// Writes into `target` the blend of `level`'s tables at the two octaves of `blend`
    /// (high table weighted highWeight / 4096); octaves above 14 read 14.
    void blendLevel(const OctaveBlend& blend, int level, PixelNoiseGenerator& target) const;

    const RandomMixGenerator& mixer(int level) const { return m_mixers[level]; }

private:
    std::unique_ptr<RandomMixGenerator[]> m_mixers;
    void* m_data = nullptr;
    bool m_notLoaded = true;
};

} // namespace VL
