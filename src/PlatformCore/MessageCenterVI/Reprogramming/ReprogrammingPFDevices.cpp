#include "Reprogramming/ReprogrammingPFDevices.hpp"

#include <cstring>
#include <string>

#include "FileSystem/FSPaths.hpp"
#include "IPC/IPCMessage.hpp"
#include "IPC/SyncComponent.hpp"
#include "OSWrapper/TaskDB.hpp"
#include "Reprogramming/ReprogrammingTask.hpp"
#include "Reprogramming/RpgCan.hpp"
#include "Reprogramming/RpgCommon.hpp"
#include "SystemManager/SysMgrAPI.hpp"
#include "SystemState/TimeBaseWait.hpp"
#include "TimerService/TimerService.hpp"

namespace {

constexpr std::uint32_t kTaskRow = 3500;
constexpr std::int32_t kQueueDepth = 30;
constexpr std::int32_t kMaxMessage = 72;
constexpr std::uint32_t kWatchdog = 5;
constexpr std::uint32_t kStatusLength = 32;
constexpr std::uint32_t kProgressLength = 64;
constexpr std::size_t kNameAt = 40;

template <typename T>
T Field(const IPCMessage& message, std::size_t at)
{
    T value{};
    if (at + sizeof value <= message.Size())
        std::memcpy(&value, message.Bytes() + at, sizeof value);
    return value;
}

// The name the start message points to, copied now: the sender's text may
// go with its next check while this session still reads the file. Only a
// file on the card is read.
std::string CardFile(const IPCMessage& message)
{
    const char* name = Field<const char*>(message, kNameAt);
    if (name == nullptr)
        return {};
    const std::string path = FSGetPath(FS_MEDIUM_CARD, FS_PATH_MEDIA_ROOT, "", name);
    if (path.empty() || !FSIsInsideMedium(FS_MEDIUM_CARD, path.c_str())) {
        DebugHistoryLog(&RpgHistory(), "PF file outside the card refused");
        return {};
    }
    return path;
}

}  // namespace

ReprogrammingPFDevices::ReprogrammingPFDevices(PFFrameSender sender)
    : IPCTaskBase(COMP_REPROG_PF_DEVICES, kQueueDepth, 1, kQueueName, -1, kMaxMessage), m_sender(std::move(sender))
{
    for (std::size_t address = 0; address < m_sessions.size(); ++address)
        m_sessions[address] = std::make_unique<PFSession>(static_cast<std::uint8_t>(address), static_cast<PFSessionLink&>(*this));
}

ReprogrammingPFDevices::~ReprogrammingPFDevices() = default;

std::uint32_t ReprogrammingPFDevices::InitializeTask()
{
    RpgHistory();
    const std::uint32_t status = IPCTaskBase::InitializeTask();
    m_timer = std::make_unique<NRVTimer>(GetQueueId());
    for (std::uint32_t type : {MT_RPG_DEVICE_RESPONSE, MT_RPG_START_APP_SESSION, MT_RPG_START_LANG_SESSION})
        RegisterForSimpleData(ReprogrammingTask::kQueueName, type, 0);
    return status;
}

void ReprogrammingPFDevices::Start()
{
    IPCTaskBase::Start();
    m_timer->Start(2, kSupervisionMs, kSupervisionTimer);
}

void ReprogrammingPFDevices::Stop()
{
    if (m_timer)
        m_timer->Stop();
    IPCTaskBase::Stop();
}

PFSession& ReprogrammingPFDevices::Session(std::uint8_t address) { return *m_sessions[address]; }

void ReprogrammingPFDevices::ProcessMessage(const IPCMessage& message)
{
    switch (message.Type()) {
    case MT_RPG_START_APP_SESSION:
        SysMgrResetWatchdog(kWatchdog);
        StartApplication(message);
        return;
    case MT_RPG_START_LANG_SESSION:
        SysMgrResetWatchdog(kWatchdog);
        StartLanguage(message);
        return;
    case MT_RPG_DEVICE_RESPONSE:
        SysMgrResetWatchdog(kWatchdog);
        OnResponse(message);
        return;
    case MT_TIMER_EXPIRED:
        if (message.Word(20) == kSupervisionTimer) {
            SysMgrResetWatchdog(kWatchdog);
            const std::uint32_t now = TimerServiceGetTimestamp();
            for (auto& session : m_sessions)
                session->CheckTimeout(now);
        }
        return;
    default:
        break;
    }
    IPCTaskBase::ProcessMessage(message);
}

void ReprogrammingPFDevices::StartApplication(const IPCMessage& message)
{
    PFApplicationStart start;
    start.address = Field<std::uint8_t>(message, 20);
    start.total = Field<std::uint32_t>(message, 24);
    start.format = Field<std::uint16_t>(message, 28);
    start.offset = Field<std::uint16_t>(message, 30);
    start.size = Field<std::uint32_t>(message, 32);
    start.sizeCommand = Field<std::uint8_t>(message, 36);
    start.eraseVariant = Field<std::uint8_t>(message, 37);
    start.path = CardFile(message);
    Begin(message.Size() >= kRpgStartAppLength, start.address, start.path.empty(),
          [&] { return Session(start.address).StartApplication(start, TimerServiceGetTimestamp()); });
}

void ReprogrammingPFDevices::StartLanguage(const IPCMessage& message)
{
    PFLanguageStart start;
    start.address = Field<std::uint8_t>(message, 20);
    start.total = Field<std::uint32_t>(message, 24);
    start.language = Field<std::uint16_t>(message, 28);
    start.lastLanguage = Field<std::uint16_t>(message, 30);
    start.size = Field<std::uint32_t>(message, 32);
    start.offset = Field<std::uint16_t>(message, 36);
    start.countInProgress = Field<std::uint8_t>(message, 38);
    start.selectLanguage = Field<std::uint8_t>(message, 39);
    start.path = CardFile(message);
    Begin(message.Size() >= kRpgStartLanguageLength, start.address, start.path.empty(),
          [&] { return Session(start.address).StartLanguage(start, TimerServiceGetTimestamp()); });
}

void ReprogrammingPFDevices::Begin(bool whole, std::uint8_t address, bool noFile,
                                   const std::function<std::uint32_t()>& start)
{
    if (!whole || address >= m_sessions.size())
        return;
    const std::uint32_t result = noFile ? RPG_ERR_OPEN : start();
    if (result != RPG_OK)
        PublishStatus(address, PF_STATUS_FAILED, result);
}

void ReprogrammingPFDevices::OnResponse(const IPCMessage& message)
{
    if (message.Size() < 33 + 8)
        return;
    const std::uint8_t address = message.Bytes()[24];
    if (address >= m_sessions.size())
        return;
    std::uint8_t d[8];
    std::memcpy(d, message.Bytes() + 33, 8);
    Session(address).OnResponse(d, TimerServiceGetTimestamp());
}

bool ReprogrammingPFDevices::SendFrame(bool keycard, std::uint8_t address, const std::uint8_t (&frame)[8])
{
    return m_sender ? m_sender(keycard, address, frame) : RpgCanSend(keycard, address, frame);
}

void ReprogrammingPFDevices::PublishStatus(std::uint8_t address, std::uint32_t status, std::uint32_t value)
{
    std::uint8_t bytes[kStatusLength] = {};
    IPCMessageHeader header{};
    header.MessageType = MT_RPG_DEVICE_STATUS;
    header.MessageLength = kStatusLength;
    std::memcpy(bytes, &header, sizeof header);
    bytes[21] = address;
    std::memcpy(bytes + 24, &status, 4);
    std::memcpy(bytes + 28, &value, 4);
    if (PublishSimpleData(bytes, 0, 0) != 0)
        DebugHistoryLog(&RpgHistory(), "Unable to send Device Status message");
}

void ReprogrammingPFDevices::SessionProgress(std::uint32_t percent)
{
    std::uint32_t smallest = 0;
    for (const auto& session : m_sessions) {
        const std::uint32_t p = session->Percent();
        if (p != 0 && (smallest == 0 || p < smallest))
            smallest = p;
    }
    std::uint32_t value = 0;
    if (!m_progress.Update(smallest, percent, value))
        return;
    std::uint8_t bytes[kProgressLength] = {};
    IPCMessageHeader header{};
    header.MessageType = MT_RPG_PROGRESS;
    header.MessageLength = kProgressLength;
    std::memcpy(bytes, &header, sizeof header);
    std::memcpy(bytes + 20, &value, 4);
    if (PublishSimpleData(bytes, 0, 0) != 0)
        DebugHistoryLog(&RpgHistory(), "Unable to send Progress message");
}

void ReprogrammingPFDevices::Pause(std::uint32_t ms) { TimeBaseSleep(ms); }

void ReprogrammingPFDevicesMain(void*)
{
    ReprogrammingPFDevices task;
    task.Run();
}

std::uint32_t ReprogrammingPFDevicesSpawn()
{
    SyncComponent::SetSyncFlag(CompMaskLow(COMP_REPROG_PF_DEVICES), CompMaskHigh(COMP_REPROG_PF_DEVICES),
                               SYNC_FLAG_ENABLED);
    return TaskDBSpawnTask(TASKDB_GROUP_PLATFORM, kTaskRow, TASKDB_NO_INDEX, &ReprogrammingPFDevicesMain, 1, nullptr) !=
                   nullptr
               ? SC_SUCCESS
               : SC_FAIL;
}
