#pragma once

#include <vector>

#include "BDC/BDC_ProductType.hpp"

class BDC_Fertilizer;

// A fertilizer type of the root's list; owns its fertilizers.
class BDC_FertilizerType : public BDC_ProductType {
public:
    BDC_FertilizerType(const std::string& name, const BDC_ERID& erid);
    ~BDC_FertilizerType() override;

    // Appends and registers; 5 for null.
    OperationResult AddFertilizer(BDC_Fertilizer* product);
    void RemoveFertilizer(BDC_Fertilizer* product);
    const std::vector<BDC_Fertilizer*>& Products() const { return m_products; }

private:
    std::vector<BDC_Fertilizer*> m_products;
};
