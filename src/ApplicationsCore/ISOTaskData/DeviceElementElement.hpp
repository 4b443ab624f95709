#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ISOTaskData/DesignatedElement.hpp"
#include "ISOTaskData/DeviceObjectReferenceElement.hpp"

// A device element (DET): one part of a device (the device itself, a boom, a
// section, a bin, a connector), by its object id in the device description.
// Every element stands directly under its device; which element it belongs
// to in the description is ParentObjectId alone. Its object references (DOR)
// are its child list.
class DeviceElementElement : public TableElement<DeviceElementElement> {
public:
    static constexpr std::int32_t kType = TASKDATA_DET_ELEMENT_TYPE;
    static constexpr char kCode[] = "DET";
    static constexpr const char* kTable = TASKDATA_DET_ELEMENT_TABLE;
    // Stored for an element whose type was never given; never written.
    static constexpr std::int32_t kNoType = 8;

    DeviceElementElement() = default;

    static ElementAttributeTable<DeviceElementElement> Attributes();

    void SetElementObjectId(std::uint16_t objectId) { m_elementObjectId = {objectId, true}; }
    OptionalValue<std::uint16_t> GetElementObjectId() const { return m_elementObjectId; }
    // 1 device, 2 function, 3 bin, 4 section, 5 unit, 6 connector, 7 navigation.
    void SetType(std::int32_t type) { m_type = type; }
    std::int32_t GetType() const { return m_type; }
    void SetDesignator(const std::string& value) { Set(m_designator, value); }
    OptionalValue<std::string> GetDesignator() const { return m_designator; }
    void SetElementNumber(std::uint16_t number) { m_elementNumber = {number, true}; }
    OptionalValue<std::uint16_t> GetElementNumber() const { return m_elementNumber; }
    void SetParentObjectId(std::uint16_t objectId) { m_parentObjectId = {objectId, true}; }
    OptionalValue<std::uint16_t> GetParentObjectId() const { return m_parentObjectId; }

    void LoadDeviceObjectReferences() { m_references.Load(GetElementId()); }
    std::vector<DeviceObjectReferenceElement*> GetDeviceObjectReferences() const { return m_references.Get(); }
    void AddDeviceObjectReference(std::unique_ptr<DeviceObjectReferenceElement> reference)
    {
        m_references.Add(std::move(reference));
    }

    void LoadOwnedChildren() { LoadDeviceObjectReferences(); }
    void WriteOwnedChildren(QBXMLWRTRElement& element) const { m_references.Write(element); }
    void ValidateMore(bool& ok);

private:
    OptionalValue<std::uint16_t> m_elementObjectId;
    std::int32_t m_type = kNoType;
    OptionalValue<std::string> m_designator;
    OptionalValue<std::uint16_t> m_elementNumber;
    OptionalValue<std::uint16_t> m_parentObjectId;
    OwnedChildren<DeviceObjectReferenceElement> m_references;
};
