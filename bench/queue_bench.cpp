// Round trip of one message between two threads through the OS wrapper's
// queues, beside the same ping-pong over a bare mutex and condition variable
// (the floor: what any in-process queue built on them must pay).

#include "OSWrapper/MsgQ.hpp"

#include <benchmark/benchmark.h>
#include <cfenv>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

constexpr std::uint32_t kMessageSize = 64;
constexpr std::uint32_t kStop = 0xFFFFFFFFu;

void QueueRoundTrip(benchmark::State& state)
{
    OSWrapperInit();
    std::uint32_t request = MsgQCreate(16, kMessageSize);
    std::uint32_t reply = MsgQCreate(16, kMessageSize);
    std::thread echo([&] {
        std::fesetround(FE_TOWARDZERO);
        unsigned char message[kMessageSize];
        for (;;) {
            int n = MsgQReceive(request, message, sizeof message, MSGQ_WAIT_FOREVER);
            std::uint32_t tag;
            std::memcpy(&tag, message, sizeof tag);
            if (n < 0 || tag == kStop)
                break;
            MsgQSend(reply, message, static_cast<std::uint32_t>(n), MSGQ_WAIT_FOREVER, 0);
        }
    });

    unsigned char message[kMessageSize] = {};
    std::uint32_t tag = 0;
    for (auto _ : state) {
        ++tag;
        std::memcpy(message, &tag, sizeof tag);
        MsgQSend(request, message, sizeof message, MSGQ_WAIT_FOREVER, 0);
        int n = MsgQReceive(reply, message, sizeof message, MSGQ_WAIT_FOREVER);
        benchmark::DoNotOptimize(n);
    }
    std::memcpy(message, &kStop, sizeof kStop);
    MsgQSend(request, message, sizeof message, MSGQ_WAIT_FOREVER, 0);
    echo.join();
    OSWrapperRelease();
    state.SetItemsProcessed(state.iterations());
}

// The floor: one slot each way, a mutex and a condition variable per direction.
struct Mailbox {
    std::mutex mutex;
    std::condition_variable ready;
    bool full = false;
    unsigned char message[kMessageSize];

    void Put(const unsigned char* data)
    {
        {
            std::unique_lock<std::mutex> lock(mutex);
            ready.wait(lock, [this] { return !full; });
            std::memcpy(message, data, kMessageSize);
            full = true;
        }
        ready.notify_one();
    }
    void Get(unsigned char* data)
    {
        {
            std::unique_lock<std::mutex> lock(mutex);
            ready.wait(lock, [this] { return full; });
            std::memcpy(data, message, kMessageSize);
            full = false;
        }
        ready.notify_one();
    }
};

void CondVarPingPong(benchmark::State& state)
{
    Mailbox request;
    Mailbox reply;
    std::thread echo([&] {
        unsigned char message[kMessageSize];
        for (;;) {
            request.Get(message);
            std::uint32_t tag;
            std::memcpy(&tag, message, sizeof tag);
            if (tag == kStop)
                break;
            reply.Put(message);
        }
    });

    unsigned char message[kMessageSize] = {};
    std::uint32_t tag = 0;
    for (auto _ : state) {
        ++tag;
        std::memcpy(message, &tag, sizeof tag);
        request.Put(message);
        reply.Get(message);
        benchmark::DoNotOptimize(message[0]);
    }
    std::memcpy(message, &kStop, sizeof kStop);
    request.Put(message);
    echo.join();
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(QueueRoundTrip)->UseRealTime();
BENCHMARK(CondVarPingPong)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    std::fesetround(FE_TOWARDZERO);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
