#pragma once

#include "BDC/BDC_EntityReference.hpp"
#include "RepresentationSystem/VariableNumber.hpp"

class BDC_CropInputComponent;
class BDC_InclusionList;
class QBXMLWRTRElement;

// One component of an operation's own product mix.
class BDC_OperationProductMixComponent {
public:
    BDC_OperationProductMixComponent(const BDC_ERID& cropInputComponent, const VariableNumber& solutionRate,
                                     bool carrier);
    BDC_OperationProductMixComponent(const BDC_OperationProductMixComponent& other);
    BDC_OperationProductMixComponent& operator=(const BDC_OperationProductMixComponent&) = delete;
    virtual ~BDC_OperationProductMixComponent() = default;

    void SetCropInputComponentERID(const BDC_ERID& erid, bool carrier);
    // 5 for null; the ERID stays.
    OperationResult SetCropInputComponent(BDC_CropInputComponent* component, bool carrier);
    OperationResult GetCropInputComponentERID(BDC_ERID& erid) const;
    // The crop input component registered under the ERID; 4 (after a log
    // line when nothing is registered) otherwise.
    OperationResult GetCropInputComponent(BDC_CropInputComponent*& component) const;
    OperationResult GetSolutionRate(VariableNumber& value) const;
    OperationResult SetSolutionRate(const VariableNumber& value);
    bool IsCarrier() const { return m_carrier; }
    OperationResult SetCarrier(bool carrier);
    // 4 (after its text) for a defined component the root does not know.
    OperationResult ResolveReferences();
    void CollectReferences(BDC_InclusionList* list) const;
    // The template components' element form.
    OperationResult WriteXML(QBXMLWRTRElement* parent, bool prefix) const;

private:
    BDC_EntityReference m_cropInputComponentRef;
    VariableNumber m_solutionRate;
    bool m_carrier;
};
