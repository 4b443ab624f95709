#include "DisplayServices/DisplayServicesTask.hpp"

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>

#include "DebugHistory/DebugHistory.hpp"
#include "DisplayServices/DisplaySrvcVIObjectPool.hpp"
#include "FileSystem/FSPaths.hpp"
#include "IPC/SyncComponent.hpp"
#include "ISO11783/ISOClaimChanges.hpp"
#include "ISO11783/ISOClient.hpp"
#include "ISO11783/ISOName.hpp"
#include "ISO11783/ISOStack.hpp"
#include "NetworkSettings/NetworkSettings.hpp"
#include "OSWrapper/Assert.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "OSWrapper/TaskDB.hpp"
#include "SystemState/TimeBaseWait.hpp"
#include "TimerService/TimerService.hpp"
#include "UISupport/MaskManager.hpp"
#include "UISupport/DisplayServicesHistory.hpp"
#include "UISupport/UICommandRouter.hpp"
#include "UISupport/UIManager.hpp"
#include "VIAPI/VIAPI.hpp"
#include "VIAPI/VIAPIContext.hpp"

namespace {

constexpr std::uint32_t kTaskId = 2800;
constexpr std::uint32_t kReceiverTaskId = 500;
constexpr std::uint32_t kReceiverDepth = 100;
constexpr const char* kPoolFolder = "KX3Applications";
constexpr const char* kPoolFile = "CormiraKX3.iop";
constexpr const char* kNodeName = "DisplaySrvcVI";
// The terminal is asked for room for the pool and its run-time objects.
constexpr std::uint32_t kPoolMemory = 512u * 1024u;
constexpr std::uint32_t kSetupWaitStepMs = 1000;

// The older display answers the probe on the implement bus within this.
constexpr std::uint32_t kProbeAnswerMs = 150;
// "VTAuxCombine" claims within a second of the terminal's start; when the
// implement network is off it never does, and the probe must not hold the
// user interface back for that.
constexpr std::uint32_t kAuxCombineClaimLimitMs = 3000;
constexpr std::uint32_t kProprietaryAPgn = 0xEF00;
constexpr std::uint8_t kOlderDisplayAddress = 0xE1;
constexpr std::uint8_t kProbePriority = 7;
constexpr std::uint8_t kProbeRequest[4] = {0x2C, 0x01, 0x01, 0x09};

struct DisplayServicesSlot;

// "ObjectPoolSem": held from the task's start until the pool is on the
// terminal, then taken by each user in turn. It outlives its users: once the
// task ends it is closed, and every waiter wakes without the pool.
class DisplayPoolLock {
public:
    // Created after a quit was asked for, it is closed from the start.
    void Create()
    {
        std::lock_guard guard(m_lock);
        const bool quitting = SyncComponent::IsQuitRequested();
        m_state = quitting ? State::Closed : State::Held;
        m_starting = !quitting;
    }
    bool Take()
    {
        std::unique_lock guard(m_lock);
        m_changed.wait(guard, [this] { return m_state != State::Held; });
        if (m_state != State::Free)
            return false;
        m_state = State::Held;
        return true;
    }
    void Give()
    {
        {
            std::lock_guard guard(m_lock);
            if (m_state != State::Held)
                return;
            m_state = State::Free;
            m_starting = false;
        }
        m_changed.notify_one();
    }
    // A quit while the task still holds the pool for its start: the tasks
    // waiting for the pool are among those the quit stops first, and the
    // start they wait for is only stopped after them. They go on without it.
    void GiveUpStart()
    {
        {
            std::lock_guard guard(m_lock);
            if (!m_starting || m_state != State::Held)
                return;
            m_state = State::Closed;
            m_starting = false;
        }
        m_changed.notify_all();
    }
    // A user still holding the pool finishes its command first: the client
    // it sends through is about to go. taskHolds: the task never gave it.
    void Close(bool taskHolds)
    {
        {
            std::unique_lock guard(m_lock);
            if (!taskHolds)
                m_changed.wait(guard, [this] { return m_state != State::Held; });
            m_state = State::Closed;
        }
        m_changed.notify_all();
    }

private:
    enum class State { Absent, Held, Free, Closed };
    std::mutex m_lock;
    std::condition_variable m_changed;
    State m_state = State::Absent;
    bool m_starting = false;  // held by the task from its start until it first gives
};

DisplayPoolLock& PoolLock()
{
    static auto* lock = new DisplayPoolLock;
    return *lock;
}

std::atomic<DisplayServicesTask*> g_task{nullptr};
DisplaySrvcVISettings g_settings;
// Set by the receive thread when the older display answers the probe; the
// probe ends at the answer rather than at the end of its window.
struct OlderDisplayAnswer {
    std::mutex lock;
    std::condition_variable came;
    bool found = false;
};
OlderDisplayAnswer& TheOlderDisplayAnswer()
{
    static auto* answer = new OlderDisplayAnswer;
    return *answer;
}

void SetFlag(std::uint32_t flag)
{
    SyncComponent::SetSyncFlag(CompMaskLow(COMP_DISPLAY_SERVICES), CompMaskHigh(COMP_DISPLAY_SERVICES), flag);
}

bool SetupTaskInitialised()
{
    // The setup task may never come (a quit during start-up): the stop of
    // the client engine ends the wait too.
    for (;;) {
        const std::uint64_t seen = SyncComponent::ChangeCount();
        if ((SyncComponent::GetSyncFlag(SYNC_FLAG_INITIALIZED) & COMP_BDC_SETUP_TASK) != 0)
            return true;
        if (!VIAPI_IsEngineActive())
            return false;
        SyncComponent::WaitForChange(seen, kSetupWaitStepMs);
    }
}

void ProbeReply(const std::uint8_t* data, const CANFrame* frame)
{
    if (frame == nullptr || !IsOlderDisplayReply(frame->sourceAddress, data, frame->dataLength))
        return;
    OlderDisplayAnswer& answer = TheOlderDisplayAnswer();
    {
        std::lock_guard held(answer.lock);
        answer.found = true;
    }
    answer.came.notify_all();
}

// Wakes on each claim result the stack reports; the stop of the client
// engine wakes it too.
std::uint8_t WaitForAuxCombineNode()
{
    const std::uint32_t start = TimerServiceGetTimestamp();
    for (;;) {
        const std::uint64_t seen = ISOClaimChangeCount();
        const std::uint8_t node = NetworkSettingsGetClaimedAddress(NS_VT_AUX_COMBINE);
        if (node != ISO_NO_NODE && ISOGetAddressClaimStatus(node) == ISO_AC_SUCCESS)
            return node;
        const std::int32_t left = TimeBaseLeft(kAuxCombineClaimLimitMs, start);
        if (!VIAPI_IsEngineActive() || SyncComponent::IsQuitRequested() || left <= 0)
            return ISO_NO_NODE;
        ISOWaitForClaimChange(seen, TimeBaseHostSlice(static_cast<std::uint32_t>(left)));
    }
}

void FillSettings()
{
    ISO_NAME name{};
    NetworkSettingsGetCANName(&name, NS_DISPLAY_SERVICES);
    g_settings = DisplaySrvcVISettings{};
    g_settings.canBus = static_cast<std::uint8_t>(NetworkSettingsGetCanNode(NS_DISPLAY_SERVICES));
    g_settings.preferredAddress = NetworkSettingsGetPreferredAddress(NS_DISPLAY_SERVICES);
    g_settings.preferredAddressCopy = g_settings.preferredAddress;
    g_settings.name = ISONameToU64(name);
}

void BuildConnection(VIConnection& connection, VIAPIContext& context, bool olderDisplay)
{
    const ISONameFields fields = ISODecodeNAME(ISONameFromU64(g_settings.name));
    connection.SetContext(&context);
    connection.SetName(fields);
    connection.SetFunctionInstance(NetworkSettingsGetFunctionInstance(NS_CROPNOTE));
    connection.SetECUInstance(olderDisplay ? 0 : 1);
    connection.SetPreferredAddress(g_settings.preferredAddress);
    connection.SetCANChannel(g_settings.canBus);
    connection.SetMemorySize(kPoolMemory);
}

}  // namespace

void DisplayServicesSendPool(DisplaySrvcVI& client, DisplaySrvcVIObjectPool& pool)
{
    if (pool.LoadFromFileSys(FS_PATH_VERSIONED, kPoolFolder, kPoolFile) == 0)
        return;
    client.TransferPoolAndWait(&pool, false);
    pool.ClearPoolData();
    // The language part ends the pool. Before the terminal has said which
    // language it shows, the pool's own default stands.
    const VIAPIContext& context = client.GetContext();
    char code[3] = {context.languageCode[0].load(), context.languageCode[1].load(), '\0'};
    if (code[0] == '\0')
        std::strcpy(code, "en");
    code[0] = static_cast<char>(code[0] | 0x20);
    code[1] = static_cast<char>(code[1] | 0x20);
    client.LanguageChangeUpdate(code, true, true);
    pool.ClearPoolData();
    if (pool.LoadVTPlusFile() == 0)
        DebugPrintf("DISP VI: ERROR - LoadVTPlusFile() failed\n");
    pool.ClearPoolData();
}

namespace {

void DispServ(DisplayServicesTask& task)
{
    DisplaySrvcVI& client = task.GetClient();
    DisplaySrvcVIObjectPool& pool = TheDisplaySrvcVIObjectPool();
    VIAPIContext& context = client.GetContext();

    // Whoever asks for the pool from now on waits until it is on the terminal.
    PoolLock().Create();
    const bool setupReady = SetupTaskInitialised();
    client.InitializeConnectionData();
    VIAPIBoundCallbacks<DisplayServicesSlot>::Install(&context);
    std::snprintf(context.pumpName, sizeof context.pumpName, "%s", kNodeName);
    FillSettings();

    ISOReceiverHandle receiver = nullptr;
    bool connected = false;
    if (setupReady) {
        receiver = ISOInitClientMsgReceiver(TASKDB_GROUP_APPLICATION, kReceiverTaskId, TASKDB_NO_INDEX,
                                            kReceiverDepth);
        if (receiver == nullptr)
            DebugPrintf("DispServ: ERROR - ISOInitClientMsgReceiver() failed.\n");
        const std::uint32_t receiverQueue = ISOGetClientMsgQueue(receiver);
        const bool olderDisplay = ProbeOlderDisplay(receiverQueue);
        BuildConnection(task.GetConnection(), context, olderDisplay);
        client.SetObjectPool(&pool);
        pool.SetVI(&client);
        client.Connect(task.GetConnection(), receiverQueue);
        // A quit during the connection leaves no address to speak from, and
        // no pool is sent once the stop was asked for.
        connected = VIAPI_IsEngineActive() && !SyncComponent::IsQuitRequested();
        if (connected) {
            g_settings.claimedAddress = context.ownAddress.load();
            NetworkSettingsSetClaimedAddress(NS_DISPLAY_SERVICES, static_cast<std::uint8_t>(context.node.load()));
            DisplayServicesSendPool(client, pool);
            task.GetResponder().Register(static_cast<std::uint8_t>(context.node.load()), "DOC", false);
            PoolLock().Give();
            SetFlag(SYNC_FLAG_INITIALIZED);
            client.SetRunningAfterStart();
        }
        VIAPI_WaitForShutdown(&context);
    }

    PoolLock().Close(!connected);
    task.GetResponder().ClearRegistered();
    if (receiver != nullptr)
        ISOCloseClientMsgReceiver(receiver);
    // The task ends here: neither initialised nor running any more, also
    // when the quit came while it was still starting.
    SyncComponent::ResetSyncFlag(CompMaskLow(COMP_DISPLAY_SERVICES), CompMaskHigh(COMP_DISPLAY_SERVICES),
                                 SYNC_FLAG_INITIALIZED);
    SyncComponent::ResetSyncFlag(CompMaskLow(COMP_DISPLAY_SERVICES), CompMaskHigh(COMP_DISPLAY_SERVICES),
                                 SYNC_FLAG_RUNNING);
    // Ended before it ever came up: the quit must not wait any longer for it
    // to come up.
    if (!connected)
        SyncComponent::ResetSyncFlag(CompMaskLow(COMP_DISPLAY_SERVICES), CompMaskHigh(COMP_DISPLAY_SERVICES),
                                     SYNC_FLAG_ENABLED);
    pool.SetVI(nullptr);
}

}  // namespace

bool IsOlderDisplayReply(std::uint8_t sourceAddress, const std::uint8_t* data, std::uint32_t length)
{
    return sourceAddress == kOlderDisplayAddress && data != nullptr && length >= 3 && data[0] == 9 &&
           data[1] == '0' && data[2] >= '0' && data[2] <= '5';
}

bool ProbeOlderDisplay(std::uint32_t receiverQueue)
{
    OlderDisplayAnswer& answer = TheOlderDisplayAnswer();
    {
        std::lock_guard held(answer.lock);
        answer.found = false;
    }
    const std::uint8_t node = WaitForAuxCombineNode();
    if (node == ISO_NO_NODE) {
        DebugHistoryLog(DisplayServicesHistory(),
                        "DispServ: WARNING - VTAuxCombine has no address, older display not looked for\n");
        return false;
    }
    if (ISORegisterReceivePGN(kProprietaryAPgn, &ProbeReply, node, receiverQueue) != 0)
        return false;
    const std::uint32_t asked = TimerServiceGetTimestamp();
    ISOSendPGN(kProbePriority, kProprietaryAPgn, kOlderDisplayAddress, kProbeRequest, sizeof kProbeRequest, node);
    bool found = false;
    {
        std::unique_lock held(answer.lock);
        found = TimeBaseWaitUntil(answer.came, held, kProbeAnswerMs, asked, [&answer] { return answer.found; });
    }
    ISOUnregisterReceivePGN(kProprietaryAPgn, &ProbeReply, node, receiverQueue);
    return found;
}

std::uint32_t StartDisplayServicesTask()
{
    UIManagerSetPoolAccess([]() -> VIObjectPool* { return AcquireDisplayPool(); }, &ReleaseDisplayPool);
    SetFlag(SYNC_FLAG_ENABLED);
    return TaskDBSpawnTask(TASKDB_GROUP_APPLICATION, kTaskId, TASKDB_NO_INDEX, &DisplayServicesTaskBody) != nullptr
               ? SC_SUCCESS
               : SC_FAIL;
}

void DisplayServicesTaskBody(void*)
{
    auto* task = new (std::nothrow) DisplayServicesTask;
    if (task == nullptr) {
        AssertionFailed("NULL != DisplaySrvcTask", "DisplaySrvcMain", 88);
        return;
    }
    g_task = task;
    DispServ(*task);
    g_task = nullptr;
    delete task;
    MaskManagerDestroyLock();
    CommandRouterDestroyLock();
}

DisplayServicesTask* TheDisplayServicesTask() { return g_task.load(); }
const DisplaySrvcVISettings& TheDisplaySrvcVISettings() { return g_settings; }

DisplaySrvcVIObjectPool* AcquireDisplayPool()
{
    return PoolLock().Take() ? &TheDisplaySrvcVIObjectPool() : nullptr;
}

void ReleaseDisplayPool() { PoolLock().Give(); }

void DisplayServicesQuitRequested() { PoolLock().GiveUpStart(); }
