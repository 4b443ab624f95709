/*
 * Holds the state behind the tank fill interface by value: a flag, three numbers and one entity
 * reference. Setters change it, a separate resolving step looks up the reference, and WriteXML
 * writes the whole as one element.
 */
#pragma once

#include "BDC/BDC_EntityReference.hpp"
#include "BDC/BDC_TankFillCalculatorMixTemplateInterface.hpp"
#include "RepresentationSystem/VariableNumber.hpp"

class QBXMLWRTRElement;

// The planning values for filling a tank with one product mix; not a named
// entity.
class BDC_TankFillCalculatorMixTemplate : public BDC_TankFillCalculatorMixTemplateInterface {
public:
    explicit BDC_TankFillCalculatorMixTemplate(const BDC_ERID& erid);
    ~BDC_TankFillCalculatorMixTemplate() override;

    void CollectReferences(BDC_InclusionList* list) override;
    OperationResult ResolveReferences() override;

    OperationResult GetActive(bool& active) const override;
    OperationResult SetActive(bool active) override;
    OperationResult GetProductMixRef(BDC_ERID& erid) const override;
    OperationResult GetProductMix(BDC_ProductMixTemplateInterface*& mix) const override;
    OperationResult SetProductMixRef(const BDC_ERID& erid) override;
    OperationResult SetPlannedArea(const VariableNumber& value) override;
    OperationResult GetPlannedArea(VariableNumber& value) const override;
    OperationResult SetPlannedTargetRate(const VariableNumber& value) override;
    OperationResult GetPlannedTargetRate(VariableNumber& value) const override;
    OperationResult SetPlannedTankSize(const VariableNumber& value) override;
    OperationResult GetPlannedTankSize(VariableNumber& value) const override;

    // "TankFillCalculatorMix" inside "Products".
    OperationResult WriteXML(QBXMLWRTRElement* parent, const BDC_InclusionList* list, bool prefix);

private:
    // A template on which SetActive was not called counts as active.
    bool m_active = true;
    // No extra flag says whether a planned number is set; the number's own validity decides what
    // the getters answer.
    VariableNumber m_plannedArea;
    VariableNumber m_plannedTargetRate;
    VariableNumber m_plannedTankSize;
    // Keeps the ERID and, once resolved, leads to the entity that GetProductMix casts.
    BDC_EntityReference m_productMixRef;
};
