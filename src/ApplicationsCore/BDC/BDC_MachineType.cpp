#include "BDC/BDC_MachineType.hpp"

#include <new>

#include "BDC/BDC_ListUtility.hpp"
#include "BDC/BDC_Machine.hpp"
#include "BDC/BDC_SetupRoot.hpp"
#include "OSWrapper/DebugPrint.hpp"

BDC_MachineType::BDC_MachineType(const std::string& name, const BDC_ERID& erid, BDC_EntityReplicationType* parent)
    : BDC_EquipmentType(name, erid, parent)
{
}

BDC_MachineType::~BDC_MachineType()
{
    BDC_DestroyAll(m_machines);
    if (BDC_SetupRoot* root = BDC_SetupRoot::StaticOrNull()) {
        root->RemoveMachineType(this);
        root->UnregisterEntity(this);
    }
    for (BDC_EntityReference* reference : m_implementTypeRefs)
        delete reference;
}

OperationResult BDC_MachineType::ResolveReferences()
{
    OperationResult result = BDC_SUCCESS;
    for (BDC_EntityReference* reference : m_implementTypeRefs) {
        if (reference->Resolve() != BDC_SUCCESS) {
            DebugPrintf("Invalid Setup File - implementTypeRef failed to resolve in MachineType \n");
            result = BDC_NO_DATA_FOUND;
        }
    }
    return result;
}

void BDC_MachineType::RemoveMachine(BDC_EntityReplicationType* machine)
{
    auto* asMachine = dynamic_cast<BDC_Machine*>(machine);
    if (asMachine == nullptr)
        return;
    BDC_EraseFromList(m_machines, asMachine);
    if (BDC_SetupRoot* root = BDC_SetupRoot::StaticOrNull())
        root->RemoveMachineFromList(asMachine);
}

OperationResult BDC_MachineType::AddMachine(BDC_Machine* machine)
{
    if (machine == nullptr)
        return BDC_INVALID_ARGS;
    m_machines.push_back(machine);
    if (BDC_SetupRoot* root = BDC_SetupRoot::StaticOrNull()) {
        root->AddToMachineList(machine);
        root->RegisterEntity(machine);
    }
    return BDC_SUCCESS;
}

OperationResult BDC_MachineType::DeleteMachine(const BDC_ERID& erid)
{
    BDC_SetupRoot* root = BDC_SetupRoot::StaticOrNull();
    auto* machine = root != nullptr ? dynamic_cast<BDC_Machine*>(root->FindEntity(erid)) : nullptr;
    if (machine == nullptr)
        return BDC_NO_DATA_FOUND;
    delete machine;
    return BDC_SUCCESS;
}

OperationResult BDC_MachineType::AddImplementTypeRef(const BDC_ERID& implementTypeERID)
{
    auto* reference = new (std::nothrow) BDC_EntityReference;
    if (reference == nullptr)
        return BDC_MEMORY_ALLOCATION_ERROR;
    reference->SetERID(implementTypeERID);
    m_implementTypeRefs.push_back(reference);
    return BDC_SUCCESS;
}

void BDC_MachineType::AddMachineModel(BDC_MachineModel* model)
{
    if (model != nullptr && std::find(m_machineModels.begin(), m_machineModels.end(), model) == m_machineModels.end())
        m_machineModels.push_back(model);
}

void BDC_MachineType::RemoveMachineModel(BDC_MachineModel* model) { BDC_EraseFromList(m_machineModels, model); }
