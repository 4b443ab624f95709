#include "BDC/BDC_InclusionList.hpp"

#include "BDC/BDC_EntityReference.hpp"
#include "BDC/BDC_EntityReplicationType.hpp"
#include "BDC/BDC_NamedStateType.hpp"

void BDC_InclusionList::Add(const BDC_ERID& erid)
{
    if (!erid.IsUndefined())
        m_erids.insert(erid);
}

void BDC_InclusionList::AddEntity(const BDC_EntityReplicationType* entity)
{
    if (entity != nullptr)
        Add(entity->ERID());
}

void BDC_InclusionList::AddNumber(std::uint32_t number, std::uint32_t qualifier)
{
    if (number != 0)
        m_erids.insert(BDC_ERID::FromWords(number, qualifier, 0, 0));
}

void BDC_InclusionList::AddNumberedEntity(const BDC_NamedStateType* item)
{
    if (item != nullptr)
        AddNumber(item->Id(), item->GetNumberQualifier());
}

void BDC_InclusionList::AddReference(const BDC_EntityReference& reference)
{
    Add(reference.ERID());
    if (BDC_EntityReplicationType* entity = reference.Entity())
        entity->CollectReferences(this);
}

bool BDC_InclusionList::Contains(const BDC_ERID& erid) const { return m_erids.count(erid) != 0; }

bool BDC_InclusionList::ContainsEntity(const BDC_EntityReplicationType* entity) const
{
    return entity != nullptr && Contains(entity->ERID());
}

bool BDC_InclusionList::ContainsNumber(std::uint32_t number, std::uint32_t qualifier) const
{
    return Contains(BDC_ERID::FromWords(number, qualifier, 0, 0));
}

bool BDC_InclusionList::ContainsNumberedEntity(const BDC_NamedStateType* item) const
{
    return item != nullptr && ContainsNumber(item->Id(), item->GetNumberQualifier());
}
