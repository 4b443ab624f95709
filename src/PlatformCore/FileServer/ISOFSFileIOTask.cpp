/*
 * Runs the card side of the file server as a task of its own. Commands, handle lists and card
 * states arrive as messages and are passed to the ISOFSFileIO member, which calls back into the
 * task to send volume reports and finished commands to the communication task. Commands travel as
 * pointers, and all work on the handle table happens in this task's own callbacks. Start waits for
 * the communication task before it resets the volume state, and both Stop and Quit close the
 * handles before the base class goes on.
 */
#include "FileServer/ISOFSFileIOTask.hpp"

#include "DebugHistory/DebugHistory.hpp"
#include "FileServer/ISOFSCommand.hpp"
#include "FileServer/ISOFSMessages.hpp"
#include "IPC/IPCObjectNames.hpp"
#include "IPC/SyncComponent.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "OSWrapper/TaskDB.hpp"

#include <memory>

namespace {

constexpr std::uint32_t kTaskRow = 6600;
constexpr char kForwardFailed[] = "ISO File Server - Unable to forward Reference to FS Command for execution";

void FileIOTaskMain(void*)
{
    // The task object lives on this function's stack, so it exists exactly as long as Run does.
    ISOFSFileIOTask task;
    task.Run();
}

bool SendToCommTask(const void* message, std::uint32_t length)
{
    // The queue number is fetched for each send; 0 means there is no queue to send to, and the
    // message is not sent.
    const std::uint32_t queue = ISOFSGetCommQueueId();
    return queue != 0 && MsgQSend(queue, message, length, 0, 0) == 0;
}

}  // namespace

std::uint32_t ISOFSFileIOTaskStart()
{
    SyncComponent::SetSyncFlag(CompMaskLow(COMP_ISO_FS_FILE_IO_TASK), CompMaskHigh(COMP_ISO_FS_FILE_IO_TASK),
                               SYNC_FLAG_ENABLED);
    return TaskDBSpawnTask(TASKDB_GROUP_PLATFORM, kTaskRow, TASKDB_NO_INDEX, &FileIOTaskMain, 1, nullptr) != nullptr
               ? SC_SUCCESS
               : SC_FAIL;
}

ISOFSFileIOTask::ISOFSFileIOTask(ISOFSFileIO::StatsSource stats)
    : IPCAppsDataStatusTaskBase(COMP_ISO_FS_FILE_IO_TASK, QUEUE_DEPTH, 1, IPCGetObjectName(IPC_ISOFS_FILE_IO_QUEUE_ID), -1,
                                MAX_MESSAGE_SIZE),
      m_io(*this, std::move(stats))
{
}

ISOFSFileIOTask::~ISOFSFileIOTask() = default;

std::uint32_t ISOFSFileIOTask::InitializeTask()
{
    m_io.ResetHandleNumbers();
    // The queue number is published only after the base class has initialized, and the base's
    // status is returned unchanged.
    const std::uint32_t status = IPCAppsDataStatusTaskBase::InitializeTask();
    RegisterForSimpleData(IPCGetObjectName(IPC_SYSTEM_MANAGER_QUEUE_ID), MT_SYS_MGR_EXTMEDIA_STATUS, 0);
    ISOFSSetFileIOQueueId(GetQueueId());
    return status;
}

void ISOFSFileIOTask::Start()
{
    // Its reports go to the communication task, which must be there first; a
    // quit ends the wait.
    SyncComponent::WaitOnSyncFlag(CompMaskLow(COMP_ISO_FS_COMM_TASK), CompMaskHigh(COMP_ISO_FS_COMM_TASK),
                                  SYNC_FLAG_RUNNING, -1);
    // Marks the card absent, so the first "present" report after a start prepares the volume
    // again.
    m_io.Reset();
    IPCAppsDataStatusTaskBase::Start();
}

void ISOFSFileIOTask::Stop()
{
    m_io.ResetHandleNumbers();
    // Closing sends a volume report, so it is done before the base class stops. Quit does the same
    // for a task that was not stopped first; with an empty table it only repeats a report of zero
    // handles.
    m_io.CloseAllHandles();
    IPCAppsDataStatusTaskBase::Stop();
}

void ISOFSFileIOTask::Quit()
{
    m_io.CloseAllHandles();
    IPCAppsDataStatusTaskBase::Quit();
}

void ISOFSFileIOTask::ProcessMessage(const IPCMessage& message)
{
    switch (message.Type()) {
    case MT_SYS_MGR_EXTMEDIA_STATUS:
        m_io.OnExtMediaStatus(message.Word(20));
        break;
    case MT_ISOFS_COMMAND: {
        // While the volume is unusable a command is not executed, but it is
        // handed back all the same: the communication task keeps it, and its
        // client, alive until then.
        auto* command = ISOFSGetPointer<ISOFSCommand>(message.As<ISOFSObjectMessage>().Object);
        if (m_io.IsVolumeUsable()) {
            m_io.ExecuteCommand(command);
        } else if (command != nullptr) {
            command->SetErrorCode(ISOFS_OTHER_ERROR);
            ReturnCommand(command);
        }
        break;
    }
    case MT_ISOFS_CLOSE_HANDLES: {
        const auto close = message.As<ISOFSCloseHandlesMessage>();
        // Takes ownership of the array at once, so it is freed even when the volume is unusable.
        // Nothing is left open in that case, because losing the card has already closed every
        // handle.
        std::unique_ptr<std::uint8_t[]> list(ISOFSGetPointer<std::uint8_t>(close.List));
        if (m_io.IsVolumeUsable())
            m_io.CloseHandleList(close.Count, list.get());
        break;
    }
    default:
        IPCAppsDataStatusTaskBase::ProcessMessage(message);
        break;
    }
}

void ISOFSFileIOTask::ReportVolumeStatus(std::uint32_t openHandles, std::uint32_t volumeState)
{
    auto msg = IPCMakeMessage<ISOFSVolumeStatusMessage>(MT_ISOFS_VOLUME_STATUS);
    msg.BasicMessage.Header.SenderQueueId = GetQueueId();
    msg.OpenHandles = openHandles;
    msg.VolumeState = volumeState;
    // A report that cannot be sent is only logged. It carries totals, not changes, so the next one
    // that arrives makes up for it.
    if (!SendToCommTask(&msg, sizeof msg))
        DebugHistoryLog(&ISOFSFileIOLog(), kForwardFailed);
}

void ISOFSFileIOTask::ReturnCommand(ISOFSCommand* command)
{
    auto msg = IPCMakeMessage<ISOFSObjectMessage>(MT_ISOFS_COMMAND);
    msg.BasicMessage.Header.SenderQueueId = GetQueueId();
    // Only the pointer is sent, not a copy, so this task must not use the command once it is in
    // the queue.
    ISOFSPutPointer(msg.Object, command);
    if (!SendToCommTask(&msg, sizeof msg))
        DebugHistoryLog(&ISOFSFileIOLog(), kForwardFailed);
}
