#include "BDC/BDC_MachineModel.hpp"

#include <algorithm>

#include "BDC/BDC_MachineType.hpp"
#include "BDC/BDC_ListUtility.hpp"
#include "OSWrapper/DebugPrint.hpp"

BDC_MachineModel::BDC_MachineModel(const std::string& name, const BDC_ERID& erid, BDC_EntityReplicationType* owner)
    : BDC_EntityReplicationNamedType(name, erid, owner)
{
}

BDC_MachineModel::~BDC_MachineModel()
{
    // The type's model list is not owning: a destroyed model leaves it.
    if (auto* type = dynamic_cast<BDC_MachineType*>(m_typeRef.Entity()))
        type->RemoveMachineModel(this);
}

OperationResult BDC_MachineModel::ResolveReferences()
{
    const OperationResult result = m_typeRef.Resolve();
    if (result != BDC_SUCCESS) {
        DebugPrintf("Invalid Setup File - machineTypeRef failed to resolve in MachineModel \n");
        return result;
    }
    if (auto* type = dynamic_cast<BDC_MachineType*>(m_typeRef.Entity()))
        type->AddMachineModel(this);
    return BDC_SUCCESS;
}

OperationResult BDC_MachineModel::SetMachineTypeRef(const BDC_ERID& erid)
{
    m_typeRef.SetERID(erid);
    StampModified();
    return BDC_SUCCESS;
}

void BDC_MachineModel::AddMachine(BDC_Machine* item)
{
    if (item != nullptr && std::find(m_items.begin(), m_items.end(), item) == m_items.end())
        m_items.push_back(item);
}

void BDC_MachineModel::RemoveMachine(BDC_Machine* item) { BDC_EraseFromList(m_items, item); }
