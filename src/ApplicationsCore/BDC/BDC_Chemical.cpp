#include "BDC/BDC_Chemical.hpp"

#include "BDC/BDC_ChemicalType.hpp"
#include "BDC/BDC_SetupRoot.hpp"

BDC_Chemical::BDC_Chemical(const std::string& name, const BDC_ERID& erid, BDC_ChemicalType* type)
    : BDC_ChemicalInterface(name, erid, type)
{
}

BDC_Chemical::~BDC_Chemical()
{
    if (BDC_SetupRoot* root = BDC_SetupRoot::StaticOrNull())
        root->UnregisterEntity(this);
    if (auto* type = dynamic_cast<BDC_ChemicalType*>(GetParent()))
        type->RemoveChemical(this);
}
