#pragma once

#include "BDC/BDC_OperationProductBase.hpp"
#include "BDC/BDC_Types.hpp"

class BDC_InclusionList;
class BDC_ProductMixTemplateInterface;
class QBXMLWRTRElement;

// An operation's own copy of a product mix template, rebuilt from the
// template on every load; only the template's ERID is written. Owns its
// components.
class BDC_OperationProductMix : public BDC_OperationProductBase {
public:
    BDC_OperationProductMix() = default;
    virtual ~BDC_OperationProductMix();

    // 4 while the template is unresolved or no template.
    OperationResult GetProductMixTemplate(BDC_ProductMixTemplateInterface*& mixTemplate) const;
    OperationResult SetProductMixTemplateERID(const BDC_ERID& erid);
    const BDC_ERID& ProductMixTemplateERID() const { return m_productMixTemplateRef.ERID(); }
    OperationResult GetSolutionRate(VariableNumber& value) const;
    OperationResult SetSolutionRate(const VariableNumber& value);
    OperationResult GetMaterialClassification(std::int32_t& classification) const;
    OperationResult SetMaterialClassification(std::int32_t classification);
    OperationResult IsLocked(bool& locked) const;
    OperationResult SetLocked(bool locked);
    // Appends a copy (the caller keeps its own); 5 for null.
    OperationResult AddComponent(const BDC_OperationProductMixComponent* component);
    // 4 without components.
    OperationResult GetComponents(std::vector<BDC_OperationProductMixComponent*>& list) const;
    // 4 without components, 2 past the end.
    OperationResult GetComponent(std::size_t index, BDC_OperationProductMixComponent*& component) const;
    OperationResult RemoveComponent(std::size_t index);
    // One component per template component, in order; 4 when the ERID names
    // no template or the template has none.
    OperationResult CopyTemplateComponents(const BDC_ERID& templateERID);
    // The template, then the components up to the first failure; 4 (after
    // the mix's text) when one fails.
    OperationResult ResolveReferences();
    void CollectReferences(BDC_InclusionList* list) const;
    // "eridRef" with the template's ERID on the given element.
    OperationResult WriteXML(QBXMLWRTRElement* element) const;
};
