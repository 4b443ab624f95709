#pragma once

#include "ISOTaskData/TableElement.hpp"

// A colour range (CRG) of the legend it stands under: values from minimum to
// maximum (not compared with each other) get the colour. It has no XML id;
// the reader gives it the next id of its kind.
class ColourRangeElement : public TableElement<ColourRangeElement> {
public:
    static constexpr std::int32_t kType = TASKDATA_CRG_ELEMENT_TYPE;
    static constexpr char kCode[] = "CRG";
    static constexpr const char* kTable = TASKDATA_CRG_ELEMENT_TABLE;

    ColourRangeElement() = default;

    static ElementAttributeTable<ColourRangeElement> Attributes();
    // Nothing to check: a range has no id of its own in a file.
    void Validate(bool&) override {}

    void SetMinimum(std::int32_t value) { m_minimum = {value, true}; }
    OptionalValue<std::int32_t> GetMinimum() const { return m_minimum; }
    void SetMaximum(std::int32_t value) { m_maximum = {value, true}; }
    OptionalValue<std::int32_t> GetMaximum() const { return m_maximum; }
    void SetColour(std::uint8_t colour) { m_colour = {colour, true}; }
    OptionalValue<std::uint8_t> GetColour() const { return m_colour; }

private:
    OptionalValue<std::int32_t> m_minimum;
    OptionalValue<std::int32_t> m_maximum;
    OptionalValue<std::uint8_t> m_colour;
};
