#include "BDC/BDC_Implement.hpp"

#include "BDC/BDC_ImplementModel.hpp"
#include "BDC/BDC_ImplementType.hpp"
#include "BDC/BDC_SetupRoot.hpp"
#include "OSWrapper/DebugPrint.hpp"

BDC_Implement::BDC_Implement(const std::string& name, const BDC_ERID& erid, BDC_ImplementType* type)
    : BDC_ImplementInterface(name, erid, type)
{
}

BDC_Implement::~BDC_Implement()
{
    // The model keeps a list of its implements: a destroyed one must not stay in it.
    if (auto* model = dynamic_cast<BDC_ImplementModel*>(m_modelRef.Entity()))
        model->RemoveImplement(this);
    if (BDC_SetupRoot* root = BDC_SetupRoot::StaticOrNull())
        root->UnregisterEntity(this);
    if (BDC_EntityReplicationType* type = GetParent())
        type->RemoveImplement(this);
}

OperationResult BDC_Implement::ResolveReferences()
{
    const OperationResult result = m_modelRef.Resolve();
    if (result != BDC_SUCCESS) {
        DebugPrintf("Invalid Setup File - implementModelRef failed to resolve in Implement \n");
        return result;
    }
    if (auto* model = dynamic_cast<BDC_ImplementModel*>(m_modelRef.Entity()))
        model->AddImplement(this);
    return BDC_SUCCESS;
}

OperationResult BDC_Implement::SetImplementModelRef(const BDC_ERID& erid)
{
    m_modelRef.SetERID(erid);
    StampModified();
    return BDC_SUCCESS;
}
