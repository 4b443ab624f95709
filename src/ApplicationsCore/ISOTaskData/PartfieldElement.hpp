#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ISOTaskData/DesignatedElement.hpp"
#include "ISOTaskData/LineStringElement.hpp"
#include "ISOTaskData/PointElement.hpp"
#include "ISOTaskData/PolygonElement.hpp"

// A partfield (PFD) under the root: a field or a part of one, with its area
// and the polygons, line strings and points of its geometry.
class PartfieldElement : public TableElement<PartfieldElement> {
public:
    static constexpr std::int32_t kType = TASKDATA_PFD_ELEMENT_TYPE;
    static constexpr char kCode[] = "PFD";
    static constexpr const char* kTable = TASKDATA_PFD_ELEMENT_TABLE;
    static constexpr char kEmptyNameMessage[] = "Designator attribute is empty";

    PartfieldElement() = default;

    static ElementAttributeTable<PartfieldElement> Attributes();
    const OptionalValue<std::string>& RequiredName() const { return m_designator; }

    void SetCode(const std::string& value) { Set(m_code, value); }
    OptionalValue<std::string> GetCode() const { return m_code; }
    void SetDesignator(const std::string& value) { Set(m_designator, value); }
    OptionalValue<std::string> GetDesignator() const { return m_designator; }
    void SetArea(std::uint32_t value) { m_area = {value, true}; }
    OptionalValue<std::uint32_t> GetArea() const { return m_area; }
    void SetCustomerIdRef(std::int32_t type, std::int32_t idValue) { m_customerIdRef = {type, idValue}; }
    ElementRef GetCustomerIdRef() const { return m_customerIdRef; }
    void SetFarmIdRef(std::int32_t type, std::int32_t idValue) { m_farmIdRef = {type, idValue}; }
    ElementRef GetFarmIdRef() const { return m_farmIdRef; }
    void SetCropTypeIdRef(std::int32_t type, std::int32_t idValue) { m_cropTypeIdRef = {type, idValue}; }
    ElementRef GetCropTypeIdRef() const { return m_cropTypeIdRef; }
    void SetVarietyIdRef(std::int32_t type, std::int32_t idValue) { m_varietyIdRef = {type, idValue}; }
    ElementRef GetVarietyIdRef() const { return m_varietyIdRef; }
    void SetFieldIdRef(std::int32_t type, std::int32_t idValue) { m_fieldIdRef = {type, idValue}; }
    ElementRef GetFieldIdRef() const { return m_fieldIdRef; }

    // The geometry stays the partfield's, until its next load.
    std::vector<PolygonElement*> GetPolygons() const { return m_polygons.Get(); }
    std::vector<LineStringElement*> GetLineStrings() const { return m_lineStrings.Get(); }
    std::vector<PointElement*> GetPoints() const { return m_points.Get(); }
    void AddPolygon(std::unique_ptr<PolygonElement> polygon) { m_polygons.Add(std::move(polygon)); }
    void AddLineString(std::unique_ptr<LineStringElement> lineString) { m_lineStrings.Add(std::move(lineString)); }
    void AddPoint(std::unique_ptr<PointElement> point) { m_points.Add(std::move(point)); }
    void LoadPolygons() { m_polygons.Load(GetElementId()); }
    void LoadLineStrings() { m_lineStrings.Load(GetElementId()); }
    void LoadPoints() { m_points.Load(GetElementId()); }

    void LoadOwnedChildren()
    {
        LoadPolygons();
        LoadLineStrings();
        LoadPoints();
    }
    void WriteOwnedChildren(QBXMLWRTRElement& element) const
    {
        m_polygons.Write(element);
        m_lineStrings.Write(element);
        m_points.Write(element);
    }

private:
    OptionalValue<std::string> m_code;
    OptionalValue<std::string> m_designator;
    OptionalValue<std::uint32_t> m_area;
    ElementRef m_customerIdRef;
    ElementRef m_farmIdRef;
    ElementRef m_cropTypeIdRef;
    ElementRef m_varietyIdRef;
    ElementRef m_fieldIdRef;
    OwnedChildren<PolygonElement> m_polygons;
    OwnedChildren<LineStringElement> m_lineStrings;
    OwnedChildren<PointElement> m_points;
};
