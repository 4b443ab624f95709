#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "BDC/BDC_EntityReplicationNamedType.hpp"
#include "BDC/BDC_NameIDPair.hpp"
#include "NRVUtilities/DateTime.hpp"

class BDC_JobFieldDefinitionInterface;
class BDC_JobNoteTypeInterface;
class BDC_JobTask;
class BDC_NonLogTimeInterface;
class VariableNumber;

class BDC_JobTypeInterface : public BDC_EntityReplicationNamedType {
public:
    using BDC_EntityReplicationNamedType::BDC_EntityReplicationNamedType;
    virtual OperationResult GetPlannedDate(DateTime& date) const = 0;
    virtual OperationResult GetStatus(std::int32_t& status) const = 0;
    virtual OperationResult GetJobSequence(std::uint32_t& sequence) const = 0;
    // 4 without any.
    virtual OperationResult GetNonLogTimeERIDs(std::vector<BDC_ERID>& list) const = 0;
    // Any non-log time of the setup data; 4 when the ERID names none.
    virtual OperationResult GetNonLogTime(const BDC_ERID& erid, BDC_NonLogTimeInterface*& nonLogTime) const = 0;
    virtual OperationResult GetJobTask(BDC_JobTask*& task) const = 0;
    virtual OperationResult GetJobFieldList(std::vector<BDC_NameIDPair>& list) const = 0;
    virtual OperationResult GetJobFieldDefinition(const BDC_ERID& field,
                                                  BDC_JobFieldDefinitionInterface*& definition) const = 0;
    virtual OperationResult HasNoPrescriptionLayerRef(bool& none) const = 0;
    // In acres (representation 11); 2 when no area was added.
    virtual OperationResult GetTotalPlannedFieldArea(VariableNumber* total) const = 0;
    virtual OperationResult GetTotalProcessedFieldArea(VariableNumber* total) const = 0;
    virtual OperationResult GetJobNote(const BDC_ERID& erid, BDC_JobNoteTypeInterface*& note) const = 0;
    virtual OperationResult GetJobNoteERIDs(std::vector<BDC_ERID>& list) const = 0;
    virtual OperationResult NewNonLogTime(BDC_ERID& erid) = 0;
    virtual OperationResult NewJobNote(BDC_ERID& erid) = 0;
    virtual OperationResult NewJobFieldDefinition(const BDC_ERID& field) = 0;
    virtual OperationResult SetStatus(std::int32_t status) = 0;
    virtual OperationResult SetPlannedDate(const DateTime& date) = 0;
    virtual OperationResult SetJobSequence(std::uint32_t sequence) = 0;
    virtual OperationResult SetJobTask(BDC_JobTask* task) = 0;
    virtual OperationResult DeleteJobFieldDefinition(const BDC_ERID& field) = 0;
    virtual OperationResult GetNotes(std::string& notes) const = 0;
};
