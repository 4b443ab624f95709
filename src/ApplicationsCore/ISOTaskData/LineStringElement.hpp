#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ISOTaskData/DesignatedElement.hpp"
#include "ISOTaskData/PointElement.hpp"

// A line string (LSG) of a partfield or of a polygon, with the points it
// owns in the order the database gives them.
class LineStringElement : public TableElement<LineStringElement> {
public:
    static constexpr std::int32_t kType = TASKDATA_LSG_ELEMENT_TYPE;
    static constexpr char kCode[] = "LSG";
    static constexpr const char* kTable = TASKDATA_LSG_ELEMENT_TABLE;
    // No type of any version: stored for a type never given, never written.
    static constexpr std::int32_t kTypeNotSet = 0;

    LineStringElement() = default;

    static ElementAttributeTable<LineStringElement> Attributes();
    void Validate(bool& ok) override;

    void SetLineStringType(std::int32_t type) { m_lineStringType = type; }
    std::int32_t GetLineStringType() const { return m_lineStringType; }
    void SetDesignator(const std::string& value) { Set(m_designator, value); }
    OptionalValue<std::string> GetDesignator() const { return m_designator; }
    void SetWidth(std::uint32_t value) { m_width = {value, true}; }
    OptionalValue<std::uint32_t> GetWidth() const { return m_width; }
    void SetLength(std::uint32_t value) { m_length = {value, true}; }
    OptionalValue<std::uint32_t> GetLength() const { return m_length; }
    void SetColour(std::uint8_t value) { m_colour = {value, true}; }
    OptionalValue<std::uint8_t> GetColour() const { return m_colour; }

    // The points stay the line string's, until its next load.
    std::vector<PointElement*> GetPoints() const { return m_points.Get(); }
    void AddPoint(std::unique_ptr<PointElement> point) { m_points.Add(std::move(point)); }
    void LoadPoints() { m_points.Load(GetElementId()); }

    void LoadOwnedChildren() { LoadPoints(); }
    void WriteOwnedChildren(QBXMLWRTRElement& element) const { m_points.Write(element); }

private:
    std::int32_t m_lineStringType = kTypeNotSet;
    OptionalValue<std::string> m_designator;
    OptionalValue<std::uint32_t> m_width;
    OptionalValue<std::uint32_t> m_length;
    OptionalValue<std::uint8_t> m_colour;
    OwnedChildren<PointElement> m_points;
};
