#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ISOTaskData/DesignatedElement.hpp"
#include "ISOTaskData/LineStringElement.hpp"

// A polygon (PLN) of a partfield or of a treatment zone, with the line
// strings that outline it.
class PolygonElement : public TableElement<PolygonElement> {
public:
    static constexpr std::int32_t kType = TASKDATA_PLN_ELEMENT_TYPE;
    static constexpr char kCode[] = "PLN";
    static constexpr const char* kTable = TASKDATA_PLN_ELEMENT_TABLE;
    // No type of any version: stored for a type never given, never written.
    static constexpr std::int32_t kTypeNotSet = 0;

    PolygonElement() = default;

    static ElementAttributeTable<PolygonElement> Attributes();
    void Validate(bool& ok) override;

    void SetPolygonType(std::int32_t type) { m_polygonType = type; }
    std::int32_t GetPolygonType() const { return m_polygonType; }
    void SetDesignator(const std::string& value) { Set(m_designator, value); }
    OptionalValue<std::string> GetDesignator() const { return m_designator; }
    void SetArea(std::uint32_t value) { m_area = {value, true}; }
    OptionalValue<std::uint32_t> GetArea() const { return m_area; }
    void SetColour(std::uint8_t value) { m_colour = {value, true}; }
    OptionalValue<std::uint8_t> GetColour() const { return m_colour; }

    // The line strings stay the polygon's, until its next load.
    std::vector<LineStringElement*> GetLineStrings() const { return m_lineStrings.Get(); }
    void AddLineString(std::unique_ptr<LineStringElement> lineString) { m_lineStrings.Add(std::move(lineString)); }
    void LoadLineStrings() { m_lineStrings.Load(GetElementId()); }

    void LoadOwnedChildren() { LoadLineStrings(); }
    void WriteOwnedChildren(QBXMLWRTRElement& element) const { m_lineStrings.Write(element); }

private:
    std::int32_t m_polygonType = kTypeNotSet;
    OptionalValue<std::string> m_designator;
    OptionalValue<std::uint32_t> m_area;
    OptionalValue<std::uint8_t> m_colour;
    OwnedChildren<LineStringElement> m_lineStrings;
};
