#include "BDC/BDC_EntityReplicationType.hpp"

#include "BDC/BDC_XMLWriterUtility.hpp"

BDC_EntityReplicationType::BDC_EntityReplicationType(const BDC_ERID& erid, BDC_EntityReplicationType* parent)
    : m_erid(erid), m_parent(parent)
{
}

void BDC_EntityReplicationType::WriteXMLAttributes(QBXMLWRTRElement* element)
{
    BDC_EntityVersion::WriteXMLAttributes(element);
    WriteERIDAttribute(element, "erid", m_erid);
}

bool BDC_EntityReplicationType::IsSameEntity(const BDC_EntityReplicationType* other) const
{
    return other != nullptr && other->m_erid == m_erid;
}

OperationResult BDC_EntityReplicationType::GetERID(BDC_ERID& erid) const
{
    erid = m_erid;
    return BDC_SUCCESS;
}

BDC_EntityReplicationType* BDC_EntityReplicationType::GetParent() const { return m_parent; }

void BDC_EntityReplicationType::CollectReferences(BDC_InclusionList*) {}

BDC_EntityReplicationType* BDC_EntityReplicationType::GetTopParent()
{
    return m_parent != nullptr ? m_parent->GetTopParent() : this;
}

OperationResult BDC_EntityReplicationType::ResolveReferences() { return BDC_SUCCESS; }

void BDC_EntityReplicationType::RemoveMachine(BDC_EntityReplicationType*) {}

void BDC_EntityReplicationType::RemoveImplement(BDC_EntityReplicationType*) {}
