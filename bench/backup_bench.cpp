// A backup of a season's data tree (2000 files of 100 KiB in 20 folders,
// 200 MiB) onto the card: the data manager's transfer through the program's
// file-system service, the other tasks' answers given at once, beside
// std::filesystem::copy of the same tree in the same binary, the floor. The
// service copies file by file with a report each and the coordinator takes
// every report, so the transfer's time over the floor's is what the steps
// and reports cost; the copying itself should be most of it.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CormiraKX3UIApp/Coordinators/KXDataManagerCoordinator.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "FileSystem/FSPaths.hpp"
#include "FileSystemService/FileSystemService.hpp"
#include "IPC/AppsDataAvailability.hpp"
#include "IPC/IPCIds.hpp"
#include "IPC/IPCMessage.hpp"
#include "IPC/SyncComponent.hpp"
#include "ISODocumentation/ISODocTask.hpp"
#include "ISOTaskData/ISOTaskDataTask.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/TaskDB.hpp"
#include "TestSupport/SteppedFileSystemService.hpp"
#include "TimerService/TimerService.hpp"
#include "UISupport/UIHandlerRouter.hpp"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

constexpr int kFolders = 20;
constexpr int kFilesPerFolder = 100;
constexpr std::size_t kFileSize = 100 * 1024;

std::uint32_t NamedQueue(const char* name, std::uint32_t width = 700)
{
    std::uint32_t queue = MsgQFindByName(name);
    if (queue == 0) {
        queue = MsgQCreate(600, width);
        MsgQSetName(queue, name);
    }
    return queue;
}

std::vector<Bytes> Drain(std::uint32_t queue)
{
    std::vector<Bytes> messages;
    std::uint8_t buffer[1024];
    int n = 0;
    while ((n = MsgQReceive(queue, buffer, sizeof buffer, 0)) >= 0)
        messages.emplace_back(buffer, buffer + n);
    return messages;
}

std::uint32_t WordAt(const Bytes& m, std::size_t offset)
{
    std::uint32_t word = 0;
    if (m.size() >= offset + 4)
        std::memcpy(&word, m.data() + offset, 4);
    return word;
}

// The program's service on the bench's data root, its reports and the
// messages it posts to itself kept for the driving loop.
class Service : public testsupport::SteppedFileSystemService {
public:
    Service() : SteppedFileSystemService(std::uint64_t(4) << 30, std::uint64_t(8) << 30) {}
};

KXDataManagerCoordinator* g_keptToTheEnd = nullptr;

struct Rig {
    Rig()
    {
        char folder[] = "/tmp/backup_benchXXXXXX";
        root = ::mkdtemp(folder);
        OSWrapperInit();
        TaskDBLoadTaskParams(TASKDB_GROUP_PLATFORM, TaskDBPlatformTasks);
        TimerServiceInit();
        DebugHistoryInit();
        FSSetDataRoot(root);
        GetSyncComponent();
        ui = NamedQueue("UIKX3Task");
        fileSystem = NamedQueue("FileSystem");
        taskData = NamedQueue("ISOTaskDataQ");
        documentation = NamedQueue("FdISODocBLQ");
        systemManager = NamedQueue("SystemManagerQ", 128);
        router.SetQueue(ui);
        data = std::make_unique<KXDataManagerCoordinator>(&router);

        char apps[kFSMaxPath];
        char card[kFSMaxPath];
        FSGetMediaRootPath(0, apps, sizeof apps, false);
        FSGetMediaRootPath(2, card, sizeof card, false);
        source = FSHostPath(std::string(apps) + "\\NRV");
        cardFolder = FSHostPath(std::string(card) + "\\KX2_7700");
        fs::create_directories(cardFolder);
        const std::string block(kFileSize, 'd');
        for (int f = 0; f < kFolders; ++f) {
            const fs::path folderPath = source / ("Field" + std::to_string(f));
            fs::create_directories(folderPath);
            for (int i = 0; i < kFilesPerFolder; ++i)
                std::ofstream(folderPath / ("log" + std::to_string(i) + ".bin"), std::ios::binary) << block;
        }
        service.FinishInitialization();
        auto medium = IPCMakeMessage<IPCUInt32Message>(MT_SYS_MGR_EXTMEDIA_STATUS);
        medium.Value = 3;
        service.Take(medium);
        Answer(MT_SYS_MGR_EXTMEDIA_STATUS, 64, 3);
        Run();
    }
    ~Rig()
    {
        // The rig goes at the process's exit, after the user interface's
        // pools of run-time object ids that the coordinator's lists hand
        // their ids back to: the coordinator is kept to the end.
        g_keptToTheEnd = data.release();
        TimerServiceExit();
        fs::remove_all(root);
    }

    void Answer(std::uint32_t type, std::uint32_t length, std::uint32_t word0, std::uint32_t word1 = 0)
    {
        Bytes m(length, 0);
        std::memcpy(m.data(), &type, 4);
        std::memcpy(m.data() + 4, &length, 4);
        std::memcpy(m.data() + 20, &word0, 4);
        if (length >= 28)
            std::memcpy(m.data() + 24, &word1, 4);
        data->ProcessMessage(IPCMessage(m.data(), m.size()));
    }

    // The service, the system manager's unload and reload, the task data
    // and documentation tasks' answers and the coordinator, until none has
    // anything left; false when the transfer did not come to rest.
    bool Run()
    {
        int reloads = 0;
        for (int rounds = 0; rounds < 1000000; ++rounds) {
            bool busy = false;
            Drain(ui);  // the supervision timer's expiries
            for (const Bytes& command : Drain(fileSystem)) {
                busy = true;
                service.Take(command);
            }
            for (const Bytes& request : Drain(systemManager)) {
                if (WordAt(request, 0) != MT_SYS_MGR_FORCE_UNLOAD)
                    continue;
                busy = true;
                if ((WordAt(request, 20) & 0xFF) == 0) {
                    ++reloads;
                    continue;
                }
                auto state = IPCMakeMessage<IPCAppsDataAvailabilityMessage>(MT_SYS_MGR_APPSDATA_AVAILABILITY);
                state.State = ADAS_NO_DATA_LOADED;
                service.Take(state);
            }
            while (!service.reports.empty()) {
                busy = true;
                const Bytes report = std::move(service.reports.front());
                service.reports.pop_front();
                data->ProcessMessage(IPCMessage(report.data(), report.size()));
            }
            if (service.Step() || busy)
                continue;
            for (const Bytes& m : Drain(documentation)) {
                busy = true;
                const std::uint32_t command = WordAt(m, 20);
                if (command == 0)
                    Answer(MT_ISODOC_REPORTS, 28, 1, 0);
                else if (command == 2 || command == 4)
                    Answer(MT_ISODOC_REPORTS, 28, 6, 0);
                else if (command == 7)
                    Answer(MT_ISODOC_REPORTS, 28, 8);
            }
            for (const Bytes& m : Drain(taskData)) {
                busy = true;
                (void)m;
                Answer(MT_ISO_TASKDATA_COMMAND, 24, 0);
            }
            if (!busy && reloads > 0) {
                busy = true;
                --reloads;
                auto state = IPCMakeMessage<IPCAppsDataAvailabilityMessage>(MT_SYS_MGR_APPSDATA_AVAILABILITY);
                state.State = ADAS_DATA_LOADED;
                service.Take(state);
            }
            if (!busy)
                return true;
        }
        return false;
    }

    std::string root;
    fs::path source;
    fs::path cardFolder;
    std::uint32_t ui = 0, fileSystem = 0, taskData = 0, documentation = 0, systemManager = 0;
    UIHandlerRouter router;
    std::unique_ptr<KXDataManagerCoordinator> data;
    Service service;
};

Rig& TheRig()
{
    static Rig rig;
    return rig;
}

std::size_t FilesBelow(const fs::path& folder)
{
    std::size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        files += entry.is_regular_file() ? 1 : 0;
    return files;
}

void BM_BackupThroughTheDataManager(benchmark::State& state)
{
    Rig& rig = TheRig();
    const fs::path destination = rig.cardFolder / "Default";
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(destination);
        rig.data->GetBackupPage().GetNameList().AddOrSelectItem("Default");
        state.ResumeTiming();
        rig.data->StartTransfer();
        const bool rested = rig.Run();
        state.PauseTiming();
        if (!rested || rig.data->IsTransferInProgress() || FilesBelow(destination) < kFolders * kFilesPerFolder) {
            state.SkipWithError("the backup did not copy the whole tree");
            break;
        }
        rig.data->ResetTransfer();
        rig.Run();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * kFolders * kFilesPerFolder * std::int64_t(kFileSize));
}
BENCHMARK(BM_BackupThroughTheDataManager)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_FilesystemCopyFloor(benchmark::State& state)
{
    Rig& rig = TheRig();
    const fs::path destination = rig.cardFolder / "Floor";
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(destination);
        fs::create_directories(destination);
        state.ResumeTiming();
        fs::copy(rig.source, destination / "NRV", fs::copy_options::recursive);
    }
    fs::remove_all(destination);
    state.SetBytesProcessed(std::int64_t(state.iterations()) * kFolders * kFilesPerFolder * std::int64_t(kFileSize));
}
BENCHMARK(BM_FilesystemCopyFloor)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();


// Closing note (Debug build without sanitizer, a machine of 15 cores under a
// load of about 7, the tree in the page cache): the backup through the data
// manager and the service took 359 ms, std::filesystem::copy of the same
// tree 170 ms, a ratio of 2.1. The service copies each file through its own
// buffer and reports it, and the coordinator takes every report; on the
// display the card's write speed, not these, sets the time.
