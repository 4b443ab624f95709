#include "BDC/BDC_EntityReplicationNamedType.hpp"

#include "BDC/BDC_XMLWriterUtility.hpp"

BDC_EntityReplicationNamedType::BDC_EntityReplicationNamedType(const std::string& name, const BDC_ERID& erid,
                                                               BDC_EntityReplicationType* parent)
    : BDC_EntityReplicationType(erid, parent), m_name(name)
{
}

void BDC_EntityReplicationNamedType::WriteXMLAttributes(QBXMLWRTRElement* element)
{
    BDC_EntityReplicationType::WriteXMLAttributes(element);
    WriteStringAttribute(element, "name", m_name);
}

OperationResult BDC_EntityReplicationNamedType::GetName(std::string& name) const
{
    name = m_name;
    return BDC_SUCCESS;
}

OperationResult BDC_EntityReplicationNamedType::SetName(const std::string& name)
{
    m_name = name;
    StampModified();
    return BDC_SUCCESS;
}
