/*
 * Keeps the child list and the numeric reference id shared by user-defined types and their values,
 * and turns the children into name and id pairs for display or selection.
 */
#include "BDC/BDC_UserDefinedTypeBase.hpp"

#include "BDC/BDC_ListUtility.hpp"

BDC_UserDefinedTypeBase::BDC_UserDefinedTypeBase(const std::string& name, const BDC_ERID& erid,
                                                 BDC_EntityReplicationType* owner)
    : BDC_EntityReplicationNamedStateType(name, erid, owner)
{
}

OperationResult BDC_UserDefinedTypeBase::AddChild(BDC_EntityReplicationType* child)
{
    // Stored as given: the caller passes a non-null child and adds it once, as GetChildList
    // dereferences each entry.
    m_children.push_back(child);
    return BDC_SUCCESS;
}

OperationResult BDC_UserDefinedTypeBase::RemoveChild(BDC_EntityReplicationType* child)
{
    BDC_EraseFromList(m_children, child);
    return BDC_SUCCESS;
}

OperationResult BDC_UserDefinedTypeBase::GetRefID(std::int32_t& refID) const
{
    refID = m_refID;
    return BDC_SUCCESS;
}

OperationResult BDC_UserDefinedTypeBase::SetRefID(std::int32_t refID)
{
    m_refID = refID;
    return BDC_SUCCESS;
}

OperationResult BDC_UserDefinedTypeBase::GetChildList(std::vector<BDC_NameIDPair>& list) const
{
    // Children without a name are listed with an empty one. The caller's list is not cleared
    // first.
    for (const BDC_EntityReplicationType* child : m_children) {
        std::string name;
        if (auto* named = dynamic_cast<const BDC_EntityReplicationNamedType*>(child))
            name = named->Name();
        BDC_InsertSortedNameIDPair(list, BDC_NameIDPair(name, child->ERID()));
    }
    return BDC_SUCCESS;
}
