#include "BDC/BDC_SeedLot.hpp"

#include "BDC/BDC_CropVariety.hpp"
#include "BDC/BDC_SetupRoot.hpp"

BDC_SeedLot::BDC_SeedLot(const BDC_ERID& erid) : BDC_SeedLotInterface(erid, nullptr) {}

BDC_SeedLot::~BDC_SeedLot()
{
    if (BDC_SetupRoot* root = BDC_SetupRoot::StaticOrNull())
        root->UnregisterEntity(this);
    if (m_variety != nullptr)
        m_variety->RemoveSeedLot(this);
}
