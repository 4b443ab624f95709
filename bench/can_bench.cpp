// Frames per second through the stack's receive path on the virtual bus: a
// peer's frame goes through the controller stand-in and its receive queue,
// the frame filters and the dispatcher of the stack task to 15 internal nodes,
// and from there as events to 20 client receivers, whose callbacks count it.
// A fully loaded 250 kbit/s bus carries about 1,900 extended frames per
// second; the counter "x_loaded_bus" is the ratio to that.
//
// Beside it, the floors: the same number of 32-byte records through one bare
// queue hop, the cost any design pays to get a frame off the controller, and
// a bare batched fan-out of the same events to 20 consumer threads.
//
// Last, a 1 MB ETP transfer between two stacks (see below).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <cfenv>
#include <cstdio>
#include <ctime>
#include <memory>
#include <thread>
#include <vector>

#include "BenchBus.hpp"
#include "CANController/CANControllerService.hpp"
#include "CANController/VirtualCanBus.hpp"
#include "ISO11783/ISOStack.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/TaskDB.hpp"
#include "TimerService/SteppedClock.hpp"

namespace {

constexpr double LOADED_BUS_FRAMES_PER_SECOND = 1900.0;
// Below the controller's 512-frame receive queue, so no frame is dropped.
constexpr int BATCH = 400;
constexpr int CLIENTS = 20;

std::atomic<std::uint64_t> g_delivered{0};

void OnFrame(const std::uint8_t*, const CANFrame*)
{
    g_delivered.fetch_add(1, std::memory_order_relaxed);
}

// The OS wrapper, the task rows and a hand-stepped clock, once.
struct Environment {
    SteppedClock clock{0};
    Environment()
    {
        std::fesetround(FE_TOWARDZERO);
        SetDebugOutputSink([](std::string_view) {});
        OSWrapperInit();
        TaskDBLoadTaskParams(TASKDB_GROUP_PLATFORM, TaskDBPlatformTasks);
        TimerServiceSetClock(&clock);
    }
};

Environment& Env()
{
    static Environment env;
    return env;
}

// The rigs share the 20 client receivers of the program, so only one lives at
// a time: whichever benchmark runs replaces the rig of another kind, in any
// order and for any number of repetitions.
struct AnyRig {
    virtual ~AnyRig() = default;
};

std::unique_ptr<AnyRig>& RigHolder()
{
    static std::unique_ptr<AnyRig> rig;
    return rig;
}

template <typename T>
T& TheRig()
{
    auto& holder = RigHolder();
    if (!dynamic_cast<T*>(holder.get())) {
        holder.reset();
        holder = std::make_unique<T>();
    }
    return static_cast<T&>(*holder);
}

// CPU time a thread of this process has used so far, in microseconds (0 when
// it cannot be read): the wall time of a burst swings with the machine's
// load, the stack task's own work much less.
double ThreadCpuMicroseconds(std::uint32_t tid)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/task/%u/schedstat", unsigned(tid));
    std::FILE* f = std::fopen(path, "r");
    if (!f)
        return 0;
    unsigned long long ns = 0;
    if (std::fscanf(f, "%llu", &ns) != 1)
        ns = 0;
    std::fclose(f);
    return double(ns) / 1000.0;
}

double ProcessCpuMicroseconds(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
}

// The parameter group the first node's client answers requests for.
constexpr std::uint32_t ANSWERED_PGN = 0xFF10;
struct Rig;
Rig* g_rig = nullptr;
void OnRequest(std::uint32_t pgn, std::uint8_t, std::uint8_t node);

struct Rig final : AnyRig {
    SteppedClock& clock = Env().clock;
    BenchBus bus{"SPIB:", "Bench"};
    IsoStack* stack = bus.stack.get();
    std::vector<ISOReceiverHandle> receivers;
    std::unique_ptr<VirtualCanPeer>& peer = bus.peer;

    Rig()
    {
        for (int i = 0; i < CLIENTS; ++i)
            receivers.push_back(ISOInitClientMsgReceiver(TASKDB_GROUP_PLATFORM, 2500, i, 2 * BATCH));
        for (std::uint32_t n = 0; n < ISO_MAX_INTERNAL_NODES; ++n) {
            ISO_NAME name;
            ISOBuildNAME(1, 2, 0, 0, 130, n, 0, 0x2AB, 1000 + n, &name);
            stack->AddInternalNode(std::uint8_t(0x80 + n), &name, 0, nullptr,
                                   n == 0 ? ISOGetClientMsgQueue(receivers[0]) : 0);
        }
        // Every client hears the broadcast through one of the nodes.
        for (int i = 0; i < CLIENTS; ++i)
            stack->RegisterReceivePGN(0xFEF1, OnFrame, std::uint8_t(i % ISO_MAX_INTERNAL_NODES),
                                      ISOGetClientMsgQueue(receivers[i]));
        stack->RegisterRequestPGNCallback(ANSWERED_PGN, OnRequest, 0);
        bus.Claim(clock);
        g_rig = this;
    }
    ~Rig()
    {
        g_rig = nullptr;
        peer.reset();
        stack->ShutdownStack();
        for (auto r : receivers)
            ISOCloseClientMsgReceiver(r);
    }
};

void OnRequest(std::uint32_t pgn, std::uint8_t, std::uint8_t node)
{
    std::uint8_t answer[8] = {};
    if (g_rig)
        g_rig->stack->SendPGN(6, pgn, ISO_GLOBAL_ADDRESS, answer, 8, node);
}

void BM_ReceivePathTo15NodesAnd20Clients(benchmark::State& state)
{
    Rig& rig = TheRig<Rig>();
    CanWireFrame f;
    f.id = 0x18FEF1A0;
    f.length = 8;
    std::uint64_t frames = 0;
    const std::uint64_t passes = rig.stack->PassCount();
    const double stackCpu = ThreadCpuMicroseconds(rig.stack->StackThreadId());
    const double allCpu = ProcessCpuMicroseconds(CLOCK_PROCESS_CPUTIME_ID);
    const double ownCpu = ProcessCpuMicroseconds(CLOCK_THREAD_CPUTIME_ID);
    for (auto _ : state) {
        std::uint64_t target = g_delivered.load() + std::uint64_t(BATCH) * CLIENTS;
        for (int i = 0; i < BATCH; ++i) {
            f.data[0] = std::uint8_t(i);
            rig.peer->Send(f);
        }
        while (g_delivered.load(std::memory_order_relaxed) < target)
            std::this_thread::yield();
        frames += BATCH;
    }
    state.SetItemsProcessed(std::int64_t(frames));
    state.counters["x_loaded_bus"] =
        benchmark::Counter(double(frames) / LOADED_BUS_FRAMES_PER_SECOND, benchmark::Counter::kIsRate);
    // Each pass of the stack task wakes every client it gave events to: the
    // fewer frames a pass takes, the more hand-overs a frame costs.
    state.counters["frames_per_pass"] =
        double(frames) / double(std::max<std::uint64_t>(1, rig.stack->PassCount() - passes));
    // CPU time per burst of the stack task, and of every other thread but
    // this one (which only sends and waits): the receivers and the
    // controller's.
    const double bursts = double(std::max<std::uint64_t>(1, frames / BATCH));
    const double stackUs = ThreadCpuMicroseconds(rig.stack->StackThreadId()) - stackCpu;
    state.counters["stack_cpu_us"] = stackUs / bursts;
    state.counters["others_cpu_us"] = (ProcessCpuMicroseconds(CLOCK_PROCESS_CPUTIME_ID) - allCpu -
                                       (ProcessCpuMicroseconds(CLOCK_THREAD_CPUTIME_ID) - ownCpu) - stackUs) /
                                      bursts;
}
BENCHMARK(BM_ReceivePathTo15NodesAnd20Clients)->UseRealTime()->Unit(benchmark::kMillisecond);

// The same frames through filters and dispatch to the 15 nodes with no client
// registered for them: what the stack task costs before event delivery.
void BM_ReceivePathTo15NodesNoClients(benchmark::State& state)
{
    Rig& rig = TheRig<Rig>();
    CanWireFrame f;
    f.id = 0x18FEF2A1;  // nobody registered this PGN
    f.length = 8;
    std::uint64_t frames = 0;
    std::uint64_t passes = rig.stack->PassCount();
    for (auto _ : state) {
        std::int32_t before = rig.stack->GetReceiveCount(0, 0xA1);
        std::int64_t target = (before < 0 ? 0 : before) + BATCH;
        for (int i = 0; i < BATCH; ++i)
            rig.peer->Send(f);
        while (rig.stack->GetReceiveCount(0, 0xA1) < target)
            std::this_thread::yield();
        frames += BATCH;
    }
    state.SetItemsProcessed(std::int64_t(frames));
    state.counters["x_loaded_bus"] =
        benchmark::Counter(double(frames) / LOADED_BUS_FRAMES_PER_SECOND, benchmark::Counter::kIsRate);
    state.counters["passes"] = double(rig.stack->PassCount() - passes);
}
BENCHMARK(BM_ReceivePathTo15NodesNoClients)->UseRealTime()->Unit(benchmark::kMillisecond);

// A peer's request answered by a client: the request goes through the
// controller stand-in to the stack task, as an event to the client's
// receiver, whose answer goes through the transmit queue and the
// controller's transmit thread back to the peer. Four hand-overs between
// threads; the floor below hands a token around a ring of as many.
void BM_RequestAnsweredByAClient(benchmark::State& state)
{
    Rig& rig = TheRig<Rig>();
    rig.peer->TakeAll();
    const std::uint32_t answerId = 0x18000080u | (ANSWERED_PGN << 8);
    for (auto _ : state) {
        rig.peer->Send(0x18EA80A0, {std::uint8_t(ANSWERED_PGN), std::uint8_t(ANSWERED_PGN >> 8),
                                    std::uint8_t(ANSWERED_PGN >> 16)});
        if (!rig.peer->WaitFor([&](const CanWireFrame& f) { return f.id == answerId; }, nullptr)) {
            state.SkipWithError("no answer");
            break;
        }
    }
}
BENCHMARK(BM_RequestAnsweredByAClient)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_FloorTokenRingOfFourThreads(benchmark::State& state)
{
    struct Hop {
        std::mutex m;
        std::condition_variable cv;
        std::uint64_t token = 0;
        bool stop = false;
    };
    std::array<Hop, 4> hops;  // hop i is where thread i waits; main waits at 0
    std::vector<std::thread> threads;
    auto pass = [&](Hop& to, std::uint64_t token) {
        {
            std::lock_guard lock(to.m);
            to.token = token;
        }
        to.cv.notify_one();
    };
    auto await = [](Hop& at, std::uint64_t token) {
        std::unique_lock lock(at.m);
        at.cv.wait(lock, [&] { return at.stop || at.token >= token; });
        return !at.stop;
    };
    for (std::size_t i = 1; i < hops.size(); ++i)
        threads.emplace_back([&, i] {
            for (std::uint64_t t = 1; await(hops[i], t); ++t)
                pass(hops[(i + 1) % hops.size()], t);
        });
    std::uint64_t token = 0;
    for (auto _ : state) {
        ++token;
        pass(hops[1], token);
        await(hops[0], token);
    }
    for (std::size_t i = 1; i < hops.size(); ++i) {
        {
            std::lock_guard lock(hops[i].m);
            hops[i].stop = true;
        }
        hops[i].cv.notify_one();
    }
    for (auto& t : threads)
        t.join();
}
BENCHMARK(BM_FloorTokenRingOfFourThreads)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_FloorBareQueueHop(benchmark::State& state)
{
    Env();
    static std::uint32_t q = [] {
        std::uint32_t id = MsgQCreate(512, 32);
        return id;
    }();
    CANFrame f{};
    std::uint64_t frames = 0;
    for (auto _ : state) {
        for (int i = 0; i < BATCH; ++i)
            MsgQSend(q, &f, sizeof f, 0);
        for (int i = 0; i < BATCH; ++i)
            MsgQReceive(q, &f, sizeof f, 0);
        frames += BATCH;
    }
    state.SetItemsProcessed(std::int64_t(frames));
}
BENCHMARK(BM_FloorBareQueueHop)->UseRealTime()->Unit(benchmark::kMillisecond);

// The floor of the receive path: the same fan-out without the stack. One
// thread puts each frame, as a 56-byte event, into the queues of 20 consumer
// threads (a mutex and a list each, locked per event) and wakes each
// consumer once per batch; each consumer takes all it has and counts it.
struct FanOut {
    struct Consumer {
        std::mutex m;
        std::condition_variable cv;
        std::vector<std::array<std::uint8_t, 56>> events;
        bool stop = false;
        std::thread thread;
    };
    std::array<Consumer, CLIENTS> consumers;
    std::atomic<std::uint64_t> counted{0};

    FanOut()
    {
        for (auto& c : consumers) {
            c.events.reserve(2 * BATCH);
            c.thread = std::thread([this, &c] {
                std::vector<std::array<std::uint8_t, 56>> taken;
                taken.reserve(2 * BATCH);
                for (;;) {
                    {
                        std::unique_lock lock(c.m);
                        c.cv.wait(lock, [&] { return c.stop || !c.events.empty(); });
                        if (c.events.empty())
                            return;
                        taken.swap(c.events);
                    }
                    for (const auto& e : taken)
                        OnFrame(e.data(), nullptr);
                    counted.fetch_add(taken.size(), std::memory_order_relaxed);
                    taken.clear();
                }
            });
        }
    }
    ~FanOut()
    {
        for (auto& c : consumers) {
            {
                std::lock_guard lock(c.m);
                c.stop = true;
            }
            c.cv.notify_one();
            c.thread.join();
        }
    }
};

void BM_FloorBatchedFanOutTo20Clients(benchmark::State& state)
{
    FanOut fan;
    std::array<std::uint8_t, 56> event{};
    std::uint64_t frames = 0;
    for (auto _ : state) {
        std::uint64_t target = fan.counted.load() + std::uint64_t(BATCH) * CLIENTS;
        for (int i = 0; i < BATCH; ++i) {
            event[0] = std::uint8_t(i);
            for (auto& c : fan.consumers) {
                std::lock_guard lock(c.m);
                c.events.push_back(event);
            }
        }
        for (auto& c : fan.consumers)
            c.cv.notify_one();
        while (fan.counted.load(std::memory_order_relaxed) < target)
            std::this_thread::yield();
        frames += BATCH;
    }
    state.SetItemsProcessed(std::int64_t(frames));
    state.counters["x_loaded_bus"] =
        benchmark::Counter(double(frames) / LOADED_BUS_FRAMES_PER_SECOND, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FloorBatchedFanOutTo20Clients)->UseRealTime()->Unit(benchmark::kMillisecond);

// A 1 MB ETP transfer between two stacks on one virtual bus, passes back to
// back and no bus-rate limit: the stacks' own cost. A real 250 kbit/s bus
// moves about 3.3 kB/s of ETP payload; "x_real_bus" is the ratio to that.
constexpr double REAL_BUS_ETP_BYTES_PER_SECOND = 3300.0;
constexpr std::uint32_t ETP_SIZE = 1u << 20;

struct EtpRig final : AnyRig {
    VirtualCanNetwork net;
    std::unique_ptr<IsoStack> a, b;
    ISOReceiverHandle ra = nullptr, rb = nullptr;
    std::uint8_t nodeA = 0, nodeB = 0;
    std::vector<std::uint8_t> message = std::vector<std::uint8_t>(ETP_SIZE, 0x5A);
    std::atomic<std::uint64_t> received{0};
    std::atomic<std::uint64_t> finished{0};
    std::size_t supplied = 0;  // the sending client counts the bytes it has supplied

    static EtpRig* self;

    static void SendData(std::uint32_t, const std::uint8_t*, const CANFrame* f, std::uint16_t, std::uint16_t)
    {
        std::size_t off = self->supplied;
        self->supplied += f->dataLength;
        self->a->AckMultiPacketData(ISO_DIRECTION_TRANSMIT, f->pgn, f->dataLength, self->message.data() + off,
                                    f->pduSpecific, self->nodeA);
    }
    static void ConA(std::uint32_t d, std::uint32_t pgn, std::uint32_t, std::uint8_t peer)
    {
        self->a->AcceptMultiPacketSession(d, pgn, SendData, peer, self->nodeA);
    }
    static void ReceiveData(std::uint32_t, const std::uint8_t* data, const CANFrame* f, std::uint16_t,
                            std::uint16_t)
    {
        self->received += f->dataLength;
        self->b->AckMultiPacketData(ISO_DIRECTION_RECEIVE, f->pgn, f->dataLength, data, f->sourceAddress,
                                    self->nodeB);
    }
    static void ConB(std::uint32_t d, std::uint32_t pgn, std::uint32_t, std::uint8_t peer)
    {
        self->b->AcceptMultiPacketSession(d, pgn, ReceiveData, peer, self->nodeB);
    }
    static void Status(std::uint32_t, std::uint32_t, std::uint32_t)
    {
        ++self->finished;
    }

    static IsoStackConfig Controller(VirtualCanNetwork& net, const std::string& tag)
    {
        CANControllerConfig c;
        c.network = &net;
        c.deviceName = "SPI" + tag + ":";
        c.rxQueueName = tag + "Rx";
        c.txQueueNames[0] = tag + "Tx1";
        c.txQueueNames[1] = tag + "Tx2";
        CANControllerStart(c);
        IsoStackConfig s;
        s.controller = {c.deviceName, c.rxQueueName, {c.txQueueNames[0], c.txQueueNames[1]}};
        return s;
    }

    EtpRig()
    {
        Environment& base = Env();
        self = this;
        a = std::make_unique<IsoStack>(Controller(net, "EtpA"));
        b = std::make_unique<IsoStack>(Controller(net, "EtpB"));
        a->InitStack();
        b->InitStack();
        ra = ISOInitClientMsgReceiver(TASKDB_GROUP_PLATFORM, 2500, 40, 64);
        rb = ISOInitClientMsgReceiver(TASKDB_GROUP_PLATFORM, 2500, 41, 64);
        ISO_NAME na, nb;
        ISOBuildNAME(1, 2, 0, 0, 130, 0, 0, 0x2AB, 3000, &na);
        ISOBuildNAME(1, 2, 0, 0, 130, 1, 0, 0x2AB, 3001, &nb);
        nodeA = a->AddInternalNode(0x20, &na, 0, nullptr, ISOGetClientMsgQueue(ra));
        nodeB = b->AddInternalNode(0x21, &nb, 0, nullptr, ISOGetClientMsgQueue(rb));
        a->WaitForPasses(2);
        b->WaitForPasses(2);
        base.clock.Advance(ISO_CLAIM_WAIT_MS + 2);
        a->WaitForPasses(2);
        b->WaitForPasses(2);
        a->RegisterTPStatusCallback(Status, nodeA);
        a->RegisterMSTAConMgtCallback(ConA, nodeA);
        b->RegisterMSTAConMgtCallback(ConB, nodeB);
    }
    ~EtpRig()
    {
        a->ShutdownStack();
        b->ShutdownStack();
        ISOCloseClientMsgReceiver(ra);
        ISOCloseClientMsgReceiver(rb);
        CANControllerStop("SPIEtpA:");
        CANControllerStop("SPIEtpB:");
    }
};
EtpRig* EtpRig::self = nullptr;

void BM_Etp1MBBetweenTwoStacks(benchmark::State& state)
{
    EtpRig& rig = TheRig<EtpRig>();
    std::uint64_t bytes = 0;
    for (auto _ : state) {
        std::uint64_t done = rig.finished.load() + 1;
        rig.supplied = 0;
        rig.a->SendPGN(6, 0xEF00, 0x21, rig.message.data(), ETP_SIZE, rig.nodeA);
        while (rig.finished.load() < done)
            std::this_thread::yield();
        bytes += ETP_SIZE;
    }
    state.SetBytesProcessed(std::int64_t(bytes));
    state.counters["x_real_bus"] =
        benchmark::Counter(double(bytes) / REAL_BUS_ETP_BYTES_PER_SECOND, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Etp1MBBetweenTwoStacks)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
