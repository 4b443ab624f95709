#pragma once

#include <cstdint>
#include <string>

#include "ISOTaskData/TableElement.hpp"

// A point (PNT) of a partfield or of a line string: its type (1 or 2 in a
// file; 3 until one is given), position and height as read, nothing
// converted or checked against a range.
class PointElement : public TableElement<PointElement> {
public:
    static constexpr std::int32_t kType = TASKDATA_PNT_ELEMENT_TYPE;
    static constexpr char kCode[] = "PNT";
    static constexpr const char* kTable = TASKDATA_PNT_ELEMENT_TABLE;
    // No type of any version: stored for a type never given, never written.
    static constexpr std::int32_t kTypeNotSet = 0;

    PointElement() = default;

    static ElementAttributeTable<PointElement> Attributes();
    void Validate(bool& ok) override;

    void SetPointType(std::int32_t type) { m_pointType = type; }
    std::int32_t GetPointType() const { return m_pointType; }
    void SetDesignator(const std::string& value) { Set(m_designator, value); }
    OptionalValue<std::string> GetDesignator() const { return m_designator; }
    void SetNorth(double value) { m_north = {value, true}; }
    OptionalValue<double> GetNorth() const { return m_north; }
    void SetEast(double value) { m_east = {value, true}; }
    OptionalValue<double> GetEast() const { return m_east; }
    void SetUp(std::int64_t value) { m_up = {value, true}; }
    OptionalValue<std::int64_t> GetUp() const { return m_up; }
    void SetColour(std::uint8_t value) { m_colour = {value, true}; }
    OptionalValue<std::uint8_t> GetColour() const { return m_colour; }

private:
    std::int32_t m_pointType = kTypeNotSet;
    OptionalValue<std::string> m_designator;
    OptionalValue<double> m_north;
    OptionalValue<double> m_east;
    OptionalValue<std::int64_t> m_up;
    OptionalValue<std::uint8_t> m_colour;
};
