#include "GuiDataAdapters.h"

#include "SliderUnits.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace VL {

namespace {

    /// Rounded half away from zero; a value beyond the int range is held at its end first
    /// (converting it would be undefined), and one that is not finite gives 0.
    int wholeNumber(double x)
    {
        if (!std::isfinite(x))
            return 0;
        constexpr double kLimit = std::numeric_limits<int>::max() - 1;
        return VL_RoundHalfAway(std::clamp(x, -kLimit, kLimit));
    }

} // namespace

QVariant GuiDataAdapter_DegreeToRadians::toWidget(const QVariant& parameterValue) const
{
    return QVariant(wholeNumber(parameterValue.toDouble() / kPanelPi * 180.0));
}

QVariant GuiDataAdapter_DegreeToRadians::toParameter(const QVariant& widgetValue) const
{
    return QVariant(double(widgetValue.toInt()) * kPanelPi / 180.0);
}

QVariant GuiDataAdapter_Percentage::toWidget(const QVariant& parameterValue) const
{
    return QVariant(wholeNumber(parameterValue.toDouble() * 100.0));
}

QVariant GuiDataAdapter_Percentage::toParameter(const QVariant& widgetValue) const
{
    return QVariant(double(widgetValue.toInt()) / 100.0);
}

} // namespace VL
