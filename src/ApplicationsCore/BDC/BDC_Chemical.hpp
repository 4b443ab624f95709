/*
 * Declares the concrete chemical, which adds a restricted-use flag and product details references
 * to a product and is tied to one chemical type as its parent.
 */
#pragma once

#include "BDC/BDC_ChemicalInterface.hpp"
#include "BDC/BDC_ProductDetailsRefList.hpp"

class BDC_ChemicalType;

// Owned by its chemical type.
class BDC_Chemical : public BDC_ChemicalInterface {
public:
    // Passing the type only sets the parent. The chemical enters the type's list through
    // BDC_ChemicalType::AddChemical, which NewChemical calls after construction.
    BDC_Chemical(const std::string& name, const BDC_ERID& erid, BDC_ChemicalType* type);
    ~BDC_Chemical() override;

    void CollectReferences(BDC_InclusionList* list) override;
    OperationResult ResolveReferences() override;
    OperationResult GetRestrictedUse(bool& restrictedUse) const override;
    OperationResult SetRestrictedUse(bool restrictedUse) override;
    OperationResult AddProductDetailsRef(const BDC_ERID& erid) override;
    OperationResult RemoveProductDetailsRef(const BDC_ERID& erid) override;
    OperationResult GetProductDetailsRefs(std::vector<BDC_EntityReference*>& list) const override;

    // "Chemical" inside "Products".
    OperationResult WriteXML(QBXMLWRTRElement* parent, const BDC_InclusionList* list, bool prefix);

private:
    // Written to the XML in both states, as "true" or "false", so a reader need not assume a
    // default.
    bool m_restrictedUse = false;
    BDC_ProductDetailsRefList m_productDetailsRefs;
};
