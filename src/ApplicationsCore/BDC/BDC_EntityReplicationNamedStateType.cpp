#include "BDC/BDC_EntityReplicationNamedStateType.hpp"

#include "QBXMLUtilities/QBXMLWRTRElement.hpp"

BDC_EntityReplicationNamedStateType::BDC_EntityReplicationNamedStateType(const std::string& name, const BDC_ERID& erid,
                                                                         BDC_EntityReplicationType* parent)
    : BDC_EntityReplicationNamedType(name, erid, parent)
{
}

void BDC_EntityReplicationNamedStateType::WriteXMLAttributes(QBXMLWRTRElement* element)
{
    BDC_EntityReplicationNamedType::WriteXMLAttributes(element);
    if (element != nullptr)
        element->AddAttribute("active", m_active ? "true" : "false");
}

OperationResult BDC_EntityReplicationNamedStateType::SetActive(bool active)
{
    m_active = active;
    StampModified();
    return BDC_SUCCESS;
}
