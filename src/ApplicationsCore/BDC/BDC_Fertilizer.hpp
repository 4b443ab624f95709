/*
 * Declares the concrete fertilizer, which extends the product interface with its own product
 * details references.
 */
#pragma once

#include "BDC/BDC_FertilizerInterface.hpp"
#include "BDC/BDC_ProductDetailsRefList.hpp"

class BDC_FertilizerType;

// Owned by its fertilizer type.
class BDC_Fertilizer : public BDC_FertilizerInterface {
public:
    // The type becomes the parent, but the constructor does not add the fertilizer to the type's
    // list; AddFertilizer does that.
    BDC_Fertilizer(const std::string& name, const BDC_ERID& erid, BDC_FertilizerType* type);
    ~BDC_Fertilizer() override;

    void CollectReferences(BDC_InclusionList* list) override;
    OperationResult ResolveReferences() override;
    OperationResult AddProductDetailsRef(const BDC_ERID& erid) override;
    OperationResult RemoveProductDetailsRef(const BDC_ERID& erid) override;
    OperationResult GetProductDetailsRefs(std::vector<BDC_EntityReference*>& list) const override;

    // "Fertilizer" inside "Products".
    OperationResult WriteXML(QBXMLWRTRElement* parent, const BDC_InclusionList* list, bool prefix);

private:
    // Held by value, so the list lives exactly as long as the fertilizer.
    BDC_ProductDetailsRefList m_productDetailsRefs;
};
