/*
 * Declares the concrete non-log period: two dates, two ids, a record type and an optional number.
 * Callers reach the values through the interface's methods, while the job's writer calls WriteXML,
 * which is declared only here.
 */
#pragma once

#include <memory>

#include "BDC/BDC_NonLogTimeInterface.hpp"
#include "RepresentationSystem/VariableNumber.hpp"

class BDC_JobType;
class QBXMLWRTRElement;

// A period of a job that is not logged as field work; owned by the job.
class BDC_NonLogTime : public BDC_NonLogTimeInterface {
public:
    // The two record types that WriteXML has a word for; SetTimeRecordType stores any number as
    // given.
    static constexpr std::int32_t kPreparation = 1;
    static constexpr std::int32_t kTravel = 2;

    // The job is passed on as the parent, which the destructor asks for to reach the job again.
    BDC_NonLogTime(const BDC_ERID& erid, BDC_JobType* job);
    ~BDC_NonLogTime() override;

    OperationResult GetTimeRecordType(std::int32_t& type) const override;
    OperationResult GetSessionID(BDC_UUID& id) const override;
    OperationResult GetNodeID(BDC_UUID& id) const override;
    OperationResult GetStartDate(DateTime& date) const override;
    OperationResult GetEndDate(DateTime& date) const override;
    OperationResult GetNonLogTimeValue(VariableNumber*& value) const override;
    OperationResult SetTimeRecordType(std::int32_t type) override;
    OperationResult SetSessionID(const BDC_UUID& id) override;
    OperationResult SetNodeID(const BDC_UUID& id) override;
    OperationResult SetStartDate(const DateTime& date) override;
    OperationResult SetEndDate(const DateTime& date) override;
    OperationResult SetNonLogTimeValue(VariableNumber* value) override;

    // "NonLogTime" inside its job's element.
    OperationResult WriteXML(QBXMLWRTRElement* jobElement, const BDC_InclusionList* list, bool prefix);

private:
    DateTime m_startDate;
    DateTime m_endDate;
    BDC_UUID m_nodeID{BDC_ERID()};
    BDC_UUID m_sessionID{BDC_ERID()};
    // Neither preparation nor travel until a type is set.
    std::int32_t m_timeRecordType = 0;
    // Optional: while null, WriteXML leaves out "vrNonLogTime".
    std::unique_ptr<VariableNumber> m_value;
};
