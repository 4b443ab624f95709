// The tractor's wheel-based speed (PGN 65096) from a peer on the virtual bus,
// through the controller stand-in, the stack task and a client receiver into
// the performance data task's CAN side: decoded, stored under the task's lock
// and offered to the speed-source rule. Beside it, as the floor, the same
// frames to a bare client callback that only counts them (as can_bench's
// receive path does): the ratio is what the CAN side adds to a frame.
//
// The tractor's wheel speed on the CCD bus (message 40) from the simulated
// bus, through the CCD service's receiving task and the side's own receive
// task into the latest values and the speed-source rule; beside it, as the
// floor, the same messages through one bare queue to a thread that counts
// them. Both keep at most eight messages under way: the receive queue holds
// ten, and the service drops what does not fit.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cfenv>
#include <memory>
#include <thread>

#include "BenchBus.hpp"
#include "Board/BoardSim.hpp"
#include "CCDServ/CCDServ.hpp"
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

constexpr int CCD_BATCH = 400;
constexpr int CCD_UNDER_WAY = 8;

// Ends the side's receive task and the CCD service's before the program's
// statics go, the service among them.
struct CCDSideStop {
    ~CCDSideStop()
    {
        TheRig().task.CCD().StopReceiveTask();
        CCDServShutdown();
    }
};

// The CCD side's receive task, registered for message 40 on the simulated
// bus, the first time it is needed.
bool StartTheCCDSide()
{
    static const bool started = [] {
        PerformanceData& task = TheRig().task;
        BoardSimCcdConnect();
        if (CCDServInit() != 0)
            return false;
        task.CCD().SetUpValues();
        if (!task.CCD().SpawnReceiveTask() || !task.CCD().WaitForQueue())
            return false;
        task.CCD().RegisterMessage(40);
        return true;
    }();
    // Made after the board's state and the service that the side started, so
    // that it goes first at exit and ends the receive task while they stand.
    static CCDSideStop stop;
    return started;
}

// Message i of a batch carries i thousandths of a km/h, so the wheel speed
// tells how many the task has handled.
int HandledByTheCCDSide()
{
    PerformanceData& task = TheRig().task;
    std::lock_guard held(task.Lock());
    return static_cast<int>(task.CCD().WheelSpeed() * 1000.0 + 0.5);
}

void BM_CCDWheelSpeedThroughTheServiceIntoTheReceiveTask(benchmark::State& state)
{
    if (!StartTheCCDSide()) {
        state.SkipWithError("the CCD side did not start");
        return;
    }
    std::uint64_t messages = 0;
    for (auto _ : state) {
        BoardSimCcdDeliver({40, 0, 0});
        while (HandledByTheCCDSide() != 0)
            std::this_thread::yield();
        for (int sent = 1; sent <= CCD_BATCH; ++sent) {
            while (sent - HandledByTheCCDSide() > CCD_UNDER_WAY)
                std::this_thread::yield();
            BoardSimCcdDeliver({40, std::uint8_t(sent >> 8), std::uint8_t(sent)});
        }
        while (HandledByTheCCDSide() != CCD_BATCH)
            std::this_thread::yield();
        messages += CCD_BATCH + 1;
    }
    state.SetItemsProcessed(std::int64_t(messages));
    if (TheRig().task.CurrentSource() != SpeedSource::CCDWheel && TheRig().task.CurrentSource() != SpeedSource::CANWheel)
        state.SkipWithError("the CCD wheel speed was not offered to the rule");
}
BENCHMARK(BM_CCDWheelSpeedThroughTheServiceIntoTheReceiveTask)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_FloorCCDMessagesThroughABareQueue(benchmark::State& state)
{
    TheRig();
    const std::uint32_t queue = MsgQCreate(10, 30);
    std::atomic<int> handled{0};
    std::thread reader([&] {
        std::uint8_t message[30];
        for (;;) {
            const int n = MsgQReceive(queue, message, sizeof message, MSGQ_WAIT_FOREVER);
            if (n == 1)
                return;
            if (n == 3)
                handled.store(message[1] << 8 | message[2], std::memory_order_release);
        }
    });
    std::uint64_t messages = 0;
    for (auto _ : state) {
        const std::uint8_t zero[] = {40, 0, 0};
        MsgQSend(queue, zero, sizeof zero, MSGQ_WAIT_FOREVER);
        while (handled.load(std::memory_order_acquire) != 0)
            std::this_thread::yield();
        for (int sent = 1; sent <= CCD_BATCH; ++sent) {
            while (sent - handled.load(std::memory_order_acquire) > CCD_UNDER_WAY)
                std::this_thread::yield();
            const std::uint8_t m[] = {40, std::uint8_t(sent >> 8), std::uint8_t(sent)};
            MsgQSend(queue, m, sizeof m, MSGQ_WAIT_FOREVER);
        }
        while (handled.load(std::memory_order_acquire) != CCD_BATCH)
            std::this_thread::yield();
        messages += CCD_BATCH + 1;
    }
    const std::uint8_t stop = 0;
    MsgQSend(queue, &stop, 1, MSGQ_WAIT_FOREVER);
    reader.join();
    MsgQDelete(queue);
    state.SetItemsProcessed(std::int64_t(messages));
}
BENCHMARK(BM_FloorCCDMessagesThroughABareQueue)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
