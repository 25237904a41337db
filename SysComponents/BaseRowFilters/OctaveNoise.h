#pragma once

#include <cstdint>

namespace VL {

/// Seeded multi-octave gradient noise in fixed point, addressed by pixel column and row:
/// lattice positions in 1/1024 cell, fade and blend weights in 1/1024, octave amplitudes in
/// 1/512, values in 1/32768. A value made on the stack per row; only the shared constant
/// tables outlive it.
class OctaveNoise {
public:
    static constexpr int kMaxOctaves = 16;

    /// One octave: lattice position of column and row 0, pixels per cell times 128, and the
    /// prepared state of the current row.
    struct Octave {
        int32_t xOffset;
        int32_t yOffset;
        int32_t xScale;
        int32_t yScale;
        int32_t row0Term;
        int32_t row1Term;
        int32_t yFrac;
        int32_t yFade;
        int32_t seedTerm;
    };

    /// Three octaves of cells 8, 4 and 2 pixels with amplitudes 1, 0.51 and 0.26, at row 0.
    explicit OctaveNoise(int seed = 0);

    /// `octaves` (1..16) octaves from cells of `scaleX` x `scaleY` pixels (each held within
    /// 1 .. 2^24 - 1), each octave's cell `lacunarity` times smaller and its weight
    /// `persistence` times lower; (originX, originY) is the lattice origin in pixels relative
    /// to column and row 0.
    void setup(int originX, int originY, double scaleX, double scaleY, int octaves,
        double persistence, double lacunarity);
    /// Prepares row `y` for `value`.
    void setRow(int y);
    /// Octave i uses seed + i (i - 1) / 2.
    void setSeed(int seed);
    /// The field at column `x` of the current row, within -32768 .. 32768.
    int value(int x) const;

    int count() const { return m_count; }
    const Octave& octave(int i) const { return m_octaves[i]; }
    int amplitude(int i) const { return m_amplitudes[i]; }

    /// fade[k] = 1024 (6t^5 - 15t^4 + 10t^3) for t = k / 1024, k = 0..1024, rounded.
    static const int32_t* fadeTable();
    /// The permutation of the published reference of improved gradient noise.
    static const uint8_t* permutationTable();
    /// 256 gradients {gx, gy} inside the disc of radius 4096.
    static const int16_t (*gradientTable())[2];

private:
    void configure(
        Octave& octave, int originX, int originY, double scaleX, double scaleY, double phase);
    int octaveValue(const Octave& octave, int x) const;

    int m_count = 3;
    Octave m_octaves[kMaxOctaves] = {};
    int32_t m_amplitudes[kMaxOctaves] = {};
};

} // namespace VL
