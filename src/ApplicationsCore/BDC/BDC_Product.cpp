#include "BDC/BDC_Product.hpp"

BDC_Product::BDC_Product(const std::string& name, const BDC_ERID& erid, BDC_EntityReplicationType* productType)
    : BDC_CropInputComponent(name, erid, productType)
{
    if (productType != nullptr) {
        m_productTypeRef.SetERID(productType->ERID());
        m_productTypeRef.SetEntity(productType);
    }
}
