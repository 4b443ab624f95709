#pragma once

#include "ISO11783_Devices/ISO_DeviceDataTarget.hpp"

#include <cstdint>

class ISO_DeviceFunction;
class ISO_DeviceSection;

// The ISO device as its data-update handler sees it: the operations that
// change the device as a whole when a value arrives, and its work state,
// which gates every section's. Called on the task controller's thread.
class ISO_DeviceOperations {
public:
    virtual ~ISO_DeviceOperations() = default;

    // A section's width, lateral or inline offset (the kind says which).
    virtual void OnSectionValue(ISO_DeviceSection& section, BindingKind kind, std::int32_t value) = 0;
    virtual void SetDeviceWorkState(std::int32_t value) = 0;
    // The device's working width.
    virtual void SetDeviceValue(std::int32_t value) = 0;
    virtual void OnFunctionWorkState(ISO_DeviceFunction& function, std::int32_t value) = 0;
    virtual void SetSectionWorkState(ISO_DeviceSection& section, std::int32_t value) = 0;
    virtual bool IsWorking() const = 0;
    virtual void OnTaskStatus(std::uint32_t status) = 0;
};
