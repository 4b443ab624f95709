/*
 * Writes both offsets into the caller's element, lateral first, without opening a child around
 * them.
 */
#include "BDC/BDC_OffsetPoint.hpp"

#include "BDC/BDC_XMLWriterUtility.hpp"

void BDC_OffsetPoint::WriteXML(QBXMLWRTRElement* element, bool prefix) const
{
    WriteVariableNumberElement(element, "vrLateralOffset", m_lateral, prefix);
    WriteVariableNumberElement(element, "vrInlineOffset", m_inline, prefix);
}
