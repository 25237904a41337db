#pragma once
// The product panels' value adapters: parameters stored in radians or as fractions, shown in
// whole degrees, percents or a scaled range. Degrees and radians are converted with pi taken
// as 3.14159265358979 both ways; whole numbers are rounded half away from zero. A value that
// is not finite shows as 0.

#include "AbstractGuiDataAdapter.h"

#include <cmath>

namespace VL {

/// pi as the panels convert with it (not the double nearest to pi).
inline constexpr double kPanelPi = 3.14159265358979;

/// Radians shown as whole degrees (0.5 shows 29; 29 stores 0.50614548...).
class GuiDataAdapter_DegreeToRadians : public AbstractGuiDataAdapter {
public:
    QVariant toWidget(const QVariant& parameterValue) const override;
    QVariant toParameter(const QVariant& widgetValue) const override;
};

/// A real parameter shown multiplied by `Scale` (-1..1 as -90..90 for a scale of 90).
template <int Scale> class GuiDataAdapter_ScaleD : public AbstractGuiDataAdapter {
public:
    QVariant toWidget(const QVariant& parameterValue) const override
    {
        const double p = parameterValue.toDouble();
        return QVariant(std::isfinite(p) ? p * Scale : 0.0);
    }
    QVariant toParameter(const QVariant& widgetValue) const override
    {
        return QVariant(widgetValue.toDouble() / Scale);
    }
};

/// A fraction shown as a real percentage.
class GuiDataAdapter_PercentageD : public GuiDataAdapter_ScaleD<100> { };

/// A fraction shown as a whole percentage (0.335 shows 34; 57 stores 0.57).
class GuiDataAdapter_Percentage : public AbstractGuiDataAdapter {
public:
    QVariant toWidget(const QVariant& parameterValue) const override;
    QVariant toParameter(const QVariant& widgetValue) const override;
};

} // namespace VL
