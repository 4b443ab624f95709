#pragma once

#include <cstdint>

// What a value of a working set does once it arrives: each registration at
// the data-update handler names one of these with the object it goes to.
enum BindingKind : std::uint32_t {
    BINDING_METER_ELEMENT = 0,
    BINDING_TOTALS = 1,
    BINDING_SECTION_WIDTH = 2,
    BINDING_SECTION_LATERAL_OFFSET = 3,
    BINDING_DEVICE_WORK_STATE = 4,
    BINDING_DEVICE_VALUE = 5,
    BINDING_FUNCTION_WORK_STATE = 6,
    BINDING_SECTION_WORK_STATE = 7,
    BINDING_CONDENSED_WORK_STATE = 8,
    BINDING_METER_WORK_STATE = 9,
    BINDING_SECTION_INLINE_OFFSET = 28,
};

// Every object a value can be routed to. The kind of a registration decides
// what the object must be; one of another class is passed over.
class ISO_DeviceDataTarget {
public:
    virtual ~ISO_DeviceDataTarget() = default;
};
