// The tractor's wheel-based speed (PGN 65096) from a peer on the virtual bus,
// through the controller stand-in, the stack task and a client receiver into
// the performance data task's CAN side: decoded, stored under the task's lock
// and offered to the speed-source rule. Beside it, as the floor, the same
// frames to a bare client callback that only counts them (as can_bench's
// receive path does): the ratio is what the CAN side adds to a frame.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cfenv>
#include <memory>
#include <thread>

#include "BenchBus.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/TaskDB.hpp"
#include "PerformanceData/PerformanceData.hpp"
#include "TimerService/TimerService.hpp"

namespace {

// Below the controller's 512-frame receive queue, so no frame is dropped.
constexpr int BATCH = 400;
constexpr std::uint32_t PGN_WHEEL_BASED_SPEED = 65096;
constexpr std::uint32_t WHEEL_SPEED_ID = 0x0CFE48F0;  // priority 3, from the tractor at 0xF0

std::atomic<std::uint64_t> g_delivered{0};

void Bare(const std::uint8_t*, const CANFrame*)
{
    g_delivered.fetch_add(1, std::memory_order_relaxed);
}

// What the task's receiver does with a frame of a registered PGN.
void IntoTheCANSide(const std::uint8_t* data, const CANFrame* frame)
{
    PerformanceDataInstance()->CAN().Receive(frame->pgn, frame->sourceAddress, frame->bus, data,
                                             frame->dataLength);
    g_delivered.fetch_add(1, std::memory_order_relaxed);
}

struct Rig {
    SteppedClock clock{0};
    BenchBus bus{"SPIB:", "PerfBench"};
    ISOReceiverHandle receiver = nullptr;
    PerformanceData task;
    ISOReceivePGNProc registered = nullptr;

    Rig()
    {
        receiver = ISOInitClientMsgReceiver(TASKDB_GROUP_PLATFORM, PerformanceDataCAN::kReceiverTaskId,
                                            TASKDB_NO_INDEX, 2 * BATCH);
        ISO_NAME name;
        ISOBuildNAME(1, 2, 0, 0, 29, 1, 0, 0x2AB, 1, &name);
        bus.stack->AddInternalNode(0x26, &name, 0, nullptr, ISOGetClientMsgQueue(receiver));
        bus.Claim(clock);
        task.CAN().SetUpValues();
    }
    ~Rig() { ISOCloseClientMsgReceiver(receiver); }
    void Use(ISOReceivePGNProc callback)
    {
        if (registered == callback)
            return;
        const std::uint32_t queue = ISOGetClientMsgQueue(receiver);
        if (registered != nullptr)
            bus.stack->UnregisterReceivePGN(PGN_WHEEL_BASED_SPEED, registered, 0, queue);
        bus.stack->RegisterReceivePGN(PGN_WHEEL_BASED_SPEED, callback, 0, queue);
        registered = callback;
    }
};

Rig& TheRig()
{
    static Rig* rig = [] {
        std::fesetround(FE_TOWARDZERO);
        SetDebugOutputSink([](std::string_view) {});
        OSWrapperInit();
        TaskDBLoadTaskParams(TASKDB_GROUP_PLATFORM, TaskDBPlatformTasks);
        auto* made = new Rig;
        TimerServiceSetClock(&made->clock);
        return made;
    }();
    return *rig;
}

void Run(benchmark::State& state, ISOReceivePGNProc callback)
{
    Rig& rig = TheRig();
    rig.Use(callback);
    CanWireFrame f;
    f.id = WHEEL_SPEED_ID;
    f.length = 8;
    std::uint64_t frames = 0;
    for (auto _ : state) {
        const std::uint64_t target = g_delivered.load() + BATCH;
        for (int i = 0; i < BATCH; ++i) {
            // 1.000 m/s to 1.400 m/s, the distance growing.
            const std::uint32_t speed = 1000 + static_cast<std::uint32_t>(i);
            const std::uint32_t distance = static_cast<std::uint32_t>(frames + i) * 100;
            f.data = {std::uint8_t(speed), std::uint8_t(speed >> 8), std::uint8_t(distance),
                      std::uint8_t(distance >> 8), std::uint8_t(distance >> 16), std::uint8_t(distance >> 24),
                      0xFF, 0xFF};
            rig.bus.peer->Send(f);
        }
        while (g_delivered.load(std::memory_order_relaxed) < target)
            std::this_thread::yield();
        frames += BATCH;
    }
    state.SetItemsProcessed(std::int64_t(frames));
}

void BM_WheelSpeedIntoTheCANSideAndTheSourceRule(benchmark::State& state)
{
    Run(state, &IntoTheCANSide);
    if (TheRig().task.CurrentSource() != SpeedSource::CANWheel)
        state.SkipWithError("the wheel speed did not become the source");
}
BENCHMARK(BM_WheelSpeedIntoTheCANSideAndTheSourceRule)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_FloorWheelSpeedToABareClientCallback(benchmark::State& state)
{
    Run(state, &Bare);
}
BENCHMARK(BM_FloorWheelSpeedToABareClientCallback)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
