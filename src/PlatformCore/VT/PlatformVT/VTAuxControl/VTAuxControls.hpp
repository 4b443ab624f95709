#pragma once

#include <array>
#include <condition_variable>
#include <initializer_list>
#include <cstdint>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "OSWrapper/ServiceTask.hpp"
#include "VTAuxControl/KX3AuxControlsPool.hpp"
#include "VTAuxControl/VTAuxAssignmentSender.hpp"
#include "VTAuxControl/VTAuxControlHost.hpp"
#include "VTAuxControl/VTAuxControlTable.hpp"
#include "VTCommon/VTPoolObjRef.hpp"
#include "VTLayoutManager/VTScrollBar.hpp"
#include "VTObjects/VTInternalPool.hpp"
#include "VTObjects/VTObjectTypes.hpp"

class VTMessage;
class VTObject;
class VTPointer;

// The terminal's own auxiliary control (pool 3203): assigns the type 2
// auxiliary inputs of input units to the type 2 auxiliary functions of
// implements, answers their Preferred Assignment commands, learns
// assignments from operated inputs and keeps the assignment table current as
// pools come and go. It works only as the sole instance-0 terminal of its
// bus. The sending runs on the task "VTAuxCtl"; everything else on the
// terminal's threads, all under one lock.
class VTAuxControls final : public VTInternalPool, private VTAuxSenderEvents {
public:
    enum Status : int { kEnabled = 0, kDisabled = 1, kLearnMode = 2 };

    static constexpr std::uint16_t kPoolId = 3203;
    static constexpr std::uint16_t kMainMask = kx3::auxcontrols::MainMask;
    static constexpr std::uint16_t kNotAvailableMask = kx3::auxcontrols::NotAvailable;
    static constexpr std::uint16_t kUnitLostPopup = kx3::auxcontrols::UnitLost;
    static constexpr std::uint16_t kPreferredFirstNotice = kx3::auxcontrols::PreferredFirst;
    static constexpr std::uint16_t kPreferredNotice = kx3::auxcontrols::Changed;
    static constexpr std::uint16_t kLearnMismatchPopup = kx3::auxcontrols::LearnMismatch;
    static constexpr std::uint16_t kPreferredFailedFirstNotice = kx3::auxcontrols::PreferredConflictFirst;
    static constexpr std::uint16_t kPreferredFailedNotice = kx3::auxcontrols::PreferredConflict;
    static constexpr std::uint16_t kConflictIcon = kx3::auxcontrols::ConflictIcon;
    static constexpr std::uint16_t kActiveIcon = kx3::auxcontrols::ActiveIcon;
    static constexpr std::uint16_t kIndicatorPointer = kx3::auxcontrols::Indicator;
    static constexpr std::uint16_t kIndicatorObject = kx3::auxcontrols::SettingsIndicator;
    static constexpr std::uint16_t kStatusList = kx3::auxcontrols::StatusList;
    static constexpr std::uint16_t kFilterList = kx3::auxcontrols::FilterList;
    static constexpr std::uint16_t kDesignatorContainerId = kx3::auxcontrols::Placeholder;
    static constexpr std::uint16_t kDesignatorTextId = kx3::auxcontrols::SeveralAssigned;
    static constexpr std::uint16_t kNoObject = 0xFFFF;

    explicit VTAuxControls(VTAuxControlHost& host);
    ~VTAuxControls() override;

    // --- Life cycle (the terminal's calls) ---
    bool LoadPool() override;
    void Initialize() override;
    void Shutdown() override { Terminate(); }
    void Terminate();
    void Activate(std::uint32_t reason) override;
    void Deactivate() override;
    void OnTick() override { OnTimer(); }
    void OnSleep(bool sleeping) override { OnSleepStateChange(sleeping); }
    void OnTimer();
    void OnSleepStateChange(bool sleep);
    void CheckAvailability();
    void NotifyPoolIsDeleting(bool deleting);
    // The rows over the table's list under the filter; the lists disabled
    // and the status set to disabled when nothing can be assigned.
    void RebuildView();

    // --- Messages ---
    std::uint32_t ProcessMessage(const VTMessage& message) override;
    std::uint32_t HandleMessage(const VTMessage& message);
    // Every 200 ms: forgets the input units whose maintenance stopped.
    bool HasAuxInputDeviceTimedOut();

    // --- Objects of the pools ---
    void AddAuxFunction(VTObject& function);
    void AddAuxInput(VTObject& input);
    void UpdateAuxFunctionAtRuntime(VTObject& function);
    void UpdateAuxInputAtRuntime(VTObject& input);
    void OnAuxFunctionRemoved(std::uint32_t key);
    void OnAuxInputRemoved(std::uint32_t key);
    // For an input the functions assigned to it, in key order; for a
    // function its assigned input.
    void GetAssignedObjects(std::uint32_t key, std::vector<VTPoolObjRef>& objects);
    void GetAssignedWorkingSets(std::uint32_t key, std::vector<VTPoolObjRef>& objects);
    VTPoolObjRef GetDesignatorContainer() const { return VTPoolObjRef(kPoolId, kDesignatorContainerId); }
    VTPoolObjRef GetDesignatorText() const { return VTPoolObjRef(kPoolId, kDesignatorTextId); }

    // --- Status ---
    void ChangeAuxControlStatus(int status);
    // The operator's choice of a status on the screen.
    void ApplyStatusChoice(int status);
    int GetStatus() const { return m_status; }
    bool IsAuxControlActive() const { return m_status == kEnabled; }
    std::uint16_t GetStatusIcon();
    void UpdateStatusIndicator();
    bool IsAuxControlEnabled() const { return m_auxControlEnabled; }
    // Whether the screen took its entry off the settings page.
    bool IsEntryLocked() const { return m_entryLocked; }
    bool IsSoleInstanceZeroTerminal();
    std::uint32_t GetScrollPos() const { return m_scrollPos; }
    void SetScrollPos(std::uint32_t position) { m_scrollPos = position; }
    // The assignments listed on the screen, in its order.
    void RefreshAssignmentList();

    // --- The screen (mask 257) ---
    // A notice or popup of this pool in front.
    void ShowNotice(std::uint16_t maskId) { ChangeActiveMask(maskId); }
    void OnChangeFilter(std::uint8_t index);
    void RedrawRows();
    void UpdateMappingScreen();
    void ShowRow(std::uint8_t row);
    void OnChangeStatus(int choice);
    // Both answer kRefusedWhileSending when an exchange kept them from
    // acting, so that whoever operated the screen knows to try again.
    std::uint32_t OnSelectInputUnit(std::uint16_t listId);
    void OnChangeInputAssignment(bool unassign);
    // What an enter on one of the screen's objects does.
    std::uint32_t OnScreenObject(std::uint16_t objectId);
    // The Enter result of a list operation or scroll refused while
    // assignments are queued or being sent: the object cannot be operated
    // for now.
    static constexpr std::uint32_t kRefusedWhileSending = VT_RESULT_DISABLED;
    // A navigation key opens its settings mask; false for other ids.
    bool OnNavigationKey(std::uint16_t objectId);
    std::uint32_t OnEnterRelease() override;
    void RefreshInputListOfType(std::uint32_t type);
    bool IsAnyAuxFunctionAvailable();
    bool IsAnyAuxInputAvailable();
    std::uint8_t GetFocusRow() const { return m_focusRow; }
    std::uint8_t GetFilter() const { return m_filter; }
    bool AreListControlsEnabled() const { return m_listControlsEnabled; }
    const std::vector<VTAuxControlAssignment*>& GetCurrentAssignmentList() const { return m_currentAssignmentList; }
    const VTScrollBar& GetScrollBar() const { return m_scrollBar; }
    // The scroll bar over the pool's objects, once they are loaded.
    void AttachScreenObjects();
    // The first id new list items may take.
    void SetNextListPointerId(std::uint32_t id) { m_nextListPointerId = id; }

    // --- Sending (the task's body; tests drive it directly) ---
    void SendQueuedAssignments();
    void RemoveAllAssignments();
    void PollSender(std::uint32_t nowMs);
    bool IsSenderBusy();
    bool IsTaskRunning() const { return m_task.Started(); }
    // On the terminal's command path, under its message lock: the screen
    // changes the sending task left for it.
    void ApplyScreenWork();

    // Runs f(table) under the lock.
    template <typename F> auto WithTable(F&& f)
    {
        std::lock_guard lock(m_lock);
        return f(m_table);
    }

private:
    // The table's environment is the host itself.
    void InitMembers();
    void OnPostLoad();
    void Lock(const char* reason);
    bool IsAvailable();
    void OnActivateLocked(std::uint32_t reason);

    // Messages.
    void OnAuxiliaryAssignmentResponseType2(std::uint16_t source, std::uint16_t functionObjectId,
                                            std::uint8_t errorCode);
    void OnStatusEnableResponse(std::uint16_t source, const VTMessage& message);
    void OnInputStatus(std::uint16_t source, const VTMessage& message);
    std::uint8_t OnPreferredAssignment(const VTMessage& message);
    void OnPreferredAssignmentResult(std::uint16_t poolId, std::uint32_t queued, std::uint32_t flags);
    void HandleLearnModeAssignment(std::uint16_t poolId, std::uint16_t inputObjectId);
    void AdvanceLearnMode();
    void HandleInputRemoval(std::uint32_t key, bool dropInput);
    void HandleFunctionRemoval(std::uint32_t key);
    // The functions that hold or wait for the input get it back once its
    // unit is ready again.
    void RememberAssignmentsOf(std::uint32_t inputKey);
    // Queues what waits for units that are ready now (and sends it while
    // enabled); a unit back after its time-out first has its inputs taken
    // into the table again.
    void ApplyWaitingAssignments();
    void PresetFirstNoticeChoice();

    // Own commands and screen.
    void ChangeActiveMask(std::uint16_t maskId);
    void ChangeNumericValue(std::uint16_t objectId, std::uint32_t value);
    void SetListValue(std::uint16_t listId, std::uint8_t value);
    void PostCommand(std::uint8_t code, std::uint16_t objectId, std::initializer_list<std::uint8_t> rest);
    void HideShow(std::uint16_t objectId, bool show);
    void EnableObject(std::uint16_t objectId, bool enable);
    void ChangeAttribute(std::uint16_t objectId, std::uint8_t attribute, std::uint32_t value);
    void ChangeWidth(std::uint16_t objectId, std::uint16_t width);
    void PointAt(std::uint16_t pointerId, VTPoolObjRef target);
    void PointAtOwn(std::uint16_t pointerId, std::uint16_t objectId);
    void MoveCursor();
    VTPoolObjRef WorkingSetOf(std::uint16_t poolId);
    // The entry a row shows, none past the list's ends.
    VTAuxControlAssignment* EntryOfRow(std::uint8_t row) const;
    VTAuxControlAssignment* FocusEntry() const;
    bool SendingAssignments() const;
    void ShowAuxInputWithDropDownLists(std::uint32_t functionKey, std::uint32_t input, std::uint8_t row,
                                       std::uint32_t type);
    void BuildInputList(const std::vector<VTAuxFunction*>& inputs, std::uint16_t listId);
    VTPointer* NewListPointer();
    std::uint32_t OnScroll(bool down);
    void OnNoticeChoice(std::uint16_t objectId);
    void OnNoticeDecision(bool back);
    void ReturnToMainMask();
    bool IsSleeping() const;

    // VTAuxSenderEvents.
    void SendAuxMessage(std::uint16_t poolId, const std::uint8_t* bytes, std::uint32_t length) override;
    std::array<std::uint8_t, 8> GetNodeName(std::uint16_t poolId) override { return m_host.GetNodeName(poolId); }
    void ShowFailurePopup(std::uint16_t maskId, std::uint32_t functionKey, std::uint32_t inputKey) override;
    void RefreshLists() override;
    void RefreshDesignators(std::uint32_t inputKey, std::uint32_t functionKey) override;
    void RefreshRegionsIndicator() override;
    void EnableListControls(bool enable) override;

    static void TaskEntry(void* self);
    void MonitorAssignmentQueue();
    // One poll as the sending task makes it; what it leaves for the screen
    // goes to the terminal's command path.
    void PollAsSendingTask(std::uint32_t nowMs);
    // An item count (itemCount) or a position for the scroll bar.
    void ChangeScrollBar(bool itemCount, std::uint16_t value);
    void ApplyDueScrollBarChanges();
    void StartTask();

    VTAuxControlHost& m_host;
    std::recursive_mutex m_lock;
    std::condition_variable_any m_wake;
    VTAuxControlTable m_table;
    VTAuxAssignmentSender m_sender;
    ServiceThread m_task;

    bool m_auxControlEnabled = true;
    bool m_entryLocked = false;
    bool m_stopping = false;
    bool m_poolDeleting = false;
    bool m_screenInitialised = false;
    int m_status = kDisabled;
    int m_previousStatus = kDisabled;
    int m_statusBeforeLearnMode = kDisabled;
    std::uint32_t m_scrollPos = 0;
    std::uint8_t m_focusRow = 0;
    std::vector<VTAuxControlAssignment*> m_currentAssignmentList;
    std::map<std::uint32_t, std::uint8_t> m_inputStatus;
    std::vector<std::uint32_t> m_deferredFunctions;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> m_deferredInputs;
    bool m_removingAll = false;
    bool m_runtimeUpdate = false;
    bool m_preferredNoticePending = false;
    std::uint16_t m_preferredCount = 0;
    bool m_powerChangeInProgress = false;
    std::uint8_t m_queuedPowerChange = 0;
    bool m_notAvailableShown = false;
    bool m_listControlsEnabled = false;
    bool m_listControlsApplied = false;
    bool m_statusListEnabled = false;
    std::uint8_t m_filter = 0;
    bool m_filterActive = false;
    // An input a function is to get once its unit is ready: a preferred pair
    // whose unit was not ready yet, or an assignment its unit lost. The unit
    // is found by its NAME (by the pool id it had when the NAME is unknown).
    struct WaitingAssignment {
        std::uint32_t functionKey = 0;
        std::array<std::uint8_t, 8> unitName{};
        std::uint16_t unitPool = 0xFFFF;
        std::uint16_t inputId = 0;
    };
    std::vector<WaitingAssignment> m_waiting;
    // Units whose inputs the table forgot when their maintenance stopped.
    std::vector<std::uint16_t> m_lostUnits;
    std::vector<std::uint32_t> m_inputChoiceKeys;
    std::vector<std::uint16_t> m_inputChoicePointers;
    // The unit chosen on the focus row while its input is still to be
    // chosen: the rows are drawn again whenever any pool loads, and that
    // redraw must not take the unit's inputs away from the operator.
    struct UnitChoice {
        std::uint32_t function = 0;
        std::uint16_t pool = kNoObject;
    } m_unitChoice;
    std::uint32_t m_nextListPointerId = 2500;
    VTScrollBar m_scrollBar;
    // The sending task holds none of the terminal's locks while the render
    // reads the screen under its message lock. The task's own screen's lists
    // and pointers change through the own commands; the regions' indicator,
    // the pools' designators and the scroll bar, which change in place, wait
    // here for ApplyScreenWork. The scroll bar's changes keep their order: a
    // position is clamped to the item count it meets.
    bool m_onSendingTask = false;
    bool m_indicatorDue = false;
    std::vector<std::pair<std::uint16_t, std::uint16_t>> m_designatorsDue;
    struct ScrollBarChange {
        bool itemCount = false;
        std::uint16_t value = 0;
    };
    std::vector<ScrollBarChange> m_scrollBarDue;
    std::uint16_t m_shownMask = kNoObject;
    bool m_operatorChoiceEnable = false;
    // What each row's function pointers show, for the failure popups.
    std::array<VTPoolObjRef, 5> m_rowFunction{};
    std::array<VTPoolObjRef, 5> m_rowFunctionWorkingSet{};
    bool m_wasAvailable = true;
    bool m_firstActivation = true;
    bool m_blink = false;
    bool m_blinkActive = false;
    std::uint32_t m_workingSetAddressCount = 0xFFFFFFFF;
};
