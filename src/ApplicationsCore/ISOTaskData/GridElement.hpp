#pragma once

#include <cstdint>
#include <string>

#include "ISOTaskData/TableElement.hpp"

// A grid (GRD) of a task: where it lies, its cells, and the name and length
// of its grid file. Only the description is kept: the file itself is never
// opened, read, written or checked.
class GridElement : public TableElement<GridElement> {
public:
    static constexpr std::int32_t kType = TASKDATA_GRD_ELEMENT_TYPE;
    static constexpr char kCode[] = "GRD";
    static constexpr const char* kTable = TASKDATA_GRD_ELEMENT_TABLE;
    static constexpr std::int32_t kTypeNotSet = 3;

    GridElement() = default;

    static ElementAttributeTable<GridElement> Attributes();
    void Validate(bool& ok) override;

    void SetMinimumNorthPosition(double value) { m_minimumNorth = {value, true}; }
    OptionalValue<double> GetMinimumNorthPosition() const { return m_minimumNorth; }
    void SetMinimumEastPosition(double value) { m_minimumEast = {value, true}; }
    OptionalValue<double> GetMinimumEastPosition() const { return m_minimumEast; }
    void SetCellNorthSize(double value) { m_cellNorthSize = {value, true}; }
    OptionalValue<double> GetCellNorthSize() const { return m_cellNorthSize; }
    void SetCellEastSize(double value) { m_cellEastSize = {value, true}; }
    OptionalValue<double> GetCellEastSize() const { return m_cellEastSize; }
    void SetMaximumColumn(std::uint32_t value) { m_maximumColumn = {value, true}; }
    OptionalValue<std::uint32_t> GetMaximumColumn() const { return m_maximumColumn; }
    void SetMaximumRow(std::uint32_t value) { m_maximumRow = {value, true}; }
    OptionalValue<std::uint32_t> GetMaximumRow() const { return m_maximumRow; }
    void SetFilename(const std::string& value) { Set(m_filename, value); }
    OptionalValue<std::string> GetFilename() const { return m_filename; }
    void SetFileLength(std::uint32_t value) { m_fileLength = {value, true}; }
    OptionalValue<std::uint32_t> GetFileLength() const { return m_fileLength; }
    void SetGridType(std::int32_t type) { m_gridType = type; }
    std::int32_t GetGridType() const { return m_gridType; }
    void SetTreatmentZoneCode(std::uint8_t code) { m_treatmentZoneCode = {code, true}; }
    OptionalValue<std::uint8_t> GetTreatmentZoneCode() const { return m_treatmentZoneCode; }

private:
    OptionalValue<double> m_minimumNorth;
    OptionalValue<double> m_minimumEast;
    OptionalValue<double> m_cellNorthSize;
    OptionalValue<double> m_cellEastSize;
    OptionalValue<std::uint32_t> m_maximumColumn;
    OptionalValue<std::uint32_t> m_maximumRow;
    OptionalValue<std::string> m_filename;
    OptionalValue<std::uint32_t> m_fileLength;
    std::int32_t m_gridType = kTypeNotSet;
    OptionalValue<std::uint8_t> m_treatmentZoneCode;
};
