/*
 * Writes the setup root to setup.fds by way of a temporary file, either on the task's thread when
 * the apps data are about to go away or in the thread that calls BDCSaveSetupFileNow. Messages
 * bring the root, the two ids and the encoding group into fields under m_stateLock; WriteSetupFile
 * copies them out and then works under m_writeLock and, while it touches the root, the root's own
 * lock. m_stateLock is held only briefly and no other lock is taken inside it, an order that new
 * code has to keep.
 */
#include "BDC/BDCFlashWriterTask.hpp"

#include <cstring>
#include <mutex>

#include "BDC/BDC_AppsDataFiles.hpp"
#include "BDC/BDC_Histories.hpp"
#include "BDC/BDC_SetupFileWriter.hpp"
#include "BDC/BDC_SetupRoot.hpp"
#include "BDC/BDC_SetupRootLock.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "IPC/AppsDataAvailability.hpp"
#include "IPC/IPCMessage.hpp"
#include "OSWrapper/Assert.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "OSWrapper/HostFile.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "OSWrapper/TaskDB.hpp"
#include "QBXMLUtilities/XMLEncoding.hpp"
#include "SystemManager/SysMgrAPI.hpp"

namespace {

constexpr const char* kSourceFile = "ApplicationsCore\\BDC\\BDCFlashWriterTask";
constexpr std::uint32_t kWatchdogSave = 3;
// The setup task starts right after this one; bounded so that a start that
// never comes cannot keep this task from its commands.
constexpr std::int32_t kSetupTaskWaitSeconds = 30;

// The task object is shared with BDCSaveSetupFileNow's callers, so a save in
// progress keeps it alive when the task quits meanwhile.
std::mutex g_taskLock;
std::shared_ptr<BDCFlashWriterTask> g_task;

DebugHistory& History() { return BDC_FlashWriterHistory(); }

void SetBits(CompMask_T bits, std::uint32_t flag)
{
    SyncComponent::SetSyncFlag(CompMaskLow(bits), CompMaskHigh(bits), flag);
}

BDC_ERID IdOf(const IPCMessage& message)
{
    // The id takes bytes 20 to 35, hence the minimum size of 36. A shorter message gives an id
    // made of zeros instead of a read past its end.
    std::uint8_t bytes[16] = {};
    if (message.Size() >= 36)
        std::memcpy(bytes, message.Bytes() + 20, sizeof bytes);
    return BDC_ERID(bytes);
}

void RemoveTemporary(const std::string& path)
{
    if (FSDeleteFile(path.c_str()))
        DebugHistoryLog(History(), "FlashWriterTask: OK remove( SetupTempFilePath )\n");
    else
        DebugHistoryLog(History(), "FlashWriterTask: FAIL remove( SetupTempFilePath ) = %X\n", HostLastError());
}

}  // namespace

BDCFlashWriterTask::BDCFlashWriterTask()
    : IPCAppsDataStatusTaskBase(COMP_BDC_FLASH_WRITER_TASK, 10, 0, "BDC_FlashWriter", -1, 64)
{
    // Once for the program, however often the task is made.
    static std::once_flag registered;
    std::call_once(registered, [] { DebugHistoryRegister(&History()); });
}

BDCFlashWriterTask::~BDCFlashWriterTask() = default;

std::uint32_t BDCFlashWriterTask::InitializeTask()
{
    DebugHistoryLog(History(), "FlashWriterTask: Initialize\n");
    // The registrations below find the setup task's queue by name, so that task gets up to 30
    // seconds to initialize first. The work goes on after that in either case.
    SyncComponent::WaitOnSyncFlag(CompMaskLow(COMP_BDC_SETUP_TASK), CompMaskHigh(COMP_BDC_SETUP_TASK),
                                  SYNC_FLAG_INITIALIZED, kSetupTaskWaitSeconds);
    const std::uint32_t status = IPCAppsDataStatusTaskBase::InitializeTask();
    m_setupFilePath = BDC_AppsDataPath("setup.fds");
    // This task only ever deletes setup.bak and never writes it. The copy it makes itself, when
    // the data are loaded, is setup.fds.bak.
    m_setupBackupFilePath = BDC_AppsDataPath("setup.bak");
    m_loadedCopyPath = BDC_AppsDataPath("setup.fds.bak");
    m_tempFilePath = BDC_AppsDataPath("setup.tmp");
    m_globalVersionPath = BDC_AppsDataPath("global.ver");
    RegisterForCommonDataUpdates("AcBdcSetupQ", MT_BDC_SETUP_DATA, 0);
    RegisterForSimpleData("AcBdcSetupQ", MT_BDC_DATA_SESSION_ID, 0);
    RegisterForSimpleData("AcBdcSetupQ", MT_BDC_DATA_SOURCE_UUID, 0);
    DebugHistoryLog(History(), "FlashWriterTask: Done\n");
    return status;
}

void BDCFlashWriterTask::Start()
{
    DebugHistoryLog(History(), "FlashWriterTask: Start()\n");
    SyncComponent::WaitOnSyncFlag(CompMaskLow(COMP_BDC_SETUP_TASK), CompMaskHigh(COMP_BDC_SETUP_TASK),
                                  SYNC_FLAG_RUNNING, kSetupTaskWaitSeconds);
    {
        std::lock_guard<std::mutex> guard(m_stateLock);
        // A starting value taken from the language; an MT_BDC_ENCODING_GROUP message handled later
        // replaces it.
        m_encodingGroup = XMLCodePageGroupForLanguage(XMLGetLanguage().c_str());
    }
    IPCAppsDataStatusTaskBase::Start();
}

void BDCFlashWriterTask::Stop()
{
    DebugHistoryLog(History(), "FlashWriterTask: Stop()\n");
    IPCAppsDataStatusTaskBase::Stop();
}

void BDCFlashWriterTask::Quit()
{
    DebugHistoryLog(History(), "FlashWriterTask: Quit()\n");
    // The root lives until the setup task ends, which waits for this task to
    // unregister below: a save running in another thread ends first, and no
    // later one finds the root.
    {
        std::lock_guard<std::mutex> guard(m_stateLock);
        m_root = nullptr;
        m_nullRootPending = false;
    }
    // Waits for a running save to end. m_stateLock must be free again by now: WriteSetupFile takes
    // m_stateLock while it holds m_writeLock, so nesting them the other way round here could
    // deadlock.
    std::lock_guard<std::mutex> writing(m_writeLock);
    IPCAppsDataStatusTaskBase::Quit();
}

// The answer holds only for the moment, since the root can be withdrawn right after the lock is
// released; WriteSetupFile therefore looks at the root again. The encoding group is not asked for
// because it has a default.
bool BDCFlashWriterTask::IsReady()
{
    std::lock_guard<std::mutex> guard(m_stateLock);
    return m_root != nullptr && !m_sourceNode.IsUndefined() && !m_currentSession.IsUndefined();
}

void BDCFlashWriterTask::TakeRoot(BDC_SetupRoot* root)
{
    std::lock_guard<std::mutex> guard(m_stateLock);
    m_root = root;
    // A null root held back earlier is out of date once a newer root arrives, and would otherwise
    // wipe that one after the next save.
    m_nullRootPending = false;
}

// Carries out a null root that ProcessMessage held back. With none pending it changes nothing, so
// both the unload save and AppsDataNotLoaded may call it.
void BDCFlashWriterTask::ApplyPendingNullRoot()
{
    std::lock_guard<std::mutex> guard(m_stateLock);
    if (m_nullRootPending)
        m_root = nullptr;
    m_nullRootPending = false;
}

bool IsBDCSetupIdentityMessage(std::uint32_t type)
{
    switch (type) {
    case MT_BDC_SETUP_DATA:
    case MT_BDC_DATA_SESSION_ID:
    case MT_BDC_DATA_SOURCE_UUID:
    case MT_BDC_ENCODING_GROUP:
        return true;
    default:
        return false;
    }
}

bool BDCFlashWriterTask::AcceptMessage(const IPCMessage* message)
{
    // The setup task may start, and send its ids and root, before this task
    // has seen its own start command: they are taken in any state, or the
    // writer would never be ready and every change would be lost.
    if (message != nullptr && GetState() != IPC_TASK_QUIT && IsBDCSetupIdentityMessage(message->Type()))
        return true;
    return IPCAppsDataStatusTaskBase::AcceptMessage(message);
}

// Stores an id in the field passed as into. An undefined id raises the assertion but, if that
// returns, is stored all the same; IsReady then answers false and no save is made until a defined
// id arrives.
void BDCFlashWriterTask::TakeId(const IPCMessage& message, BDC_ERID& into, const char* logFormat,
                                const char* assertion)
{
    const BDC_ERID id = IdOf(message);
    DebugHistoryLog(History(), logFormat, id.GetWord(0), id.GetWord(1), id.GetWord(2), id.GetWord(3));
    if (id.IsUndefined())
        AssertionFailed(assertion, kSourceFile, __LINE__);
    std::lock_guard<std::mutex> guard(m_stateLock);
    into = id;
}

void BDCFlashWriterTask::ProcessMessage(const IPCMessage& message)
{
    switch (message.Type()) {
    case MT_BDC_SETUP_DATA: {
        BDC_SetupRoot* root = nullptr;
        // The message carries the address of the root, not a copy of the document, so the object
        // stays shared with the setup task. A message too short to hold it leaves the pointer null
        // and counts as a withdrawn root.
        if (message.Size() >= sizeof(IPCDataObjectUpdateMessage))
            std::memcpy(&root, message.Bytes() + offsetof(IPCDataObjectUpdateMessage, DataObject), sizeof root);
        DebugHistoryLog(History(), "FlashWriterTask: MT_BDC_SETUP_DATA = %p\n", static_cast<void*>(root));
        if (root != nullptr) {
            bool changed = false;
            bool loaded = false;
            {
                // The flags are read for the log only. The block ends the root's lock before
                // TakeRoot takes m_stateLock.
                BDC_SetupRootLock lock(root);
                changed = root->IsChanged();
                loaded = root->IsLoaded();
            }
            DebugHistoryLog(History(), "FlashWriterTask: chg = %u, loaded = %u\n", unsigned(changed), unsigned(loaded));
            TakeRoot(root);
        } else if (GetAppsDataState() == ADAS_DATA_LOADED || SysMgrGetAppsDataState() == ADAS_UNLOADING) {
            // The setup task reacted to the unloading notice before this task
            // saw it: the save that notice asks for still needs the root.
            std::lock_guard<std::mutex> guard(m_stateLock);
            // For example, with root P held and the data loaded, a null message sets the flag and
            // leaves m_root at P. The unloading notice then saves P, and ApplyPendingNullRoot
            // clears it. If there is no root, there is nothing to hold back.
            m_nullRootPending = m_root != nullptr;
        } else {
            TakeRoot(nullptr);
        }
        break;
    }
    case MT_BDC_DATA_SESSION_ID:
        TakeId(message, m_currentSession, "FlashWriterTask: MT_BDC_DATA_SESSION_ID = %08X-%08X-%08X-%08X\n",
               "BDC_TAG_ID_UNDEFINED != CurrentSession");
        break;
    case MT_BDC_DATA_SOURCE_UUID:
        TakeId(message, m_sourceNode, "FlashWriterTask: MT_BDC_DATA_SOURCE_UUID = %08X-%08X-%08X-%08X\n",
               "BDC_TAG_ID_UNDEFINED != SourceNode");
        break;
    case MT_BDC_ENCODING_GROUP: {
        std::lock_guard<std::mutex> guard(m_stateLock);
        m_encodingGroup = std::int32_t(message.Word(20));
        break;
    }
    default:
        IPCAppsDataStatusTaskBase::ProcessMessage(message);
        break;
    }
}

void BDCFlashWriterTask::AppsDataIsReadyToUse()
{
    IPCAppsDataStatusTaskBase::AppsDataIsReadyToUse();
    DebugHistoryLog(History(), "FlashWriterTask: AppsDataIsReadyToUse\n");
}

void BDCFlashWriterTask::AppsDataIsLoaded()
{
    IPCAppsDataStatusTaskBase::AppsDataIsLoaded();
    // Keeps setup.fds as it was at loading, since later saves replace the file but not this copy.
    // The message in the other branch also covers a copy that failed.
    if (FSPathExists(m_setupFilePath.c_str()) && FSCopyFile(m_setupFilePath.c_str(), m_loadedCopyPath.c_str()))
        DebugHistoryLog(History(), "setup.fds.bak created in the same folder as setup.fds");
    else
        DebugHistoryLog(History(), "setup.fds not found, no backup is made");
}

void BDCFlashWriterTask::AppsDataIsNotSafeToUse()
{
    DebugHistoryLog(History(), "FlashWriterTask: AppsDataIsNotSafeToUse()\n");
    // The watchdog is reset before, between and after the file writes, so that each of them has a
    // full interval to itself.
    SysMgrResetWatchdog(kWatchdogSave);
    BDC_SetupRoot* root = nullptr;
    {
        std::lock_guard<std::mutex> guard(m_stateLock);
        // Only the pointer is copied here, so that the root's lock below is not taken inside
        // m_stateLock.
        root = m_root;
    }
    bool loaded = false;
    if (root != nullptr) {
        BDC_SetupRootLock lock(root);
        loaded = root->IsLoaded();
    }
    if (loaded && GetAppsDataState() != ADAS_NO_DATA_LOADED) {
        BDC_WriteGlobalVersion(m_globalVersionPath.c_str());
        SysMgrResetWatchdog(kWatchdogSave);
    }
    WriteSetupFile();
    SysMgrResetWatchdog(kWatchdogSave);
    // Has to follow WriteSetupFile: with the root already cleared, IsReady would answer false and
    // the last changes would not be saved.
    ApplyPendingNullRoot();
    IPCAppsDataStatusTaskBase::AppsDataIsNotSafeToUse();
}

void BDCFlashWriterTask::AppsDataNotLoaded()
{
    ApplyPendingNullRoot();
    IPCAppsDataStatusTaskBase::AppsDataNotLoaded();
}

// Gives -1 when the root may not be written, otherwise the result of BDC_WriteSetupDocument. The
// root's lock is held until the document is finished, so the check and the writing see the same
// root.
std::int32_t BDCFlashWriterTask::WriteToFile(const char* path, BDC_SetupRoot* root, const BDC_ERID& node,
                                             const BDC_ERID& session, std::int32_t group)
{
    // Checked under the lock at the moment of writing: a root emptied by a
    // failed load since it was published must not replace the card's file.
    BDC_SetupRootLock lock(root);
    if (!root->IsLoaded() || root->GetLoadStatus() != 32)
        return -1;
    return BDC_WriteSetupDocument(path, root, node, session, group);
}

// Every refusal and every failure gives 0, and the history log tells which it was. The steps are
// the checks, a copy of the shared fields, the writing and swapping of the file, and the new CRC
// for the root.
std::int32_t BDCFlashWriterTask::WriteSetupFile()
{
    DebugHistoryLog(History(), "FlashWriterTask: WriteSetupFile()\n");
    if (GetAppsDataState() == ADAS_NO_DATA_LOADED) {
        DebugHistoryLog(History(), "FlashWriterTask: Card is not ready to save setup file\n");
        return 0;
    }
    if (!IsReady()) {
        DebugHistoryLog(History(), "FlashWriterTask: Cannot write because not ready\n");
        return 0;
    }
    // Quit may clear the root between the IsReady check and this lock. The root read below is then
    // null and the save ends with 0. Once a root has been read, Quit waits for this lock, which
    // keeps the root alive until the save is over.
    std::lock_guard<std::mutex> writing(m_writeLock);
    BDC_SetupRoot* root = nullptr;
    BDC_ERID node;
    BDC_ERID session;
    std::int32_t group = 1;
    {
        // Working on copies means that m_stateLock is not held during the slow file work, so the
        // task can go on taking in ids and roots.
        std::lock_guard<std::mutex> guard(m_stateLock);
        root = m_root;
        node = m_sourceNode;
        session = m_currentSession;
        group = m_encodingGroup;
    }
    if (root == nullptr)
        return 0;
    DebugHistoryLog(History(), "FlashWriterTask: Creating temporary setup file\n");
    // A rollback copy of an older program's swap is of no use any more.
    if (FSPathExists(m_setupBackupFilePath.c_str())) {
        if (FSDeleteFile(m_setupBackupFilePath.c_str()))
            DebugHistoryLog(History(), "FlashWriterTask: OK remove( SetupBackupFilePath )\n");
        else
            DebugHistoryLog(History(), "FlashWriterTask: FAIL remove( SetupBackupFilePath ) = %X\n", HostLastError());
    }
    // Tells two failures apart: the callback clears it when the document could not be written and
    // logs that itself. If it is still true and the file was not replaced, the move is logged as
    // the failure.
    bool written = true;
    const bool replaced = BDC_ReplaceFileSafely(m_setupFilePath, m_tempFilePath, [&](const char* path) {
        const std::int32_t result = WriteToFile(path, root, node, session, group);
        if (result != 0) {
            written = false;
            DebugHistoryLog(History(), "FlashWriterTask: FAILED WriteToFile( SetupTempFilePath )\n");
        } else {
            DebugHistoryLog(History(), "FlashWriterTask: Moving temporary file to setup file\n");
        }
        return result;
    });
    if (replaced) {
        DebugHistoryLog(History(), "FlashWriterTask: OK MoveTemporaryFileToSetupFile()\n");
    } else {
        if (written)
            DebugHistoryLog(History(), "FlashWriterTask: FAIL MoveTemporaryFileToSetupFile()\n");
        if (FSPathExists(m_tempFilePath.c_str()))
            RemoveTemporary(m_tempFilePath);
    }
    // Computed from setup.fds as it now is, even after a failed replacement, so the root's CRC
    // always describes the file that is there. The file is read before the root's lock is taken,
    // to keep that lock short.
    const std::uint32_t crc = BDC_FileCRC(m_setupFilePath.c_str());
    {
        BDC_SetupRootLock lock(root);
        root->SetFileCRC(crc);
    }
    return replaced ? 1 : 0;
}

void BDCFlashWriterTaskMain(void*)
{
    std::shared_ptr<BDCFlashWriterTask> task(new (std::nothrow) BDCFlashWriterTask);
    if (!task) {
        AssertionFailed("BDCFlashWriterTaskPtr != NULL", kSourceFile, __LINE__);
        return;
    }
    {
        std::lock_guard<std::mutex> guard(g_taskLock);
        // Published before Run so that BDCSaveSetupFileNow can find the task. The lock ends with
        // this block; held during Run, it would block those callers for the task's whole life.
        g_task = task;
    }
    task->Run();
    std::lock_guard<std::mutex> guard(g_taskLock);
    // The local pointer still shares the object, so this is not its end. The guard is destroyed
    // before that pointer, so if no save holds a share, the destructor runs with g_taskLock
    // already released.
    g_task.reset();
}

BDCFlashWriterTask* BDCFlashWriterTaskGet()
{
    std::lock_guard<std::mutex> guard(g_taskLock);
    // A plain pointer that does not keep the task alive, unlike the shared copy
    // BDCSaveSetupFileNow takes.
    return g_task.get();
}

std::uint32_t BDCFlashWriterInit()
{
    // Set before the spawn, so the bit is already there when the new thread starts.
    SetBits(COMP_BDC_FLASH_WRITER_TASK, SYNC_FLAG_ENABLED);
    return TaskDBSpawnTask(TASKDB_GROUP_APPLICATION, 4100, TASKDB_NO_INDEX, &BDCFlashWriterTaskMain, 1, nullptr) !=
                   nullptr
               ? SC_SUCCESS
               : SC_FAIL;
}

std::int32_t BDCSaveSetupFileNow()
{
    std::shared_ptr<BDCFlashWriterTask> task;
    {
        std::lock_guard<std::mutex> guard(g_taskLock);
        // The copy shares ownership and the lock ends at once, so a long save holds up neither
        // other callers nor the end of BDCFlashWriterTaskMain.
        task = g_task;
    }
    if (!task) {
        DebugPrintf("You need to call BDCFlashWriterInit first");
        return 0;
    }
    // WriteSetupFile makes the same check but reports it only in the history log; here the
    // caller's refusal also shows in the debug output.
    if (!task->IsReady()) {
        DebugPrintf("FlashWriterTask is not ready to save setup file\r\n");
        return 0;
    }
    return task->WriteSetupFile();
}
