#include "VTAuxControl/VTAuxControls.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <utility>

#include "DebugHistory/DebugHistory.hpp"
#include "FileSystem/FSPaths.hpp"
#include "MessageLibrary/VTMessage.hpp"
#include "VTAuxControl/VTAuxPreferredAssignment.hpp"
#include "VTObjects/VTAuxObjects.hpp"
#include "VTObjects/VTInputList.hpp"
#include "VTObjects/VTObjectPool.hpp"

namespace {

constexpr std::uint8_t kPointingEvent = 0x13;
constexpr std::uint8_t kPreferredAssignment = 0x22;
constexpr std::uint8_t kAssignment = 0x24;
constexpr std::uint8_t kStatusEnable = 0x25;
constexpr std::uint8_t kInputStatus = 0x26;
constexpr std::uint8_t kChangeActiveMask = 0xAD;
constexpr std::uint8_t kChangeNumericValue = 0xA8;
constexpr std::uint32_t kTaskGroup = 0;
constexpr std::uint32_t kTaskId = 5500;
constexpr std::uint32_t kReasonOwnPool = 7;
// The operating state of an input unit's status message while learn mode
// runs and the input is operated.
constexpr std::uint8_t kLearnActivated = 3;
constexpr std::uint8_t kLockedAttribute = 0x40;
constexpr std::uint32_t kUnmapped = VTAuxControlAssignment::kRemoval;
constexpr std::uint8_t kVisibleRows = 5;

std::uint16_t PoolOf(std::uint32_t key) { return static_cast<std::uint16_t>(key >> 16); }
std::uint16_t IdOf(std::uint32_t key) { return static_cast<std::uint16_t>(key & 0xFFFF); }
std::uint32_t KeyOf(std::uint16_t pool, std::uint16_t id) { return (std::uint32_t{pool} << 16) | id; }

// Only the bytes the message has: a short message reads as too short, never
// past its end.
bool HasBytes(const VTMessage& message, std::uint32_t needed, const char* name)
{
    if (message.GetMessageLength() >= needed && message.GetBuffer() != nullptr)
        return true;
    DebugHistoryLog(VTAuxControlLog(),
                    "VTAuxControls::HandleMessage() - INFO: %s of %u bytes is too short, ignored", name,
                    message.GetMessageLength());
    return false;
}

std::uint16_t U16(const std::uint8_t* bytes, std::uint32_t at)
{
    return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

// A program-wide flag, as the sending code reads it.
std::atomic<bool> g_sleeping{false};

} // namespace

VTAuxControls::VTAuxControls(VTAuxControlHost& host)
    : VTInternalPool(kPoolId), m_host(host), m_table(host), m_sender(m_table, host, *this)
{
    InitMembers();
}

VTAuxControls::~VTAuxControls()
{
    Terminate();
}

// --- Life cycle ---

bool VTAuxControls::IsSleeping() const { return g_sleeping; }

void VTAuxControls::InitMembers()
{
    DebugHistoryLog(VTAuxControlLog(), "VTAuxControls::InitMembers() - INFO: Got called");
    m_auxControlEnabled = true;
    m_sender.SetEnabled(true);
    m_status = m_previousStatus = m_statusBeforeLearnMode = kDisabled;
    m_inputStatus.clear();
    m_table.Clear();
    m_waiting.clear();
    m_lostUnits.clear();
    m_sender.ClearQueue();
    m_sender.Reset();
    m_currentAssignmentList.clear();
    m_scrollPos = 0;
    m_focusRow = 0;
    m_preferredCount = 0;
    m_runtimeUpdate = false;
    m_preferredNoticePending = false;
    m_powerChangeInProgress = false;
    m_queuedPowerChange = 0;
    m_listControlsEnabled = false;
    m_listControlsApplied = false;
    m_statusListEnabled = false;
    m_filter = 0;
    m_filterActive = false;
    g_sleeping = false;
    m_sender.SetSleeping(false);
}

bool VTAuxControls::LoadPool()
{
    std::lock_guard lock(m_lock);
    SetTransferFlag(true);
    const bool loaded = LoadFromFileSys(FS_PATH_VERSIONED, "PlatformVT\\KX3AuxControls", "KX3auxcontrol.iop");
    if (loaded && HasVTPlusRecords() && LoadVTPlusFile() == 0)
        DebugHistoryLog(VTAuxControlLog(), "VTAuxControls::Load() - INFO: LoadVTPlusFile() failed");
    SetTransferFlag(false);
    OnPostLoad();
    // The pool works on the objects it has; a missing file leaves it empty.
    return true;
}

void VTAuxControls::Initialize()
{
    std::lock_guard lock(m_lock);
    DebugHistoryLog(VTAuxControlLog(), "VTAuxControls::Initialize() - INFO: Got called");
    m_table.Clear();
    m_waiting.clear();
    m_lostUnits.clear();
    m_stopping = false;
    m_poolDeleting = false;
    m_focusRow = 0;
    m_preferredCount = 0;
    m_runtimeUpdate = false;
    m_preferredNoticePending = false;
    m_powerChangeInProgress = false;
    m_listControlsEnabled = false;
    m_listControlsApplied = false;
    m_statusListEnabled = false;
    m_filter = 0;
    m_filterActive = false;
    g_sleeping = false;
    m_sender.SetSleeping(false);
    m_sender.Reset();
    m_sender.SetRunning(true);
    m_auxControlEnabled = true;
    m_sender.SetEnabled(true);
    m_screenInitialised = true;
}

void VTAuxControls::Lock(const char* reason)
{
    DebugHistoryLog(VTAuxControlLog(), "%s", reason);
    m_entryLocked = true;
    m_host.LockSettingsEntry();
}

void VTAuxControls::AttachScreenObjects()
{
    m_scrollBar.Attach(this, kx3::auxcontrols::ScrollBar, kx3::auxcontrols::ScrollTrack, kx3::auxcontrols::ScrollThumb,
                       kx3::auxcontrols::ScrollUp, kx3::auxcontrols::ScrollDown, 5);
}

void VTAuxControls::OnPostLoad()
{
    AttachScreenObjects();
    if (GetWorkingSet() == nullptr)
        Lock("VTAuxControls::OnPostLoad() - ERROR: Couldn't determine WS. Aux Control LOCKED.");
    if (auto* list = dynamic_cast<VTInputList*>(GetInputList(kStatusList)))
        list->SetValue(kDisabled, false);
    else
        Lock("VTAuxControls::OnPostLoad() - ERROR: Cannot find input list [AUXCTRL_STATUS_LISTBOX]. Aux Control "
             "will be disabled.");
    if (auto* list = dynamic_cast<VTInputList*>(GetInputList(kFilterList)))
        list->SetValue(0, false);
    else
        Lock("VTAuxControls::OnPostLoad() - ERROR: Cannot find input list [AUXCTRL_FILTER_LISTBOX]. Aux Control "
             "will be disabled.");
    for (std::uint16_t id = 1253; id <= 1257; ++id)
        if (GetNumberVariable(id) == nullptr) {
            DebugHistoryLog(VTAuxControlLog(),
                            "VTAuxControls::OnPostLoad() - ERROR: Couldn't find conflict number variable (id=%d). Aux "
                            "Control LOCKED",
                            int(id));
            m_entryLocked = true;
            m_host.LockSettingsEntry();
        }
}

bool VTAuxControls::IsSoleInstanceZeroTerminal()
{
    return m_host.GetOwnFunctionInstance() == 0 && m_host.CountInstanceZeroTerminals() == 1;
}

// A count of 0 passes: the terminal's own claim may not be in the node
// table yet.
bool VTAuxControls::IsAvailable()
{
    return m_host.GetOwnFunctionInstance() == 0 && m_host.CountInstanceZeroTerminals() <= 1;
}

void VTAuxControls::Activate(std::uint32_t reason)
{
    std::lock_guard lock(m_lock);
    OnActivateLocked(reason);
}

void VTAuxControls::OnActivateLocked(std::uint32_t reason)
{
    if (!IsAvailable()) {
        if (!m_notAvailableShown) {
            m_notAvailableShown = true;
            DebugHistoryLog(VTAuxControlLog(),
                            "AuxControls::OnActivate() - INFO: #VTs with Function Instance 0: [%d], This VT's Function "
                            "Instance: [%d]",
                            int(m_host.CountInstanceZeroTerminals()), int(m_host.GetOwnFunctionInstance()));
            if (m_status != kEnabled)
                ChangeActiveMask(kNotAvailableMask);
            else
                m_host.ChangeActivePool(reason, kPoolId, kNotAvailableMask);
        }
        if (m_wasAvailable) {
            m_host.SetRegionsAuxIndicator(kPoolId, kNoObject);
            InitMembers();
            m_screenInitialised = true;
            m_wasAvailable = false;
        }
        return;
    }
    if (!m_wasAvailable) {
        Initialize();
        OnPostLoad();
        m_wasAvailable = true;
    }
    if (m_firstActivation) {
        m_firstActivation = false;
        m_sender.Reset();
        m_screenInitialised = true;
        m_scrollPos = 0;
        m_focusRow = 0;
        RedrawRows();
        RefreshLists();
        if (m_auxControlEnabled)
            StartTask();
        ChangeNumericValue(kIndicatorPointer, kNoObject);
    } else {
        m_host.SetLastShownInternalPool(kPoolId);
    }
    if (!m_host.IsAlarmMaskOfPoolShown(kPoolId))
        ChangeActiveMask(kMainMask);
    RedrawRows();
    VTInternalPool::Activate(reason);
}

void VTAuxControls::Deactivate()
{
    std::lock_guard lock(m_lock);
    DebugHistoryLog(VTAuxControlLog(), "VTAuxControls::OnDeactivate() - INFO: Aux screen left.");
    if (m_status == kLearnMode) {
        ApplyStatusChoice(m_statusBeforeLearnMode);
        m_host.SetAuxControlLearnMode(false);
    }
}

void VTAuxControls::CheckAvailability()
{
    std::lock_guard lock(m_lock);
    if (!IsAvailable() && !m_notAvailableShown)
        OnActivateLocked(kReasonOwnPool);
}

void VTAuxControls::NotifyPoolIsDeleting(bool deleting)
{
    std::lock_guard lock(m_lock);
    DebugHistoryLog(VTAuxControlLog(),
                    "AuxControls::NotifyPoolIsDeleting() - INFO: #VTs with Function Instance 0: [%d], This VT's "
                    "Function Instance: [%d]",
                    int(m_host.CountInstanceZeroTerminals()), int(m_host.GetOwnFunctionInstance()));
    if (IsSoleInstanceZeroTerminal())
        m_poolDeleting = deleting;
}

void VTAuxControls::Terminate()
{
    {
        std::lock_guard lock(m_lock);
        m_stopping = true;
        m_sender.SetRunning(false);
        m_sender.ClearQueue();
    }
    m_wake.notify_all();
    m_task.Join();
    // A terminal started again starts its sending task again, and judges
    // its availability afresh: the last run's view of the other terminals
    // would empty the table of the pools loaded since the start, or keep
    // back the notice.
    std::lock_guard lock(m_lock);
    m_firstActivation = true;
    m_wasAvailable = true;
    m_notAvailableShown = false;
}

// --- Status ---

void VTAuxControls::SetListValue(std::uint16_t listId, std::uint8_t value)
{
    if (auto* list = dynamic_cast<VTInputList*>(GetInputList(listId)))
        list->SetValue(value, false);
}

std::uint16_t VTAuxControls::GetStatusIcon()
{
    std::lock_guard lock(m_lock);
    return m_table.GetConflictGroupCount() > 0 ? kConflictIcon : kActiveIcon;
}

void VTAuxControls::ChangeAuxControlStatus(int status)
{
    std::lock_guard lock(m_lock);
    if (status != m_status) {
        m_previousStatus = m_status;
        m_status = status;
        DebugHistoryLog(VTAuxControlLog(), "VTAuxControls::ChangeAuxControlStatus() - INFO: Changing Status from [%d] to [%d]",
                        m_previousStatus, m_status);
    }
    SetListValue(kStatusList, static_cast<std::uint8_t>(status));
    switch (status) {
    case kEnabled:
        SetListValue(kFilterList, 0);
        m_host.SetAuxControlLearnMode(false);
        m_host.SetRegionsAuxIndicator(kPoolId, m_table.GetConflictGroupCount() > 0 ? kConflictIcon : kActiveIcon);
        break;
    case kDisabled:
        SetListValue(kFilterList, 0);
        m_host.SetAuxControlLearnMode(false);
        m_host.SetRegionsAuxIndicator(kPoolId, kNoObject);
        break;
    case kLearnMode:
        m_sender.RemoveAllAssignments();
        SetListValue(kFilterList, 0);
        m_host.SetAuxControlLearnMode(true);
        m_host.SetRegionsAuxIndicator(kPoolId, kNoObject);
        break;
    default:
        break;
    }
    m_wake.notify_all();
}

void VTAuxControls::ApplyStatusChoice(int status)
{
    std::lock_guard lock(m_lock);
    switch (status) {
    case kEnabled:
        ChangeAuxControlStatus(kEnabled);
        m_sender.SendQueuedAssignments();
        break;
    case kDisabled:
        ChangeAuxControlStatus(kDisabled);
        m_sender.RemoveAllAssignments();
        break;
    case kLearnMode:
        m_statusBeforeLearnMode = m_status;
        ChangeAuxControlStatus(kLearnMode);
        break;
    default:
        break;
    }
    RedrawRows();
    m_wake.notify_all();
}

void VTAuxControls::RefreshAssignmentList()
{
    m_currentAssignmentList = m_table.GetAllList(0);
}

void VTAuxControls::UpdateStatusIndicator()
{
    const std::uint32_t count = m_host.GetWorkingSetAddressCount();
    if (count == m_workingSetAddressCount)
        return;
    m_workingSetAddressCount = count;
    ChangeNumericValue(kIndicatorPointer, count != 0 ? kIndicatorObject : kNoObject);
}

// --- Sleep, wake and the periodic work ---

void VTAuxControls::OnSleepStateChange(bool sleep)
{
    {
        std::lock_guard lock(m_lock);
        if (m_powerChangeInProgress) {
            if (sleep && !g_sleeping) {
                DebugHistoryLog(VTAuxControlLog(), "VTAuxControls::OnSleepStateChange() - INFO: Queuing Sleep");
                m_queuedPowerChange = 2;
            } else if (!sleep && g_sleeping) {
                DebugHistoryLog(VTAuxControlLog(), "VTAuxControls::OnSleepStateChange() - INFO: Queuing Wakeup");
                m_queuedPowerChange = 1;
            }
            return;
        }
        m_powerChangeInProgress = true;
        DebugHistoryLog(VTAuxControlLog(), "VTAuxControls::OnSleepStateChange() - INFO: Got called. %s",
                        sleep ? "Going to sleep" : "Waking up");
        g_sleeping = sleep;
        m_sender.SetSleeping(sleep);
    }
    // The sender sees the sleep before the removals are queued: a waiting
    // exchange ends without its remaining tries.
    m_wake.notify_all();
    std::lock_guard lock(m_lock);
    ChangeActiveMask(kMainMask);
    if (sleep) {
        m_removingAll = true;
        m_sender.RemoveAllAssignments();
        m_removingAll = false;
        DebugHistoryLog(VTAuxControlLog(), "VTAuxControls::OnSleepStateChange() - INFO: AuxControl: Sleeping ...");
        const bool queued = m_queuedPowerChange != 0;
        const std::uint8_t pending = m_queuedPowerChange;
        InitMembers();
        // What arrived while the sleep was processed stays for the next tick.
        if (queued)
            m_queuedPowerChange = pending;
        m_host.SetRegionsAuxIndicator(kPoolId, kNoObject);
        m_screenInitialised = false;
    } else {
        DebugHistoryLog(VTAuxControlLog(), "VTAuxControls::OnSleepStateChange() - INFO: Aux Control waking up ...");
        m_notAvailableShown = false;
        Initialize();
        OnPostLoad();
    }
    m_powerChangeInProgress = false;
}

void VTAuxControls::OnTimer()
{
    std::uint8_t queued = 0;
    {
        std::lock_guard lock(m_lock);
        if (m_sender.IsBusy()) {
            m_blink = !m_blink;
            m_blinkActive = true;
        } else if (m_blinkActive) {
            m_blink = m_blinkActive = false;
        }
        if (!m_removingAll) {
            while (!m_deferredFunctions.empty() && !m_removingAll) {
                const std::uint32_t key = m_deferredFunctions.front();
                m_deferredFunctions.erase(m_deferredFunctions.begin());
                HandleFunctionRemoval(key);
            }
            while (!m_deferredInputs.empty() && !m_removingAll) {
                const std::uint32_t key = m_deferredInputs.front().first;
                m_deferredInputs.erase(m_deferredInputs.begin());
                HandleInputRemoval(key, true);
            }
        }
        if (!m_powerChangeInProgress) {
            queued = m_queuedPowerChange;
            m_queuedPowerChange = 0;
        }
    }
    if (queued == 2)
        OnSleepStateChange(true);
    else if (queued == 1)
        OnSleepStateChange(false);
    std::lock_guard lock(m_lock);
    UpdateStatusIndicator();
    // The sending task waits without limit while it has nothing to send: the
    // tick wakes it only for a running exchange, whose time it measures, or
    // for entries queued meanwhile.
    if (m_sender.IsBusy() || m_sender.GetQueueSize() != 0)
        m_wake.notify_all();
}

bool VTAuxControls::HasAuxInputDeviceTimedOut()
{
    std::lock_guard lock(m_lock);
    bool any = false;
    if (!m_screenInitialised)
        return false;
    for (std::uint16_t node : m_host.GetAuxInputUnits()) {
        if (!m_host.HasAuxInputUnitTimedOut(node))
            continue;
        any = true;
        DebugHistoryLog(VTAuxControlLog(), "VTAuxControls::HasAuxInputDeviceTimedOut() - INFO: Pool [%d] timed out",
                        int(node));
        ShowNotice(kUnitLostPopup);
        // The implement is told (without storing it) that the input is gone,
        // and the assignment waits for the unit to come back.
        for (std::uint32_t input : m_table.GetAuxInputKeysOfPool(node))
            HandleInputRemoval(input, true);
        m_table.RemoveAuxInputsOfPool(node);
        m_sender.SendQueuedAssignments();
        RebuildView();
        m_host.ForgetAuxInputUnit(node);
        if (std::find(m_lostUnits.begin(), m_lostUnits.end(), node) == m_lostUnits.end())
            m_lostUnits.push_back(node);
    }
    // A unit that went ready (or away) changes what can be assigned: the
    // screen follows at once, and what waited for the unit is assigned.
    bool returned = false;
    if (m_host.TakeAuxInputUnitsChanged()) {
        RebuildView();
        returned = m_sender.GetQueueSize() != 0;
    }
    // Only a lost or returning unit gives the sending task something to do.
    if (any || returned)
        m_wake.notify_all();
    return any;
}

// --- Messages ---

std::uint32_t VTAuxControls::ProcessMessage(const VTMessage& message)
{
    return HandleMessage(message);
}

std::uint32_t VTAuxControls::HandleMessage(const VTMessage& message)
{
    std::lock_guard lock(m_lock);
    const std::uint32_t length = message.GetMessageLength();
    if (length == 0 || message.GetBuffer() == nullptr)
        return 0;
    const std::uint8_t* bytes = message.GetBuffer();
    const std::uint16_t source = static_cast<std::uint16_t>(message.GetSource());
    if (!IsSoleInstanceZeroTerminal()) {
        // The pool's own mask change still reaches its working set.
        if (bytes[0] == kChangeActiveMask)
            return VTInternalPool::ProcessMessage(message);
        return 0;
    }
    std::uint32_t result = 0;
    switch (bytes[0]) {
    case kPointingEvent:
        if (HasBytes(message, 7, "Pointing Event"))
            DebugHistoryLog(VTAuxControlLog(),
                            "VTAuxControls::HandleMessage() - INFO: Pointing Event: X[%d], Y[%d], Held State[%d]",
                            int(U16(bytes, 1)), int(U16(bytes, 3)), int(U16(bytes, 5)));
        break;
    case kPreferredAssignment: {
        if (!HasBytes(message, 2, "Preferred Assignment"))
            break;
        DebugHistoryLog(VTAuxControlLog(), "VTAuxControls::HandleMessage() - INFO: Got Preferred Assignment: PoolId[%d]",
                        int(source));
        const std::uint8_t error = OnPreferredAssignment(message);
        const std::uint16_t faulty = error != 0 ? m_table.GetFaultyFunctionObjectId() : 0xFFFF;
        const std::uint8_t answer[8] = {kPreferredAssignment, error, static_cast<std::uint8_t>(faulty),
                                        static_cast<std::uint8_t>(faulty >> 8), 0xFF, 0xFF, 0xFF, 0xFF};
        m_host.SendMessage(source, answer, sizeof answer);
        break;
    }
    case kAssignment:
        if (!HasBytes(message, 4, "Assignment Response"))
            break;
        DebugHistoryLog(VTAuxControlLog(),
                        "VTAuxControls::HandleMessage() - INFO: Got Assignment Response: PoolId[%d], FunctionId[%d], "
                        "ErrorCode[%d]",
                        int(source), int(U16(bytes, 1)), int(bytes[3]));
        OnAuxiliaryAssignmentResponseType2(source, U16(bytes, 1), bytes[3]);
        break;
    case kStatusEnable:
        if (HasBytes(message, 5, "Status Enable response"))
            OnStatusEnableResponse(source, message);
        break;
    case kInputStatus:
        if (HasBytes(message, 8, "Input Status"))
            OnInputStatus(source, message);
        break;
    default:
        result = VTInternalPool::ProcessMessage(message);
        break;
    }
    m_wake.notify_all();
    return result;
}

void VTAuxControls::OnStatusEnableResponse(std::uint16_t source, const VTMessage& message)
{
    const std::uint8_t* bytes = message.GetBuffer();
    DebugHistoryLog(VTAuxControlLog(),
                    "VTAuxControls::HandleMessage() - INFO: Got Status Enable response: PoolId[%d], Input "
                    "ObjectId[%d], Status[%d], Error[%d]",
                    int(source), int(U16(bytes, 1)), int(bytes[3]), int(bytes[4]));
    if (!m_auxControlEnabled || !m_sender.IsWaitingForStatusEnable() ||
        source != PoolOf(m_sender.GetCurrent().inputKey))
        return;
    const std::uint8_t requested = m_sender.GetCurrent().remove != 0 ? 0 : 1;
    if (!m_sender.GetError() && (bytes[4] != 0 || bytes[3] != requested))
        m_sender.SetError();
    m_sender.HandOver();
}

void VTAuxControls::OnAuxiliaryAssignmentResponseType2(std::uint16_t source, std::uint16_t functionObjectId,
                                                       std::uint8_t errorCode)
{
    if (!m_auxControlEnabled || !m_sender.IsWaitingForAssignment())
        return;
    const VTAuxQueuedEntry current = m_sender.GetCurrent();
    // Only the node the command went to answers for this exchange.
    if (m_sender.GetError() || functionObjectId != IdOf(current.functionKey) || source != PoolOf(current.functionKey)) {
        DebugHistoryLog(VTAuxControlLog(),
                        "VTAuxControls::OnAuxiliaryAssignmentResponseType2() - INFO: Got random response...");
        return;
    }
    VTAuxControlAssignment* assignment = m_table.GetAssignment(current.functionKey);
    bool reapply = false;
    if (errorCode != 0) {
        m_sender.Rollback(VTAuxAssignmentSender::kPopupRefused);
        RefreshAssignmentList();
    } else if (current.remove != 0 && current.store == 0) {
        DebugHistoryLog(VTAuxControlLog(),
                        "VTAuxControls::OnAuxiliaryAssignmentResponseType2() - INFO: Processing temporary removal ...");
        if (assignment != nullptr) {
            const std::uint32_t input = assignment->GetAssignedInputKey();
            assignment->SetAssignedInputKey(0);
            RefreshDesignators(input, current.functionKey);
            if (m_table.GetAuxInput(input) != nullptr) {
                DebugHistoryLog(VTAuxControlLog(), m_status != kEnabled
                                                       ? "VTAuxControls::OnAuxiliaryAssignmentResponseType2() - INFO: "
                                                         "Reason for temporary removal: Aux Control is disabled or in "
                                                         "Learn Mode"
                                                       : "VTAuxControls::OnAuxiliaryAssignmentResponseType2() - INFO: "
                                                         "Reason for temporary removal: Aux Function/Input Attribute "
                                                         "Update during Runtime");
                assignment->SetQueuedInputKey(current.queueAfterRemove != 0 ? input : 0);
            } else {
                DebugHistoryLog(VTAuxControlLog(),
                                "VTAuxControls::OnAuxiliaryAssignmentResponseType2() - INFO: Reason for temporary "
                                "removal: Aux Input is not available any more");
                assignment->SetQueuedInputKey(0);
            }
            RedrawRows();
            reapply = !m_waiting.empty();
        }
    } else if (current.remove != 0) {
        if (assignment != nullptr) {
            const std::uint32_t queued = assignment->GetQueuedInputKey();
            const std::uint32_t input = assignment->GetAssignedInputKey();
            if (queued == kUnmapped) {
                DebugHistoryLog(VTAuxControlLog(),
                                "VTAuxControls::OnAuxiliaryAssignmentResponseType2() - INFO:%53sProcessing permanent "
                                "removal:%53sOperator has chosen 'Unmapped'",
                                "", "");
                assignment->SetAssignedInputKey(0);
                RefreshDesignators(input, current.functionKey);
                assignment->SetQueuedInputKey(0);
                RedrawRows();
            } else if (queued != 0) {
                DebugHistoryLog(VTAuxControlLog(),
                                "VTAuxControls::OnAuxiliaryAssignmentResponseType2() - INFO: Processing permanent "
                                "removal: Operator has chosen PoolId[%d] InputId[%d]",
                                int(PoolOf(queued)), int(IdOf(queued)));
                assignment->SetAssignedInputKey(0);
                RefreshDesignators(input, current.functionKey);
                if (assignment->GetConflictGroupNumber() != 0)
                    DebugHistoryLog(VTAuxControlLog(),
                                    "VTAuxControls::OnAuxiliaryAssignmentResponseType2() - INFO: Operator's choice "
                                    "causes Conflict: Conflict Group Number[%d]",
                                    int(assignment->GetConflictGroupNumber()));
                else
                    m_sender.SendAssignment(current.functionKey, queued, 1, 0, 0);
            }
        }
    } else if (assignment != nullptr) {
        assignment->SetAssignedInputKey(assignment->GetQueuedInputKey());
        RefreshDesignators(assignment->GetAssignedInputKey(), current.functionKey);
        assignment->SetQueuedInputKey(0);
        if (m_status == kLearnMode)
            AdvanceLearnMode();
        else
            RedrawRows();
    }
    m_sender.HandOver();
    // A unit that came back while its lost assignment was still being taken
    // back gets it now.
    if (reapply) {
        ApplyWaitingAssignments();
        RedrawRows();
    }
}

void VTAuxControls::OnInputStatus(std::uint16_t source, const VTMessage& message)
{
    const std::uint8_t* bytes = message.GetBuffer();
    const std::uint16_t inputId = U16(bytes, 1);
    const std::uint8_t state = bytes[7];
    const std::uint32_t key = KeyOf(source, inputId);
    auto [entry, added] = m_inputStatus.emplace(key, 1);
    (void)added;
    if (state == kLearnActivated && m_status == kLearnMode && entry->second == 1)
        HandleLearnModeAssignment(source, inputId);
    m_inputStatus[key] = state;
}

std::uint8_t VTAuxControls::OnPreferredAssignment(const VTMessage& message)
{
    // A truncated command is refused by the processing with error 0x10.
    auto record = std::make_unique<VTAuxPreferredAssignment>(&message);
    const std::uint16_t workingSet = record->GetSourcePoolId();
    // A new preferred assignment replaces what the working set's functions
    // waited for.
    std::erase_if(m_waiting, [workingSet](const WaitingAssignment& w) { return PoolOf(w.functionKey) == workingSet; });
    std::uint32_t flags = ProcessPreferredAssignmentMsg(m_table, m_host, record.get(), true);
    if (flags != 0) {
        OnPreferredAssignmentResult(workingSet, record->GetQueuedCount(), flags);
    } else {
        flags = ProcessPreferredAssignmentMsg(m_table, m_host, record.get(), false);
        if (flags != 0) {
            OnPreferredAssignmentResult(workingSet, record->GetQueuedCount(), flags);
        } else {
            if (m_preferredCount == 0)
                PresetFirstNoticeChoice();
            ShowNotice(m_preferredCount == 0 ? kPreferredFirstNotice : kPreferredNotice);
            ++m_preferredCount;
        }
    }
    if ((flags & kPreferredAnswerMask) == 0) {
        for (const VTAuxPreferredAssignment::PendingPair& pending : record->GetPendingPairs()) {
            WaitingAssignment waiting;
            waiting.functionKey = KeyOf(workingSet, pending.pair.functionId);
            waiting.unitName = pending.unit;
            waiting.inputId = pending.pair.inputId;
            m_waiting.push_back(waiting);
        }
        // While enabled an implement that connects is assigned without the
        // operator's touch.
        if (m_status == kEnabled)
            m_sender.SendQueuedAssignments();
    }
    RebuildView();
    RedrawRows();
    return static_cast<std::uint8_t>(flags & kPreferredAnswerMask);
}

void VTAuxControls::OnPreferredAssignmentResult(std::uint16_t poolId, std::uint32_t queued, std::uint32_t flags)
{
    std::uint16_t notice = 0;
    const bool errors = (flags & kPreferredAnswerMask) != 0;
    if (errors && queued > 0) {
        m_table.ReleasePoolAssignments(poolId);
        notice = m_preferredCount > 0 ? kPreferredFailedNotice : kPreferredFailedFirstNotice;
    } else {
        if ((flags & 0xFE0) == 0)
            return;
        if ((flags & kPreferredNotAssigned) != 0) {
            notice = m_preferredCount > 0 ? kPreferredFailedNotice : kPreferredFailedFirstNotice;
            if (!errors)
                ++m_preferredCount;
        }
        // An implement without preferences is no reason to take every
        // other implement's assignments: the status stays the operator's.
        if ((flags & kPreferredNoInputUnit) != 0 && (m_status == kEnabled || m_status == kLearnMode))
            notice = kPreferredNotice;
        if ((flags & kPreferredNullName) != 0)
            notice = kPreferredNotice;
    }
    if (notice != 0)
        ShowNotice(notice);
}

void VTAuxControls::HandleLearnModeAssignment(std::uint16_t poolId, std::uint16_t inputObjectId)
{
    RefreshAssignmentList();
    if (m_scrollPos >= m_currentAssignmentList.size()) {
        DebugHistoryLog(VTAuxControlLog(),
                        "VTAuxControls::HandleLearnModeAssignment() - INFO: Couldn't find aux function at scroll "
                        "position: [%d]",
                        int(m_scrollPos));
        return;
    }
    const std::uint32_t functionKey = m_currentAssignmentList[m_scrollPos]->GetFunctionKey();
    const std::uint32_t inputKey = KeyOf(poolId, inputObjectId);
    if (m_table.IsAssignmentAllowed(functionKey, inputKey)) {
        // A conflict is the operator's to resolve on the screen; the input
        // is learned all the same.
        m_table.QueueInput(functionKey, inputKey);
        m_host.RefreshRegionsAuxIndicator();
        AdvanceLearnMode();
        return;
    }
    DebugHistoryLog(VTAuxControlLog(),
                    "VTAuxControls::HandleLearnModeAssignment() - INFO: Function types do not match: aux input key: "
                    "[%d], aux function key: [%d]",
                    int(inputKey), int(functionKey));
    ShowNotice(kLearnMismatchPopup);
}

void VTAuxControls::AdvanceLearnMode()
{
    RefreshAssignmentList();
    const std::size_t count = m_currentAssignmentList.size();
    if (m_scrollPos + 1 >= count)
        return;
    for (std::size_t next = m_scrollPos + 1; next < count; ++next) {
        const VTAuxFunction* function = m_table.GetAuxFunction(m_currentAssignmentList[next]->GetFunctionKey());
        if (function != nullptr && (function->GetAttributes() & kLockedAttribute) != 0)
            continue;
        const std::uint32_t distance = static_cast<std::uint32_t>(next - m_scrollPos);
        m_scrollPos = static_cast<std::uint32_t>(next);
        m_focusRow = static_cast<std::uint8_t>(std::min<std::uint32_t>(m_focusRow + distance, kVisibleRows - 1));
        MoveCursor();
        RedrawRows();
        return;
    }
    ApplyStatusChoice(m_statusBeforeLearnMode);
}

// --- Objects of the pools ---

void VTAuxControls::AddAuxFunction(VTObject& object)
{
    std::lock_guard lock(m_lock);
    auto* function = dynamic_cast<VTAuxFunction*>(&object);
    if (function == nullptr) {
        DebugHistoryLog(VTAuxControlLog(), "VTAuxControls::AddAuxFunction() - INFO: Passed AuxFunction object is NULL.");
        return;
    }
    if (!m_auxControlEnabled)
        return;
    if (!IsSoleInstanceZeroTerminal()) {
        DebugHistoryLog(VTAuxControlLog(),
                        "VTAuxControls::AddAuxFunction() - INFO: Got called. This VT's function instance: [%d]. Number "
                        "of VTs with function instance 0: [%d].",
                        int(m_host.GetOwnFunctionInstance()), int(m_host.CountInstanceZeroTerminals()));
        return;
    }
    DebugHistoryLog(VTAuxControlLog(),
                    "VTAuxControls::AddAuxFunction() - INFO: Adding Aux Function. PoolId: [%d], ObjectId: [%d], "
                    "FunctionType: [%d]",
                    int(function->GetPoolId()), int(function->GetObjectId()), int(function->GetType()));
    m_table.AddAuxFunction(function);
}

void VTAuxControls::AddAuxInput(VTObject& object)
{
    std::lock_guard lock(m_lock);
    auto* input = dynamic_cast<VTAuxFunction*>(&object);
    if (input == nullptr) {
        DebugHistoryLog(VTAuxControlLog(), "VTAuxControls::AddAuxInput() - INFO: Passed AuxFunction object is NULL.");
        return;
    }
    if (!IsSoleInstanceZeroTerminal()) {
        DebugHistoryLog(VTAuxControlLog(),
                        "VTAuxControls::AddAuxInput() - INFO: Got called. This VT's Function instance: [%d]. Number of "
                        "VTs with function instance 0: [%d].",
                        int(m_host.GetOwnFunctionInstance()), int(m_host.CountInstanceZeroTerminals()));
        return;
    }
    DebugHistoryLog(VTAuxControlLog(),
                    "VTAuxControls::AddAuxInput() - INFO: Adding Aux Input. PoolId: [%d], ObjectId: [%d], "
                    "FunctionType: [%d]",
                    int(input->GetPoolId()), int(input->GetObjectId()), int(input->GetType()));
    m_table.AddAuxInput(input);
}

void VTAuxControls::UpdateAuxFunctionAtRuntime(VTObject& object)
{
    std::lock_guard lock(m_lock);
    auto* function = dynamic_cast<VTAuxFunction*>(&object);
    if (function == nullptr)
        return;
    if (!IsSoleInstanceZeroTerminal()) {
        DebugHistoryLog(VTAuxControlLog(),
                        "VTAuxControls::UpdateAuxFunctionAtRuntime() - INFO: Got called. This VT's function instance: "
                        "[%d]. Number of VTs with function instance 0: [%d].",
                        int(m_host.GetOwnFunctionInstance()), int(m_host.CountInstanceZeroTerminals()));
        return;
    }
    m_runtimeUpdate = true;
    const std::uint32_t key = KeyOf(function->GetPoolId(), function->GetObjectId());
    DebugHistoryLog(VTAuxControlLog(),
                    "VTAuxControls::UpdateAuxFunctionAtRuntime() - INFO: Update function key [%d] at runtime", int(key));
    // The pool has put the new object in place of the old one already.
    m_table.AddAuxFunction(function);
    VTAuxControlAssignment* assignment = m_table.GetAssignment(key);
    std::uint32_t input = 0;
    if (assignment != nullptr) {
        const bool member = assignment->GetConflictGroupNumber() != 0 && !m_table.IsConflictOrigin(key);
        input = (m_status != kEnabled || member) ? assignment->GetQueuedInputKey() : assignment->GetAssignedInputKey();
        if (input == kUnmapped)
            input = 0;
    }
    if (input == 0) {
        DebugHistoryLog(VTAuxControlLog(),
                        "VTAuxControls::UpdateAuxFunctionAtRuntime() - INFO: Quiet attribute change for aux function: "
                        "[%d]",
                        int(key));
    } else if (m_table.IsAssignmentAllowed(key, input)) {
        assignment->SetQueuedInputKey(input);
        const bool conflict = m_table.EvaluateAssignment(assignment);
        m_host.RefreshRegionsAuxIndicator();
        std::uint16_t notice = conflict ? kPreferredFailedNotice : kPreferredNotice;
        if (m_status == kEnabled && conflict)
            m_sender.RemoveAssignment(key, 0, 1);
        ShowNotice(notice);
        RedrawRows();
    } else {
        DebugHistoryLog(VTAuxControlLog(),
                        "VTAuxControls::UpdateAuxFunctionAtRuntime() - INFO: Detected major conflicts for aux function: "
                        "[%d] and aux input: [%d]",
                        int(key), int(input));
        assignment->SetQueuedInputKey(kUnmapped);
        m_table.EvaluateAssignment(assignment);
        m_host.RefreshRegionsAuxIndicator();
        m_sender.RemoveAssignment(key, 0, 0);
        RedrawRows();
        ShowNotice(kPreferredFailedNotice);
    }
    m_runtimeUpdate = false;
    m_wake.notify_all();
}

void VTAuxControls::UpdateAuxInputAtRuntime(VTObject& object)
{
    std::lock_guard lock(m_lock);
    auto* input = dynamic_cast<VTAuxFunction*>(&object);
    if (input == nullptr)
        return;
    if (!IsSoleInstanceZeroTerminal()) {
        DebugHistoryLog(VTAuxControlLog(),
                        "VTAuxControls::AddAuxInput() - INFO: Got called. This VT's function instance: [%d].Number of "
                        "VTs with function instance 0: [%d].",
                        int(m_host.GetOwnFunctionInstance()), int(m_host.CountInstanceZeroTerminals()));
        return;
    }
    m_runtimeUpdate = true;
    const std::uint32_t key = KeyOf(input->GetPoolId(), input->GetObjectId());
    m_table.AddAuxInput(input);
    HandleInputRemoval(key, false);
    m_preferredNoticePending = true;
    ShowNotice(kPreferredNotice);
    m_runtimeUpdate = false;
    m_wake.notify_all();
}

void VTAuxControls::OnAuxFunctionRemoved(std::uint32_t key)
{
    std::lock_guard lock(m_lock);
    if (m_runtimeUpdate || !IsSoleInstanceZeroTerminal())
        return;
    VTAuxControlAssignment* assignment = m_table.GetAssignment(key);
    if (assignment != nullptr && assignment->GetAssignedInputKey() != 0) {
        assignment->SetQueuedInputKey(kUnmapped);
        m_table.EvaluateAssignment(assignment);
        m_host.RefreshRegionsAuxIndicator();
        const VTObjectPool* pool = m_host.GetObjectPool(PoolOf(key));
        if (pool != nullptr && !pool->IsTimedOut())
            m_sender.RemoveAssignment(key, 0, 0);
    }
    if (m_removingAll) {
        m_deferredFunctions.push_back(key);
        return;
    }
    HandleFunctionRemoval(key);
    m_wake.notify_all();
}

// The function's object goes with this call: a queued request for it finds
// no function and is dropped when its turn comes.
void VTAuxControls::HandleFunctionRemoval(std::uint32_t key)
{
    if (!m_auxControlEnabled || m_stopping)
        return;
    VTAuxControlAssignment* assignment = m_table.GetAssignment(key);
    if (assignment != nullptr && assignment->GetConflictGroupNumber() != 0)
        m_table.RemoveFromConflictGroup(key);
    // The shown rows stay until the view is rebuilt; the function's row then
    // holds nothing, so no row or handler reaches the assignment freed here.
    std::replace(m_currentAssignmentList.begin(), m_currentAssignmentList.end(), assignment,
                 static_cast<VTAuxControlAssignment*>(nullptr));
    m_table.RemoveAuxFunction(key);
    std::erase_if(m_waiting, [key](const WaitingAssignment& w) { return w.functionKey == key; });
}

void VTAuxControls::RememberAssignmentsOf(std::uint32_t inputKey)
{
    for (std::uint32_t function : m_table.GetFunctionKeysOfInput(inputKey, 2)) {
        std::erase_if(m_waiting, [function](const WaitingAssignment& w) { return w.functionKey == function; });
        WaitingAssignment waiting;
        waiting.functionKey = function;
        waiting.unitName = m_host.GetNodeName(PoolOf(inputKey));
        waiting.unitPool = PoolOf(inputKey);
        waiting.inputId = IdOf(inputKey);
        m_waiting.push_back(waiting);
        DebugHistoryLog(VTAuxControlLog(),
                        "VTAuxControls::RememberAssignmentsOf() - INFO: Function PoolId[%d] Id[%d] waits for Input "
                        "PoolId[%d] Id[%d]",
                        int(PoolOf(function)), int(IdOf(function)), int(PoolOf(inputKey)), int(IdOf(inputKey)));
    }
}

void VTAuxControls::ApplyWaitingAssignments()
{
    for (auto it = m_lostUnits.begin(); it != m_lostUnits.end();) {
        const VTObjectPool* pool = m_host.GetObjectPool(*it);
        if (m_host.GetAuxInputUnitStatus(*it) != 1 || pool == nullptr || pool->IsInTransfer()) {
            ++it;
            continue;
        }
        DebugHistoryLog(VTAuxControlLog(), "VTAuxControls::ApplyWaitingAssignments() - INFO: Pool [%d] is back",
                        int(*it));
        VTHash::Iterator at;
        for (VTObject* object = pool->GetObjects().GetFirst(at); object != nullptr;
             object = pool->GetObjects().GetNext(at))
            if (object->GetType() == VT_TYPE_AUX_INPUT2)
                m_table.AddAuxInput(dynamic_cast<VTAuxFunction*>(object));
        it = m_lostUnits.erase(it);
    }
    std::uint32_t queued = 0;
    for (auto it = m_waiting.begin(); it != m_waiting.end();) {
        std::uint16_t unit = it->unitPool;
        const bool named = std::any_of(it->unitName.begin(), it->unitName.end(), [](std::uint8_t b) { return b != 0xFF; });
        if (named && !m_host.FindNodeByName(it->unitName.data(), unit)) {
            ++it;
            continue;
        }
        const std::uint32_t input = KeyOf(unit, it->inputId);
        VTAuxControlAssignment* assignment = m_table.GetAssignment(it->functionKey);
        if (assignment == nullptr) {
            it = m_waiting.erase(it);
            continue;
        }
        // Until the unit is ready with its inputs, and while the lost
        // assignment's removal is still on its way.
        const bool removing = assignment->GetQueuedInputKey() == kUnmapped && assignment->GetAssignedInputKey() != 0;
        if (m_host.GetAuxInputUnitStatus(unit) != 1 || m_table.GetAuxInput(input) == nullptr || removing) {
            ++it;
            continue;
        }
        // Whatever the function got meanwhile (the operator's choice, a newer
        // preferred assignment) stands.
        const bool free = assignment->GetAssignedInputKey() == 0 && assignment->GetQueuedInputKey() == 0;
        if (free && m_table.IsPreferredAssignmentAllowed(it->functionKey, input)) {
            DebugHistoryLog(VTAuxControlLog(),
                            "VTAuxControls::ApplyWaitingAssignments() - INFO: Function PoolId[%d] Id[%d] gets Input "
                            "PoolId[%d] Id[%d]",
                            int(PoolOf(it->functionKey)), int(IdOf(it->functionKey)), int(unit), int(it->inputId));
            m_table.QueueInput(it->functionKey, input);
            ++queued;
        }
        it = m_waiting.erase(it);
    }
    if (queued == 0)
        return;
    m_host.RefreshRegionsAuxIndicator();
    if (m_status == kEnabled)
        m_sender.SendQueuedAssignments();
    m_wake.notify_all();
}

void VTAuxControls::OnAuxInputRemoved(std::uint32_t key)
{
    std::lock_guard lock(m_lock);
    if (m_runtimeUpdate || !IsSoleInstanceZeroTerminal())
        return;
    if (m_removingAll) {
        m_deferredInputs.emplace_back(key, VT_TYPE_AUX_INPUT2);
        return;
    }
    HandleInputRemoval(key, true);
    m_wake.notify_all();
}

void VTAuxControls::HandleInputRemoval(std::uint32_t key, bool dropInput)
{
    if (!m_auxControlEnabled || m_stopping)
        return;
    if (dropInput && !m_runtimeUpdate)
        RememberAssignmentsOf(key);
    for (std::uint32_t function : m_table.GetFunctionKeysOfInput(key, 2)) {
        VTAuxControlAssignment* assignment = m_table.GetAssignment(function);
        if (assignment == nullptr)
            continue;
        if (assignment->GetAssignedInputKey() == key) {
            assignment->SetQueuedInputKey(kUnmapped);
            m_table.EvaluateAssignment(assignment);
            m_host.RefreshRegionsAuxIndicator();
            m_sender.RemoveAssignment(function, 0, 0);
        } else if (assignment->GetQueuedInputKey() == key) {
            assignment->SetQueuedInputKey(kUnmapped);
            m_table.EvaluateAssignment(assignment);
            m_host.RefreshRegionsAuxIndicator();
            assignment->SetQueuedInputKey(0);
        }
    }
    if (dropInput && !m_runtimeUpdate)
        m_table.RemoveAuxInput(key);
    if (!m_poolDeleting && !g_sleeping)
        RedrawRows();
}

void VTAuxControls::GetAssignedObjects(std::uint32_t key, std::vector<VTPoolObjRef>& objects)
{
    objects.clear();
    std::lock_guard lock(m_lock);
    if (m_table.GetAuxInput(key) != nullptr) {
        for (std::uint32_t function : m_table.GetFunctionKeysOfInput(key, 1))
            objects.emplace_back(PoolOf(function), IdOf(function));
        return;
    }
    const VTAuxControlAssignment* assignment = m_table.GetAssignment(key);
    if (assignment != nullptr && m_table.GetAuxInput(assignment->GetAssignedInputKey()) != nullptr) {
        const std::uint32_t input = assignment->GetAssignedInputKey();
        objects.emplace_back(PoolOf(input), IdOf(input));
    }
}

void VTAuxControls::GetAssignedWorkingSets(std::uint32_t key, std::vector<VTPoolObjRef>& objects)
{
    std::vector<VTPoolObjRef> assigned;
    GetAssignedObjects(key, assigned);
    objects.clear();
    for (const VTPoolObjRef& object : assigned) {
        const VTObjectPool* pool = m_host.GetObjectPool(object.GetPoolId());
        if (pool == nullptr || pool->GetWorkingSet() == nullptr)
            continue;
        const VTPoolObjRef workingSet(object.GetPoolId(), pool->GetWorkingSetObjectId());
        if (std::find(objects.begin(), objects.end(), workingSet) == objects.end())
            objects.push_back(workingSet);
    }
}

// --- Own commands and the sender's events ---

void VTAuxControls::ChangeActiveMask(std::uint16_t maskId)
{
    DebugHistoryLog(VTAuxControlLog(), "VTAuxControls::ChangeActiveMask() - INFO: PoolId: [%d], MaskId: [%d]",
                    int(kPoolId), int(maskId));
    m_shownMask = maskId;
    if (GetWorkingSet() == nullptr)
        return;
    const std::uint16_t ws = GetWorkingSetObjectId();
    const std::uint8_t command[8] = {kChangeActiveMask, static_cast<std::uint8_t>(ws), static_cast<std::uint8_t>(ws >> 8),
                                     static_cast<std::uint8_t>(maskId), static_cast<std::uint8_t>(maskId >> 8),
                                     0xFF, 0xFF, 0xFF};
    m_host.PostOwnCommand(kPoolId, command, sizeof command);
}

void VTAuxControls::ChangeNumericValue(std::uint16_t objectId, std::uint32_t value)
{
    const std::uint8_t command[8] = {kChangeNumericValue, static_cast<std::uint8_t>(objectId),
                                     static_cast<std::uint8_t>(objectId >> 8), 0xFF,
                                     static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                                     static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
    m_host.PostOwnCommand(kPoolId, command, sizeof command);
}

void VTAuxControls::SendAuxMessage(std::uint16_t poolId, const std::uint8_t* bytes, std::uint32_t length)
{
    m_host.SendMessage(poolId, bytes, length);
}

void VTAuxControls::RefreshDesignators(std::uint32_t inputKey, std::uint32_t functionKey)
{
    const auto refresh = [this](std::uint32_t key) {
        const std::pair<std::uint16_t, std::uint16_t> object(PoolOf(key), IdOf(key));
        if (!m_onSendingTask)
            m_host.RefreshAuxDesignators(object.first, object.second);
        else if (std::find(m_designatorsDue.begin(), m_designatorsDue.end(), object) == m_designatorsDue.end())
            m_designatorsDue.push_back(object);
    };
    if (inputKey != 0 && inputKey != kUnmapped)
        refresh(inputKey);
    if (functionKey != 0)
        refresh(functionKey);
}

void VTAuxControls::RefreshRegionsIndicator()
{
    if (m_onSendingTask)
        m_indicatorDue = true;
    else
        m_host.RefreshRegionsAuxIndicator();
}

void VTAuxControls::ChangeScrollBar(bool itemCount, std::uint16_t value)
{
    m_scrollBarDue.push_back({itemCount, value});
    if (!m_onSendingTask)
        ApplyDueScrollBarChanges();
}

void VTAuxControls::ApplyDueScrollBarChanges()
{
    for (const ScrollBarChange& change : std::exchange(m_scrollBarDue, {})) {
        if (change.itemCount)
            m_scrollBar.SetItemCount(change.value);
        else
            m_scrollBar.SetPosition(change.value);
    }
}

// The designators and the indicator show what the table holds when they are
// refreshed: a refresh left waiting shows the newest state, as a later one
// on the terminal's threads would.
void VTAuxControls::ApplyScreenWork()
{
    std::lock_guard lock(m_lock);
    if (std::exchange(m_indicatorDue, false))
        m_host.RefreshRegionsAuxIndicator();
    for (const auto& [poolId, objectId] : std::exchange(m_designatorsDue, {}))
        m_host.RefreshAuxDesignators(poolId, objectId);
    ApplyDueScrollBarChanges();
}

// --- Sending ---

void VTAuxControls::SendQueuedAssignments()
{
    std::lock_guard lock(m_lock);
    m_sender.SendQueuedAssignments();
    m_wake.notify_all();
}

void VTAuxControls::RemoveAllAssignments()
{
    std::lock_guard lock(m_lock);
    m_sender.RemoveAllAssignments();
    m_wake.notify_all();
}

void VTAuxControls::PollSender(std::uint32_t nowMs)
{
    std::lock_guard lock(m_lock);
    PollAsSendingTask(nowMs);
}

void VTAuxControls::PollAsSendingTask(std::uint32_t nowMs)
{
    m_onSendingTask = true;
    m_sender.Poll(nowMs);
    m_onSendingTask = false;
    if (m_indicatorDue || !m_designatorsDue.empty() || !m_scrollBarDue.empty())
        m_host.PostScreenWork();
}

bool VTAuxControls::IsSenderBusy()
{
    std::lock_guard lock(m_lock);
    return m_sender.IsBusy();
}

void VTAuxControls::StartTask()
{
    if (m_task.Started())
        return;
    m_sender.SetRunning(true);
    if (!m_task.Spawn(kTaskGroup, kTaskId, TASKDB_NO_INDEX, &VTAuxControls::TaskEntry, this))
        DebugHistoryLog(VTAuxControlLog(), "VTAuxControls::OnActivate() - ERROR: couldn't start VTAuxCtl");
}

void VTAuxControls::TaskEntry(void* self)
{
    static_cast<VTAuxControls*>(self)->MonitorAssignmentQueue();
}

// Waits on the queue, a response or the next try's time; a stop or a sleep
// wakes it at once.
void VTAuxControls::MonitorAssignmentQueue()
{
    std::unique_lock lock(m_lock);
    if (!m_auxControlEnabled)
        return;
    while (m_sender.IsRunning()) {
        const std::uint32_t now = m_host.NowMs();
        PollAsSendingTask(now);
        if (!m_sender.IsRunning())
            break;
        const std::optional<std::uint32_t> deadline = m_sender.NextDeadline();
        if (deadline) {
            const std::int32_t left = static_cast<std::int32_t>(*deadline - now);
            m_wake.wait_for(lock, std::chrono::milliseconds(std::max<std::int32_t>(left, 1)));
        } else {
            m_wake.wait(lock);
        }
    }
}
