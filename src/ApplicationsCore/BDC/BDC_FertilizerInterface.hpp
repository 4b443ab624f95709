/*
 * Gives fertilizers an interface type of their own, with nothing added to BDC_Product.
 */
#pragma once

#include "BDC/BDC_Product.hpp"

class BDC_FertilizerInterface : public BDC_Product {
public:
    using BDC_Product::BDC_Product;
};
