// Running the headland sequences: every track data tells how far the
// machine is from the boundary transitions ahead and behind; the sequence of
// each transition is scheduled into one of three slots and each of its
// functions is commanded to the tractor when the machine reaches it.
#include <cmath>

#include "DebugHistory/DebugHistory.hpp"
#include "DebugHistory/LogNumbers.hpp"
#include "GDRBusinessLogic/HeadlandTrackData.hpp"
#include "GDRBusinessLogic/SequenceManager.hpp"
#include "GDRBusinessLogic/SequenceManagerLog.hpp"
#include "GuidanceData/GuidanceMessageTypes.hpp"
#include "GuidanceData/GuidanceTypes.hpp"
#include "IPC/IPCMessage.hpp"
#include "TrackAndError/GuidanceTrackDataReader.hpp"
#include "TrackingTones/GuidanceSound.hpp"

namespace {

// The one function state that cancels the whole sequence; other functions that cannot run are
// skipped.
constexpr std::uint32_t kFault = 0xF9;
constexpr std::uint32_t kSequenceStartsTone = 6;
constexpr std::uint32_t kDiffLockOn = 9;
// Stored as a slot's sequence index when its tag is not in the list, so no real index may reach
// this value.
constexpr std::uint16_t kNotInList = 0xFFFF;
// Headland records fill the pending-headland slot, passable ones the other.
constexpr std::uint32_t kHeadlandGroup = 0;
constexpr std::uint32_t kPassableGroup = 1;
// A function at or before its transition (mm).
constexpr double kAtTransition = 0.1;
// Within this time of the next headland or passable entry the pages show
// that the machine approaches it (s).
constexpr double kApproachSeconds = 10.0;

// An exact comparison works because UpdateSlotDistances assigns this value as a marker and does
// not calculate it.
bool IsUndefined(double distance) { return distance == SEQUENCE_UNDEFINED_DISTANCE; }

bool HasTag(const SequenceManager::Slot& slot) { return !slot.tagId.IsUndefined(); }

// These vehicle exit codes end a running sequence. Other nonzero codes do not, but RunFunction
// then skips each function it reaches.
bool IsAbortCode(std::uint32_t code) { return code == 6 || code == 7 || code == 8 || (code >= 16 && code <= 24); }

// A record with none of these says nothing about its boundary, and the slots that depend on it are
// dropped.
bool HasInformation(const TransitionReport& r) { return r.futureTransition != 0 || r.pastValid == 1 || r.futureValid == 1; }

}  // namespace

// ---- Codes ----

std::uint32_t SequenceManager::TransitionToAssociation(std::uint32_t transitionType) const
{
    switch (transitionType) {
    case 4: return 0;
    case 8: return 2;
    case 16: return 1;
    // Codes 32 and 128 fit two associations each. The first choice is taken if it has a sequence:
    // 32 gives 2, or 1 when association 2 is empty; 128 gives 0, or 3 when association 0 is empty.
    // The result can thus change when the associations are edited.
    case 32: return m_associations[2].TagId().IsUndefined() ? 1 : 2;
    case 64: return 3;
    case 128: return m_associations[0].TagId().IsUndefined() ? 3 : 0;
    default: return NO_ASSOCIATION;
    }
}

// Codes 2 and 256 can be displayed although TransitionToAssociation gives them no association and
// so no sequence.
std::int32_t SequenceManager::TransitionToDisplayCode(std::uint32_t transitionType)
{
    switch (transitionType) {
    case 2: return 3;
    case 4:
    case 128: return 0;
    case 8:
    case 32: return 1;
    case 16:
    case 64:
    case 256: return 2;
    default: return -1;
    }
}

const TransitionReport& SequenceManager::RecordForSlot(const Records& records, const Slot& slot) const
{
    // Associations 2 and 3 belong to the passable record, the others to the headland record.
    return slot.transition == 2 || slot.transition == 3 ? records[1] : records[0];
}

const SequenceRecord* SequenceManager::SlotSequence(const Slot& slot) const
{
    // Returns null for an empty slot, for a tag that was not in the list and for an index beyond
    // the present list; callers must check the result.
    if (!HasTag(slot) || slot.sequenceIndex == kNotInList || slot.sequenceIndex >= m_sequences.size())
        return nullptr;
    const SequenceRecord& sequence = m_sequences[slot.sequenceIndex];
    // The list may have changed since the slot was filled.
    return sequence.TagId() == slot.tagId ? &sequence : nullptr;
}

bool SequenceManager::IsCurrentSequenceFunction(std::uint32_t bit) const
{
    const SequenceRecord* sequence = SlotSequence(m_slots[SLOT_CURRENT]);
    if (sequence == nullptr || bit == 0)
        return false;
    for (const SequenceFunction& f : sequence->functions)
        if (f.functionType == bit)
            return true;
    return false;
}

// ---- Track data and the automation's state ----

void SequenceManager::HandleTrackData(const IPCMessage& message)
{
    if (message.Size() < sizeof(IPCDataObjectUpdateMessage))
        return;
    GuidanceTrackDataReader reader(message.Bytes());
    if (!reader.IsValidCopy()) {
        DebugHistoryLog(m_log, "SequenceManager track data IsValidCopy failed");
        return;
    }
    // Stored before the checks below, so the position is kept current even while the tracks are
    // not computed or the automation is not active.
    m_currentPosition = reader.GetPosition();
    const HeadlandTrackData t = HeadlandTrackData::From(reader);
    // Counted before the early returns as well. The flag comes with one track data only, and the
    // changed number still tells later data that the boundaries are new.
    if (t.boundariesChanged != 0)
        ++m_boundaryId;
    if (t.tracksComputed == 0)
        return;
    if (!m_tracksComputedSeen) {
        m_tracksComputedSeen = true;
        m_lastState = m_automationState;
    }
    if (m_automationState != MISSIONAUTOMATION_ACTIVE) {
        // Remembering the inactive state makes the first active track data afterwards start with a
        // reset.
        m_lastState = m_automationState;
        return;
    }
    // Boundary changes counted before the first active track data do not count as a change by
    // themselves.
    if (!m_activeTracksSeen) {
        m_activeTracksSeen = true;
        m_lastBoundaryId = m_boundaryId;
    }
    const Records& records = t.transitions;
    // The order matters: stale slots go first, then the distances are renewed, then SwapCurrent
    // compares those distances.
    InvalidateBoundaryInfo(records);
    UpdateSlotDistances(records);
    SwapCurrent();
    // When not moving forward, nothing is detected or triggered, but the slot distances stay
    // current. m_lastBoundaryId is not updated either, so boundaries that change meanwhile still
    // cause a reset once the machine moves forward.
    if (m_notForward == 0) {
        // The slots are kept only if the previous processed data were active too and the
        // boundaries are the same.
        const bool reset = !(m_lastState == MISSIONAUTOMATION_ACTIVE && m_boundaryId == m_lastBoundaryId);
        ProcessTransitions(records, reset);
        m_lastState = MISSIONAUTOMATION_ACTIVE;
        m_lastBoundaryId = m_boundaryId;
        // Requested once, when the flag changes to 1, and not with each track data of the turn.
        if (t.turnActive != m_lastTurnActive && t.turnActive == 1)
            RequestDiffLockAtTurnStart();
        m_lastTurnActive = t.turnActive;
    }
    UpdateBoundaryDistance(records, t.speed);
}

void SequenceManager::HandleAutomationState(const IPCMessage& message)
{
    if (message.Size() < sizeof(AutomationStateMessage)) {
        DebugHistoryLog(m_log, "Short automation state message ignored: %u bytes", static_cast<std::uint32_t>(message.Size()));
        return;
    }
    const std::uint32_t state = message.Word(20);
    // Only a running sequence is cancelled here. Slots that merely wait remain until the reset at
    // the next active track data.
    if (m_automationState == MISSIONAUTOMATION_ACTIVE && state != MISSIONAUTOMATION_ACTIVE && m_executing != 0) {
        CancelSequence(CANCEL_AUTOMATION_LEFT_ACTIVE);
        m_boundaryApproach = 0;
    }
    if (m_automationState != MISSIONAUTOMATION_ACTIVE && state == MISSIONAUTOMATION_ACTIVE)
        m_functionIndex = 0;
    m_automationState = state;
}

void SequenceManager::SetVehicleExitCode(std::uint32_t code)
{
    // Stored whether or not a sequence runs, because RunFunction and the differential lock request
    // both require it to be 0.
    m_vehicleExitCode = code;
    if (m_executing != 0 && IsAbortCode(code)) {
        CancelSequence(CANCEL_VEHICLE_ABORT, code);
        DebugHistoryLog(m_log, "Vehicle has requested abort, cancelling sequence");
    }
}

// Driving straight on makes the sequence for association 0 pointless, whether it is current or
// still pending.
void SequenceManager::StraightTurnConfirmed()
{
    DebugHistoryLog(m_log, "Received Straight Turn Confirmed Message");
    Slot& current = m_slots[SLOT_CURRENT];
    Slot& headland = m_slots[SLOT_PENDING_HEADLAND];
    Slot& passable = m_slots[SLOT_PENDING_PASSABLE];
    if (HasTag(current) && current.transition == 0) {
        DebugHistoryLog(m_log, "Skipping current headland sequence only");
        CancelSequence(CANCEL_DRIVE_STRAIGHT_ON);
    } else if (HasTag(headland) && headland.transition == 0) {
        // If the passable transition comes before the headland one, its sequence is dropped too.
        // Otherwise it survives, and CancelSequence can move it up to current.
        if (headland.transitionDistance > passable.transitionDistance) {
            DebugHistoryLog(m_log, "Skipping all pending and current sequences");
            passable = Slot();
        }
        // Must be emptied before CancelSequence, whose FinishCurrent would otherwise make the
        // skipped sequence the current one.
        headland = Slot();
        CancelSequence(CANCEL_DRIVE_STRAIGHT_ON);
    }
}

bool SequenceManager::HandleTimer(std::uint32_t timerId)
{
    if (timerId == TIMER_SEQUENCE_DONE) {
        // Copied now, since FinishCurrent replaces the slot while the messages need the tag of the
        // finished sequence.
        const BDC_ERID tag = m_slots[SLOT_CURRENT].tagId;
        SendExecuteSequence(tag, 0);
        // While the differential lock request is pending, the vehicle's execution stays open; the
        // differential lock timer closes it instead.
        if (m_diffLockPending == 0)
            SendVehicleExecuteSequence(0);
        DebugHistoryLog(m_log, "Sequence is done executing, TagId: 0x%x%x%x%x", SEQUENCE_ID_WORDS(tag));
        FinishCurrent();
        return true;
    }
    if (timerId == TIMER_DIFF_LOCK) {
        // Makes up for what was held back while the lock was pending: ending the vehicle's
        // execution and advancing the counter. If a sequence is running, it does both itself when
        // it ends.
        if (m_executing == 0) {
            SendVehicleExecuteSequence(0);
            AdvanceCommandCounter();
            DebugHistoryLog(m_log, "DiffLock Timer Expired, got new network number");
        }
        m_diffLockPending = 0;
        return true;
    }
    return false;
}

// ---- Scheduling ----

void SequenceManager::InvalidateBoundaryInfo(const Records& records)
{
    // The pending slots are checked before the current one, because FinishCurrent may promote a
    // pending slot and must not find a stale one.
    if (!HasInformation(records[0]) && HasTag(m_slots[SLOT_PENDING_HEADLAND])) {
        DebugHistoryLog(m_log, "Headland Boundary Info No Longer Valid, Clearing Pending Headland Data");
        m_slots[SLOT_PENDING_HEADLAND] = Slot();
    }
    if (!HasInformation(records[1]) && HasTag(m_slots[SLOT_PENDING_PASSABLE])) {
        DebugHistoryLog(m_log, "Passable Boundary Info No Longer Valid, Clearing Pending Passable Data");
        m_slots[SLOT_PENDING_PASSABLE] = Slot();
    }
    const Slot& current = m_slots[SLOT_CURRENT];
    if (!HasInformation(RecordForSlot(records, current)) && HasTag(current)) {
        DebugHistoryLog(m_log, "Current Boundary Info No Longer Valid, Clearing Current Data");
        FinishCurrent();
    }
}

// Distances are positive ahead and negative behind. Example: a function offset of -2000 and an
// association offset of 500 give -1500. With the transition 5000 mm ahead, 3500 remain, so the
// function is due 1500 mm before the transition. With a sum of 1000 and the transition 300 mm
// behind, 700 remain.
void SequenceManager::UpdateSlotDistances(const Records& records)
{
    for (Slot& slot : m_slots) {
        slot.remainingDistance = SEQUENCE_UNDEFINED_DISTANCE;
        slot.transitionDistance = SEQUENCE_UNDEFINED_DISTANCE;
        const SequenceRecord* sequence = SlotSequence(slot);
        // The remaining distance refers to the first function only; EvaluateTriggers works out the
        // later ones from their own offsets.
        if (sequence == nullptr || !sequence->functions[0].IsUsed())
            continue;
        const TransitionReport& r = slot.transition <= 1 ? records[0] : records[1];
        const double first = sequence->functions[0].offset + slot.associationOffset;
        // If the coming transition is the slot's own, only its future distance counts. When that
        // is not valid, both distances stay undefined, without falling back on the past one.
        if (TransitionToAssociation(r.futureTransition) == slot.transition) {
            if (r.futureValid == 1) {
                slot.transitionDistance = r.futureDistance;
                slot.remainingDistance = r.futureDistance + first;
            }
        } else if (r.pastValid == 1) {
            slot.transitionDistance = -r.pastDistance;
            slot.remainingDistance = first - r.pastDistance;
        }
    }
}

void SequenceManager::SwapCurrent()
{
    Slot& current = m_slots[SLOT_CURRENT];
    Slot& headland = m_slots[SLOT_PENDING_HEADLAND];
    Slot& passable = m_slots[SLOT_PENDING_PASSABLE];
    // A running sequence keeps its place, since part of its functions has already been commanded.
    if (m_executing != 0 || !HasTag(current))
        return;
    // The sequence whose transition comes first should be current. The old current one moves to
    // the pending slot of its kind and is not lost.
    if (HasTag(passable) && current.transitionDistance > passable.transitionDistance) {
        headland = current;
        current = passable;
        passable = Slot();
        DebugHistoryLog(m_log, "Swap: Moved passable to current and headland to pending");
    } else if (HasTag(headland) && current.transitionDistance > headland.transitionDistance) {
        passable = current;
        current = headland;
        headland = Slot();
        DebugHistoryLog(m_log, "Swap: Moved headland to current and passable to pending");
    }
}

void SequenceManager::ProcessTransitions(const Records& records, bool reset)
{
    DetectTransitions(records, reset);
    if (!HasTag(m_slots[SLOT_CURRENT]))
        return;
    const TransitionReport* record = &RecordForSlot(records, m_slots[SLOT_CURRENT]);
    // Slots filled later can be due earlier. Once a pending sequence reaches its first function,
    // the current one has to give way, even if it is running.
    const int pending = NearestPendingByTrigger();
    if (pending != -1 && m_slots[static_cast<std::size_t>(pending)].remainingDistance <= 0.0) {
        CancelSequence(CANCEL_SLOTS_TAKEN);
        // The cancellation has promoted another slot, which may belong to the other boundary, so
        // its record is fetched again.
        record = &RecordForSlot(records, m_slots[SLOT_CURRENT]);
        DebugHistoryLog(m_log, "Trigger condition for pending sequence met, cancel current");
    }
    const SequenceRecord* sequence = SlotSequence(m_slots[SLOT_CURRENT]);
    if (m_functionIndex < SEQUENCE_MAX_FUNCTIONS && sequence != nullptr &&
        sequence->functions[m_functionIndex].IsUsed())
        EvaluateTriggers(*record);
}

void SequenceManager::DetectTransitions(const Records& records, bool reset)
{
    if (reset) {
        DebugHistoryLog(m_log, "MA Reset: Clear info for new boundary data");
        m_lastHeadlandAssociation = NO_ASSOCIATION;
        m_lastPassableAssociation = NO_ASSOCIATION;
        // Cancelled before the slots are emptied, because the messages need the current tag. The
        // cancellation may promote a pending slot, which ResetSlots then removes as well.
        if (m_executing != 0)
            CancelSequence(CANCEL_NEW_BOUNDARIES);
        ResetSlots();
    }
    std::uint32_t h = NO_ASSOCIATION;
    // If the distance is not valid, the last association is kept, so a short gap does not make the
    // same transition count as new. A valid transition that is no headland one clears it, and the
    // next headland transition is taken again.
    if (records[0].futureValid == 1) {
        h = TransitionToAssociation(records[0].futureTransition);
        if (h != 0 && h != 1) {
            m_lastHeadlandAssociation = NO_ASSOCIATION;
            h = NO_ASSOCIATION;
        }
    }
    std::uint32_t p = NO_ASSOCIATION;
    if (records[1].futureValid == 1) {
        p = TransitionToAssociation(records[1].futureTransition);
        if (p != 2 && p != 3) {
            m_lastPassableAssociation = NO_ASSOCIATION;
            p = NO_ASSOCIATION;
        }
    }
    const bool newHeadland = h != m_lastHeadlandAssociation && h != NO_ASSOCIATION;
    const bool newPassable = p != m_lastPassableAssociation && p != NO_ASSOCIATION;
    bool takeHeadland = false;
    const char* format = nullptr;
    // One transition is taken per track data. The other keeps its old last association, so the
    // next track data still find it new. Example: headland at 8000 and passable at 5000 take the
    // passable one first; equal distances also favour it.
    if (newHeadland && newPassable) {
        DebugHistoryLog(m_log, "Found two new boundary transitions, store closer:");
        takeHeadland = records[0].futureDistance < records[1].futureDistance;
        format = takeHeadland ? "   Headland Previous:  %u, Current:  %u" : "   Passable Previous:  %u, Current:  %u";
    } else if (newHeadland) {
        takeHeadland = true;
        format = "Headland Previous:  %u, Current:  %u";
    } else if (newPassable) {
        format = "Passable Previous:  %u, Current:  %u";
    } else {
        return;
    }
    std::uint32_t& last = takeHeadland ? m_lastHeadlandAssociation : m_lastPassableAssociation;
    const std::uint32_t association = takeHeadland ? h : p;
    DebugHistoryLog(m_log, format, last, association);
    AssignTransition(association, takeHeadland ? kHeadlandGroup : kPassableGroup);
    // FillSlot has left the new slot without distances, and ProcessTransitions tests them directly
    // after this.
    UpdateSlotDistances(records);
    // Set even if the association has no sequence, so the transition is not handled again with
    // every track data.
    last = association;
}

void SequenceManager::FillSlot(Slot& slot, const SequenceAssociation& association)
{
    slot = Slot();
    slot.tagId = association.TagId();
    slot.transition = association.transition;
    slot.associationOffset = association.offset;
    const int found = FindSequence(slot.tagId);
    // The index saves searching the list at each track data; SlotSequence compares the tag to
    // notice when it no longer fits.
    slot.sequenceIndex = found >= 0 && found < kNotInList ? static_cast<std::uint16_t>(found) : kNotInList;
}

// Tries the current slot, then the pending slot of the group. If both are taken, the current
// sequence is cancelled to make room and the search starts again.
void SequenceManager::AssignTransition(std::uint32_t association, std::uint32_t group)
{
    if (association >= m_associations.size())
        return;
    const SequenceAssociation& a = m_associations[association];
    // Each cancellation frees the current slot, so this ends.
    for (;;) {
        const BDC_ERID tag = a.TagId();
        if (tag.IsUndefined())
            return;
        if (!HasTag(m_slots[SLOT_CURRENT])) {
            FillSlot(m_slots[SLOT_CURRENT], a);
            // A new current sequence starts with its first function.
            m_functionIndex = 0;
            DebugHistoryLog(m_log, "CurrentSequenceTagId: 0x%x%x%x%x", SEQUENCE_ID_WORDS(tag));
            return;
        }
        if (group == kHeadlandGroup && !HasTag(m_slots[SLOT_PENDING_HEADLAND])) {
            FillSlot(m_slots[SLOT_PENDING_HEADLAND], a);
            DebugHistoryLog(m_log, "PendingHeadlandSequenceTagId: 0x%x%x%x%x", SEQUENCE_ID_WORDS(tag));
            return;
        }
        if (group == kPassableGroup && !HasTag(m_slots[SLOT_PENDING_PASSABLE])) {
            FillSlot(m_slots[SLOT_PENDING_PASSABLE], a);
            DebugHistoryLog(m_log, "PendingPassableSequenceTagId: 0x%x%x%x%x", SEQUENCE_ID_WORDS(tag));
            return;
        }
        CancelSequence(CANCEL_SLOTS_TAKEN);
        DebugHistoryLog(m_log, "Detected too many boundary transitions w/out associated sequences completing first");
    }
}

// The results 1 and 2 are used directly as indexes into m_slots; -1 means that no pending slot has
// a known distance. With equal distances the passable slot wins.
int SequenceManager::NearestPendingByTrigger() const
{
    const Slot& h = m_slots[SLOT_PENDING_HEADLAND];
    const Slot& p = m_slots[SLOT_PENDING_PASSABLE];
    if (HasTag(h) && HasTag(p) && !IsUndefined(h.remainingDistance) && !IsUndefined(p.remainingDistance))
        return h.remainingDistance < p.remainingDistance ? 1 : 2;
    if (HasTag(h) && !IsUndefined(h.remainingDistance))
        return 1;
    if (HasTag(p) && !IsUndefined(p.remainingDistance))
        return 2;
    return -1;
}

// Ranks by the boundary itself, not by the first function. The two orders differ when offsets
// differ, which FinishCurrent makes use of.
int SequenceManager::NearestPendingByTransition() const
{
    const Slot& h = m_slots[SLOT_PENDING_HEADLAND];
    const Slot& p = m_slots[SLOT_PENDING_PASSABLE];
    if (HasTag(h) && HasTag(p) && !IsUndefined(h.transitionDistance) && !IsUndefined(p.transitionDistance))
        return h.transitionDistance < p.transitionDistance ? 1 : 2;
    if (HasTag(h) && !IsUndefined(h.transitionDistance))
        return 1;
    if (HasTag(p) && !IsUndefined(p.transitionDistance))
        return 2;
    return -1;
}

// ---- Running ----

void SequenceManager::EvaluateTriggers(const TransitionReport& record)
{
    // Several functions can fall due within one track data, so this repeats until one is not due
    // yet or the sequence ends. Slot and sequence are looked up anew on each pass.
    for (;;) {
        const Slot& current = m_slots[SLOT_CURRENT];
        const SequenceRecord* sequence = SlotSequence(current);
        if (current.remainingDistance > 0.0 || IsUndefined(current.remainingDistance) || sequence == nullptr ||
            m_functionIndex >= SEQUENCE_MAX_FUNCTIONS)
            return;
        const double x = sequence->functions[m_functionIndex].offset + current.associationOffset;
        bool run = false;
        // A function at or before the transition runs when the distance still to go has shrunk to
        // its own. Example: x = -1500 with 1400 mm ahead runs, 100 mm late. If the transition has
        // just been passed, it is compared with 0 and can still run.
        if (x < kAtTransition) {
            if (record.futureValid == 1 && current.transitionDistance > 0.0)
                run = RunFunction(std::fabs(x), record.futureDistance);
            else if (record.pastValid == 1 && current.transitionDistance <= 0.0)
                run = RunFunction(std::fabs(x), 0.0);
        } else if (record.pastValid == 1 && current.transitionDistance <= 0.0) {
            // A function after the transition runs when the distance driven since has reached x:
            // with x = 1000 it waits at 900 and runs at 1050, 50 mm late.
            run = RunFunction(record.pastDistance, x);
        }
        if (IsUndefined(m_slots[SLOT_CURRENT].transitionDistance) && HasTag(m_slots[SLOT_CURRENT])) {
            CancelSequence(CANCEL_TRIGGER_MISSED);
            DebugHistoryLog(m_log, "Trigger condition met but data is invalid:");
            DebugHistoryLog(m_log, "  Function Distance: %d.%07u", DoubleIntegerPart(x), DoubleFractionE7(x));
            DebugHistoryLog(m_log, "  Future Distance: %d.%07u, IsValid: %d", DoubleIntegerPart(record.futureDistance),
                            DoubleFractionE7(record.futureDistance), record.futureValid);
            DebugHistoryLog(m_log, "  Past Distance: %d.%07u, IsValid: %d", DoubleIntegerPart(record.pastDistance),
                            DoubleFractionE7(record.pastDistance), record.pastValid);
        }
        if (!run)
            return;
    }
}

// Runs the function once the first distance has reached the second; their difference is how late
// it is. Returns true only if the sequence has a further function to test, so false can mean not
// due, cancelled or finished.
bool SequenceManager::RunFunction(double functionDistance, double implementDistance)
{
    if (functionDistance < implementDistance)
        return false;
    // A function this late would act in the wrong place, so the whole sequence is cancelled
    // instead of being caught up.
    if (functionDistance - implementDistance >= LATE_TRIGGER_MM) {
        CancelSequence(CANCEL_TRIGGER_MISSED);
        DebugHistoryLog(m_log, "Trigger condition met but not detected in time,");
        DebugHistoryLog(m_log, " --Function distance: %d.%07u", DoubleIntegerPart(functionDistance),
                        DoubleFractionE7(functionDistance));
        DebugHistoryLog(m_log, " --Implement Distance: %d.%07u", DoubleIntegerPart(implementDistance),
                        DoubleFractionE7(implementDistance));
        return false;
    }
    const Slot& current = m_slots[SLOT_CURRENT];
    const SequenceRecord* sequence = SlotSequence(current);
    if (sequence == nullptr)
        return false;
    // The sequence is announced before its first function is commanded. The vehicle gets the
    // command counter, which runs from 1 to 13 once advanced, while 0 ends the execution.
    if (m_functionIndex == 0) {
        SendExecuteSequence(current.tagId, 1);
        SendVehicleExecuteSequence(m_commandCounter);
        m_executing = 1;
        SendToneEvent(kSequenceStartsTone);
        DebugHistoryLog(m_log, "Executing sequence 0x%x%x%x%x associated with transition %u",
                        SEQUENCE_ID_WORDS(current.tagId), current.transition);
    }
    const SequenceFunction& e = sequence->functions[m_functionIndex];
    const FunctionStateRow* row = FindFunctionState(e.functionType);
    const std::uint32_t rowState = row != nullptr ? row->state : 255;
    if ((e.functionType & m_busyFunctions) == 0 && m_vehicleExitCode == 0) {
        SendRunFunction(e.functionType, e.functionValue, e.speed, e.gear);
        DebugHistoryLog(m_log, "Running Function 0x%x at distance %d.%07u", e.functionType,
                        DoubleIntegerPart(implementDistance), DoubleFractionE7(implementDistance));
    } else if (rowState == kFault) {
        const std::uint32_t bit = e.functionType;
        CancelSequence(CANCEL_FUNCTION_FAULT);
        DebugHistoryLog(m_log, "Function 0x%x had fault condition requiring cancellation", bit);
        return false;
    } else {
        // A skipped function is reported and the sequence goes on with the next one. Without a
        // state row, 255 and 192 are reported in place of the state and exit code.
        ReportSkippedFunction(e.functionType, rowState, row != nullptr ? row->latchedExitCode : 192);
    }
    ++m_functionIndex;
    if (m_functionIndex >= SEQUENCE_MAX_FUNCTIONS || !sequence->functions[m_functionIndex].IsUsed()) {
        // The sequence stays current and executing until this timer expires, so it is still
        // subject to cancellation until then.
        m_doneTimer.Start(1, DONE_MS, TIMER_SEQUENCE_DONE);
        DebugHistoryLog(m_log, "Sequence has completed, starting timer");
        return false;
    }
    return true;
}

void SequenceManager::ReportSkippedFunction(std::uint32_t bit, std::uint32_t state, std::uint32_t exitCode)
{
    SendFunctionError(bit, state, exitCode);
    SendFunctionDiagnostic(bit, state, exitCode);
    m_sound->PlaySingleSound(SKIPPED_FUNCTION_SOUND, 0, 0, 12, 0, 0);
    DebugHistoryLog(m_log, "Function 0x%x skipped, Vehicle code: 0x%x, Function code: 0x%x", bit, m_vehicleExitCode,
                    exitCode);
}

// Promotes the pending sequence whose first function is due first. If another one has the nearer
// transition, that one is dropped. Example: headland transition at 5000 with 1000 remaining,
// passable at 3000 with 3000 remaining: the headland sequence becomes current and the passable one
// is cleared.
void SequenceManager::FinishCurrent()
{
    const int nearest = NearestPendingByTrigger();
    const int other = NearestPendingByTransition();
    if (nearest == -1) {
        m_slots[SLOT_CURRENT] = Slot();
        DebugHistoryLog(m_log, "Reseting CURRENT sequence only");
    } else {
        m_slots[SLOT_CURRENT] = m_slots[static_cast<std::size_t>(nearest)];
        m_slots[static_cast<std::size_t>(nearest)] = Slot();
        DebugHistoryLog(m_log, "Moving index %d to CURRENT sequence and resetting", nearest);
        if (other != nearest && other != -1) {
            m_slots[static_cast<std::size_t>(other)] = Slot();
            DebugHistoryLog(m_log, "Resetting index %d because other pending is further away", other);
        }
    }
    m_functionIndex = 0;
    m_executing = 0;
    ResetFunctionStates();
    // With the lock pending, the counter must keep the number its request was sent under; the lock
    // timer advances it later.
    if (m_diffLockPending == 0)
        AdvanceCommandCounter();
}

void SequenceManager::AdvanceCommandCounter()
{
    // Goes from 13 back to 1 and leaves out 0, which tells the vehicle that nothing is executing.
    m_commandCounter = m_commandCounter >= 13 ? 1 : static_cast<std::uint8_t>(m_commandCounter + 1);
}

void SequenceManager::CancelSequence(std::uint32_t reason, std::uint32_t exitCode)
{
    // Stopped first, or the timer could expire later and finish the sequence that has been
    // promoted meanwhile.
    m_doneTimer.Stop();
    const BDC_ERID tag = m_slots[SLOT_CURRENT].tagId;
    SendSequenceError(tag, SEQUENCE_ERROR_CANCELLED, reason, exitCode);
    SendExecuteSequence(tag, 0);
    SendVehicleExecuteSequence(0);
    DebugHistoryLog(m_log, "Cancelling Sequence, Error 0x%x, ExitCode 0x%x", reason, exitCode);
    // Last, because it replaces the current slot. Callers must fetch slot, sequence and record
    // again after a cancellation.
    FinishCurrent();
}

void SequenceManager::RequestDiffLockAtTurnStart()
{
    if ((m_approvedFunctions & SEQUENCE_DIFF_LOCK_FUNCTION) != 0 && (m_busyFunctions & SEQUENCE_DIFF_LOCK_FUNCTION) == 0 &&
        m_vehicleExitCode == 0) {
        // Without a running sequence, the request needs an execution of its own; otherwise it
        // travels within the one already open.
        if (m_executing == 0)
            SendVehicleExecuteSequence(m_commandCounter);
        SendRunFunction(SEQUENCE_DIFF_LOCK_FUNCTION, kDiffLockOn, 0.0, 0);
        DebugHistoryLog(m_log, "Sending DiffLock Request At Turn Start");
    } else {
        DebugHistoryLog(m_log, "DiffLock request could not be sent, ApprovedFunctions: 0x%x, VehicleExitCode: %d",
                        m_approvedFunctions, m_vehicleExitCode);
    }
    // Set even if the request could not be sent; the timer clears it in either case.
    m_diffLockPending = 1;
    m_diffLockTimer.Start(1, DIFF_LOCK_MS, TIMER_DIFF_LOCK);
}

void SequenceManager::UpdateBoundaryDistance(const Records& records, double speed)
{
    const Slot& current = m_slots[SLOT_CURRENT];
    const TransitionReport& r = RecordForSlot(records, current);
    // The nearer of the two valid transitions ahead, the headland one if they are equal. With
    // neither valid this is the headland record, so its futureValid is checked before the distance
    // is used.
    const TransitionReport& n = records[0].futureValid == 1 && records[1].futureValid == 1
                                    ? (records[0].futureDistance > records[1].futureDistance ? records[1] : records[0])
                                : records[1].futureValid == 1 ? records[1]
                                                              : records[0];
    const std::uint32_t a = TransitionToAssociation(n.futureTransition);
    const std::uint32_t b = TransitionToAssociation(r.pastTransition);
    std::int32_t code = -1;
    double distance = 0.0;
    if (HasTag(current)) {
        // The current sequence's own boundary is shown first: ahead as a positive distance, or
        // behind as a negative one when it has been passed.
        if (current.transition == a) {
            if (r.futureValid == 1) {
                code = TransitionToDisplayCode(r.futureTransition);
                distance = r.futureDistance;
            } else {
                DebugHistoryLog(m_log, "Error: Recieved effective transition %d with invalid future distances", a);
            }
        } else if (current.transition == b) {
            if (r.pastValid == 1) {
                code = TransitionToDisplayCode(r.pastTransition);
                distance = -r.pastDistance;
            } else {
                DebugHistoryLog(m_log, "Error: Recieved effective transition %d with invalid past distances", b);
            }
        }
    }
    // Without a usable value from the current sequence, the nearest transition ahead is shown. If
    // there is none, code -1 and distance 0 are sent.
    if (code == -1 && n.futureValid == 1) {
        code = TransitionToDisplayCode(n.futureTransition);
        distance = n.futureDistance;
    }
    // Example: 15000 mm at 2000 mm/s is 7.5 s and sets the flag. A longer time or a standstill
    // leaves it as it was; it is cleared here when the next transition is not an entry.
    if (a == 0 || a == 2) {
        if (speed != 0.0 && n.futureValid == 1) {
            const double seconds = n.futureDistance / speed;
            if (seconds != -1.0 && seconds < kApproachSeconds)
                m_boundaryApproach = 1;
        }
    } else {
        m_boundaryApproach = 0;
    }
    SendBoundaryDistance(code, distance);
}
