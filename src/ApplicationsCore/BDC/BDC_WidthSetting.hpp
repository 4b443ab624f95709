#pragma once

#include "BDC/BDC_DefinitionValues.hpp"

// A width given either as one distance or as a number of rows times a row
// width.
class BDC_WidthSetting {
public:
    bool GetUseRows() const { return m_useRows; }
    void SetUseRows(bool useRows) { m_useRows = useRows; }
    // Stores and switches to the distance form.
    OperationResult SetDistance(const VariableNumber& distance);
    // Store and switch to the rows form.
    OperationResult SetNumberOfRows(const VariableNumber& rows);
    OperationResult SetRowWidth(const VariableNumber& width);
    OperationResult SetRowDistance(const VariableNumber& rows, const VariableNumber& width);
    // 4 in the distance form; the stored value (valid or not) otherwise.
    OperationResult GetNumberOfRows(VariableNumber& rows) const;
    OperationResult GetRowWidth(VariableNumber& width) const;
    // The distance, or rows times row width in the row width's unit with the
    // distance's representation (4 unless all three are valid).
    OperationResult GetDistance(VariableNumber& distance) const;

    // "useRows", then "RowDistance" or "vrDistance".
    void WriteXML(QBXMLWRTRElement* element, bool prefix) const;

private:
    bool m_useRows = true;
    VariableNumber m_distance;
    VariableNumber m_numberOfRows;
    VariableNumber m_rowWidth;
};
