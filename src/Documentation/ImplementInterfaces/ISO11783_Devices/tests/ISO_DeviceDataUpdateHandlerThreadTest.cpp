#include "EngineHarness.hpp"
#include "ISO11783_Devices/ISO_DeviceDataUpdateHandler.hpp"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {

using isodevtest::EngineHarness;
using isodevtest::RecordingDevice;

// The implement interfaces thread registers and polls while the task
// controller's thread delivers values, refusals and task states for the
// same pairs.
TEST(ISO_DeviceDataUpdateHandlerThreads, ValuesArriveWhileTheDeviceRegistersAndPolls)
{
    EngineHarness harness;
    RecordingDevice device;
    ISO_DeviceDataUpdateHandler handler(&device, &harness.engine, EngineHarness::kNode);
    harness.engine.AddDataUpdateHandler(EngineHarness::kNode, &handler);
    constexpr std::uint16_t kPairs = 200;
    std::atomic<bool> registering{true};

    std::thread taskController([&] {
        std::uint16_t round = 0;
        while (registering.load()) {
            const auto ddi = static_cast<std::uint16_t>(round % kPairs);
            harness.WorkingSetValue(1, ddi, round);
            const std::uint8_t nack[8] = {static_cast<std::uint8_t>(0x0D | (1 << 4)),
                                          0,
                                          static_cast<std::uint8_t>(ddi),
                                          0,
                                          0x08,
                                          0xFF,
                                          0xFF,
                                          0xFF};
            harness.engine.OnISOMessage(0xCB00, EngineHarness::kNode, 8, nack);
            harness.WorkingSetTask(round % 2 == 0);
            ++round;
        }
    });
    for (std::uint16_t ddi = 0; ddi < kPairs; ++ddi) {
        handler.SubscribeSlow(1, ddi, true, true, BINDING_DEVICE_VALUE, nullptr);
        handler.SubscribeFast(1, ddi, true, BINDING_DEVICE_WORK_STATE, nullptr);
        handler.Poll();
        if (ddi % 20 == 0)
            handler.StartMeasurements();
        harness.Drain();
    }
    registering.store(false);
    taskController.join();
    harness.engine.RemoveDataUpdateHandler(EngineHarness::kNode, &handler);

    // Every pair sits in exactly one list of each rate, whatever the order.
    const std::size_t slow = handler.GetOnChangeList().size() + handler.GetInterval2000List().size();
    const std::size_t fast = handler.GetInterval200List().size() + handler.GetPoll200List().size();
    EXPECT_EQ(slow + handler.GetPoll2000List().size(), kPairs);
    EXPECT_EQ(fast, kPairs);
    EXPECT_EQ(handler.GetTargets(1, 5).size(), 2u);
}

} // namespace
