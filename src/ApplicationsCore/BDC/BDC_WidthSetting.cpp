/*
 * Keeps a width in one of two forms and works out a distance from the rows form on request. The
 * flag m_useRows picks the form: a setter changes it only when its value was accepted, and the
 * getters and WriteXML follow it. Values of the form not in use stay stored, and the rows form
 * even needs the stored distance for its representation.
 */
#include "BDC/BDC_WidthSetting.hpp"

#include "BDC/BDC_XMLWriterUtility.hpp"
#include "RepresentationSystem/Representation.hpp"

OperationResult BDC_WidthSetting::SetDistance(const VariableNumber& distance)
{
    const OperationResult result = BDC_SetValue(m_distance, distance);
    if (result == BDC_SUCCESS)
        m_useRows = false;
    return result;
}

OperationResult BDC_WidthSetting::SetNumberOfRows(const VariableNumber& rows)
{
    const OperationResult result = BDC_SetValue(m_numberOfRows, rows);
    if (result == BDC_SUCCESS)
        m_useRows = true;
    return result;
}

OperationResult BDC_WidthSetting::SetRowWidth(const VariableNumber& width)
{
    const OperationResult result = BDC_SetValue(m_rowWidth, width);
    if (result == BDC_SUCCESS)
        m_useRows = true;
    return result;
}

OperationResult BDC_WidthSetting::SetRowDistance(const VariableNumber& rows, const VariableNumber& width)
{
    // A refused width leaves the new row count in place, with the rows form already switched on.
    const OperationResult result = SetNumberOfRows(rows);
    return result != BDC_SUCCESS ? result : SetRowWidth(width);
}

OperationResult BDC_WidthSetting::GetNumberOfRows(VariableNumber& rows) const
{
    if (!m_useRows)
        return BDC_NO_DATA_FOUND;
    rows = m_numberOfRows;
    return BDC_SUCCESS;
}

OperationResult BDC_WidthSetting::GetRowWidth(VariableNumber& width) const
{
    if (!m_useRows)
        return BDC_NO_DATA_FOUND;
    width = m_rowWidth;
    return BDC_SUCCESS;
}

OperationResult BDC_WidthSetting::GetDistance(VariableNumber& distance) const
{
    if (!m_useRows) {
        distance = m_distance;
        return BDC_SUCCESS;
    }
    // The distance must be valid here too, although its value is not used: its representation
    // supplies the domain tag of the result.
    if (!m_distance.IsValid() || !m_numberOfRows.IsValid() || !m_rowWidth.IsValid())
        return BDC_NO_DATA_FOUND;
    VariableNumber width;
    // With 8 rows of 0.75 the value is 6.0, in the source unit of the row width.
    const double value = m_numberOfRows.GetSourceValue() * m_rowWidth.GetSourceValue();
    if (width.SetValueWithUnit(m_distance.GetRepresentation()->GetDomainTag(), m_rowWidth.GetSourceUnitOfMeasure(),
                               value) != 0 ||
        !width.IsValid())
        return BDC_NO_DATA_FOUND;
    distance = width;
    return BDC_SUCCESS;
}

void BDC_WidthSetting::WriteXML(QBXMLWRTRElement* element, bool prefix) const
{
    element->AddAttribute("useRows", m_useRows ? "true" : "false");
    if (!m_useRows) {
        WriteVariableNumberElement(element, "vrDistance", m_distance, prefix);
        return;
    }
    const std::string name = MakeElementName("RowDistance", prefix);
    QBXMLWRTRElement rows;
    if (element->AddChildElement(name.c_str(), &rows) != 0)
        return;
    WriteVariableNumberElement(&rows, "vrNumberOfRows", m_numberOfRows, prefix);
    WriteVariableNumberElement(&rows, "vrRowWidth", m_rowWidth, prefix);
    rows.Close();
}
