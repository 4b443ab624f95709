/*
 * Converts a device total between the integer exchanged with the working set and the value in its
 * unit held by the model. Incoming numbers are multiplied by the factor and outgoing ones divided
 * by it, while Subscribe registers this object as the target for its binding.
 */
#include "ISO11783_Devices/ISO_DeviceTotals.hpp"

#include "ISO11783_Devices/ISO_DeviceDataUpdateHandler.hpp"

#include <cmath>

ISO_DeviceTotals::ISO_DeviceTotals(std::int32_t kind, const DdiBinding& binding, double factor,
                                   std::uint32_t representation, const std::string& unitId)
    : ImplementTotals(kind, 0, 0, 0), m_binding(binding), m_factor(factor)
{
    Value.SetValueWithUnitId(representation, unitId, 0.0);
}

void ISO_DeviceTotals::SetRawValue(std::int32_t raw)
{
    // The copy carries unit and representation over while Value itself is being overwritten.
    const VariableNumber like = Value;
    Value.SetValueLike(static_cast<double>(raw) * m_factor, like);
}

void ISO_DeviceTotals::Send(ISO_DeviceDataUpdateHandler& handler) const
{
    if (m_factor == 0.0)
        return;
    // Rounded first, because the cast alone would cut a quotient of 28.9999 to 28.
    const double raw = std::round(Value.GetSourceValue() / m_factor);
    handler.SendValue(m_binding.elementNumber, m_binding.ddi, static_cast<std::int32_t>(raw));
}

void ISO_DeviceTotals::Subscribe(ISO_DeviceDataUpdateHandler& handler)
{
    if (m_binding.IsValid())
        handler.SubscribeMedium(m_binding.elementNumber, m_binding.ddi, m_binding.timeIntervalAvailable != 0,
                                BINDING_TOTALS, this);
}
