#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "BDC/BDC_ERID.hpp"
#include "IPC/IPCMessage.hpp"

class SequenceNameList;

// The headland sequences' records as they travel between the business logic,
// the guidance pages and the vehicle gateway. Every record starts cleared, so
// bytes nobody sets travel as zero.

constexpr std::uint32_t SEQUENCE_MAX_FUNCTIONS = 20;
// A function entry without a value code.
constexpr std::uint32_t SEQUENCE_NO_VALUE = 14;
// A distance nobody has measured yet, mm.
constexpr double SEQUENCE_UNDEFINED_DISTANCE = -45720.0;
// The longest a sequence may reach from its first to its last function, mm
// (100 ft); also the cap of a learned offset.
constexpr double SEQUENCE_MAX_SPAN = 30480.0;

constexpr std::uint32_t SEQUENCE_SPEED_FUNCTION = 0x10000;
constexpr std::uint32_t SEQUENCE_DIFF_LOCK_FUNCTION = 0x40000;
constexpr std::uint32_t SEQUENCE_GEAR_FUNCTION = 0x1000000;

// A tag id on the wire: 16 raw bytes.
using SequenceTagId = std::array<std::uint8_t, 16>;

inline BDC_ERID SequenceTagToERID(const SequenceTagId& tag) { return BDC_ERID(tag.data()); }
inline SequenceTagId SequenceERIDToTag(const BDC_ERID& id)
{
    SequenceTagId tag;
    std::memcpy(tag.data(), id.GetID(), tag.size());
    return tag;
}

// One function of a sequence.
// Plain bytes: an empty entry comes from Empty(), not from the zero value.
struct SequenceFunction {
    std::uint32_t functionType;  // one function bit; 0 = empty entry
    std::uint32_t functionValue;
    double speed;  // mm/s, speed function only
    std::int32_t gear;
    std::uint8_t unused[4];
    double offset;  // mm from the sequence's reference point

    static SequenceFunction Empty() { return {0, SEQUENCE_NO_VALUE, 0.0, 0, {}, 0.0}; }
    bool IsUsed() const { return functionType != 0; }
};
static_assert(sizeof(SequenceFunction) == 32);
static_assert(offsetof(SequenceFunction, functionValue) == 4);
static_assert(offsetof(SequenceFunction, speed) == 8);
static_assert(offsetof(SequenceFunction, gear) == 16);
static_assert(offsetof(SequenceFunction, offset) == 24);

// A sequence: its tag id and 20 entries, the used ones first.
struct SequenceRecord {
    std::uint8_t unused1[4];
    SequenceTagId tagId;
    std::uint8_t unused2[4];
    std::array<SequenceFunction, SEQUENCE_MAX_FUNCTIONS> functions;

    // No tag id, every entry empty.
    static SequenceRecord Empty()
    {
        SequenceRecord s{};
        s.functions.fill(SequenceFunction::Empty());
        return s;
    }

    BDC_ERID TagId() const { return SequenceTagToERID(tagId); }
    void SetTagId(const BDC_ERID& id) { tagId = SequenceERIDToTag(id); }
    // The entries before the first empty one.
    std::uint32_t UsedCount() const
    {
        std::uint32_t k = 0;
        while (k < functions.size() && functions[k].IsUsed())
            ++k;
        return k;
    }
};
static_assert(sizeof(SequenceRecord) == 664);
static_assert(offsetof(SequenceRecord, tagId) == 4);
static_assert(offsetof(SequenceRecord, functions) == 24);

// Which sequence runs at one boundary transition, and how far from it.
struct SequenceAssociation {
    std::uint8_t unused[4];
    SequenceTagId tagId;
    std::uint32_t transition;  // 0 headland entry, 1 headland exit, 2 passable entry, 3 passable exit
    double offset;             // mm, added to every function's offset

    BDC_ERID TagId() const { return SequenceTagToERID(tagId); }
};
static_assert(sizeof(SequenceAssociation) == 32);
static_assert(offsetof(SequenceAssociation, tagId) == 4);
static_assert(offsetof(SequenceAssociation, transition) == 20);
static_assert(offsetof(SequenceAssociation, offset) == 24);

// ---- MT_GDR_UI_UPDATE events of the sequences (both directions) ----

// Every one starts with the event code at byte 20.
struct SequenceEventHeader {
    IPCMessageHeader Header;
    std::uint32_t Event;
};
static_assert(sizeof(SequenceEventHeader) == 24);

// UI_MA_UPDATE_SEQUENCE (both directions).
struct SequenceUpdateMessage {
    IPCMessageHeader Header;
    std::uint32_t Event;
    SequenceRecord Sequence;
};
static_assert(sizeof(SequenceUpdateMessage) == 688);
static_assert(offsetof(SequenceUpdateMessage, Sequence) == 24);

// UI_MA_LEARNED_NEW_FUNCTION: one entry in a record as long as a sequence's.
struct LearnedFunctionMessage {
    IPCMessageHeader Header;
    std::uint32_t Event;
    SequenceFunction Function;
    std::uint8_t Unset[632];
};
static_assert(sizeof(LearnedFunctionMessage) == 688);
static_assert(offsetof(LearnedFunctionMessage, Function) == 24);

// UI_MA_CURRENT_SEQUENCE_TAGID, UI_MA_CANCEL_NEW_SEQUENCE (received) and
// UI_MA_ADD_SEQUENCE (sent).
struct SequenceTagMessage {
    IPCMessageHeader Header;
    std::uint32_t Event;
    std::uint8_t Unset[4];
    SequenceTagId TagId;
};
static_assert(sizeof(SequenceTagMessage) == 44);
static_assert(offsetof(SequenceTagMessage, TagId) == 28);

// UI_MA_SEQUENCE_ERROR.
struct SequenceErrorMessage {
    IPCMessageHeader Header;
    std::uint32_t Event;
    std::uint8_t Unset[4];
    SequenceTagId TagId;
    std::uint32_t ErrorType;
    std::uint32_t ErrorCode;
    std::uint32_t ExitCode;
};
static_assert(sizeof(SequenceErrorMessage) == 56);
static_assert(offsetof(SequenceErrorMessage, ErrorType) == 44);
static_assert(offsetof(SequenceErrorMessage, ErrorCode) == 48);
static_assert(offsetof(SequenceErrorMessage, ExitCode) == 52);

// UI_MA_SEQUENCE_ASSOCIATED (both directions).
struct SequenceAssociationMessage {
    IPCMessageHeader Header;
    std::uint32_t Event;
    SequenceAssociation Association;
};
static_assert(sizeof(SequenceAssociationMessage) == 56);
static_assert(offsetof(SequenceAssociationMessage, Association) == 24);

// UI_MA_SEQUENCE_RECORDING_ALLOWED and UI_MA_TECU_STATUS_UPDATE.
struct SequenceFlagMessage {
    IPCMessageHeader Header;
    std::uint32_t Event;
    std::uint8_t Flag;
    std::uint8_t Unset[23];
};
static_assert(sizeof(SequenceFlagMessage) == 48);
static_assert(offsetof(SequenceFlagMessage, Flag) == 24);

// UI_MA_SEQUENCE_LIST: the address of the manager's name list, which the
// pages read in place through its reader.
struct SequenceListMessage {
    IPCMessageHeader Header;
    std::uint32_t Event;
    SequenceNameList* List;
    std::uint8_t Unset[24 - sizeof(SequenceNameList*)];
};
static_assert(sizeof(SequenceListMessage) == 48);
static_assert(offsetof(SequenceListMessage, List) == 24);

// UI_MA_LEARNING_MODE_STATUS from the pages.
struct SequenceLearningStateMessage {
    IPCMessageHeader Header;
    std::uint32_t Event;
    std::uint32_t State;
};
static_assert(sizeof(SequenceLearningStateMessage) == 28);
static_assert(offsetof(SequenceLearningStateMessage, State) == 24);

// UI_MA_EXECUTE_SEQUENCE.
struct SequenceExecuteMessage {
    IPCMessageHeader Header;
    std::uint32_t Event;
    std::uint8_t Unset[4];
    SequenceTagId TagId;
    std::uint8_t Started;
    std::uint8_t Unset2[7];
};
static_assert(sizeof(SequenceExecuteMessage) == 52);
static_assert(offsetof(SequenceExecuteMessage, Started) == 44);

// UI_MA_FUNCTION_ERROR.
struct SequenceFunctionErrorMessage {
    IPCMessageHeader Header;
    std::uint32_t Event;
    std::uint8_t Unset[4];
    SequenceTagId TagId;
    std::uint32_t FunctionBit;
    std::uint32_t State;
    std::uint32_t ExitCode;
    std::uint8_t Fault;
    std::uint8_t Unset2[3];
};
static_assert(sizeof(SequenceFunctionErrorMessage) == 60);
static_assert(offsetof(SequenceFunctionErrorMessage, FunctionBit) == 44);
static_assert(offsetof(SequenceFunctionErrorMessage, State) == 48);
static_assert(offsetof(SequenceFunctionErrorMessage, ExitCode) == 52);
static_assert(offsetof(SequenceFunctionErrorMessage, Fault) == 56);

// UI_MA_BOUNDARY_DISTANCE_UPDATE.
struct BoundaryDistanceMessage {
    IPCMessageHeader Header;
    std::uint32_t Event;
    std::int32_t TransitionCode;  // -1 none, 0..3
    std::uint8_t Unset[4];
    double Distance;  // mm
    std::uint8_t Approach;
    std::uint8_t Unset2[7];
};
static_assert(sizeof(BoundaryDistanceMessage) == 48);
static_assert(offsetof(BoundaryDistanceMessage, TransitionCode) == 24);
static_assert(offsetof(BoundaryDistanceMessage, Distance) == 32);
static_assert(offsetof(BoundaryDistanceMessage, Approach) == 40);

// ---- Other tasks ----

// MT_MA_STATE_CHANGE: 1 = the associated sequences are not valid, 2 = they are.
struct AutomationStateMessage {
    IPCMessageHeader Header;
    std::uint32_t State;
    std::uint8_t Unset[4];
};
static_assert(sizeof(AutomationStateMessage) == 28);
static_assert(offsetof(AutomationStateMessage, State) == 20);

// The guidance diagnostic item 29 to "FdDiagnosticsQ": one function report.
struct FunctionDiagnosticMessage {
    IPCMessageHeader Header;
    std::uint32_t Item;
    std::uint32_t FunctionBit;
    std::uint32_t State;
    std::uint32_t ExitCode;
    std::uint8_t Fault;
    std::uint8_t Unset[3];
};
static_assert(sizeof(FunctionDiagnosticMessage) == 40);
static_assert(offsetof(FunctionDiagnosticMessage, FunctionBit) == 24);
static_assert(offsetof(FunctionDiagnosticMessage, State) == 28);
static_assert(offsetof(FunctionDiagnosticMessage, ExitCode) == 32);
static_assert(offsetof(FunctionDiagnosticMessage, Fault) == 36);
