#include "BDC/BDC_Fertilizer.hpp"

#include "BDC/BDC_FertilizerType.hpp"
#include "BDC/BDC_SetupRoot.hpp"

BDC_Fertilizer::BDC_Fertilizer(const std::string& name, const BDC_ERID& erid, BDC_FertilizerType* type)
    : BDC_FertilizerInterface(name, erid, type)
{
}

BDC_Fertilizer::~BDC_Fertilizer()
{
    if (BDC_SetupRoot* root = BDC_SetupRoot::StaticOrNull())
        root->UnregisterEntity(this);
    if (auto* type = dynamic_cast<BDC_FertilizerType*>(GetParent()))
        type->RemoveFertilizer(this);
}
