#pragma once

#include "BDC/BDC_FertilizerInterface.hpp"

class BDC_FertilizerType;

// Owned by its fertilizer type.
class BDC_Fertilizer : public BDC_FertilizerInterface {
public:
    BDC_Fertilizer(const std::string& name, const BDC_ERID& erid, BDC_FertilizerType* type);
    ~BDC_Fertilizer() override;
};
