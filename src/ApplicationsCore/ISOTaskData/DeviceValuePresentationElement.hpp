#pragma once

#include <cstdint>
#include <string>

#include "ISOTaskData/TableElement.hpp"

// A device value presentation (DVP) under its device: a raw value of the
// device is shown as (value + offset) × scale with the number of decimals,
// in the unit the designator names. Process data and properties name it by
// its object id.
class DeviceValuePresentationElement : public TableElement<DeviceValuePresentationElement> {
public:
    static constexpr std::int32_t kType = TASKDATA_DVP_ELEMENT_TYPE;
    static constexpr char kCode[] = "DVP";
    static constexpr const char* kTable = TASKDATA_DVP_ELEMENT_TABLE;

    DeviceValuePresentationElement() = default;

    static ElementAttributeTable<DeviceValuePresentationElement> Attributes();
    // Nothing to check: a presentation has no id of its own in a file.
    void Validate(bool&) override {}

    void SetObjectId(std::uint16_t objectId) { m_objectId = {objectId, true}; }
    OptionalValue<std::uint16_t> GetObjectId() const { return m_objectId; }
    void SetOffset(std::int32_t offset) { m_offset = {offset, true}; }
    OptionalValue<std::int32_t> GetOffset() const { return {static_cast<std::int32_t>(m_offset.value), m_offset.isSet}; }
    void SetScale(double scale) { m_scale = {scale, true}; }
    OptionalValue<double> GetScale() const { return m_scale; }
    void SetNumberOfDecimals(std::uint8_t decimals) { m_numberOfDecimals = {decimals, true}; }
    OptionalValue<std::uint8_t> GetNumberOfDecimals() const { return m_numberOfDecimals; }
    void SetUnitDesignator(const std::string& value) { Set(m_unitDesignator, value); }
    OptionalValue<std::string> GetUnitDesignator() const { return m_unitDesignator; }

private:
    OptionalValue<std::uint16_t> m_objectId;
    OptionalValue<std::int64_t> m_offset;  // a file gives the signed 32-bit range
    OptionalValue<double> m_scale;
    OptionalValue<std::uint8_t> m_numberOfDecimals;
    OptionalValue<std::string> m_unitDesignator;
};
