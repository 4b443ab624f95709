#include "BDC/BDC_CropVariety.hpp"

#include <new>

#include "BDC/BDC_Crop.hpp"
#include "BDC/BDC_ListUtility.hpp"
#include "BDC/BDC_SeedLot.hpp"
#include "BDC/BDC_SetupRoot.hpp"
#include "BDC/BDC_UUID.hpp"

BDC_CropVariety::BDC_CropVariety(const std::string& name, const BDC_ERID& erid)
    : BDC_CropVarietyInterface(name, erid, nullptr)
{
}

OperationResult BDC_CropVariety::GetCropId(std::uint32_t& cropId) const
{
    cropId = m_cropId;
    return BDC_SUCCESS;
}

BDC_CropVariety::~BDC_CropVariety()
{
    BDC_SetupRoot* root = BDC_SetupRoot::StaticOrNull();
    while (!m_seedLots.empty()) {
        BDC_SeedLot* lot = m_seedLots.front();
        m_seedLots.erase(m_seedLots.begin());
        delete lot;
    }
    if (root != nullptr) {
        root->UnregisterEntity(this);
        if (BDC_Crop* crop = root->FindCropById(m_cropId))
            crop->RemoveVariety(this);
    }
}

OperationResult BDC_CropVariety::NewSeedLot(BDC_ERID& erid)
{
    erid = BDC_UUID().Generate().GetERID();
    auto* lot = new (std::nothrow) BDC_SeedLot(erid);
    if (lot == nullptr)
        return BDC_MEMORY_ALLOCATION_ERROR;
    return AddSeedLot(lot);
}

OperationResult BDC_CropVariety::AddSeedLot(BDC_SeedLot* lot)
{
    if (lot == nullptr)
        return BDC_INVALID_ARGS;
    m_seedLots.push_back(lot);
    lot->SetVariety(this);
    if (BDC_SetupRoot* root = BDC_SetupRoot::StaticOrNull())
        root->RegisterEntity(lot);
    return BDC_SUCCESS;
}

OperationResult BDC_CropVariety::DeleteSeedLot(const BDC_ERID& erid)
{
    BDC_SetupRoot* root = BDC_SetupRoot::StaticOrNull();
    auto* lot = root != nullptr ? dynamic_cast<BDC_SeedLot*>(root->FindEntity(erid)) : nullptr;
    // A lot of another variety stays where it is.
    if (lot == nullptr || !BDC_EraseFromList(m_seedLots, lot))
        return BDC_NO_DATA_FOUND;
    delete lot;
    return BDC_SUCCESS;
}

void BDC_CropVariety::RemoveSeedLot(BDC_SeedLot* lot) { BDC_EraseFromList(m_seedLots, lot); }
