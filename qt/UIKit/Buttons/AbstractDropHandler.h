#pragma once

class QDropEvent;

namespace VL {

/// What a `DropToolButton` does with a drop of its format. The button owns its handler and
/// deletes it through this interface.
class AbstractDropHandler {
public:
    virtual ~AbstractDropHandler() = default;

    /// Decides the event's drop action and whether it is accepted.
    virtual void handleDrop(QDropEvent* event) = 0;
};

} // namespace VL
