/*
 * Fills the working model and sets the modified flags that came with the copy aside, so that later
 * flags stand for this run's edits. A commit restores them before copying back, and passing on the
 * current row depends on whether that commit ran first.
 */
#include "PaletteWorkingCopy.h"

#include "GenericPreset.h"
#include "PalettePresetModel.h"

namespace VL {

PaletteWorkingCopy::PaletteWorkingCopy(PalettePresetModel* working, GenericPresetModel* source)
    : m_working(working)
    , m_source(source)
{
    if (source)
        working->assign(*source);
    for (int row = 0; row < working->rowCount(); ++row) {
        GenericPreset* palette = working->preset(row);
        m_startRows.append(palette);
        if (palette->isModified())
            m_earlierModified.append(palette);
    }
    // From here on the working model's flags count this run's changes only.
    working->setAllModified(false);
    // A palette also counts as modified while its child model does, so the colours' flags have to
    // go too.
    for (int row = 0; row < working->rowCount(); ++row) {
        if (GenericPresetModel* colors = working->preset(row)->childModel())
            colors->setAllModified(false);
    }
}

bool PaletteWorkingCopy::hasChanges() const { return m_working->isModified(); }

void PaletteWorkingCopy::commit()
{
    if (!m_source)
        return;
    for (const QPointer<GenericPreset>& palette : std::as_const(m_earlierModified)) {
        if (palette && m_working->indexOf(palette) >= 0)
            palette->setModified(true);
    }
    m_source->assign(*m_working);
    m_source->setModified(true);
    m_committed = true;
}

void PaletteWorkingCopy::passCurrentOn()
{
    if (!m_source)
        return;
    const QModelIndex current = m_working->currentIndex();
    int row = current.isValid() ? current.row() : -1;
    // Started as A, B, C with C then moved to the top and no commit: C is at working row 0, but
    // the source still has it at row 2, which the start list gives.
    if (!m_committed && row >= 0) {
        // Rows may have moved in edits that were discarded.
        row = int(m_startRows.indexOf(QPointer<GenericPreset>(m_working->preset(row))));
        if (row < 0)
            return;
    }
    m_source->setCurrent(row, true);
}

} // namespace VL
