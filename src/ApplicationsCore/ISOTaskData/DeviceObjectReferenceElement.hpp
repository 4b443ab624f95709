#pragma once

#include <cstdint>

#include "ISOTaskData/TableElement.hpp"

// A device object reference (DOR): one entry of a device element's child
// list, naming a process data or property object of the same device by its
// object id. Whether that object exists is not checked: a file may name one
// its device lacks, and it is kept as it came.
class DeviceObjectReferenceElement : public TableElement<DeviceObjectReferenceElement> {
public:
    static constexpr std::int32_t kType = TASKDATA_DOR_ELEMENT_TYPE;
    static constexpr char kCode[] = "DOR";
    static constexpr const char* kTable = TASKDATA_DOR_ELEMENT_TABLE;

    DeviceObjectReferenceElement() = default;

    static ElementAttributeTable<DeviceObjectReferenceElement> Attributes();
    // Nothing to check: a reference has no id of its own in a file.
    void Validate(bool&) override {}

    void SetDeviceObjectId(std::uint16_t objectId) { m_deviceObjectId = {objectId, true}; }
    OptionalValue<std::uint16_t> GetDeviceObjectId() const { return m_deviceObjectId; }

private:
    OptionalValue<std::uint16_t> m_deviceObjectId;
};
