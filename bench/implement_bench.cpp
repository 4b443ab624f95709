// Sprayer rate frames per second from a controller on the virtual bus into
// the sprayer's elements: each frame goes through the controller stand-in and
// the stack task to the display's node, to the implement interfaces' receive
// callback on its client receiver, as a record through the task queue to the
// implement manager, and through the sprayer's filter and handler into its
// measured element.
//
// Beside it, the floor: the same frames through the same stack to one client
// callback that only counts them (the stack's own receive path, as
// can_bench.cpp measures it). The ratio of the two is what the implement side
// adds. A fully loaded 250 kbit/s bus carries about 1,900 extended frames per
// second; the counter "x_loaded_bus" is the ratio to that.
//
// The same for the rate-controller family's section status structure (a
// header, two data frames and the closing sum from 0xCC): each structure goes
// the same way, is gathered by the master's registered sprayer mode and
// switches that mode's five sections; beside it the floor of its frames.
//
// And for the combine's harvest monitor (0xD3), configured by its simulated
// controller: its mass-flow frames through the same way into the moisture
// and mass-flow meters and the yield over the delayed area; beside it the
// floor of the same frames.

#include <benchmark/benchmark.h>

#include "BenchCatalogues.hpp"
#include "CANController/CANControllerService.hpp"
#include "CANController/VirtualCanBus.hpp"
#include "CAN_Implements/CAN_Combine.hpp"
#include "CAN_Implements/CAN_KRC_Master.hpp"
#include "CAN_Implements/CAN_KRC_Sprayer.hpp"
#include "CAN_Implements/CAN_Sprayer.hpp"
#include "ISO11783/ISOClient.hpp"
#include "ISO11783/ISOStack.hpp"
#include "ImplementInterfaces/ImplementInterfacesTask.hpp"
#include "ImplementInterfaces/ImplementManager.hpp"
#include "ImplementModel/ImplementModel.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/TaskDB.hpp"
#include "TestSupport/ImplementPeers/ImplementPeerPipe.hpp"
#include "TimerService/SteppedClock.hpp"
#include "TimerService/TimerService.hpp"

#include <array>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr double LOADED_BUS_FRAMES_PER_SECOND = 1900.0;
// Below the controller's 512-frame receive queue, so no frame is dropped.
constexpr int BATCH = 400;
constexpr std::uint32_t PROPRIETARY_A = 0xEF00;
// Priority 6, proprietary A to the display (0xD2) from the sprayer (0xE1)
// and from the rate-controller family (0xCC).
constexpr std::uint32_t RATE_FRAME_ID = 0x18EFD2E1;
constexpr std::uint32_t KRC_FRAME_ID = 0x18EFD2CC;
// The same from the combine's harvest monitor (0xD3).
constexpr std::uint32_t MASS_FLOW_FRAME_ID = 0x18EFD2D3;
// Mass flow in hundredths (unit exponent 2).
constexpr std::uint8_t MASS_FLOW_EXPONENT = 2;
constexpr int KRC_FRAMES_PER_STATUS = 4;
constexpr int KRC_SECTIONS = 5;

std::atomic<std::uint64_t> g_counted{0};

void CountFrame(const std::uint8_t*, const CANFrame*)
{
    g_counted.fetch_add(1, std::memory_order_relaxed);
}

struct Rig {
    SteppedClock clock{10000};
    BenchCatalogues catalogues{"nrv_implement_bench"};
    VirtualCanNetwork net;
    CANControllerConfig controller;
    std::unique_ptr<IsoStack> stack;
    ISOReceiverHandle receiver = nullptr;
    std::uint8_t node = ISO_NO_NODE;
    std::unique_ptr<VirtualCanPeer> peer;
    std::uint32_t taskQueue = 0;
    std::unique_ptr<testsupport::ImplementPeerPipe> pipe;
    std::unique_ptr<ImplementManager> manager;
    CAN_Sprayer* sprayer = nullptr;
    CAN_KRC_Sprayer* krc = nullptr;
    CAN_Combine* combine = nullptr;
    std::atomic<std::uint64_t> handled{0};
    std::atomic<bool> stop{false};
    std::thread task;

    Rig()
    {
        SetDebugOutputSink([](std::string_view) {});
        TaskDBLoadTaskParams(TASKDB_GROUP_PLATFORM, TaskDBPlatformTasks);
        TimerServiceSetClock(&clock);
        TimerServiceInit();
        controller.network = &net;
        controller.deviceName = "SPIIB:";
        controller.rxQueueName = "ImplBenchRx";
        controller.txQueueNames[0] = "ImplBenchTx1";
        controller.txQueueNames[1] = "ImplBenchTx2";
        CANControllerStart(controller);
        IsoStackConfig config;
        config.controller = {controller.deviceName, controller.rxQueueName,
                             {controller.txQueueNames[0], controller.txQueueNames[1]}};
        stack = std::make_unique<IsoStack>(config);
        stack->InitStack();
        receiver = ISOInitClientMsgReceiver(TASKDB_GROUP_PLATFORM, 2500, 0, 2 * BATCH);
        ISO_NAME name;
        ISOBuildNAME(0, 2, 0, 0, 130, 0, 0, 33, 4242, &name);
        node = stack->AddInternalNode(0xD2, &name, 0, nullptr, ISOGetClientMsgQueue(receiver));
        stack->WaitForPasses(2);
        clock.Advance(ISO_CLAIM_WAIT_MS + 2);
        stack->WaitForPasses(2);
        peer = std::make_unique<VirtualCanPeer>(0, net);

        // The manager with the program's families, its sprayer configured by
        // a simulated controller; the sprayer's own frames go to that pipe.
        taskQueue = MsgQCreate(2 * BATCH, sizeof(ImplementCANMessage));
        ImplementModelSetTaskQueue(taskQueue);
        pipe = std::make_unique<testsupport::ImplementPeerPipe>();
        pipe->Add({});
        pipe->AddHarvestMonitor({});
        manager = std::make_unique<ImplementManager>();
        manager->Initialize();
        manager->Start();
        pipe->Pump([&](const ImplementCANMessage& record) {
            manager->HandleCANMessage(reinterpret_cast<const std::uint8_t*>(&record), sizeof record);
        });
        for (ImplementBase* implement : manager->GetImplementList())
            if (auto* s = dynamic_cast<CAN_Sprayer*>(implement); s != nullptr && s->Configured)
                sprayer = s;
        if (auto* c = dynamic_cast<CAN_Combine*>(manager->GetCurrentHarvestMachine()); c != nullptr && c->Configured)
            combine = c;
        ConfigureKrcSprayer();
        // Nothing else the manager queued (its timers on the stepped clock)
        // is part of the frames.
        std::uint8_t drop[sizeof(ImplementCANMessage)];
        while (MsgQReceive(taskQueue, drop, sizeof drop, 0) > 0) {
        }
        task = std::thread([this] {
            std::uint8_t message[sizeof(ImplementCANMessage)];
            while (!stop.load()) {
                const int n = MsgQReceive(taskQueue, message, sizeof message, 100);
                if (n <= 0)
                    continue;
                manager->HandleCANMessage(message, static_cast<std::size_t>(n));
                handled.fetch_add(1, std::memory_order_release);
            }
        });
    }
    ~Rig()
    {
        stop = true;
        task.join();
        peer.reset();
        stack->ShutdownStack();
        ISOCloseClientMsgReceiver(receiver);
        CANControllerStop(controller.deviceName);
        manager.reset();
        pipe.reset();
        ImplementModelSetTaskQueue(0);
        MsgQDelete(taskQueue);
        TimerServiceExit();
        TimerServiceSetClock(nullptr);
    }

    void Listen(ISOReceivePGNProc callback)
    {
        stack->UnregisterReceivePGN(PROPRIETARY_A, &ImplementInterfacesTask::ISORxCallBack, node,
                                    ISOGetClientMsgQueue(receiver));
        stack->UnregisterReceivePGN(PROPRIETARY_A, &CountFrame, node, ISOGetClientMsgQueue(receiver));
        stack->RegisterReceivePGN(PROPRIETARY_A, callback, node, ISOGetClientMsgQueue(receiver));
    }

    // The rate-controller family's first sprayer mode, configured as its
    // controller configures it: meter 1 laid out in five sections.
    void ConfigureKrcSprayer()
    {
        const auto deliver = [&](const std::array<std::uint8_t, 8>& data, std::uint8_t length = 8) {
            testsupport::PeerFrame frame;
            frame.source = 0xCC;
            frame.destination = 0xD2;
            frame.length = length;
            frame.data = data;
            const ImplementCANMessage record = testsupport::ImplementPeerPipe::AsReceived(frame);
            manager->HandleCANMessage(reinterpret_cast<const std::uint8_t*>(&record), sizeof record);
        };
        deliver({0x4B, 1, 10, 0, 0, 1, 0, 0});
        deliver({0x4B, 2, 0, 0x02, 0xFF, 0, 0xFF, 0});
        deliver({0x4B, 4, 1, 0x11, 0xB8, 0x0B, 0, 0});
        deliver({0x4B, 6, 1, 1, 0, 0, 0, 0});
        std::vector<std::uint8_t> layout = {1, 1, 1, KRC_SECTIONS};
        for (int i = 0; i < KRC_SECTIONS; ++i)
            layout.insert(layout.end(), {0xB8, 0x0B, 0, 0, 0, 0, 0, 0});
        const auto frames = static_cast<std::uint8_t>(layout.size() / 4);
        deliver({0x4B, 11, 1, 0, frames, 0, 0, 0}, 5);
        std::uint32_t sum = 0;
        for (std::uint8_t f = 0; f < frames; ++f) {
            deliver({0x4B, 11, 1, std::uint8_t(f + 1), layout[4 * f], layout[4 * f + 1], layout[4 * f + 2],
                     layout[4 * f + 3]});
            for (int b = 0; b < 4; ++b)
                sum += layout[4 * f + b];
        }
        deliver({0x4B, 11, 1, 255, std::uint8_t(sum), std::uint8_t(sum >> 8), std::uint8_t(sum >> 16),
                 std::uint8_t(sum >> 24)});
        if (CAN_KRC_Master* master = manager->GetKrcMaster(); master != nullptr && master->GetModel(0).IsReady())
            krc = &master->GetModel(0);
    }

    // A batch of section status structures of the family's meter 1, the
    // bits of structure k being k's low five bits.
    void SendKrcBatch(std::uint32_t first)
    {
        CanWireFrame f;
        f.id = KRC_FRAME_ID;
        f.length = 8;
        for (int i = 0; i < BATCH / KRC_FRAMES_PER_STATUS; ++i) {
            const auto bits = static_cast<std::uint8_t>((first + static_cast<std::uint32_t>(i)) & 0x1F);
            const std::uint8_t data[8] = {2, 1, 1, 4, 1, 0, bits, 0};
            const std::uint32_t sum = 2u + 1u + 1u + 4u + 1u + bits;
            const std::uint8_t frames[KRC_FRAMES_PER_STATUS][8] = {
                {0x4F, 11, 2, 0, 2, 0, 0, 0},
                {0x4F, 11, 2, 1, data[0], data[1], data[2], data[3]},
                {0x4F, 11, 2, 2, data[4], data[5], data[6], data[7]},
                {0x4F, 11, 2, 255, std::uint8_t(sum), 0, 0, 0},
            };
            for (const auto& frame : frames) {
                std::copy(frame, frame + 8, f.data.begin());
                peer->Send(f);
            }
        }
    }

    // A batch of the combine's mass-flow frames, each flow its own.
    void SendMassFlowBatch(std::uint32_t first)
    {
        CanWireFrame f;
        f.id = MASS_FLOW_FRAME_ID;
        f.length = 8;
        for (int i = 0; i < BATCH; ++i) {
            const auto flow = static_cast<std::uint16_t>(first + static_cast<std::uint32_t>(i));
            const std::uint8_t data[8] = {0x4F, 0x09, std::uint8_t(flow), std::uint8_t(flow >> 8), 0xDC, 0x05, 0,
                                          MASS_FLOW_EXPONENT};
            std::copy(data, data + 8, f.data.begin());
            peer->Send(f);
        }
    }

    // A batch of average actual rates for meter 1, each rate its own.
    void SendBatch(std::uint32_t first)
    {
        CanWireFrame f;
        f.id = RATE_FRAME_ID;
        f.length = 8;
        for (int i = 0; i < BATCH; ++i) {
            const std::uint32_t rate = first + static_cast<std::uint32_t>(i);
            const std::uint8_t data[8] = {0x4F, 0x05, 1, std::uint8_t(rate), std::uint8_t(rate >> 8),
                                          std::uint8_t(rate >> 16), 0, 0};
            std::copy(data, data + 8, f.data.begin());
            peer->Send(f);
        }
    }
};

Rig& TheRig()
{
    static Rig rig;
    return rig;
}

// Sends batch after batch, each waited for until the counter has taken all
// its frames; frames per second and the share of a loaded bus.
template <typename Send, typename Counted> void TimeBatches(benchmark::State& state, Send send, Counted counted)
{
    std::uint64_t frames = 0;
    for (auto _ : state) {
        const std::uint64_t target = counted() + BATCH;
        send();
        while (counted() < target)
            std::this_thread::yield();
        frames += BATCH;
    }
    state.SetItemsProcessed(std::int64_t(frames));
    state.counters["x_loaded_bus"] =
        benchmark::Counter(double(frames) / LOADED_BUS_FRAMES_PER_SECOND, benchmark::Counter::kIsRate);
}

std::uint64_t Handled(const Rig& rig) { return rig.handled.load(std::memory_order_acquire); }
std::uint64_t Counted() { return g_counted.load(std::memory_order_relaxed); }

void BM_SprayerRatesThroughTheTaskIntoTheElements(benchmark::State& state)
{
    Rig& rig = TheRig();
    if (rig.sprayer == nullptr) {
        state.SkipWithError("the simulated sprayer did not configure the sprayer");
        return;
    }
    rig.Listen(&ImplementInterfacesTask::ISORxCallBack);
    std::uint32_t rate = 1000;
    TimeBatches(state, [&] {
        rig.SendBatch(rate);
        rate += BATCH;
    }, [&] { return Handled(rig); });
    // The last rate of the last batch is what the sprayer shows.
    const ImplementMeter& meter = *rig.sprayer->GetMeterList().front();
    if (meter.MeasuredElement->Value.GetSourceValue() != static_cast<double>(rate - 1))
        state.SkipWithError("the sprayer's measured rate is not the last one sent");
}
BENCHMARK(BM_SprayerRatesThroughTheTaskIntoTheElements)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_FloorSameFramesToOneClientCallback(benchmark::State& state)
{
    Rig& rig = TheRig();
    rig.Listen(&CountFrame);
    TimeBatches(state, [&] { rig.SendBatch(1000); }, Counted);
}
BENCHMARK(BM_FloorSameFramesToOneClientCallback)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_KrcSectionStatusThroughTheTaskIntoTheSections(benchmark::State& state)
{
    Rig& rig = TheRig();
    if (rig.krc == nullptr) {
        state.SkipWithError("the rate-controller family's sprayer mode did not come online");
        return;
    }
    rig.Listen(&ImplementInterfacesTask::ISORxCallBack);
    std::uint32_t first = 0;
    TimeBatches(state, [&] {
        rig.SendKrcBatch(first);
        first += BATCH / KRC_FRAMES_PER_STATUS;
    }, [&] { return Handled(rig); });
    // The sections show the bits of the last structure.
    const auto last = static_cast<std::uint8_t>((first - 1) & 0x1F);
    const ImplementMeter& meter = *rig.krc->GetMeterList().front();
    for (int i = 0; i < KRC_SECTIONS; ++i)
        if (meter.Sections.at(static_cast<std::size_t>(i))->Requested != (((last >> i) & 1) != 0))
            state.SkipWithError("the mode's sections do not show the last status sent");
}
BENCHMARK(BM_KrcSectionStatusThroughTheTaskIntoTheSections)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_FloorSameKrcFramesToOneClientCallback(benchmark::State& state)
{
    Rig& rig = TheRig();
    rig.Listen(&CountFrame);
    TimeBatches(state, [&] { rig.SendKrcBatch(0); }, Counted);
}
BENCHMARK(BM_FloorSameKrcFramesToOneClientCallback)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_CombineMassFlowThroughTheTaskIntoItsMeters(benchmark::State& state)
{
    Rig& rig = TheRig();
    if (rig.combine == nullptr) {
        state.SkipWithError("the simulated harvest monitor did not configure the combine");
        return;
    }
    rig.Listen(&ImplementInterfacesTask::ISORxCallBack);
    std::uint32_t first = 1000;
    TimeBatches(state, [&] {
        // The flows stay within 16 bits.
        if (first + BATCH > 0xFFFF)
            first = 1000;
        rig.SendMassFlowBatch(first);
        first += BATCH;
    }, [&] { return Handled(rig); });
    // The last flow of the last batch is what the mass-flow meter shows.
    const ImplementMeter& flow = *rig.combine->FindMeterByNumber(2);
    if (flow.MeasuredElement->Value.GetSourceValue() != (first - 1) / 100.0)
        state.SkipWithError("the combine's mass flow is not the last one sent");
}
BENCHMARK(BM_CombineMassFlowThroughTheTaskIntoItsMeters)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_FloorSameMassFlowFramesToOneClientCallback(benchmark::State& state)
{
    Rig& rig = TheRig();
    rig.Listen(&CountFrame);
    TimeBatches(state, [&] { rig.SendMassFlowBatch(1000); }, Counted);
}
BENCHMARK(BM_FloorSameMassFlowFramesToOneClientCallback)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
