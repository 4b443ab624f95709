/*
 * Resets a connection offset and its connection type to their starting values and writes the two
 * as XML child elements.
 */
#include "BDC/BDC_ConnectionDistance.hpp"

#include "BDC/BDC_XMLWriterUtility.hpp"

OperationResult BDC_ConnectionDistance::Reset()
{
    const OperationResult offset = BDC_ZeroValue(m_offset, 167, "ft");
    // Runs even when the offset could not be set, so one failure does not keep the other value
    // from being reset.
    const bool type = m_connectionType.SetRepresentation(1009) == 0;
    return offset == BDC_SUCCESS && type ? BDC_SUCCESS : BDC_NO_DATA_FOUND;
}

void BDC_ConnectionDistance::WriteXML(QBXMLWRTRElement* element, bool prefix) const
{
    WriteVariableNumberElement(element, "vrNonSteeringAxleToConnectionOffset", m_offset, prefix);
    WriteDefinedTypeValueElement(element, "ConnectionType", m_connectionType, prefix);
}
