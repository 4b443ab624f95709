#pragma once

#include "ISO11783_Devices/ISO_DeviceDataTarget.hpp"
#include "ImplementModel/ImplementElement.hpp"

#include <cstdint>

// A rate element of an ISO device meter: the DDI it is read from and the
// factor from the DDI's integer to the meter's source unit.
class ISO_DeviceMeterElement : public ImplementElement, public ISO_DeviceDataTarget {
public:
    ISO_DeviceMeterElement(double maximum, double resolution) : ImplementElement(maximum, resolution) {}

    // Raw × factor, in the element's representation and unit.
    void SetFromIsoValue(std::int32_t raw);

    std::int16_t Ddi = -1;
    double Factor = 1.0;
};
