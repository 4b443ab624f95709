#pragma once

#include <vector>

#include "BDC/BDC_CropVarietyInterface.hpp"
#include "BDC/BDC_DefaultLot.hpp"

class BDC_SeedLot;

// A variety of one crop; it knows its crop by id, not as parent. Owns its
// seed lots.
class BDC_CropVariety : public BDC_CropVarietyInterface {
public:
    BDC_CropVariety(const std::string& name, const BDC_ERID& erid);
    // Destroys its seed lots and leaves its crop's list, also when it is
    // deleted on its own (by its ERID) rather than through its crop.
    ~BDC_CropVariety() override;

    OperationResult GetCropId(std::uint32_t& cropId) const override;
    void SetCropId(std::uint32_t cropId) { m_cropId = cropId; }

    OperationResult NewSeedLot(BDC_ERID& erid);
    // 5 for null; else appended and registered.
    OperationResult AddSeedLot(BDC_SeedLot* lot);
    // 4 unless the ERID names a seed lot of this variety.
    OperationResult DeleteSeedLot(const BDC_ERID& erid);
    // Takes the lot out of the list without destroying it.
    void RemoveSeedLot(BDC_SeedLot* lot);
    const std::vector<BDC_SeedLot*>& SeedLots() const { return m_seedLots; }

private:
    std::vector<BDC_SeedLot*> m_seedLots;
    bool m_defaultLotPresent = false;
    BDC_DefaultLot m_defaultLot;
    std::uint32_t m_cropId = 0;
};
