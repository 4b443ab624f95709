#include "PlaceholderTask.hpp"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <utility>
#include <vector>

#include "IPC/IPCIds.hpp"
#include "IPC/IPCMessage.hpp"
#include "IPC/IPCTaskBase.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/TaskDB.hpp"

namespace {

// Wakes a placeholder to look at the flags below; it carries nothing else.
constexpr std::uint32_t MT_PLACEHOLDER_CHECK_FLAGS = 0x0205FF01;

std::atomic<bool> g_clientsQuit{false};
std::atomic<bool> g_terminalQuit{false};
std::atomic<bool> g_terminalWake{false};

// The terminal's thread may still be leaving this notification when the
// program exits, so the two are never destroyed.
struct TerminalEnd {
    std::mutex lock;
    std::condition_variable ended;
    bool running = false;
};
TerminalEnd& Terminal()
{
    static auto* terminal = new TerminalEnd;
    return *terminal;
}

// The queues of the placeholders alive, by kind, so that a change of the
// flags wakes the ones it concerns instead of each polling for it.
std::mutex g_liveLock;
std::vector<std::pair<std::uint32_t, PlaceholderKind>> g_live;

void WakePlaceholders(PlaceholderKind kind)
{
    const IPCMessageHeader check{MT_PLACEHOLDER_CHECK_FLAGS, sizeof(IPCMessageHeader), 0, 0, 0};
    std::lock_guard<std::mutex> guard(g_liveLock);
    for (const auto& [queue, liveKind] : g_live)
        if (liveKind == kind)
            MsgQSend(queue, &check, sizeof check, 0);  // a full queue wakes it anyway
}

void SetTerminalRunning(bool running)
{
    std::lock_guard<std::mutex> guard(Terminal().lock);
    Terminal().running = running;
    Terminal().ended.notify_all();
}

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
        : IPCTaskBase(info.bits, MIN_QUEUE_DEPTH, 0, info.queueName, -1, info.maxMessageSize), m_info(info)
    {
    }

protected:
    std::uint32_t InitializeTask() override
    {
        const std::uint32_t status = IPCTaskBase::InitializeTask();
        if (GetQueueId() != 0) {
            std::lock_guard<std::mutex> guard(g_liveLock);
            g_live.emplace_back(GetQueueId(), m_info.kind);
        }
        if (GetQueueId() != 0 && m_info.onQueue != nullptr)
            m_info.onQueue(GetQueueId());
        return status;
    }

    void Terminate() override
    {
        {
            std::lock_guard<std::mutex> guard(g_liveLock);
            std::erase_if(g_live, [this](const auto& live) { return live.first == GetQueueId(); });
        }
        IPCTaskBase::Terminate();
    }

    void SetInitializedFlag() override
    {
        IPCTaskBase::SetInitializedFlag();
        if (m_info.kind == PlaceholderKind::Terminal) {
            SetTerminalRunning(true);
            SetBits(m_info.bits, SYNC_FLAG_RUNNING);
        }
    }

    bool AcceptMessage(const IPCMessage* message) override
    {
        if (message != nullptr && message->Type() == MT_PLACEHOLDER_CHECK_FLAGS)
            return GetState() != IPC_TASK_QUIT;
        // The user interface task keeps what the command router forwards
        // before its start and handles it later; its stand-in hears it at once.
        if (message != nullptr && message->Type() == UISupportMessage && m_info.onQueue != nullptr)
            return GetState() != IPC_TASK_QUIT;
        return IPCTaskBase::AcceptMessage(message);
    }

    void ProcessMessage(const IPCMessage& message) override
    {
        // The flags are looked at before every wait; the message only ended one.
        if (message.Type() == MT_PLACEHOLDER_CHECK_FLAGS)
            return;
        // The real task's data objects do not exist yet: a consumer that
        // subscribes to them is taken at its word and simply gets no update,
        // as it would before the real task's first publication.
        switch (message.Type()) {
        case MT_REGISTER_FOR_COMMON_DATA_UPDATES:
        case MT_UNREGISTER_FOR_COMMON_DATA_UPDATES:
        case MT_REGISTER_FOR_DATA_UPDATES:
        case MT_UNREGISTER_FOR_DATA_UPDATES:
            return;
        default:
            break;
        }
        if (m_info.onMessage != nullptr)
            m_info.onMessage(message);
        IPCTaskBase::ProcessMessage(message);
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

    // Checked before every wait; whoever changes a flag wakes the wait.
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
};

void PlaceholderEntry(void* argument)
{
    const auto* info = static_cast<const PlaceholderTaskInfo*>(argument);
    {
        PlaceholderTask task(*info);
        task.Run();
    }
    if (info->kind == PlaceholderKind::Terminal)
        SetTerminalRunning(false);
}

}  // namespace

std::uint32_t PlaceholderStart(const PlaceholderTaskInfo& info)
{
    SetBits(info.bits, SYNC_FLAG_ENABLED);
    ThreadHandle thread = TaskDBSpawnTask(info.group, info.taskId, TASKDB_NO_INDEX, &PlaceholderEntry, 1,
                                          const_cast<PlaceholderTaskInfo*>(&info));
    if (thread == nullptr)
        return SC_FAIL;
    if (info.kind == PlaceholderKind::Terminal)
        SetTerminalRunning(true);
    return SC_SUCCESS;
}

void PlaceholderQuitTerminalClients()
{
    g_clientsQuit = true;
    WakePlaceholders(PlaceholderKind::TerminalClient);
}

void PlaceholderTerminalWake()
{
    g_terminalWake = true;
    WakePlaceholders(PlaceholderKind::Terminal);
}

void PlaceholderTerminalQuit()
{
    g_terminalQuit = true;
    WakePlaceholders(PlaceholderKind::Terminal);
    std::unique_lock<std::mutex> guard(Terminal().lock);
    Terminal().ended.wait(guard, [] { return !Terminal().running; });
}

void PlaceholderReset()
{
    g_clientsQuit = false;
    g_terminalQuit = false;
    g_terminalWake = false;
}
