#include "BDC/BDC_JobType.hpp"

#include <algorithm>
#include <memory>
#include <new>
#include <string>

#include "BDC/BDC_Field.hpp"
#include "BDC/BDC_Globals.hpp"
#include "BDC/BDC_InclusionList.hpp"
#include "BDC/BDC_JobFieldDefinition.hpp"
#include "BDC/BDC_JobNoteType.hpp"
#include "BDC/BDC_JobStatus.hpp"
#include "BDC/BDC_JobTask.hpp"
#include "BDC/BDC_ListUtility.hpp"
#include "BDC/BDC_NonLogTime.hpp"
#include "BDC/BDC_SetupRoot.hpp"
#include "BDC/BDC_UUID.hpp"
#include "BDC/BDC_XMLWriterUtility.hpp"
#include "QBXMLUtilities/QBXMLWRTRElement.hpp"

namespace {

// Areas are totalled in acres, the representation of equipment areas.
constexpr std::uint32_t kAcresRepresentation = 11;

}  // namespace

BDC_JobType::BDC_JobType(const std::string& name, const BDC_ERID& erid)
    : BDC_JobTypeInterface(name, erid, nullptr)
{
}

BDC_JobType::~BDC_JobType()
{
    BDC_DestroyAll(m_nonLogTimes);
    BDC_DestroyAll(m_jobFieldDefinitions);
    m_fieldMap.clear();
    BDC_DestroyAll(m_jobNotes);
    BDC_JobTask* task = m_jobTask;
    m_jobTask = nullptr;
    delete task;
    if (BDC_SetupRoot* root = BDC_SetupRoot::StaticOrNull()) {
        root->RemoveJobType(this);
        root->UnregisterEntity(this);
    }
}

OperationResult BDC_JobType::GetStatus(std::int32_t& status) const
{
    status = m_status;
    return BDC_SUCCESS;
}

OperationResult BDC_JobType::SetStatus(std::int32_t status)
{
    m_status = status;
    StampModified();
    return BDC_SUCCESS;
}

OperationResult BDC_JobType::GetJobSequence(std::uint32_t& sequence) const
{
    sequence = m_jobSequence;
    return BDC_SUCCESS;
}

OperationResult BDC_JobType::SetJobSequence(std::uint32_t sequence)
{
    m_jobSequence = sequence & 0xFFFF;
    StampModified();
    return BDC_SUCCESS;
}

void BDC_JobType::CollectReferences(BDC_InclusionList* list)
{
    if (list == nullptr)
        return;
    if (m_jobTask != nullptr)
        m_jobTask->CollectReferences(list);
    for (BDC_JobFieldDefinition* definition : m_jobFieldDefinitions)
        list->AddReference(*definition);
}

OperationResult BDC_JobType::ResolveReferences()
{
    if (m_jobTask != nullptr)
        m_jobTask->ResolveReferences();
    for (BDC_JobFieldDefinition* definition : m_jobFieldDefinitions)
        definition->ResolveFieldReference();
    return BDC_SUCCESS;
}

OperationResult BDC_JobType::NewNonLogTime(BDC_ERID& erid)
{
    erid = BDC_UUID().Generate().GetERID();
    auto* nonLogTime = new (std::nothrow) BDC_NonLogTime(erid, this);
    if (nonLogTime == nullptr)
        return BDC_MEMORY_ALLOCATION_ERROR;
    return AddNonLogTime(nonLogTime);
}

OperationResult BDC_JobType::NewJobNote(BDC_ERID& erid)
{
    erid = BDC_UUID().Generate().GetERID();
    auto* note = new (std::nothrow) BDC_JobNoteType(erid, this);
    if (note == nullptr)
        return BDC_MEMORY_ALLOCATION_ERROR;
    return AddJobNote(note);
}

OperationResult BDC_JobType::AddNonLogTime(BDC_NonLogTime* nonLogTime)
{
    if (nonLogTime == nullptr)
        return BDC_INVALID_ARGS;
    m_nonLogTimes.push_back(nonLogTime);
    if (BDC_SetupRoot* root = BDC_SetupRoot::StaticOrNull())
        root->RegisterEntity(nonLogTime);
    StampModified();
    return BDC_SUCCESS;
}

OperationResult BDC_JobType::AddJobNote(BDC_JobNoteType* note)
{
    if (note == nullptr)
        return BDC_INVALID_ARGS;
    m_jobNotes.push_back(note);
    if (BDC_SetupRoot* root = BDC_SetupRoot::StaticOrNull())
        root->RegisterEntity(note);
    StampModified();
    return BDC_SUCCESS;
}

OperationResult BDC_JobType::AddJobFieldDefinition(BDC_JobFieldDefinition* definition)
{
    if (definition == nullptr)
        return BDC_INVALID_ARGS;
    m_jobFieldDefinitions.push_back(definition);
    m_fieldMap.emplace(definition->ERID(), definition);
    if (!SetupLoadInProgress.load()) {
        StampModified();
        definition->ResolveFieldReference();
    }
    return BDC_SUCCESS;
}

OperationResult BDC_JobType::SetJobTask(BDC_JobTask* task)
{
    BDC_JobTask* previous = m_jobTask;
    m_jobTask = task;
    if (previous != task)
        delete previous;
    if (task != nullptr)
        if (BDC_SetupRoot* root = BDC_SetupRoot::StaticOrNull())
            root->RegisterEntity(task);
    StampModified();
    return BDC_SUCCESS;
}

OperationResult BDC_JobType::GetJobTask(BDC_JobTask*& task) const
{
    task = m_jobTask;
    return task != nullptr ? BDC_SUCCESS : BDC_NO_DATA_FOUND;
}

void BDC_JobType::RemoveNonLogTime(BDC_NonLogTime* nonLogTime) { BDC_EraseFromList(m_nonLogTimes, nonLogTime); }

void BDC_JobType::RemoveJobNote(BDC_JobNoteType* note) { BDC_EraseFromList(m_jobNotes, note); }

void BDC_JobType::RemoveJobFieldDefinition(BDC_JobFieldDefinition* definition)
{
    BDC_EraseFromList(m_jobFieldDefinitions, definition);
    auto it = m_fieldMap.find(definition->ERID());
    if (it != m_fieldMap.end() && it->second == definition)
        m_fieldMap.erase(it);
}

void BDC_JobType::ForgetJobTask(BDC_JobTask* task)
{
    if (m_jobTask == task)
        m_jobTask = nullptr;
}

OperationResult BDC_JobType::GetPlannedDate(DateTime& date) const
{
    date = m_plannedDate;
    return BDC_SUCCESS;
}

OperationResult BDC_JobType::SetPlannedDate(const DateTime& date)
{
    m_plannedDate = date;
    StampModified();
    return BDC_SUCCESS;
}

OperationResult BDC_JobType::GetNotes(std::string& notes) const
{
    notes = m_notes;
    return BDC_SUCCESS;
}

OperationResult BDC_JobType::SetNotes(const std::string& notes)
{
    m_notes = notes;
    StampModified();
    return BDC_SUCCESS;
}

OperationResult BDC_JobType::GetNonLogTimeERIDs(std::vector<BDC_ERID>& list) const
{
    if (m_nonLogTimes.empty())
        return BDC_NO_DATA_FOUND;
    for (const BDC_NonLogTime* nonLogTime : m_nonLogTimes)
        list.push_back(nonLogTime->ERID());
    return BDC_SUCCESS;
}

OperationResult BDC_JobType::GetNonLogTime(const BDC_ERID& erid, BDC_NonLogTimeInterface*& nonLogTime) const
{
    BDC_SetupRoot* root = BDC_SetupRoot::StaticOrNull();
    auto* found = root != nullptr ? dynamic_cast<BDC_NonLogTimeInterface*>(root->FindEntity(erid)) : nullptr;
    if (found == nullptr)
        return BDC_NO_DATA_FOUND;
    nonLogTime = found;
    return BDC_SUCCESS;
}

OperationResult BDC_JobType::GetJobNote(const BDC_ERID& erid, BDC_JobNoteTypeInterface*& note) const
{
    BDC_SetupRoot* root = BDC_SetupRoot::StaticOrNull();
    auto* found = root != nullptr ? dynamic_cast<BDC_JobNoteTypeInterface*>(root->FindEntity(erid)) : nullptr;
    if (found == nullptr)
        return BDC_NO_DATA_FOUND;
    note = found;
    return BDC_SUCCESS;
}

OperationResult BDC_JobType::GetJobNoteERIDs(std::vector<BDC_ERID>& list) const
{
    if (m_jobNotes.empty())
        return BDC_NO_DATA_FOUND;
    for (const BDC_JobNoteType* note : m_jobNotes)
        list.push_back(note->ERID());
    return BDC_SUCCESS;
}

OperationResult BDC_JobType::GetJobFieldList(std::vector<BDC_NameIDPair>& list) const
{
    if (m_jobFieldDefinitions.empty())
        return BDC_NO_DATA_FOUND;
    for (const BDC_JobFieldDefinition* definition : m_jobFieldDefinitions)
        if (auto* field = dynamic_cast<BDC_Field*>(definition->Entity()))
            list.emplace_back(field->Name(), field->ERID());
    return BDC_SUCCESS;
}

OperationResult BDC_JobType::GetJobFieldDefinition(const BDC_ERID& field,
                                                   BDC_JobFieldDefinitionInterface*& definition) const
{
    auto it = m_fieldMap.find(field);
    definition = it != m_fieldMap.end() ? it->second : nullptr;
    return definition != nullptr ? BDC_SUCCESS : BDC_NO_DATA_FOUND;
}

OperationResult BDC_JobType::HasNoPrescriptionLayerRef(bool& none) const
{
    none = true;
    for (const BDC_JobFieldDefinition* definition : m_jobFieldDefinitions) {
        BDC_PrescriptionLayerRef* layer = nullptr;
        if (definition->GetPrescriptionLayerRef(layer) == BDC_SUCCESS)
            none = false;
    }
    return BDC_SUCCESS;
}

OperationResult BDC_JobType::TotalArea(VariableNumber* total,
                                       OperationResult (BDC_JobFieldDefinition::*get)(VariableNumber*&) const) const
{
    if (total == nullptr)
        return BDC_READ_ERROR;
    double sum = 0.0;
    bool added = false;
    for (const BDC_JobFieldDefinition* definition : m_jobFieldDefinitions) {
        VariableNumber* area = nullptr;
        double acres = 0.0;
        if ((definition->*get)(area) == BDC_SUCCESS && area->GetValueInUnit(&acres, "ac") == 0) {
            sum += acres;
            added = true;
        }
    }
    total->SetValueWithUnitIds(kAcresRepresentation, "ac", sum, "ac");
    return added ? BDC_SUCCESS : BDC_READ_ERROR;
}

OperationResult BDC_JobType::GetTotalPlannedFieldArea(VariableNumber* total) const
{
    return TotalArea(total, &BDC_JobFieldDefinition::GetPlannedFieldArea);
}

OperationResult BDC_JobType::GetTotalProcessedFieldArea(VariableNumber* total) const
{
    return TotalArea(total, &BDC_JobFieldDefinition::GetProcessedFieldArea);
}

OperationResult BDC_JobType::NewJobFieldDefinition(const BDC_ERID& fieldERID)
{
    std::unique_ptr<BDC_JobFieldDefinition> definition(new (std::nothrow) BDC_JobFieldDefinition(fieldERID, this));
    if (definition == nullptr)
        return BDC_MEMORY_ALLOCATION_ERROR;
    definition->SetStatus(kStatusPlanned);
    std::uint32_t highest = 0;
    for (const BDC_JobFieldDefinition* other : m_jobFieldDefinitions) {
        std::uint32_t sequence = 0;
        other->GetFieldSequence(sequence);
        highest = std::max(highest, sequence);
    }
    definition->SetFieldSequence(static_cast<std::uint16_t>(highest + 1));
    BDC_SetupRoot* root = BDC_SetupRoot::StaticOrNull();
    if (auto* field = root != nullptr ? dynamic_cast<BDC_Field*>(root->FindEntity(fieldERID)) : nullptr) {
        auto area = std::make_unique<VariableNumber>();
        field->GetArea(*area);
        double acres = 0.0;
        if (area->IsValid() && area->GetValueInUnit(&acres, "ac") == 0)
            area->SetValueWithUnitIds(kAcresRepresentation, "ac", acres, "ac");
        else
            *area = VariableNumber();
        definition->SetPlannedFieldArea(area.release());
    }
    return AddJobFieldDefinition(definition.release());
}

OperationResult BDC_JobType::DeleteJobFieldDefinition(const BDC_ERID& field)
{
    auto it = m_fieldMap.find(field);
    if (it == m_fieldMap.end())
        return BDC_NO_DATA_FOUND;
    delete it->second;
    MarkModified();
    SetModified(true);
    return BDC_SUCCESS;
}

OperationResult BDC_JobType::WriteXML(QBXMLWRTRElement* setup, const BDC_InclusionList* list, bool prefix)
{
    BDC_EntityElement element;
    if (!element.Open(setup, list, this, "Job", prefix))
        return BDC_SUCCESS;
    WriteXMLAttributes(element.Get());
    WriteTimeStampAttribute(element.Get(), "plannedDate", m_plannedDate);
    element->AddAttribute("status", BDC_JobStatusText(m_status));
    element->AddAttribute("jobSequence", std::to_string(m_jobSequence).c_str());
    WriteTextElement(element.Get(), "Notes", m_notes, prefix);
    for (BDC_JobNoteType* note : m_jobNotes)
        note->WriteXML(element.Get(), list, prefix);
    for (BDC_NonLogTime* nonLogTime : m_nonLogTimes)
        nonLogTime->WriteXML(element.Get(), list, prefix);
    if (m_jobTask != nullptr)
        m_jobTask->WriteXML(element.Get(), list, prefix);
    for (const BDC_JobFieldDefinition* definition : m_jobFieldDefinitions)
        definition->WriteXML(element.Get(), prefix);
    element->Close();
    return BDC_SUCCESS;
}
