#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <cstdio>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "Board/Board.hpp"
#include "FileSystem/FSFiles.hpp"
#include "MfgInfo/MfgInfo.hpp"
#include "FileSystem/FSPaths.hpp"
#include "FileSystem/SettingsFile.hpp"
#include "FileSystemService/FileSystemService.hpp"
#include "IPC/AppsDataAvailability.hpp"
#include "IPC/IPCIds.hpp"
#include "IPC/IPCMessage.hpp"
#include "IPC/SyncComponent.hpp"
#include "ISOTaskData/ImportErrorList.hpp"
#include "SetupFixture.hpp"
#include "TestSupport/SteppedFileSystemService.hpp"
#include "TestSupport/TempDir.hpp"
#include "FieldTestSupport.hpp"

namespace uiapp_test {
namespace {

using uisupport_test::NumberChange;

// The data manager with the file-system service, the task data task and the
// documentation task played by the test: each answer is what that task
// sends, each command is read back from its queue.
class DataManager : public SetupApp {
protected:
    void SetUp() override
    {
        SetupApp::SetUp();
        fileSystem = NamedQueue("FileSystem");
        taskDataQueue = NamedQueue("ISOTaskDataQ");
        Drain(fileSystem);
        Drain(taskDataQueue);
        FSSetDataRoot(root.Str());
        char usb[kFSMaxPath];
        ASSERT_GE(FSGetMediaRootPath(2, usb, sizeof usb, false), 0);
        transferRoot = std::string(usb) + "\\KX2_7700";
        // The card is in.
        std::filesystem::create_directories(FSHostPath(usb));
        ASSERT_TRUE(FSCreateDirectoryTree(transferRoot.c_str(), false));
    }
    KXDataManagerCoordinator& Data() { return Main().GetDataManagerCoordinator(); }
    // The operator's choices, as the pages take them.
    void Choose(std::uint32_t selection) { Route(NumberChange(KXDataManagement::kChoiceList, selection)); }
    void BackupName(const std::string& name) { Data().GetBackupPage().GetNameList().AddOrSelectItem(name); }
    void ImportName(const std::string& name)
    {
        UIListField& list = Data().GetImportPage().GetBackupList();
        list.SetItems({name});
        list.SetSelectedIndex(0);
    }
    // Next on the page of the choice, and yes to its overwrite question.
    void StartConfirmed(bool import)
    {
        if (import) {
            Data().GetImportPage().NextEvent();
            Pump();
            PageEvent(UI_PAGE_ACCEPT, "KXImportOverwriteExistingDataPopup");
        } else {
            Data().GetBackupPage().NextEvent();
            Pump();
            PageEvent(UI_PAGE_ACCEPT, "KXBackupOverwriteExistingDataPopup");
        }
    }
    void Answer(std::uint32_t type, std::uint32_t length, std::uint32_t word0, std::uint32_t word1 = 0)
    {
        Bytes m(length, 0);
        std::memcpy(m.data(), &type, 4);
        std::memcpy(m.data() + 4, &length, 4);
        std::memcpy(m.data() + 20, &word0, 4);
        if (length >= 28)
            std::memcpy(m.data() + 24, &word1, 4);
        Main().ProcessMessage(IPCMessage(m.data(), m.size()));
        Pump();
    }
    void Report(std::uint32_t report, std::uint32_t value = 0) { Answer(0x02040033, 40, report, value); }
    void TaskData(std::uint32_t answer) { Answer(0x020100B8, 24, answer); }
    void Reports(std::uint32_t answer, std::uint32_t value = 0) { Answer(0x020100BB, 28, answer, value); }
    void Media(std::uint32_t state) { Answer(0x02040027, 64, state); }

    // The commands sent since the last look: file system by number, the
    // other tasks by their command word.
    std::vector<std::int32_t> FileSystemCommands()
    {
        std::vector<std::int32_t> commands;
        for (const Bytes& m : Drain(fileSystem)) {
            EXPECT_EQ(WordAt(m, 0), 0x02040032u);
            lastFileSystem[WordAt(m, 20)] = m;
            commands.push_back(static_cast<std::int32_t>(WordAt(m, 20)));
        }
        return commands;
    }
    static std::vector<std::uint32_t> Commands(std::uint32_t queue, std::uint32_t type)
    {
        std::vector<std::uint32_t> commands;
        for (const Bytes& m : Drain(queue)) {
            EXPECT_EQ(WordAt(m, 0), type);
            commands.push_back(WordAt(m, 20));
        }
        return commands;
    }
    std::vector<std::uint32_t> TaskDataCommands() { return Commands(taskDataQueue, 0x020100B8); }
    std::vector<std::uint32_t> DocumentationCommands() { return Commands(documentation, 0x020100BB); }
    static std::string TextAt(const Bytes& m, std::size_t offset)
    {
        const char* text = static_cast<const char*>(PointerAt(m, offset));
        return text != nullptr ? text : "(none)";
    }
    void MakeFile(const std::string& devicePath)
    {
        const std::size_t slash = devicePath.rfind('\\');
        ASSERT_TRUE(FSCreateDirectoryTree(devicePath.substr(0, slash).c_str(), false));
        FILE* f = std::fopen(FSHostPath(devicePath).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
    }

    testsupport::TempDir root{"kxdatamanager"};
    std::string transferRoot;
    std::uint32_t fileSystem = 0;
    std::uint32_t taskDataQueue = 0;
    std::map<std::uint32_t, Bytes> lastFileSystem;
};

using V = std::vector<std::int32_t>;
using U = std::vector<std::uint32_t>;

TEST_F(DataManager, ABackupWritesReportsAndTaskDataThenCopiesTheAppsFolderAndEndsWithItsPopup)
{
    Data().StartDataManagement();
    BackupName("Field1");
    Data().StartTransfer();
    EXPECT_EQ(FileSystemCommands(), V{0});
    EXPECT_EQ(WordAt(lastFileSystem[0], 4), 52u);
    EXPECT_TRUE(Data().IsTransferInProgress());
    EXPECT_EQ(Visible(), Page("KXFileAccess"));
    EXPECT_EQ(Data().GetFileAccessPage().GetState(), 7u);
    EXPECT_EQ(DocumentationCommands(), U{0});

    // Nothing to start yet: a start would end the session.
    Report(0);
    EXPECT_EQ(FileSystemCommands(), V{});

    // Ten reports: 9 % each, 95 when all are done.
    Reports(1, 10);
    EXPECT_EQ(DocumentationCommands(), U{2});
    for (std::uint32_t done = 1; done <= 10; ++done) {
        Reports(done == 1 ? 3 : 5, done);
        EXPECT_EQ(Data().GetProgressPercent(), std::min(9 * done, 95u)) << done;
        EXPECT_EQ(DocumentationCommands(), U{4});
    }
    Reports(6, 10);
    EXPECT_EQ(Data().GetProgressPercent(), 95u);
    EXPECT_EQ(Data().GetFileAccessPage().GetState(), 0u);
    EXPECT_EQ(FileSystemCommands(), V{7});
    const Bytes& count = lastFileSystem[7];
    EXPECT_EQ(WordAt(count, 24), 0u);        // the display's applications data
    EXPECT_EQ(count[40], 1);                 // below it
    EXPECT_EQ(TextAt(count, 48), "(none)");  // the whole folder

    Report(18);
    EXPECT_EQ(TaskDataCommands(), U{5});
    TaskData(0);
    EXPECT_EQ(Data().GetFileAccessPage().GetState(), 2u);
    EXPECT_EQ(FileSystemCommands(), V{4});
    const Bytes& copy = lastFileSystem[4];
    EXPECT_EQ(WordAt(copy, 24), 0u);
    EXPECT_EQ(WordAt(copy, 28), 2u);
    EXPECT_EQ(copy[40], 1);
    EXPECT_EQ(copy[42], 1);
    EXPECT_EQ(TextAt(copy, 48), "(none)");
    EXPECT_EQ(TextAt(copy, 56), "KX2_7700\\Field1");

    Report(2, 100);
    EXPECT_EQ(Data().GetProgressPercent(), 100u);  // the bar itself stops at 95
    Report(4);
    EXPECT_EQ(DocumentationCommands(), U{7});
    Reports(8);
    EXPECT_EQ(FileSystemCommands(), V{14});
    EXPECT_FALSE(Data().IsTransferInProgress());
    EXPECT_EQ(Data().GetTransferStep(), 4u);
    Report(21);
    EXPECT_EQ(Visible(), Page("TransferCompletePopup"));
    EXPECT_EQ(Data().GetTransferStep(), 0u);
}

// The progress popup shows the text of the step it is in; a step without a
// text of its own shows the copying text, which stays while the steps that
// follow have none either.
TEST_F(DataManager, TheProgressPopupShowsTheTextOfEachStepThatHasOne)
{
    namespace pool = kx3::cormira;
    using Shown = std::vector<std::pair<std::uint16_t, bool>>;
    std::size_t from = sent.size();
    // The popup's four steps only: the left region's icons follow the
    // transfer too.
    const auto shown = [&] {
        Shown changes;
        for (; from < sent.size(); ++from) {
            if (sent[from].size() < 4 || sent[from][0] != 0xA0)
                continue;
            const std::uint16_t id = std::uint16_t(sent[from][1] | sent[from][2] << 8);
            if (id == 5882 || id == 5884 || id == 7538 || id == 7668)
                changes.emplace_back(id, sent[from][3] != 0);
        }
        return changes;
    };
    // What the popup hides and shows for a text, in the order it sends them:
    // the texts lie over each other, so the others go before the text shows.
    const auto only = [](std::uint16_t text) {
        const std::vector<std::uint16_t> order =
            text == pool::PreparingStep.id ? std::vector<std::uint16_t>{5882, 5884, 7538, 7668}
            : text == pool::CopyingStep.id ? std::vector<std::uint16_t>{5884, 5882, 7668, 7538}
            : text == pool::ReportsStep.id ? std::vector<std::uint16_t>{7668, 5884, 7538, 5882}
                                           : std::vector<std::uint16_t>{7538, 5882, 5884, 7668};
        Shown changes;
        for (std::uint16_t step : order)
            if (step != text)
                changes.emplace_back(step, false);
        changes.emplace_back(text, true);
        return changes;
    };
    BackupName("Field1");
    MakeFile(transferRoot + "\\Field1\\NRV\\setup.fds");
    StartConfirmed(false);
    ASSERT_TRUE(Data().GetBackupPage().IsOverwriteAccepted());
    Pump();
    EXPECT_EQ(shown(), only(pool::ReportsStep.id));
    Reports(1, 0);
    Reports(6, 0);
    EXPECT_EQ(shown(), only(pool::PreparingStep.id));
    Report(18);
    TaskData(0);  // the copy that replaces the old backup as a whole
    EXPECT_EQ(shown(), only(pool::CopyingStep.id));
    Report(2, 50);
    EXPECT_EQ(shown(), Shown{});
    Report(4);
    EXPECT_EQ(shown(), Shown{});
}

// The program's file-system service on the test's data root, its steps run
// by the test: its reports go to the coordinator as the service publishes
// them, and the system manager's reload after the session is played by the
// test, as are the task data and documentation tasks.
class ServiceOnTheRoot : public testsupport::SteppedFileSystemService {
public:
    ServiceOnTheRoot() : SteppedFileSystemService(1000u << 20, 2000u << 20) {}
};

class DataManagerOnTheService : public DataManager {
protected:
    static constexpr std::uint32_t kForceUnload = 0x02040029;

    void SetUp() override
    {
        DataManager::SetUp();
        GetSyncComponent();
        systemManager = NamedQueue("SystemManagerQ", 128);
        Drain(systemManager);
        service.FinishInitialization();
        auto card = IPCMakeMessage<IPCUInt32Message>(MT_SYS_MGR_EXTMEDIA_STATUS);
        card.Value = 3;
        service.Take(card);
        Media(3);
    }
    void TearDown() override
    {
        Drain(systemManager);
        DataManager::TearDown();
    }
    // Runs the service, the scripted tasks and the coordinator until none
    // has anything left to do; what the service reported, in order.
    std::vector<std::int32_t> Run()
    {
        std::vector<std::int32_t> reported;
        for (int rounds = 0; rounds < 10000; ++rounds) {
            bool busy = false;
            for (const Bytes& command : Drain(fileSystem)) {
                busy = true;
                service.Take(command);
            }
            // The system manager unloads the applications data for a
            // session at once and loads them again at its end, which takes
            // longer than any of the other tasks' answers.
            for (const Bytes& request : Drain(systemManager)) {
                if (WordAt(request, 0) != kForceUnload)
                    continue;
                busy = true;
                if ((WordAt(request, 20) & 0xFF) == 0) {
                    // Lifted before the unload came: nothing to load again.
                    if (unloadPending)
                        unloadPending = false;
                    else
                        ++reloads;
                    continue;
                }
                unloadPending = true;
                unloadIn = unloadAfterRounds;
            }
            if (unloadPending && unloadIn-- <= 0) {
                unloadPending = false;
                auto state = IPCMakeMessage<IPCAppsDataAvailabilityMessage>(MT_SYS_MGR_APPSDATA_AVAILABILITY);
                state.State = ADAS_NO_DATA_LOADED;
                for (int i = 0; i < unloadReports; ++i)
                    service.Take(state);
            }
            busy = busy || unloadPending;
            while (!service.reports.empty()) {
                busy = true;
                const Bytes report = std::move(service.reports.front());
                service.reports.pop_front();
                reported.push_back(static_cast<std::int32_t>(WordAt(report, 20)));
                Main().ProcessMessage(IPCMessage(report.data(), report.size()));
                Pump();
                if (afterReport)
                    afterReport(reported.back());
            }
            if (service.Step())
                continue;
            if (busy)
                continue;
            // Only once the service is idle: the other tasks' answers; the
            // documentation task writes its reports one per command.
            for (std::uint32_t command : DocumentationCommands()) {
                busy = true;
                if (command == 0) {
                    reportsDone = 0;
                    Reports(1, reportsToWrite);
                } else if ((command == 2 || command == 4) && reportsDone < reportsToWrite) {
                    ++reportsDone;
                    Reports(reportsDone == 1 ? 3 : 5, reportsDone);
                } else if (command == 2 || command == 4) {
                    Reports(6, reportsToWrite);
                } else if (command == 7) {
                    Reports(8);
                }
            }
            for (std::uint32_t command : TaskDataCommands()) {
                busy = true;
                taskDataCleared = taskDataCleared || command == 4;
                TaskData(command == 4 ? 2 : command == 6 ? 3 : 0);
            }
            if (!busy && !taskDataReports.empty()) {
                busy = true;
                TaskData(taskDataReports.front());
                taskDataReports.erase(taskDataReports.begin());
            }
            if (!busy && reloads > 0) {
                busy = true;
                --reloads;
                auto state = IPCMakeMessage<IPCAppsDataAvailabilityMessage>(MT_SYS_MGR_APPSDATA_AVAILABILITY);
                state.State = ADAS_DATA_LOADED;
                service.Take(state);
                // With the data loaded the task data task imports the ISO
                // file into the database it cleared: started, finished.
                if (taskDataCleared)
                    taskDataReports = importAnswers;
                taskDataCleared = false;
            }
            if (!busy)
                return reported;
        }
        ADD_FAILURE() << "the transfer never came to rest";
        return reported;
    }
    std::filesystem::path Host(const std::string& devicePath) { return FSHostPath(devicePath); }

    // The values the progress bar was given, in order, from the terminal's
    // commands sent since the index.
    std::vector<std::uint32_t> BarValues(std::size_t from = 0) const
    {
        std::vector<std::uint32_t> values;
        for (std::size_t i = from; i < sent.size(); ++i)
            if (sent[i].size() >= 8 && sent[i][0] == 0xA8 && Addresses(sent[i], KXDataManagerCoordinator::kProgressBar))
                values.push_back(WordAt(sent[i], 4));
        return values;
    }
    void WriteAppsData()
    {
        char apps[kFSMaxPath];
        ASSERT_GE(FSGetMediaRootPath(0, apps, sizeof apps, false), 0);
        for (int i = 0; i < 5; ++i)
            testsupport::WriteFileBytes(Host(std::string(apps) + "\\NRV\\f" + std::to_string(i) + ".bin"),
                                        std::string(40000, 'x'));
    }
    // Every file below the folder by its path below it, with its bytes.
    static std::map<std::string, std::string> FilesBelow(const std::filesystem::path& folder)
    {
        std::map<std::string, std::string> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
            if (entry.is_regular_file())
                files[std::filesystem::relative(entry.path(), folder).generic_string()] =
                    testsupport::ReadFileBytes(entry.path());
        return files;
    }
    static bool Has(const std::vector<std::int32_t>& reported, std::int32_t report)
    {
        return std::find(reported.begin(), reported.end(), report) != reported.end();
    }

    ServiceOnTheRoot service;
    std::uint32_t reportsToWrite = 0;
    std::uint32_t reportsDone = 0;
    std::uint32_t systemManager = 0;
    std::vector<std::uint32_t> taskDataReports;
    // The task data task's answers to the import after the reload.
    std::vector<std::uint32_t> importAnswers = {8, 1};
    bool taskDataCleared = false;
    int reloads = 0;
    // How many rounds of the others' work the unload for a session takes,
    // and how often the system manager says it is done.
    int unloadAfterRounds = 0;
    int unloadReports = 1;
    bool unloadPending = false;
    int unloadIn = 0;
    std::function<void(std::int32_t)> afterReport;
};

TEST_F(DataManagerOnTheService, ABackupCopiesTheAppsFolderOntoTheMediumAndEndsWithItsPopup)
{
    char apps[kFSMaxPath];
    ASSERT_GE(FSGetMediaRootPath(0, apps, sizeof apps, false), 0);
    const std::filesystem::path nrv = Host(std::string(apps) + "\\NRV");
    testsupport::WriteFileBytes(nrv / "setup.fds", std::string(5000, 's'));
    testsupport::WriteFileBytes(nrv / "Fields" / "North.bin", std::string(70000, 'n'));

    Data().StartDataManagement();
    BackupName("Field1");
    Data().StartTransfer();
    const std::vector<std::int32_t> reported = Run();
    ASSERT_FALSE(reported.empty());
    EXPECT_EQ(reported.front(), FS_STATUS_SESSION_READY);
    EXPECT_EQ(reported.back(), FS_STATUS_APPS_DATA_LOADED);
    EXPECT_NE(std::find(reported.begin(), reported.end(), FS_STATUS_TRANSFER_FINISHED), reported.end());
    EXPECT_EQ(Visible(), Page("TransferCompletePopup"));
    EXPECT_FALSE(Data().IsTransferInProgress());

    const std::filesystem::path saved = Host(transferRoot + "\\Field1");
    EXPECT_EQ(testsupport::ReadFileBytes(saved / "NRV" / "setup.fds"), std::string(5000, 's'));
    EXPECT_EQ(testsupport::ReadFileBytes(saved / "NRV" / "Fields" / "North.bin"), std::string(70000, 'n'));
    // The display keeps its own.
    EXPECT_EQ(testsupport::ReadFileBytes(nrv / "setup.fds"), std::string(5000, 's'));
}

TEST_F(DataManagerOnTheService, TheCardTakenOutDuringTheCopyEndsTheBackupWithItsWarning)
{
    char apps[kFSMaxPath];
    ASSERT_GE(FSGetMediaRootPath(0, apps, sizeof apps, false), 0);
    for (int i = 0; i < 5; ++i)
        testsupport::WriteFileBytes(Host(std::string(apps) + "\\NRV\\f" + std::to_string(i) + ".bin"),
                                    std::string(40000, 'x'));
    char usb[kFSMaxPath];
    ASSERT_GE(FSGetMediaRootPath(2, usb, sizeof usb, false), 0);
    afterReport = [&](std::int32_t report) {
        if (report != FS_STATUS_FILE_COPIED || !std::filesystem::exists(Host(usb)))
            return;
        std::filesystem::remove_all(Host(usb));
        auto gone = IPCMakeMessage<IPCUInt32Message>(MT_SYS_MGR_EXTMEDIA_STATUS);
        gone.Value = 0;
        service.Take(gone);
        Media(0);
    };
    BackupName("Field1");
    Data().StartTransfer();
    const std::vector<std::int32_t> reported = Run();
    EXPECT_NE(std::find(reported.begin(), reported.end(), FS_STATUS_TRANSFER_ABORTED), reported.end());
    EXPECT_EQ(std::find(reported.begin(), reported.end(), FS_STATUS_TRANSFER_FINISHED), reported.end());
    EXPECT_EQ(Visible(), Page("USBRemovedWarning"));
    EXPECT_FALSE(Data().IsTransferInProgress());
}

TEST_F(DataManagerOnTheService, AnImportWithOverwriteReplacesTheDisplaysFolderAndWithoutItAddsToIt)
{
    char apps[kFSMaxPath];
    ASSERT_GE(FSGetMediaRootPath(0, apps, sizeof apps, false), 0);
    const std::filesystem::path nrv = Host(std::string(apps) + "\\NRV");
    const std::filesystem::path found = Host(transferRoot + "\\Farm\\Spring\\NRV");
    testsupport::WriteFileBytes(found / "setup.fds", std::string(3000, 'i'));
    for (bool overwrite : {false, true}) {
        SCOPED_TRACE(overwrite);
        testsupport::WriteFileBytes(nrv / "old.bin", "kept unless overwritten");
        Choose(KXDataManagement::kImport);
        ImportName("Spring");
        if (overwrite)
            StartConfirmed(true);
        else
            Data().StartTransfer();
        const std::vector<std::int32_t> reported = Run();
        ASSERT_FALSE(reported.empty());
        EXPECT_EQ(reported.back(), FS_STATUS_APPS_DATA_LOADED);
        EXPECT_EQ(Visible(), Page("TransferCompletePopup"));
        EXPECT_EQ(testsupport::ReadFileBytes(nrv / "setup.fds"), std::string(3000, 'i'));
        EXPECT_EQ(std::filesystem::exists(nrv / "old.bin"), !overwrite);
        MaskManagerCloseAllPopupsAndWarnings();
        Pump();
    }
}

// Imports with the overwrite confirmed, one after the other, whenever the
// system manager's unload for the session comes (at once, behind the count,
// the copy or the task data's answer) and however often it reports it: each
// replaces the display's folder with the set in one session of the service
// and ends with its completion, never with a removed medium.
TEST_F(DataManagerOnTheService, ImportsInARowReplaceTheDisplaysFolderWheneverTheUnloadComes)
{
    char apps[kFSMaxPath];
    ASSERT_GE(FSGetMediaRootPath(0, apps, sizeof apps, false), 0);
    const std::filesystem::path nrv = Host(std::string(apps) + "\\NRV");
    const std::filesystem::path set = Host(transferRoot + "\\Spring\\NRV");
    testsupport::WriteFileBytes(set / "setup.fds", std::string(3000, 'i'));
    testsupport::WriteFileBytes(set / "Fields" / "North.bin", std::string(70000, 'n'));
    const std::map<std::string, std::string> expected = FilesBelow(set);
    struct Case {
        int unloadAfterRounds;
        int unloadReports;
    };
    const Case cases[] = {{0, 1}, {1, 1}, {2, 1}, {4, 1}, {8, 1}, {30, 1}, {0, 2}, {3, 2}, {9, 2}, {40, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "unload after " << c.unloadAfterRounds << " rounds, reported "
                                        << c.unloadReports << " times");
        unloadAfterRounds = c.unloadAfterRounds;
        unloadReports = c.unloadReports;
        testsupport::WriteFileBytes(nrv / "setup.fds", "the display's own");
        testsupport::WriteFileBytes(nrv / "old.bin", "replaced");
        Data().GetImportPage().RequestRefresh(true);
        Choose(KXDataManagement::kImport);
        ImportName("Spring");
        StartConfirmed(true);
        const std::vector<std::int32_t> reported = Run();
        for (std::int32_t bad :
             {FS_STATUS_TRANSFER_ABORTED, FS_STATUS_MEDIA_NOT_READY, FS_STATUS_COPY_FAILED, FS_STATUS_NO_TRANSFER})
            EXPECT_FALSE(Has(reported, bad)) << bad << " in " << testing::PrintToString(reported);
        EXPECT_EQ(Visible(), Page("TransferCompletePopup"));
        EXPECT_FALSE(Data().IsTransferInProgress());
        EXPECT_TRUE(FilesBelow(nrv) == expected);
        EXPECT_FALSE(std::filesystem::exists(nrv.string() + ".new"));
        EXPECT_FALSE(std::filesystem::exists(nrv.string() + ".old"));
        EXPECT_FALSE(std::filesystem::exists(Host(FSStagedTransfer::MarkerPath())));
        MaskManagerCloseAllPopupsAndWarnings();
        Data().ResetTransfer();
        Pump();
    }
}

// The task data the import brought are refused (answer 7 between started
// and finished): the warning names the reader's first reason and shows the
// refusal's own code, and no completion follows it; the transfer is over.
TEST_F(DataManagerOnTheService, ARefusedImportShowsItsFirstReasonAndNoCompletion)
{
    const std::filesystem::path set = Host(transferRoot + "\\Spring\\NRV");
    testsupport::WriteFileBytes(set / "setup.fds", std::string(3000, 'i'));
    AddImportError(2, 3, "Missing or invalid reference within attribute E, WorkerIdRef", 2);
    AddImportError(0, 3, "Duplicated element id", 0);
    ASSERT_TRUE(WriteImportErrorLog((root.Path() / "ISOXMLErrorLogFile.txt").c_str(), true));
    importAnswers = {8, 7, 1};
    const std::size_t from = sent.size();
    Choose(KXDataManagement::kImport);
    ImportName("Spring");
    StartConfirmed(true);
    Run();
    EXPECT_EQ(Visible(), Page("DefaultISOTaskDataCreation"));
    EXPECT_FALSE(Data().IsTransferInProgress());
    EXPECT_FALSE(Data().IsManagementOpen());
    bool reasonShown = false, codeShown = false;
    for (std::size_t i = from; i < sent.size(); ++i) {
        const std::string bytes(sent[i].begin(), sent[i].end());
        reasonShown = reasonShown || bytes.find("CCG1  Missing or invalid reference within attribute E, WorkerIdRef") !=
                                         std::string::npos;
        codeShown = codeShown ||
                    (sent[i].size() >= 8 && sent[i][0] == 0xA8 && Addresses(sent[i], 1204) && WordAt(sent[i], 4) == 7);
    }
    EXPECT_TRUE(reasonShown);
    EXPECT_TRUE(codeShown);
    // Its Ok leaves the warning for the run page, with no completion.
    MaskManagerCloseWarning("DefaultISOTaskDataCreation");
    Pump();
    EXPECT_NE(Visible(), Page("TransferCompletePopup"));
    EXPECT_NE(Visible(), Page("KXFileAccess"));
}

TEST_F(DataManagerOnTheService, TheReportsFillTheBarToNinetyFiveAndTheCopyNeverTakesItHigher)
{
    WriteAppsData();
    struct Case {
        std::uint32_t reports;
        std::vector<std::uint32_t> whileReporting;
    };
    // 95 / 10 = 9 a report; no reports leave the bar at 0 until all are done.
    // The second backup's bar starts at 0 again from the 100 the first
    // copy left.
    for (const Case& c : {Case{10, {9, 18, 27, 36, 45, 54, 63, 72, 81, 90, 95}}, Case{0, {0, 95}}}) {
        SCOPED_TRACE(c.reports);
        reportsToWrite = c.reports;
        const std::size_t from = sent.size();
        BackupName("Field" + std::to_string(c.reports));
        Data().StartTransfer();
        const std::vector<std::int32_t> reported = Run();
        EXPECT_TRUE(Has(reported, FS_STATUS_TRANSFER_FINISHED));
        EXPECT_EQ(Visible(), Page("TransferCompletePopup"));

        const std::vector<std::uint32_t> bar = BarValues(from);
        ASSERT_GE(bar.size(), c.whileReporting.size());
        EXPECT_EQ(std::vector<std::uint32_t>(bar.begin(), bar.begin() + c.whileReporting.size()), c.whileReporting);
        // The copy's own percentages follow, the last of them 100, shown as 95.
        EXPECT_LE(*std::max_element(bar.begin(), bar.end()), 95u);
        EXPECT_EQ(bar.back(), 95u);
        EXPECT_EQ(Data().GetProgressPercent(), 100u);
        Data().ResetTransfer();
        Run();
    }
}

TEST_F(DataManagerOnTheService, ARecordingThatStartsDuringTheCopyStopsTheSessionWithinHalfASecond)
{
    WriteAppsData();
    bool started = false;
    afterReport = [&](std::int32_t report) {
        if (report != FS_STATUS_FILE_COPIED || started)
            return;
        started = true;
        Main().GetGuidanceCoordinator().SetCurveRecordingActive(true);
        Advance(KXDataManagerCoordinator::kTimerPeriodMs);
        EXPECT_EQ(Visible(), Page("KXCardInUse"));
        EXPECT_FALSE(Data().IsTransferInProgress());
        EXPECT_FALSE(Data().IsManagementOpen());
    };
    Data().StartDataManagement();
    BackupName("Field1");
    Data().StartTransfer();
    const std::vector<std::int32_t> reported = Run();
    ASSERT_TRUE(started);
    // The stop ends the service's session and hands the applications data
    // back; their reload is no completed transfer.
    EXPECT_FALSE(Has(reported, FS_STATUS_TRANSFER_FINISHED));
    ASSERT_FALSE(reported.empty());
    EXPECT_EQ(reported.back(), FS_STATUS_APPS_DATA_LOADED);
    EXPECT_EQ(Visible(), Page("KXCardInUse"));
    EXPECT_NE(Visible(), Page("TransferCompletePopup"));
}

// The service remembers a transfer cancelled while a shut-down held it, and
// says so when the next power-up loads the applications data.
TEST_F(DataManagerOnTheService, AnErrorOfThePowerUpBeforeShowsWithoutATransferAndReloadsShowNoCompletion)
{
    WriteAppsData();
    // The settings file every data root ships with, where the service
    // keeps its marks.
    ASSERT_TRUE(ScopedSettingsFile(
        SDCreateSharedData(FS_MEDIUM_SYS_FLASH, FS_PATH_VERSIONED, "KX3Applications", "GlobalSettings.sdm", 1)));
    bool cancelled = false;
    afterReport = [&](std::int32_t report) {
        if (report != FS_STATUS_FILE_COPIED || cancelled)
            return;
        cancelled = true;
        // The shut-down begins as the operator cancels the transfer.
        service.Take(IPCMakeMessage<IPCUInt32Message>(MT_SYS_MGR_SHUTDOWN_PENDING));
        Data().GetFileAccessPage().CancelEvent();
    };
    Data().StartDataManagement();
    BackupName("Field1");
    Data().StartTransfer();
    const std::vector<std::int32_t> reported = Run();
    ASSERT_TRUE(cancelled);
    EXPECT_TRUE(Has(reported, FS_STATUS_TRANSFER_SUSPENDED));
    EXPECT_TRUE(Has(reported, FS_STATUS_TRANSFER_CANCELLED));
    // The cancel ended the session; the reload after it found step 0.
    ASSERT_FALSE(reported.empty());
    EXPECT_EQ(reported.back(), FS_STATUS_APPS_DATA_LOADED);
    EXPECT_FALSE(Has(reported, FS_STATUS_CANCELLED_WHILE_SUSPENDED));
    EXPECT_NE(Visible(), Page("TransferCompletePopup"));
    EXPECT_FALSE(Data().IsTransferInProgress());
    MaskManagerCloseAllPopupsAndWarnings();
    Pump();

    // The next power-up: the service started again, the data loaded by the
    // system manager, no transfer anywhere.
    service.StartService();
    auto loaded = IPCMakeMessage<IPCAppsDataAvailabilityMessage>(MT_SYS_MGR_APPSDATA_AVAILABILITY);
    loaded.State = ADAS_DATA_LOADED;
    service.reports.clear();
    service.Take(loaded);
    std::vector<std::int32_t> atPowerUp;
    for (const Bytes& report : service.reports) {
        atPowerUp.push_back(static_cast<std::int32_t>(WordAt(report, 20)));
        Main().ProcessMessage(IPCMessage(report.data(), report.size()));
        Pump();
    }
    EXPECT_EQ(atPowerUp, (std::vector<std::int32_t>{FS_STATUS_CANCELLED_WHILE_SUSPENDED, FS_STATUS_APPS_DATA_LOADED}));
    EXPECT_EQ(Visible(), Page("ErrorOnPowerupWarning"));
    EXPECT_NE(Visible(), Page("TransferCompletePopup"));
}

TEST_F(DataManager, WithoutReportsTheBarKeepsZeroUntilTheEnd)
{
    BackupName("Field1");
    Data().StartTransfer();
    Reports(1, 0);
    Reports(3, 1);
    EXPECT_EQ(Data().GetProgressPercent(), 0u);
    Reports(6, 0);
    EXPECT_EQ(Data().GetProgressPercent(), 95u);
}

// With the overwrite confirmed the copy replaces the display's folder as a
// whole (staged beside it), and the task data are cleared only once the
// copied files are in place, while the applications data are still unloaded;
// the end of the session then loads them, and the import is complete once
// its task data are. Without it the files are copied onto the display's.
TEST_F(DataManager, AnImportCountsTheFolderFoundOnTheMediumAndReplacesTheDisplaysFolderOnlyWhenConfirmed)
{
    MakeFile(transferRoot + "\\Farm\\Spring\\NRV\\setup.fds");
    struct Case {
        bool overwrite;
        std::uint16_t copyOptions;
        U taskDataAfterCopy;
    };
    for (const Case& c : {Case{true, 0x0101, U{4}}, Case{false, 0x0001, U{}}}) {
        SCOPED_TRACE(c.overwrite);
        // Each visit of the page starts without the consent of the last.
        Data().GetImportPage().RequestRefresh(true);
        Choose(KXDataManagement::kImport);
        ImportName("Spring");
        if (c.overwrite)
            StartConfirmed(true);
        else
            Data().StartTransfer();
        EXPECT_EQ(FileSystemCommands(), (V{0, 7}));
        EXPECT_EQ(WordAt(lastFileSystem[7], 24), 2u);
        EXPECT_EQ(TextAt(lastFileSystem[7], 48), "KX2_7700\\Farm\\Spring\\NRV");
        EXPECT_TRUE(DocumentationCommands().empty());
        Report(18);
        EXPECT_EQ(TaskDataCommands(), U{}) << "nothing is cleared before the files are in place";
        EXPECT_EQ(FileSystemCommands(), V{4});
        const Bytes& copy = lastFileSystem[4];
        EXPECT_EQ(WordAt(copy, 24), 2u);
        EXPECT_EQ(WordAt(copy, 28), 0u);
        EXPECT_EQ(copy[42] | copy[43] << 8, c.copyOptions);
        EXPECT_EQ(TextAt(copy, 48), "KX2_7700\\Farm\\Spring\\NRV");
        EXPECT_EQ(TextAt(copy, 56), "NRV");
        Report(4);
        EXPECT_EQ(TaskDataCommands(), c.taskDataAfterCopy);
        if (c.overwrite) {
            EXPECT_TRUE(DocumentationCommands().empty());
            TaskData(2);
        }
        EXPECT_EQ(DocumentationCommands(), U{7});
        Reports(8);
        EXPECT_EQ(Data().GetTransferStep(), 4u);
        // The session ends: the applications data are loaded again.
        EXPECT_EQ(FileSystemCommands(), V{14});
        EXPECT_TRUE(Data().IsTransferInProgress());  // until the task data are imported
        Report(21);
        EXPECT_EQ(Visible() == Page("TransferCompletePopup"), !c.overwrite);
        if (c.overwrite) {
            TaskData(8);
            TaskData(1);
            EXPECT_EQ(Visible(), Page("TransferCompletePopup"));
            EXPECT_FALSE(Data().IsTransferInProgress());
        }
        Data().ResetTransfer();
        FileSystemCommands();
    }
}

// The task data task's answers move a transfer on only when that transfer
// asked for them: one after a transfer has ended (or for another sender, or
// for another command) deletes and copies nothing.
TEST_F(DataManager, TaskDataAnswersNoTransferAskedForMoveNothing)
{
    struct Case {
        const char* what;
        std::function<void()> before;
    };
    const Case cases[] = {
        {"no transfer", [] {}},
        {"an import counting",
         [&] {
             Choose(KXDataManagement::kImport);
             ImportName("Spring");
             StartConfirmed(true);
         }},
        {"a backup writing its task data file",
         [&] {
             Choose(KXDataManagement::kBackup);
             BackupName("Field1");
             Data().StartTransfer();
             Reports(6, 0);
             Report(18);
         }},
    };
    MakeFile(transferRoot + "\\Spring\\NRV\\setup.fds");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.before();
        const std::uint32_t step = Data().GetTransferStep();
        FileSystemCommands();
        // 0 only counts for the backup that asked for its file.
        for (std::uint32_t answer : {2u, 3u})
            TaskData(answer);
        EXPECT_EQ(FileSystemCommands(), V{});
        EXPECT_EQ(Data().GetTransferStep(), step);
        if (std::string(c.what) != "a backup writing its task data file") {
            TaskData(0);
            EXPECT_EQ(FileSystemCommands(), V{});
        }
        Data().ResetTransfer();
        FileSystemCommands();
    }
    // After a backup has ended, its answer comes too late.
    Choose(KXDataManagement::kBackup);
    BackupName("Field1");
    Data().StartTransfer();
    Reports(6, 0);
    Report(18);
    Data().ResetTransfer();
    FileSystemCommands();
    TaskData(0);
    TaskData(3);
    EXPECT_EQ(FileSystemCommands(), V{});
}

// A TASKDATA.XML that could not be written must not be copied as a backup.
TEST_F(DataManager, AFailedTaskDataExportShowsTheBackupWarningAndCopiesNothing)
{
    Data().StartDataManagement();
    BackupName("Field1");
    Data().StartTransfer();
    FileSystemCommands();
    TaskData(9);
    EXPECT_EQ(Visible(), Page("CannotBackupFileWarning"));
    EXPECT_TRUE(FileSystemCommands().empty());
}

TEST_F(DataManager, TheMediumRemovedDuringTheCopyEndsTheTransferWithAWarning)
{
    Media(3);
    BackupName("Field1");
    Data().StartTransfer();
    Reports(6, 0);
    Report(18);
    TaskData(0);
    Media(0);
    EXPECT_EQ(Visible(), Page("USBRemovedWarning"));
    EXPECT_FALSE(Data().IsTransferInProgress());
    // Acknowledging it brings the run page back and ends everything.
    const std::uint16_t warning = Page("USBRemovedWarning");
    Route({117, std::uint8_t(warning), std::uint8_t(warning >> 8), 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    EXPECT_NE(Visible(), Page("USBRemovedWarning"));
    EXPECT_EQ(Data().GetTransferStep(), 0u);
}

TEST_F(DataManager, ReportSixShowsAtAnyTimeAndTwentyOneOnlyWhileFinishing)
{
    Report(6);
    EXPECT_EQ(Visible(), Page("ErrorOnPowerupWarning"));
    MaskManagerCloseAllPopupsAndWarnings();
    Report(21);
    EXPECT_NE(Visible(), Page("TransferCompletePopup"));

    Media(3);
    BackupName("Field1");
    Data().StartTransfer();
    Report(21);  // in the report step
    EXPECT_EQ(Visible(), Page("KXFileAccess"));
    // Media not ready with the card in: the applications data were in use.
    Report(9);
    EXPECT_EQ(Visible(), Page("FileTransferErrorWarning"));
    // A report nobody handles is taken for a lost medium.
    Report(16);
    EXPECT_EQ(Visible(), Page("USBRemovedWarning"));
    EXPECT_EQ(Count("KXDataManagerCoordinator::HandleFileSystemUpdate - default case 16"), 1u);
}

TEST_F(DataManager, ARecordingThatStartsDuringATransferStopsItWithinHalfASecond)
{
    Data().StartDataManagement();
    BackupName("Field1");
    Data().StartTransfer();
    FileSystemCommands();
    Data().SetRecordingInProgress(true);
    Advance(500);
    EXPECT_EQ(Visible(), Page("KXCardInUse"));
    EXPECT_FALSE(Data().IsTransferInProgress());
    EXPECT_FALSE(Data().IsManagementOpen());
    EXPECT_EQ(FileSystemCommands(), V{14});
}

TEST_F(DataManager, TheTransferFoldersAreThoseHoldingASetupOrTaskDataFileListedOnce)
{
    MakeFile(transferRoot + "\\Both\\NRV\\SETUP.FDS");
    MakeFile(transferRoot + "\\Both\\NRV\\TASKDATA.XML");
    MakeFile(transferRoot + "\\Lower\\NRV\\taskdata.xml");
    MakeFile(transferRoot + "\\Tasks\\NRV\\TASKDATA.XML");
    MakeFile(transferRoot + "\\Deep\\Spring\\NRV\\setup.fds");
    std::vector<std::string> shallow = Data().ListBackups(false);
    std::sort(shallow.begin(), shallow.end());
    EXPECT_EQ(shallow, (std::vector<std::string>{"Both", "Tasks"}));
    std::vector<std::string> deeper = Data().ListBackups(true);
    std::sort(deeper.begin(), deeper.end());
    EXPECT_EQ(deeper, (std::vector<std::string>{"Both", "Spring", "Tasks"}));
    EXPECT_EQ(Data().ResolveImportFolder("Spring"), "Deep\\Spring");
    EXPECT_EQ(Data().ResolveImportFolder("Nowhere"), "Nowhere");
    BackupName("Both");
    EXPECT_TRUE(Data().BackupExists());
    BackupName("..");
    EXPECT_FALSE(Data().BackupExists());
}

TEST_F(DataManager, AFolderNameThatIsNotOnePlainNameSendsNothing)
{
    const std::vector<std::string> names = {"..",        ".",        "a/b", "a\\b", "", std::string("a\0b", 3),
                                            "tab\there", "..\\..\\x"};
    for (const std::string& name : names) {
        for (std::uint32_t mode : {KXDataManagement::kBackup, KXDataManagement::kImport}) {
            SCOPED_TRACE(name + " " + std::to_string(mode));
            MaskManagerCloseAllPopupsAndWarnings();
            Choose(mode);
            BackupName(name);
            ImportName(name);
            Data().StartTransfer();
            EXPECT_TRUE(FileSystemCommands().empty());
            EXPECT_TRUE(DocumentationCommands().empty());
            EXPECT_FALSE(Data().IsTransferInProgress());
            EXPECT_EQ(Visible(),
                      Page(mode == KXDataManagement::kImport ? "CannotImportFileWarning" : "CannotBackupFileWarning"));
        }
    }
}

// The display's own board: the basic model unless the test changes it.
class MediumOnTheBoard : public DataManager {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(BoardInit(board.Path()));
        ASSERT_EQ(MfgInfoInit(), 0u);
        DataManager::SetUp();
    }
    void TearDown() override
    {
        DataManager::TearDown();
        MfgInfoExit();
        BoardRelease();
    }
    // The medium indicator's last value, or 0 when never sent.
    std::uint16_t Indicator() const
    {
        std::uint16_t value = 0;
        for (const Bytes& c : sent)
            if (c.size() >= 6 && c[0] == 0xA8 && Addresses(c, 2732))
                value = std::uint16_t(c[4] | c[5] << 8);
        return value;
    }
    testsupport::TempDir board{"kxmediumboard"};
};

TEST_F(MediumOnTheBoard, OnTheBasicModelAMediumDisablesTheApplicationsUnlessSomethingRecords)
{
    ASSERT_FALSE(KXMainCoordinator::IsAdvancedDisplay());
    Media(3);
    EXPECT_EQ(Visible(), Page("KXCormiraAppDisabled"));
    EXPECT_TRUE(Data().AreApplicationsDisabled());
    Media(0);
    EXPECT_FALSE(Data().AreApplicationsDisabled());

    Data().SetRecordingInProgress(true);
    Media(1);
    EXPECT_EQ(Visible(), Page("KXCardInUse"));
    EXPECT_FALSE(Data().AreApplicationsDisabled());
    EXPECT_EQ(Indicator(), 0u);
}

// The page in place of the main page leads to data management, and leaving
// it brings that page back while the card is in.
TEST_F(MediumOnTheBoard, ThePageOfTheDisabledApplicationsOpensDataManagement)
{
    Media(3);
    ASSERT_EQ(Visible(), Page("KXCormiraAppDisabled"));
    Release(KXCormiraAppDisabled::kDataManagementButton);
    EXPECT_EQ(Visible(), Page("KXDataManagement"));
    EXPECT_TRUE(Data().IsManagementOpen());
    PageEvent(UI_PAGE_CANCEL, "KXDataManagement");
    EXPECT_FALSE(Data().IsManagementOpen());
    EXPECT_EQ(Visible(), Page("KXCormiraAppDisabled"));
}

TEST_F(MediumOnTheBoard, OnTheAdvancedModelAMediumOnlyShowsItsIconUntilDataManagementIsOpen)
{
    KXMainCoordinator::Delete();
    ASSERT_TRUE(MfgInfoChangePersonality(1));
    MfgInfoExit();
    ASSERT_EQ(MfgInfoInit(), 0u);
    Create();
    ASSERT_TRUE(KXMainCoordinator::IsAdvancedDisplay());
    Media(3);
    EXPECT_EQ(Indicator(), 1427u);
    EXPECT_FALSE(Data().AreApplicationsDisabled());
    Media(0);
    EXPECT_EQ(Indicator(), 0xFFFFu);
    Media(3);
    Data().StartDataManagement();
    ASSERT_TRUE(Data().IsManagementOpen());
    Media(0);
    EXPECT_FALSE(Data().IsManagementOpen());
}

}  // namespace
}  // namespace uiapp_test
