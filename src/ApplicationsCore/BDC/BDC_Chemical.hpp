#pragma once

#include "BDC/BDC_ChemicalInterface.hpp"

class BDC_ChemicalType;

// Owned by its chemical type.
class BDC_Chemical : public BDC_ChemicalInterface {
public:
    BDC_Chemical(const std::string& name, const BDC_ERID& erid, BDC_ChemicalType* type);
    ~BDC_Chemical() override;
};
