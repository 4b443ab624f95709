#pragma once

#include <cstdint>
#include <string>

#include "ISOTaskData/TableElement.hpp"

// A device property (DPT) under its device: a fixed value of the device (a
// working width, a section offset) by its DDI, with the presentation that
// shows it.
class DevicePropertyElement : public TableElement<DevicePropertyElement> {
public:
    static constexpr std::int32_t kType = TASKDATA_DPT_ELEMENT_TYPE;
    static constexpr char kCode[] = "DPT";
    static constexpr const char* kTable = TASKDATA_DPT_ELEMENT_TABLE;

    DevicePropertyElement() = default;

    static ElementAttributeTable<DevicePropertyElement> Attributes();
    // Nothing to check: a property has no id of its own in a file.
    void Validate(bool&) override {}

    void SetObjectId(std::uint16_t objectId) { m_objectId = {objectId, true}; }
    OptionalValue<std::uint16_t> GetObjectId() const { return m_objectId; }
    void SetPropertyDDI(std::uint64_t ddi) { m_propertyDDI = {ddi, true}; }
    OptionalValue<std::uint64_t> GetPropertyDDI() const { return m_propertyDDI; }
    void SetValue(std::int64_t value) { m_value = {value, true}; }
    OptionalValue<std::int64_t> GetValue() const { return m_value; }
    void SetDesignator(const std::string& value) { Set(m_designator, value); }
    OptionalValue<std::string> GetDesignator() const { return m_designator; }
    void SetPresentationObjectId(std::uint16_t objectId) { m_presentationObjectId = {objectId, true}; }
    OptionalValue<std::uint16_t> GetPresentationObjectId() const { return m_presentationObjectId; }

private:
    OptionalValue<std::uint16_t> m_objectId;
    OptionalValue<std::uint64_t> m_propertyDDI;
    OptionalValue<std::int64_t> m_value;
    OptionalValue<std::string> m_designator;
    OptionalValue<std::uint16_t> m_presentationObjectId;
};
