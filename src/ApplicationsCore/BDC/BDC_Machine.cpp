#include "BDC/BDC_Machine.hpp"

#include "BDC/BDC_InclusionList.hpp"
#include "BDC/BDC_MachineModel.hpp"
#include "BDC/BDC_MachineType.hpp"
#include "BDC/BDC_SetupRoot.hpp"
#include "BDC/BDC_XMLWriterUtility.hpp"
#include "OSWrapper/DebugPrint.hpp"

BDC_Machine::BDC_Machine(const std::string& name, const BDC_ERID& erid, BDC_MachineType* type)
    : BDC_MachineInterface(name, erid, type)
{
    if (type != nullptr) {
        m_typeRef.SetERID(type->ERID());
        m_typeRef.SetEntity(type);
    }
}

BDC_Machine::~BDC_Machine()
{
    if (BDC_SetupRoot* root = BDC_SetupRoot::StaticOrNull()) {
        root->UnregisterEntity(this);
        // Model lists are not owning: a destroyed machine leaves every one.
        for (BDC_MachineModel* model : root->MachineModels())
            model->RemoveMachine(this);
    }
    // The owner, not whatever the type reference names now: only the owner's
    // list holds this machine.
    if (BDC_EntityReplicationType* type = GetParent())
        type->RemoveMachine(this);
}

OperationResult BDC_Machine::ResolveReferences()
{
    const OperationResult typeResult = m_typeRef.Resolve();
    m_modelRef.Resolve();
    if (auto* model = dynamic_cast<BDC_MachineModel*>(m_modelRef.Entity()))
        model->AddMachine(this);
    if (typeResult != BDC_SUCCESS) {
        DebugPrintf("Invalid Setup File - MachineTypeReference failed to resolve in Machine \n");
        return BDC_NO_DATA_FOUND;
    }
    return BDC_SUCCESS;
}

void BDC_Machine::CollectReferences(BDC_InclusionList* list)
{
    if (list == nullptr)
        return;
    list->AddReference(m_typeRef);
    list->AddReference(m_modelRef);
}

OperationResult BDC_Machine::GetMachineType(BDC_MachineType*& type)
{
    BDC_EntityReplicationType* entity = m_typeRef.Entity();
    if (entity == nullptr && m_typeRef.Resolve() == BDC_SUCCESS)
        entity = m_typeRef.Entity();
    if (entity == nullptr) {
        DebugPrintf("BDC_Machine: Invalid Machine Type \n");
        return BDC_NO_DATA_FOUND;
    }
    type = dynamic_cast<BDC_MachineType*>(entity);
    return BDC_SUCCESS;
}

OperationResult BDC_Machine::GetMachineDefinition(BDC_MachineDefinition*& definition)
{
    if (!m_definitionPresent)
        return BDC_NO_DATA_FOUND;
    definition = &m_definition;
    return BDC_SUCCESS;
}

OperationResult BDC_Machine::GetMachineModel(BDC_MachineModel*& model)
{
    if (!m_modelSet)
        return BDC_NO_DATA_FOUND;
    BDC_EntityReplicationType* entity = m_modelRef.Entity();
    if (entity == nullptr) {
        DebugPrintf("BDC_Machine: Invalid Machine Model \n");
        return BDC_NO_DATA_FOUND;
    }
    model = dynamic_cast<BDC_MachineModel*>(entity);
    return BDC_SUCCESS;
}

OperationResult BDC_Machine::SetMachineModelRef(const BDC_ERID& erid)
{
    m_modelRef.SetERID(erid);
    m_modelSet = true;
    StampModified();
    return BDC_SUCCESS;
}

OperationResult BDC_Machine::GetMachineModelRef(BDC_ERID& erid) const { return m_modelRef.GetERID(erid); }

OperationResult BDC_Machine::SetMachineTypeRef(const BDC_ERID& erid)
{
    m_typeRef.SetERID(erid);
    StampModified();
    return BDC_SUCCESS;
}

OperationResult BDC_Machine::CreateMachineDefinition(BDC_MachineDefinition*& definition)
{
    m_definitionPresent = true;
    return GetMachineDefinition(definition);
}

OperationResult BDC_Machine::SetMachineDefinition(const BDC_MachineDefinition& definition)
{
    m_definition = definition;
    m_definitionPresent = true;
    return BDC_SUCCESS;
}

OperationResult BDC_Machine::WriteXML(QBXMLWRTRElement* parent, const BDC_InclusionList* list, bool prefix)
{
    BDC_EntityElement element;
    if (!element.Open(parent, list, this, "Machine", prefix))
        return BDC_SUCCESS;
    WriteXMLAttributes(element.Get());
    WriteERIDAttribute(element.Get(), "machineTypeRef", m_typeRef.ERID());
    if (m_modelSet)
        WriteERIDAttribute(element.Get(), "machineModelRef", m_modelRef.ERID());
    if (m_definitionPresent)
        WriteBlockElement(element.Get(), "MachineDefinition", m_definition, prefix);
    element->Close();
    return BDC_SUCCESS;
}
