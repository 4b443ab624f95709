#include "AppsPortControlUI/AppsPortControlTask.hpp"

#include <memory>
#include <string>

#include "DebugHistory/DebugHistory.hpp"
#include "FileSystem/FSPaths.hpp"
#include "FileSystem/SettingsFile.hpp"
#include "IPC/IPCObjectNames.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "RS232PortControl/RS232Messages.hpp"
#include "TimerService/TimerService.hpp"

namespace {

constexpr std::uint32_t kQueueId = 0x04010028;  // "AppsPortControlUI"
constexpr std::uint32_t kUserInterfaceQueueId = 0x0401002C;  // "UIKX3Task"
constexpr std::uint32_t kSerialControlQueueId = 0x04010010;  // "AcRS232ControlQ"
constexpr std::uint32_t kClientQueueIds[PORT_USE_COUNT] = {0, 0x04010008, 0x04020001, 0x04010025};
constexpr std::int32_t kQueueDepth = 25;
constexpr std::int32_t kMaxMessageSize = 64;
// A control message waits this long for room in the serial-port control's queue.
constexpr std::uint32_t kSendTimeoutMs = 1000;

// The documentation task keeps its keys in the same file, found the same way.
constexpr std::int32_t kSettingsMedium = FS_MEDIUM_SYS_FLASH;
// Where this task kept the file before both found it in one place.
constexpr std::int32_t kEarlierSettingsMedium = FS_MEDIUM_APPS_FLASH;
constexpr const char* kSettingsFolder = "KX3Applications";
constexpr const char* kSettingsFile = "Documentation.sdm";
constexpr const char* kSection = "PortControl";
constexpr const char* kKeys[2] = {"PortOne", "PortTwo"};

void WaitInitialized(CompMask_T component)
{
    SyncComponent::WaitOnSyncFlag(CompMaskLow(component), CompMaskHigh(component), SYNC_FLAG_INITIALIZED, -1);
}

}  // namespace

AppsPortControlTask::AppsPortControlTask()
    : IPCTaskBase(COMP_APPS_PORT_CONTROL_UI_TASK, kQueueDepth, 1, IPCGetObjectName(kQueueId), -1, kMaxMessageSize),
      m_ui(kUserInterfaceQueueId)
{
}

std::uint32_t AppsPortControlTask::InitializeTask()
{
    WaitInitialized(COMP_GPS_DECODE_MAIN);
    WaitInitialized(COMP_DISPLAY_SERVICES);
    WaitInitialized(COMP_PRINTER);
    WaitInitialized(COMP_IMPLEMENT_INTERFACES_MAIN);
    const std::uint32_t status = IPCTaskBase::InitializeTask();
    for (std::uint32_t use = 1; use < PORT_USE_COUNT; ++use)
        m_clientQueues[use] = MsgQFindByName(IPCGetObjectName(kClientQueueIds[use]));
    m_serialControlQueue = MsgQFindByName(IPCGetObjectName(kSerialControlQueueId));
    return status;
}

void AppsPortControlTask::Start()
{
    SyncComponent::WaitOnSyncFlag(CompMaskLow(COMP_DISPLAY_SERVICES), CompMaskHigh(COMP_DISPLAY_SERVICES),
                                  SYNC_FLAG_RUNNING, -1);
    IPCTaskBase::Start();
    for (PortUse& port : m_ports)
        port.pending = PORT_USE_IMPLEMENT;
    if (const std::string setAside = SDMergeStrayCopy(kSettingsMedium, FS_PATH_PERSISTENT, kEarlierSettingsMedium,
                                                      FS_PATH_PERSISTENT, kSettingsFolder, kSettingsFile);
        !setAside.empty())
        DebugPrintf("AppsPortControl: settings taken into the documentation settings; the old copy is %s\n",
                    setAside.c_str());
    ScopedSettingsFile settings(SDOpenSharedData(kSettingsMedium, FS_PATH_PERSISTENT, kSettingsFolder, kSettingsFile, 0, 0));
    if (settings) {
        for (int i = 0; i < 2; ++i) {
            std::uint32_t value = 0;
            if (SDGetValue(settings.Get(), kSection, kKeys[i], SD_TYPE_UNSIGNED, &value, sizeof value) == 0 ||
                value >= PORT_USE_COUNT)
                continue;
            m_ports[i].pending = value;
            m_ports[i].fileValue = value;
        }
    }
    ApplyUses();
}

void AppsPortControlTask::Stop()
{
    bool differs = false;
    for (const PortUse& port : m_ports)
        differs = differs || (port.current && port.current != port.fileValue);
    if (differs) {
        SettingsFile* handle =
            SDOpenSharedData(kSettingsMedium, FS_PATH_PERSISTENT, kSettingsFolder, kSettingsFile, 1, 0);
        if (handle == nullptr)
            handle = SDCreateSharedData(kSettingsMedium, FS_PATH_PERSISTENT, kSettingsFolder, kSettingsFile, 0);
        ScopedSettingsFile settings(handle);
        if (settings) {
            for (int i = 0; i < 2; ++i) {
                PortUse& port = m_ports[i];
                if (!port.current || port.current == port.fileValue)
                    continue;
                const std::uint32_t value = *port.current;
                if (SDSetValue(settings.Get(), kSection, kKeys[i], SD_TYPE_UNSIGNED, &value, sizeof value) > 0)
                    port.fileValue = value;
            }
        }
    }
    IPCTaskBase::Stop();
}

void AppsPortControlTask::ProcessMessage(const IPCMessage& message)
{
    if (message.Type() != MT_APPS_PORT_SET_USE) {
        IPCTaskBase::ProcessMessage(message);
        return;
    }
    const std::uint8_t index = message.Size() > 20 ? message.Bytes()[20] : 0xFF;
    const std::uint32_t use = message.Word(24);
    if (index > 1 || use >= PORT_USE_COUNT)
        return;
    PortUse& port = m_ports[index];
    if (!port.current || *port.current != use)
        port.pending = use;
    ApplyUses();
}

void AppsPortControlTask::ApplyUses()
{
    for (std::uint32_t i = 0; i < 2; ++i) {
        PortUse& port = m_ports[i];
        const std::uint32_t portNumber = RS232_PORT_NUMBER_1 + i;
        if (port.pending && port.pending != port.current) {
            if (port.current)
                SendPortMessage(MT_RS232_RELEASE_PORT, m_clientQueues[*port.current], portNumber);
            SendPortMessage(MT_RS232_REQUEST_PORT, m_clientQueues[*port.pending], portNumber);
            port.current = port.pending;
        }
        port.pending.reset();
    }
    for (std::uint32_t i = 0; i < 2; ++i) {
        struct {
            IPCMessageHeader header;
            std::uint32_t portIndex;
            std::uint32_t use;
        } report{{MT_APPS_PORT_USE_REPORT, 28, TimerServiceGetTimestamp(), GetQueueId(), 0}, i,
                 m_ports[i].current.value_or(PORT_USE_NONE)};
        static_assert(sizeof report == 28);
        m_ui.SendMessage(&report, 0, 0);
    }
}

void AppsPortControlTask::SendPortMessage(std::uint32_t type, std::uint32_t clientQueue, std::uint32_t portNumber)
{
    if (m_serialControlQueue == 0)
        m_serialControlQueue = MsgQFindByName(IPCGetObjectName(kSerialControlQueueId));
    RS232ComPortRequestMessage m{{type, sizeof m, TimerServiceGetTimestamp(), GetQueueId(), 0}, clientQueue,
                                 portNumber};
    MsgQSend(m_serialControlQueue, &m, sizeof m, kSendTimeoutMs);
}

void AppsPortControlTaskMain(void*)
{
    auto task = std::make_unique<AppsPortControlTask>();
    task->Run();
}
