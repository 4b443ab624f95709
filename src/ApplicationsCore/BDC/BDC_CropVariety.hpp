#pragma once

#include "BDC/BDC_CropVarietyInterface.hpp"

// A variety of one crop; it knows its crop by id, not as parent.
class BDC_CropVariety : public BDC_CropVarietyInterface {
public:
    BDC_CropVariety(const std::string& name, const BDC_ERID& erid);
    ~BDC_CropVariety() override = default;

    OperationResult GetCropId(std::uint32_t& cropId) const override;
    void SetCropId(std::uint32_t cropId) { m_cropId = cropId; }

private:
    std::uint32_t m_cropId = 0;
};
