#pragma once

#include <vector>

#include "BDC/BDC_NameIDPair.hpp"
#include "BDC/BDC_NamedStateType.hpp"

class BDC_CropVariety;

class BDC_CropInterface : public BDC_NamedStateType {
public:
    using BDC_NamedStateType::BDC_NamedStateType;
    virtual OperationResult NewVariety(const std::string& name, BDC_ERID& erid) = 0;
    virtual OperationResult AddVariety(BDC_CropVariety* variety) = 0;
    virtual OperationResult DeleteVariety(const BDC_ERID& erid) = 0;
    virtual OperationResult GetVarietyList(std::vector<BDC_NameIDPair>& list) = 0;
    virtual OperationResult GetVarietyBrandList(std::vector<BDC_NameIDPair>& list) = 0;
    virtual OperationResult GetVarietiesOfBrand(const BDC_ERID& brand, std::vector<BDC_NameIDPair>& list) = 0;
};
