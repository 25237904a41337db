#pragma once
// Cubic interpolation over a 2-D array: the weight tables of four-point Lagrange
// interpolation, sampled at a fixed number of steps between two nodes.

#include "TArray2D.h"

#include <cstdint>
#include <vector>

namespace VL {

/// Interpolation helpers computed in the real type R.
template <typename R> struct DGI {
    /// A TArray2D with the Lagrange weights of the nodes -1, 0, 1, 2 at steps + 1 positions
    /// s = 0, 1/N, ..., 1 (N = steps; 0 means 256). The tables are built once by the
    /// constructor and read-only afterwards.
    template <typename T> class TArray2D_BaseInterpolator : public TArray2D<T> {
    public:
        /// With `initialise` false the elements are left as `TArray2D::allocate` leaves them.
        TArray2D_BaseInterpolator(int32_t width, int32_t height, int32_t steps,
            bool initialise = true, OXLargeBlocks::Pages pages = OXLargeBlocks::Pages::Small)
            : m_steps(steps == 0 ? 256 : steps)
        {
            this->allocate(width, height, initialise, pages);
            for (std::vector<R>& w : m_weights)
                w.resize(size_t(m_steps) + 1);
            m_quads.resize((size_t(m_steps) + 1) * 4);
            // s is accumulated, not computed as k / N, so that the tables match those the
            // stored renders were made with.
            const R step = R(1) / R(m_steps);
            R s = R(0);
            for (int32_t k = 0; k <= m_steps; ++k) {
                m_weights[0][k] = -(s - R(1)) * s * (s - R(2)) / R(6);
                m_weights[1][k] = (s - R(2)) * (s - R(1)) * (s + R(1)) / R(2);
                m_weights[2][k] = -(s + R(1)) * s * (s - R(2)) / R(2);
                m_weights[3][k] = (s + R(1)) * s * (s - R(1)) / R(6);
                for (int32_t node = 0; node < 4; ++node)
                    m_quads[size_t(k) * 4 + size_t(node)] = m_weights[node][k];
                s += step;
            }
        }

        int32_t steps() const { return m_steps; }
        /// Weight of node `node` (-1..2) at table position k (0..steps).
        R weight(int32_t node, int32_t k) const { return m_weights[node + 1][k]; }
        const R* weights(int32_t node) const { return m_weights[node + 1].data(); }
        /// The weights of the nodes -1, 0, 1, 2 at table position k, side by side.
        const R* weightQuad(int32_t k) const { return m_quads.data() + size_t(k) * 4; }

    private:
        int32_t m_steps;
        std::vector<R> m_weights[4];
        std::vector<R> m_quads;
    };
};

} // namespace VL
