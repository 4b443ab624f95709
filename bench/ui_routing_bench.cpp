// A UI support message through the user interface's handler router, with
// 2,000 registrations, beside the bare multimap lookups the router makes for
// it: what decoding, collecting, ordering and calling the delegate cost on
// top of finding the registrations.
#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <vector>

#include "IPC/IPCIds.hpp"
#include "IPC/IPCMessage.hpp"
#include "UISupport/UIHandlerKey.hpp"
#include "UISupport/UIHandlerRouter.hpp"

namespace {

constexpr int kRegistrations = 2000;
constexpr std::uint16_t kFirstObject = 1000;
constexpr std::uint16_t kPage = 7;
constexpr int kMessages = 64;

struct Counter {
    std::uint64_t calls = 0;
    void OnButton(UIButtonActivationEvent* e) { calls += e->GetObjectId(); }
};

// Button releases for objects spread over the registrations.
std::vector<std::vector<std::uint8_t>> Records()
{
    std::vector<std::vector<std::uint8_t>> records;
    for (int i = 0; i < kMessages; ++i) {
        const auto object = static_cast<std::uint16_t>(kFirstObject + (i * 31) % kRegistrations);
        std::vector<std::uint8_t> record(32, 0xFF);
        const IPCMessageHeader header{UISupportMessage, 32, 0, 0, 0};
        std::memcpy(record.data(), &header, sizeof header);
        const std::uint32_t length = 8;
        std::memcpy(record.data() + 20, &length, 4);
        const std::uint8_t payload[8] = {0x01, 0x00, std::uint8_t(object), std::uint8_t(object >> 8), 0xEE, 0x03, 1, 0xFF};
        std::memcpy(record.data() + 24, payload, 8);
        records.push_back(record);
    }
    return records;
}

void BM_HandlerRouterProcessMessage(benchmark::State& state)
{
    UIHandlerRouter router;
    Counter counter;
    for (int i = 0; i < kRegistrations; ++i)
        router.AddHandler(&counter, &Counter::OnButton, static_cast<std::uint16_t>(kFirstObject + i),
                          i % 2 == 0 ? kPage : UI_ANY_ID);
    const std::uint8_t shown[8] = {UI_PAGE_SHOWN, kPage, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    router.Decode(shown, sizeof shown);
    const auto records = Records();
    std::size_t next = 0;
    for (auto _ : state) {
        const auto& r = records[next++ % records.size()];
        benchmark::DoNotOptimize(router.ProcessMessage(IPCMessage(r.data(), r.size())));
    }
    benchmark::DoNotOptimize(counter.calls);
}
BENCHMARK(BM_HandlerRouterProcessMessage);

// The floor: the four equal_range lookups a button event on a shown page
// makes, in a multimap of the same keys.
void BM_BareMultimapLookups(benchmark::State& state)
{
    std::multimap<UIHandlerKey, int> registrations;
    for (int i = 0; i < kRegistrations; ++i)
        registrations.emplace(UIHandlerKey(UI_EVENT_BUTTON_ACTIVATION, static_cast<std::uint16_t>(kFirstObject + i),
                                           i % 2 == 0 ? kPage : UI_ANY_ID, std::uint32_t(i)),
                              i);
    const auto records = Records();
    std::size_t next = 0;
    std::uint64_t found = 0;
    for (auto _ : state) {
        const auto& r = records[next++ % records.size()];
        const auto object = static_cast<std::uint16_t>(r[26] | r[27] << 8);
        for (const UIHandlerKey& key : {UIHandlerKey(1, object, kPage), UIHandlerKey(1, object, UI_ANY_ID),
                                        UIHandlerKey(1, UI_ANY_ID, kPage), UIHandlerKey(1, UI_ANY_ID, UI_ANY_ID)}) {
            const auto [first, last] = registrations.equal_range(key);
            for (auto it = first; it != last; ++it)
                found += static_cast<std::uint64_t>(it->second);
        }
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_BareMultimapLookups);

} // namespace

BENCHMARK_MAIN();
