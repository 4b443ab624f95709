#include "BDC/BDC_FertilizerType.hpp"

#include "BDC/BDC_Fertilizer.hpp"
#include "BDC/BDC_ListUtility.hpp"
#include "BDC/BDC_SetupRoot.hpp"

BDC_FertilizerType::BDC_FertilizerType(const std::string& name, const BDC_ERID& erid) : BDC_ProductType(name, erid, nullptr) {}

BDC_FertilizerType::~BDC_FertilizerType()
{
    BDC_DestroyAll(m_products);
    if (BDC_SetupRoot* root = BDC_SetupRoot::StaticOrNull()) {
        root->RemoveFertilizerType(this);
        root->UnregisterEntity(this);
    }
}

OperationResult BDC_FertilizerType::AddFertilizer(BDC_Fertilizer* product)
{
    if (product == nullptr)
        return BDC_INVALID_ARGS;
    m_products.push_back(product);
    if (BDC_SetupRoot* root = BDC_SetupRoot::StaticOrNull())
        root->RegisterEntity(product);
    return BDC_SUCCESS;
}

void BDC_FertilizerType::RemoveFertilizer(BDC_Fertilizer* product) { BDC_EraseFromList(m_products, product); }
