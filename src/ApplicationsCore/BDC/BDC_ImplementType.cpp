#include "BDC/BDC_ImplementType.hpp"

#include <new>

#include "BDC/BDC_Implement.hpp"
#include "BDC/BDC_ImplementModel.hpp"
#include "BDC/BDC_ListUtility.hpp"
#include "BDC/BDC_SetupRoot.hpp"
#include "BDC/BDC_UUID.hpp"
#include "BDC/BDC_XMLWriterUtility.hpp"

BDC_ImplementType::BDC_ImplementType(const std::string& name, const BDC_ERID& erid, BDC_EntityReplicationType* parent)
    : BDC_EquipmentType(name, erid, parent)
{
}

BDC_ImplementType::~BDC_ImplementType()
{
    BDC_DestroyAll(m_implements);
    if (BDC_SetupRoot* root = BDC_SetupRoot::StaticOrNull()) {
        root->RemoveImplementType(this);
        root->UnregisterEntity(this);
    }
}

void BDC_ImplementType::RemoveImplement(BDC_EntityReplicationType* implement)
{
    if (auto* asImplement = dynamic_cast<BDC_Implement*>(implement))
        BDC_EraseFromList(m_implements, asImplement);
}

ImplementType_E BDC_ImplementType::GetImplementTypeValue(ImplementType_E& value) const
{
    value = m_typeValue;
    return m_typeValue;
}

ImplementType_E BDC_ImplementType::SetImplementTypeValue(ImplementType_E value)
{
    m_typeValue = value;
    return m_typeValue;
}

OperationResult BDC_ImplementType::AddImplement(BDC_Implement* implement)
{
    if (implement == nullptr)
        return BDC_INVALID_ARGS;
    implement->SetParent(this);
    m_implements.push_back(implement);
    if (BDC_SetupRoot* root = BDC_SetupRoot::StaticOrNull())
        root->RegisterEntity(implement);
    return BDC_SUCCESS;
}

OperationResult BDC_ImplementType::NewImplement(const std::string& name, BDC_ERID& erid)
{
    erid = BDC_UUID().Generate().GetERID();
    auto* implement = new (std::nothrow) BDC_Implement(name, erid, this);
    if (implement == nullptr)
        return BDC_MEMORY_ALLOCATION_ERROR;
    return AddImplement(implement);
}

OperationResult BDC_ImplementType::DeleteImplement(const BDC_ERID& erid)
{
    BDC_SetupRoot* root = BDC_SetupRoot::StaticOrNull();
    auto* implement = root != nullptr ? dynamic_cast<BDC_Implement*>(root->FindEntity(erid)) : nullptr;
    if (implement == nullptr)
        return BDC_NO_DATA_FOUND;
    delete implement;
    return BDC_SUCCESS;
}

OperationResult BDC_ImplementType::GetImplement(const BDC_ERID& erid, BDC_ImplementInterface*& implement)
{
    BDC_SetupRoot* root = BDC_SetupRoot::StaticOrNull();
    BDC_ImplementInterface* found = nullptr;
    if (root == nullptr || root->GetImplement(erid, found) != BDC_SUCCESS || found->GetParent() != this)
        return BDC_NO_DATA_FOUND;
    implement = found;
    return BDC_SUCCESS;
}

OperationResult BDC_ImplementType::AddImplementModel(BDC_ImplementModel* model)
{
    if (model != nullptr &&
        std::find(m_implementModels.begin(), m_implementModels.end(), model) == m_implementModels.end())
        m_implementModels.push_back(model);
    return BDC_SUCCESS;
}

void BDC_ImplementType::RemoveImplementModel(BDC_ImplementModel* model) { BDC_EraseFromList(m_implementModels, model); }

OperationResult BDC_ImplementType::GetImplementList(std::vector<BDC_NameIDPair>& list) const
{
    BDC_AppendNames(list, m_implements);
    return BDC_SUCCESS;
}

OperationResult BDC_ImplementType::GetImplementModelList(std::vector<BDC_NameIDPair>& list) const
{
    BDC_AppendNames(list, m_implementModels);
    return BDC_SUCCESS;
}

OperationResult BDC_ImplementType::WriteXML(QBXMLWRTRElement* parent, const BDC_InclusionList* list, bool prefix)
{
    BDC_EntityElement element;
    if (!element.Open(parent, list, this, "ImplementType", prefix))
        return BDC_SUCCESS;
    WriteXMLAttributes(element.Get());
    if (m_typeValue != 0)
        element->AddUIntAttribute("refID", m_typeValue);
    element->Close();
    return BDC_SUCCESS;
}
