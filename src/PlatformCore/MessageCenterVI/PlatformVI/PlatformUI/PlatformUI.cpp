#include "PlatformUI/PlatformUI.hpp"

#include <atomic>

#include "FileSystem/FSPaths.hpp"
#include "FileSystemService/FileSystemServiceMessages.hpp"
#include "MfgInfo/MfgInfo.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/TaskDB.hpp"
#include "PlatformVI/PlatformVIKX3.hpp"
#include "Reprogramming/ManifestFile.hpp"
#include "Reprogramming/ReprogrammingPFDevices.hpp"
#include "Reprogramming/ReprogrammingTask.hpp"
#include "ReprogrammingUI/ReprogrammingWidgets.hpp"
#include "SystemManager/SysMgrAPI.hpp"
#include "VIAPI/VI.hpp"
#include "VIAPI/VIObjectPool.hpp"

namespace {

constexpr std::uint32_t kTaskRow = 4300;
constexpr const char* kSystemManagerQueue = "SystemManagerQ";

std::atomic<PlatformUI*> g_task{nullptr};

// 0x02040010 to 0x02040022 but for the types only the reprogramming tasks
// exchange among themselves.
bool ForReprogramming(std::uint32_t type)
{
    if (type < MT_RPG_SESSION_STATE || type > MT_RPG_SYSTEM_BUNDLE)
        return false;
    switch (type - MT_RPG_SESSION_STATE) {
    case 0x2:
    case 0x8:
    case 0x9:
    case 0xA:
    case 0xE:
        return false;
    default:
        return true;
    }
}

// The pool of the message center has gone to the terminal already: the
// objects made since are sent as a pool of their own, which ends it again.
void TransferRunTimeObjects(VIObjectPool* pool)
{
    VI* vi = pool != nullptr ? pool->GetVI() : nullptr;
    if (vi == nullptr)
        return;
    vi->TransferPoolAndWait(pool, true);
    pool->ClearPoolData();
}

struct SpawnArguments {
    PlatformVIKX3* app = nullptr;
    void (*deleteStoredPools)() = nullptr;
};
SpawnArguments g_spawn;

ReprogrammingUI::DisplayRow DisplayRowOfThisDisplay()
{
    ReprogrammingUI::DisplayRow row;
    row.advanced = !MfgInfoIsBasicPersonality();
    row.name = row.advanced ? "Consolix" : "Cormira Display 7700";
    char folder[64] = {};
    FSGetVersionFolderName(folder, sizeof folder);
    row.installedVersion = folder;
    row.upgradeDate = [] { return ManifestFile::InstalledUpgradeDate(); };
    return row;
}

void PlatformUIMain(void*)
{
    PlatformFSUIHost host;
    host.mediaState = [] { return SysMgrGetExtMediaState(); };
    host.resetWatchdog = [](std::uint32_t id) { SysMgrResetWatchdog(id); };
    host.deleteStoredPools = g_spawn.deleteStoredPools;
    VIAPIContext* context = g_spawn.app != nullptr ? &g_spawn.app->GetContext() : nullptr;
    VIObjectPool* pool = g_spawn.app != nullptr ? &g_spawn.app->Pool() : nullptr;
    PlatformUI task(context, pool, DisplayRowOfThisDisplay(), std::move(host));
    g_task = &task;
    task.Run();
    g_task = nullptr;
}

}  // namespace

PlatformUI::PlatformUI(VIAPIContext* context, VIObjectPool* pool, ReprogrammingUI::DisplayRow display,
                       PlatformFSUIHost host)
    : IPCTaskBase(COMP_PLATFORM_UI, kQueueDepth, 1, kQueueName, -1, kMaxMessage),
      m_pool(pool),
      m_reprogramming(
          context, pool,
          [this](const std::uint8_t* bytes, std::uint32_t length) { ToReprogrammingTask(bytes, length); },
          std::move(display), [pool] { TransferRunTimeObjects(pool); }),
      m_copy(context, pool, [this, &host] {
          PlatformFSUIHost withSender = host;
          withSender.sendCommand = [this](void* message) { SendFileSystemCommand(message); };
          return withSender;
      }())
{
}

PlatformUI::~PlatformUI() = default;

std::uint32_t PlatformUI::InitializeTask()
{
    const std::uint32_t status = IPCTaskBase::InitializeTask();
    for (std::uint32_t type : {MT_RPG_SESSION_STATE, MT_RPG_PROGRESS, MT_RPG_LIST_DEVICE, MT_RPG_DEVICE_STATUS,
                               MT_RPG_ERROR, MT_RPG_AVAILABLE_VERSION, MT_RPG_LIST_ENTRY, MT_RPG_SELECT_ENABLE,
                               MT_RPG_REBOOTING, MT_RPG_DISPLAY_UPDATE, MT_RPG_SYSTEM_BUNDLE})
        RegisterForSimpleData(ReprogrammingTask::kQueueName, type, 0);
    RegisterForSimpleData(ReprogrammingPFDevices::kQueueName, MT_RPG_PROGRESS, 0);
    RegisterForSimpleData(FILE_SYSTEM_QUEUE_NAME, MT_FILE_SYSTEM_STATUS, 0);
    RegisterForSimpleData(kSystemManagerQueue, MT_SYS_MGR_EXTMEDIA_STATUS, 0);
    ReprogrammingWrapPoolObjects(m_pool);
    m_reprogramming.Initialize();
    m_copy.Init();
    return status;
}

void PlatformUI::ProcessMessage(const IPCMessage& message)
{
    const std::uint32_t type = message.Type();
    const auto length = static_cast<std::uint32_t>(message.Size());
    if (ForReprogramming(type)) {
        m_reprogramming.ProcessMessage(message.Bytes(), length);
        return;
    }
    if (type == MT_SYS_MGR_APPSDATA_AVAILABILITY || type == MT_SYS_MGR_EXTMEDIA_STATUS ||
        type == MT_FILE_SYSTEM_STATUS) {
        m_copy.HandleMessage(message.Bytes(), length);
        return;
    }
    IPCTaskBase::ProcessMessage(message);
}

void PlatformUI::ToReprogrammingTask(const std::uint8_t* bytes, std::uint32_t length)
{
    // The task reads its requests on its own queue: it starts before this
    // one and so cannot subscribe here.
    const std::uint32_t queue = MsgQFindByName(ReprogrammingTask::kQueueName);
    if (queue == MSGQ_NULL_ID || MsgQSend(queue, bytes, length, 0) != 0)
        DebugPrintf("RpgVI: Failed to send message to RpgTask\n");
}

void PlatformUI::SendFileSystemCommand(void* message) { PublishSimpleData(message, 0, 0); }

PlatformUI* PlatformUITask() { return g_task.load(); }

std::uint32_t PlatformUISpawn(PlatformVIKX3* app, void (*deleteStoredPools)())
{
    g_spawn = {app, deleteStoredPools};
    SyncComponent::SetSyncFlag(CompMaskLow(COMP_PLATFORM_UI), CompMaskHigh(COMP_PLATFORM_UI), SYNC_FLAG_ENABLED);
    return TaskDBSpawnTask(TASKDB_GROUP_PLATFORM, kTaskRow, TASKDB_NO_INDEX, &PlatformUIMain, 1, nullptr) != nullptr
               ? SC_SUCCESS
               : SC_FAIL;
}
