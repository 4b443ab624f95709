#pragma once

#include <map>
#include <vector>

#include "BDC/BDC_JobTypeInterface.hpp"

class BDC_JobFieldDefinition;
class BDC_JobNoteType;
class BDC_JobTask;
class BDC_NonLogTime;

// A job: a piece of work recorded with its own running number. Owns its job
// task, non-log times, job notes and job field definitions.
class BDC_JobType : public BDC_JobTypeInterface {
public:
    static constexpr std::int32_t kStatusPlanned = 1;

    BDC_JobType(const std::string& name, const BDC_ERID& erid);
    ~BDC_JobType() override;

    OperationResult GetStatus(std::int32_t& status) const override;
    OperationResult SetStatus(std::int32_t status) override;
    OperationResult GetJobSequence(std::uint32_t& sequence) const override;
    OperationResult SetJobSequence(std::uint32_t sequence) override;
    void CollectReferences(BDC_InclusionList* list) override;
    OperationResult ResolveReferences() override;

    OperationResult NewNonLogTime(BDC_ERID& erid);
    OperationResult NewJobNote(BDC_ERID& erid);
    // 5 for null; else appended and registered.
    OperationResult AddNonLogTime(BDC_NonLogTime* nonLogTime);
    OperationResult AddJobNote(BDC_JobNoteType* note);
    // 5 for null; a field already mapped keeps its first definition.
    OperationResult AddJobFieldDefinition(BDC_JobFieldDefinition* definition);
    // Destroys the task held before, registers the new one.
    OperationResult SetJobTask(BDC_JobTask* task);
    OperationResult GetJobTask(BDC_JobTask*& task) const;
    void RemoveNonLogTime(BDC_NonLogTime* nonLogTime);
    void RemoveJobNote(BDC_JobNoteType* note);
    void RemoveJobFieldDefinition(BDC_JobFieldDefinition* definition);
    // Drops the job task without destroying it (it is being destroyed).
    void ForgetJobTask(BDC_JobTask* task);
    const std::vector<BDC_NonLogTime*>& NonLogTimes() const { return m_nonLogTimes; }
    const std::vector<BDC_JobNoteType*>& JobNotes() const { return m_jobNotes; }
    const std::vector<BDC_JobFieldDefinition*>& JobFieldDefinitions() const { return m_jobFieldDefinitions; }

private:
    std::int32_t m_status = 0;
    std::uint32_t m_jobSequence = 0;
    BDC_JobTask* m_jobTask = nullptr;
    std::vector<BDC_NonLogTime*> m_nonLogTimes;
    std::vector<BDC_JobFieldDefinition*> m_jobFieldDefinitions;
    std::map<BDC_ERID, BDC_JobFieldDefinition*> m_fieldMap;
    std::vector<BDC_JobNoteType*> m_jobNotes;
};
