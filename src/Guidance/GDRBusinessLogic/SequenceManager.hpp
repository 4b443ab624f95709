#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "BDC/BDC_ERID.hpp"
#include "GDRBusinessLogic/SequenceNameList.hpp"
#include "GDRBusinessLogic/SequenceRecords.hpp"
#include "GPSDataObject/GPSPosition.hpp"
#include "IPC/ClientAssociation.hpp"
#include "TimerService/NRVTimer.hpp"

class BDC_ImplementDefinition;
class BDC_SetupRoot;
class DebugHistory;
class IGuidanceSound;
class IPCMessage;
struct TransitionReport;

// The headland function sequences of the headland-turn automation: up to 20
// tractor functions, each with a value and a trigger distance. The manager
// keeps the sequences of the setup data, lets the guidance pages open, edit,
// save or cancel one, keeps which sequence runs at each of the four boundary
// transitions of the current implement and checks them against what the
// tractor lets the display command, and learns a sequence from the tractor's
// function reports while the operator drives. Distances are in mm, speeds in
// mm/s. While the automation is active and the machine drives forward it
// schedules the sequence of each boundary transition ahead and commands
// each function to the tractor at its trigger point. Runs on the business
// logic task's thread; the setup data are read and written under the setup
// root's lock, one lock per operation.
class SequenceManager {
public:
    // The destinations, by index into the clients.
    enum Client : std::uint32_t {
        CLIENT_BUSINESS_LOGIC = 0,  // "GdBusinessLogicQ"
        CLIENT_PAGES,               // "GdUILogicQ"
        CLIENT_NETWORK_ACCESS,      // "GdNetAccessQ"
        CLIENT_TRACK_ERROR,         // "GdTrackErrorQ", not sent to
        CLIENT_TRACKING_TONES,      // "GdTrackTonesQ"
        CLIENT_DIAGNOSTICS,         // "FdDiagnosticsQ"
        CLIENT_COUNT
    };
    static constexpr std::uint32_t TIMER_SEQUENCE_DONE = 25;
    static constexpr std::uint32_t TIMER_DIFF_LOCK = 26;
    static constexpr std::uint32_t LEARNING = 2;
    static constexpr std::uint32_t FUNCTION_STATE_ROWS = 31;
    // Slots of the sequences being run or scheduled.
    static constexpr std::uint32_t SLOT_CURRENT = 0;
    static constexpr std::uint32_t SLOT_PENDING_HEADLAND = 1;
    static constexpr std::uint32_t SLOT_PENDING_PASSABLE = 2;
    // No association (of a transition or a slot).
    static constexpr std::uint32_t NO_ASSOCIATION = 5;
    // Why a running sequence was cancelled (UI_MA_SEQUENCE_ERROR type 4).
    enum CancelReason : std::uint32_t {
        CANCEL_SLOTS_TAKEN = 1,
        CANCEL_TRIGGER_MISSED = 2,
        CANCEL_FUNCTION_FAULT = 3,
        CANCEL_DRIVE_STRAIGHT_ON = 4,
        CANCEL_AUTOMATION_LEFT_ACTIVE = 5,
        CANCEL_VEHICLE_ABORT = 6,
        CANCEL_NEW_BOUNDARIES = 7,
    };
    static constexpr std::uint32_t SEQUENCE_ERROR_CANCELLED = 4;
    static constexpr std::uint32_t DONE_MS = 2000;
    static constexpr std::uint32_t DIFF_LOCK_MS = 2000;
    // A trigger found this far (10 ft) past its point is not run late.
    static constexpr double LATE_TRIGGER_MM = 3048.0;
    static constexpr std::uint16_t SKIPPED_FUNCTION_SOUND = 2;

    // One boundary transition's sequence being scheduled or run.
    struct Slot {
        BDC_ERID tagId;
        std::uint16_t sequenceIndex = 0;  // 0xFFFF when not in the list
        std::uint32_t transition = 5;     // association index; 5 = none
        double associationOffset = 0.0;
        double remainingDistance = SEQUENCE_UNDEFINED_DISTANCE;
        double transitionDistance = SEQUENCE_UNDEFINED_DISTANCE;
    };
    // The tractor's last report of one function.
    struct FunctionStateRow {
        std::uint32_t bit = 0;
        std::uint32_t state = 255;  // none reported
        std::uint32_t value = SEQUENCE_NO_VALUE;
        double speed = 0.0;
        double gear = 0.0;
        bool gearSet = false;
        std::uint32_t lastExitCode = 192;
        std::uint32_t latchedExitCode = 192;
    };

    SequenceManager();
    ~SequenceManager();
    SequenceManager(const SequenceManager&) = delete;
    SequenceManager& operator=(const SequenceManager&) = delete;

    // Registers the history and gives both timers the business logic's queue.
    void Initialize();
    void ProcessMessage(const IPCMessage& message);
    // A timer expiry (the id at byte 20); true when it was one of ours.
    bool HandleTimer(const IPCMessage& expiry);
    bool HandleTimer(std::uint32_t timerId);
    void AppsDataIsNotSafeToUse();

    // The learning conditions the automation passes on.
    void SetOperatorPresent(std::uint8_t present);
    void SetNetworkCommLost(std::uint8_t lost);
    void SetActiveStatePermission(std::uint32_t permission);
    // 0 = forward.
    void SetGear(std::uint32_t notForward);
    // An abort code cancels the running sequence; any code but 0 makes the
    // further functions be skipped.
    void SetVehicleExitCode(std::uint32_t code);
    // The operator chose to drive straight on: the headland sequence is skipped.
    void StraightTurnConfirmed();
    // The current implement selection (zero ids = none): the associations
    // follow it.
    void SetImplementModel(const BDC_ERID& id);
    void SetImplement(const BDC_ERID& id);

    // Tests put recorders in place of the destinations; null gives the
    // manager's own back.
    void SetClient(Client client, IClientAssociation* destination);
    // The sound of a skipped function; null gives the sound manager back.
    void SetSound(IGuidanceSound* sound);

    // For the owner and the tests.
    const std::vector<SequenceRecord>& GetSequences() const { return m_sequences; }
    const SequenceRecord& GetEditBuffer() const { return m_editBuffer; }
    const BDC_ERID& GetEditTagId() const { return m_editTagId; }
    const std::array<SequenceAssociation, 4>& GetAssociations() const { return m_associations; }
    const std::array<Slot, 3>& GetSlots() const { return m_slots; }
    SequenceNameList& GetSequenceNames() { return m_sequenceNames; }
    std::uint32_t GetApprovedFunctions() const { return m_approvedFunctions; }
    std::uint32_t GetBusyFunctions() const { return m_busyFunctions; }
    std::uint32_t GetErroredFunctions() const { return m_erroredFunctions; }
    std::uint32_t GetLearningState() const { return m_learningState; }
    std::uint32_t GetAutomationState() const { return m_automationState; }
    const FunctionStateRow* FindFunctionState(std::uint32_t bit) const;
    std::uint8_t GetCommandCounter() const { return m_commandCounter; }
    bool IsExecuting() const { return m_executing != 0; }
    std::uint32_t GetFunctionIndex() const { return m_functionIndex; }
    bool IsDiffLockPending() const { return m_diffLockPending != 0; }
    std::uint8_t GetBoundaryApproach() const { return m_boundaryApproach; }

    // The association index of a transition type, and its code for the pages.
    std::uint32_t TransitionToAssociation(std::uint32_t transitionType) const;
    static std::int32_t TransitionToDisplayCode(std::uint32_t transitionType);
    // The position of the first sequence with that tag id; -1 when none.
    int FindSequence(const BDC_ERID& tagId) const;
    bool ValidateAssociations();

    // The function bit table: whether a value code suits a function.
    static bool IsValidFunctionValue(std::uint32_t bit, std::uint32_t value);
    // Sorts entries by offset, used ones first.
    static void SortEntries(std::array<SequenceFunction, SEQUENCE_MAX_FUNCTIONS>& entries);

private:
    // ---- storage and associations ----
    void HandleSetupRoot(const IPCMessage& message);
    void LoadAllSequences();
    void LoadSequence(const BDC_ERID& tagId);
    void SelectSequence(const IPCMessage& message);
    void CancelNewSequence(const IPCMessage& message);
    void StoreSequence(const IPCMessage& message);
    bool CommitSequence(SequenceRecord& sequence);
    void WriteSequenceFunctions(const BDC_ERID& tagId);
    void LoadAssociations();
    void ReadAssociations(BDC_ImplementDefinition* definition);
    void SetAssociation(const IPCMessage& message);
    void WriteAssociation(BDC_ImplementDefinition* definition, const SequenceAssociation& association);
    void ChangeSelection(BDC_ERID& kept, const BDC_ERID& id, const char* withoutRoot);
    // The implement's definition, by name, else by model; created when asked.
    BDC_ImplementDefinition* FindImplementDefinition(bool create);

    // ---- learning ----
    void HandleVehicleFacilities(const IPCMessage& message);
    void HandleFunctionState(const IPCMessage& message);
    void LearnFunction(std::uint32_t bit, std::uint32_t value, double speed, std::int32_t gear);
    void SetLearningState(const IPCMessage& message);
    void CheckLearningConditions();
    void ResetFunctionStates();
    FunctionStateRow* FunctionState(std::uint32_t bit);

    // ---- execution ----
    using Records = TransitionReport[2];
    void HandleTrackData(const IPCMessage& message);
    void HandleAutomationState(const IPCMessage& message);
    void InvalidateBoundaryInfo(const Records& records);
    void UpdateSlotDistances(const Records& records);
    void SwapCurrent();
    void ProcessTransitions(const Records& records, bool reset);
    void DetectTransitions(const Records& records, bool reset);
    void AssignTransition(std::uint32_t association, std::uint32_t group);
    void EvaluateTriggers(const TransitionReport& record);
    bool RunFunction(double functionDistance, double implementDistance);
    void ReportSkippedFunction(std::uint32_t bit, std::uint32_t state, std::uint32_t exitCode);
    void FinishCurrent();
    void CancelSequence(std::uint32_t reason, std::uint32_t exitCode);
    void CancelSequence(std::uint32_t reason) { CancelSequence(reason, m_vehicleExitCode); }
    void RequestDiffLockAtTurnStart();
    void UpdateBoundaryDistance(const Records& records, double speed);
    void AdvanceCommandCounter();
    int NearestPendingByTrigger() const;
    int NearestPendingByTransition() const;
    const TransitionReport& RecordForSlot(const Records& records, const Slot& slot) const;
    // The used entries of a slot's sequence; null when it has none.
    const SequenceRecord* SlotSequence(const Slot& slot) const;
    bool IsCurrentSequenceFunction(std::uint32_t bit) const;
    void FillSlot(Slot& slot, const SequenceAssociation& association);

    // ---- messages ----
    void SendSequenceList();
    void SendFlag(std::uint32_t event, std::uint8_t flag);
    void SendLearnedFunction(const SequenceFunction& entry);
    void SendUpdateSequence(const SequenceRecord& sequence);
    void SendAddSequence(const BDC_ERID& tagId);
    void SendSequenceError(const BDC_ERID& tagId, std::uint32_t type, std::uint32_t code, std::uint32_t exitCode);
    void SendAssociation(const SequenceAssociation& association);
    void SendStateChange(std::uint32_t state);
    void SendLearningModeStatus(std::uint32_t state);
    void SendFunctionDiagnostic(std::uint32_t bit, std::uint32_t state, std::uint32_t exitCode);
    void SendExecuteSequence(const BDC_ERID& tagId, std::uint8_t started);
    void SendVehicleExecuteSequence(std::uint8_t counter);
    void SendRunFunction(std::uint32_t bit, std::uint32_t value, double speed, std::int32_t gear);
    void SendFunctionError(std::uint32_t bit, std::uint32_t state, std::uint32_t exitCode);
    void SendBoundaryDistance(std::int32_t code, double distance);
    void SendToneEvent(std::uint32_t event);
    template <typename M>
    void Send(Client client, const M& message, std::int32_t timeout = -1);

    void ResetSlots();
    void ClearEditBuffer(const BDC_ERID& tagId);

    std::array<ClientAssociation, CLIENT_COUNT> m_ownClients;
    std::array<IClientAssociation*, CLIENT_COUNT> m_clients;
    DebugHistory* m_log;

    std::uint32_t m_automationState = 0;
    std::vector<SequenceRecord> m_sequences;
    SequenceRecord m_editBuffer = SequenceRecord::Empty();
    SequenceNameList m_sequenceNames;
    BDC_ERID m_editTagId;
    std::size_t m_editIndex = 0;
    std::array<Slot, 3> m_slots;
    std::uint8_t m_commandCounter = 1;
    std::uint32_t m_functionIndex = 0;
    std::uint8_t m_speedLearned = 0;
    double m_speedSetPoint = 0.0;
    std::uint32_t m_speedEntry = 0;
    std::uint8_t m_gearLearned = 0;
    double m_gearSetPoint = 0.0;
    std::uint32_t m_gearEntry = 0;
    std::uint32_t m_vehicleFacilities = 0;
    std::uint32_t m_approvedFunctions = 0;
    std::uint32_t m_erroredFunctions = 0;
    std::uint32_t m_busyFunctions = 0;
    GPSPosition m_currentPosition{GPSPosition::UNITS_MILLIMETRES};
    GPSPosition m_lastLearnedPosition{GPSPosition::UNITS_MILLIMETRES};
    std::uint32_t m_learningState = 0;
    std::array<SequenceAssociation, 4> m_associations{};
    std::array<FunctionStateRow, FUNCTION_STATE_ROWS> m_functionStates;
    NRVTimer m_doneTimer;
    NRVTimer m_diffLockTimer;
    std::uint8_t m_executing = 0;
    std::uint32_t m_vehicleExitCode = 63;
    std::uint32_t m_activeStatePermission = 3;
    std::uint8_t m_operatorPresent = 0;
    std::uint8_t m_networkCommLost = 0;
    std::uint32_t m_notForward = 0;
    BDC_ERID m_implementModelId;
    BDC_ERID m_implementId;
    std::uint8_t m_diffLockPending = 0;
    std::uint8_t m_boundaryApproach = 0;

    // Null until the first setup root arrives.
    BDC_SetupRoot* m_setupRoot = nullptr;

    IGuidanceSound* m_sound;
    // What the execution saw of earlier track data.
    std::uint32_t m_lastHeadlandAssociation = NO_ASSOCIATION;
    std::uint32_t m_lastPassableAssociation = NO_ASSOCIATION;
    bool m_tracksComputedSeen = false;
    bool m_activeTracksSeen = false;
    std::uint32_t m_lastState = 0;
    // Counts the track data that announced new boundary data.
    std::uint32_t m_boundaryId = 0;
    std::uint32_t m_lastBoundaryId = 0;
    std::uint8_t m_lastTurnActive = 0;
};
