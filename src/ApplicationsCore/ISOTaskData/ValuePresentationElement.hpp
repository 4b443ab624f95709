#pragma once

#include <string>

#include "ISOTaskData/TableElement.hpp"

// A value presentation (VPN), directly under the root: a raw value is shown
// as (value + offset) × scale with the number of decimals, in the unit the
// designator names, optionally coloured by a legend. Offset, scale and
// decimals are required in a file, yet an element made through the setters
// may lack them.
class ValuePresentationElement : public TableElement<ValuePresentationElement> {
public:
    static constexpr std::int32_t kType = TASKDATA_VPN_ELEMENT_TYPE;
    static constexpr char kCode[] = "VPN";
    static constexpr const char* kTable = TASKDATA_VPN_ELEMENT_TABLE;

    ValuePresentationElement() = default;

    static ElementAttributeTable<ValuePresentationElement> Attributes();

    void SetOffset(std::int64_t offset) { m_offset = {offset, true}; }
    OptionalValue<std::int64_t> GetOffset() const { return m_offset; }
    void SetScale(double scale) { m_scale = {scale, true}; }
    OptionalValue<double> GetScale() const { return m_scale; }
    void SetNumberOfDecimals(std::uint8_t decimals) { m_numberOfDecimals = {decimals, true}; }
    OptionalValue<std::uint8_t> GetNumberOfDecimals() const { return m_numberOfDecimals; }
    void SetUnitDesignator(const std::string& value) { Set(m_unitDesignator, value); }
    OptionalValue<std::string> GetUnitDesignator() const { return m_unitDesignator; }
    void SetColourLegendIdRef(std::int32_t type, std::int32_t idValue) { m_colourLegendIdRef = {type, idValue}; }
    ElementRef GetColourLegendIdRef() const { return m_colourLegendIdRef; }

private:
    OptionalValue<std::int64_t> m_offset;
    OptionalValue<double> m_scale;
    OptionalValue<std::uint8_t> m_numberOfDecimals;
    OptionalValue<std::string> m_unitDesignator;
    ElementRef m_colourLegendIdRef;
};
