#pragma once

#include <map>
#include <vector>

#include "BDC/BDC_JobTypeInterface.hpp"

class BDC_JobFieldDefinition;
class BDC_JobNoteType;
class BDC_JobTask;
class BDC_NonLogTime;
class QBXMLWRTRElement;

// A job: a piece of work recorded with its own running number. Owns its job
// task, non-log times, job notes and job field definitions.
class BDC_JobType : public BDC_JobTypeInterface {
public:
    static constexpr std::int32_t kStatusPlanned = 1;

    BDC_JobType(const std::string& name, const BDC_ERID& erid);
    ~BDC_JobType() override;

    OperationResult GetPlannedDate(DateTime& date) const override;
    OperationResult GetStatus(std::int32_t& status) const override;
    OperationResult SetStatus(std::int32_t status) override;
    OperationResult GetJobSequence(std::uint32_t& sequence) const override;
    // Cut to 16 bits.
    OperationResult SetJobSequence(std::uint32_t sequence) override;
    void CollectReferences(BDC_InclusionList* list) override;
    OperationResult ResolveReferences() override;
    OperationResult GetNonLogTimeERIDs(std::vector<BDC_ERID>& list) const override;
    OperationResult GetNonLogTime(const BDC_ERID& erid, BDC_NonLogTimeInterface*& nonLogTime) const override;
    OperationResult GetJobFieldList(std::vector<BDC_NameIDPair>& list) const override;
    OperationResult GetJobFieldDefinition(const BDC_ERID& field,
                                          BDC_JobFieldDefinitionInterface*& definition) const override;
    OperationResult HasNoPrescriptionLayerRef(bool& none) const override;
    OperationResult GetTotalPlannedFieldArea(VariableNumber* total) const override;
    OperationResult GetTotalProcessedFieldArea(VariableNumber* total) const override;
    OperationResult GetJobNote(const BDC_ERID& erid, BDC_JobNoteTypeInterface*& note) const override;
    OperationResult GetJobNoteERIDs(std::vector<BDC_ERID>& list) const override;
    OperationResult NewNonLogTime(BDC_ERID& erid) override;
    OperationResult NewJobNote(BDC_ERID& erid) override;
    OperationResult NewJobFieldDefinition(const BDC_ERID& field) override;
    OperationResult SetPlannedDate(const DateTime& date) override;
    OperationResult DeleteJobFieldDefinition(const BDC_ERID& field) override;
    OperationResult GetNotes(std::string& notes) const override;
    OperationResult SetNotes(const std::string& notes);
    // 5 for null; else appended and registered.
    OperationResult AddNonLogTime(BDC_NonLogTime* nonLogTime);
    OperationResult AddJobNote(BDC_JobNoteType* note);
    // 5 for null; a field already mapped keeps its first definition.
    OperationResult AddJobFieldDefinition(BDC_JobFieldDefinition* definition);
    // Destroys the task held before, registers the new one.
    OperationResult SetJobTask(BDC_JobTask* task) override;
    OperationResult GetJobTask(BDC_JobTask*& task) const override;
    void RemoveNonLogTime(BDC_NonLogTime* nonLogTime);
    void RemoveJobNote(BDC_JobNoteType* note);
    void RemoveJobFieldDefinition(BDC_JobFieldDefinition* definition);
    // Drops the job task without destroying it (it is being destroyed).
    void ForgetJobTask(BDC_JobTask* task);
    const std::vector<BDC_NonLogTime*>& NonLogTimes() const { return m_nonLogTimes; }
    const std::vector<BDC_JobNoteType*>& JobNotes() const { return m_jobNotes; }
    const std::vector<BDC_JobFieldDefinition*>& JobFieldDefinitions() const { return m_jobFieldDefinitions; }

    // "Job" below "Setup".
    OperationResult WriteXML(QBXMLWRTRElement* setup, const BDC_InclusionList* list, bool prefix);

private:
    OperationResult TotalArea(VariableNumber* total,
                              OperationResult (BDC_JobFieldDefinition::*get)(VariableNumber*&) const) const;

    DateTime m_plannedDate;
    std::string m_notes;
    std::int32_t m_status = 0;
    std::uint32_t m_jobSequence = 0;
    BDC_JobTask* m_jobTask = nullptr;
    std::vector<BDC_NonLogTime*> m_nonLogTimes;
    std::vector<BDC_JobFieldDefinition*> m_jobFieldDefinitions;
    std::map<BDC_ERID, BDC_JobFieldDefinition*> m_fieldMap;
    std::vector<BDC_JobNoteType*> m_jobNotes;
};
