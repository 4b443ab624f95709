/*
 * Stores one non-log period of a job and writes it as an XML element. Each setter stores its
 * value, stamps the entity as modified and reports success. The getters copy their value out,
 * except for the number, which is lent as a pointer. The destructor takes the period out of the
 * setup root and out of its job.
 */
#include "BDC/BDC_NonLogTime.hpp"

#include "BDC/BDC_JobType.hpp"
#include "BDC/BDC_SetupRoot.hpp"
#include "BDC/BDC_XMLWriterUtility.hpp"
#include "QBXMLUtilities/QBXMLWRTRElement.hpp"

BDC_NonLogTime::BDC_NonLogTime(const BDC_ERID& erid, BDC_JobType* job) : BDC_NonLogTimeInterface(erid, job) {}

BDC_NonLogTime::~BDC_NonLogTime()
{
    if (BDC_SetupRoot* root = BDC_SetupRoot::StaticOrNull())
        root->UnregisterEntity(this);
    // The cast gives null for a missing parent or one that is no job, and the step is then
    // skipped.
    if (auto* job = dynamic_cast<BDC_JobType*>(GetParent()))
        job->RemoveNonLogTime(this);
}

OperationResult BDC_NonLogTime::GetTimeRecordType(std::int32_t& type) const
{
    type = m_timeRecordType;
    return BDC_SUCCESS;
}

OperationResult BDC_NonLogTime::GetSessionID(BDC_UUID& id) const
{
    id = m_sessionID;
    return BDC_SUCCESS;
}

OperationResult BDC_NonLogTime::GetNodeID(BDC_UUID& id) const
{
    id = m_nodeID;
    return BDC_SUCCESS;
}

OperationResult BDC_NonLogTime::GetStartDate(DateTime& date) const
{
    date = m_startDate;
    return BDC_SUCCESS;
}

OperationResult BDC_NonLogTime::GetEndDate(DateTime& date) const
{
    date = m_endDate;
    return BDC_SUCCESS;
}

OperationResult BDC_NonLogTime::GetNonLogTimeValue(VariableNumber*& value) const
{
    // The pointer stays owned by the period and is good only until the next replacing
    // SetNonLogTimeValue or the period's end.
    value = m_value.get();
    return value != nullptr ? BDC_SUCCESS : BDC_NO_DATA_FOUND;
}

OperationResult BDC_NonLogTime::SetTimeRecordType(std::int32_t type)
{
    m_timeRecordType = type;
    StampModified();
    return BDC_SUCCESS;
}

OperationResult BDC_NonLogTime::SetSessionID(const BDC_UUID& id)
{
    m_sessionID = id;
    StampModified();
    return BDC_SUCCESS;
}

OperationResult BDC_NonLogTime::SetNodeID(const BDC_UUID& id)
{
    m_nodeID = id;
    StampModified();
    return BDC_SUCCESS;
}

OperationResult BDC_NonLogTime::SetStartDate(const DateTime& date)
{
    m_startDate = date;
    StampModified();
    return BDC_SUCCESS;
}

OperationResult BDC_NonLogTime::SetEndDate(const DateTime& date)
{
    m_endDate = date;
    StampModified();
    return BDC_SUCCESS;
}

OperationResult BDC_NonLogTime::SetNonLogTimeValue(VariableNumber* value)
{
    // Resetting a unique_ptr to the pointer it already holds would delete the number and keep its
    // dead address, hence the test. Null drops the number held.
    if (value != m_value.get())
        m_value.reset(value);
    StampModified();
    return BDC_SUCCESS;
}

OperationResult BDC_NonLogTime::WriteXML(QBXMLWRTRElement* jobElement, const BDC_InclusionList* list, bool prefix)
{
    BDC_EntityElement element;
    // A period whose element is not opened counts as success, so the caller goes on with the next
    // one.
    if (!element.Open(jobElement, list, this, "NonLogTime", prefix))
        return BDC_SUCCESS;
    WriteXMLAttributes(element.Get());
    // Type 1 gives "Preparation" and 2 gives "Travel"; every other number, the initial 0 included,
    // gives an empty text.
    const char* type = m_timeRecordType == kPreparation ? "Preparation" : m_timeRecordType == kTravel ? "Travel" : "";
    element->AddAttribute("timeRecordType", type);
    WriteERIDAttribute(element.Get(), "sessionID", m_sessionID.GetERID());
    WriteERIDAttribute(element.Get(), "nrvNodeID", m_nodeID.GetERID());
    WriteTimeStampAttribute(element.Get(), "startDate", m_startDate);
    WriteTimeStampAttribute(element.Get(), "endDate", m_endDate);
    if (m_value != nullptr)
        WriteVariableNumberElement(element.Get(), "vrNonLogTime", *m_value, prefix);
    element->Close();
    return BDC_SUCCESS;
}
