#include "RS232PortControl/SerialPortControlTask.hpp"

#include <cfenv>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include "DebugHistory/DebugHistory.hpp"
#include "FileSystem/FSPaths.hpp"
#include "FileSystem/SettingsFile.hpp"
#include "IPC/IPCObjectNames.hpp"
#include "OSWrapper/Assert.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "TimerService/TimerService.hpp"

namespace {

constexpr const char* kSourcePath = "NRVSDK\\RS232PortControl\\SerialPortControlTask";
constexpr std::uint32_t kQueueId = 0x04010010;  // "AcRS232ControlQ"
constexpr std::int32_t kQueueDepth = 200;
constexpr std::int32_t kMaxMessageSize = 316;
constexpr std::uint32_t kTimerId = 0x52533233;
constexpr std::uint32_t kPeriodicTimer = 2;  // periodic

DebugHistory& Log()
{
    static DebugHistory history("RS232 Port Control", 1024, false, true);
    return history;
}

std::mutex g_configLock;
std::string g_devicePaths[2];
bool g_devicePathsSet = false;

std::mutex g_taskLock;
SerialPortControlTask* g_task = nullptr;

void DevicePaths(std::string& port1, std::string& port2)
{
    {
        std::lock_guard<std::mutex> guard(g_configLock);
        if (g_devicePathsSet) {
            port1 = g_devicePaths[0];
            port2 = g_devicePaths[1];
            return;
        }
    }
    port1 = "/dev/ttyUSB0";
    port2 = "/dev/ttyUSB1";
    ScopedSettingsFile settings(
        SDOpenSharedData(FS_MEDIUM_SYS_FLASH, FS_PATH_PERSISTENT, "StartUp", "ComponentSettings.sdm", 0, 0));
    if (!settings)
        return;
    char path[256];
    if (SDGetValue(settings.Get(), "RS232Ports", "COM2", SD_TYPE_STRING, path, sizeof path) > 0)
        port1 = path;
    if (SDGetValue(settings.Get(), "RS232Ports", "COM3", SD_TYPE_STRING, path, sizeof path) > 0)
        port2 = path;
}

void SendNoWait(std::uint32_t queueId, const void* message, std::uint32_t length)
{
    if (queueId != 0)
        MsgQSend(queueId, message, length, 0);
}

void SerialPortControlTaskMain(void*)
{
    auto task = std::make_unique<SerialPortControlTask>();
    task->Run();
}

}  // namespace

SerialPortControlTask::SerialPortControlTask()
    : IPCTaskBase(COMP_SERIAL_PORT_CONTROL, kQueueDepth, 0, IPCGetObjectName(kQueueId), -1, kMaxMessageSize)
{
    m_ports[0].portNumber = RS232_PORT_NUMBER_1;
    m_ports[1].portNumber = RS232_PORT_NUMBER_2;
}

SerialPortControlTask::~SerialPortControlTask()
{
    {
        std::lock_guard<std::mutex> guard(g_taskLock);
        if (g_task == this)
            g_task = nullptr;
    }
    m_timer.Stop();
    for (SerialPortControlObject& p : m_ports)
        if (!p.port.Close())
            DebugHistoryLog(Log(), "ClosePort() - ERROR - PORT_CLOSE failed - port %d", p.portNumber);
}

std::uint32_t SerialPortControlTask::InitializeTask()
{
    SyncComponent::WaitOnSyncFlag(CompMaskLow(COMP_GPS_DECODE_MAIN), CompMaskHigh(COMP_GPS_DECODE_MAIN),
                                  SYNC_FLAG_INITIALIZED, -1);
    const std::uint32_t status = IPCTaskBase::InitializeTask();
    std::string paths[2];
    DevicePaths(paths[0], paths[1]);
    for (std::uint32_t n = RS232_PORT_NUMBER_1; n <= RS232_PORT_NUMBER_2; ++n)
        OpenPort(n, paths[n - 1].c_str());
    std::lock_guard<std::mutex> guard(g_taskLock);
    g_task = this;
    return status;
}

void SerialPortControlTask::OpenPort(std::uint32_t portNumber, const char* devicePath)
{
    SerialPortControlObject& p = Port(portNumber);
    p.port.Open(devicePath);
    // The defaults are applied as settings of owner 0 whatever the open gave:
    // a port that did not open stays, reported, and every later use of it fails.
    RS232PortSettings defaults{portNumber, 19200, 3, 0, 0, 0, 0};
    ChangePortSettings(0, defaults);
    if (p.port.IsOpen())
        DebugHistoryLog(Log(), "Initialize() - Comport %d successfully initialized!", portNumber);
    else
        DebugHistoryLog(Log(), "Initialize() - ERROR - Could not initialize comport %d", portNumber);
}

void SerialPortControlTask::Start()
{
    SyncComponent::WaitOnSyncFlag(CompMaskLow(COMP_GPS_DECODE_MAIN), CompMaskHigh(COMP_GPS_DECODE_MAIN),
                                  SYNC_FLAG_RUNNING, -1);
    IPCTaskBase::Start();
    m_timer.SetOwnerQueue(GetQueueId());
    m_started = true;
    PollWhileThereIsWork();
}

// The poll reads the open ports and sends what is paced; with no port open
// and nothing paced left it has nothing to do, and the idle program would
// only wake for it every 50 ms.
bool SerialPortControlTask::HasWork() const
{
    for (const SerialPortControlObject& p : m_ports)
        if (p.port.IsOpen() || !p.transmitBuffer.Empty())
            return true;
    return false;
}

void SerialPortControlTask::PollWhileThereIsWork()
{
    if (!m_started)
        return;
    const bool work = HasWork();
    if (work && !m_timer.IsRunning())
        m_timer.Start(kPeriodicTimer, POLL_PERIOD_MS, kTimerId);
    else if (!work && m_timer.IsRunning())
        m_timer.Stop();
    m_polling = m_timer.IsRunning();
}

void SerialPortControlTask::Stop()
{
    m_started = false;
    m_timer.Stop();
    m_polling = false;
    IPCTaskBase::Stop();
}

void SerialPortControlTask::ProcessMessage(const IPCMessage& message)
{
    switch (message.Type()) {
    case MT_RS232_PORT_SETTINGS: {
        const auto portSettingsMsg = std::make_unique<RS232PortSettingsMessage>(message.As<RS232PortSettingsMessage>());
        NRV_ASSERT((portSettingsMsg->PortSettings.PortNumber >= RS232_PORT_NUMBER_1) &&
                       (portSettingsMsg->PortSettings.PortNumber <= RS232_PORT_NUMBER_2),
                   kSourcePath);
        if (portSettingsMsg->PortSettings.PortNumber < RS232_PORT_NUMBER_1 ||
            portSettingsMsg->PortSettings.PortNumber > RS232_PORT_NUMBER_2)
            return;
        ChangePortSettings(message.SenderQueueId(), portSettingsMsg->PortSettings);
        return;
    }
    case MT_RS232_DATA: {
        const auto rs232DataMessage = std::make_unique<RS232DataMessage>(message.As<RS232DataMessage>());
        NRV_ASSERT((rs232DataMessage->PortNumber >= RS232_PORT_NUMBER_1) &&
                       (rs232DataMessage->PortNumber <= RS232_PORT_NUMBER_2),
                   kSourcePath);
        if (rs232DataMessage->PortNumber < RS232_PORT_NUMBER_1 || rs232DataMessage->PortNumber > RS232_PORT_NUMBER_2)
            return;
        // A count beyond what the message can carry is cut to it.
        const std::uint32_t count = rs232DataMessage->ByteCount < MAX_SIZE_OF_RS232PORT_BUFFER
                                        ? rs232DataMessage->ByteCount
                                        : MAX_SIZE_OF_RS232PORT_BUFFER;
        TransmitData(message.SenderQueueId(), rs232DataMessage->PortNumber, rs232DataMessage->Data, count);
        PollWhileThereIsWork();
        return;
    }
    case MT_RS232_REQUEST_PORT:
    case MT_RS232_RELEASE_PORT: {
        const RS232ComPortRequestMessage request = message.As<RS232ComPortRequestMessage>();
        const RS232ComPortRequestMessage* rs232ComPortRequestMessage = &request;
        const bool isRequest = message.Type() == MT_RS232_REQUEST_PORT;
        DebugHistoryLog(Log(),
                        isRequest ? "ProcessMessage() - MT_RS232_REQUEST_PORT - QID 0x%X - Port %d"
                                  : "ProcessMessage() - MT_RS232_RELEASE_PORT - QID 0x%X - Port %d",
                        request.ClientQueueId, request.PortNumber);
        NRV_ASSERT((rs232ComPortRequestMessage->PortNumber >= RS232_PORT_NUMBER_1) &&
                       (rs232ComPortRequestMessage->PortNumber <= RS232_PORT_NUMBER_2),
                   kSourcePath);
        if (request.PortNumber < RS232_PORT_NUMBER_1 || request.PortNumber > RS232_PORT_NUMBER_2)
            return;
        if (isRequest)
            RequestPort(request.ClientQueueId, request.PortNumber);
        else
            ReleasePort(request.ClientQueueId, request.PortNumber);
        return;
    }
    case MT_TIMER_EXPIRED:
        if (message.Word(TIMER_EXPIRED_TIMER_ID_OFFSET) == kTimerId) {
            OnTimer();
            PollWhileThereIsWork();
            return;
        }
        break;
    default:
        break;
    }
    IPCTaskBase::ProcessMessage(message);
}

void SerialPortControlTask::ChangePortSettings(std::uint32_t ownerQueueId, const RS232PortSettings& s)
{
    DebugHistoryLog(Log(), "ChangePortSettings() 1 - QId 0x%X - Port %d - Baud %d - DataBits %d", ownerQueueId,
                    s.PortNumber, s.BaudRate, s.DataBits);
    DebugHistoryLog(Log(), "ChangePortSettings() 2 - Parity %d - StopBits %d - Flow Control %d - Xmit Delay %d",
                    s.Parity, s.StopBits, s.FlowControl, static_cast<std::uint32_t>(s.TransmitDelay));
    SerialPortControlObject& p = Port(s.PortNumber);
    if (ownerQueueId != p.ownerQueueId)
        return;
    p.configured = true;
    p.transmitBuffer.Clear();
    p.unpaced = s.FlowControl == 1;

    if (!p.port.SetReadImmediate()) {
        DebugHistoryLog(Log(), "ChangePortSettings() - ERROR - SetCommTimeouts() failed - port %d - QId 0x%X",
                        s.PortNumber, ownerQueueId);
    }
    SerialPortState state;
    if (!p.port.GetState(&state)) {
        DebugHistoryLog(Log(), "ChangePortSettings() - ERROR - GetCommState() failed - port %d - QId 0x%X",
                        s.PortNumber, ownerQueueId);
        return;
    }
    if (s.DataBits > 3 || s.Parity > 2 || s.StopBits > 2) {
        NRV_ASSERT(false, kSourcePath);
        return;
    }
    static constexpr std::uint8_t kParity[] = {SERIAL_NOPARITY, SERIAL_EVENPARITY, SERIAL_ODDPARITY};
    static constexpr std::uint8_t kStopBits[] = {SERIAL_ONESTOPBIT, SERIAL_ONE5STOPBITS, SERIAL_TWOSTOPBITS};
    state.byteSize = static_cast<std::uint8_t>(5 + s.DataBits);
    state.parity = kParity[s.Parity];
    state.stopBits = kStopBits[s.StopBits];
    p.interCharacterDelay = s.FlowControl == 0 ? s.TransmitDelay : 0;
    state.rtsEnable = true;
    state.baudRate = s.BaudRate;
    if (!p.port.SetState(state)) {
        DebugHistoryLog(Log(), "ChangePortSettings() - ERROR - SetCommState() failed - port %d - QId 0x%X",
                        s.PortNumber, ownerQueueId);
    }
}

void SerialPortControlTask::TransmitData(std::uint32_t ownerQueueId, std::uint32_t portNumber,
                                         const std::uint8_t* data, std::uint32_t count)
{
    SerialPortControlObject& p = Port(portNumber);
    if (ownerQueueId != p.ownerQueueId || !p.configured || count == 0)
        return;
    const std::uint32_t now = TimerServiceGetTimestamp();
    if (p.unpaced || p.interCharacterDelay == 0) {
        if (!p.port.Write(data, count))
            DebugHistoryLog(Log(), "TransmitData() - ERROR - PORT_WRITE failed - port %d - QId 0x%X", portNumber,
                            ownerQueueId);
        p.lastWriteTime = now;
        return;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t since = static_cast<std::uint32_t>(std::abs(TimestampDiff(now, p.lastWriteTime)));
        if (p.transmitBuffer.Empty() && since > p.interCharacterDelay) {
            if (!p.port.Write(&data[i], 1))
                DebugHistoryLog(Log(), "TransmitData() - ERROR - PORT_WRITE failed - port %d - QId 0x%X", portNumber,
                                ownerQueueId);
            p.lastWriteTime = now;
        } else {
            p.transmitBuffer.Put(data[i]);  // dropped when the buffer is full
        }
    }
}

void SerialPortControlTask::OnTimer()
{
    for (SerialPortControlObject& p : m_ports) {
        RS232DataMessage m{};
        const int n = p.port.Read(m.Data, MAX_SIZE_OF_RS232PORT_BUFFER);
        if (n <= 0 || p.ownerQueueId == 0)
            continue;  // bytes of a port without owner are lost
        m.Header = {MT_RS232_DATA, sizeof m, TimerServiceGetTimestamp(), GetQueueId(), 0};
        m.PortNumber = p.portNumber;
        m.ByteCount = static_cast<std::uint16_t>(n);
        SendNoWait(p.ownerQueueId, &m, sizeof m);
    }
    const std::uint32_t now = TimerServiceGetTimestamp();
    for (SerialPortControlObject& p : m_ports) {
        if (p.unpaced || p.interCharacterDelay == 0 || p.transmitBuffer.Empty())
            continue;
        if (static_cast<std::uint32_t>(std::abs(TimestampDiff(now, p.lastWriteTime))) <= p.interCharacterDelay)
            continue;
        const std::uint8_t byte = p.transmitBuffer.Peek();
        p.transmitBuffer.Pop();
        if (!p.port.Write(&byte, 1))
            DebugHistoryLog(Log(), "TransmitBufferedData() - ERROR - PORT_WRITE failed - port %d - QId 0x%X",
                            p.portNumber, p.ownerQueueId);
        p.lastWriteTime = now;
    }
}

void SerialPortControlTask::RequestPort(std::uint32_t clientQueueId, std::uint32_t portNumber)
{
    SerialPortControlObject& p = Port(portNumber);
    if (p.ownerQueueId != 0 && p.ownerQueueId != clientQueueId) {
        DebugHistoryLog(Log(), "RequestPort() - Port assignement REJECTED - Port %d - Owner QId 0x%X - Rejected QId 0x%X",
                        portNumber, p.ownerQueueId, clientQueueId);
        SendPortAssignmentMessage(clientQueueId, portNumber, 0);
        return;
    }
    DebugHistoryLog(Log(), "RequestPort() - Port assignement ACCEPTED - Port %d - Old QId 0x%X - New QId 0x%X",
                    portNumber, p.ownerQueueId, clientQueueId);
    p.ownerQueueId = clientQueueId;
    p.configured = false;
    SendPortAssignmentMessage(clientQueueId, portNumber, 1);
}

void SerialPortControlTask::ReleasePort(std::uint32_t clientQueueId, std::uint32_t portNumber)
{
    SerialPortControlObject& p = Port(portNumber);
    DebugHistoryLog(Log(), "ReleasePort() - Port released - Port %d - QId 0x%X", portNumber, clientQueueId);
    SendPortAssignmentMessage(clientQueueId, portNumber, 0);
    if (p.ownerQueueId == clientQueueId) {
        p.ownerQueueId = 0;
        p.configured = false;
    }
}

void SerialPortControlTask::SendPortAssignmentMessage(std::uint32_t clientQueueId, std::uint32_t portNumber,
                                                      std::uint32_t status)
{
    DebugHistoryLog(Log(), "SendPortAssignmentMessage() - QID 0x%X - Status %d", clientQueueId, status);
    RS232PortAssignmentMessage m{{MT_RS232_PORT_ASSIGNMENT, sizeof m, TimerServiceGetTimestamp(), GetQueueId(), 0},
                                 portNumber, status};
    SendNoWait(clientQueueId, &m, sizeof m);
}

std::uint32_t SerialPortControlTask::PollPort(std::uint32_t portNumber)
{
    if (portNumber < RS232_PORT_NUMBER_1 || portNumber > RS232_PORT_NUMBER_2)
        return 0;
    std::uint32_t status = 0;
    Port(portNumber).port.GetModemStatus(&status);
    return 0;
}

bool SerialPortControlTask::IsPortDeviceReady(std::uint32_t portNumber) const
{
    return Port(portNumber).port.IsDeviceReady();
}

void SerialPortControlSetDevicePaths(const char* port1, const char* port2)
{
    std::lock_guard<std::mutex> guard(g_configLock);
    g_devicePaths[0] = port1 != nullptr ? port1 : "";
    g_devicePaths[1] = port2 != nullptr ? port2 : "";
    g_devicePathsSet = port1 != nullptr || port2 != nullptr;
}

ThreadHandle SerialPortControlSpawn()
{
    SyncComponent::SetSyncFlag(CompMaskLow(COMP_SERIAL_PORT_CONTROL), CompMaskHigh(COMP_SERIAL_PORT_CONTROL),
                               SYNC_FLAG_ENABLED);
    return TaskDBSpawnTask(TASKDB_GROUP_PLATFORM, 3600, TASKDB_NO_INDEX, &SerialPortControlTaskMain);
}

std::uint32_t SerialPortControlPollPort(std::uint32_t portNumber)
{
    std::lock_guard<std::mutex> guard(g_taskLock);
    if (g_task == nullptr)
        return 0;
    return g_task->PollPort(portNumber);
}

std::uint32_t IsPortDeviceReady(std::uint32_t portNumber, std::uint8_t* ready)
{
    if (ready == nullptr || portNumber < RS232_PORT_NUMBER_1 || portNumber > RS232_PORT_NUMBER_2)
        return 0;
    // The ports' descriptors are set before the task is entered here and
    // closed only after it is taken out, both under this lock.
    std::lock_guard<std::mutex> guard(g_taskLock);
    if (g_task == nullptr)
        return 0;
    *ready = g_task->IsPortDeviceReady(portNumber) ? 1 : 0;
    return 1;
}
