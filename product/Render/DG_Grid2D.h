#pragma once
// A rasterisation run's view of the point grid.

#include "PtMappingArray2D.h"
#include "W_Mutex.h"

namespace VL {

/// Wraps the sampled grid for one rasterisation. The grid is not owned unless `owning` is
/// set (the product never sets it). The lock serialises runs over the same grid; its mutex
/// component is made on first lock.
class DG_Grid2D {
public:
    explicit DG_Grid2D(PointGrid* grid, bool owning = false);
    DG_Grid2D(const DG_Grid2D&) = delete;
    DG_Grid2D& operator=(const DG_Grid2D&) = delete;
    ~DG_Grid2D();

    PointGrid* grid() const { return m_grid; }
    /// A grid exists, holds points and has room for at least one cell with its margins.
    bool isValid() const;
    W_Mutex& mutex() { return m_mutex; }

private:
    PointGrid* m_grid;
    bool m_valid = true;
    bool m_owning;
    W_Mutex m_mutex;
};

} // namespace VL
