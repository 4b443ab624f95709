#pragma once

#include <cstdint>
#include <string>

#include "BDC/BDC_CropInputComponent.hpp"

class BDC_ProductType;

// What chemicals and fertilizers share; created under its product type.
class BDC_Product : public BDC_CropInputComponent {
public:
    BDC_Product(const std::string& name, const BDC_ERID& erid, BDC_EntityReplicationType* productType);
    ~BDC_Product() override = default;

    // The product type, then the product's brand.
    void CollectReferences(BDC_InclusionList* list) override;
    // Both references; 4 (after their texts) when either fails.
    OperationResult ResolveReferences() override;

    virtual OperationResult GetEPARegistrationNumber(std::string* number) const;
    virtual OperationResult SetEPARegistrationNumber(const std::string& number);
    // Kept in memory only.
    virtual OperationResult GetAuxiliaryERID(BDC_ERID* erid) const;
    virtual OperationResult SetAuxiliaryERID(const BDC_ERID& erid);
    virtual OperationResult GetProductTypeRef(BDC_ERID& erid) const;
    virtual OperationResult SetProductTypeRef(const BDC_ERID& erid);
    // The type registered under the reference's ERID (null when of another
    // kind); 4 after a log line when there is none.
    virtual OperationResult GetProductType(BDC_ProductType*& type) const;
    virtual OperationResult GetProductBrandRef(BDC_ERID& erid) const;
    virtual OperationResult SetProductBrandRef(const BDC_ERID& erid);
    // Null when of another kind; 4 while unresolved.
    virtual OperationResult GetProductBrand(BDC_Brand*& brand) const;
    // No stamp.
    virtual OperationResult SetRefID(std::int32_t refID);
    virtual OperationResult GetRefID(std::int32_t& refID) const;

protected:
    // The attributes chemicals and fertilizers write alike, up to
    // "epaRegistrationNumber".
    void WriteProductAttributes(QBXMLWRTRElement* element);

private:
    std::string m_epaRegistrationNumber;
    BDC_ERID m_auxiliaryERID;
    BDC_EntityReference m_productBrandRef;
    BDC_EntityReference m_productTypeRef;
    std::int32_t m_refID = -1;
};
