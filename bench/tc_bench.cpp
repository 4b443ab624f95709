// Value messages of an implement's working set through the task controller:
// each frame crosses the virtual bus into the program's stack, the task
// controller's handler on its receiver "ISOTCCANRx", "TaskControllerQ" and
// the engine on the task controller task, and ends in a consumer's
// data-update handler, which counts it. The working set connected, uploaded
// its device description and activated it beforehand, as a real one does.
//
// The same values ending in the implement interfaces' ISO device built from
// the working set's description: its data-update handler takes the implement
// model lock and routes each section's work state to its section; a counting
// handler registered after it sees each value once the device is done.
//
// Beside them, the floor: the same frames through the stack's own receive path
// to one client callback of another internal node, which counts them: what
// any receiver pays before the task controller does anything. The ratio of
// the two rates is the task controller's share.

#include <benchmark/benchmark.h>

#include <array>
#include <atomic>
#include <cfenv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "BenchCatalogues.hpp"
#include "CANController/CANControllerService.hpp"
#include "CANController/VirtualCanBus.hpp"
#include "FileSystem/FSPaths.hpp"
#include "IPC/SyncComponent.hpp"
#include "ISO11783/ISOStack.hpp"
#include "ISO11783_Devices/ISO_Device.hpp"
#include "ISO11783_Devices/IsoImplementProfile.hpp"
#include "ISOBUSHandler/TC_Messages.hpp"
#include "NetworkSettings/NetworkSettings.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/TaskDB.hpp"
#include "TaskController/TCE_DeviceConfigurationDescription.hpp"
#include "TaskController/TCE_WorkingSetDataUpdateInterface.hpp"
#include "TaskController/TaskControllerTask.hpp"
#include "TestSupport/DdopWriter.hpp"
#include "TestSupport/ScriptedTaskControllerClient.hpp"
#include "TestSupport/SystemManagerStandIn.hpp"
#include "TestSupport/TaskThread.hpp"
#include "TestSupport/WaitFor.hpp"
#include "TimerService/TimerService.hpp"

namespace {

using Client = testsupport::ScriptedTaskControllerClient;

// Below the handler's receiver queue of 100 events, so no frame is dropped.
constexpr int BATCH = 80;
constexpr std::uint8_t kServer = 0xF7;
constexpr std::uint8_t kFloorNode = 0xF6;
// The work state of the first section (element 2) of the sprayer's description.
constexpr std::uint16_t kSectionElement = 2;
constexpr std::uint16_t kSectionState = 141;

const char kNetworkSettings[] = "[ISOTaskController]\nSelfConfigurable = 1\nIndustryGroup = 2\nVehicleSystem = 0\n"
                                "VehicleSystemInstance = 0\nFunction = 130\nEcuInstance = 0\n"
                                "ManufacturerCode = 33\nCanNode = 1\nCanAddress = 247\n";

template <typename Pred> bool Await(Pred pred) { return testsupport::WaitFor(pred, std::chrono::seconds(30)); }

void Write(const std::filesystem::path& path, const std::string& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

std::atomic<std::uint64_t> g_values{0};
std::atomic<std::uint64_t> g_deviceValues{0};
std::atomic<std::uint64_t> g_floor{0};

class CountingHandler : public TCE_WorkingSetDataUpdateInterface {
public:
    explicit CountingHandler(std::atomic<std::uint64_t>& counter) : m_counter(counter) {}
    void OnDesignatorChanged(std::uint16_t, std::string) override {}
    void OnValue(std::uint16_t, std::uint16_t, std::int32_t) override { m_counter.fetch_add(1, std::memory_order_relaxed); }
    void OnPDNACK(std::uint16_t, std::uint16_t, std::uint32_t) override {}
    void OnTaskStateChanged(std::uint32_t) override {}

private:
    std::atomic<std::uint64_t>& m_counter;
};

void OnFloorFrame(const std::uint8_t*, const CANFrame*) { g_floor.fetch_add(1, std::memory_order_relaxed); }

// The data root with the settings, the program's stack, both task controller
// tasks under a system manager stand-in, the working set connected with its
// pool active and a consumer's handler on it, and the floor's node with its
// receiver: built once, on first use.
struct Rig {
    // The device's meters and sections take their units from the catalogues.
    BenchCatalogues catalogues{"tc_bench_catalogues"};
    std::filesystem::path root;
    testsupport::SystemManagerStandIn manager;
    std::unique_ptr<testsupport::TaskThread> managerThread;
    std::unique_ptr<TaskControllerStatusTask> status;
    std::unique_ptr<testsupport::TaskThread> statusThread;
    std::unique_ptr<TaskControllerTask> task;
    std::unique_ptr<testsupport::TaskThread> taskThread;
    std::unique_ptr<Client> client;
    std::unique_ptr<VirtualCanPeer> peer;
    CountingHandler handler{g_values};
    CountingHandler afterDevice{g_deviceValues};
    std::unique_ptr<ISO_Device> device;
    ISOReceiverHandle floorReceiver = nullptr;
    std::uint8_t workingSet = ISO_NO_NODE;
    bool ready = false;

    Rig()
    {
        std::fesetround(FE_TOWARDZERO);
        SetDebugOutputSink([](std::string_view) {});
        OSWrapperInit();
        TaskDBLoadTaskParams(TASKDB_GROUP_PLATFORM, TaskDBPlatformTasks);
        TimerServiceInit();
        char dir[] = "/tmp/tc_bench.XXXXXX";
        if (::mkdtemp(dir) == nullptr)
            return;
        root = dir;
        FSSetDataRoot(root.string());
        Write(FSHostPath(FSGetPath(FS_MEDIUM_SYS_FLASH, FS_PATH_VERSIONED, "NetworkSettings", "NetworkSettings.sdm")),
              kNetworkSettings);
        Write(FSHostPath(FSGetPath(FS_MEDIUM_SYS_FLASH, FS_PATH_PERSISTENT, "StartUp", "ComponentSettings.sdm")),
              "[ISOTaskController]\nEnabled = 1\n");
        NetworkSettingsInit();
        GetSyncComponent();
        if (CANControllerStart() != 0 || ISOInitStack() != 0)
            return;

        managerThread = std::make_unique<testsupport::TaskThread>(manager);
        if (!Await([&] { return manager.GetState() >= IPC_TASK_INITIALIZED; }))
            return;
        status = std::make_unique<TaskControllerStatusTask>();
        statusThread = std::make_unique<testsupport::TaskThread>(*status);
        task = std::make_unique<TaskControllerTask>();
        taskThread = std::make_unique<testsupport::TaskThread>(*task);
        if (!Await([&] {
                return task->GetState() == IPC_TASK_INITIALIZED && status->GetState() == IPC_TASK_INITIALIZED &&
                       manager.GetSimpleDataConsumerListSize() == 6;
            }))
            return;
        manager.SendSimpleMessage(MT_TASK_START_COMMAND);

        Client::Config config;
        config.controller.deviceName = "SPITC:";
        config.controller.rxQueueName = "TCRx";
        config.controller.txQueueNames[0] = "TCTx1";
        config.controller.txQueueNames[1] = "TCTx2";
        client = std::make_unique<Client>(config);
        if (!client->Start() || !client->Await([&] { return client->IsClaimed(); }, std::chrono::seconds(10)))
            return;
        // The engine serves 6 s after the start: the status says so.
        if (!client->Await(
                [&] {
                    for (const auto& h : client->AllHeard())
                        if (h.global && h.bytes[0] == 0xFE)
                            return true;
                    return false;
                },
                std::chrono::seconds(20)))
            return;
        client->Announce();
        client->KeepTaskMessages();
        testsupport::DdopWriter::Name name;
        std::memcpy(name.data(), client->Name().bytes, name.size());
        Client::Bytes answer;
        if (!client->Upload(testsupport::DdopWriter::IsoSprayer(4, 3000, name).GetBytes(), nullptr, nullptr) ||
            client->Send({0x81, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}) != 0 ||
            !client->WaitForAnswer(0x91, &answer) || answer[1] != 0x00)
            return;
        workingSet = ISOFindNodeByAddress(client->Address(), 1, 0);
        if (workingSet == ISO_NO_NODE)
            return;
        task->Engine().AddDataUpdateHandler(workingSet, &handler);
        // Built as the device manager builds it; it listens only while its
        // benchmark runs.
        std::shared_ptr<const TCE_DeviceConfigurationDescription> pool;
        IsoImplementProfile profile;
        // The activation is answered before the pool is marked active.
        if (!Await([&] { return task->Engine().CheckPoolActive(workingSet) == TCE_RESULT_DONE; }) ||
            task->Engine().GetDeviceDescription(workingSet, pool) != 0 ||
            !ClassifyWorkingSet(pool->GetDeviceClass(), pool->GetDeviceFunction(), profile))
            return;
        device = std::make_unique<ISO_Device>(&task->Engine(), workingSet);
        if ((device->BuildFromDeviceDescription(*pool, profile) & ISO_BUILD_FATAL) != 0 ||
            device->FindSectionByElement(kSectionElement) == nullptr)
            return;
        task->Engine().RemoveDataUpdateHandler(workingSet, &device->GetHandler());

        // The floor's node and its one client.
        floorReceiver = ISOInitClientMsgReceiver(TASKDB_GROUP_PLATFORM, 2500, 7, 2 * BATCH);
        ISO_NAME floorName;
        ISOBuildNAME(1, 2, 0, 0, 131, 0, 0, 33, 4242, &floorName);
        const std::uint8_t floor = ISOAddInternalNode(kFloorNode, &floorName, 1, nullptr,
                                                      ISOGetClientMsgQueue(floorReceiver));
        if (floor == ISO_NO_NODE ||
            !Await([&] { return (ISOGetAddressClaimStatus(floor) & ISO_AC_SUCCESS) != 0; }))
            return;
        ISORegisterReceivePGN(0xCB00, &OnFloorFrame, floor, ISOGetClientMsgQueue(floorReceiver));
        peer = std::make_unique<VirtualCanPeer>(1);
        ready = true;
    }

    ~Rig()
    {
        if (task && workingSet != ISO_NO_NODE)
            task->Engine().RemoveDataUpdateHandler(workingSet, &handler);
        device.reset();
        peer.reset();
        if (client)
            client->Stop();
        client.reset();
        if (managerThread) {
            manager.SendSimpleMessage(MT_TASK_QUIT_COMMAND);
            if (taskThread)
                taskThread->Join();
            if (statusThread)
                statusThread->Join();
            Await([&] { return manager.GetSimpleDataConsumerListSize() == 0; });
            manager.End();
            managerThread->Join();
        }
        task.reset();
        status.reset();
        ISOShutdownStack();
        if (floorReceiver != nullptr)
            ISOCloseClientMsgReceiver(floorReceiver);
        CANControllerStop();
        TimerServiceExit();
        std::error_code ec;
        if (!root.empty())
            std::filesystem::remove_all(root, ec);
    }

    // A batch of the working set's value messages to one destination, and
    // the wait until the counter has them all.
    void Batch(std::uint8_t destination, std::atomic<std::uint64_t>& counter)
    {
        const std::uint64_t target = counter.load() + BATCH;
        CanWireFrame f;
        f.id = 0x0CCB0000u | std::uint32_t(destination) << 8 | client->Address();
        f.length = 8;
        for (int i = 0; i < BATCH; ++i) {
            f.data = {Client::ElementByte0(3, kSectionElement), 0x00, std::uint8_t(kSectionState),
                      std::uint8_t(kSectionState >> 8), std::uint8_t(i & 1), 0, 0, 0};
            peer->Send(f);
        }
        while (counter.load(std::memory_order_relaxed) < target)
            std::this_thread::yield();
    }
};

Rig& TheRig()
{
    static Rig rig;
    return rig;
}

void Run(benchmark::State& state, std::uint8_t destination, std::atomic<std::uint64_t>& counter)
{
    Rig& rig = TheRig();
    if (!rig.ready) {
        state.SkipWithError("the task controller or its working set did not come up");
        return;
    }
    std::uint64_t frames = 0;
    for (auto _ : state) {
        rig.Batch(destination, counter);
        frames += BATCH;
    }
    state.SetItemsProcessed(std::int64_t(frames));
}

void BM_ValuesThroughTheTaskControllerToAHandler(benchmark::State& state) { Run(state, kServer, g_values); }
BENCHMARK(BM_ValuesThroughTheTaskControllerToAHandler)->UseRealTime()->Unit(benchmark::kMillisecond);

// Only the device and the counter after it listen meanwhile.
void BM_ValuesThroughTheTaskControllerToAnIsoDevice(benchmark::State& state)
{
    Rig& rig = TheRig();
    if (!rig.ready) {
        state.SkipWithError("the task controller or its working set did not come up");
        return;
    }
    TCE_Interface& engine = rig.task->Engine();
    engine.RemoveDataUpdateHandler(rig.workingSet, &rig.handler);
    engine.AddDataUpdateHandler(rig.workingSet, &rig.device->GetHandler());
    engine.AddDataUpdateHandler(rig.workingSet, &rig.afterDevice);
    Run(state, kServer, g_deviceValues);
    engine.RemoveDataUpdateHandler(rig.workingSet, &rig.afterDevice);
    engine.RemoveDataUpdateHandler(rig.workingSet, &rig.device->GetHandler());
    engine.AddDataUpdateHandler(rig.workingSet, &rig.handler);
}
BENCHMARK(BM_ValuesThroughTheTaskControllerToAnIsoDevice)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_FloorValuesThroughTheStackToOneCallback(benchmark::State& state) { Run(state, kFloorNode, g_floor); }
BENCHMARK(BM_FloorValuesThroughTheStackToOneCallback)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
