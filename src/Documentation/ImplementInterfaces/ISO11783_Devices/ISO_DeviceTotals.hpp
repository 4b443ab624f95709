#pragma once

#include "ISO11783_Devices/DdiBinding.hpp"
#include "ISO11783_Devices/ISO_DeviceDataTarget.hpp"
#include "ImplementModel/ImplementTotals.hpp"

#include <cstdint>
#include <string>

class ISO_DeviceDataUpdateHandler;

// A total of an ISO device with the binding it is read from and written to
// and the factor from the DDI's integer to its unit.
class ISO_DeviceTotals : public ImplementTotals, public ISO_DeviceDataTarget {
public:
    ISO_DeviceTotals(std::int32_t kind, const DdiBinding& binding, double factor,
                     std::uint32_t representation, const std::string& unitId);

    void SetRawValue(std::int32_t raw);
    // The present value back to the working set, as its integer.
    void Send(ISO_DeviceDataUpdateHandler& handler) const;
    void Subscribe(ISO_DeviceDataUpdateHandler& handler);

    const DdiBinding& GetBinding() const { return m_binding; }

private:
    DdiBinding m_binding;
    double m_factor;
};
