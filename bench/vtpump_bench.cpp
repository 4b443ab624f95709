// Messages from a producer thread to a consumer thread through a VT message
// pump (Post, Receive, ReleaseMessage: take a free message, fill it, queue
// it, hand it back), beside the same cycle over a bare mutex and condition
// variable pointer queue with pre-built messages (the floor).

#include "MessageLibrary/VTMessagePump.hpp"
#include "OSWrapper/MsgQ.hpp"

#include <benchmark/benchmark.h>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Both benchmarks post from the timing loop to one consumer thread and end it with a marked
// message. This count is passed to the pump, and in the bare cycle it is both the number of
// messages in circulation and the bound of each queue.
constexpr std::uint32_t kSmallCount = 64;
// Timed messages carry source 1, so none of them can end the consumer early.
constexpr std::uint32_t kStopSource = 0xFFFF;
const std::uint8_t kCommand[8] = {0xA8, 0x34, 0x12, 0xFF, 1, 2, 3, 4};

void PumpPostReceiveRelease(benchmark::State& state)
{
    OSWrapperInit();
    // The library may call this function several times while it settles the iteration count, so
    // each call names its pump anew: BenchPump0, then BenchPump1.
    static int run = 0;
    VTMessagePump pump;
    pump.Initialize(("BenchPump" + std::to_string(run++)).c_str(), kSmallCount, 4);
    std::thread consumer([&] {
        for (;;) {
            VTMessage* m = pump.Receive();
            if (m == nullptr)
                break;
            // Read before the release, since a released message may be refilled by the producer.
            const bool stop = m->GetSource() == kStopSource;
            benchmark::DoNotOptimize(m->GetUCHAR(0));
            pump.ReleaseMessage(m);
            if (stop)
                break;
        }
    });
    for (auto _ : state)
        benchmark::DoNotOptimize(pump.Post(1, kCommand, sizeof kCommand, VT_MSG_KIND_ECU_TO_VT));
    pump.Post(kStopSource, kCommand, sizeof kCommand, VT_MSG_KIND_ECU_TO_VT);
    // Joined before Close, so that the consumer is no longer using the pump.
    consumer.join();
    pump.Close();
    state.SetItemsProcessed(state.iterations());
}

// A bounded pointer queue over one mutex and two condition variables.
class BareQueue {
public:
    void Put(VTMessage* m)
    {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            // Never blocks here: of 64 messages one is in the caller's hand, leaving at most 63
            // queued. The producer is held back by Get on the empty free queue instead.
            m_notFull.wait(lock, [this] { return m_items.size() < kSmallCount; });
            m_items.push_back(m);
        }
        m_notEmpty.notify_one();
    }
    VTMessage* Get()
    {
        VTMessage* m;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_notEmpty.wait(lock, [this] { return !m_items.empty(); });
            m = m_items.front();
            m_items.pop_front();
        }
        m_notFull.notify_one();
        return m;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_notEmpty, m_notFull;
    std::deque<VTMessage*> m_items;
};

void BareQueuePostReceiveRelease(benchmark::State& state)
{
    std::vector<VTSmallMessage> messages(kSmallCount);
    BareQueue free, inbox;
    // The queues hold bare pointers into the vector, so it must not be resized from here on.
    for (auto& m : messages)
        free.Put(&m);
    std::thread consumer([&] {
        for (;;) {
            VTMessage* m = inbox.Get();
            const bool stop = m->GetSource() == kStopSource;
            benchmark::DoNotOptimize(m->GetUCHAR(0));
            free.Put(m);
            if (stop)
                break;
        }
    });
    auto post = [&](std::uint32_t source) {
        VTMessage* m = free.Get();
        m->SetSource(source);
        m->SetData(kCommand, sizeof kCommand, VT_MSG_KIND_ECU_TO_VT);
        inbox.Put(m);
        // Only the pointer's value is of use to the caller; the consumer may already have the
        // message.
        return m;
    };
    for (auto _ : state)
        benchmark::DoNotOptimize(post(1));
    post(kStopSource);
    consumer.join();
    state.SetItemsProcessed(state.iterations());
}

// Wall time, because the work is shared with a second thread and includes waiting for it.
BENCHMARK(PumpPostReceiveRelease)->UseRealTime();
BENCHMARK(BareQueuePostReceiveRelease)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
