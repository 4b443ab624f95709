#include "BDC/BDC_ChemicalType.hpp"

#include "BDC/BDC_Chemical.hpp"
#include "BDC/BDC_ListUtility.hpp"
#include "BDC/BDC_SetupRoot.hpp"

BDC_ChemicalType::BDC_ChemicalType(const std::string& name, const BDC_ERID& erid) : BDC_ProductType(name, erid, nullptr) {}

BDC_ChemicalType::~BDC_ChemicalType()
{
    BDC_DestroyAll(m_products);
    if (BDC_SetupRoot* root = BDC_SetupRoot::StaticOrNull()) {
        root->RemoveChemicalType(this);
        root->UnregisterEntity(this);
    }
}

OperationResult BDC_ChemicalType::AddChemical(BDC_Chemical* product)
{
    if (product == nullptr)
        return BDC_INVALID_ARGS;
    m_products.push_back(product);
    if (BDC_SetupRoot* root = BDC_SetupRoot::StaticOrNull())
        root->RegisterEntity(product);
    return BDC_SUCCESS;
}

void BDC_ChemicalType::RemoveChemical(BDC_Chemical* product) { BDC_EraseFromList(m_products, product); }
