#include "FileSystemService/FileSystemService.hpp"

#include "DebugHistory/DebugHistory.hpp"
#include "FileSystem/FSPaths.hpp"
#include "FileSystem/FileCopier.hpp"
#include "FileSystem/SettingsFile.hpp"
#include "FileSystemService/FileSystemServiceAPI.hpp"
#include "IPC/SyncComponent.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/TaskDB.hpp"
#include "SystemManager/SysMgrStates.hpp"
#include "TestSupport/HistoryText.hpp"
#include "TestSupport/TempDir.hpp"
#include "TestSupport/WaitFor.hpp"
#include "TimerService/SteppedClock.hpp"
#include "TimerService/TimerClock.hpp"
#include "TimerService/TimerService.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <cstring>
#include <deque>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

class Environment : public ::testing::Environment {
public:
    void SetUp() override
    {
        OSWrapperInit();
        DebugHistoryInit();
        GetSyncComponent();
        TaskDBLoadTaskParams(TASKDB_GROUP_PLATFORM, TaskDBPlatformTasks);
    }
    void TearDown() override
    {
        DebugHistoryShutdown();
        OSWrapperRelease();
    }
};
const auto* const g_env = ::testing::AddGlobalTestEnvironment(new Environment);

constexpr std::uint32_t MT_SYS_MGR_FORCE_UNLOAD = 0x02040029;
constexpr std::uint32_t MT_SYS_MGR_DATA_ERROR = 0x0204002A;

struct Status {
    std::int32_t code;
    std::int32_t value1;
    std::int32_t value2;
    std::string text;
};

// The service driven by hand: its self-posted steps wait in a list the test
// pumps, its statuses and statistics are recorded, and free space is what
// the test says.
class DrivenService : public FileSystemService {
public:
    using FileSystemService::FinishInitialization;
    using FileSystemService::StartService;
    using FileSystemService::UpdateStatistics;

    template <typename T> void Handle(const T& message)
    {
        ProcessMessage(IPCMessage(&message, sizeof message));
    }
    // Runs the posted steps until none is left (or a limit, against loops).
    void Pump(int limit = 10000)
    {
        while (!m_posted.empty() && limit-- > 0) {
            std::vector<std::uint8_t> next = std::move(m_posted.front());
            m_posted.pop_front();
            ProcessMessage(IPCMessage(next.data(), next.size()));
        }
    }
    // Runs one posted step.
    bool Step()
    {
        if (m_posted.empty())
            return false;
        std::vector<std::uint8_t> next = std::move(m_posted.front());
        m_posted.pop_front();
        ProcessMessage(IPCMessage(next.data(), next.size()));
        return true;
    }
    std::vector<std::int32_t> Codes() const
    {
        std::vector<std::int32_t> codes;
        for (const Status& s : statuses)
            codes.push_back(s.code);
        return codes;
    }
    std::vector<std::int32_t> Percents() const
    {
        std::vector<std::int32_t> percents;
        for (const Status& s : statuses)
            if (s.code == FS_STATUS_FILE_COPIED)
                percents.push_back(s.value1);
        return percents;
    }

    std::vector<Status> statuses;
    std::vector<FSAppsDataStatisticsMessage> published;
    std::map<std::string, std::pair<std::uint64_t, std::uint64_t>> space; // device root -> free, total

protected:
    void ReportStatus(std::int32_t status, std::int32_t value1, std::int32_t value2,
                      const char* text) override
    {
        statuses.push_back({status, value1, value2, text != nullptr ? text : "(null)"});
    }
    void PostToSelf(const void* message, std::uint32_t size) override
    {
        auto* bytes = static_cast<const std::uint8_t*>(message);
        m_posted.emplace_back(bytes, bytes + size);
    }
    void PublishStatistics(const FSAppsDataStatisticsMessage& message) override
    {
        published.push_back(message);
    }
    bool QueryMediaSpace(const char* path, std::uint64_t& bytesFree, std::uint64_t& totalBytes) override
    {
        auto it = space.find(path);
        if (it == space.end())
            return false;
        bytesFree = it->second.first;
        totalBytes = it->second.second;
        return true;
    }

private:
    std::deque<std::vector<std::uint8_t>> m_posted;
};

template <typename T> T Make(std::uint32_t type)
{
    return IPCMakeMessage<T>(type);
}

FSCommandMessage Plain(std::int32_t command)
{
    auto m = Make<FSCommandMessage>(MT_FILE_SYSTEM_COMMAND);
    m.Command = command;
    return m;
}

FSCopyFilesMessage CopyFiles(std::int32_t from, std::int32_t to, const char* source, const char* destination,
                             std::uint16_t options = 0, const char* pattern = nullptr)
{
    auto m = Make<FSCopyFilesMessage>(MT_FILE_SYSTEM_COMMAND);
    m.Command = FILE_SYSTEM_COPY_FILES;
    m.SourceMedium = from;
    m.DestinationMedium = to;
    m.Pattern = pattern;
    m.Recursive = 1;
    m.CopyOptions = options;
    m.SourceFolder = source;
    m.DestinationFolder = destination;
    m.CountFirst = 1;
    return m;
}

FSCountMessage Count(std::int32_t command, std::int32_t medium, const char* folder,
                     const char* pattern = nullptr)
{
    auto m = Make<FSCountMessage>(MT_FILE_SYSTEM_COMMAND);
    m.Command = command;
    m.Medium = medium;
    m.Folder = folder;
    m.Pattern = pattern;
    m.Recursive = 1;
    return m;
}

FSDeleteDirectoryMessage Delete(std::int32_t medium, const char* folder, bool removeFolder)
{
    auto m = Make<FSDeleteDirectoryMessage>(MT_FILE_SYSTEM_COMMAND);
    m.Command = FILE_SYSTEM_DELETE_DIRECTORY;
    m.Medium = medium;
    m.Folder = folder;
    m.RemoveFolder = removeFolder ? 1 : 0;
    return m;
}

FSCopyNextMessage Next(std::int32_t command, const char* newName, std::uint16_t options = 0)
{
    auto m = Make<FSCopyNextMessage>(MT_FILE_SYSTEM_COMMAND);
    m.Command = command;
    m.NewName = newName;
    m.CopyOptions = options;
    return m;
}

IPCAppsDataAvailabilityMessage Availability(std::uint32_t state, std::uint32_t reason = 0)
{
    auto m = Make<IPCAppsDataAvailabilityMessage>(MT_SYS_MGR_APPSDATA_AVAILABILITY);
    m.State = state;
    m.Reason = reason;
    return m;
}

IPCUInt32Message ExtMedia(std::uint32_t state)
{
    auto m = Make<IPCUInt32Message>(MT_SYS_MGR_EXTMEDIA_STATUS);
    m.Value = state;
    return m;
}

using testsupport::HistoryText;

class FileSystemServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FSSetDataRoot(m_root.Str());
        FSSetVersionNumbers(2, 13, 1023);
        FSBuildVersionFolderName();
        fs::create_directories(Card());
        // Stands in for the system manager's queue, to see what is asked of it.
        m_sysMgrQueue = MsgQCreate(300, 128);
        ASSERT_NE(m_sysMgrQueue, 0u);
        ASSERT_EQ(MsgQSetName(m_sysMgrQueue, "SystemManagerQ"), 0);
        m_previousSink = SetDebugOutputSink([](std::string_view) {});
        FileSystemService::Log().Clear();
        m_service = std::make_unique<DrivenService>();
        m_service->space["\\NAND Flash\\sys"] = {100u << 20, 400u << 20};
        m_service->space["\\Hard Disk"] = {1000u << 20, 2000u << 20};
        m_service->FinishInitialization();
    }
    void TearDown() override
    {
        m_service.reset();
        SetDebugOutputSink(m_previousSink);
        MsgQDelete(m_sysMgrQueue);
        for (std::uint32_t flag = 0; flag < SYNC_FLAG_COUNT; ++flag)
            SyncComponent::ResetSyncFlag(CompMaskLow(COMP_FILE_SYSTEM_SERVICE),
                                         CompMaskHigh(COMP_FILE_SYSTEM_SERVICE), flag);
    }

    fs::path Apps() const { return m_root.Path() / "NAND Flash" / "apps"; }
    fs::path Card() const { return m_root.Path() / "Hard Disk"; }

    // The system manager requests sent so far: type and first body word.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> SysMgrRequests()
    {
        std::vector<std::pair<std::uint32_t, std::uint32_t>> out;
        std::uint8_t buffer[128];
        int n;
        while ((n = MsgQReceive(m_sysMgrQueue, buffer, sizeof buffer, 0)) > 0) {
            IPCMessage m(buffer, std::size_t(n));
            out.emplace_back(m.Type(),
                             m.Word(20) & (m.Type() == MT_SYS_MGR_FORCE_UNLOAD ? 0xFFu : 0xFFFFFFFFu));
        }
        return out;
    }

    void WriteGlobalSettings(std::uint16_t counter, std::uint16_t serviceError = 0)
    {
        ScopedSettingsFile f(SDCreateSharedData(FS_MEDIUM_SYS_FLASH, FS_PATH_VERSIONED, "KX3Applications",
                                                "GlobalSettings.sdm", 1));
        ASSERT_TRUE(f);
        SDSetValue(f.Get(), "FileSystemService", "FileSystemDataErrorCounter", SD_TYPE_UNSIGNED, &counter, 2);
        SDSetValue(f.Get(), "FileSystemService", "FileSystemServiceError", SD_TYPE_UNSIGNED, &serviceError,
                   2);
    }
    std::uint16_t GlobalSetting(const char* key)
    {
        ScopedSettingsFile f(SDOpenSharedData(FS_MEDIUM_SYS_FLASH, FS_PATH_VERSIONED, "KX3Applications",
                                              "GlobalSettings.sdm", 0, 0));
        std::uint16_t value = 0xFFFF;
        SDGetValue(f.Get(), "FileSystemService", key, SD_TYPE_UNSIGNED, &value, 2);
        return value;
    }

    // Three files of 40000 bytes in all, one in a sub-folder.
    void MakeTree(const fs::path& root)
    {
        WriteFileBytes(root / "a.txt", std::string(10000, 'a'));
        WriteFileBytes(root / "sub" / "b.txt", std::string(15000, 'b'));
        WriteFileBytes(root / "sub" / "c.txt", std::string(15000, 'c'));
    }

    testsupport::TempDir m_root;
    std::uint32_t m_sysMgrQueue = 0;
    DebugOutputSink m_previousSink;
    std::unique_ptr<DrivenService> m_service;
};

TEST_F(FileSystemServiceTest, ATreeCopiedFromFlashToCardReportsItsProgress)
{
    MakeTree(Apps() / "Backup");
    DrivenService& s = *m_service;
    s.Handle(ExtMedia(3));
    s.Handle(CopyFiles(FS_MEDIUM_APPS_FLASH, FS_MEDIUM_CARD, "Backup", "Saved"));
    s.Pump();

    // a.txt, the folder sub (no bytes), b.txt, c.txt: each file is 32768
    // allocated bytes of 3 x 32768.
    EXPECT_EQ(s.Codes(), (std::vector<std::int32_t>{1, 2, 2, 2, 2, 4}));
    EXPECT_EQ(s.Percents(), (std::vector<std::int32_t>{33, 33, 66, 100}));
    EXPECT_EQ(s.statuses[1].value2, 3) << "the counted number of files";
    EXPECT_EQ(ReadFileBytes(Card() / "Saved" / "a.txt"), std::string(10000, 'a'));
    EXPECT_EQ(ReadFileBytes(Card() / "Saved" / "sub" / "c.txt"), std::string(15000, 'c'));
    EXPECT_FALSE(s.IsTransferActive());
    // While the transfer ran the card was marked in use; the end clears it.
    EXPECT_EQ(SyncComponent::GetSyncFlag(SYNC_FLAG_EXT_MEDIA_IN_USE) & COMP_FILE_SYSTEM_SERVICE, 0u);
}

TEST_F(FileSystemServiceTest, ACopyThatDoesNotCountForItselfReportsAgainstTheCountBeforeIt)
{
    MakeTree(Apps() / "Backup");
    DrivenService& s = *m_service;
    s.Handle(ExtMedia(3));
    s.Handle(Count(FILE_SYSTEM_COUNT_BYTES, FS_MEDIUM_APPS_FLASH, "Backup"));
    s.Pump();
    ASSERT_EQ(s.Codes().back(), FS_STATUS_COUNTING_FINISHED);
    s.statuses.clear();
    FSCopyFilesMessage copy = CopyFiles(FS_MEDIUM_APPS_FLASH, FS_MEDIUM_CARD, "Backup", "Saved");
    copy.CountFirst = 0;
    s.Handle(copy);
    s.Pump();
    EXPECT_EQ(s.Percents(), (std::vector<std::int32_t>{33, 33, 66, 100}));

    // The next copy that counts for itself is not taken against these.
    s.statuses.clear();
    WriteFileBytes(Apps() / "One" / "only.txt", "1");
    s.Handle(CopyFiles(FS_MEDIUM_APPS_FLASH, FS_MEDIUM_CARD, "One", "Saved1"));
    s.Pump();
    EXPECT_EQ(s.Percents(), (std::vector<std::int32_t>{100}));
}

TEST_F(FileSystemServiceTest, ARemovedCardAbortsTheTransfer)
{
    MakeTree(Card() / "Data");
    DrivenService& s = *m_service;
    s.Handle(ExtMedia(3));
    s.Handle(CopyFiles(FS_MEDIUM_CARD, FS_MEDIUM_APPS_FLASH, "Data", "Restored"));
    ASSERT_TRUE(s.Step()); // a.txt
    EXPECT_EQ(s.Percents(), (std::vector<std::int32_t>{33}));

    fs::remove_all(Card());
    s.Handle(ExtMedia(0));
    s.Pump();
    const auto codes = s.Codes();
    auto aborted = std::find(codes.begin(), codes.end(), FS_STATUS_TRANSFER_ABORTED);
    ASSERT_NE(aborted, codes.end());
    EXPECT_EQ(std::count(aborted, codes.end(), FS_STATUS_FILE_COPIED), 0)
        << "nothing is copied after the removal";
    EXPECT_FALSE(s.IsTransferActive());
    EXPECT_FALSE(fs::exists(Apps() / "Restored" / "sub" / "b.txt"));
}

TEST_F(FileSystemServiceTest, ACopyWhileTheAppsDataAreLoadedWaitsForTheForcedUnload)
{
    MakeTree(Card() / "Data");
    DrivenService& s = *m_service;
    s.Handle(ExtMedia(3));
    s.Handle(Availability(ADAS_DATA_LOADED));
    s.statuses.clear();
    SysMgrRequests();

    s.Handle(CopyFiles(FS_MEDIUM_CARD, FS_MEDIUM_APPS_FLASH, "Data", "Restored"));
    s.Pump();
    EXPECT_TRUE(s.statuses.empty());
    EXPECT_FALSE(fs::exists(Apps() / "Restored"));
    const auto requests = SysMgrRequests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0], std::make_pair(MT_SYS_MGR_FORCE_UNLOAD, 1u));
    EXPECT_EQ(requests[1], std::make_pair(MT_SYS_MGR_DATA_ERROR, 1u));

    s.Handle(Availability(ADAS_NO_DATA_LOADED, ADNLRC_FORCED_UNLOAD));
    EXPECT_EQ(s.Codes(), (std::vector<std::int32_t>{FS_STATUS_SESSION_READY}));
    EXPECT_FALSE(fs::exists(Apps() / "Restored"));
    s.Handle(Plain(FILE_SYSTEM_START_TRANSFER));
    s.Pump();
    EXPECT_EQ(s.Codes(), (std::vector<std::int32_t>{0, 1, 2, 2, 2, 2, 4}));
    EXPECT_TRUE(fs::exists(Apps() / "Restored" / "sub" / "c.txt"));
    // The end of the transfer cancels the forced unload.
    const auto after = SysMgrRequests();
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(after.back(), std::make_pair(MT_SYS_MGR_FORCE_UNLOAD, 0u));
}

TEST_F(FileSystemServiceTest, TransfersNeedTheFlashAndAPresentCardAndRoom)
{
    struct Case {
        const char* what;
        std::int32_t from, to;
        std::uint32_t extMedia;
        std::uint64_t cardFree;
        std::int32_t status;
    };
    const Case cases[] = {
        {"card absent", FS_MEDIUM_APPS_FLASH, FS_MEDIUM_CARD, 0, 1u << 30, FS_STATUS_MEDIA_NOT_READY},
        {"flash to flash", FS_MEDIUM_APPS_FLASH, FS_MEDIUM_SYS_FLASH, 3, 1u << 30, FS_STATUS_MEDIA_NOT_READY},
        {"card too full", FS_MEDIUM_APPS_FLASH, FS_MEDIUM_CARD, 3, 3 * 32768, FS_STATUS_NO_SPACE},
        {"just enough room", FS_MEDIUM_APPS_FLASH, FS_MEDIUM_CARD, 3, 3 * 32768 + 1,
         FS_STATUS_TRANSFER_STARTED},
    };
    MakeTree(Apps() / "Backup");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DrivenService s;
        s.space = m_service->space;
        s.space["\\Hard Disk"] = {c.cardFree, 1u << 31};
        s.FinishInitialization();
        s.Handle(ExtMedia(c.extMedia));
        s.Handle(CopyFiles(c.from, c.to, "Backup", "Out"));
        ASSERT_FALSE(s.statuses.empty());
        EXPECT_EQ(s.statuses[0].code, c.status);
        EXPECT_EQ(s.IsTransferActive(), c.status == FS_STATUS_TRANSFER_STARTED);
    }
}

TEST_F(FileSystemServiceTest, AnExistingTargetStopsTheTransferUntilTheUserChooses)
{
    MakeTree(Apps() / "Backup");
    WriteFileBytes(Card() / "Out" / "a.txt", "older");
    DrivenService& s = *m_service;
    s.Handle(ExtMedia(3));
    s.Handle(CopyFiles(FS_MEDIUM_APPS_FLASH, FS_MEDIUM_CARD, "Backup", "Out", FC_STOP));
    s.Pump();
    EXPECT_EQ(s.Codes(), (std::vector<std::int32_t>{1, FS_STATUS_TARGET_EXISTS}));
    EXPECT_TRUE(s.IsTransferActive()) << "the transfer waits";
    EXPECT_EQ(ReadFileBytes(Card() / "Out" / "a.txt"), "older");

    // Kept under a new name, then the rest follows.
    s.Handle(Next(FILE_SYSTEM_COPY_NEXT, "a-copy.txt"));
    s.Pump();
    EXPECT_EQ(ReadFileBytes(Card() / "Out" / "a-copy.txt"), std::string(10000, 'a'));
    EXPECT_EQ(ReadFileBytes(Card() / "Out" / "a.txt"), "older");
    EXPECT_TRUE(fs::exists(Card() / "Out" / "sub" / "c.txt"));
    EXPECT_EQ(s.statuses.back().code, FS_STATUS_TRANSFER_FINISHED);

    // Skipping passes over the file in question.
    s.statuses.clear();
    fs::remove_all(Card() / "Out" / "sub");
    s.Handle(CopyFiles(FS_MEDIUM_APPS_FLASH, FS_MEDIUM_CARD, "Backup", "Out", FC_STOP));
    s.Pump();
    EXPECT_EQ(s.statuses.back().code, FS_STATUS_TARGET_EXISTS);
    s.Handle(Next(FILE_SYSTEM_SKIP_FILE, nullptr));
    s.Pump();
    EXPECT_EQ(s.statuses.back().code, FS_STATUS_TRANSFER_FINISHED);
    EXPECT_TRUE(fs::exists(Card() / "Out" / "sub" / "b.txt"));
    EXPECT_EQ(ReadFileBytes(Card() / "Out" / "a.txt"), "older");
}

TEST_F(FileSystemServiceTest, AKeptTargetIsNotAFailure)
{
    MakeTree(Apps() / "Backup");
    WriteFileBytes(Card() / "Out" / "a.txt", "older");
    DrivenService& s = *m_service;
    s.Handle(ExtMedia(3));
    s.Handle(CopyFiles(FS_MEDIUM_APPS_FLASH, FS_MEDIUM_CARD, "Backup", "Out", FC_KEEP));
    s.Pump();
    EXPECT_EQ(s.statuses.back().code, FS_STATUS_TRANSFER_FINISHED);
    EXPECT_EQ(ReadFileBytes(Card() / "Out" / "a.txt"), "older");
    EXPECT_TRUE(fs::exists(Card() / "Out" / "sub" / "c.txt"));
}

TEST_F(FileSystemServiceTest, ShutdownSuspendsAndCancelIsRememberedForTheNextLoad)
{
    WriteGlobalSettings(0);
    MakeTree(Apps() / "Backup");
    DrivenService& s = *m_service;
    s.Handle(ExtMedia(3));
    s.Handle(CopyFiles(FS_MEDIUM_APPS_FLASH, FS_MEDIUM_CARD, "Backup", "Out"));
    ASSERT_TRUE(s.Step());
    s.Handle(Make<FSCommandMessage>(MT_SYS_MGR_SHUTDOWN_PENDING));
    s.Pump();
    EXPECT_TRUE(s.IsTransferSuspended());
    const auto codes = s.Codes();
    EXPECT_EQ(codes.back(), FS_STATUS_FILE_COPIED) << "the step under way ends, no further step is posted";
    EXPECT_NE(std::find(codes.begin(), codes.end(), FS_STATUS_TRANSFER_SUSPENDED), codes.end());

    s.Handle(Plain(FILE_SYSTEM_CANCEL_TRANSFER));
    EXPECT_EQ(s.statuses.back().code, FS_STATUS_TRANSFER_CANCELLED);
    EXPECT_EQ(GlobalSetting("FileSystemServiceError"), 1);

    // The next start finds the mark and the next load reports it once.
    DrivenService next;
    next.space = s.space;
    next.FinishInitialization();
    next.StartService();
    EXPECT_EQ(GlobalSetting("FileSystemServiceError"), 0);
    next.Handle(Availability(ADAS_DATA_LOADED));
    EXPECT_EQ(next.Codes(),
              (std::vector<std::int32_t>{FS_STATUS_CANCELLED_WHILE_SUSPENDED, FS_STATUS_APPS_DATA_LOADED}));
    next.Handle(Availability(ADAS_DATA_LOADED));
    EXPECT_EQ(next.statuses.back().code, FS_STATUS_APPS_DATA_LOADED);
    const auto codes2 = next.Codes();
    EXPECT_EQ(std::count(codes2.begin(), codes2.end(), FS_STATUS_CANCELLED_WHILE_SUSPENDED), 1);
}

TEST_F(FileSystemServiceTest, ThreeFailedStartsMoveTheDataIntoARecoverFolder)
{
    WriteGlobalSettings(0);
    WriteFileBytes(Apps() / "NRV" / "ContextData" / "CD_GDR.BIN", "context");
    WriteFileBytes(Apps() / "DebugFiles" / "dump.txt", "dump");
    DrivenService& s = *m_service;
    for (std::uint16_t start = 1; start <= 3; ++start) {
        s.StartService();
        EXPECT_EQ(GlobalSetting("FileSystemDataErrorCounter"), start);
        EXPECT_FALSE(fs::exists(Apps() / "RECOVER"));
    }
    s.StartService();
    EXPECT_EQ(GlobalSetting("FileSystemDataErrorCounter"), 0);
    const std::string name = s.GetRecoveryFolderName();
    EXPECT_TRUE(std::regex_match(name, std::regex("RECOVER[0-9]{8}_[0-9]{4}"))) << name;
    const fs::path folder = Apps() / "RECOVER" / name;
    EXPECT_EQ(ReadFileBytes(folder / "NRV" / "ContextData" / "CD_GDR.BIN"), "context");
    EXPECT_EQ(ReadFileBytes(folder / "DebugFiles" / "dump.txt"), "dump");
    EXPECT_TRUE(fs::is_directory(Apps() / "NRV")) << "a fresh NRV folder";
    EXPECT_FALSE(fs::exists(Apps() / "NRV" / "ContextData"));
    EXPECT_FALSE(fs::exists(Apps() / "DebugFiles"));
    const std::string log = HistoryText(FileSystemService::Log());
    EXPECT_NE(log.find("Error on last startup."), std::string::npos);
    EXPECT_NE(log.find("Backup of NRV folder succeeded"), std::string::npos);
    EXPECT_NE(log.find("Backup of DebugFiles folder succeeded"), std::string::npos);
    EXPECT_NE(log.find("Recovery successful"), std::string::npos);

    // The next load reports the recovery with the folder's name, once.
    s.statuses.clear();
    s.Handle(Availability(ADAS_DATA_LOADED));
    ASSERT_EQ(s.Codes(), (std::vector<std::int32_t>{FS_STATUS_RECOVERY_MADE, FS_STATUS_APPS_DATA_LOADED}));
    EXPECT_EQ(s.statuses[0].text, name);
    s.Handle(Availability(ADAS_DATA_LOADED));
    EXPECT_EQ(s.Codes().back(), FS_STATUS_APPS_DATA_LOADED);
    EXPECT_EQ(s.statuses.size(), 3u);
}

TEST_F(FileSystemServiceTest, ALoadResetsTheStartCounterAndMultipleFatalErrorsRecover)
{
    WriteGlobalSettings(0);
    DrivenService& s = *m_service;
    s.StartService();
    s.StartService();
    s.Handle(Availability(ADAS_DATA_LOADED));
    EXPECT_EQ(GlobalSetting("FileSystemDataErrorCounter"), 0);

    {
        ScopedSettingsFile f(SDCreateSharedData(FS_MEDIUM_SYS_FLASH, FS_PATH_VERSIONED, "PlatformVT",
                                                "FatalErrorTime.sdm", 1));
        const std::uint32_t one = 1;
        SDSetValue(f.Get(), "VT", "MultipleFatalErrorFlag", SD_TYPE_UNSIGNED, &one, 4);
    }
    WriteFileBytes(Apps() / "NRV" / "x.txt", "x");
    s.StartService();
    EXPECT_TRUE(fs::exists(Apps() / "RECOVER" / s.GetRecoveryFolderName() / "NRV" / "x.txt"));
    ScopedSettingsFile f(
        SDOpenSharedData(FS_MEDIUM_SYS_FLASH, FS_PATH_VERSIONED, "PlatformVT", "FatalErrorTime.sdm", 0, 0));
    std::uint32_t flag = 9;
    EXPECT_EQ(SDGetValue(f.Get(), "VT", "MultipleFatalErrorFlag", SD_TYPE_UNSIGNED, &flag, 4), 4u);
    EXPECT_EQ(flag, 0u);
    EXPECT_NE(HistoryText(FileSystemService::Log()).find("Multiple Status Errors occurred!"),
              std::string::npos);
}

TEST_F(FileSystemServiceTest, CountingRunsInStepsOfTwentyOrAHundredFiles)
{
    for (int i = 0; i < 45; ++i)
        WriteFileBytes(Apps() / "Many" / ("f" + std::to_string(100 + i)),
                       i == 0 ? std::string(65537, 'x') : "y");
    fs::create_directories(Apps() / "Many" / "empty folder");
    DrivenService& s = *m_service;
    s.Handle(Count(FILE_SYSTEM_COUNT_BYTES, FS_MEDIUM_APPS_FLASH, "Many"));
    s.Pump();
    ASSERT_EQ(s.Codes(), (std::vector<std::int32_t>{3, 3, 18}));
    EXPECT_EQ(s.statuses[0].value2, 20);
    EXPECT_EQ(s.statuses[1].value2, 40);
    EXPECT_EQ(s.statuses[2].value2, 45) << "folders are not counted";
    EXPECT_EQ(std::uint32_t(s.statuses[2].value1), 98304u + 44u * 32768u);

    for (int i = 45; i < 150; ++i)
        WriteFileBytes(Apps() / "Many" / ("f" + std::to_string(100 + i)), "y");
    s.statuses.clear();
    s.Handle(Count(FILE_SYSTEM_COUNT_FILES, FS_MEDIUM_APPS_FLASH, "Many", "f*"));
    s.Pump();
    ASSERT_EQ(s.Codes(), (std::vector<std::int32_t>{3, 18}));
    EXPECT_EQ(s.statuses[0].value2, 100);
    EXPECT_EQ(s.statuses[1].value2, 150);
    EXPECT_EQ(s.statuses[1].value1, 0) << "counting files adds no bytes";

    s.statuses.clear();
    s.Handle(Count(FILE_SYSTEM_COUNT_FILES, FS_MEDIUM_APPS_FLASH, "Many", "f1*"));
    s.Pump();
    ASSERT_EQ(s.Codes(), (std::vector<std::int32_t>{18}));
    EXPECT_EQ(s.statuses[0].value2, 100) << "f100 to f199 match the pattern";
}

TEST_F(FileSystemServiceTest, DeletingAFolderWaitsForTheAppsDataToBeUnloaded)
{
    WriteFileBytes(Apps() / "Old" / "deep" / "x", "x");
    DrivenService& s = *m_service;
    s.Handle(Delete(FS_MEDIUM_APPS_FLASH, "Old", false));
    EXPECT_EQ(s.Codes(), (std::vector<std::int32_t>{FS_STATUS_FOLDER_DELETED}));
    EXPECT_TRUE(fs::is_directory(Apps() / "Old"));
    EXPECT_TRUE(fs::is_empty(Apps() / "Old"));

    WriteFileBytes(Apps() / "Old" / "y", "y");
    s.Handle(Availability(ADAS_DATA_LOADED));
    s.statuses.clear();
    s.Handle(Delete(FS_MEDIUM_APPS_FLASH, "Old", true));
    EXPECT_TRUE(s.statuses.empty());
    EXPECT_TRUE(fs::exists(Apps() / "Old" / "y"));
    s.Handle(Availability(ADAS_NO_DATA_LOADED));
    s.Handle(Plain(FILE_SYSTEM_START_TRANSFER));
    EXPECT_EQ(s.Codes(), (std::vector<std::int32_t>{FS_STATUS_SESSION_READY, FS_STATUS_FOLDER_DELETED}));
    EXPECT_FALSE(fs::exists(Apps() / "Old"));
}

// The copy's end lifts the forced unload and the reload may reach the service
// before the user interface's delete of the copied folder: the delete waits
// for a second unload, and once done it must hand the data and the shutdown
// back, or the data stay unloaded and every stop waits for the session.
TEST_F(FileSystemServiceTest, ADeleteThatWaitedForTheUnloadEndsItsSession)
{
    MakeTree(Apps() / "DebugFiles");
    DrivenService& s = *m_service;
    const auto held = [](std::uint32_t flag) {
        return (SyncComponent::GetSyncFlag(flag) & COMP_FILE_SYSTEM_SERVICE) != 0;
    };
    s.Handle(ExtMedia(3));
    s.Handle(Availability(ADAS_NO_DATA_LOADED));
    s.Handle(CopyFiles(FS_MEDIUM_APPS_FLASH, FS_MEDIUM_CARD, "DebugFiles", "DebugFiles", 1));
    s.Pump();
    ASSERT_EQ(s.Codes().back(), FS_STATUS_TRANSFER_FINISHED);
    ASSERT_FALSE(held(SYNC_FLAG_WAIT_FOR_SHUTDOWN));
    s.Handle(Availability(ADAS_LOADING));
    SysMgrRequests();
    s.statuses.clear();

    s.Handle(Delete(FS_MEDIUM_APPS_FLASH, "DebugFiles", true));
    EXPECT_TRUE(s.statuses.empty());
    EXPECT_TRUE(held(SYNC_FLAG_WAIT_FOR_SHUTDOWN));
    EXPECT_EQ(SysMgrRequests().front(), std::make_pair(MT_SYS_MGR_FORCE_UNLOAD, 1u));
    s.Handle(Availability(ADAS_DATA_LOADED));
    s.Handle(Availability(ADAS_UNLOADING, ADNLRC_FORCED_UNLOAD));
    s.Handle(Availability(ADAS_NO_DATA_LOADED, ADNLRC_FORCED_UNLOAD));
    s.Handle(Plain(FILE_SYSTEM_START_TRANSFER));
    EXPECT_EQ(s.Codes().back(), FS_STATUS_FOLDER_DELETED);
    EXPECT_FALSE(fs::exists(Apps() / "DebugFiles"));
    EXPECT_FALSE(held(SYNC_FLAG_WAIT_FOR_SHUTDOWN));
    EXPECT_FALSE(held(SYNC_FLAG_EXT_MEDIA_IN_USE));
    const auto requests = SysMgrRequests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back(), std::make_pair(MT_SYS_MGR_FORCE_UNLOAD, 0u));

    // Within a session asked for, the delete leaves it to its sender.
    WriteFileBytes(Apps() / "Old" / "x", "x");
    s.Handle(Availability(ADAS_DATA_LOADED));
    s.Handle(Plain(FILE_SYSTEM_START_SESSION));
    s.Handle(Delete(FS_MEDIUM_APPS_FLASH, "Old", true));
    s.Handle(Availability(ADAS_NO_DATA_LOADED, ADNLRC_FORCED_UNLOAD));
    s.Handle(Plain(FILE_SYSTEM_START_TRANSFER));
    EXPECT_EQ(s.Codes().back(), FS_STATUS_FOLDER_DELETED);
    EXPECT_FALSE(fs::exists(Apps() / "Old"));
    EXPECT_TRUE(held(SYNC_FLAG_WAIT_FOR_SHUTDOWN));
    SysMgrRequests();
    s.Handle(Plain(FILE_SYSTEM_STOP_SESSION));
    EXPECT_FALSE(held(SYNC_FLAG_WAIT_FOR_SHUTDOWN));
    EXPECT_EQ(SysMgrRequests().back(), std::make_pair(MT_SYS_MGR_FORCE_UNLOAD, 0u));
}

// A shutdown that comes while the apps data are still being loaded never
// unloads them: a session that waits for the unload lets the shutdown go on,
// while one whose unload came keeps it until its work is done.
TEST_F(FileSystemServiceTest, AShutdownDuringTheLoadReleasesASessionStillWaitingForTheUnload)
{
    WriteFileBytes(Apps() / "DebugFiles" / "a.txt", "a");
    DrivenService& s = *m_service;
    const auto held = [] {
        return (SyncComponent::GetSyncFlag(SYNC_FLAG_WAIT_FOR_SHUTDOWN) & COMP_FILE_SYSTEM_SERVICE) != 0;
    };
    const auto shutdownPending = Make<IPCAppsDataAvailabilityMessage>(MT_SYS_MGR_SHUTDOWN_PENDING);
    s.Handle(ExtMedia(3));
    s.Handle(Availability(ADAS_LOADING));
    s.Handle(Delete(FS_MEDIUM_APPS_FLASH, "DebugFiles", true));
    ASSERT_TRUE(held());
    SysMgrRequests();
    s.Handle(shutdownPending);
    EXPECT_FALSE(held());
    const auto requests = SysMgrRequests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back(), std::make_pair(MT_SYS_MGR_FORCE_UNLOAD, 0u));

    s.Handle(Availability(ADAS_DATA_LOADED));
    s.Handle(Delete(FS_MEDIUM_APPS_FLASH, "DebugFiles", true));
    s.Handle(Availability(ADAS_NO_DATA_LOADED, ADNLRC_FORCED_UNLOAD));
    s.Handle(shutdownPending);
    EXPECT_TRUE(held()) << "the unload came: the delete is about to run";
    s.Handle(Plain(FILE_SYSTEM_START_TRANSFER));
    EXPECT_EQ(s.Codes().back(), FS_STATUS_FOLDER_DELETED);
    EXPECT_FALSE(held());

    // A session asked for is its sender's to end, whatever the shutdown.
    s.Handle(Availability(ADAS_LOADING));
    s.Handle(Plain(FILE_SYSTEM_START_SESSION));
    s.Handle(shutdownPending);
    EXPECT_TRUE(held());
}

// Folders, patterns and names in commands come from other tasks' messages:
// whatever would reach outside the medium is refused and nothing is touched.
TEST_F(FileSystemServiceTest, HostileFolderNamesInCommandsAreRefused)
{
    testsupport::TempDir outside("kx3outside");
    WriteFileBytes(outside.Path() / "keep.txt", "keep");
    fs::create_directory_symlink(outside.Path(), Apps() / "escape");
    fs::create_directory_symlink(outside.Path(), Card() / "escape");
    WriteFileBytes(Apps() / "Backup" / "a.txt", "a");
    const std::string absolute = outside.Str();
    const char* hostile[] = {"..",     "..\\..",      "Backup\\..\\..", "\\NAND Flash\\sys", "C:\\x",
                             "escape", "escape\\sub", absolute.c_str(), "a/../../..",        "bad\x01name"};
    DrivenService& s = *m_service;
    s.Handle(ExtMedia(3));
    for (const char* name : hostile) {
        SCOPED_TRACE(name);
        s.statuses.clear();
        s.Handle(Delete(FS_MEDIUM_APPS_FLASH, name, true));
        s.Handle(Count(FILE_SYSTEM_COUNT_BYTES, FS_MEDIUM_APPS_FLASH, name));
        s.Handle(CopyFiles(FS_MEDIUM_APPS_FLASH, FS_MEDIUM_CARD, name, "Out"));
        s.Handle(CopyFiles(FS_MEDIUM_APPS_FLASH, FS_MEDIUM_CARD, "Backup", name));
        s.Pump();
        EXPECT_EQ(s.Codes(), (std::vector<std::int32_t>(4, FS_STATUS_COPY_FAILED)));
    }
    struct Case {
        const char* what;
        FSCopyFilesMessage message;
    };
    const Case others[] = {
        {"pattern with a folder",
         CopyFiles(FS_MEDIUM_APPS_FLASH, FS_MEDIUM_CARD, "Backup", "Out", 0, "..\\*")},
        {"no such medium", CopyFiles(7, FS_MEDIUM_CARD, "Backup", "Out")},
        {"negative medium", CopyFiles(FS_MEDIUM_APPS_FLASH, -1, "Backup", "Out")},
    };
    for (const Case& c : others) {
        SCOPED_TRACE(c.what);
        s.statuses.clear();
        s.Handle(c.message);
        EXPECT_EQ(s.Codes(), (std::vector<std::int32_t>{FS_STATUS_COPY_FAILED}));
    }
    s.statuses.clear();
    s.Handle(Delete(FS_MEDIUM_APPS_FLASH, "", true));
    EXPECT_EQ(s.Codes(), (std::vector<std::int32_t>{FS_STATUS_COPY_FAILED})) << "never the medium's root";

    // A new name for the copy is a plain name too.
    WriteFileBytes(Card() / "Out" / "a.txt", "older");
    s.statuses.clear();
    s.Handle(CopyFiles(FS_MEDIUM_APPS_FLASH, FS_MEDIUM_CARD, "Backup", "Out", FC_STOP));
    s.Pump();
    s.Handle(Next(FILE_SYSTEM_COPY_NEXT, "..\\..\\NAND Flash\\apps\\evil.txt"));
    s.Pump();
    EXPECT_EQ(s.Codes().back(), FS_STATUS_COPY_FAILED);
    EXPECT_FALSE(s.IsTransferActive());

    EXPECT_EQ(ReadFileBytes(outside.Path() / "keep.txt"), "keep");
    EXPECT_TRUE(fs::exists(Apps() / "Backup" / "a.txt"));
    EXPECT_TRUE(fs::exists(Apps()));
    EXPECT_FALSE(fs::exists(Apps() / "evil.txt"));
    EXPECT_FALSE(fs::exists(m_root.Path() / "NAND Flash" / "evil.txt"));
}

TEST_F(FileSystemServiceTest, ReservedBlocksComeOffTheFreeBytes)
{
    DrivenService& s = *m_service;
    s.UpdateStatistics();
    ASSERT_EQ(s.published.size(), 1u);
    EXPECT_EQ(s.published[0].ValidData, 1u);
    EXPECT_EQ(s.published[0].BytesFree, 100u << 20);
    EXPECT_EQ(s.published[0].TotalBytes, 400u << 20);
    EXPECT_EQ(s.published[0].PercentFree, 25u);
    s.UpdateStatistics();
    EXPECT_EQ(s.published.size(), 1u) << "published only when the free bytes change";

    auto reserve = [&](std::uint32_t id, std::uint32_t size) {
        auto m = Make<FSReservedBlockMessage>(MT_FILE_SYSTEM_RESERVED_BLOCK);
        m.BlockId = id;
        m.Size = size;
        s.Handle(m);
    };
    reserve(7, 1u << 20);
    EXPECT_EQ(s.GetSystemFlashStats().BytesFree, 99u << 20);
    reserve(7, 2u << 20);
    EXPECT_EQ(s.GetSystemFlashStats().BytesFree, 98u << 20);
    reserve(7, 0);
    EXPECT_EQ(s.GetSystemFlashStats().BytesFree, 100u << 20);
    reserve(8, 0xFFFFFFFFu);
    EXPECT_EQ(s.GetSystemFlashStats().BytesFree, 0u) << "never below 0";
    EXPECT_EQ(s.published.back().BytesFree, 0u);
    reserve(8, 0);

    DebugHistorySevereLog().Clear();
    for (std::uint32_t id = 1; id <= 21; ++id)
        reserve(id, 1);
    EXPECT_EQ(s.GetSystemFlashStats().BytesFree, (100u << 20) - 20u);
    EXPECT_NE(HistoryText(DebugHistorySevereLog())
                  .find("FileSystem: DESIGN ERROR - need to increase MAX_RESERVED_DATA_BLOCKS"),
              std::string::npos);

    // The card's statistics follow its presence.
    s.Handle(ExtMedia(3));
    EXPECT_EQ(s.GetCardStats().Valid, 1u);
    EXPECT_EQ(s.GetCardStats().PercentFree, 50u);
    s.Handle(ExtMedia(0));
    EXPECT_EQ(s.GetCardStats().Valid, 0u);
}

TEST_F(FileSystemServiceTest, SessionsMarkTheCardInUseUntilTheyEnd)
{
    DrivenService& s = *m_service;
    s.Handle(Plain(FILE_SYSTEM_START_SESSION));
    EXPECT_EQ(s.Codes(), (std::vector<std::int32_t>{FS_STATUS_SESSION_READY}));
    EXPECT_NE(SyncComponent::GetSyncFlag(SYNC_FLAG_EXT_MEDIA_IN_USE) & COMP_FILE_SYSTEM_SERVICE, 0u);
    EXPECT_NE(SyncComponent::GetSyncFlag(SYNC_FLAG_WAIT_FOR_SHUTDOWN) & COMP_FILE_SYSTEM_SERVICE, 0u);
    s.Handle(Plain(FILE_SYSTEM_STOP_SESSION));
    EXPECT_EQ(SyncComponent::GetSyncFlag(SYNC_FLAG_EXT_MEDIA_IN_USE) & COMP_FILE_SYSTEM_SERVICE, 0u);
    EXPECT_EQ(SyncComponent::GetSyncFlag(SYNC_FLAG_WAIT_FOR_SHUTDOWN) & COMP_FILE_SYSTEM_SERVICE, 0u);
    s.Handle(Plain(FILE_SYSTEM_START_TRANSFER));
    EXPECT_EQ(s.Codes().back(), FS_STATUS_NO_TRANSFER);
    s.Handle(Plain(42));
    EXPECT_NE(HistoryText(FileSystemService::Log()).find("Error: Received unknown command 42"),
              std::string::npos);
}

// The real task: spawned from its table row, commands through its queue,
// statistics on the stepped clock's second.
TEST(FileSystemServiceTaskTest, TheTaskRunsFromItsRowAndServesTheApi)
{
    testsupport::TempDir root;
    FSSetDataRoot(root.Str());
    WriteFileBytes(root.Path() / "NAND Flash" / "apps" / "Data" / "a", "a");
    WriteFileBytes(root.Path() / "NAND Flash" / "apps" / "Data" / "b", "b");
    SteppedClock clock;
    TimerServiceSetClock(&clock);
    ASSERT_EQ(TimerServiceInit(), SC_SUCCESS);
    FileSystemService::Log().Clear();

    ASSERT_EQ(FileSystemServiceStart(), SC_SUCCESS);
    EXPECT_NE(SyncComponent::GetSyncFlag(SYNC_FLAG_ENABLED) & COMP_FILE_SYSTEM_SERVICE, 0u);
    while ((SyncComponent::GetSyncFlag(SYNC_FLAG_INITIALIZED) & COMP_FILE_SYSTEM_SERVICE) == 0)
        std::this_thread::yield();
    const std::uint32_t queue = MsgQFindByName("FileSystem");
    ASSERT_NE(queue, 0u);
    EXPECT_TRUE(fs::is_directory(root.Path() / "NAND Flash" / "apps" / "NRV"));
    // A consumer of the status messages, as the message center would be.
    const std::uint32_t consumer = MsgQCreate(300, 128);
    ASSERT_NE(consumer, 0u);
    auto subscribe = [&](std::uint32_t type, std::uint32_t messageType) {
        auto m = IPCMakeMessage<IPCSimpleDataRegistrationMessage>(type);
        m.ConsumerQueueId = consumer;
        m.SubscribedType = messageType;
        ASSERT_EQ(MsgQSend(queue, &m, sizeof m, MSGQ_WAIT_FOREVER), 0);
    };
    subscribe(MT_REGISTER_FOR_SIMPLE_DATA, MT_FILE_SYSTEM_STATUS);
    IPCTaskCommandMessage start{{{MT_TASK_START_COMMAND, 20, 0, 0, 0}}};
    ASSERT_EQ(MsgQSend(queue, &start, 20, MSGQ_WAIT_FOREVER), 0);

    EXPECT_EQ(FSCountFiles(FS_MEDIUM_APPS_FLASH, nullptr, true, "Data"), SC_SUCCESS);
    std::uint8_t buffer[128];
    FSStatusMessage status{};
    do {
        const int n = MsgQReceive(consumer, buffer, sizeof buffer, MSGQ_WAIT_FOREVER);
        ASSERT_EQ(n, int(sizeof(FSStatusMessage)));
        status = IPCMessage(buffer, std::size_t(n)).As<FSStatusMessage>();
        ASSERT_EQ(status.BasicMessage.Header.MessageType, MT_FILE_SYSTEM_STATUS);
    } while (status.Status != FS_STATUS_COUNTING_FINISHED);
    EXPECT_EQ(status.Value2, 2);
    EXPECT_EQ(status.BasicMessage.Header.SenderQueueId, queue);
    ASSERT_NE(status.Text, nullptr);
    EXPECT_STREQ(status.Text, "");

    clock.Advance(FILE_SYSTEM_TIMER_PERIOD_MS);
    const FSMediaStats stats = FSGetSystemFlashStats();
    EXPECT_EQ(stats.Valid, 1u);
    EXPECT_GT(stats.TotalBytes, 0u);

    subscribe(MT_UNREGISTER_FOR_SIMPLE_DATA, MT_FILE_SYSTEM_STATUS);
    IPCTaskCommandMessage quit{{{MT_TASK_QUIT_COMMAND, 20, 0, 0, 0}}};
    ASSERT_EQ(MsgQSend(queue, &quit, 20, MSGQ_WAIT_FOREVER), 0);
    FileSystemServiceWaitForExit();
    // A task still starting during the quit may ask after the service ended:
    // it gets no figures, at once.
    auto asked = std::make_shared<std::atomic<int>>(-1);
    std::thread late([asked] { *asked = int(FSGetSystemFlashStats().Valid); });
    const bool answered = testsupport::WaitFor([&] { return asked->load() != -1; }, std::chrono::seconds(5));
    if (answered)
        late.join();
    else
        late.detach();
    EXPECT_TRUE(answered) << "a reader after the end waits for a service that is gone";
    EXPECT_EQ(asked->load(), 0);
    MsgQDelete(consumer);
    TimerServiceExit();
    TimerServiceSetClock(nullptr);
    SyncComponent::ResetSyncFlag(CompMaskLow(COMP_FILE_SYSTEM_SERVICE),
                                 CompMaskHigh(COMP_FILE_SYSTEM_SERVICE), SYNC_FLAG_ENABLED);
    SyncComponent::ResetSyncFlag(CompMaskLow(COMP_FILE_SYSTEM_SERVICE),
                                 CompMaskHigh(COMP_FILE_SYSTEM_SERVICE), SYNC_FLAG_INITIALIZED);
    SyncComponent::ResetSyncFlag(CompMaskLow(COMP_FILE_SYSTEM_SERVICE),
                                 CompMaskHigh(COMP_FILE_SYSTEM_SERVICE), SYNC_FLAG_RUNNING);
}

std::map<std::string, std::string> FilesBelow(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    if (!fs::exists(folder))
        return files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), folder).generic_string()] = ReadFileBytes(entry.path());
    return files;
}

// The user interface opens a session, and its copy reaches the service
// after the unload: the copy begins at once. The user interface's start
// for the unload it was told of comes behind it. That start must not run
// the copy's steps a second time: the second run would end the transfer and
// the session at its end, the data would be loaded again under the first,
// and its next step would abort as if the card had gone. Nothing but the
// sender's stop ends the session.
TEST_F(FileSystemServiceTest, ALateStartRunsTheCopyOnceAndTheSessionLastsUntilItsSenderStopsIt)
{
    MakeTree(Card() / "Set");
    WriteFileBytes(Apps() / "NRV" / "old.bin", "old");
    DrivenService& s = *m_service;
    s.Handle(ExtMedia(3));
    s.Handle(Availability(ADAS_DATA_LOADED));
    s.Handle(Plain(FILE_SYSTEM_START_SESSION));
    s.Handle(Availability(ADAS_NO_DATA_LOADED, ADNLRC_FORCED_UNLOAD));
    SysMgrRequests();
    s.statuses.clear();

    struct Case {
        const char* what;
        std::uint16_t options;
    };
    for (const Case& c : {Case{"onto the folder", 1}, Case{"replacing it", 1 | FS_COPY_STAGED}}) {
        SCOPED_TRACE(c.what);
        s.Handle(CopyFiles(FS_MEDIUM_CARD, FS_MEDIUM_APPS_FLASH, "Set", "NRV", c.options));
        s.Handle(Plain(FILE_SYSTEM_START_TRANSFER));
        s.Pump();
        EXPECT_EQ(s.Codes(), (std::vector<std::int32_t>{1, 2, 2, 2, 2, 4}));
        EXPECT_EQ(ReadFileBytes(Apps() / "NRV" / "sub" / "c.txt"), std::string(15000, 'c'));
        // Still unloaded, still held: no reload asked for.
        for (const auto& request : SysMgrRequests())
            EXPECT_NE(request, std::make_pair(MT_SYS_MGR_FORCE_UNLOAD, 0u));
        EXPECT_NE(SyncComponent::GetSyncFlag(SYNC_FLAG_WAIT_FOR_SHUTDOWN) & COMP_FILE_SYSTEM_SERVICE, 0u);
        s.statuses.clear();
    }
    // A start with nothing to do says so and keeps the session too.
    s.Handle(Plain(FILE_SYSTEM_START_TRANSFER));
    EXPECT_EQ(s.Codes(), (std::vector<std::int32_t>{FS_STATUS_NO_TRANSFER}));
    EXPECT_TRUE(SysMgrRequests().empty());
    EXPECT_FALSE(fs::exists(Apps() / "NRV" / "old.bin")) << "the staged copy replaced the folder";
    s.Handle(Plain(FILE_SYSTEM_STOP_TRANSFER));
    const auto requests = SysMgrRequests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back(), std::make_pair(MT_SYS_MGR_FORCE_UNLOAD, 0u));
    EXPECT_EQ(SyncComponent::GetSyncFlag(SYNC_FLAG_WAIT_FOR_SHUTDOWN) & COMP_FILE_SYSTEM_SERVICE, 0u);
}

// A staged replacement cut short after each of its file-system calls, as a
// power loss would: whatever the service was doing, the next start finds
// the folder as it was before or as the whole copy made it, byte for byte,
// and says in its log which. Without a cut the count of calls runs out and
// the folder is the new one. For an import onto the application flash and a
// backup onto the card (whose replacement the start resolves once the card
// is there).
TEST_F(FileSystemServiceTest, AReplacementCutAfterAnyCallIsCompletedOrRolledBackAtTheNextStart)
{
    struct Case {
        const char* what;
        std::int32_t from, to;
        const char *source, *destination;
    };
    const Case cases[] = {
        {"import", FS_MEDIUM_CARD, FS_MEDIUM_APPS_FLASH, "KX2_7700\\Set\\NRV", "NRV"},
        {"backup", FS_MEDIUM_APPS_FLASH, FS_MEDIUM_CARD, "NRV", "KX2_7700\\Set\\NRV"},
    };
    for (const Case& c : cases) {
        const fs::path sourceRoot = c.from == FS_MEDIUM_CARD ? Card() : Apps();
        const fs::path destinationRoot = c.to == FS_MEDIUM_CARD ? Card() : Apps();
        const auto below = [](const fs::path& root, std::string devicePath) {
            std::replace(devicePath.begin(), devicePath.end(), '\\', '/');
            return root / devicePath;
        };
        const fs::path source = below(sourceRoot, c.source);
        const fs::path destination = below(destinationRoot, c.destination);
        bool cutSomewhere = true;
        int rolledBack = 0, completed = 0;
        for (int cutAt = 1; cutSomewhere; ++cutAt) {
            SCOPED_TRACE(testing::Message() << c.what << ", cut after call " << cutAt);
            fs::remove_all(Apps());
            fs::remove_all(Card());
            fs::create_directories(Card());
            MakeTree(source);
            WriteFileBytes(source / "setup.fds", "the set's setup");
            WriteFileBytes(destination / "setup.fds", "the old setup");
            WriteFileBytes(destination / "Logs" / "old.bin", std::string(5000, 'o'));
            const auto before = FilesBelow(destination);
            const auto after = FilesBelow(source);
            FileSystemService::Log().Clear();

            int calls = 0;
            std::string cutCall;
            FSStagedTransfer::SetFaultHook([&](const char* call) {
                if (++calls != cutAt)
                    return false;
                cutCall = call;
                return true;
            });
            {
                DrivenService s;
                s.space = m_service->space;
                s.FinishInitialization();
                s.Handle(ExtMedia(3));
                s.Handle(Plain(FILE_SYSTEM_START_SESSION));
                s.Handle(CopyFiles(c.from, c.to, c.source, c.destination, 1 | FS_COPY_STAGED));
                s.Pump();
                cutSomewhere = !cutCall.empty();
                if (!cutSomewhere) {
                    EXPECT_EQ(s.Codes().back(), FS_STATUS_TRANSFER_FINISHED);
                }
            }
            FSStagedTransfer::SetFaultHook({});
            SCOPED_TRACE(cutCall);

            // The next start; a card's replacement waits for the card.
            {
                DrivenService s;
                s.space = m_service->space;
                s.FinishInitialization();
                if (c.to == FS_MEDIUM_CARD) {
                    if (cutSomewhere && cutCall != "drop the marker") {
                        EXPECT_TRUE(fs::exists(m_root.Path() / "NAND Flash" / "sys" / "TransferMarker.txt"));
                    }
                    s.Handle(ExtMedia(3));
                }
            }
            const std::string log = HistoryText(FileSystemService::Log());
            const auto now = FilesBelow(destination);
            if (!cutSomewhere || cutCall == "drop the marker") {
                EXPECT_TRUE(now == after);
            } else if (log.find("rolled back") != std::string::npos) {
                ++rolledBack;
                EXPECT_TRUE(now == before);
                EXPECT_EQ(log.find("completed"), std::string::npos);
            } else {
                ++completed;
                EXPECT_NE(log.find("Unfinished transfer to " + std::string(c.to == FS_MEDIUM_CARD ? "\\Hard Disk" : "\\NAND Flash\\apps") + "\\" + c.destination + " completed"), std::string::npos) << log;
                EXPECT_TRUE(now == after);
            }
            EXPECT_FALSE(fs::exists(destination.string() + ".new"));
            EXPECT_FALSE(fs::exists(destination.string() + ".old"));
            EXPECT_FALSE(fs::exists(m_root.Path() / "NAND Flash" / "sys" / "TransferMarker.txt"));
            ASSERT_LT(cutAt, 200) << "the replacement never ran out of calls";
        }
        // Cut while copying it rolls back, once the swap is marked it completes.
        EXPECT_GE(rolledBack, 5) << c.what;
        EXPECT_GE(completed, 4) << c.what;
    }
}

// The card pulled in the middle of an import: the display's folder is the one
// it had, and nothing of the copy is left beside it.
TEST_F(FileSystemServiceTest, ACardPulledDuringAReplacementLeavesTheOldFolder)
{
    MakeTree(Card() / "Set");
    WriteFileBytes(Apps() / "NRV" / "setup.fds", "the old setup");
    const auto before = FilesBelow(Apps() / "NRV");
    DrivenService& s = *m_service;
    s.Handle(ExtMedia(3));
    s.Handle(Plain(FILE_SYSTEM_START_SESSION));
    s.Handle(CopyFiles(FS_MEDIUM_CARD, FS_MEDIUM_APPS_FLASH, "Set", "NRV", 1 | FS_COPY_STAGED));
    ASSERT_TRUE(s.Step());
    ASSERT_TRUE(s.Step());
    fs::remove_all(Card());
    s.Handle(ExtMedia(0));
    s.Pump();
    const auto codes = s.Codes();
    EXPECT_NE(std::find(codes.begin(), codes.end(), FS_STATUS_TRANSFER_ABORTED), codes.end());
    EXPECT_EQ(std::find(codes.begin(), codes.end(), FS_STATUS_TRANSFER_FINISHED), codes.end());
    EXPECT_TRUE(FilesBelow(Apps() / "NRV") == before);
    EXPECT_FALSE(fs::exists(Apps() / "NRV.new"));
    EXPECT_FALSE(fs::exists(m_root.Path() / "NAND Flash" / "sys" / "TransferMarker.txt"));
}

} // namespace
