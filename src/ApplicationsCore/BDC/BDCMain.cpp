#include "BDC/BDCMain.hpp"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "BDC/BDCFlashWriterTask.hpp"
#include "BDC/BDC_AppsDataFiles.hpp"
#include "BDC/BDC_Globals.hpp"
#include "BDC/BDC_Histories.hpp"
#include "BDC/BDC_SetupRoot.hpp"
#include "BDC/BDC_SetupRootLock.hpp"
#include "BDC/BDC_UUID.hpp"
#include "BDC/BDC_XMLLoader.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "FileSystem/FSPaths.hpp"
#include "FileSystem/SettingsFile.hpp"
#include "IPC/IPCDataObjectManager.hpp"
#include "IPC/IPCObjectNames.hpp"
#include "IPC/SyncComponent.hpp"
#include "NRVUtilities/DateTime.hpp"
#include "OSWrapper/Assert.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "OSWrapper/TaskDB.hpp"
#include "QBXMLUtilities/XMLEncoding.hpp"
#include "SystemManager/SysMgrAPI.hpp"
#include "TimerService/TimerService.hpp"

namespace {

constexpr const char* kSourceFile = "ApplicationsCore\\BDC\\BDCMain";
constexpr std::uint32_t kWatchdogLoad = 2;
constexpr std::size_t kCardFileSize = 1024;
constexpr const char* kSettingsFolder = "KX3Applications";
// Messages to other tasks never wait: a full queue must not keep this task
// from the system manager's commands.
constexpr std::int32_t kSendTimeout = 0;

DebugHistory& History() { return BDC_SetupTaskHistory(); }

// "xx" or "xxx", letters a-z only: it becomes part of a file name.
bool IsLanguageCode(const std::string& code)
{
    if (code.size() < 2 || code.size() > 3)
        return false;
    for (char c : code) {
        if (c < 'a' || c > 'z')
            return false;
    }
    return true;
}

struct FileCloser {
    std::FILE*& file;
    ~FileCloser()
    {
        if (file != nullptr)
            std::fclose(file);
    }
};

}  // namespace

BDCSetupTask::BDCSetupTask()
    : IPCAppsDataStatusTaskBase(COMP_BDC_SETUP_TASK, 20, 0, "AcBdcSetupQ", -1, 64),
      m_flashWriter(0x04010027),
      m_mapLogging(0x04010002),
      m_spatialCatalog(0x04010017),
      m_userInterface(0x0401002C)
{
    // Once for the program, however often the task is made.
    static std::once_flag registered;
    std::call_once(registered, [] { DebugHistoryRegister(&History()); });
    BDC_UUID node;
    node.Generate();
    LocalSourceNode = node.GetERID();
}

BDCSetupTask::~BDCSetupTask()
{
    if (m_root != nullptr) {
        {
            BDC_SetupRootLock lock(m_root);
            m_root->Initialize();
        }
        // The manager refers to the root: it goes first.
        DeleteManagers();
        BDC_SetupRoot::DestroyStatic();
        m_root = nullptr;
    }
}

std::uint32_t BDCSetupTask::InitializeTask()
{
    DebugHistoryLog(History(), "BDCSetupTask: Initialize()\n");
    const std::uint32_t status = IPCAppsDataStatusTaskBase::InitializeTask();
    SetName("AcBdcRegion");
    m_partition = AddPartition(1, sizeof(BDC_SetupRoot), "AcBdcPart1");
    if (m_partition != nullptr && Create() == SC_SUCCESS) {
        m_root = BDC_SetupRoot::CreateStatic(nullptr, m_partition);
        if (m_root != nullptr) {
            m_root->Initialize();
            m_manager = CreateManager(IPCDataObjectKey(MT_BDC_SETUP_DATA), m_root, m_partition);
        }
    }
    const std::uint32_t produced[] = {MT_BDC_DATA_SOURCE_UUID, MT_BDC_DATA_SESSION_ID};
    AddSimpleDataMessageTypes(produced, 2);
    BDC_UUID card;
    card.Generate();
    m_cardId = card.GetERID();
    LoadSourceUUID();
    DebugHistoryLog(History(), "BDCSetupTask: Done\n");
    return status;
}

void BDCSetupTask::LoadSourceUUID()
{
    char text[UUID_STRING_LEN_W_BRACES + 2] = {};
    bool moved = false;
    if (SettingsFile* global = SDOpenSharedData(1, 0, kSettingsFolder, "GlobalSettings.sdm", 1, 0)) {
        if (SDGetValue(global, "QXAApps", "SourceUUID", SD_TYPE_STRING, text, UUID_STRING_LEN_W_BRACES + 1) > 0) {
            BDC_UUID node;
            if (node.Parse(text)) {
                LocalSourceNode = node.GetERID();
                moved = true;
            }
            SDDeleteEntry(global, "QXAApps", "SourceUUID");
        }
        SDCloseSharedData(global);
    }
    SettingsFile* bdc = SDOpenSharedData(1, 1, kSettingsFolder, "BDC.sdm", 1, 0);
    if (bdc == nullptr)
        bdc = SDCreateSharedData(1, 1, kSettingsFolder, "BDC.sdm", 0);
    if (bdc == nullptr) {
        DebugHistoryLog(DebugHistorySevereLog(), "BDCSetupTask: BDC.sdm does not exist.");
        return;
    }
    std::string value;
    if (moved) {
        value = BDC_UUID(LocalSourceNode).ToString(true);
    } else {
        char stored[UUID_STRING_LEN_W_BRACES + 2] = {};
        BDC_UUID node;
        if (SDGetValue(bdc, "QXAApps", "SourceUUID", SD_TYPE_STRING, stored, UUID_STRING_LEN_W_BRACES + 1) > 0 &&
            node.Parse(stored)) {
            LocalSourceNode = node.GetERID();
            SDCloseSharedData(bdc);
            return;
        }
        value = CreateSourceUUID();
    }
    SDSetValue(bdc, "QXAApps", "SourceUUID", SD_TYPE_STRING, value.c_str(), std::uint32_t(value.size()));
    SDCloseSharedData(bdc);
}

std::string BDCSetupTask::CreateSourceUUID()
{
    BDC_UUID node;
    node.Generate();
    LocalSourceNode = node.GetERID();
    return node.ToString(true);
}

void BDCSetupTask::Start()
{
    DebugHistoryLog(History(), "BDCSetupTask: Start()\n");
    IPCAppsDataStatusTaskBase::Start();
    m_codePageGroup = XMLCodePageGroupForLanguage(XMLGetLanguage().c_str());
    SendNewSession();
    SendSourceUUID();
    ResetSetupRootState();
    m_statusBits = 0;
    SendBDCSetupRoot(false);
}

void BDCSetupTask::Stop()
{
    DebugHistoryLog(History(), "BDCSetupTask: Stop()\n");
    IPCAppsDataStatusTaskBase::Stop();
}

void BDCSetupTask::Quit()
{
    DebugHistoryLog(History(), "BDCSetupTask: Quit()\n");
    IPCAppsDataStatusTaskBase::Quit();
}

void BDCSetupTask::SendIdMessage(std::uint32_t type, const BDC_ERID& id)
{
    std::uint8_t message[36] = {};
    const IPCMessageHeader header{type, sizeof message, TimerServiceGetTimestamp(), GetQueueId(), 0};
    std::memcpy(message, &header, sizeof header);
    std::memcpy(message + 20, id.GetID(), 16);
    PublishSimpleData(message, kSendTimeout, 0);
}

void BDCSetupTask::SendNewSession()
{
    DebugHistoryLog(History(), "BDCSetupTask: SendNewSession()\n");
    BDC_UUID session;
    session.Generate();
    m_session = session.GetERID();
    SendIdMessage(MT_BDC_DATA_SESSION_ID, m_session);
}

void BDCSetupTask::SendSourceUUID()
{
    DebugHistoryLog(History(), "BDCSetupTask: SendSourceUUID()\n");
    SendIdMessage(MT_BDC_DATA_SOURCE_UUID, LocalSourceNode);
}

void BDCSetupTask::ResetSetupRootState()
{
    if (m_root == nullptr)
        return;
    BDC_SetupRootLock lock(m_root);
    m_root->SetLoaded(false);
    m_root->SetChanged(false);
    m_root->SetLoadStatus(32);
}

std::uint32_t BDCSetupTask::LoadStatus()
{
    if (m_root == nullptr)
        return 32;
    BDC_SetupRootLock lock(m_root);
    return m_root->GetLoadStatus();
}

void BDCSetupTask::AppsDataIsReadyToUse()
{
    DebugHistoryLog(History(), "BDCSetupTask: AppsDataIsReadyToUse()\n");
    IPCAppsDataStatusTaskBase::AppsDataIsReadyToUse();
    SysMgrResetWatchdog(kWatchdogLoad);
    SendNewSession();
    ResetSetupRootState();
    m_statusBits = 0;
    std::uint16_t major = 1;
    std::uint16_t minor = 0;
    const bool newer = BDC_ReadGlobalVersion(BDC_AppsDataPath("global.ver").c_str(), major, minor);
    if (m_root != nullptr) {
        BDC_SetupRootLock lock(m_root);
        m_root->SetAppsDataVersion(major, minor);
        if (newer)
            m_root->SetLoadStatus(35);
    }
    if (newer) {
        m_statusBits |= BDC_SETUP_STATUS_NOT_USABLE;
        SendBDCSetupRoot(IsSetupDataUsable());
        return;
    }
    ReloadCard();
}

void BDCSetupTask::DetermineFilePaths()
{
    if (m_pathsDetermined)
        return;
    m_setupFilePath = BDC_AppsDataPath("setup.fds");
    m_lastSetupPath = BDC_AppsDataPath("lastSetup.bin");
    m_pathsDetermined = true;
}

void BDCSetupTask::ReloadCard()
{
    DetermineFilePaths();
    AttemptToLoadSetupFile();
    bool swapped = false;
    const std::uint32_t status = LoadStatus();
    if (status == 33 || status == 34) {
        DebugHistoryLog(History(),
                        "BDCSetupTask: ReloadCard() - Attempting to load backup file due to previous load failure");
        swapped = LoadBackupFile();
        if (status == 34 && !swapped) {
            DebugHistoryLog(History(), "BDCSetupTask: ReloadCard() - Both setup files are missing, loading default data");
            CopyDefaultSetupFile(m_setupFilePath.c_str());
            AttemptToLoadSetupFile();
            m_statusBits |= BDC_SETUP_STATUS_DEFAULT_LOADED;
        }
    }
    EnsureModelOffsetsFile();
    const bool usable = IsSetupDataUsable();
    if (usable) {
        if (swapped)
            m_statusBits |= BDC_SETUP_STATUS_BACKUP_SWAPPED;
        if (m_fileEncodingGroup != 0 && m_fileEncodingGroup != m_codePageGroup)
            m_statusBits |= BDC_SETUP_STATUS_ENCODING_DIFFERS;
    } else {
        m_statusBits |= BDC_SETUP_STATUS_NOT_USABLE;
    }
    SendBDCSetupRoot(usable);
}

void BDCSetupTask::AttemptToLoadSetupFile()
{
    std::FILE* file = FSOpenFile(m_setupFilePath.c_str(), "rb");
    if (file != nullptr)
        DebugHistoryLog(History(), "BDCSetupTask: Setup.fds file exists in default location %s\n", "setup.fds");
    else
        DebugHistoryLog(History(), "BDCSetupTask: Setup.fds file DOES NOT exist in default location %s\n", "setup.fds");
    LoadIfChanged(file);
    DebugHistoryLog(History(), "BDCSetupTask: AttemptToLoadSetupFile() result: %d\n", int(LoadStatus()));
}

void BDCSetupTask::LoadIfChanged(std::FILE* setupFile)
{
    FileCloser closeSetup{setupFile};
    if (setupFile == nullptr) {
        DebugHistoryLog(History(), "BDCSetupTask: Setup file not found in AppsData\n");
        if (m_root != nullptr) {
            BDC_SetupRootLock lock(m_root);
            m_root->SetLoadStatus(34);
        }
        return;
    }
    if (m_root == nullptr)
        return;
    std::FILE* lastSetup = FSOpenFile(m_lastSetupPath.c_str(), "rb+");
    if (lastSetup == nullptr)
        lastSetup = FSOpenFile(m_lastSetupPath.c_str(), "wb+");
    FileCloser closeLast{lastSetup};
    std::uint8_t card[kCardFileSize] = {};
    bool same = lastSetup != nullptr && std::fread(card, 1, sizeof card, lastSetup) == sizeof card &&
                m_cardId.IsEqualToID(card);
    if (same) {
        const std::uint32_t crc = BDC_FileCRC(m_setupFilePath.c_str());
        BDC_SetupRootLock lock(m_root);
        same = crc == m_root->GetFileCRC();
        if (same) {
            DebugHistoryLog(History(), "BDCSetupTask: Same setup.fds found\n");
            m_root->SetLoaded(true);
            m_root->SetChanged(false);
            return;
        }
    }
    DebugHistoryLog(History(), "BDCSetupTask: New setup.fds found\n");
    {
        BDC_SetupRootLock lock(m_root);
        m_root->Initialize();
        BDC_XMLLoader loader;
        SetupLoadInProgress = true;
        loader.SetDisplayCodePageGroup(m_codePageGroup);
        loader.Initialize(setupFile);
        SetupLoadInProgress = false;
        m_fileEncodingGroup = loader.GetFileEncodingGroup();
        m_root->SetChanged(true);
    }
    BDC_UUID newCard;
    newCard.Generate();
    m_cardId = newCard.GetERID();
    if (lastSetup != nullptr) {
        std::memset(card, 0, sizeof card);
        std::memcpy(card, m_cardId.GetID(), 16);
        std::fseek(lastSetup, 0, SEEK_SET);
        std::fwrite(card, 1, sizeof card, lastSetup);
    } else {
        DebugHistoryLog(History(), "BDCSetupTask: Cannot save card ID!\n");
    }
}

bool BDCSetupTask::LoadBackupFile()
{
    if (!AttemptBackupFileSwap())
        return false;
    ResetSetupRootState();
    AttemptToLoadSetupFile();
    return true;
}

bool BDCSetupTask::AttemptBackupFileSwap()
{
    DebugHistoryLog(History(),
                    "BDCSetupTask: AttemptBackupFileSwap() - Attempting to rename and swap out setup file names");
    const std::string backup = BDC_AppsDataPath("setup.fds.bak");
    if (!FSPathExists(backup.c_str()))
        return false;
    const std::string archive = MakeArchiveFileName();
    if (FSPathExists(m_setupFilePath.c_str()) && !FSMoveFileNoReplace(m_setupFilePath.c_str(), archive.c_str()))
        return false;
    return FSMoveFileNoReplace(backup.c_str(), m_setupFilePath.c_str());
}

std::string BDCSetupTask::MakeArchiveFileName()
{
    const DateTime now = DateTime::Now();
    std::snprintf(m_archiveName, sizeof m_archiveName, "SETUP%04d%02d%02d_%02d%02d", int(now.GetLocalYear()),
                  int(now.GetLocalMonth()), int(now.GetLocalDay()), int(now.GetLocalHour()), int(now.GetLocalMinute()));
    return BDC_AppsDataPath(m_archiveName);
}

void BDCSetupTask::CopyDefaultSetupFile(const char* destination)
{
    DebugHistoryLog(History(), "BDCSetupTask: Load the Default Setup file from NRV file system\n");
    const std::string language = XMLGetLanguage();
    if (IsLanguageCode(language) && CopyDefaultFile(("setup." + language + ".fds").c_str(), destination)) {
        m_lastKnownLanguage = language;
        return;
    }
    DebugHistoryLog(History(), "BDCSetupTask: Language \"%c%c\" Not Supported.  Load last known: \"%c%c\"",
                    language.size() > 0 ? language[0] : ' ', language.size() > 1 ? language[1] : ' ',
                    m_lastKnownLanguage[0], m_lastKnownLanguage[1]);
    CopyDefaultFile(("setup." + m_lastKnownLanguage + ".fds").c_str(), destination);
}

bool BDCSetupTask::CopyDefaultFile(const char* fileName, const char* destination)
{
    const std::string source = FSGetPath(1, 0, kSettingsFolder, fileName);
    if (source.empty()) {
        DebugHistoryLog(History(), "BDCSetupTask: ERROR - Couldn't determine path for default setup data files\n");
        return false;
    }
    if (!FSPathExists(source.c_str()))
        return false;
    if (!FSCreateDirectoryPath(destination, true, true))
        return false;
    DebugHistoryLog(History(), "BDCSetupTask: NRV folder created successfully on compact flash card\n");
    if (!FSCopyFile(source.c_str(), destination)) {
        DebugHistoryLog(History(), "BDCSetupTask: Default Setup file on NRV could not be copied\n");
        return false;
    }
    return true;
}

void BDCSetupTask::EnsureModelOffsetsFile()
{
    const std::string card = FSGetPath(0, 1, kSettingsFolder, "CSDRModelOffsets.sdm");
    if (SettingsFile* file = SDOpenSharedData(0, 1, kSettingsFolder, "CSDRModelOffsets.sdm", 0, 0)) {
        SDCloseSharedData(file);
        DebugHistoryLog(History(), "BDCSetupTask: CSDRModelOffsets file already there on compact flash card\n");
        return;
    }
    DebugHistoryLog(History(), "BDCSetupTask: Need to copy the CSDR model offsets file from NRV file system\n");
    if (card.empty() || !CopyDefaultFile("CSDRModelOffsets.sdm", card.c_str()))
        DebugHistoryLog(History(), "BDCSetupTask: Unable to copy CSDR model offsets\n");
}

bool BDCSetupTask::IsSetupDataUsable()
{
    if (m_root == nullptr)
        return false;
    BDC_SetupRootLock lock(m_root);
    return m_root->GetLoadStatus() == 32 && m_root->IsLoaded();
}

void BDCSetupTask::SendBDCSetupRoot(bool usable)
{
    DebugHistoryLog(History(), "BDCSetupTask: SendBDCSetupRoot( %u )\n", unsigned(usable));
    if (m_root == nullptr) {
        DebugHistoryLog(History(), "BDCSetupTask: No Setup Data Object\n");
        return;
    }
    // Built here rather than by the root's preparation, which also empties
    // the root.
    auto update = IPCMakeMessage<IPCDataObjectUpdateMessage>(MT_BDC_SETUP_DATA);
    update.BasicMessage.Header.TimeStamp = TimerServiceGetTimestamp();
    update.BasicMessage.Header.SenderQueueId = GetQueueId();
    update.Key = MT_BDC_SETUP_DATA;
    update.DataObject = m_root;
    m_userInterface.SendMessage(&update, kSendTimeout, 0);
    SendSetupFileStatus();
    if (usable) {
        m_root->Publish(kSendTimeout, 0, nullptr);
        return;
    }
    update.DataObject = nullptr;
    IPCDataObjectKey key(MT_BDC_SETUP_DATA);
    IPCDataObjectManager* manager = FindManager(&key);
    if (manager == nullptr) {
        DebugHistoryLog(History(), "BDCSetupTask: No Manager for Setup Data Object");
        return;
    }
    IPCConsumerParamsList& consumers = manager->Consumers();
    for (std::size_t i = 0; i < consumers.Size(); ++i)
        consumers.At(i)->PostToQueue(&update, kSendTimeout, 0);
}

void BDCSetupTask::SendSetupFileStatus()
{
    std::uint8_t message[92] = {};
    const IPCMessageHeader header{MT_BDC_SETUP_FILE_STATUS, sizeof message, TimerServiceGetTimestamp(), GetQueueId(),
                                  0};
    std::memcpy(message, &header, sizeof header);
    const std::uint32_t bits = m_statusBits;
    const std::uint32_t status = LoadStatus();
    std::memcpy(message + 20, &bits, 4);
    std::memcpy(message + 24, &status, 4);
    if ((bits & BDC_SETUP_STATUS_BACKUP_SWAPPED) != 0)
        std::memcpy(message + 28, m_archiveName, strnlen(m_archiveName, 63));
    m_userInterface.SendMessage(message, kSendTimeout, 0);
    m_statusBits = 0;
}

void BDCSetupTask::ProcessMessage(const IPCMessage& message)
{
    if (message.Type() == MT_BDC_LANGUAGE_CHANGE)
        HandleLanguageChange(message);
    else
        IPCAppsDataStatusTaskBase::ProcessMessage(message);
}

void BDCSetupTask::HandleLanguageChange(const IPCMessage& message)
{
    char code[8] = {};
    if (message.Size() > 20)
        std::memcpy(code, message.Bytes() + 20, std::min(message.Size() - 20, sizeof code - 1));
    const std::int32_t group = XMLCodePageGroupForLanguage(code);
    if (group != m_codePageGroup) {
        m_codePageGroup = group;
        std::uint8_t encoding[24] = {};
        const IPCMessageHeader header{MT_BDC_ENCODING_GROUP, sizeof encoding, TimerServiceGetTimestamp(),
                                      GetQueueId(), 0};
        std::memcpy(encoding, &header, sizeof header);
        std::memcpy(encoding + 20, &group, 4);
        m_flashWriter.SendMessage(encoding, kSendTimeout, 0);
        m_mapLogging.SendMessage(encoding, kSendTimeout, 0);
        m_spatialCatalog.SendMessage(encoding, kSendTimeout, 0);
    }
    if (m_fileEncodingGroup != 0 && m_fileEncodingGroup != m_codePageGroup)
        m_statusBits |= BDC_SETUP_STATUS_ENCODING_DIFFERS;
    SendSetupFileStatus();
}

void BDCSetupTask::AppsDataIsNotSafeToUse()
{
    DebugHistoryLog(History(), "BDCSetupTask: AppsDataIsNotSafeToUse()\n");
    SendBDCSetupRoot(false);
    IPCAppsDataStatusTaskBase::AppsDataIsNotSafeToUse();
}

void BDCSetupTask::AppsDataNotLoaded()
{
    ResetSetupRootState();
    m_statusBits = 0;
}

namespace {

// The root goes to the user interface task by message, outside any
// subscription, so the end of this task's loop does not wait for it: a
// message carrying the root may still lie in that task's queue. The root is
// freed only once that queue is gone (the task has taken its quit and ended)
// or the limit has passed.
void AwaitTheUserInterfaceEnd()
{
    constexpr CompMask_T kUserInterface = COMP_APPCORE_KX_KX3;
    constexpr auto kLimit = std::chrono::seconds(10);
    const char* queueName = IPCGetObjectName(0x0401002C);
    const auto deadline = std::chrono::steady_clock::now() + kLimit;
    for (;;) {
        const std::uint64_t seen = SyncComponent::ChangeCount();
        if (MsgQFindByName(queueName) == 0 || std::chrono::steady_clock::now() >= deadline)
            return;
        // It lets its initialised flag go just before its queue: from then
        // on a moment's look is enough.
        const bool ending = (SyncComponent::GetSyncFlag(SYNC_FLAG_INITIALIZED) & kUserInterface) == 0;
        SyncComponent::WaitForChange(seen, ending ? 5 : 1000);
    }
}

}  // namespace

void BDCSetupTaskMain(void*)
{
    auto* task = new (std::nothrow) BDCSetupTask;
    if (task == nullptr) {
        AssertionFailed("BDCSetupTaskPtr != NULL", kSourceFile, __LINE__);
        return;
    }
    task->Run();
    AwaitTheUserInterfaceEnd();
    delete task;
}

std::uint32_t BDCSetupInit()
{
    SyncComponent::SetSyncFlag(CompMaskLow(COMP_BDC_SETUP_TASK), CompMaskHigh(COMP_BDC_SETUP_TASK), SYNC_FLAG_ENABLED);
    return TaskDBSpawnTask(TASKDB_GROUP_APPLICATION, 4200, TASKDB_NO_INDEX, &BDCSetupTaskMain, 1, nullptr) != nullptr
               ? SC_SUCCESS
               : SC_FAIL;
}
