#pragma once

#include <QVariant>

namespace VL {

/// Converts a value between a parameter's unit and the unit its widget shows (radians shown
/// as degrees, fractions as percentages). Implementations hold no state; a `GuiSyncUnit` owns
/// and deletes its adapter.
class AbstractGuiDataAdapter {
public:
    virtual ~AbstractGuiDataAdapter() = default;
    /// The value to show for a parameter value.
    virtual QVariant toWidget(const QVariant& parameterValue) const = 0;
    /// The value to store for a widget value.
    virtual QVariant toParameter(const QVariant& widgetValue) const = 0;
};

} // namespace VL
