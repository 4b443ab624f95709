#pragma once

#include "BDC/BDC_EntityReference.hpp"
#include "BDC/BDC_JobNoteTypeInterface.hpp"

class BDC_JobType;
class QBXMLWRTRElement;

// A time-stamped note of a job; owned by the job.
class BDC_JobNoteType : public BDC_JobNoteTypeInterface {
public:
    BDC_JobNoteType(const BDC_ERID& erid, BDC_JobType* job);
    ~BDC_JobNoteType() override;

    void CollectReferences(BDC_InclusionList* list) override;
    OperationResult ResolveReferences() override;
    OperationResult GetTimeStamp(DateTime& time) const override;
    OperationResult GetContent(std::string& content) const override;
    OperationResult GetOperatorERID(BDC_ERID& erid) const override;
    OperationResult GetOperator(BDC_OperatorInterface*& anOperator) const override;
    // Each stamps.
    OperationResult SetTimeStamp(const DateTime& time);
    OperationResult SetOperatorERID(const BDC_ERID& erid);
    OperationResult SetContent(const std::string& content);

    // "JobNote" inside its job's element.
    OperationResult WriteXML(QBXMLWRTRElement* jobElement, const BDC_InclusionList* list, bool prefix);

private:
    DateTime m_timeStamp;
    std::string m_content;
    BDC_EntityReference m_operatorRef;
};
