/*
 * Scales a received integer; a copy of Value preserves its representation and unit.
 */
#include "ISO11783_Devices/ISO_DeviceMeterElement.hpp"

void ISO_DeviceMeterElement::SetFromIsoValue(std::int32_t raw)
{
    const VariableNumber like = Value;
    Value.SetValueLike(static_cast<double>(raw) * Factor, like);
}
