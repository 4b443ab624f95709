#pragma once

#include <vector>

#include "BDC/BDC_ProductType.hpp"

class BDC_Chemical;

// A chemical type of the root's list; owns its chemicals.
class BDC_ChemicalType : public BDC_ProductType {
public:
    BDC_ChemicalType(const std::string& name, const BDC_ERID& erid);
    ~BDC_ChemicalType() override;

    // Appends and registers; 5 for null.
    OperationResult AddChemical(BDC_Chemical* product);
    void RemoveChemical(BDC_Chemical* product);
    const std::vector<BDC_Chemical*>& Products() const { return m_products; }

private:
    std::vector<BDC_Chemical*> m_products;
};
