/*
 * Writes the width, track spacing and offsets blocks, then the physical width, in this fixed order
 * and without testing present flags.
 */
#include "BDC/BDC_ImplementSettings.hpp"

#include "BDC/BDC_XMLWriterUtility.hpp"

void BDC_ImplementSettings::WriteXML(QBXMLWRTRElement* element, bool prefix) const
{
    WriteBlockElement(element, "ImplementWidth", m_implementWidth, prefix);
    WriteBlockElement(element, "TrackSpacing", m_trackSpacing, prefix);
    WriteBlockElement(element, "Offsets", m_offsets, prefix);
    WriteVariableNumberElement(element, "vrPhysicalImplementWidth", m_physicalWidth, prefix);
}
