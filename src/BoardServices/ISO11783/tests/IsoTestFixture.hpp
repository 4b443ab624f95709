#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "CANController/CANControllerService.hpp"
#include "CANController/VirtualCanBus.hpp"
#include "ISO11783/ISOStack.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/TaskDB.hpp"
#include "TestSupport/OutputCapture.hpp"
#include "TestSupport/PlatformEnvironment.hpp"
#include "TimerService/SteppedClock.hpp"

// What client callbacks saw. Callbacks are plain functions, so the record is
// one global object, reset by every test.
struct IsoRecorder {
    struct Received {
        CANFrame frame;
        std::vector<std::uint8_t> data;
    };
    struct Request {
        std::uint32_t pgn;
        std::uint8_t addressToAnswer;
        std::uint8_t node;
    };
    std::mutex m;
    std::condition_variable cv;
    std::vector<std::uint32_t> claims;
    std::vector<Received> received;
    std::vector<Request> requests;
    std::vector<std::uint32_t> callbackThreads;
    bool callbackOffReceiverThread = false;

    void Reset()
    {
        std::lock_guard lock(m);
        claims.clear();
        received.clear();
        requests.clear();
        callbackThreads.clear();
        callbackOffReceiverThread = false;
    }
    void Note()
    {
        callbackThreads.push_back(GetCurrentThreadIdCE());
        if (!ISOIsClientReceiverThread())
            callbackOffReceiverThread = true;
    }
    bool WaitFor(const std::function<bool()>& pred, unsigned guardMs = 5000)
    {
        std::unique_lock lock(m);
        return cv.wait_for(lock, std::chrono::milliseconds(guardMs), pred);
    }
};

IsoRecorder& Rec();

void OnClaim(std::uint32_t bits);
void OnReceive(const std::uint8_t* data, const CANFrame* frame);
void OnRequest(std::uint32_t pgn, std::uint8_t addressToAnswer, std::uint8_t node);

constexpr std::uint32_t ClaimId(std::uint8_t sa)
{
    return 0x18EEFF00u | sa;
}
constexpr std::uint32_t RequestId(std::uint8_t dest, std::uint8_t sa)
{
    return 0x18EA0000u | std::uint32_t(dest) << 8 | sa;
}

// n pseudo-random bytes, the same for the same seed.
std::vector<std::uint8_t> Pattern(std::size_t n, std::uint32_t seed);

ISO_NAME MakeName(std::uint32_t identity, bool selfConfigurable = true, std::uint32_t function = 130);

// One stack on its own controller and virtual network, a client receiver and
// a hand-stepped clock.
class IsoStackTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Moves time on and lets the stack task run two whole passes at the new
    // time, then waits until the frames it sent are on the bus.
    void Step(std::uint32_t ms);
    // Adds a node and runs its claim to the end.
    std::uint8_t AddClaimedNode(std::uint8_t address, const ISO_NAME& name, std::uint8_t bus = 0);
    void Settle();

    // Real time between stack passes; the stack's clock is the stepped one.

    SteppedClock clock{1000};
    VirtualCanNetwork net;
    CANControllerConfig controller;
    std::unique_ptr<IsoStack> stack;
    ISOReceiverHandle receiver = nullptr;
    std::uint32_t queue = 0;
};
