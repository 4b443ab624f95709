#pragma once

#include <cstdint>

#include "BDC/BDC_CropInputComponent.hpp"

class BDC_CropVarietyInterface : public BDC_CropInputComponent {
public:
    using BDC_CropInputComponent::BDC_CropInputComponent;
    virtual OperationResult GetCropId(std::uint32_t& cropId) const = 0;
};
