#include "BDC/BDC_JobPatterns.hpp"

#include <memory>
#include <new>

#include "BDC/BDC_JobFieldDefinition.hpp"
#include "BDC/BDC_JobNoteType.hpp"
#include "BDC/BDC_JobStatus.hpp"
#include "BDC/BDC_JobType.hpp"
#include "BDC/BDC_NonLogTime.hpp"
#include "BDC/BDC_PrescriptionLayerRef.hpp"
#include "BDC/BDC_SetupRoot.hpp"
#include "BDC/BDC_XMLLoaderEntity.hpp"
#include "NRVUtilities/DateTime.hpp"
#include "QBXMLUtilities/XMLPatternNode.hpp"
#include "RepresentationSystem/VariableNumber.hpp"

namespace {

template <class T>
T* ParentOfKind(const XMLPatternNode* element, BDC_XMLLoadContext& context)
{
    return dynamic_cast<T*>(FindParentEntity(element, context.root));
}

bool ReadDate(const XMLPatternNode* element, const char* name, DateTime& date)
{
    const char* text = BDC_AttributeText(element, name);
    return text != nullptr && ParseTimeStamp(text, date);
}

// A job member with its own ERID: the ERID read and checked, the member
// built under the job, its version read. Null when it is skipped (or the
// load was abandoned for a twin ERID).
template <class Member>
BDC_Pending<Member> ReadMember(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop,
                               const char* pattern, BDC_JobType*& job)
{
    job = ParentOfKind<BDC_JobType>(element, context);
    BDC_ERID erid;
    std::string name;
    if (job == nullptr || !BDC_ReadNewIdentity(element, context, stop, pattern, erid, name))
        return nullptr;
    BDC_Pending<Member> member(new (std::nothrow) Member(erid, job));
    if (member == nullptr || !ReadVersion(element, *member))
        return nullptr;
    return member;
}

// The definition a child of "JobFieldDefinition" belongs to: the one its
// job maps to the element's "eridRef".
BDC_JobFieldDefinition* DefinitionOf(const XMLPatternNode* element, BDC_XMLLoadContext& context)
{
    const XMLPatternNode* definitionElement = element->GetParent();
    BDC_ERID field;
    if (definitionElement == nullptr || !ReadERIDRef(definitionElement, field))
        return nullptr;
    auto* job = ParentOfKind<BDC_JobType>(definitionElement, context);
    BDC_JobFieldDefinitionInterface* definition = nullptr;
    if (job == nullptr || job->GetJobFieldDefinition(field, definition) != BDC_SUCCESS)
        return nullptr;
    return dynamic_cast<BDC_JobFieldDefinition*>(definition);
}

// A number read from the element, kept whatever the reading gave.
VariableNumber* ReadNumber(const XMLPatternNode* element)
{
    auto* number = new (std::nothrow) VariableNumber();
    if (number != nullptr && ReadVariableNumber(element, *number) != 0)
        *number = VariableNumber();
    return number;
}

}  // namespace

void BDC_ReadJob(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop)
{
    BDC_Pending<BDC_JobType> job = BDC_ReadNamed<BDC_JobType>(element, context, stop, "XML_PATTERN_JOB", "Invalid Job \n");
    if (job == nullptr)
        return;
    if (const char* text = BDC_AttributeText(element, "status"))
        job->SetStatus(BDC_ParseJobStatus(text));
    std::int32_t sequence = 0;
    if (ReadIntAttribute(element, "jobSequence", sequence))
        job->SetJobSequence(static_cast<std::uint16_t>(sequence));
    DateTime planned;
    if (ReadDate(element, "plannedDate", planned))
        job->SetPlannedDate(planned);
    context.root->AddJobType(job.release());
}

void BDC_ReadJobNotes(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t*)
{
    if (auto* job = ParentOfKind<BDC_JobType>(element, context))
        job->SetNotes(element->GetText());
}

void BDC_ReadJobNote(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop)
{
    BDC_JobType* job = nullptr;
    BDC_Pending<BDC_JobNoteType> note = ReadMember<BDC_JobNoteType>(element, context, stop, "XML_PATTERN_JOB_JOBNOTE", job);
    if (note == nullptr)
        return;
    DateTime time;
    if (ReadDate(element, "timeStamp", time))
        note->SetTimeStamp(time);
    std::string content;
    if (ReadStringAttribute(element, "content", content))
        note->SetContent(content);
    job->AddJobNote(note.release());
}

void BDC_ReadJobNoteOperatorRef(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t*)
{
    auto* note = ParentOfKind<BDC_JobNoteType>(element, context);
    BDC_ERID erid;
    if (note != nullptr && ReadERIDRef(element, erid))
        note->SetOperatorERID(erid);
}

void BDC_ReadNonLogTime(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop)
{
    BDC_JobType* job = nullptr;
    BDC_Pending<BDC_NonLogTime> nonLogTime =
        ReadMember<BDC_NonLogTime>(element, context, stop, "XML_PATTERN_JOB_NONLOGTIME", job);
    if (nonLogTime == nullptr)
        return;
    if (const char* type = BDC_AttributeText(element, "timeRecordType")) {
        if (std::string(type) == "Preparation")
            nonLogTime->SetTimeRecordType(BDC_NonLogTime::kPreparation);
        else if (std::string(type) == "Travel")
            nonLogTime->SetTimeRecordType(BDC_NonLogTime::kTravel);
    }
    BDC_ERID id;
    if (BDC_ReadERIDAttribute(element, "sessionID", id) == BDC_ERIDText::Read)
        nonLogTime->SetSessionID(BDC_UUID(id));
    if (BDC_ReadERIDAttribute(element, "nrvNodeID", id) == BDC_ERIDText::Read)
        nonLogTime->SetNodeID(BDC_UUID(id));
    DateTime date;
    if (ReadDate(element, "startDate", date))
        nonLogTime->SetStartDate(date);
    if (ReadDate(element, "endDate", date))
        nonLogTime->SetEndDate(date);
    job->AddNonLogTime(nonLogTime.release());
}

void BDC_ReadNonLogTimeValue(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t*)
{
    if (auto* nonLogTime = ParentOfKind<BDC_NonLogTime>(element, context))
        nonLogTime->SetNonLogTimeValue(ReadNumber(element));
}

void BDC_ReadJobFieldDefinition(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t*)
{
    auto* job = ParentOfKind<BDC_JobType>(element, context);
    BDC_ERID field;
    if (job == nullptr || !ReadERIDRef(element, field))
        return;
    auto* definition = new (std::nothrow) BDC_JobFieldDefinition(field, job);
    if (definition == nullptr)
        return;
    if (const char* text = BDC_AttributeText(element, "status"))
        definition->SetStatus(BDC_ParseJobStatus(text));
    std::int32_t sequence = 0;
    if (ReadIntAttribute(element, "fieldSequence", sequence))
        definition->SetFieldSequence(static_cast<std::uint16_t>(sequence));
    job->AddJobFieldDefinition(definition);
}

void BDC_ReadJobFieldPlannedArea(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t*)
{
    if (BDC_JobFieldDefinition* definition = DefinitionOf(element, context))
        definition->SetPlannedFieldArea(ReadNumber(element));
}

void BDC_ReadJobFieldProcessedArea(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t*)
{
    if (BDC_JobFieldDefinition* definition = DefinitionOf(element, context))
        definition->SetProcessedFieldArea(ReadNumber(element));
}

void BDC_ReadJobFieldNotes(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t*)
{
    if (BDC_JobFieldDefinition* definition = DefinitionOf(element, context))
        definition->SetNotes(element->GetText());
}

void BDC_ReadJobFieldPrescriptionLayer(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t*)
{
    BDC_JobFieldDefinition* definition = DefinitionOf(element, context);
    BDC_ERID erid;
    if (definition == nullptr || !ReadERIDRef(element, erid))
        return;
    auto* layer = new (std::nothrow) BDC_PrescriptionLayerRef(erid);
    if (layer == nullptr)
        return;
    std::int32_t operation = 0;
    if (ReadIntAttribute(element, "operationID", operation))
        layer->SetOperationID(operation);
    std::string representation;
    if (ReadStringAttribute(element, "representation", representation))
        layer->SetRepresentation(representation);
    definition->SetPrescriptionLayerRef(layer);
}
