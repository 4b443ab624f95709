#pragma once

#include "BDC/BDC_EntityReference.hpp"
#include "BDC/BDC_EntityReplicationType.hpp"
#include "RepresentationSystem/VariableNumber.hpp"

class BDC_CropInputComponent;

// One component of a product mix template, owned by the template. Its ERID is
// that of the crop input component it names; it has no parent and is not
// registered with the root.
class BDC_ProductMixComponent : public BDC_EntityReplicationType {
public:
    BDC_ProductMixComponent(const BDC_ERID& cropInputComponent, const VariableNumber& solutionRate, bool carrier);
    ~BDC_ProductMixComponent() override = default;

    void CollectReferences(BDC_InclusionList* list) override;
    // 4 (after its text) when a defined component is not found.
    OperationResult ResolveReferences() override;

    OperationResult GetCropInputComponentRef(BDC_ERID& erid) const;
    // The crop input component registered under the reference's ERID; 4
    // (after a log line when nothing is registered) otherwise.
    OperationResult GetCropInputComponent(BDC_CropInputComponent*& component) const;
    // 5 for null; the ERID stays as constructed.
    OperationResult SetCropInputComponent(BDC_CropInputComponent* component, bool carrier);
    OperationResult GetSolutionRate(VariableNumber& value) const;
    OperationResult SetSolutionRate(const VariableNumber& value);
    bool IsCarrier() const { return m_carrier; }
    void SetCarrier(bool carrier) { m_carrier = carrier; }

    // "Carrier" or "ProductMixComponent" with "cropInputComponentRef" (always).
    OperationResult WriteXML(QBXMLWRTRElement* parent, bool prefix) const;

private:
    BDC_EntityReference m_cropInputComponentRef;
    VariableNumber m_solutionRate;
    bool m_carrier;
};

// The element of a mix component: "Carrier" or "ProductMixComponent", its
// "cropInputComponentRef" (left out for the undefined ERID unless always)
// and its "SolutionRate" when valid.
void BDC_WriteMixComponentElement(QBXMLWRTRElement* parent, bool prefix, bool carrier, const BDC_ERID& component,
                                  bool alwaysWriteRef, const VariableNumber& solutionRate);

// The crop input component registered under the ERID, or null after the
// given log line when nothing is registered under it.
BDC_CropInputComponent* BDC_FindCropInputComponent(const BDC_ERID& erid, const char* invalidText,
                                                   OperationResult& result);
