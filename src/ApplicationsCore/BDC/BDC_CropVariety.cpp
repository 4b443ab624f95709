#include "BDC/BDC_CropVariety.hpp"

BDC_CropVariety::BDC_CropVariety(const std::string& name, const BDC_ERID& erid)
    : BDC_CropVarietyInterface(name, erid, nullptr)
{
}

OperationResult BDC_CropVariety::GetCropId(std::uint32_t& cropId) const
{
    cropId = m_cropId;
    return BDC_SUCCESS;
}
