/*
 * Loads the film grain tables from a resource once per process and mixes neighbouring octaves for
 * a given grain factor. `OctaveBlend::set` turns the factor into two octaves and two weights,
 * which the sampling methods and `blendLevel` then apply to the tables. `instance` publishes the
 * shared generator through an atomic pointer.
 */
#include "FilmGrainGenerator.h"

#include "VLBaseApp.h"
#include "VLErrors.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>

namespace VL {

namespace {

    constexpr const char* kSource = "VL_Common/VLRowFilters/RF_FilmGrain";
    // Fixed-point 1.0 with 12 fraction bits; it must agree with the `>> 12` and the rounding term
    // 2048 in the sampling methods.
    constexpr int kWeightOne = 4096;
    constexpr int kTopOctave = RandomMixGenerator::kOctaves - 1;
    constexpr double kMaxFactor = 16384.0;

    /// The process's tables: made on first use, given back at exit or by a test's reset.
    struct InstanceSlot {
        std::atomic<FilmGrainGenerator*> generator { nullptr };
        ~InstanceSlot() { delete generator.load(); }
    } g_instance;

    int capOctave(int octave) { return std::min(octave, kTopOctave); }

} // namespace

void OctaveBlend::set(double c)
{
    // Not a number counts as the finest grain factor rather than reaching the int casts.
    c = c >= 1.0 ? std::min(c, kMaxFactor) : 1.0;
    const int n = int(std::floor(c));
    if (n >= int(kMaxFactor)) {
        lowOctave = highOctave = kTopOctave;
        lowWeight = kWeightOne;
        highWeight = 0;
        return;
    }
    int i = 0;
    // Finds the first power of two above the factor, so octave k stands for factor 2^k. For c = 3
    // the loop ends at i = 2, giving octaves 1 and 2.
    while (i < 15 && (1 << i) <= n)
        ++i;
    lowOctave = i - 1;
    highOctave = i;
    const double high = double(1 << i);
    // Linear position between the two powers: c = 3 lies midway between 2 and 4, so w = 1 * 4096 /
    // 2 = 2048 and both weights are 2048. The high weight is the remainder, which keeps the sum at
    // exactly 4096.
    const double w = (high - c) * kWeightOne / (high - high / 2);
    lowWeight = int(w >= 0.0 ? w + 0.5 : w - 0.5);
    highWeight = kWeightOne - lowWeight;
}

int RandomMixGenerator::sampleClass(const OctaveBlend& blend, int r) const
{
    const int high = m_tables[capOctave(blend.highOctave)].classOf(r);
    const int low = m_tables[capOctave(blend.lowOctave)].classOf(r);
    // Adding 2048 rounds to nearest: classes 5 and 2 at equal weights give (10240 + 4096 + 2048)
    // >> 12 = 4.
    return (high * blend.highWeight + low * blend.lowWeight + 2048) >> 12;
}

int RandomMixGenerator::sampleIndex(const OctaveBlend& blend, int r) const
{
    const int high = m_tables[capOctave(blend.highOctave)].indexOf(r);
    const int low = m_tables[capOctave(blend.lowOctave)].indexOf(r);
    return (high * blend.highWeight + low * blend.lowWeight + 2048) >> 12;
}

FilmGrainGenerator::FilmGrainGenerator()
{
    try {
        m_mixers = std::make_unique<RandomMixGenerator[]>(kLevels);
        m_data = appInstance()->Sys_GetResource(kResourceName);
        if (m_data == nullptr)
            VL_Throw(VLE_NO_RESOURCE, "Failed to load film grain data", kSource, 263);
        m_notLoaded = false;
        auto* bytes = static_cast<uint8_t*>(m_data);
        // Tables lie level by level, 3072 bytes per octave, so level 1 starts at kOctaves * 3072.
        // The resource must hold kLevels * kOctaves such blocks, as no size is checked here.
        for (int level = 0; level < kLevels; ++level)
            for (int octave = 0; octave < RandomMixGenerator::kOctaves; ++octave)
                m_mixers[level].table(octave).loadTable(
                    bytes + (size_t(level) * RandomMixGenerator::kOctaves + octave) * 3072);
    } catch (const VLSysException& e) {
        m_mixers.reset();
        VL_Throw(e.code, "Film grain generator error.", kSource, 299);
    } catch (...) {
        m_mixers.reset();
        VL_Throw(VLE_UNKNOWN_EXCEPTION, "Film grain generator error.", kSource, 301);
    }
}

FilmGrainGenerator::~FilmGrainGenerator() = default;

FilmGrainGenerator& FilmGrainGenerator::instance()
{
    FilmGrainGenerator* current = g_instance.generator.load(std::memory_order_acquire);
    if (current != nullptr)
        return *current;
    // If the constructor throws, nothing is published and the next call tries again.
    auto made = std::make_unique<FilmGrainGenerator>();
    // Two first calls at once would both load: the first to publish keeps its tables.
    if (g_instance.generator.compare_exchange_strong(
            current, made.get(), std::memory_order_acq_rel, std::memory_order_acquire))
        return *made.release();
    // The failed exchange has put the winner's pointer into `current`; `made` frees the losing
    // copy.
    return *current;
}

void FilmGrainGenerator::resetForTests()
{
    // References returned earlier by `instance` are invalid after this.
    delete g_instance.generator.exchange(nullptr, std::memory_order_acq_rel);
}

// `level` must lie in 0..kLevels - 1. The target receives the high octave's share as a fraction,
// such as 2048 / 4096 = 0.5 for factor 3.
void FilmGrainGenerator::blendLevel(
    const OctaveBlend& blend, int level, PixelNoiseGenerator& target) const
{
    const RandomMixGenerator& mixer = m_mixers[level];
    target.blendTables(mixer.table(capOctave(blend.lowOctave)),
        mixer.table(capOctave(blend.highOctave)), blend.highWeight / double(kWeightOne));
}

} // namespace VL
