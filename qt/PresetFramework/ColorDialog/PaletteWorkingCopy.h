#pragma once
// The palettes a colour dialog edits during one run: a copy of the preset manager's palettes
// model that reaches the manager only when the run's changes are committed.

#include <QList>
#include <QPointer>

namespace VL {

class GenericPreset;
class GenericPresetModel;
class PalettePresetModel;

/// Fills `working` from `source` and tells this run's changes apart from the modified flags
/// the copy took over: palettes edited in an earlier run and not yet saved stay modified
/// when the copy goes back, whether or not this run touched them. Neither model is owned;
/// the source may be null or go first. GUI thread only.
class PaletteWorkingCopy {
public:
    PaletteWorkingCopy(PalettePresetModel* working, GenericPresetModel* source);

    /// Whether this run added, removed, renamed or edited anything.
    bool hasChanges() const;
    /// Copies the working palettes, with this run's and the earlier modified flags, into the
    /// source and marks the source modified.
    void commit();
    /// Makes the working model's current palette the source's current one, with
    /// notification. After a commit the rows are the same; otherwise the palette is found
    /// among the rows the run started with, and a palette the run added leaves the source's
    /// current row alone.
    void passCurrentOn();

private:
    PalettePresetModel* m_working;
    QPointer<GenericPresetModel> m_source;
    /// The working palettes in the source's row order, as the run started.
    QList<QPointer<GenericPreset>> m_startRows;
    /// Those that came modified from the source.
    QList<QPointer<GenericPreset>> m_earlierModified;
    bool m_committed = false;
};

} // namespace VL
