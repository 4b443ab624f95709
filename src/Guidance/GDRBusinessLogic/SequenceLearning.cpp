// The tractor's facility and function reports, and learning a sequence from
// them while the operator works the tractor by hand.
#include <algorithm>
#include <cmath>

#include "DebugHistory/DebugHistory.hpp"
#include "DebugHistory/LogNumbers.hpp"
#include "GDRBusinessLogic/SequenceManager.hpp"
#include "GDRBusinessLogic/SequenceManagerLog.hpp"
#include "GuidanceData/GuidanceTypes.hpp"
#include "IPC/IPCMessage.hpp"
#include "NRVUtilities/NumericHelpers.hpp"
#include "NetworkAccess/NetworkAccessMessages.hpp"

namespace {

// State codes of a function report. Any state but kReady marks the function busy, and any but
// kReady and kOperated marks it errored as well; kFault also cancels a running sequence that is at
// this function.
constexpr std::uint32_t kOperated = 0xF0;
constexpr std::uint32_t kReady = 0xF1;
constexpr std::uint32_t kCleared1 = 0xF2;
constexpr std::uint32_t kCleared2 = 0xF3;
constexpr std::uint32_t kFault = 0xF9;
// The function bits above 0x1000000 that a facilities report alone approves.
constexpr std::uint32_t kFacilityApproved = 0x7E000000;

}  // namespace

// Points into m_functionStates, so writes through it change the stored row. Null when the bit has
// no row, which callers have to check.
SequenceManager::FunctionStateRow* SequenceManager::FunctionState(std::uint32_t bit)
{
    for (FunctionStateRow& row : m_functionStates)
        if (row.bit == bit)
            return &row;
    return nullptr;
}

// The cast only shares the search above, which changes nothing itself; the result is const again.
const SequenceManager::FunctionStateRow* SequenceManager::FindFunctionState(std::uint32_t bit) const
{
    return const_cast<SequenceManager*>(this)->FunctionState(bit);
}

// An authorisation report replaces the approved set, while a facilities report replaces only the
// stored facility bits. If both flags are set, the authorisation is the one handled. A facilities
// report with no bits leaves the stored ones as they are.
void SequenceManager::HandleVehicleFacilities(const IPCMessage& message)
{
    if (message.Size() < sizeof(VehicleFacilitiesMessage)) {
        DebugHistoryLog(m_log, "Short vehicle facilities message ignored: %u bytes", static_cast<std::uint32_t>(message.Size()));
        return;
    }
    const auto m = message.As<VehicleFacilitiesMessage>();
    if (m.AuthorisationReport != 0) {
        // Bit 0 of the word is not a sequence function.
        const std::uint32_t approved = m.AuthorisationWord >> 1;
        if (approved != m_approvedFunctions) {
            m_approvedFunctions = approved;
            DebugHistoryLog(m_log, "Received new Secure Auth message 0x%x", approved);
        }
    } else if (m.FacilitiesReport != 0 && m.FacilityBits != 0) {
        SendFlag(UI_MA_TECU_STATUS_UPDATE, 1);
        m_vehicleFacilities = m.FacilityBits;
        DebugHistoryLog(m_log, "Received vehicle facilities message 0x%x", m.FacilityBits);
    }
    // Needed after both kinds of report, because an authorisation has just overwritten the set and
    // with it the bits that facilities alone grant. Facility bits 0x83000000, for example, add
    // only 0x2000000. Bits are only added here: one missing from a later facilities report stays
    // approved until an authorisation report replaces the set.
    m_approvedFunctions |= m_vehicleFacilities & kFacilityApproved;
    DebugHistoryLog(m_log, "Current Functions Available for Command: 0x%x", m_approvedFunctions);
    ValidateAssociations();
}

// The order matters: the busy and errored flags are brought up to date first because LearnFunction
// reads the errored ones, and the row is overwritten last because the steps before it compare
// against the previous report.
void SequenceManager::HandleFunctionState(const IPCMessage& message)
{
    if (message.Size() < sizeof(FunctionStateAndExitCodeMessage)) {
        DebugHistoryLog(m_log, "Short function report ignored: %u bytes", static_cast<std::uint32_t>(message.Size()));
        return;
    }
    const auto m = message.As<FunctionStateAndExitCodeMessage>();
    const std::uint32_t bit = m.FunctionBit;
    if (m_executing != 0 && IsCurrentSequenceFunction(bit)) {
        if (m.Skipped == 1)
            ReportSkippedFunction(bit, m.State, m.ExitCode);
        if (m.State == kFault) {
            CancelSequence(CANCEL_FUNCTION_FAULT);
            DebugHistoryLog(m_log, "Function 0x%x had fault condition requiring cancellation", bit);
        }
    }
    FunctionStateRow* row = FunctionState(bit);
    // This is the state of the previous report. 255 stands for a function without a row and
    // matches none of the state codes.
    const std::uint32_t rowState = row != nullptr ? row->state : 255;

    // While a sequence runs or is being learned, the flags stick until the report after a cleared
    // state. In learning, 0xF9 followed by 0xF0 is still errored and not learned; after 0xF9,
    // 0xF2, 0xF0 the last report clears the flag and can be learned.
    if ((m_executing == 0 && m_learningState != LEARNING) || rowState == kCleared1 || rowState == kCleared2) {
        m_busyFunctions &= ~bit;
        m_erroredFunctions &= ~bit;
    }
    if (m.State == kReady) {
        // During execution a ready report leaves the latched exit code alone, so the code of the
        // last report that was not ready survives; lastExitCode still follows every report.
        if (m_executing == 0 && row != nullptr)
            row->latchedExitCode = m.ExitCode;
    } else {
        m_busyFunctions |= bit;
        if (m.State != kOperated)
            m_erroredFunctions |= bit;
        if (row != nullptr)
            row->latchedExitCode = m.ExitCode;
        SendFunctionDiagnostic(bit, m.State, m.ExitCode);
    }
    if (m.State == kOperated) {
        // A repeat of the previous report is not learned twice. Without a row, or before the first
        // gear is stored, the report counts as changed.
        const bool differs = row == nullptr || row->value != m.ValueCode || row->speed != m.Speed || !row->gearSet ||
                             row->gear != static_cast<double>(m.Gear);
        if (differs)
            LearnFunction(bit, m.ValueCode, m.Speed, m.Gear);
    }
    if (row != nullptr) {
        row->state = m.State;
        row->value = m.ValueCode;
        row->speed = m.Speed;
        row->gear = m.Gear;
        row->gearSet = true;
        row->lastExitCode = m.ExitCode;
    }
}

// Appends one entry to the edit buffer for each accepted operation. Speed and gear get a single
// entry per recording; later values go into a set point that SetLearningState writes into that
// entry at the end.
void SequenceManager::LearnFunction(std::uint32_t bit, std::uint32_t value, double speed, std::int32_t gear)
{
    // Speed and gear are alternatives, and an approved speed function wins.
    if (bit == SEQUENCE_GEAR_FUNCTION && (m_approvedFunctions & SEQUENCE_SPEED_FUNCTION) != 0) {
        DebugHistoryLog(m_log, "Gear function could not be learned because Speed is available");
        return;
    }
    // The index is also the number of entries learned so far. Once the buffer is full the whole
    // block below is skipped, set point updates included. The approval test alone would accept a
    // bit of 0, hence the separate check for it.
    const std::uint32_t i = m_functionIndex;
    // A speed that is not a number would be commanded to the tractor later.
    if (i < SEQUENCE_MAX_FUNCTIONS && (bit & m_approvedFunctions) == bit && bit != 0 && m_learningState == LEARNING &&
        m_editIndex < m_sequences.size() && (bit & m_erroredFunctions) == 0 && IsValidFunctionValue(bit, value) &&
        std::isfinite(speed)) {
        if (bit == SEQUENCE_SPEED_FUNCTION && m_speedLearned != 0) {
            m_speedSetPoint = speed;
            DebugHistoryLog(m_log, "Learned new speed set point: %d.%07u", DoubleIntegerPart(speed),
                            DoubleFractionE7(speed));
            return;
        }
        if (bit == SEQUENCE_GEAR_FUNCTION && m_gearLearned != 0) {
            m_gearSetPoint = gear;
            DebugHistoryLog(m_log, "Learned new gear set point: %d", gear);
            return;
        }
        SequenceFunction& entry = m_editBuffer.functions[i];
        entry = SequenceFunction::Empty();
        entry.functionType = bit;
        entry.functionValue = value;
        entry.speed = speed;
        entry.gear = gear;
        if (bit == SEQUENCE_SPEED_FUNCTION) {
            m_speedLearned = 1;
            m_speedEntry = i;
        } else if (bit == SEQUENCE_GEAR_FUNCTION) {
            m_gearLearned = 1;
            m_gearEntry = i;
        }
        if (i > 0) {
            // Offsets add up from entry to entry: 12 at the previous one and 3.5 driven since give
            // 15.5, limited to SEQUENCE_MAX_SPAN. The first entry keeps the offset that Empty()
            // gave it.
            const double driven = m_lastLearnedPosition.GetDistanceTo(m_currentPosition);
            entry.offset = std::min(m_editBuffer.functions[i - 1].offset + driven, SEQUENCE_MAX_SPAN);
        }
        // Moves only when an entry is added. The set point updates return earlier, so the distance
        // driven across them still counts towards the next entry.
        m_lastLearnedPosition = m_currentPosition;
        m_functionIndex = i + 1;
        SendLearnedFunction(entry);
        DebugHistoryLog(m_log, "Learned New Function: Type=0x%x, Value=0x%x, Speed=%d.%07u, Gear=%d, Offset=%d.%07u",
                        bit, value, DoubleIntegerPart(speed), DoubleFractionE7(speed), gear,
                        DoubleIntegerPart(entry.offset), DoubleFractionE7(entry.offset));
        return;
    }
    // Reports reach this method outside learning too; leaving here keeps them from filling the log
    // with refusals.
    if (m_learningState != LEARNING)
        return;
    DebugHistoryLog(m_log, "New function could not be learned.  Settings: ");
    DebugHistoryLog(m_log, "    Total # Sequences=%d, CurrentEditSequenceIndex=%d",
                    static_cast<std::uint32_t>(m_sequences.size()), static_cast<std::uint32_t>(m_editIndex));
    DebugHistoryLog(m_log, "    CurrentFunctionIndex=%d, LearningModeState=%d", m_functionIndex, m_learningState);
    DebugHistoryLog(m_log, "    ApprovedFunctions=0x%x, ErroredFunctions=0x%x", m_approvedFunctions,
                    m_erroredFunctions);
    DebugHistoryLog(m_log, "    FunctionType=0x%x, FunctionValue=0x%x", bit, value);
    DebugHistoryLog(m_log, "    SpeedValue=%d.%07u, GearValue=%d", DoubleIntegerPart(speed), DoubleFractionE7(speed),
                    gear);
}

// State 0 finishes the recording and sends it, LEARNING starts one with a cleared buffer, and any
// other state only resets the learning data.
void SequenceManager::SetLearningState(const IPCMessage& message)
{
    if (message.Size() < sizeof(SequenceLearningStateMessage)) {
        DebugHistoryLog(m_log, "Short learning mode message ignored: %u bytes", static_cast<std::uint32_t>(message.Size()));
        return;
    }
    const std::uint32_t state = message.As<SequenceLearningStateMessage>().State;
    m_functionIndex = 0;
    m_learningState = state;
    SendLearningModeStatus(state);
    DebugHistoryLog(m_log, "New Learning Mode State: %d", state);
    if (state == 0) {
        auto& entries = m_editBuffer.functions;
        // 0.0 means that no later value came in. If 8.0 was learned first and 10.5 afterwards, the
        // entry ends up with 10.5.
        if (m_speedSetPoint != 0.0 && m_speedEntry < SEQUENCE_MAX_FUNCTIONS)
            entries[m_speedEntry].speed = m_speedSetPoint;
        if (m_gearSetPoint != 0.0 && m_gearEntry < SEQUENCE_MAX_FUNCTIONS)
            entries[m_gearEntry].gear = static_cast<std::int32_t>(RoundDouble(m_gearSetPoint));
        const std::uint32_t k = m_editBuffer.UsedCount();
        // Keeps k - 1 from wrapping around when nothing was learned.
        if (k > 0) {
            const double last = entries[k - 1].offset;
            // Makes the offsets relative to the last function: 0, 15 and 40 become -40, -25 and 0.
            for (std::uint32_t i = 0; i < k; ++i)
                entries[i].offset -= last;
        }
        SendUpdateSequence(m_editBuffer);
        SendStateChange(2);
    } else if (state == LEARNING) {
        ClearEditBuffer(m_editTagId);
        SendStateChange(1);
    }
    // Has to follow the block above, which still needs the set points and entry indexes.
    m_speedLearned = 0;
    m_speedSetPoint = 0.0;
    m_speedEntry = 0;
    m_gearLearned = 0;
    m_gearSetPoint = 0.0;
    m_gearEntry = 0;
    ResetFunctionStates();
}

// Like the three setters below, stores the new value before the check, which reads the members.
void SequenceManager::SetOperatorPresent(std::uint8_t present)
{
    m_operatorPresent = present;
    CheckLearningConditions();
}

void SequenceManager::SetNetworkCommLost(std::uint8_t lost)
{
    m_networkCommLost = lost;
    CheckLearningConditions();
}

// Zero is the value that permits recording; any other blocks it.
void SequenceManager::SetActiveStatePermission(std::uint32_t permission)
{
    m_activeStatePermission = permission;
    CheckLearningConditions();
}

void SequenceManager::SetGear(std::uint32_t notForward)
{
    m_notForward = notForward;
    DebugHistoryLog(m_log, "Vehicle Gear Change: %d", notForward);
    CheckLearningConditions();
}

// Ends learning directly instead of through SetLearningState, so the offsets are not made relative
// and no updated sequence is sent.
void SequenceManager::CheckLearningConditions()
{
    if (m_learningState == LEARNING) {
        SendLearningModeStatus(0);
        m_learningState = 0;
        const struct {
            bool failed;
            const char* log;
            std::uint32_t type;
        } conditions[] = {
            {m_operatorPresent == 0, "Operator has left the seat while learning", 1},
            {m_activeStatePermission != 0, "Active State Permission removed while learning", 2},
            {m_notForward != 0, "Vehicle not in forward while learning", 6},
            {m_networkCommLost == 1, "Network Communication lost while learning", 7},
        };
        // Each failed condition is reported, not just the first: an absent operator and lost
        // communication give errors of type 1 and 7.
        for (const auto& condition : conditions) {
            if (!condition.failed)
                continue;
            DebugHistoryLog(m_log, condition.log);
            SendSequenceError(m_editTagId, condition.type, 0, 63);
        }
    }
    // Worked out on every call, learning or not, so the flag sent follows each change of the four
    // inputs.
    const bool allowed =
        m_operatorPresent == 1 && m_networkCommLost == 0 && m_activeStatePermission == 0 && m_notForward == 0;
    SendFlag(UI_MA_SEQUENCE_RECORDING_ALLOWED, allowed ? 1 : 0);
}

// Releases flags by the last reported state: a ready function loses both, an operated one stays
// busy but is no longer errored, and other states keep both. The latched exit code catches up with
// the last one received.
void SequenceManager::ResetFunctionStates()
{
    for (FunctionStateRow& row : m_functionStates) {
        if (row.state == kReady)
            m_busyFunctions &= ~row.bit;
        if (row.state == kReady || row.state == kOperated)
            m_erroredFunctions &= ~row.bit;
        row.latchedExitCode = row.lastExitCode;
    }
}
