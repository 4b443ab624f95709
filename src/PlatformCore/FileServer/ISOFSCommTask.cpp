#include "FileServer/ISOFSCommTask.hpp"

#include "DebugHistory/DebugHistory.hpp"
#include "FileServer/ISOFSFileIOTask.hpp"
#include "FileServer/ISOFSMessages.hpp"
#include "FileServer/ISOFSNetworkBinding.hpp"
#include "FileSystem/FSPaths.hpp"
#include "FileSystem/SettingsFile.hpp"
#include "IPC/IPCObjectNames.hpp"
#include "IPC/SyncComponent.hpp"
#include "ISOBUSHandler/ISOProcessDataMessage.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "OSWrapper/TaskDB.hpp"
#include "SystemManager/SysMgrAPI.hpp"
#include "TimerService/TimerService.hpp"

#include <utility>

namespace {

constexpr std::uint32_t kTaskRow = 3850;
constexpr std::uint8_t kNoNode = 254;

void CommTaskMain(void*)
{
    ISOFSCommTask task;
    task.Run();
}

// The network binding, as the running program has it.
class BoundNetwork : public ISOFSNetwork {
public:
    bool Initialize(std::uint32_t commQueueId) override { return ISOFSBindingInitialize(commQueueId); }
    bool Start(bool coldBoot) override { return ISOFSBindingStart(coldBoot); }
    void Stop() override { ISOFSBindingStop(); }
    void Close() override { ISOFSBindingClose(); }
    void Send(const ISOProcessDataMessage& message) override { ISOFSBindingSendMessage(message); }
    std::uint8_t Node() const override { return ISOFSBindingNode(); }
};

bool SendToFileTask(const void* message, std::uint32_t length)
{
    const std::uint32_t queue = ISOFSGetFileIOQueueId();
    return queue != 0 && MsgQSend(queue, message, length, 0, 0) == 0;
}

}  // namespace

bool ISOFSIsEnabled()
{
    ScopedSettingsFile file(
        SDOpenSharedData(FS_MEDIUM_SYS_FLASH, FS_PATH_PERSISTENT, "NetworkSettings", "NetworkSettings.sdm", 0, 0));
    std::uint32_t enabled = 1;
    if (file)
        SDGetValue(file.Get(), "ISOFileServer", "Enabled", SD_TYPE_UNSIGNED, &enabled, sizeof enabled);
    return enabled != 0;
}

std::uint32_t ISOFSStartTasks()
{
    SyncComponent::SetSyncFlag(CompMaskLow(COMP_ISO_FS_COMM_TASK), CompMaskHigh(COMP_ISO_FS_COMM_TASK),
                               SYNC_FLAG_ENABLED);
    SyncComponent::SetSyncFlag(CompMaskLow(COMP_ISO_FS_FILE_IO_TASK), CompMaskHigh(COMP_ISO_FS_FILE_IO_TASK),
                               SYNC_FLAG_ENABLED);
    const bool comm =
        TaskDBSpawnTask(TASKDB_GROUP_PLATFORM, kTaskRow, TASKDB_NO_INDEX, &CommTaskMain, 1, nullptr) != nullptr;
    const bool file = ISOFSFileIOTaskStart() == SC_SUCCESS;
    return comm && file ? SC_SUCCESS : SC_FAIL;
}

ISOFSCommTask::ISOFSCommTask(std::unique_ptr<ISOFSNetwork> network)
    : IPCTaskBase(COMP_ISO_FS_COMM_TASK, QUEUE_DEPTH, 1, IPCGetObjectName(IPC_ISOFS_COMM_QUEUE_ID), -1,
                  MAX_MESSAGE_SIZE),
      m_network(network ? std::move(network) : std::make_unique<BoundNetwork>())
{
}

ISOFSCommTask::~ISOFSCommTask()
{
    m_statusTimer.Stop();
    m_identification.Unregister();
    m_network->Close();
}

std::uint32_t ISOFSCommTask::InitializeTask()
{
    const std::uint32_t status = IPCTaskBase::InitializeTask();
    m_statusTimer.SetOwnerQueue(GetQueueId());
    m_enabled = ISOFSIsEnabled();
    if (!m_enabled)
        return status;
    ISOFSSetCommQueueId(GetQueueId());
    if (m_network->Initialize(GetQueueId()) && m_network->Node() != kNoNode)
        m_identification.Register(m_network->Node(), "IFS", false);
    return status;
}

void ISOFSCommTask::Start()
{
    // The file task's reports come here; a quit ends the wait.
    SyncComponent::WaitOnSyncFlag(CompMaskLow(COMP_ISO_FS_FILE_IO_TASK), CompMaskHigh(COMP_ISO_FS_FILE_IO_TASK),
                                  SYNC_FLAG_INITIALIZED, -1);
    IPCTaskBase::Start();
    m_handler.MarkVolumeUnusable();
    if (m_enabled && m_network->Start(SysMgrIsColdBoot()))
        m_handler.SetReady(true);
}

void ISOFSCommTask::Stop()
{
    m_handler.SetReady(false);
    m_statusTimer.Stop();
    m_network->Stop();
    IPCTaskBase::Stop();
}

void ISOFSCommTask::Quit()
{
    m_statusTimer.Stop();
    IPCTaskBase::Quit();
}

void ISOFSCommTask::ProcessMessage(const IPCMessage& message)
{
    switch (message.Type()) {
    case MT_TIMER_EXPIRED:
        if (message.Word(20) == kStatusTimerId)
            m_handler.OnStatusTimer();
        break;
    case MT_ISOFS_REQUEST: {
        std::unique_ptr<ISOProcessDataMessage> request(
            ISOFSGetPointer<ISOProcessDataMessage>(message.As<ISOFSObjectMessage>().Object));
        if (request != nullptr)
            m_handler.HandleRequest(*request);
        break;
    }
    case MT_ISOFS_COMMAND:
        m_handler.OnCommandDone(ISOFSGetPointer<ISOFSCommand>(message.As<ISOFSObjectMessage>().Object));
        break;
    case MT_ISOFS_VOLUME_STATUS: {
        const auto status = message.As<ISOFSVolumeStatusMessage>();
        m_handler.OnVolumeStatus(status.OpenHandles, status.VolumeState);
        break;
    }
    default:
        IPCTaskBase::ProcessMessage(message);
        break;
    }
}

void ISOFSCommTask::SendMessage(const ISOProcessDataMessage& message) { m_network->Send(message); }

bool ISOFSCommTask::ForwardCommand(ISOFSCommand* command)
{
    auto msg = IPCMakeMessage<ISOFSObjectMessage>(MT_ISOFS_COMMAND);
    msg.BasicMessage.Header.SenderQueueId = GetQueueId();
    ISOFSPutPointer(msg.Object, command);
    return SendToFileTask(&msg, sizeof msg);
}

bool ISOFSCommTask::SendCloseHandles(std::uint32_t count, std::unique_ptr<std::uint8_t[]> list)
{
    auto msg = IPCMakeMessage<ISOFSCloseHandlesMessage>(MT_ISOFS_CLOSE_HANDLES);
    msg.BasicMessage.Header.SenderQueueId = GetQueueId();
    msg.Count = count;
    ISOFSPutPointer(msg.List, list.get());
    if (!SendToFileTask(&msg, sizeof msg))
        return false;
    list.release();
    return true;
}

void ISOFSCommTask::StartStatusTimer(std::uint32_t type, std::uint32_t durationMs)
{
    m_statusTimer.Start(type, durationMs, kStatusTimerId);
}

void ISOFSCommTask::StopStatusTimer() { m_statusTimer.Stop(); }
