#include "Reprogramming/ReprogrammingTask.hpp"

#include <algorithm>
#include <cstring>
#include <list>

#include "FileSystem/FSFiles.hpp"
#include "FileSystem/FSPaths.hpp"
#include "FileSystem/NonRecursiveDirectorySearcher.hpp"
#include "FileSystem/SettingsDefaults.hpp"
#include "FileSystem/SettingsFile.hpp"
#include "IPC/IPCMessage.hpp"
#include "IPC/SyncComponent.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/TaskDB.hpp"
#include "Reprogramming/ReprogrammingPFDevices.hpp"
#include "Reprogramming/RpgCan.hpp"
#include "Reprogramming/RpgCommon.hpp"
#include "SystemManager/SysMgrAPI.hpp"
#include "SystemState/TimeBaseWait.hpp"
#include "TimerService/TimerService.hpp"

namespace {

constexpr std::uint32_t kTaskRow = 6000;
constexpr std::int32_t kQueueDepth = 30;
constexpr std::int32_t kMaxMessage = 72;
constexpr std::uint32_t kCardReadyState = 3;
constexpr std::uint32_t kManifestWaitMs = 1000;
constexpr std::uint8_t kDisplayRow = 1;
constexpr std::uint8_t kCommandRow = 0;
constexpr std::size_t kTextField = 30;  // 29 characters and the terminator
constexpr std::size_t kOfferedCut = 23;

std::atomic<std::uint32_t> g_sessionState{RPG_STATE_IDLE};

using Outgoing = RpgMessage;

void SetReprogrammingFlags(bool on)
{
    for (std::uint32_t flag : {SYNC_FLAG_EXT_MEDIA_IN_USE, SYNC_FLAG_WAIT_FOR_SHUTDOWN}) {
        if (on)
            SyncComponent::SetSyncFlag(CompMaskLow(COMP_REPROG_TASK), CompMaskHigh(COMP_REPROG_TASK), flag);
        else
            SyncComponent::ResetSyncFlag(CompMaskLow(COMP_REPROG_TASK), CompMaskHigh(COMP_REPROG_TASK), flag);
    }
}

bool ControllerReprogrammingSetting()
{
    ScopedSettingsFile file(
        SDOpenSharedData(FS_MEDIUM_SYS_FLASH, FS_PATH_PERSISTENT, "StartUp", "ComponentSettings.sdm", 0, 0));
    std::uint32_t enabled = settings_default::kControllerReprogEnabled;
    if (file)
        SDGetValue(file.Get(), "ControllerReprog", "Enabled", SD_TYPE_UNSIGNED, &enabled, sizeof enabled);
    return enabled != 0;
}

// The version folders of the system medium that hold an installed manifest.
std::list<std::string> OnBoardVersions()
{
    std::list<std::string> folders;
    NonRecursiveDirectorySearcher searcher;
    searcher.ListDirectories(FSGetPath(FS_MEDIUM_SYS_FLASH, FS_PATH_MEDIA_ROOT, "", "").c_str(), folders, "V_*");
    folders.remove_if([](const std::string& name) {
        if (!RpgIsVersionFolderName(name))
            return true;
        const std::string folder = name + "\\" + ManifestFile::kInstalledFolder;
        return !FSPathExists(
            FSGetPath(FS_MEDIUM_SYS_FLASH, FS_PATH_MEDIA_ROOT, folder.c_str(), ManifestFile::kFileName).c_str());
    });
    return folders;
}

bool IsProtected(const std::string& version)
{
    return FSPathExists(
        FSGetPath(FS_MEDIUM_SYS_FLASH, FS_PATH_MEDIA_ROOT, version.c_str(), DisplayUpdate::kProtectionMarker).c_str());
}

}  // namespace

std::uint32_t ReprogrammingSessionState() { return g_sessionState.load(); }
void ReprogrammingSetSessionStateCopy(std::uint32_t state) { g_sessionState = state; }

ReprogrammingTask::ReprogrammingTask(void* application)
    : IPCTaskBase(COMP_REPROG_TASK, kQueueDepth, 1, kQueueName, -1, kMaxMessage), m_application(application)
{
}

ReprogrammingTask::~ReprogrammingTask() = default;

std::uint32_t ReprogrammingTask::InitializeTask()
{
    RpgHistory();
    const std::uint32_t status = IPCTaskBase::InitializeTask();
    if (!ControllerReprogrammingSetting())
        m_controllerEnabled = false;
    // The claims take the bus's claim time: the task serves its queue (and
    // counts as initialised) meanwhile, and finishes the set-up on their results.
    if (m_controllerEnabled && RpgCanBegin()) {
        m_claims = Claims::SetUp;
        // Claims begun before the task's queue was there told it nothing.
        OnClaimSettled();
    } else if (m_controllerEnabled) {
        OnClaimFailed(false);
    }
    m_timer = std::make_unique<NRVTimer>(GetQueueId());
    // The user interface's requests come from "PlatformUI", still a
    // placeholder that publishes nothing: a placeholder that quits waits for
    // its consumers to go, which held up an early quit. Its task subscribes
    // this one when it lands; until then the requests reach "PlReprog"
    // directly.
    RegisterForSimpleData(ReprogrammingPFDevices::kQueueName, MT_RPG_DEVICE_STATUS, 0);
    RegisterForSimpleData("SystemManagerQ", MT_SYS_MGR_EXTMEDIA_STATUS, 0);
    return status;
}


void ReprogrammingTask::Start()
{
    IPCTaskBase::Start();
    if (m_controllerEnabled && m_claims == Claims::None)
        RpgCanRegisterHandlers();
    if (m_state == RPG_STATE_COMPLETED) {
        Outgoing m(MT_RPG_SESSION_STATE, 28);
        m.Put<std::uint32_t>(20, RPG_STATE_COMPLETED);
        m.Put<std::uint32_t>(24, m_displayInstalled ? 0u : (m_powerCycleNeeded ? 2u : 1u));
        Publish(m.bytes, "Unable to send Session State message");
        DebugHistoryLog(&RpgHistory(), "Reprogramming completed before shutdown, refreshing UI");
    } else if (m_state == RPG_STATE_ERROR) {
        SendError(0, RPG_ERR_NOT_FOR_PATH, true);
        DebugHistoryLog(&RpgHistory(), "Reprogramming error before shutdown, refreshing UI");
    } else {
        Outgoing m(MT_RPG_SESSION_STATE, 28);
        m.Put<std::uint32_t>(20, m_state);
        Publish(m.bytes, "Unable to send Session State message");
    }
    m_autoCheckAllowed = true;
    EmptyLists();
    SendListEntry(kCommandRow, 0, "Clear");
    const std::int32_t since = TimestampDiff(TimerServiceGetTimestamp(), SysMgrGetStartTime());
    if (since > static_cast<std::int32_t>(kDevicesOnlineMs) - 1) {
        m_devicesOnline = true;
    } else {
        m_devicesOnline = false;
        const std::uint32_t left = kDevicesOnlineMs - static_cast<std::uint32_t>(std::max(since, 0));
        if (m_timer->Start(1, left, kDevicesOnlineTimer) != 0)
            DebugHistoryLog(&RpgHistory(), "Failed to Start Device Online timer");
    }
    DebugHistoryLog(&RpgHistory(), "Reprogramming Task started\n");
}

void ReprogrammingTask::Stop()
{
    RpgCanUnregisterHandlers();
    IPCTaskBase::Stop();
    DebugHistoryLog(&RpgHistory(), "Reprogramming Task stopped\n");
}

void ReprogrammingTask::Quit()
{
    if (m_timer)
        m_timer->Stop();
    RpgCanClose();
    m_claims = Claims::None;
    m_reclaimDue = false;
    IPCTaskBase::Quit();
}

void ReprogrammingTask::ProcessMessage(const IPCMessage& message)
{
    const std::uint8_t* body = message.Bytes();
    auto byte = [&](std::size_t at) -> std::uint8_t { return at < message.Size() ? body[at] : 0; };
    switch (message.Type()) {
    case MT_TASK_START_COMMAND:
        // The reclaim runs beside the start: the handlers come once it settles.
        if (m_controllerEnabled && m_claims == Claims::SetUp)
            m_reclaimDue = true;
        else if (m_controllerEnabled && m_claims == Claims::None)
            m_claims = RpgCanBeginReclaim() ? Claims::Reclaim : Claims::None;
        if (m_controllerEnabled && m_claims == Claims::None)
            OnClaimFailed(true);
        break;
    case MT_RPG_CLAIM_SETTLED:
        OnClaimSettled();
        return;
    case MT_TASK_STOP_COMMAND:
        // Programming holds the card and the shut-down until it ends.
        if (m_state == RPG_STATE_DISPLAY_PROGRAMMING || m_state == RPG_STATE_CONTROLLER_PROGRAMMING)
            return;
        break;
    case MT_RPG_USER_ACK:
        OnUserAck(static_cast<std::uint16_t>(byte(20) | (byte(21) << 8)));
        return;
    case MT_RPG_ROW_SELECTED:
        OnRowSelected(byte(20));
        return;
    case MT_RPG_VERSION_SELECTED: {
        std::string version;
        for (std::size_t at = 21; at < message.Size() && at < 21 + kTextField && body[at] != 0; ++at)
            version.push_back(static_cast<char>(body[at]));
        OnVersionSelected(byte(20), version);
        return;
    }
    case MT_RPG_NEW_DEVICE:
        if (CardPresent() && m_devicesOnline) {
            DebugHistoryLog(&RpgHistory(), "new device detected - Performing AutoCheck");
            AutoCheck();
        }
        return;
    case MT_TIMER_EXPIRED:
        OnTimer(message.Word(20));
        return;
    case MT_SYS_MGR_EXTMEDIA_STATUS:
        OnMediaStatus(byte(20), byte(21));
        return;
    case MT_RPG_LANGUAGE: {
        const char code[3] = {static_cast<char>(byte(20)), static_cast<char>(byte(21)), 0};
        OnLanguage(code);
        return;
    }
    case MT_RPG_RESCAN:
        OnRescan();
        return;
    case MT_RPG_DEVICE_STATUS:
        OnDeviceStatus(byte(21), message.Word(24), message.Word(28));
        return;
    case MT_SYS_MGR_APPSDATA_AVAILABILITY:
        return;
    default:
        break;
    }
    IPCTaskBase::ProcessMessage(message);
}

bool ReprogrammingTask::AcceptMessage(const IPCMessage* message)
{
    return (message != nullptr && message->Type() == MT_RPG_CLAIM_SETTLED) || IPCTaskBase::AcceptMessage(message);
}

void ReprogrammingTask::OnClaimSettled()
{
    if (m_claims == Claims::None || !m_controllerEnabled)
        return;
    switch (RpgCanAdvance()) {
    case RPG_CAN_PENDING:
        return;
    case RPG_CAN_FAILED:
        OnClaimFailed(m_claims == Claims::Reclaim);
        return;
    case RPG_CAN_READY:
        break;
    }
    if (m_claims == Claims::SetUp && m_reclaimDue && RpgCanBeginReclaim()) {
        m_reclaimDue = false;
        m_claims = Claims::Reclaim;
        return;
    }
    m_claims = Claims::None;
    const std::int32_t state = GetState();
    if (state == IPC_TASK_STARTING || state == IPC_TASK_RUNNING)
        RpgCanRegisterHandlers();
}

void ReprogrammingTask::OnClaimFailed(bool reclaim)
{
    DebugHistoryLog(&RpgHistory(), reclaim ? "Failed to Reclaim address. Disabling controller reprogramming"
                                           : "CAN initialization failed. Disabling controller reprogramming");
    m_controllerEnabled = false;
    m_claims = Claims::None;
    m_reclaimDue = false;
}

bool ReprogrammingTask::CardPresent() const { return SysMgrGetExtMediaState() == kCardReadyState; }

void ReprogrammingTask::SetSessionState(std::uint32_t state, std::uint32_t value)
{
    m_state = state;
    g_sessionState = state;
    if (state == RPG_STATE_DISPLAY_PROGRAMMING || state == RPG_STATE_CONTROLLER_PROGRAMMING)
        SetReprogrammingFlags(true);
    else if (state != RPG_STATE_ERROR)
        SetReprogrammingFlags(false);
    if (state == RPG_STATE_IDLE) {
        m_displayUpdate = m_controllerUpdate = m_languageUpdate = false;
        m_powerCycleNeeded = false;
        m_awaited = m_finished = 0;
    }
    if (m_removalPending && (state == RPG_STATE_IDLE || state == RPG_STATE_COMPLETED))
        HandleRemoval();
    Outgoing m(MT_RPG_SESSION_STATE, 28);
    m.Put<std::uint32_t>(20, state);
    m.Put<std::uint32_t>(24, value);
    Publish(m.bytes, "Unable to send Session State message");
}

void ReprogrammingTask::AutoCheck()
{
    if (m_state != RPG_STATE_IDLE) {
        DebugHistoryLog(&RpgHistory(), "Already in middle of reprogramming\n");
        SendDisplayRow();
        SendText(MT_RPG_SYSTEM_BUNDLE, m_manifest.SystemBundleVersion());
        return;
    }
    SetSessionState(RPG_STATE_CHECKING, 0);
    SendFlag(MT_RPG_SELECT_ENABLE, false);
    m_autoCheckAllowed = false;
    EmptyLists();
    QueryAll();
    const std::uint32_t result = m_manifest.ReadFromCard();
    if (result != RPG_OK) {
        TimeBaseSleep(kManifestWaitMs);
        if (!CardPresent())
            DebugHistoryLog(&RpgHistory(), "Media removed while reading the Manifest file header\r\n");
        else if (result == RPG_ERR_MALFORMED || result == RPG_ERR_CRC)
            SendError(0, static_cast<std::uint16_t>(result), true);
    } else {
        DebugHistoryLog(&RpgHistory(), "Found a valid manifest file on external media");
        SendText(MT_RPG_SYSTEM_BUNDLE, m_manifest.SystemBundleVersion());
        TimeBaseSleep(kManifestWaitMs);
        m_controllerUpdate = false;
        m_languageUpdate = false;
        if (m_controllerEnabled) {
            ReadControllerFiles();
            RpgReadProgramFolder(FSGetPath(FS_MEDIUM_CARD, FS_PATH_MEDIA_ROOT, "", "PROGRAMS"), m_nextRow,
                                 m_targets, m_images);
            {
                std::lock_guard lock(RpgDevices().Lock());
                RpgDevices().DropStale();
            }
            DecideControllerNeeds();
        }
        m_displayUpdate = m_manifest.HasDisplayPayload() && m_manifest.IsVersionNewer();
        if ((m_displayUpdate || m_controllerUpdate) && m_offerDeclined) {
            DebugHistoryLog(&RpgHistory(), "Update not offered again: the operator cancelled it for this card");
        } else if (m_displayUpdate || m_controllerUpdate) {
            SendFlag(MT_RPG_DISPLAY_UPDATE, m_displayUpdate);
            OfferDevices();
            SetSessionState(RPG_STATE_UPDATE_AVAILABLE, 0);
        }
        // A card for the controllers alone has no display range to fit.
        if (m_manifest.HasDisplayPayload() && !m_manifest.CheckHardware())
            SendError(0, RPG_ERR_HARDWARE, true);
        if (m_languageUpdate && !m_controllerUpdate && m_state == RPG_STATE_CHECKING) {
            {
                std::lock_guard lock(RpgDevices().Lock());
                for (const RpgDevice& device : RpgDevices().Devices())
                    if (device.needsLanguage)
                        ++m_awaited;
            }
            StartUpdateSessions(false);
        }
        SendDisplayRow();
        if (m_controllerEnabled) {
            SendDeviceList();
            AddSpecialDevice();
        }
    }
    if (m_state == RPG_STATE_CHECKING && !m_languageUpdate) {
        SetSessionState(RPG_STATE_IDLE, 0);
        SendFlag(MT_RPG_SELECT_ENABLE, true);
    }
}

void ReprogrammingTask::InstallFromCard()
{
    m_update.InstallFromCard(m_manifest);
    if (m_state == RPG_STATE_COMPLETED)
        m_displayInstalled = true;
}

void ReprogrammingTask::OnUserAck(std::uint16_t code)
{
    switch (code) {
    case RPG_ACK_START:
        if (m_state != RPG_STATE_ERROR && m_displayUpdate)
            InstallFromCard();
        if ((m_controllerUpdate || m_languageUpdate) && m_state != RPG_STATE_ERROR) {
            SetSessionState(RPG_STATE_CONTROLLER_PROGRAMMING, 0);
            StartUpdateSessions(true);
        }
        return;
    case RPG_ACK_SUCCESS:
        if (m_displayInstalled) {
            SendFlag(MT_RPG_REBOOTING, true);
            SysMgrRequestReboot();
            return;
        }
        SendFlag(MT_RPG_REBOOTING, false);
        ResumeAutoCheck("Success alarm accepted after boot - Performing AutoCheck");
        return;
    case RPG_ACK_ERROR:
    case RPG_ACK_CANCEL:
        // The offer's cancel button: this card's update is not wanted now.
        if (code == RPG_ACK_ERROR && m_state == RPG_STATE_UPDATE_AVAILABLE)
            m_offerDeclined = true;
        SetSessionState(RPG_STATE_CANCELLED, 0);
        ResumeAutoCheck("Error alarm accepted after boot - Performing AutoCheck");
        return;
    default:
        DebugHistoryLog(&RpgHistory(), "Received invalid user acknowledgment message!\r\n");
        return;
    }
}

void ReprogrammingTask::ResumeAutoCheck(const char* text)
{
    SendFlag(MT_RPG_SELECT_ENABLE, true);
    SetSessionState(RPG_STATE_IDLE, 0);
    if (m_autoCheckAllowed && m_devicesOnline && CardPresent()) {
        DebugHistoryLog(&RpgHistory(), text);
        AutoCheck();
    }
}

void ReprogrammingTask::OnRowSelected(std::uint8_t row)
{
    if (row != kDisplayRow) {
        if (const RpgTargetEntry* target = TargetRow(row))
            OfferDeviceVersions(*target);
        return;
    }
    const std::string running = DisplayUpdate::RunningVersion();
    const std::string card = m_manifest.PayloadVersion();
    bool offerCard = CardPresent() && m_manifest.HasDisplayPayload() && m_manifest.CheckCrc() && card != running &&
                     m_manifest.CheckHardware() && RpgIsVersionAcceptable(card);
    if (m_listOnBoardVersions) {
        for (const std::string& folder : OnBoardVersions()) {
            if (folder == card && IsProtected(folder))
                offerCard = false;
            if (folder == running || !RpgIsVersionAcceptable(folder))
                continue;
            SendText(MT_RPG_AVAILABLE_VERSION, folder);
        }
    }
    if (offerCard)
        SendText(MT_RPG_AVAILABLE_VERSION, (card + "[USB]").substr(0, kOfferedCut));
}

void ReprogrammingTask::OnVersionSelected(std::uint8_t row, const std::string& version)
{
    if (row != kDisplayRow) {
        if (const RpgTargetEntry* target = TargetRow(row)) {
            m_displayUpdate = false;
            StartDeviceVersion(*target, version);
        }
        return;
    }
    m_displayUpdate = true;
    m_controllerUpdate = m_languageUpdate = false;
    if (m_listOnBoardVersions) {
        const std::list<std::string> folders = OnBoardVersions();
        if (std::find(folders.begin(), folders.end(), version) != folders.end()) {
            m_update.SwitchToOnBoard(version);
            if (m_state == RPG_STATE_COMPLETED)
                m_displayInstalled = true;
            return;
        }
    }
    if (!CardPresent()) {
        SendError(0, RPG_ERR_MEDIA, true);
        return;
    }
    // Only a manifest that was read and checked names what to copy.
    if (!m_manifest.HasDisplayPayload()) {
        SendError(0, RPG_ERR_MALFORMED, true);
        return;
    }
    InstallFromCard();
}

void ReprogrammingTask::HandleRemoval()
{
    m_removalPending = false;
    SendText(MT_RPG_SYSTEM_BUNDLE, ManifestFile::kUnset);
    SendListEntry(kCommandRow, 0, "Clear");
}

void ReprogrammingTask::OnMediaStatus(std::uint8_t now, std::uint8_t before)
{
    if (now == kCardReadyState && before != kCardReadyState) {
        m_removalPending = false;
        m_offerDeclined = false;
        if (m_devicesOnline) {
            DebugHistoryLog(&RpgHistory(), "Media inserted - Performing AutoCheck");
            AutoCheck();
        }
    }
    if ((now & 0x02) == 0 && (before & 0x02) != 0) {
        m_offerDeclined = false;
        if (m_state == RPG_STATE_UPDATE_AVAILABLE) {
            SetSessionState(RPG_STATE_CANCELLED, 0);
            SetSessionState(RPG_STATE_IDLE, 0);
            SendFlag(MT_RPG_SELECT_ENABLE, true);
            SendFlag(MT_RPG_REBOOTING, false);
        }
        if (m_state == RPG_STATE_IDLE || m_state == RPG_STATE_COMPLETED)
            HandleRemoval();
        else
            m_removalPending = true;
    }
    if ((now & 0x01) == 0 && (before & 0x01) != 0) {
        switch (m_state) {
        case RPG_STATE_CHECKING:
            SetSessionState(RPG_STATE_IDLE, 0);
            break;
        case RPG_STATE_UPDATE_AVAILABLE:
        case RPG_STATE_DISPLAY_PROGRAMMING:
        case RPG_STATE_CONTROLLER_PROGRAMMING:
        case RPG_STATE_CANCELLED:
            SendError(0, RPG_ERR_MEDIA, true);
            SetSessionState(RPG_STATE_IDLE, 0);
            break;
        default:
            break;
        }
    }
}

void ReprogrammingTask::OnTimer(std::uint32_t id)
{
    if (id == kPowerCycleTimer) {
        OnPowerCycleTick();
        return;
    }
    if (id != kDevicesOnlineTimer)
        return;
    m_devicesOnline = true;
    if (CardPresent()) {
        DebugHistoryLog(&RpgHistory(), "Media present on boot - Performing AutoCheck");
        AutoCheck();
    }
}

void ReprogrammingTask::Publish(void* message, const char* failure)
{
    if (PublishSimpleData(message, 0, 0) != 0)
        DebugHistoryLog(&RpgHistory(), failure);
}

void ReprogrammingTask::SendError(std::uint8_t address, std::uint16_t code, bool alarm)
{
    g_sessionState = RPG_STATE_ERROR;
    if (alarm) {
        m_state = RPG_STATE_ERROR;
        // The alarm ends the session: nothing is programmed any more, so the
        // card and the shut-down are not held while the alarm waits for the
        // operator, or the display could not be switched off.
        SetReprogrammingFlags(false);
    }
    Outgoing m(MT_RPG_ERROR, 28);
    m.Put<std::uint8_t>(20, address);
    m.Put<std::uint16_t>(22, code);
    m.Put<std::uint8_t>(24, alarm ? 1 : 0);
    Publish(m.bytes, "Unable to send Reprog Error message");
}

void ReprogrammingTask::SendProgress(std::uint32_t percent)
{
    Outgoing m(MT_RPG_PROGRESS, 64);
    m.Put<std::uint32_t>(20, percent);
    Publish(m.bytes, "Unable to send Progress message");
}

void ReprogrammingTask::SendFlag(std::uint32_t type, bool flag)
{
    Outgoing m(type, 24);
    m.Put<std::uint8_t>(20, flag ? 1 : 0);
    if (PublishSimpleData(m.bytes, 0, 0) != 0)
        DebugHistoryLog(&RpgHistory(), "Unable to send boolean message. type: %d", type);
}

void ReprogrammingTask::SendText(std::uint32_t type, const std::string& text)
{
    Outgoing m(type, 52);
    m.PutText(20, text);
    Publish(m.bytes, type == MT_RPG_SYSTEM_BUNDLE ? "Unable to send System Bundle message"
                                                  : "Unable to send Available Version (external) message");
}

void ReprogrammingTask::SendListEntry(std::uint32_t row, std::uint32_t column, const std::string& text)
{
    Outgoing m(MT_RPG_LIST_ENTRY, 60);
    m.Put<std::uint32_t>(20, row);
    m.Put<std::uint32_t>(24, column);
    m.PutText(28, text);
    Publish(m.bytes, "Unable to send List Display (Update)");
}

void ReprogrammingTask::SendDisplayRow()
{
    SendListEntry(kDisplayRow, 5, m_manifest.PayloadVersion());
    SendListEntry(kCommandRow, 0, "Update");
}

void ReprogrammingTaskLanguage(const char* code)
{
    if (code == nullptr || code[0] == 0)
        return;
    Outgoing m(MT_RPG_LANGUAGE, 24);
    m.Put<char>(20, code[0]);
    m.Put<char>(21, code[1]);
    const std::uint32_t queue = MsgQFindByName(ReprogrammingTask::kQueueName);
    if (queue != MSGQ_NULL_ID)
        MsgQSend(queue, m.bytes, m.size, 0);
}

void ReprogrammingTaskMain(void* application)
{
    ReprogrammingTask task(application);
    task.Run();
}

void ReprogrammingBeginClaims()
{
    if (ControllerReprogrammingSetting())
        RpgCanBegin();
}

void ReprogrammingEndClaims() { RpgCanClose(); }

std::uint32_t ReprogrammingTaskSpawn(void* application)
{
    SyncComponent::SetSyncFlag(CompMaskLow(COMP_REPROG_TASK), CompMaskHigh(COMP_REPROG_TASK), SYNC_FLAG_ENABLED);
    return TaskDBSpawnTask(TASKDB_GROUP_PLATFORM, kTaskRow, TASKDB_NO_INDEX, &ReprogrammingTaskMain, 1, application) !=
                   nullptr
               ? SC_SUCCESS
               : SC_FAIL;
}
