#include "Startup/PlaceholderTask.hpp"

#include <atomic>
#include <chrono>
#include <thread>

#include "IPC/IPCTaskBase.hpp"
#include "OSWrapper/TaskDB.hpp"
#include "SystemManager/SysMgrAPI.hpp"
#include "SystemManager/SysMgrStates.hpp"

namespace {

// Polling period of the placeholders' own flags.
constexpr std::int32_t kPollMs = 50;

std::atomic<bool> g_clientsQuit{false};
std::atomic<bool> g_terminalQuit{false};
std::atomic<bool> g_terminalWake{false};
std::atomic<bool> g_terminalRunning{false};

void SetBits(CompMask_T bits, std::uint32_t flag)
{
    SyncComponent::SetSyncFlag(CompMaskLow(bits), CompMaskHigh(bits), flag);
}
void ResetBits(CompMask_T bits, std::uint32_t flag)
{
    SyncComponent::ResetSyncFlag(CompMaskLow(bits), CompMaskHigh(bits), flag);
}

class PlaceholderTask final : public IPCTaskBase {
public:
    explicit PlaceholderTask(const PlaceholderTaskInfo& info)
        : IPCTaskBase(info.bits, MIN_QUEUE_DEPTH, 0, info.queueName, kPollMs, 64), m_info(info)
    {
    }

protected:
    void SetInitializedFlag() override
    {
        IPCTaskBase::SetInitializedFlag();
        if (m_info.kind == PlaceholderKind::Terminal) {
            g_terminalRunning = true;
            SetBits(m_info.bits, SYNC_FLAG_RUNNING);
        }
    }

    void Start() override
    {
        IPCTaskBase::Start();
        if (m_info.kind == PlaceholderKind::SetupTask && !m_answered) {
            // There is no setup data subsystem yet: the apps data cannot be used.
            SysMgrForceUnload(1, ADNLRC_NO_APPSDATA);
            m_answered = true;
        }
    }

    void Quit() override
    {
        switch (m_info.kind) {
        case PlaceholderKind::Terminal:
            return;  // the terminal stops through VTQuit only
        case PlaceholderKind::TerminalClient: {
            const CompMask_T others = m_info.bits & ~m_info.clientBits;
            ResetBits(others, SYNC_FLAG_RUNNING);
            ResetBits(others, SYNC_FLAG_INITIALIZED);
            return;  // the client bits stay until the clients are told to quit
        }
        default:
            IPCTaskBase::Quit();
        }
    }

    // Checked before every wait: the receive time-out is not reported while
    // the task is stopped, and the clients quit after the stop command.
    void WaitForNextMessage() override
    {
        CheckFlags();
        if (GetState() != IPC_TASK_QUIT)
            IPCTaskBase::WaitForNextMessage();
    }

    void CheckFlags()
    {
        if (m_info.kind == PlaceholderKind::TerminalClient && g_clientsQuit.load()) {
            IPCTaskBase::Quit();
        } else if (m_info.kind == PlaceholderKind::Terminal) {
            if (g_terminalQuit.load()) {
                ResetBits(m_info.bits, SYNC_FLAG_RUNNING);
                IPCTaskBase::Quit();
            } else if (g_terminalWake.exchange(false)) {
                SetBits(m_info.bits, SYNC_FLAG_RUNNING);
            }
        }
    }

private:
    PlaceholderTaskInfo m_info;
    bool m_answered = false;
};

void PlaceholderEntry(void* argument)
{
    const auto* info = static_cast<const PlaceholderTaskInfo*>(argument);
    {
        PlaceholderTask task(*info);
        task.Run();
    }
    if (info->kind == PlaceholderKind::Terminal)
        g_terminalRunning = false;
}

}  // namespace

std::uint32_t PlaceholderStart(const PlaceholderTaskInfo& info)
{
    SetBits(info.bits, SYNC_FLAG_ENABLED);
    ThreadHandle thread =
        TaskDBSpawnTask(info.group, info.taskId, TASKDB_NO_INDEX, &PlaceholderEntry, 1, const_cast<PlaceholderTaskInfo*>(&info));
    if (thread == nullptr)
        return SC_FAIL;
    if (info.kind == PlaceholderKind::Terminal)
        g_terminalRunning = true;
    return SC_SUCCESS;
}

void PlaceholderQuitTerminalClients() { g_clientsQuit = true; }

void PlaceholderTerminalWake() { g_terminalWake = true; }

void PlaceholderTerminalQuit()
{
    g_terminalQuit = true;
    while (g_terminalRunning.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
}

void PlaceholderReset()
{
    g_clientsQuit = false;
    g_terminalQuit = false;
    g_terminalWake = false;
}
