#pragma once

#include <cstdint>
#include <string>

#include "ISOTaskData/TableElement.hpp"

// A device process data object (DPD) under its device: one value the device
// reports or takes, by its DDI, with its properties, the ways it can be
// logged and the presentation that shows it.
class DeviceProcessDataElement : public TableElement<DeviceProcessDataElement> {
public:
    static constexpr std::int32_t kType = TASKDATA_DPD_ELEMENT_TYPE;
    static constexpr char kCode[] = "DPD";
    static constexpr const char* kTable = TASKDATA_DPD_ELEMENT_TABLE;
    // Stored for an element whose properties were never given; never written.
    static constexpr std::int32_t kNoProperty = 4;

    DeviceProcessDataElement() = default;

    static ElementAttributeTable<DeviceProcessDataElement> Attributes();
    // Only the properties are checked: the element has no id in a file.
    void Validate(bool& ok) override;

    void SetObjectId(std::uint16_t objectId) { m_objectId = {objectId, true}; }
    OptionalValue<std::uint16_t> GetObjectId() const { return m_objectId; }
    void SetDataDDI(std::uint64_t ddi) { m_dataDDI = {ddi, true}; }
    OptionalValue<std::uint64_t> GetDataDDI() const { return m_dataDDI; }
    // Bit 0 member of the default set, bit 1 settable.
    void SetProperty(std::int32_t property) { m_property = property; }
    std::int32_t GetProperty() const { return m_property; }
    // Bit 0 time interval, 1 distance interval, 2 threshold limits, 3 on
    // change, 4 total.
    void SetTriggerMethods(std::uint8_t triggers) { m_triggerMethods = {triggers, true}; }
    OptionalValue<std::uint8_t> GetTriggerMethods() const { return m_triggerMethods; }
    void SetDesignator(const std::string& value) { Set(m_designator, value); }
    OptionalValue<std::string> GetDesignator() const { return m_designator; }
    void SetPresentationObjectId(std::uint16_t objectId) { m_presentationObjectId = {objectId, true}; }
    OptionalValue<std::uint16_t> GetPresentationObjectId() const { return m_presentationObjectId; }

private:
    OptionalValue<std::uint16_t> m_objectId;
    OptionalValue<std::uint64_t> m_dataDDI;
    std::int32_t m_property = kNoProperty;
    OptionalValue<std::uint8_t> m_triggerMethods;
    OptionalValue<std::string> m_designator;
    OptionalValue<std::uint16_t> m_presentationObjectId;
};
