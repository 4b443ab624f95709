// Publishing simple data through a producer's consumer list, beside the bare
// queue round trip it is built on. Compare the ratios, not the absolute times.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <cfenv>
#include <cstdint>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "IPC/IPCCommonDataObject.hpp"
#include "IPC/IPCDataObjectAccessor.hpp"
#include "IPC/IPCDataObjectFactory.hpp"
#include "IPC/IPCDataObjectManager.hpp"
#include "IPC/IPCMessage.hpp"
#include "IPC/IPCSimpleDataConsumerParamsList.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/SharedDataRegion.hpp"
#include "OSWrapper/SharedMemory.hpp"

namespace {

constexpr std::uint32_t kStop = 0x02050FFF;
constexpr std::uint32_t kData = 0x02050F00;

struct Wrapper {
    Wrapper() { OSWrapperInit(); }
};
void EnsureWrapper() { static Wrapper w; }

// Queue ids are never reused and the set holds 500, while the library calls a
// benchmark many times (calibration, repetitions): each queue is created once
// and kept for every later run. Slots: 0-1 round trip, 2-33 publish, 40-47
// data object.
std::uint32_t BenchQueue(int slot)
{
    static std::mutex m;
    static std::uint32_t ids[48] = {};
    std::lock_guard<std::mutex> lock(m);
    if (ids[slot] == MSGQ_NULL_ID)
        ids[slot] = MsgQCreate(250, 64);
    return ids[slot];
}

// A queue that could not be created would leave a thread waiting for ever.
bool QueuesReady(benchmark::State& state, const std::vector<std::uint32_t>& queues)
{
    for (std::uint32_t q : queues)
        if (q == MSGQ_NULL_ID) {
            state.SkipWithError("could not create a queue");
            return false;
        }
    return true;
}

// Floor: one message to another thread's queue and its answer back.
void BM_QueueRoundTrip(benchmark::State& state)
{
    EnsureWrapper();
    const std::uint32_t request = BenchQueue(0);
    const std::uint32_t reply = BenchQueue(1);
    if (!QueuesReady(state, {request, reply}))
        return;
    std::thread echo([&] {
        std::fesetround(FE_TOWARDZERO);
        std::uint8_t buf[64];
        for (;;) {
            int n = MsgQReceive(request, buf, sizeof(buf), MSGQ_WAIT_FOREVER);
            if (n <= 0)
                continue;
            std::uint32_t type;
            std::memcpy(&type, buf, 4);
            MsgQSend(reply, buf, std::uint32_t(n), MSGQ_WAIT_FOREVER);
            if (type == kStop)
                return;
        }
    });
    std::uint8_t msg[64] = {};
    IPCMessageHeader h{kData, 64, 0, 0, 0};
    std::memcpy(msg, &h, sizeof(h));
    std::uint8_t in[64];
    for (auto _ : state) {
        MsgQSend(request, msg, 64, MSGQ_WAIT_FOREVER);
        MsgQReceive(reply, in, sizeof(in), MSGQ_WAIT_FOREVER);
    }
    h.MessageType = kStop;
    std::memcpy(msg, &h, sizeof(h));
    MsgQSend(request, msg, 64, MSGQ_WAIT_FOREVER);
    MsgQReceive(reply, in, sizeof(in), MSGQ_WAIT_FOREVER);
    echo.join();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_QueueRoundTrip)->UseRealTime();

// One 64-byte simple-data message published to N consumers, each draining
// its own queue on its own thread, as consumer tasks do.
void BM_PublishSimpleData(benchmark::State& state)
{
    EnsureWrapper();
    const int consumers = int(state.range(0));
    IPCSimpleDataConsumerParamsList list;
    std::vector<std::uint32_t> queues;
    for (int i = 0; i < consumers; ++i) {
        queues.push_back(BenchQueue(2 + i));
        list.AddConsumer(queues.back(), kData, 0);
        list.AddConsumer(queues.back(), kStop, 0);
    }
    if (!QueuesReady(state, queues))
        return;
    const std::uint32_t declared[] = {kData};
    list.AddMessageTypes(declared, 1);

    std::atomic<std::uint64_t> received{0};
    std::vector<std::thread> threads;
    for (std::uint32_t q : queues) {
        threads.emplace_back([q, &received] {
            std::fesetround(FE_TOWARDZERO);
            std::uint8_t buf[64];
            for (;;) {
                int n = MsgQReceive(q, buf, sizeof(buf), MSGQ_WAIT_FOREVER);
                if (n < 20)
                    continue;
                std::uint32_t type;
                std::memcpy(&type, buf, 4);
                if (type == kStop)
                    return;
                received.fetch_add(1, std::memory_order_relaxed);
            }
        });
    }

    std::uint8_t msg[64] = {};
    for (auto _ : state) {
        IPCMessageHeader h{kData, 64, 0, 0, 0};
        std::memcpy(msg, &h, sizeof(h));
        // Waits when a consumer falls behind, as a producer with a time-out does.
        list.SendToConsumers(msg, -1, 0);
    }
    IPCMessageHeader stop{kStop, 20, 0, 0, 0};
    list.SendToConsumers(&stop, -1, 0);
    for (auto& t : threads)
        t.join();
    state.SetItemsProcessed(std::int64_t(received.load()));
    state.counters["publishes_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PublishSimpleData)->Arg(1)->Arg(8)->Arg(32)->UseRealTime();

constexpr std::uint32_t kObjectType = 0x02050F10;
constexpr int kReaders = 8;

class Object4K : public IPCCommonDataObject {
public:
    explicit Object4K(IPCDataObjectManager* owner) : IPCCommonDataObject(owner) {}
    std::uint32_t GetMessageType() const override { return kObjectType; }
    std::uint32_t GetObjectSize() const override { return sizeof(Object4K); }
    std::uint32_t GetUpdateSize() const override { return sizeof(bytes); }
    std::uint8_t bytes[4096] = {};
};

std::uint32_t Sum(const std::uint8_t* bytes)
{
    std::uint32_t s = 0;
    for (int i = 0; i < 4096; ++i)
        s += bytes[i];
    return s;
}

// A 4 KiB data object published in five rotating copies to 8 consumers, each
// reading every update through an accessor on its own thread.
void BM_DataObjectPublishAndRead(benchmark::State& state)
{
    EnsureWrapper();
    SharedDataRegion region;
    region.SetName("Test1region");
    MemoryPartition* partition = region.AddPartition(5, sizeof(Object4K), "Test1Partition");
    region.Create();
    IPCDataObjectFactoryT<Object4K> factory(partition);
    IPCDataObjectManager manager(IPCDataObjectKey(kObjectType), 5, &factory, false);

    std::vector<std::uint32_t> queues;
    for (int i = 0; i < kReaders; ++i) {
        queues.push_back(BenchQueue(40 + i));
        if (!QueuesReady(state, {queues.back()}))
            return;
        auto reg = IPCMakeMessage<IPCCommonDataRegistrationMessage>(MT_REGISTER_FOR_COMMON_DATA_UPDATES);
        reg.ConsumerQueueId = queues.back();
        reg.SubscribedType = kObjectType;
        reg.DomainId = std::int32_t(SELF_DOMAIN_ID);
        manager.AddCommonDataConsumer(IPCMessage(&reg, sizeof(reg)));
    }
    std::atomic<std::uint64_t> reads{0};
    std::vector<std::thread> readers;
    for (std::uint32_t q : queues) {
        readers.emplace_back([q, &reads] {
            std::fesetround(FE_TOWARDZERO);
            std::uint8_t msg[64];
            for (;;) {
                if (MsgQReceive(q, msg, sizeof(msg), MSGQ_WAIT_FOREVER) < 20)
                    continue;
                std::uint32_t type;
                std::memcpy(&type, msg, 4);
                if (type == kStop)
                    return;
                IPCDataObjectAccessor reader(msg);
                benchmark::DoNotOptimize(Sum(static_cast<Object4K*>(reader.GetObject())->bytes));
                reads.fetch_add(1, std::memory_order_relaxed);
            }
        });
    }
    std::uint8_t value = 0;
    for (auto _ : state) {
        auto* copy = static_cast<Object4K*>(manager.GetCurrentObject());
        {
            IPCDataObjectAccessor writer(copy);
            std::memset(copy->bytes, ++value, sizeof(copy->bytes));
        }
        copy->Publish(-1, 0, nullptr);
    }
    IPCMessageHeader stop{kStop, 20, 0, 0, 0};
    for (std::uint32_t q : queues)
        MsgQSend(q, &stop, 20, MSGQ_WAIT_FOREVER);
    for (auto& t : readers)
        t.join();
    state.SetItemsProcessed(state.iterations());
    state.counters["reads_per_s"] = benchmark::Counter(double(reads.load()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DataObjectPublishAndRead)->UseRealTime();

// Floor: one 4 KiB copy behind a mutex; the writer bumps a sequence number and
// wakes 8 readers, each copying the latest version under the mutex.
void BM_MutexGuardedCopy(benchmark::State& state)
{
    std::mutex lock;
    std::condition_variable changed;
    std::uint8_t shared[4096] = {};
    std::uint64_t sequence = 0;
    bool stop = false;
    std::atomic<std::uint64_t> reads{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < kReaders; ++i) {
        readers.emplace_back([&] {
            std::fesetround(FE_TOWARDZERO);
            std::uint64_t seen = 0;
            std::uint8_t local[4096];
            for (;;) {
                std::unique_lock<std::mutex> guard(lock);
                changed.wait(guard, [&] { return stop || sequence != seen; });
                if (stop)
                    return;
                seen = sequence;
                std::memcpy(local, shared, sizeof(local));
                guard.unlock();
                benchmark::DoNotOptimize(Sum(local));
                reads.fetch_add(1, std::memory_order_relaxed);
            }
        });
    }
    std::uint8_t value = 0;
    for (auto _ : state) {
        {
            std::lock_guard<std::mutex> guard(lock);
            std::memset(shared, ++value, sizeof(shared));
            ++sequence;
        }
        changed.notify_all();
    }
    {
        std::lock_guard<std::mutex> guard(lock);
        stop = true;
    }
    changed.notify_all();
    for (auto& t : readers)
        t.join();
    state.SetItemsProcessed(state.iterations());
    state.counters["reads_per_s"] = benchmark::Counter(double(reads.load()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MutexGuardedCopy)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
