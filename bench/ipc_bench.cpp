// Publishing simple data through a producer's consumer list, beside the bare
// queue round trip it is built on, and a data object delivered to 8 readers
// beside the same delivery built from bare mutexes and condition variables.
// Compare the ratios, not the absolute times.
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

// Floor of the data-object publish, built the same way from bare parts: five
// rotating 4 KiB copies, each behind its own mutex; the writer fills the next
// copy and posts {copy, version} into 8 readers' queues (a mutex, two
// condition variables and a ring of 250 each, the writer waiting while one is
// full); every reader takes every update, reads the copy under its mutex and
// sums it, as the readers above do through their accessors.
struct BareUpdate {
    std::uint32_t copy;
    std::uint32_t version;
};

class BareQueue {
public:
    void Push(const BareUpdate& u)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_notFull.wait(lock, [&] { return m_count < kDepth; });
        m_ring[(m_head + m_count) % kDepth] = u;
        ++m_count;
        lock.unlock();
        m_notEmpty.notify_one();
    }
    BareUpdate Pop()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_notEmpty.wait(lock, [&] { return m_count > 0; });
        const BareUpdate u = m_ring[m_head];
        m_head = (m_head + 1) % kDepth;
        --m_count;
        lock.unlock();
        m_notFull.notify_one();
        return u;
    }

private:
    static constexpr std::uint32_t kDepth = 250;
    std::mutex m_mutex;
    std::condition_variable m_notEmpty;
    std::condition_variable m_notFull;
    BareUpdate m_ring[kDepth];
    std::uint32_t m_head = 0;
    std::uint32_t m_count = 0;
};

void BM_FloorBareQueuesEveryUpdate(benchmark::State& state)
{
    constexpr std::uint32_t kCopies = 5;
    constexpr std::uint32_t kStopCopy = 0xFFFFFFFFu;
    struct Copy {
        std::mutex lock;
        std::uint32_t version = 0;
        std::uint8_t bytes[4096] = {};
    };
    auto copies = std::make_unique<Copy[]>(kCopies);
    auto queues = std::make_unique<BareQueue[]>(kReaders);
    std::atomic<std::uint64_t> reads{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < kReaders; ++i) {
        readers.emplace_back([&, q = &queues[std::size_t(i)]] {
            std::fesetround(FE_TOWARDZERO);
            for (;;) {
                const BareUpdate u = q->Pop();
                if (u.copy == kStopCopy)
                    return;
                Copy& c = copies[u.copy];
                std::lock_guard<std::mutex> guard(c.lock);
                benchmark::DoNotOptimize(c.version == u.version);
                benchmark::DoNotOptimize(Sum(c.bytes));
                reads.fetch_add(1, std::memory_order_relaxed);
            }
        });
    }
    std::uint8_t value = 0;
    std::uint32_t next = 0;
    std::uint32_t version = 0;
    for (auto _ : state) {
        Copy& c = copies[next];
        {
            // Waits for readers still on this copy, as the manager does
            // before it recycles one.
            std::lock_guard<std::mutex> guard(c.lock);
            std::memset(c.bytes, ++value, sizeof(c.bytes));
            c.version = ++version;
        }
        for (int i = 0; i < kReaders; ++i)
            queues[std::size_t(i)].Push(BareUpdate{next, version});
        next = (next + 1) % kCopies;
    }
    for (int i = 0; i < kReaders; ++i)
        queues[std::size_t(i)].Push(BareUpdate{kStopCopy, 0});
    for (auto& t : readers)
        t.join();
    state.SetItemsProcessed(state.iterations());
    state.counters["reads_per_s"] = benchmark::Counter(double(reads.load()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FloorBareQueuesEveryUpdate)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
