#pragma once

#include <vector>

#include "BDC/BDC_Product.hpp"

class BDC_ChemicalInterface : public BDC_Product {
public:
    using BDC_Product::BDC_Product;
    virtual OperationResult GetRestrictedUse(bool& restrictedUse) const = 0;
    virtual OperationResult SetRestrictedUse(bool restrictedUse) = 0;
    // 6 when 25 are held (nothing changes); else appended and stamped.
    virtual OperationResult AddProductDetailsRef(const BDC_ERID& erid) = 0;
    // The first with the ERID; 4 when none.
    virtual OperationResult RemoveProductDetailsRef(const BDC_ERID& erid) = 0;
    // 4 when none; the references stay the product's.
    virtual OperationResult GetProductDetailsRefs(std::vector<BDC_EntityReference*>& list) const = 0;
};
