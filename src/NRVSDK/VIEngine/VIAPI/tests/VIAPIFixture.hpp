#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "CANController/CANControllerService.hpp"
#include "FileSystem/FSPaths.hpp"
#include "ISO11783/CANBypass.hpp"
#include "ISO11783/ISOClient.hpp"
#include "ISO11783/ISOName.hpp"
#include "ISO11783/ISOStack.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "TestSupport/BypassInbox.hpp"
#include "TestSupport/OutputCapture.hpp"
#include "TestSupport/TempDir.hpp"
#include "TestSupport/WaitFor.hpp"
#include "TimerService/SteppedClock.hpp"
#include "TimerService/TimerService.hpp"
#include "VIAPI/VIAPIContext.hpp"

namespace viapi_test {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t kBus = 1;
constexpr std::uint8_t kTerminalAddress = 38;
constexpr std::uint8_t kClientAddress = 0x30;

// The program's stack on the default controller on a hand-stepped clock, and
// a fake terminal: an internal node at 38 attached to the bypass, whose
// inbox (BypassInbox) collects what clients send it.
class VIAPIFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        MsgQReleaseAll();
        OSWrapperInit();
        TimerServiceSetClock(&clock);
        FSSetDataRoot(root.Str());
        VIAPI_StartRun();
        ASSERT_EQ(CANControllerStart(), 0u);
        ASSERT_EQ(ISOInitStack(), 0u);
        CANBypass_CreateInfo();
        receiver = ISOInitClientMsgReceiver(TASKDB_GROUP_PLATFORM, 2700, TASKDB_NO_INDEX, 300);
        ASSERT_NE(receiver, nullptr);
        ISO_NAME name;
        ISOBuildNAME(1, 2, 4, 3, 29, 0, 5, 33, 1, &name);
        terminal = ISOAddInternalNode(kTerminalAddress, &name, kBus, nullptr, 0);
        ASSERT_LT(terminal, ISO_MAX_INTERNAL_NODES);
        Claim();
        ASSERT_EQ(CANBypass_RegisterCallback(&testsupport::BypassInbox::OnMessage, terminal, 4096), 0u);
        testsupport::BypassInbox::Instance().Clear();
    }
    void TearDown() override
    {
        CANBypass_Close(terminal);
        ISOShutdownStack();
        ISOCloseClientMsgReceiver(receiver);
        CANBypass_DeleteInfo();
        CANControllerStop();
        TimerServiceSetClock(nullptr);
        VIAPI_StartRun();
    }

    void Passes()
    {
        ASSERT_TRUE(ISOTheStack().WaitForPasses(2));
        CANControllerSettle();
    }

    // The claims of the nodes added so far.
    void Claim()
    {
        Passes();
        clock.Advance(ISO_CLAIM_WAIT_MS + 2);
        Passes();
    }

    // A context that sends to the fake terminal over the bypass, as one
    // that found it would, without a node of its own.
    void Found(VIAPIContext& context)
    {
        context.terminalNode = terminal;
        context.terminalAddress = kTerminalAddress;
        context.canChannel = kBus;
        context.state = VIAPIState::StartupRequestsSent;
    }

    // What the fake terminal got, in order: count messages.
    std::vector<Bytes> Sent(std::size_t count) { return testsupport::BypassInbox::Instance().TakeCount(count); }

    // The first count messages besides the working set maintenance, which
    // the client sends once a second whatever else it is doing: on a slow
    // machine one of them comes among the others.
    std::vector<Bytes> SentBesidesMaintenance(std::size_t count)
    {
        std::vector<Bytes> sent;
        const auto end = std::chrono::steady_clock::now() + testsupport::kWaitBound;
        while (sent.size() < count && std::chrono::steady_clock::now() < end)
            for (Bytes& m : Sent(count - sent.size()))
                if (m[0] != 0xFF)
                    sent.push_back(m);
        return sent;
    }

    // Runs a call that waits on the time base on its own thread, stepping
    // the clock and the stack until it returns.
    template <class Call> void RunStepping(Call call)
    {
        std::atomic<bool> done{false};
        std::thread caller([&] {
            call();
            done = true;
        });
        const bool finished = testsupport::WaitFor([&] {
            clock.Advance(2);
            Passes();
            return done.load();
        }, std::chrono::seconds(60));
        caller.join();
        ASSERT_TRUE(finished);
    }

    // The terminal's message to a client over the bypass.
    void FromTerminal(std::uint8_t clientNode, const Bytes& bytes)
    {
        ASSERT_EQ(CANBypass_SendMessage(bytes.data(), std::uint32_t(bytes.size()), terminal, clientNode), 0u);
    }

    SteppedClock clock{1000};
    testsupport::TempDir root{"viapi"};
    testsupport::OutputCapture quiet;
    ISOReceiverHandle receiver = nullptr;
    std::uint8_t terminal = ISO_NO_NODE;
};

} // namespace viapi_test
