#include "BDC/BDC_ImplementModel.hpp"

#include <algorithm>

#include "BDC/BDC_ImplementType.hpp"
#include "BDC/BDC_ListUtility.hpp"
#include "OSWrapper/DebugPrint.hpp"

BDC_ImplementModel::BDC_ImplementModel(const std::string& name, const BDC_ERID& erid, BDC_EntityReplicationType* owner)
    : BDC_EntityReplicationNamedType(name, erid, owner)
{
}

BDC_ImplementModel::~BDC_ImplementModel()
{
    // The type's model list is not owning: a destroyed model leaves it.
    if (auto* type = dynamic_cast<BDC_ImplementType*>(m_typeRef.Entity()))
        type->RemoveImplementModel(this);
}

OperationResult BDC_ImplementModel::ResolveReferences()
{
    const OperationResult result = m_typeRef.Resolve();
    if (result != BDC_SUCCESS) {
        DebugPrintf("Invalid Setup File - implementTypeRef failed to resolve in ImplementModel \n");
        return result;
    }
    if (auto* type = dynamic_cast<BDC_ImplementType*>(m_typeRef.Entity()))
        type->AddImplementModel(this);
    return BDC_SUCCESS;
}

OperationResult BDC_ImplementModel::SetImplementTypeRef(const BDC_ERID& erid)
{
    m_typeRef.SetERID(erid);
    StampModified();
    return BDC_SUCCESS;
}

void BDC_ImplementModel::AddImplement(BDC_Implement* item)
{
    if (item != nullptr && std::find(m_items.begin(), m_items.end(), item) == m_items.end())
        m_items.push_back(item);
}

void BDC_ImplementModel::RemoveImplement(BDC_Implement* item) { BDC_EraseFromList(m_items, item); }
