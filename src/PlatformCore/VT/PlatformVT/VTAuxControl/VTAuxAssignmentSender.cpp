#include "VTAuxControl/VTAuxAssignmentSender.hpp"

#include <algorithm>

#include "DebugHistory/DebugHistory.hpp"
#include "VTAuxControl/VTAuxControlEnvironment.hpp"
#include "VTAuxControl/VTAuxControlTable.hpp"
#include "VTObjects/VTAuxObjects.hpp"
#include "VTObjects/VTObjectPool.hpp"

namespace {

constexpr std::uint8_t kAssignmentCommand = 0x24;
constexpr std::uint8_t kStatusEnableCommand = 0x25;
constexpr std::uint8_t kRemovalType = 0x1F;
// ISO 11783-6: bit 7 of the type byte clear asks the implement to store the
// assignment as its preferred assignment, set not to store it.
constexpr std::uint8_t kDoNotStore = 0x80;
constexpr std::uint32_t kUnmapped = VTAuxControlAssignment::kRemoval;

std::uint16_t PoolOf(std::uint32_t key) { return static_cast<std::uint16_t>(key >> 16); }
std::uint16_t IdOf(std::uint32_t key) { return static_cast<std::uint16_t>(key & 0xFFFF); }

} // namespace

bool VTAuxAssignmentSender::IsPoolUsable(std::uint16_t poolId) const
{
    const VTObjectPool* pool = m_environment.GetObjectPool(poolId);
    return pool != nullptr && !pool->IsTimedOut();
}

void VTAuxAssignmentSender::SendAssignment(std::uint32_t functionKey, std::uint32_t inputKey, std::uint8_t store,
                                           std::uint8_t remove, std::uint8_t queueAfterRemove)
{
    if (m_table.GetAssignment(functionKey) == nullptr) {
        DebugHistoryLog(VTAuxControlLog(), "VTAuxControls::SendAssignment() - INFO: Assignment is NULL");
        return;
    }
    if (m_table.GetAuxFunction(functionKey) == nullptr) {
        DebugHistoryLog(VTAuxControlLog(), "VTAuxControls::SendAssignment() - INFO: Aux function is NULL");
        return;
    }
    const VTObjectPool* pool = m_environment.GetObjectPool(PoolOf(functionKey));
    if (pool == nullptr) {
        DebugHistoryLog(VTAuxControlLog(), "VTAuxControls::SendAssignment() - INFO: Aux function object pool is NULL");
        return;
    }
    if (pool->IsTimedOut()) {
        DebugHistoryLog(VTAuxControlLog(),
                        "VTAuxControls::SendAssignment() - INFO: Aux function object pool has timed out");
        return;
    }
    QueueAssignment({functionKey, inputKey, store, remove, queueAfterRemove});
}

bool VTAuxAssignmentSender::QueueAssignment(const VTAuxQueuedEntry& entry)
{
    if (!m_enabled) {
        DebugHistoryLog(VTAuxControlLog(), "VTAuxControls::QueueAssignment() - INFO: AuxControlEnabled equals false");
        return false;
    }
    const char* refusal = nullptr;
    const VTObjectPool* pool = m_environment.GetObjectPool(PoolOf(entry.functionKey));
    if (m_table.GetAssignment(entry.functionKey) == nullptr)
        refusal = "VTAuxControls::QueueAssignment() - INFO: auxAssignment equals NULL";
    else if (m_table.GetAuxFunction(entry.functionKey) == nullptr)
        refusal = "VTAuxControls::QueueAssignment() - INFO: auxFunction equals NULL";
    else if (pool == nullptr)
        refusal = "VTAuxControls::QueueAssignment() - INFO: pPool equals NULL";
    else if (pool->IsTimedOut())
        refusal = "VTAuxControls::QueueAssignment() - INFO: pPool->HasTimedOut() equals true";
    if (refusal != nullptr) {
        DebugHistoryLog(VTAuxControlLog(), "%s", refusal);
        return false;
    }
    m_queue.push_back(entry);
    DebugHistoryLog(VTAuxControlLog(), "VTAuxControls::QueueAssignment() - INFO: Queuing assignment");
    return true;
}

void VTAuxAssignmentSender::RemoveAssignment(std::uint32_t functionKey, std::uint8_t store,
                                             std::uint8_t queueAfterRemove)
{
    const VTAuxControlAssignment* assignment = m_table.GetAssignment(functionKey);
    if (assignment != nullptr)
        SendAssignment(functionKey, assignment->GetAssignedInputKey(), store, 1, queueAfterRemove);
}

bool VTAuxAssignmentSender::HasRequestFor(std::uint32_t functionKey) const
{
    // The running exchange counts until its assignment command is answered;
    // the status disable after a removal leaves the function free.
    const bool finishing = m_step == Step::Disable || (m_step == Step::Assign && m_answered);
    if (IsBusy() && !finishing && m_current.functionKey == functionKey)
        return true;
    return std::any_of(m_queue.begin(), m_queue.end(),
                       [&](const VTAuxQueuedEntry& entry) { return entry.functionKey == functionKey; });
}

void VTAuxAssignmentSender::SendQueuedAssignments()
{
    const std::vector<VTAuxControlAssignment*> list = m_table.GetAssignmentsToSend();
    const std::size_t count = list.size();
    for (std::size_t i = 0; i < count; ++i) {
        const VTAuxControlAssignment* assignment = list[i];
        const std::uint32_t function = assignment->GetFunctionKey();
        const std::uint32_t queued = assignment->GetQueuedInputKey();
        const std::uint32_t assigned = assignment->GetAssignedInputKey();
        DebugHistoryLog(VTAuxControlLog(),
                        "VTAuxControls::SendQueuedAssignments() - INFO: Sending queued assignment [%d] of [%d]: "
                        "Function PoolId[%d] Id[%d], Queued Input PoolId[%d] Id[%d], Current Input PoolId[%d] Id[%d]",
                        int(i + 1), int(count), PoolOf(function), IdOf(function), PoolOf(queued), IdOf(queued),
                        PoolOf(assigned), IdOf(assigned));
        if (queued == 0)
            continue;
        // A second request for the function, answered once the first answer
        // cleared the queued input, would take that 0 for its assigned one.
        if (HasRequestFor(function)) {
            DebugHistoryLog(VTAuxControlLog(),
                            "VTAuxControls::SendQueuedAssignments() - INFO: Function PoolId[%d] Id[%d] is being sent "
                            "already.",
                            PoolOf(function), IdOf(function));
            continue;
        }
        // An input forgotten with its unit is assigned to nobody.
        if (queued != kUnmapped && m_table.GetAuxInput(queued) == nullptr) {
            DebugHistoryLog(VTAuxControlLog(),
                            "VTAuxControls::SendQueuedAssignments() - INFO: Queued input PoolId[%d] Id[%d] is no longer "
                            "known; not sent.",
                            PoolOf(queued), IdOf(queued));
            continue;
        }
        // The new input follows once the implement confirms the removal.
        if (assigned != 0)
            RemoveAssignment(function, 1, 0);
        else
            SendAssignment(function, queued, 1, queued == kUnmapped ? 1 : 0, 0);
    }
}

void VTAuxAssignmentSender::RemoveAllAssignments()
{
    const std::vector<VTAuxControlAssignment*> list = m_table.GetAssignedAssignments();
    for (std::size_t i = 0; i < list.size(); ++i) {
        VTAuxControlAssignment* assignment = list[i];
        if (assignment == nullptr) {
            DebugHistoryLog(VTAuxControlLog(),
                            "VTAuxControls::RemoveAllAssignments() - INFO: Assignment at position [%d] is NULL", int(i));
            continue;
        }
        assignment->SetQueuedInputKey(kUnmapped);
        RemoveAssignment(assignment->GetFunctionKey(), 0, 1);
    }
}

void VTAuxAssignmentSender::Reset()
{
    m_step = Step::Idle;
    m_waiting = false;
    m_answered = false;
    m_error = false;
}

std::optional<std::uint32_t> VTAuxAssignmentSender::NextDeadline() const
{
    if (!m_waiting)
        return std::nullopt;
    return m_deadline;
}

void VTAuxAssignmentSender::Poll(std::uint32_t nowMs)
{
    if (!m_enabled)
        return;
    for (;;) {
        if (m_step == Step::Idle) {
            if (!m_running)
                return;
            if (m_queue.empty()) {
                if (m_workedSinceEmpty) {
                    m_workedSinceEmpty = false;
                    m_events.RefreshLists();
                }
                return;
            }
            m_workedSinceEmpty = true;
            if (!TakeNext(nowMs))
                continue;
        }
        if (!m_waiting)
            continue;
        if (m_answered) {
            OnAnswered(nowMs);
            continue;
        }
        if (m_sleeping || !m_running) {
            // A sleep or a stop skips the remaining tries: no popup, and the
            // hand-over is free for the next exchange.
            EndEntry();
            continue;
        }
        if (static_cast<std::int32_t>(nowMs - m_deadline) < 0)
            return;
        if (m_tries < kTries) {
            SendTry(nowMs);
            return;
        }
        OnUnanswered();
    }
}

bool VTAuxAssignmentSender::TakeNext(std::uint32_t nowMs)
{
    m_current = m_queue.front();
    m_queue.pop_front();
    const std::uint32_t f = m_current.functionKey;
    const std::uint32_t in = m_current.inputKey;
    DebugHistoryLog(VTAuxControlLog(),
                    "VTAuxControls::MonitorAssignmentQueue() - INFO: Function PoolId[%d] Id[%d], Input PoolId [%d] "
                    "[%d], store[%d], remove[%d],queueAfterRemove[%d]",
                    PoolOf(f), IdOf(f), PoolOf(in), IdOf(in), m_current.store, m_current.remove,
                    m_current.queueAfterRemove);
    const char* refusal = nullptr;
    const VTObjectPool* pool = m_environment.GetObjectPool(PoolOf(f));
    if (m_table.GetAuxFunction(f) == nullptr)
        refusal = "VTAuxControls::MonitorAssignmentQueue() - INFO: Function is NULL.";
    else if (pool == nullptr)
        refusal = "VTAuxControls::MonitorAssignmentQueue() - INFO: Function Object Pool is NULL.";
    else if (pool->IsTimedOut())
        refusal = "VTAuxControls::MonitorAssignmentQueue() - INFO: Function Object Pool timed out.";
    if (refusal != nullptr) {
        DebugHistoryLog(VTAuxControlLog(), "%s", refusal);
        return false;
    }
    m_error = false;
    m_inputName = m_events.GetNodeName(PoolOf(in));
    m_functionName = m_events.GetNodeName(PoolOf(f));
    m_inputAssignmentCount = m_table.CountAssignmentsOfInput(in);
    m_events.EnableListControls(false);
    if (m_current.remove == 0)
        StartEnable(nowMs);
    else
        StartAssign(nowMs);
    return true;
}

bool VTAuxAssignmentSender::StatusCommandNeeded() const
{
    const bool removing = m_current.remove != 0;
    const bool needed = removing ? m_inputAssignmentCount == 1 : m_inputAssignmentCount == 0;
    const char* text = removing ? (needed ? "Disabling" : "Not disabling") : (needed ? "Enabling" : "Not enabling");
    DebugHistoryLog(VTAuxControlLog(),
                    "VTAuxControls::SendAuxInputStatusType2EnableCmd() - INFO: %s Input Status Msg: Input[%d] "
                    "Pool[%d] Assignments[%d]",
                    text, IdOf(m_current.inputKey), PoolOf(m_current.inputKey), int(m_inputAssignmentCount));
    return needed;
}

void VTAuxAssignmentSender::StartEnable(std::uint32_t nowMs)
{
    m_step = Step::Enable;
    m_waiting = false;
    if (!BeginStatusCommand(1, nowMs))
        StartAssign(nowMs);
}

bool VTAuxAssignmentSender::BeginStatusCommand(std::uint8_t enable, std::uint32_t nowMs)
{
    if (!StatusCommandNeeded() || m_table.GetAuxInput(m_current.inputKey) == nullptr ||
        !IsPoolUsable(PoolOf(m_current.inputKey)))
        return false;
    m_command = {kStatusEnableCommand, static_cast<std::uint8_t>(IdOf(m_current.inputKey)),
                 static_cast<std::uint8_t>(IdOf(m_current.inputKey) >> 8), enable, 0xFF, 0xFF, 0xFF, 0xFF};
    m_length = 8;
    AwaitAnswer(PoolOf(m_current.inputKey), nowMs);
    return true;
}

void VTAuxAssignmentSender::AwaitAnswer(std::uint16_t destination, std::uint32_t nowMs)
{
    m_destination = destination;
    m_tries = 0;
    m_waiting = true;
    m_answered = false;
    m_deadline = nowMs;
}

void VTAuxAssignmentSender::StartAssign(std::uint32_t nowMs)
{
    m_step = Step::Assign;
    m_waiting = false;
    const std::uint32_t f = m_current.functionKey;
    const VTAuxFunction* function = m_table.GetAuxFunction(f);
    if (m_table.GetAssignment(f) == nullptr || function == nullptr || !IsPoolUsable(PoolOf(f))) {
        if (m_current.remove != 0)
            StartDisable(nowMs);
        else
            EndEntry();
        return;
    }
    const bool removing = m_current.remove != 0;
    std::uint8_t type = removing ? kRemovalType : static_cast<std::uint8_t>(function->GetFunctionType() & 0x1F);
    if (m_current.store == 0)
        type |= kDoNotStore;
    const std::uint16_t inputId = removing ? 0xFFFF : IdOf(m_current.inputKey);
    m_command[0] = kAssignmentCommand;
    for (std::size_t i = 0; i < 8; ++i)
        m_command[1 + i] = removing ? 0xFF : m_inputName[i];
    m_command[9] = type;
    m_command[10] = static_cast<std::uint8_t>(inputId);
    m_command[11] = static_cast<std::uint8_t>(inputId >> 8);
    m_command[12] = static_cast<std::uint8_t>(IdOf(f));
    m_command[13] = static_cast<std::uint8_t>(IdOf(f) >> 8);
    m_length = 14;
    AwaitAnswer(PoolOf(f), nowMs);
}

void VTAuxAssignmentSender::StartDisable(std::uint32_t nowMs)
{
    m_step = Step::Disable;
    m_waiting = false;
    if (!BeginStatusCommand(0, nowMs))
        EndEntry();
}

void VTAuxAssignmentSender::SendTry(std::uint32_t nowMs)
{
    ++m_tries;
    m_events.SendAuxMessage(m_destination, m_command.data(), m_length);
    if (m_step == Step::Assign)
        DebugHistoryLog(VTAuxControlLog(),
                        "VTAuxControls::SendAuxAssignmentType2() - INFO: Sending assignment Aux Input Id[%d] "
                        "PoolId[%d] Aux Function Id[%d] PoolId[%d] Try[%d]",
                        IdOf(m_current.inputKey), PoolOf(m_current.inputKey), IdOf(m_current.functionKey),
                        PoolOf(m_current.functionKey), int(m_tries));
    else
        DebugHistoryLog(VTAuxControlLog(),
                        "VTAuxControls::SendAuxInputStatusType2EnableCmd() - INFO: Sending Input Status Enable "
                        "Command: PoolId[%d], Input ObjectId[%d], Status[%d]",
                        PoolOf(m_current.inputKey), IdOf(m_current.inputKey), m_command[3]);
    m_deadline = nowMs + kResponseWaitMs;
}

void VTAuxAssignmentSender::OnAnswered(std::uint32_t nowMs)
{
    m_waiting = false;
    m_answered = false;
    switch (m_step) {
    case Step::Enable:
    case Step::Disable: {
        DebugHistoryLog(VTAuxControlLog(),
                        "VTAuxControls::SendAuxInputStatusType2EnableCmd() - INFO: Got Input Status Enable Response: "
                        "Error[%d]",
                        m_error ? 1 : 0);
        if (m_error) {
            if (!m_sleeping) {
                Rollback(kPopupRefused);
                m_events.RefreshLists();
            }
            EndEntry();
        } else if (m_step == Step::Enable) {
            StartAssign(nowMs);
        } else {
            EndEntry();
        }
        break;
    }
    case Step::Assign:
        // The response handler did the table's part already.
        if (!m_error && m_current.remove != 0)
            StartDisable(nowMs);
        else
            EndEntry();
        break;
    case Step::Idle:
        break;
    }
}

void VTAuxAssignmentSender::OnUnanswered()
{
    m_waiting = false;
    m_error = true;
    Rollback(m_step == Step::Assign ? kPopupNotAcknowledged : kPopupStatusNotAcknowledged);
    m_events.RefreshLists();
    EndEntry();
}

void VTAuxAssignmentSender::Rollback(std::uint16_t popupMask)
{
    const std::uint32_t f = m_current.functionKey;
    const bool usable = m_table.GetAuxFunction(f) != nullptr && IsPoolUsable(PoolOf(f));
    if (usable)
        m_events.ShowFailurePopup(popupMask, f, m_current.inputKey);
    VTAuxControlAssignment* assignment = m_table.GetAssignment(f);
    if (usable && assignment != nullptr) {
        const std::uint32_t old = assignment->GetAssignedInputKey();
        assignment->SetQueuedInputKey(kUnmapped);
        m_table.EvaluateAssignment(assignment);
        m_events.RefreshRegionsIndicator();
        assignment->SetAssignedInputKey(0);
        m_events.RefreshDesignators(old, f);
        assignment->SetQueuedInputKey(0);
    }
    m_error = false;
}

void VTAuxAssignmentSender::EndEntry()
{
    m_step = Step::Idle;
    m_waiting = false;
    m_answered = false;
    m_error = false;
}
