#include "BDC/BDC_EntityReference.hpp"

#include "BDC/BDC_EntityReplicationType.hpp"
#include "BDC/BDC_SetupRoot.hpp"

OperationResult BDC_EntityReference::GetERID(BDC_ERID& erid) const
{
    erid = m_erid;
    return BDC_SUCCESS;
}

OperationResult BDC_EntityReference::SetERID(const BDC_ERID& erid)
{
    m_erid = erid;
    return BDC_SUCCESS;
}

BDC_EntityReplicationType* BDC_EntityReference::Entity() const
{
    if (m_entity == nullptr)
        return nullptr;
    BDC_SetupRoot* root = BDC_SetupRoot::StaticOrNull();
    // Compares the stored address without reading through it: the entity may
    // be gone.
    if (root == nullptr || root->FindEntity(m_resolvedERID) != m_entity)
        return nullptr;
    return m_entity;
}

OperationResult BDC_EntityReference::GetEntity(BDC_EntityReplicationType*& entity) const
{
    entity = Entity();
    return entity != nullptr ? BDC_SUCCESS : BDC_NO_DATA_FOUND;
}

OperationResult BDC_EntityReference::SetEntity(BDC_EntityReplicationType* entity)
{
    if (entity == nullptr)
        return BDC_INVALID_ARGS;
    m_entity = entity;
    m_resolvedERID = entity->ERID();
    return BDC_SUCCESS;
}

OperationResult BDC_EntityReference::Resolve()
{
    if (m_erid.IsUndefined())
        return BDC_SUCCESS;
    BDC_SetupRoot* root = BDC_SetupRoot::StaticOrNull();
    BDC_EntityReplicationType* found = root != nullptr ? root->FindEntity(m_erid) : nullptr;
    if (found == nullptr)
        return BDC_NO_DATA_FOUND;
    m_entity = found;
    m_resolvedERID = m_erid;
    return BDC_SUCCESS;
}

OperationResult BDC_EntityReference::SetERIDOf(const BDC_EntityReplicationType* entity)
{
    if (entity == nullptr)
        return BDC_INVALID_ARGS;
    BDC_ERID erid;
    const OperationResult result = entity->GetERID(erid);
    if (result == BDC_SUCCESS)
        m_erid = erid;
    return result;
}
