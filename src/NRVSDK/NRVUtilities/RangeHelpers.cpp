#include "NRVUtilities/RangeHelpers.hpp"

#include "NRVUtilities/NumericHelpers.hpp"

#include <cmath>

void WrapDoubleIntoRange(double& value, double low, double high)
{
    const double period = high - low;
    if (!(period > 0.0) || !std::isfinite(value))
        return;
    // A value many periods away would take millions of steps (or never end once
    // subtracting a period no longer changes it); bring it close first.
    if (std::fabs(value - low) > 1.0e6 * period)
        value = low + std::fmod(value - low, period);
    while (value < low)
        value += period;
    while (value > high)
        value -= period;
}

std::uint16_t ScaleToUnsignedRange(double value, double top, double bottom, std::uint16_t outMax,
                                   std::uint16_t outMin)
{
    if (!(top > bottom) || !(outMin < outMax))
        return 0;
    if (std::isnan(value))
        return outMin;
    double clamped = value < bottom ? bottom : (value > top ? top : value);
    double scaled = outMin + (static_cast<double>(outMax) - outMin) * (clamped - bottom) / (top - bottom);
    return static_cast<std::uint16_t>(RoundDouble(scaled));
}
