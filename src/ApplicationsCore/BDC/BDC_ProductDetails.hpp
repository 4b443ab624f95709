#pragma once

#include "BDC/BDC_ProductDetailsInterface.hpp"

// Further facts about a product, in the root's list.
class BDC_ProductDetails : public BDC_ProductDetailsInterface {
public:
    BDC_ProductDetails(const std::string& name, const BDC_ERID& erid);
    ~BDC_ProductDetails() override;
};
