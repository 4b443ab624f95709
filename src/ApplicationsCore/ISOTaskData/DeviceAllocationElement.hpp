#pragma once

#include <cstdint>

#include "ISOTaskData/AllocationStampElement.hpp"

// A device allocated to a task (DAN): the working set's NAME, the bits of it
// that count, and the device description it had.
class DeviceAllocationElement : public AllocationElement<DeviceAllocationElement> {
public:
    static constexpr std::int32_t kType = TASKDATA_DAN_ELEMENT_TYPE;
    static constexpr char kCode[] = "DAN";
    static constexpr const char* kTable = TASKDATA_DAN_ELEMENT_TABLE;

    DeviceAllocationElement() = default;

    static ElementAttributeTable<DeviceAllocationElement> Attributes();
    void Validate(bool&) override {}

    void SetWorkingSetNAMEValue(std::uint64_t name) { m_nameValue = {name, true}; }
    OptionalValue<std::uint64_t> GetWorkingSetNAMEValue() const { return m_nameValue; }
    void SetWorkingSetNAMEMask(std::uint64_t mask) { m_nameMask = {mask, true}; }
    OptionalValue<std::uint64_t> GetWorkingSetNAMEMask() const { return m_nameMask; }
    void SetDeviceIdRef(std::int32_t type, std::int32_t idValue) { m_deviceIdRef = {type, idValue}; }
    ElementRef GetDeviceIdRef() const { return m_deviceIdRef; }

private:
    OptionalValue<std::uint64_t> m_nameValue;
    OptionalValue<std::uint64_t> m_nameMask;
    ElementRef m_deviceIdRef;
};
