// Publishing simple data through a producer's consumer list, beside the bare
// queue round trip it is built on. Compare the ratios, not the absolute times.
#include <atomic>
#include <cfenv>
#include <cstdint>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "IPC/IPCMessage.hpp"
#include "IPC/IPCSimpleDataConsumerParamsList.hpp"
#include "OSWrapper/MsgQ.hpp"

namespace {

constexpr std::uint32_t kStop = 0x02050FFF;
constexpr std::uint32_t kData = 0x02050F00;

struct Wrapper {
    Wrapper() { OSWrapperInit(); }
};
void EnsureWrapper() { static Wrapper w; }

// Floor: one message to another thread's queue and its answer back.
void BM_QueueRoundTrip(benchmark::State& state)
{
    EnsureWrapper();
    const std::uint32_t request = MsgQCreate(250, 64);
    const std::uint32_t reply = MsgQCreate(250, 64);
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
    MsgQDelete(request);
    MsgQDelete(reply);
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
        queues.push_back(MsgQCreate(250, 64));
        list.AddConsumer(queues.back(), kData, 0);
        list.AddConsumer(queues.back(), kStop, 0);
    }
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
    for (std::uint32_t q : queues)
        MsgQDelete(q);
    state.SetItemsProcessed(std::int64_t(received.load()));
    state.counters["publishes_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PublishSimpleData)->Arg(1)->Arg(8)->Arg(32)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
