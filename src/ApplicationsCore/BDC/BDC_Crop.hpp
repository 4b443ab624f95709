#pragma once

#include "BDC/BDC_CropInterface.hpp"

// A crop, named by its 32-bit id; owns its varieties.
class BDC_Crop : public BDC_CropInterface {
public:
    BDC_Crop(const std::string& name, std::uint32_t id);
    ~BDC_Crop() override;

    std::uint32_t GetNumberQualifier() const override { return 0; }
    OperationResult NewVariety(const std::string& name, BDC_ERID& erid) override;
    OperationResult AddVariety(BDC_CropVariety* variety) override;
    // 4 unless the ERID names a variety of this crop.
    OperationResult DeleteVariety(const BDC_ERID& erid) override;
    OperationResult GetVarietyList(std::vector<BDC_NameIDPair>& list) override;
    // One pair per brand name; 0 when the last variety naming a known entity
    // named a brand.
    OperationResult GetVarietyBrandList(std::vector<BDC_NameIDPair>& list) override;
    OperationResult GetVarietiesOfBrand(const BDC_ERID& brand, std::vector<BDC_NameIDPair>& list) override;

    // Takes the variety out of the list without destroying it.
    void RemoveVariety(BDC_CropVariety* variety);
    const std::vector<BDC_CropVariety*>& Varieties() const { return m_varieties; }

private:
    std::vector<BDC_CropVariety*> m_varieties;
};
