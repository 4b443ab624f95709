/*
 * Ties the spatial catalog to the message queues and to the life cycle of its task. Startup waits
 * for the setup task, creates the catalog's root folder, registers for messages and hands
 * m_catalog to the manager, through which other tasks reach it. ProcessMessage then feeds the
 * identities, setup root and code page into the catalog and loads a field on request, answering on
 * the data rules queue. Unloading waits for held items to be released before it saves. Because
 * clients work in their own threads, the identities and the code page are changed here only under
 * the catalog lock.
 */
#include "SpatialCatalog/SpatialCatalogTask.hpp"

#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "BDC/BDCFlashWriterTask.hpp"
#include "BDC/BDC_SetupRoot.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "FileSystem/FSFiles.hpp"
#include "FileSystem/FSPaths.hpp"
#include "IPC/AppsDataAvailability.hpp"
#include "IPC/IPCIds.hpp"
#include "IPC/IPCObjectNames.hpp"
#include "IPC/SyncComponent.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "OSWrapper/TaskDB.hpp"
#include "QBXMLUtilities/XMLEncoding.hpp"
#include "SpatialCatalog/SpatialCatalogManager.hpp"
#include "SystemManager/SysMgrAPI.hpp"
#include "SystemState/TimeBaseWait.hpp"
#include "TimerService/TimerService.hpp"

namespace {

constexpr std::uint32_t kCatalogQueue = 0x04010017;    // "AcSpatialCatalogQ"
constexpr std::uint32_t kDataRulesQueue = 0x04010004;  // "AcDataRulesQ"
constexpr std::int32_t kRequestedQueueDepth = 50;
constexpr std::int32_t kMaxMessageSize = 64;
constexpr std::int32_t kSendTimeoutMs = 1000;
constexpr std::uint16_t kTaskId = 4400;

std::string CatalogRoot()
{
    return FSGetPath(FS_MEDIUM_APPS_FLASH, FS_PATH_PERSISTENT, "", "");
}

BDC_ERID IdAt20(const IPCMessage& message)
{
    BDC_ERID id;
    // The raw id is 16 bytes behind a 20-byte header, so a message needs 20 + 16 = 36 bytes; a
    // shorter one gives a default-constructed id.
    if (message.Size() >= 36)
        id.SetID(message.Bytes() + 20);
    return id;
}

void WaitFor(CompMask_T bits, std::uint32_t flag)
{
    SyncComponent::WaitOnSyncFlag(CompMaskLow(bits), CompMaskHigh(bits), flag, -1);
}

}  // namespace

SpatialCatalogTask::SpatialCatalogTask()
    : IPCAppsDataStatusTaskBase(COMP_SPATIAL_CATALOG_TASK, kRequestedQueueDepth, 0, IPCGetObjectName(kCatalogQueue),
                                -1, kMaxMessageSize),
      m_answer(kDataRulesQueue),
      m_catalog(CatalogRoot())
{
    m_catalog.SetFileStore(&m_files);
}

SpatialCatalogTask::~SpatialCatalogTask() = default;

std::uint32_t SpatialCatalogTask::InitializeTask()
{
    WaitFor(COMP_BDC_SETUP_TASK, SYNC_FLAG_INITIALIZED);
    // The base status is kept and returned at the end: folder, registrations and manager are set
    // up whatever it says.
    const std::uint32_t status = IPCAppsDataStatusTaskBase::InitializeTask();
    // The catalog root holds the global files and every field's folder.
    const std::string& root = m_catalog.GetCatalogRoot();
    FSCreateDirectoryPath(root.c_str(), true, false);
    RegisterForSimpleData("AcBdcSetupQ", MT_BDC_DATA_SESSION_ID, 0);
    RegisterForSimpleData("AcBdcSetupQ", MT_BDC_DATA_SOURCE_UUID, 0);
    RegisterForCommonDataUpdates("AcBdcSetupQ", MT_BDC_SETUP_DATA, 0);
    RegisterForSimpleData("AcDataRulesQ", MT_SPATIAL_CATALOG_LOAD_FIELD, 0);
    // Comes last, so that the root folder has been created and the registrations made before other
    // tasks can get at the catalog.
    SpatialCatalogManager::Create(&m_catalog);
    return status;
}

void SpatialCatalogTask::Start()
{
    WaitFor(COMP_BDC_SETUP_TASK, SYNC_FLAG_RUNNING);
    const auto group = static_cast<std::uint32_t>(XMLCodePageGroupForLanguage(XMLGetLanguage().c_str()));
    {
        // The inner block frees the lock before the base Start runs.
        SemaphoreGuard held(m_catalog.CatalogLock());
        m_catalog.codePageGroup = group;
    }
    IPCAppsDataStatusTaskBase::Start();
}

void SpatialCatalogTask::Quit()
{
    // Withdrawn first, while m_catalog still exists; the catalog itself goes with the task object
    // in SpatialCatalogTaskBody.
    SpatialCatalogManager::Destroy();
    IPCAppsDataStatusTaskBase::Quit();
}

bool SpatialCatalogTask::AcceptMessage(const IPCMessage* message)
{
    // The setup task publishes its ids and root, and the field may change,
    // before this task has seen its start command: they are taken in any
    // state but quit, or the first files written would name nobody.
    if (message != nullptr && GetState() != IPC_TASK_QUIT &&
        (IsBDCSetupIdentityMessage(message->Type()) || message->Type() == MT_SPATIAL_CATALOG_LOAD_FIELD))
        return true;
    return IPCAppsDataStatusTaskBase::AcceptMessage(message);
}

void SpatialCatalogTask::ProcessMessage(const IPCMessage& message)
{
    switch (message.Type()) {
    case MT_BDC_SETUP_DATA: {
        BDC_SetupRoot* root = nullptr;
        // The message carries the root's address, not the data. It is copied bytewise because the
        // message bytes need not be aligned for a pointer; a message that is too short passes null
        // on.
        if (message.Size() >= sizeof(IPCDataObjectUpdateMessage))
            std::memcpy(&root, message.Bytes() + offsetof(IPCDataObjectUpdateMessage, DataObject), sizeof root);
        m_catalog.SetSetupRoot(root);
        break;
    }
    // Clients stamp their new records with the identities, and a client's
    // save writes them into its file, under the catalog lock: they change
    // only under it, or a record could take half of one id and half of the
    // next.
    case MT_BDC_DATA_SOURCE_UUID: {
        SemaphoreGuard held(m_catalog.CatalogLock());
        m_catalog.nodeId = IdAt20(message);
        break;
    }
    case MT_BDC_DATA_SESSION_ID: {
        SemaphoreGuard held(m_catalog.CatalogLock());
        m_catalog.sessionId = IdAt20(message);
        break;
    }
    case MT_SPATIAL_CATALOG_LOAD_FIELD: LoadField(message); break;
    case MT_BDC_ENCODING_GROUP:
        // The word at offset 20 ends at 24. A shorter message leaves the group as it was, whereas
        // a short identity message stores a default id.
        if (message.Size() >= 24) {
            SemaphoreGuard held(m_catalog.CatalogLock());
            m_catalog.codePageGroup = message.Word(20);
        }
        break;
    default: IPCAppsDataStatusTaskBase::ProcessMessage(message); break;
    }
}

void SpatialCatalogTask::LoadField(const IPCMessage& message)
{
    SysMgrResetWatchdog(2);
    const BDC_ERID field = IdAt20(message);
    // Runs in this task's own thread, so its next message waits until the load returns. Ready is
    // set only after that, and AppsDataNotLoaded tests it before clearing.
    m_catalog.LoadFieldCatalog(field);
    m_catalog.SetCatalogReady();
    // Answered whatever the load found: the current setup data task waits
    // for it.
    SpatialCatalogFieldMessage answer{};
    answer.header = {MT_SPATIAL_CATALOG_FIELD_LOADED, sizeof answer, TimerServiceGetTimestamp(), GetQueueId(), 0};
    std::memcpy(answer.fieldId, field.GetID(), sizeof answer.fieldId);
    m_answer.SendMessage(&answer, kSendTimeoutMs, 0);
}

void SpatialCatalogTask::AppsDataIsReadyToUse()
{
    // The catalog follows the field changes, not the apps data.
}

bool SpatialCatalogTask::WaitUntilAllItemsReleased()
{
    std::vector<std::vector<std::uint8_t>> putBack;
    bool quit = false;
    while (!quit && !m_catalog.AreAllItemsReleased()) {
        std::array<std::uint8_t, kMaxMessageSize> buffer{};
        // The receive doubles as the pause between two looks at the catalog: it waits up to
        // kReleasePollMs for a message. The buffer has the maximum message size given to the base
        // class for the queue.
        const int length =
            TimeBaseReceive(GetQueueId(), buffer.data(), buffer.size(), TimerServiceGetTimestamp(), kReleasePollMs);
        if (length < static_cast<int>(sizeof(IPCMessageHeader)))
            continue;
        // Collected rather than sent back at once, which would let the next receive fetch the same
        // message again without a pause.
        putBack.emplace_back(buffer.begin(), buffer.begin() + length);
        std::uint32_t type = 0;
        std::memcpy(&type, buffer.data(), sizeof type);
        quit = type == MT_TASK_QUIT_COMMAND;
    }
    // Put back in arrival order: with A and B collected and C still queued, the queue then holds
    // C, A, B. A quit is the last one collected, because it ends the loop.
    for (const auto& bytes : putBack)
        MsgQSend(GetQueueId(), bytes.data(), static_cast<std::uint32_t>(bytes.size()), 0);
    return !quit;
}

void SpatialCatalogTask::AppsDataIsNotSafeToUse()
{
    if (WaitUntilAllItemsReleased()) {
        SysMgrResetWatchdog(3);
        m_catalog.SaveAllFiles();
        DebugPrintf("SpatialCatalogTask::ProcessMessage : SpatialCatalog XML file saved\n");
        SysMgrResetWatchdog(3);
    } else {
        DebugHistoryLog(SpatialCatalogHistory(),
                        "SpatialCatalogTask: WARNING - told to quit while catalog items are held; the files are "
                        "saved when the task ends\n");
    }
    // Called last, so that the files are written, or the wait is given up, before the base class
    // acts on the unload.
    IPCAppsDataStatusTaskBase::AppsDataIsNotSafeToUse();
}

void SpatialCatalogTask::AppsDataNotLoaded()
{
    if (m_catalog.IsReady())
        m_catalog.ClearCatalog();
}

void SpatialCatalogTaskBody(void*)
{
    auto task = std::make_unique<SpatialCatalogTask>();
    task->Run();
    DebugPrintf("SpatialCatalog Task: Stopped.\n");
    // Destroyed explicitly, so that the second text is printed only after the catalog's destructor
    // has done its saving.
    task.reset();
    DebugPrintf("SpatialCatalog Task: Killed.\n");
}

std::uint32_t StartSpatialCatalogTask()
{
    // Set ahead of the spawn, so the bit is already there when the new thread starts to run.
    SyncComponent::SetSyncFlag(CompMaskLow(COMP_SPATIAL_CATALOG_TASK), CompMaskHigh(COMP_SPATIAL_CATALOG_TASK),
                               SYNC_FLAG_ENABLED);
    return TaskDBSpawnTask(TASKDB_GROUP_APPLICATION, kTaskId, TASKDB_NO_INDEX, &SpatialCatalogTaskBody, 1, nullptr) !=
                   nullptr
               ? SC_SUCCESS
               : SC_FAIL;
}
