#pragma once

#include "BDC/BDC_CropInputComponent.hpp"

// What chemicals and fertilizers share; created under its product type.
class BDC_Product : public BDC_CropInputComponent {
public:
    BDC_Product(const std::string& name, const BDC_ERID& erid, BDC_EntityReplicationType* productType);
    ~BDC_Product() override = default;

    const BDC_EntityReference& ProductTypeRef() const { return m_productTypeRef; }

private:
    BDC_EntityReference m_productTypeRef;
};
