#include "BDC/BDC_EntityVersion.hpp"

#include "BDC/BDC_Globals.hpp"
#include "BDC/BDC_XMLWriterUtility.hpp"

BDC_EntityVersion::BDC_EntityVersion() { MarkModified(); }

void BDC_EntityVersion::WriteXMLAttributes(QBXMLWRTRElement* element)
{
    WriteTimeStampAttribute(element, "lastModified", m_lastModified);
    WriteERIDAttribute(element, "sourceNode", m_sourceNode);
}

OperationResult BDC_EntityVersion::MarkModified()
{
    m_lastModified = DateTime::Now();
    m_sourceNode = LocalSourceNode;
    return BDC_SUCCESS;
}

void BDC_EntityVersion::StampModified()
{
    if (SetupLoadInProgress.load())
        return;
    MarkModified();
    m_modified = true;
}
