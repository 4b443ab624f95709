// A client on the implement bus reads a 1 MiB file from the file server: its
// requests and the answers cross the virtual bus between its own stack and
// the program's, the server's binding, its communication task and its file
// task, in reads of 1780 bytes (every answer one transport session) and of
// 65000 bytes (the extended transport protocol). Beside them, the floor: the
// same file read through FSOpenFile and fread in the same pieces: a server
// read's time over the floor's is what the bus and the server cost.

#include <benchmark/benchmark.h>

#include <cfenv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "CANController/CANControllerService.hpp"
#include "FileServer/ISOFSCommTask.hpp"
#include "FileServer/ISOFSFileIOTask.hpp"
#include "FileServer/ISOFSMessages.hpp"
#include "FileSystem/FSFiles.hpp"
#include "FileSystem/FSPaths.hpp"
#include "IPC/SyncComponent.hpp"
#include "ISO11783/ISOStack.hpp"
#include "NetworkSettings/NetworkSettings.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/TaskDB.hpp"
#include "TestSupport/ScriptedFileServerClient.hpp"
#include "TestSupport/SystemManagerStandIn.hpp"
#include "TestSupport/TaskThread.hpp"
#include "TestSupport/WaitFor.hpp"
#include "TimerService/TimerService.hpp"

namespace {

using Bytes = testsupport::ScriptedFileServerClient::Bytes;

constexpr std::uint32_t kFileSize = 1u << 20;
constexpr char kFileName[] = "BIG.BIN";

// The server's NAME and bus as the shipped settings give them.
const char kSettings[] = "[ISOFileServer]\nSelfConfigurable = 1\nIndustryGroup = 2\nVehicleSystem = 0\n"
                         "VehicleSystemInstance = 0\nFunction = 61\nEcuInstance = 0\nManufacturerCode = 33\n"
                         "CanNode = 1\nCanAddress = 248\n";

template <typename Pred> bool Await(Pred pred) { return testsupport::WaitFor(pred, std::chrono::seconds(30)); }

void Write(const std::filesystem::path& path, const std::string& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

// A data root holding the settings and the card with the file, the
// program's stack, both server tasks under a system manager stand-in, and
// the client claimed and maintained: built once, on first use.
struct Rig {
    std::filesystem::path root;
    std::string file;  // the device path of the file
    testsupport::SystemManagerStandIn manager;
    std::unique_ptr<testsupport::TaskThread> managerThread;
    std::unique_ptr<ISOFSCommTask> comm;
    std::unique_ptr<testsupport::TaskThread> commThread;
    std::unique_ptr<ISOFSFileIOTask> fileTask;
    std::unique_ptr<testsupport::TaskThread> fileThread;
    std::unique_ptr<testsupport::ScriptedFileServerClient> client;
    std::uint8_t tan = 0;
    bool ready = false;

    Rig()
    {
        std::fesetround(FE_TOWARDZERO);
        SetDebugOutputSink([](std::string_view) {});
        OSWrapperInit();
        TaskDBLoadTaskParams(TASKDB_GROUP_PLATFORM, TaskDBPlatformTasks);
        TimerServiceInit();
        char dir[] = "/tmp/fs_bench.XXXXXX";
        if (::mkdtemp(dir) == nullptr)
            return;
        root = dir;
        FSSetDataRoot(root.string());
        Write(FSHostPath(FSGetPath(FS_MEDIUM_SYS_FLASH, FS_PATH_VERSIONED, "NetworkSettings", "NetworkSettings.sdm")),
              kSettings);
        std::string content(kFileSize, '\0');
        for (std::size_t i = 0; i < content.size(); ++i)
            content[i] = char(i * 7 + i / 251);
        Write(root / "Hard Disk" / kISOFSFolderName / kFileName, content);
        file = std::string("\\Hard Disk\\") + kISOFSFolderName + "\\" + kFileName;
        NetworkSettingsInit();
        GetSyncComponent();
        if (CANControllerStart() != 0 || ISOInitStack() != 0)
            return;

        managerThread = std::make_unique<testsupport::TaskThread>(manager);
        if (!Await([&] { return manager.GetState() >= IPC_TASK_INITIALIZED; }))
            return;
        comm = std::make_unique<ISOFSCommTask>();
        commThread = std::make_unique<testsupport::TaskThread>(*comm);
        fileTask = std::make_unique<ISOFSFileIOTask>([] { return FSMediaStats{}; });
        fileThread = std::make_unique<testsupport::TaskThread>(*fileTask);
        if (!Await([&] {
                return comm->GetState() == IPC_TASK_INITIALIZED && fileTask->GetState() == IPC_TASK_INITIALIZED &&
                       manager.GetSimpleDataConsumerListSize() == 8;
            }))
            return;
        manager.SendSimpleMessage(MT_TASK_START_COMMAND);
        if (!Await([&] { return comm->GetState() == IPC_TASK_RUNNING && fileTask->GetState() == IPC_TASK_RUNNING; }))
            return;
        CardIn();

        testsupport::ScriptedFileServerClient::Config config;
        config.controller.deviceName = "SPIFS:";
        config.controller.rxQueueName = "FSRx";
        config.controller.txQueueNames[0] = "FSTx1";
        config.controller.txQueueNames[1] = "FSTx2";
        client = std::make_unique<testsupport::ScriptedFileServerClient>(config);
        if (!client->Start() || !client->Await([&] { return client->IsClaimed(); }, std::chrono::seconds(10)))
            return;
        client->KeepMaintained();
        // The server answers once the file task has taken the card.
        ready = Await([&] {
            Bytes answer;
            return client->Send({0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}) == 0 &&
                   client->WaitForAnswer(0x01, -1, &answer, std::chrono::milliseconds(200));
        });
    }

    ~Rig()
    {
        if (client)
            client->Stop();
        client.reset();
        if (managerThread) {
            manager.SendSimpleMessage(MT_TASK_QUIT_COMMAND);
            if (fileThread)
                fileThread->Join();
            if (commThread)
                commThread->Join();
            Await([&] { return manager.GetSimpleDataConsumerListSize() == 0; });
            manager.End();
            managerThread->Join();
        }
        fileTask.reset();
        comm.reset();
        ISOShutdownStack();
        CANControllerStop();
        TimerServiceExit();
        std::error_code ec;
        if (!root.empty())
            std::filesystem::remove_all(root, ec);
    }

    // The card's presence as the system manager reports it.
    void CardIn()
    {
        std::uint8_t message[64] = {};
        const IPCMessageHeader header{MT_SYS_MGR_EXTMEDIA_STATUS, 64, 0, 0, 0};
        const std::uint32_t present = 3;
        std::memcpy(message, &header, sizeof header);
        std::memcpy(message + 20, &present, 4);
        MsgQSend(fileTask->GetQueueId(), message, sizeof message, 1000);
    }

    // One request and its answer; empty when none came.
    Bytes Ask(Bytes request)
    {
        request[1] = ++tan;
        while (request.size() < 8)
            request.push_back(0xFF);
        Bytes answer;
        if (client->Send(request) != 0 || !client->WaitForAnswer(request[0], tan, &answer))
            return {};
        return answer;
    }

    // Opens the file, reads it whole in pieces and closes it: the bytes read.
    std::uint32_t ReadWhole(std::uint32_t piece)
    {
        Bytes open = {0x20, 0, 0x00, std::uint8_t(sizeof kFileName - 1), 0};
        open.insert(open.end(), kFileName, kFileName + sizeof kFileName - 1);
        const Bytes opened = Ask(open);
        if (opened.size() < 4 || opened[2] != 0)
            return 0;
        const std::uint8_t handle = opened[3];
        std::uint32_t read = 0;
        // The file task answers a read past the end with an error and no
        // bytes: each read asks for no more than is left.
        while (read < kFileSize) {
            const std::uint32_t count = std::min(piece, kFileSize - read);
            const Bytes answer = Ask({0x22, 0, handle, std::uint8_t(count), std::uint8_t(count >> 8), 0});
            if (answer.size() < 5 || answer[2] != 0 || std::uint32_t(answer[3] | answer[4] << 8) != count)
                break;
            read += count;
        }
        Ask({0x24, 0, handle});
        return read;
    }
};

Rig& TheRig()
{
    static Rig rig;
    return rig;
}

// The file as a program on the display itself reads it.
std::uint32_t ReadPlainly(const std::string& path, std::uint32_t piece)
{
    std::FILE* f = FSOpenFile(path.c_str(), "rb");
    if (f == nullptr)
        return 0;
    std::vector<char> buffer(piece);
    std::uint32_t read = 0;
    for (std::size_t n; (n = std::fread(buffer.data(), 1, piece, f)) > 0;)
        read += std::uint32_t(n);
    std::fclose(f);
    benchmark::DoNotOptimize(buffer.data());
    return read;
}

// Reads the whole file once per iteration in pieces of the argument's size.
template <typename Read> void ReadEachIteration(benchmark::State& state, Read read)
{
    const auto piece = std::uint32_t(state.range(0));
    std::uint64_t bytes = 0;
    for (auto _ : state) {
        if (read(piece) != kFileSize) {
            state.SkipWithError("a read failed");
            return;
        }
        bytes += kFileSize;
    }
    state.SetBytesProcessed(std::int64_t(bytes));
}

void BM_ReadByTheFileServer(benchmark::State& state)
{
    Rig& rig = TheRig();
    if (!rig.ready) {
        state.SkipWithError("the file server did not start");
        return;
    }
    ReadEachIteration(state, [&](std::uint32_t piece) { return rig.ReadWhole(piece); });
}
BENCHMARK(BM_ReadByTheFileServer)->Arg(1780)->Arg(65000)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_FloorPlainRead(benchmark::State& state)
{
    Rig& rig = TheRig();
    ReadEachIteration(state, [&](std::uint32_t piece) { return ReadPlainly(rig.file, piece); });
}
BENCHMARK(BM_FloorPlainRead)->Arg(1780)->Arg(65000)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
