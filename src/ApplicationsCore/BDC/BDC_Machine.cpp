#include "BDC/BDC_Machine.hpp"

#include "BDC/BDC_MachineModel.hpp"
#include "BDC/BDC_MachineType.hpp"
#include "BDC/BDC_SetupRoot.hpp"
#include "OSWrapper/DebugPrint.hpp"

BDC_Machine::BDC_Machine(const std::string& name, const BDC_ERID& erid, BDC_MachineType* type)
    : BDC_MachineInterface(name, erid, type)
{
}

BDC_Machine::~BDC_Machine()
{
    // The model keeps a list of its machines: a destroyed one must not stay in it.
    if (auto* model = dynamic_cast<BDC_MachineModel*>(m_modelRef.Entity()))
        model->RemoveMachine(this);
    if (BDC_SetupRoot* root = BDC_SetupRoot::StaticOrNull())
        root->UnregisterEntity(this);
    if (BDC_EntityReplicationType* type = GetParent())
        type->RemoveMachine(this);
}

OperationResult BDC_Machine::ResolveReferences()
{
    const OperationResult result = m_modelRef.Resolve();
    if (result != BDC_SUCCESS) {
        DebugPrintf("Invalid Setup File - machineModelRef failed to resolve in Machine \n");
        return result;
    }
    if (auto* model = dynamic_cast<BDC_MachineModel*>(m_modelRef.Entity()))
        model->AddMachine(this);
    return BDC_SUCCESS;
}

OperationResult BDC_Machine::SetMachineModelRef(const BDC_ERID& erid)
{
    m_modelRef.SetERID(erid);
    StampModified();
    return BDC_SUCCESS;
}
