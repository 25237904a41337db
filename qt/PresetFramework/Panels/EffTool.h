#pragma once
// The galleries tool of the effects panel: the header row over the list of galleries. It
// reports the current gallery with `effectSelected`.

#include "EG_Effect.h"
#include "ToolFrame.h"

namespace VL {

class EffFrame;
class EffHeader;

/// GUI thread only.
class EffTool : public ToolFrame {
    Q_OBJECT

public:
    /// Loads the galleries of the current main window and makes the first one current.
    explicit EffTool(QWidget* parent = nullptr);

    EffHeader* header() const;
    EffFrame* frame() const;
    /// Makes the row current, or reports it again when it already is.
    void selectEffect(int row);

signals:
    void effectSelected(VL::EG_Effect* gallery);
};

} // namespace VL
