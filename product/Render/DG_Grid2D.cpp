#include "DG_Grid2D.h"

namespace VL {

DG_Grid2D::DG_Grid2D(PointGrid* grid, bool owning)
    : m_grid(grid)
    , m_owning(owning)
{
}

DG_Grid2D::~DG_Grid2D()
{
    if (m_owning)
        delete m_grid;
}

bool DG_Grid2D::isValid() const
{
    // Cells need the two margin samples on each side plus two points per axis.
    return m_valid && m_grid != nullptr && m_grid->isValid() && m_grid->width() >= 6
        && m_grid->height() >= 6;
}

} // namespace VL
