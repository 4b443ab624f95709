#include "VIAPI/VI.hpp"

#include <algorithm>
#include <cctype>

#include "IPC/SyncComponent.hpp"
#include "MessageLibrary/VTMessage.hpp"
#include "SystemManager/SysMgrAPI.hpp"
#include "SystemState/TimeBaseWait.hpp"
#include "TimerService/TimerService.hpp"
#include "VIAPI/VIAPI.hpp"
#include "VIAPI/VIObjectPool.hpp"

namespace {

constexpr std::uint32_t kClientTaskId = 1350;
constexpr std::uint32_t kConnectPollMs = 50;
constexpr std::uint32_t kTransferPollMs = 100;
constexpr std::uint32_t kMaintenancePeriodMs = 1000;

constexpr std::uint8_t kPowerNoticeAttribute = 202;
constexpr std::uint8_t kSleepImminent = 2;

bool IsPowerNoticeOfSleep(const VTMessage& message)
{
    return message.GetMessageLength() >= 5 && message.GetCommand() == 0xAF &&
           message.GetUCHAR(3) == kPowerNoticeAttribute && message.GetUCHAR(4) == kSleepImminent;
}

}  // namespace

VI::VI() { InitializeConnectionData(); }

VI::~VI() { EndClientThreads(); }

void VI::EndClientThreads()
{
    m_destroying = 1;
    VIAPI_StopClient(&m_context);
    for (ThreadHandle* thread : {&m_messageThread, &m_maintenanceThread})
        if (*thread != nullptr) {
            WaitForThreadExit(*thread);
            *thread = nullptr;
        }
}

bool VI::Running() const { return VIAPI_IsEngineActive() && m_context.runFlag.load() != 0; }

template <typename Done> bool VI::WaitFor(std::uint32_t ms, Done done)
{
    const std::uint32_t start = TimerServiceGetTimestamp();
    std::unique_lock lock(m_context.changeLock);
    TimeBaseWaitUntil(m_context.changed, lock, ms, start, [&] { return !Running() || done(); });
    return Running();
}

std::uint32_t VI::Connect(const VIConnection& connection, std::uint32_t receiver)
{
    m_context.memberCount = connection.GetMemberCount();
    m_context.externalTerminalAllowed = connection.GetExternalTerminalAllowed();
    VIAPI_InitVIAPI(connection.GetPreferredAddress(), connection.GetCANChannel(), connection.GetNameFields(), receiver,
                    &m_context);
    const int instance = static_cast<int>(m_context.node.load());
    m_maintenanceThread =
        TaskDBSpawnTask(TASKDB_GROUP_PLATFORM, kClientTaskId, instance, &VI::MaintenanceThread, 1, this);
    m_messageThread = TaskDBSpawnTask(TASKDB_GROUP_PLATFORM, kClientTaskId, instance, &VI::MessageThread, 1, this);
    auto found = [this] { return m_context.state.load() >= VIAPIState::TerminalFound; };
    auto asked = [this] { return m_context.state.load() == VIAPIState::StartupRequestsSent; };
    // A stop asked for during the start ends the connection's waits: the
    // client then ends with the others instead of holding the stop back.
    auto stopping = [] { return SyncComponent::IsQuitRequested(); };
    std::uint32_t waits = 0;
    while (!found() && !stopping() && WaitFor(kConnectPollMs, found))
        ++waits;
    while (!asked() && !stopping() && Running()) {
        VIAPI_SendStartupRequests(connection.GetMemorySize(), &m_context);
        WaitFor(kConnectPollMs, asked);
        ++waits;
    }
    return waits;
}

std::uint32_t VI::Reconnect(bool wait) { return VIAPI_Reconnect(&m_context, wait); }

std::uint32_t VI::HandleMessage(VTMessage* message)
{
    VIAPI_TraceMessage(message);
    if (message == nullptr)
        return 0;
    const VTMessage& m = *message;
    switch (m.GetCommand()) {
    case 0x06:
        return OnVTChangeActiveMask(m.GetUSHRT(1), m.GetUCHAR(3), m.GetUSHRT(4), m.GetUSHRT(6));
    case 0x63: {
        const char code[3] = {static_cast<char>(std::tolower(m.GetUCHAR(1))),
                              static_cast<char>(std::tolower(m.GetUCHAR(2))), '\0'};
        return OnLanguageChange(code, true, false);
    }
    case 0x68:
        return OnDTCStatus(m.GetUCHAR(1), m.GetUSHRT(2), m.GetUSHRT(4), m.GetUCHAR(6));
    case 0xC0:
        return OnGetMemoryResponse(m.GetUCHAR(1), m.GetUCHAR(2) != 0);
    case 0xC2:
        return OnGetNumberOfSoftKeysResponse(m.GetUCHAR(4), m.GetUCHAR(5), m.GetUCHAR(6), m.GetUCHAR(7));
    case 0xC3:
        return OnGetTextFontDataResponse(m.GetUCHAR(5), m.GetUCHAR(6), m.GetUCHAR(7));
    case 0xC7:
        return OnGetHardwareResponse(m.GetUCHAR(2), m.GetUCHAR(3), m.GetUSHRT(4), m.GetUSHRT(6));
    case 0xFE:
        return OnVTStatusMessage(m.GetUCHAR(1), m.GetUSHRT(2), m.GetUSHRT(4), m.GetUCHAR(6), m.GetUCHAR(7));
    default:
        return m_pool != nullptr ? m_pool->HandleMessage(message) : 0;
    }
}

std::uint32_t VI::GetMemory(std::uint32_t size) { return VIAPI_GetMemory(size, &m_context); }
std::uint32_t VI::OnGetMemoryResponse(std::uint8_t, bool) { return 0; }
std::uint32_t VI::GetNumberOfSoftKeys() { return VIAPI_GetNumberOfSoftKeys(&m_context); }
std::uint32_t VI::OnGetNumberOfSoftKeysResponse(std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t) { return 0; }
std::uint32_t VI::GetTextFontData() { return VIAPI_GetTextFontData(&m_context); }
std::uint32_t VI::OnGetTextFontDataResponse(std::uint8_t, std::uint8_t, std::uint8_t) { return 0; }
std::uint32_t VI::GetHardware() { return VIAPI_GetHardware(&m_context); }
std::uint32_t VI::OnGetHardwareResponse(std::uint8_t, std::uint8_t, std::uint16_t, std::uint16_t) { return 0; }
std::uint32_t VI::OnVTChangeActiveMask(std::uint16_t, std::uint8_t, std::uint16_t, std::uint16_t) { return 0; }

std::uint32_t VI::OnVTStatusMessage(std::uint8_t master, std::uint16_t maskId, std::uint16_t, std::uint8_t,
                                    std::uint8_t functionCode)
{
    std::lock_guard lock(m_maskLock);
    if (master == 255) {
        // The terminal's own reports of the masks it shows of each client;
        // a function code with equal nibbles closes a list.
        (m_fillingB != 0 ? m_listB : m_listA).push_back(maskId);
        if ((functionCode & 0x0F) == (functionCode >> 4)) {
            const std::vector<std::uint16_t>& completed = m_fillingB != 0 ? m_listB : m_listA;
            if (std::find(completed.begin(), completed.end(), m_announcedMask) != completed.end())
                m_announcedMask = 0xFFFF;
            m_masterRepeated = 0;
            m_fillingB = m_fillingB != 0 ? 0 : 1;
            (m_fillingB != 0 ? m_listB : m_listA).clear();
        }
        return 0;
    }
    m_visibleMaskId = master == m_context.ownAddress.load() ? maskId : 0xFFFF;
    if (master != m_lastMaster) {
        m_lastMaster = master;
        m_masterRepeated = 1;
    } else if (m_masterRepeated != 0) {
        m_listA.clear();
        m_listB.clear();
    } else {
        m_masterRepeated = 1;
    }
    return 0;
}

std::uint32_t VI::OnDTCStatus(std::uint8_t, std::uint16_t, std::uint16_t, std::uint8_t) { return 0; }
std::uint32_t VI::SendWorkingSetMaintenance() { return VIAPI_WorkingSetMaintenance(&m_context); }
VIObjectPool* VI::GetObjectPool() { return m_pool; }
void VI::SetObjectPool(VIObjectPool* pool) { m_pool = pool; }

void VI::InitializeConnectionData()
{
    VIAPIContext& c = m_context;
    c.canChannel = 255;
    c.runFlag = 1;
    c.memberCount = 2;
    c.node = VIAPI_NO_NODE;
    c.terminalNode = VIAPI_NO_NODE;
    c.terminalAddress = VIAPI_NO_ADDRESS;
    c.ownAddress = VIAPI_NO_ADDRESS;
    c.addressClaimFlags = 0;
    c.receivedCount = 0;
    c.sendOffset = 0;
    {
        std::lock_guard lock(c.sendLock);
        c.sendData = nullptr;
        c.sendLength = 0;
        c.sendHold.reset();
    }
    c.poolTransferPending = 0;
    c.state = VIAPIState::None;
    c.addressClaimCallback = nullptr;
    c.applicationAddressClaim = nullptr;
    c.applicationLanguage = nullptr;
    c.transportRequestCallback = nullptr;
    c.transportCompleteCallback = nullptr;
    c.vtMessageCallback = nullptr;
    c.bypassMessageCallback = nullptr;
    c.languageCommandCallback = nullptr;
    c.transportDataCallback = nullptr;
    c.maintenanceRunning = 0;
    c.messageRunning = 0;
    c.pumpName[0] = '\0';
}

std::uint32_t VI::OnLanguageChange(const char*, bool, bool) { return 0; }
std::uint32_t VI::OnPowerChange(std::uint8_t) { return 0; }

void VI::TransferPoolAndWait(VIObjectPool* pool, bool sendEnd)
{
    if (pool == nullptr)
        return;
    pool->TransferPool();
    auto sent = [this] { return m_context.poolTransferPending.load() == 0; };
    while (!sent() && WaitFor(kTransferPollMs, sent)) {
    }
    if (sendEnd)
        VIAPI_EndOfObjectPool(&m_context);
}

std::uint32_t VI::SendAttribute206(bool on) { return VIAPI_ChangeAttribute(0xFFFF, 206, on ? 1 : 0, &m_context); }

void VI::SetAddressClaimCallback(VIAPIAddressClaimNotify callback)
{
    VIAPI_SetAddressClaimCallback(callback, &m_context);
}

std::vector<std::uint16_t> VI::GetVisibleMasks(bool includeActive)
{
    std::lock_guard lock(m_maskLock);
    const std::vector<std::uint16_t>& complete = m_fillingB != 0 ? m_listA : m_listB;
    std::vector<std::uint16_t> masks;
    masks.reserve(complete.size() + 1);
    if (includeActive && m_visibleMaskId != 0xFFFF)
        masks.push_back(m_visibleMaskId);
    masks.insert(masks.end(), complete.begin(), complete.end());
    if (m_announcedMask != 0xFFFF && std::find(complete.begin(), complete.end(), m_announcedMask) == complete.end())
        masks.push_back(m_announcedMask);
    return masks;
}

void VI::AddVisibleMask(std::uint16_t id)
{
    std::lock_guard lock(m_maskLock);
    m_announcedMask = id;
}

std::uint16_t VI::GetVisibleMaskId()
{
    std::lock_guard lock(m_maskLock);
    return m_visibleMaskId;
}

void VI::MessageThread(void* self)
{
    auto* vi = static_cast<VI*>(self);
    VIAPIContext& c = vi->m_context;
    c.messageRunning = 1;
    while (vi->Running()) {
        VTMessage* message = c.pump.Receive();
        if (message == nullptr)
            break;
        // A message of no kind only wakes the thread to look at its flags.
        if (message->GetKind() != VT_MSG_KIND_NONE) {
            vi->HandleMessage(message);
            if (IsPowerNoticeOfSleep(*message))
                c.addressClaimFlags = 0;
        }
        c.pump.ReleaseMessage(message);
    }
    c.messageRunning = 0;
    VIAPI_NotifyChange(&c);
    VIAPI_Shutdown(&c);
}

void VI::MaintenanceThread(void* self)
{
    auto* vi = static_cast<VI*>(self);
    VIAPIContext& c = vi->m_context;
    c.maintenanceRunning = 1;
    while (vi->Running()) {
        if (!SysMgrIsInSleepCycle() && (c.addressClaimFlags.load() & VIAPI_AC_CLAIMED) != 0 &&
            c.terminalNode.load() != VIAPI_NO_NODE)
            VIAPI_WorkingSetMaintenance(&c);
        vi->WaitFor(kMaintenancePeriodMs, [] { return false; });
    }
    c.maintenanceRunning = 0;
    VIAPI_NotifyChange(&c);
}
