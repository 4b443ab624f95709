#include "BDC/BDC_ProductDetails.hpp"

#include "BDC/BDC_SetupRoot.hpp"

BDC_ProductDetails::BDC_ProductDetails(const std::string& name, const BDC_ERID& erid)
    : BDC_ProductDetailsInterface(name, erid, nullptr)
{
}

BDC_ProductDetails::~BDC_ProductDetails()
{
    if (BDC_SetupRoot* root = BDC_SetupRoot::StaticOrNull()) {
        root->RemoveProductDetails(this);
        root->UnregisterEntity(this);
    }
}
