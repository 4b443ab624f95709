#pragma once

#include <memory>

#include "BDC/BDC_JobFieldDefinitionInterface.hpp"
#include "BDC/BDC_PrescriptionLayerRef.hpp"
#include "RepresentationSystem/VariableNumber.hpp"

class BDC_JobType;
class QBXMLWRTRElement;

// One field a job covers; owned by the job, which maps it by the field's ERID.
class BDC_JobFieldDefinition : public BDC_JobFieldDefinitionInterface {
public:
    BDC_JobFieldDefinition(const BDC_ERID& field, BDC_JobType* job);
    ~BDC_JobFieldDefinition() override;

    OperationResult GetFieldSequence(std::uint32_t& sequence) const override;
    OperationResult GetPlannedFieldArea(VariableNumber*& area) const override;
    OperationResult GetProcessedFieldArea(VariableNumber*& area) const override;
    OperationResult GetNotes(std::string& notes) const override;
    OperationResult GetPrescriptionLayerRef(BDC_PrescriptionLayerRef*& layer) const override;
    OperationResult SetFieldSequence(std::uint16_t sequence) override;
    OperationResult SetPlannedFieldArea(VariableNumber* area) override;
    OperationResult SetProcessedFieldArea(VariableNumber* area) override;
    OperationResult SetNotes(const std::string& notes) override;
    OperationResult SetPrescriptionLayerRef(BDC_PrescriptionLayerRef* layer) override;

    // 4 (with a console line) when the field is not in the setup data.
    OperationResult ResolveFieldReference();
    // "JobFieldDefinition" inside its job's element.
    OperationResult WriteXML(QBXMLWRTRElement* jobElement, bool prefix) const;

private:
    BDC_JobType* m_job;
    std::uint32_t m_fieldSequence = 0;
    std::unique_ptr<VariableNumber> m_plannedFieldArea;
    std::unique_ptr<VariableNumber> m_processedFieldArea;
    std::string m_notes;
    std::unique_ptr<BDC_PrescriptionLayerRef> m_prescriptionLayerRef;
};
