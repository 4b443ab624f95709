#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ISOTaskData/DesignatedElement.hpp"
#include "ISOTaskData/PolygonElement.hpp"
#include "ISOTaskData/ProcessDataVariableElement.hpp"

// A treatment zone (TZN) of a task: where, outlined by its polygons, its
// process data variables are to be applied.
class TreatmentZoneElement : public TableElement<TreatmentZoneElement> {
public:
    static constexpr std::int32_t kType = TASKDATA_TZN_ELEMENT_TYPE;
    static constexpr char kCode[] = "TZN";
    static constexpr const char* kTable = TASKDATA_TZN_ELEMENT_TABLE;

    TreatmentZoneElement() = default;

    static ElementAttributeTable<TreatmentZoneElement> Attributes();
    // Nothing to check: a zone's code is not an id.
    void Validate(bool&) override {}

    void SetCode(std::uint8_t code) { m_code = {code, true}; }
    OptionalValue<std::uint8_t> GetCode() const { return m_code; }
    void SetDesignator(const std::string& value) { Set(m_designator, value); }
    OptionalValue<std::string> GetDesignator() const { return m_designator; }
    void SetColour(std::uint8_t colour) { m_colour = {colour, true}; }
    OptionalValue<std::uint8_t> GetColour() const { return m_colour; }

    // Polygons and variables stay the zone's, until its next load.
    std::vector<PolygonElement*> GetPolygons() const { return m_polygons.Get(); }
    std::vector<ProcessDataVariableElement*> GetProcessDataVariables() const { return m_variables.Get(); }
    void AddPolygon(std::unique_ptr<PolygonElement> polygon) { m_polygons.Add(std::move(polygon)); }
    void AddProcessDataVariable(std::unique_ptr<ProcessDataVariableElement> variable)
    {
        m_variables.Add(std::move(variable));
    }
    void LoadPolygons() { m_polygons.Load(GetElementId()); }
    void LoadProcessDataVariables() { m_variables.Load(GetElementId()); }

    void LoadOwnedChildren()
    {
        LoadPolygons();
        LoadProcessDataVariables();
    }
    void WriteOwnedChildren(QBXMLWRTRElement& element) const
    {
        m_polygons.Write(element);
        m_variables.Write(element);
    }

private:
    OptionalValue<std::uint8_t> m_code;
    OptionalValue<std::string> m_designator;
    OptionalValue<std::uint8_t> m_colour;
    OwnedChildren<PolygonElement> m_polygons;
    OwnedChildren<ProcessDataVariableElement> m_variables;
};
