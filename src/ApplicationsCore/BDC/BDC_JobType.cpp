#include "BDC/BDC_JobType.hpp"

#include <new>

#include "BDC/BDC_Globals.hpp"
#include "BDC/BDC_InclusionList.hpp"
#include "BDC/BDC_JobFieldDefinition.hpp"
#include "BDC/BDC_JobNoteType.hpp"
#include "BDC/BDC_JobTask.hpp"
#include "BDC/BDC_ListUtility.hpp"
#include "BDC/BDC_NonLogTime.hpp"
#include "BDC/BDC_SetupRoot.hpp"
#include "BDC/BDC_UUID.hpp"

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
    m_jobSequence = sequence;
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
