// A client on the implement bus reads from the file server: its requests and
// the answers cross the in-process virtual bus between its own stack and the
// program's, the server's binding, its communication task and its file task.
// One read of 1780 bytes (its answer one transport session) and one of 65000
// (the extended transport protocol) stand beside the same read through
// FSOpenFile and fread, the floor: a server read's time over the floor's is
// what the bus and the server cost. The whole 1 MiB file read in such pieces
// stands beside the time a 250 kbit/s bus needs at the least for the frames
// of the same reads: on the machine's own bus the frames, not the server,
// must be what a client waits for.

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

    // The file opened for reading: its handle, or -1.
    int Open()
    {
        Bytes open = {0x20, 0, 0x00, std::uint8_t(sizeof kFileName - 1), 0};
        open.insert(open.end(), kFileName, kFileName + sizeof kFileName - 1);
        const Bytes opened = Ask(open);
        return opened.size() >= 4 && opened[2] == 0 ? opened[3] : -1;
    }

    void Close(int handle) { Ask({0x24, 0, std::uint8_t(handle)}); }

    bool Rewind(int handle)
    {
        const Bytes answer = Ask({0x21, 0, std::uint8_t(handle), 0, 0, 0, 0, 0});
        return answer.size() >= 3 && answer[2] == 0;
    }

    // One read: the number of bytes it gave, 0 at the end of the file, -1
    // when it failed.
    int Read(int handle, std::uint32_t count)
    {
        const Bytes answer = Ask({0x22, 0, std::uint8_t(handle), std::uint8_t(count), std::uint8_t(count >> 8), 0});
        if (answer.size() >= 3 && answer[2] == 45)
            return 0;
        if (answer.size() < 5 || answer[2] != 0)
            return -1;
        const int got = answer[3] | answer[4] << 8;
        return answer.size() >= 5u + got ? got : -1;
    }

    // Opens the file, reads it in pieces until the server tells the end and
    // closes it: the bytes read.
    std::uint32_t ReadWhole(std::uint32_t piece)
    {
        const int handle = Open();
        if (handle < 0)
            return 0;
        std::uint32_t read = 0;
        for (int got; (got = Read(handle, piece)) > 0;)
            read += std::uint32_t(got);
        Close(handle);
        return read;
    }
};

Rig& TheRig()
{
    static Rig rig;
    return rig;
}

// One read of the argument's size per iteration, each from where the last
// ended; at the end of the file, outside the time, back to its start.
void BM_OneReadByTheFileServer(benchmark::State& state)
{
    Rig& rig = TheRig();
    const int handle = rig.ready ? rig.Open() : -1;
    if (handle < 0) {
        state.SkipWithError("the file server did not start");
        return;
    }
    const auto piece = std::uint32_t(state.range(0));
    std::uint32_t at = 0;
    for (auto _ : state) {
        if (at + piece > kFileSize) {
            state.PauseTiming();
            const bool rewound = rig.Rewind(handle);
            state.ResumeTiming();
            if (!rewound) {
                state.SkipWithError("a seek failed");
                break;
            }
            at = 0;
        }
        if (rig.Read(handle, piece) != int(piece)) {
            state.SkipWithError("a read failed");
            break;
        }
        at += piece;
    }
    rig.Close(handle);
    state.SetBytesProcessed(std::int64_t(state.iterations() * piece));
}
BENCHMARK(BM_OneReadByTheFileServer)->Arg(1780)->Arg(65000)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The floor of one read: fread of the same piece from the file, as a program
// on the display itself reads it.
void BM_OnePlainRead(benchmark::State& state)
{
    Rig& rig = TheRig();
    std::FILE* f = FSOpenFile(rig.file.c_str(), "rb");
    if (f == nullptr) {
        state.SkipWithError("the file cannot be opened");
        return;
    }
    const auto piece = std::uint32_t(state.range(0));
    std::vector<char> buffer(piece);
    for (auto _ : state) {
        if (std::fread(buffer.data(), 1, piece, f) != piece) {
            std::rewind(f);
            if (std::fread(buffer.data(), 1, piece, f) != piece) {
                state.SkipWithError("a read failed");
                break;
            }
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    std::fclose(f);
    state.SetBytesProcessed(std::int64_t(state.iterations() * piece));
}
BENCHMARK(BM_OnePlainRead)->Arg(1780)->Arg(65000)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The whole file, opened, read in pieces of the argument's size until the end
// and closed, once per iteration.
void BM_WholeFileByTheFileServer(benchmark::State& state)
{
    Rig& rig = TheRig();
    if (!rig.ready) {
        state.SkipWithError("the file server did not start");
        return;
    }
    const auto piece = std::uint32_t(state.range(0));
    for (auto _ : state)
        if (rig.ReadWhole(piece) != kFileSize) {
            state.SkipWithError("a read failed");
            break;
        }
    state.SetBytesProcessed(std::int64_t(state.iterations() * kFileSize));
}
BENCHMARK(BM_WholeFileByTheFileServer)->Arg(1780)->Arg(65000)->UseRealTime()->Unit(benchmark::kMillisecond);

// Frames on the bus of one exchange: the request (one frame) and an answer
// of that many bytes, in one frame, a transport session (announce, one clear
// to send, the data packets, the end acknowledgement) or an extended one (a
// clear to send and a packet offset for each window of 255 packets).
std::uint64_t FramesOfExchange(std::uint32_t answerBytes)
{
    const std::uint64_t packets = (answerBytes + 6) / 7;
    if (answerBytes <= 8)
        return 1 + 1;
    if (answerBytes <= 1785)
        return 1 + 1 + 1 + packets + 1;
    return 1 + 1 + 2 * ((packets + 254) / 255) + packets + 1;
}

// What a 250 kbit/s bus needs at the least for the reads of the whole file
// in pieces of the argument's size: the open, the reads (the last one telling
// the end) and the close, each frame an extended frame of 8 data bytes, 131
// bits without stuffing. No work is done: the time is that of the frames.
void BM_WholeFileOnA250kBus(benchmark::State& state)
{
    constexpr double kBitsPerFrame = 131;
    constexpr double kBitsPerSecond = 250000;
    const auto piece = std::uint32_t(state.range(0));
    std::uint64_t frames = 2 * FramesOfExchange(8);  // open and close
    for (std::uint32_t at = 0; at < kFileSize; at += piece)
        frames += FramesOfExchange(5 + std::min(piece, kFileSize - at));
    frames += FramesOfExchange(8);  // the end
    for (auto _ : state)
        state.SetIterationTime(double(frames) * kBitsPerFrame / kBitsPerSecond);
    state.counters["frames"] = double(frames);
    state.SetBytesProcessed(std::int64_t(state.iterations() * kFileSize));
}
BENCHMARK(BM_WholeFileOnA250kBus)->Arg(1780)->Arg(65000)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// Closing note (Release, a machine of 15 cores under a load of about 12,
// medians of 5):
//   one read of 1780 bytes   421 us, a plain read 0.52 us  (about 800 times)
//   one read of 65000 bytes  12.3 ms, a plain read 4.6 us  (about 2600 times)
//   the 1 MiB file in reads of 1780: 247 ms; a 250 kbit/s bus needs 80.0 s
//   (152583 frames), 320 times as long
//   the 1 MiB file in reads of 65000: 178 ms; the bus needs 79.2 s (151068
//   frames), 440 times as long
// A short read is the faster one (421 us against 12.3 ms). Read in short
// pieces the whole file takes longer (247 against 178 ms) for the number of
// exchanges alone, 590 against 17: each costs a round of about 150 us
// between the two stacks and the server's receiver, communication and file
// tasks (a read of 3 bytes, its answer one frame, takes 110 us), while a
// packet costs about 1 us in a transport session and in an extended one
// alike. Nothing in them waits on a timer.
