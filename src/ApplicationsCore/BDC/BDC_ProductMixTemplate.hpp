#pragma once

#include <vector>

#include "BDC/BDC_ProductMixTemplateInterface.hpp"
#include "RepresentationSystem/VariableNumber.hpp"

class BDC_InclusionList;
class QBXMLWRTRElement;

// A saved tank mix: a carrier and ingredients with their solution rates.
// Owns its components.
class BDC_ProductMixTemplate : public BDC_ProductMixTemplateInterface {
public:
    BDC_ProductMixTemplate(const std::string& name, const BDC_ERID& erid);
    ~BDC_ProductMixTemplate() override;

    void CollectReferences(BDC_InclusionList* list) override;
    // Every component, also after one failed; 4 when any did.
    OperationResult ResolveReferences() override;

    // 5 for null; else the template owns it.
    OperationResult AddComponent(BDC_ProductMixComponent* component) override;
    // 4 when empty, 2 past the end; else the component is destroyed.
    OperationResult RemoveComponent(std::size_t index) override;
    OperationResult GetComponents(std::vector<BDC_ProductMixComponent*>& list) const override;
    OperationResult GetComponent(std::size_t index, BDC_ProductMixComponent*& component) const override;
    OperationResult GetSolutionRate(VariableNumber& value) const override;
    OperationResult SetSolutionRate(const VariableNumber& value) override;
    OperationResult GetMaterialClassification(std::int32_t& classification) const override;
    OperationResult SetMaterialClassification(std::int32_t classification) override;
    OperationResult GetLocked(bool& locked) const override;
    OperationResult SetLocked(bool locked) override;
    const std::vector<BDC_ProductMixComponent*>& Components() const { return m_components; }

    // "ProductMix" inside "Products".
    OperationResult WriteXML(QBXMLWRTRElement* parent, const BDC_InclusionList* list, bool prefix);

private:
    std::vector<BDC_ProductMixComponent*> m_components;
    std::int32_t m_materialClassification = 1;
    VariableNumber m_solutionRate;
    bool m_locked = false;
};
