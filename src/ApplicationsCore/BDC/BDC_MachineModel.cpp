#include "BDC/BDC_MachineModel.hpp"

#include <algorithm>

#include "BDC/BDC_ListUtility.hpp"
#include "BDC/BDC_Machine.hpp"
#include "BDC/BDC_MachineType.hpp"
#include "BDC/BDC_SetupRoot.hpp"
#include "BDC/BDC_XMLWriterUtility.hpp"

BDC_MachineModel::BDC_MachineModel(const std::string& name, const BDC_ERID& erid, BDC_EntityReplicationType* owner)
    : BDC_EntityReplicationNamedType(name, erid, owner)
{
}

BDC_MachineModel::~BDC_MachineModel()
{
    // The types' model lists are not owning: a destroyed model leaves them.
    if (BDC_SetupRoot* root = BDC_SetupRoot::StaticOrNull())
        for (BDC_MachineType* type : root->MachineTypes())
            type->RemoveMachineModel(this);
}

OperationResult BDC_MachineModel::ResolveReferences()
{
    const OperationResult result = m_typeRef.Resolve();
    if (auto* type = dynamic_cast<BDC_MachineType*>(m_typeRef.Entity()))
        type->AddMachineModel(this);
    return result;
}

OperationResult BDC_MachineModel::GetMachineDefinition(BDC_MachineDefinition*& definition)
{
    definition = m_definitionPresent ? &m_definition : nullptr;
    return m_definitionPresent ? BDC_SUCCESS : BDC_NO_DATA_FOUND;
}

OperationResult BDC_MachineModel::CreateMachineDefinition(BDC_MachineDefinition*& definition)
{
    m_definition.Reset();
    m_definitionPresent = true;
    return GetMachineDefinition(definition);
}

OperationResult BDC_MachineModel::SetMachineDefinition(const BDC_MachineDefinition& definition)
{
    m_definition = definition;
    return BDC_SUCCESS;
}

OperationResult BDC_MachineModel::GetMachineType(BDC_MachineType*& type) { return m_typeRef.ResolveAs(type); }

OperationResult BDC_MachineModel::SetMachineType(BDC_MachineType* type) { return m_typeRef.SetERIDOf(type); }

OperationResult BDC_MachineModel::SetMachineTypeRef(const BDC_ERID& erid)
{
    m_typeRef.SetERID(erid);
    StampModified();
    return BDC_SUCCESS;
}

OperationResult BDC_MachineModel::AddFunctionTypeChoice(const DefinedTypeValue& choice)
{
    if (!choice.IsValid() || choice.GetEnumerationMember() == nullptr)
        return BDC_INVALID_ARGS;
    if (!HasFunctionTypeChoice(choice))
        m_functionTypeChoices.push_back(choice);
    return BDC_SUCCESS;
}

bool BDC_MachineModel::HasFunctionTypeChoice(const DefinedTypeValue& choice) const
{
    return std::find(m_functionTypeChoices.begin(), m_functionTypeChoices.end(), choice) !=
           m_functionTypeChoices.end();
}

OperationResult BDC_MachineModel::RemoveFunctionTypeChoice(const DefinedTypeValue& choice)
{
    m_functionTypeChoices.erase(std::remove(m_functionTypeChoices.begin(), m_functionTypeChoices.end(), choice),
                                m_functionTypeChoices.end());
    return BDC_SUCCESS;
}

OperationResult BDC_MachineModel::GetFunctionTypeChoice(std::uint32_t index, DefinedTypeValue& choice) const
{
    if (index >= m_functionTypeChoices.size())
        return BDC_INVALID_ARGS;
    choice = m_functionTypeChoices[index];
    return BDC_SUCCESS;
}

OperationResult BDC_MachineModel::AddMachine(BDC_Machine* machine)
{
    if (machine != nullptr && std::find(m_machines.begin(), m_machines.end(), machine) == m_machines.end())
        m_machines.push_back(machine);
    return BDC_SUCCESS;
}

void BDC_MachineModel::RemoveMachine(BDC_Machine* machine)
{
    m_machines.erase(std::remove(m_machines.begin(), m_machines.end(), machine), m_machines.end());
}

OperationResult BDC_MachineModel::GetMachineList(std::vector<BDC_NameIDPair>& list) const
{
    BDC_AppendNames(list, m_machines);
    return BDC_SUCCESS;
}

void BDC_MachineModel::WriteXML(QBXMLWRTRElement* element, bool prefix)
{
    if (element == nullptr)
        return;
    WriteXMLAttributes(element);
    element->AddUIntAttribute("machineModelId", m_machineModelId);
    WriteERIDAttributeAlways(element, "machineTypeRef", m_typeRef.ERID());
    WriteBlockElement(element, "MachineDefinition", m_definition, prefix);
    for (const DefinedTypeValue& choice : m_functionTypeChoices)
        WriteDefinedTypeValueElement(element, "dtFunctionTypeChoice", choice, prefix);
}
