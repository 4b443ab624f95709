#include "BDC/BDC_Equipment.hpp"

#include "BDC/BDC_XMLWriterUtility.hpp"

void BDC_Equipment::WriteXMLAttributes(QBXMLWRTRElement* element)
{
    BDC_EntityReplicationNamedStateType::WriteXMLAttributes(element);
    WriteStringAttribute(element, "serialNumber", m_serialNumber);
}

OperationResult BDC_Equipment::GetSerialNumber(std::string& serialNumber) const
{
    serialNumber = m_serialNumber;
    return BDC_SUCCESS;
}

OperationResult BDC_Equipment::SetSerialNumber(const std::string& serialNumber)
{
    m_serialNumber = serialNumber;
    StampModified();
    return BDC_SUCCESS;
}
