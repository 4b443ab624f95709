#include "BDC/BDC_ImplementType.hpp"

#include "BDC/BDC_Implement.hpp"
#include "BDC/BDC_ListUtility.hpp"
#include "BDC/BDC_SetupRoot.hpp"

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

OperationResult BDC_ImplementType::AddImplement(BDC_Implement* implement)
{
    if (implement == nullptr)
        return BDC_INVALID_ARGS;
    m_implements.push_back(implement);
    if (BDC_SetupRoot* root = BDC_SetupRoot::StaticOrNull())
        root->RegisterEntity(implement);
    return BDC_SUCCESS;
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

void BDC_ImplementType::AddImplementModel(BDC_ImplementModel* model)
{
    if (model != nullptr &&
        std::find(m_implementModels.begin(), m_implementModels.end(), model) == m_implementModels.end())
        m_implementModels.push_back(model);
}

void BDC_ImplementType::RemoveImplementModel(BDC_ImplementModel* model) { BDC_EraseFromList(m_implementModels, model); }
