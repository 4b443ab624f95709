#include "BDC/BDC_MachineType.hpp"

#include <new>

#include "BDC/BDC_InclusionList.hpp"
#include "BDC/BDC_ListUtility.hpp"
#include "BDC/BDC_Machine.hpp"
#include "BDC/BDC_MachineModel.hpp"
#include "BDC/BDC_SetupRoot.hpp"
#include "BDC/BDC_UUID.hpp"
#include "BDC/BDC_XMLWriterUtility.hpp"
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
    bool failed = false;
    for (BDC_EntityReference* reference : m_implementTypeRefs)
        if (reference->Resolve() != BDC_SUCCESS)
            failed = true;
    if (!failed)
        return BDC_SUCCESS;
    DebugPrintf("Invalid Setup File - imlementTypeReference failed to resolve in MachineType \n");
    return BDC_NO_DATA_FOUND;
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

MachineType_E BDC_MachineType::GetMachineTypeValue(MachineType_E& value) const
{
    value = m_typeValue;
    return m_typeValue;
}

MachineType_E BDC_MachineType::SetMachineTypeValue(MachineType_E value)
{
    m_typeValue = value;
    return m_typeValue;
}

OperationResult BDC_MachineType::AddMachine(BDC_Machine* machine)
{
    if (machine == nullptr)
        return BDC_INVALID_ARGS;
    machine->SetParent(this);
    m_machines.push_back(machine);
    if (BDC_SetupRoot* root = BDC_SetupRoot::StaticOrNull()) {
        root->AddToMachineList(machine);
        root->RegisterEntity(machine);
    }
    return BDC_SUCCESS;
}

OperationResult BDC_MachineType::NewMachine(const std::string& name, BDC_ERID& erid)
{
    erid = BDC_UUID().Generate().GetERID();
    auto* machine = new (std::nothrow) BDC_Machine(name, erid, this);
    if (machine == nullptr)
        return BDC_MEMORY_ALLOCATION_ERROR;
    return AddMachine(machine);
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

OperationResult BDC_MachineType::AddMachineModel(BDC_MachineModel* model)
{
    if (model != nullptr && std::find(m_machineModels.begin(), m_machineModels.end(), model) == m_machineModels.end())
        m_machineModels.push_back(model);
    return BDC_SUCCESS;
}

void BDC_MachineType::RemoveMachineModel(BDC_MachineModel* model) { BDC_EraseFromList(m_machineModels, model); }

OperationResult BDC_MachineType::AddImplementTypeRef(const BDC_ERID& implementTypeERID)
{
    for (const BDC_EntityReference* reference : m_implementTypeRefs)
        if (reference->ERID() == implementTypeERID)
            return BDC_WRITE_ERROR;
    auto* reference = new (std::nothrow) BDC_EntityReference;
    if (reference == nullptr)
        return BDC_MEMORY_ALLOCATION_ERROR;
    reference->SetERID(implementTypeERID);
    m_implementTypeRefs.push_back(reference);
    return BDC_SUCCESS;
}

OperationResult BDC_MachineType::GetImplementTypeList(std::vector<BDC_NameIDPair>& list) const
{
    if (m_implementTypeRefs.empty())
        return BDC_NO_DATA_FOUND;
    OperationResult result = BDC_NO_DATA_FOUND;
    for (const BDC_EntityReference* reference : m_implementTypeRefs) {
        BDC_EntityReplicationType* entity = nullptr;
        result = reference->GetEntity(entity);
        if (auto* named = dynamic_cast<BDC_EntityReplicationNamedType*>(entity))
            list.emplace_back(named->Name(), named->ERID());
    }
    return result;
}

OperationResult BDC_MachineType::GetMachineList(std::vector<BDC_NameIDPair>& list) const
{
    BDC_AppendNames(list, m_machines);
    return BDC_SUCCESS;
}

OperationResult BDC_MachineType::GetMachineModelList(std::vector<BDC_NameIDPair>& list) const
{
    BDC_AppendNames(list, m_machineModels);
    return BDC_SUCCESS;
}

OperationResult BDC_MachineType::WriteXML(QBXMLWRTRElement* parent, const BDC_InclusionList* list, bool prefix)
{
    BDC_EntityElement element;
    if (!element.Open(parent, list, this, "MachineType", prefix))
        return BDC_SUCCESS;
    WriteXMLAttributes(element.Get());
    if (m_typeValue != 0)
        element->AddUIntAttribute("refID", m_typeValue);
    for (const BDC_EntityReference* reference : m_implementTypeRefs)
        if (list == nullptr || list->Contains(reference->ERID()))
            WriteERIDRefElement(element.Get(), "ImplementTypeRef", reference->ERID(), prefix);
    element->Close();
    return BDC_SUCCESS;
}
