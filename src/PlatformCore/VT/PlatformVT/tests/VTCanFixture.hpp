#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>
#include <memory>
#include <chrono>
#include <string>
#include <thread>
#include <utility>

#include "CANController/CANControllerService.hpp"
#include "FileSystem/FSPaths.hpp"
#include "ISO11783/CANBypass.hpp"
#include "ISO11783/ISOClient.hpp"
#include "ISO11783/ISOName.hpp"
#include "ISO11783/ISOStack.hpp"
#include "NetworkSettings/NetworkSettings.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/TaskDB.hpp"
#include "PlatformVT/VTCanNodes.hpp"
#include "TestSupport/BypassInbox.hpp"
#include "TestSupport/OutputCapture.hpp"
#include "TestSupport/ScriptedWorkingSet.hpp"
#include "TestSupport/TempDir.hpp"
#include "TestSupport/WaitFor.hpp"
#include "TimerService/SteppedClock.hpp"
#include "TimerService/TimerService.hpp"
#include "VTCommon/VTMetrics.hpp"

// Both terminal nodes want address 38: the vehicle-bus node (VT) on bus 0,
// the implement-bus node (VTAuxCombine) on bus 1.
inline const std::string kVTCanSettings = "[VT]\n"
                              "SelfConfigurable = 1\nIndustryGroup = 2\nVehicleSystem = 3\nVehicleSystemInstance = 4\n"
                              "Function = 29\nEcuInstance = 5\nManufacturerCode = 33\nCanNode = 0\nCanAddress = 38\n"
                              "[VTAuxCombine]\n"
                              "SelfConfigurable = 1\nIndustryGroup = 2\nVehicleSystem = 3\nVehicleSystemInstance = 4\n"
                              "Function = 29\nEcuInstance = 5\nManufacturerCode = 33\nCanNode = 1\nCanAddress = 38\n";

// What the display's own clients receive through the bypass.
using VTBypassInbox = testsupport::BypassInbox;

// The program's stack on the default controller with the terminal's client
// receiver, on a hand-stepped clock, and the network settings a test writes.
class VTCanFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Queue ids are never reused within a run of the program, and each
        // test builds the stack, the controller and the terminal's pumps
        // anew: start the queue set afresh, as the program's start would, so
        // that a whole test program stays within the program's queue ids.
        // The test before has ended everything that held a queue.
        MsgQReleaseAll();
        OSWrapperInit();
        TimerServiceSetClock(&clock);
        FSSetDataRoot(root.Str());
        VTMetricsReset();
        ASSERT_EQ(CANControllerStart(), 0u);
        ASSERT_EQ(ISOInitStack(), 0u);
        // The terminal's start lets the nodes wait for their claims again
        // after an earlier stop ended those waits; these tests start the
        // nodes without it.
        VTCanSetClaimWaitsEnded(false);
        CANBypass_CreateInfo();
        receiver = ISOInitClientMsgReceiver(TASKDB_GROUP_PLATFORM, 2700, TASKDB_NO_INDEX, 300);
        ASSERT_NE(receiver, nullptr);
    }
    void TearDown() override
    {
        ws.reset();
        VTCanCloseBypass();
        VTCanReset();
        ISOShutdownStack();
        ISOCloseClientMsgReceiver(receiver);
        CANBypass_DeleteInfo();
        CANControllerStop();
        NetworkSettingsReset();
        TimerServiceSetClock(nullptr);
    }

    void Settings(const std::string& versioned, const std::string& persistent = "")
    {
        NetworkSettingsReset();
        for (auto [kind, text] : {std::pair{FS_PATH_VERSIONED, versioned}, std::pair{FS_PATH_PERSISTENT, persistent}})
            if (!text.empty())
                testsupport::WriteFileBytes(
                    FSHostPath(FSGetPath(FS_MEDIUM_SYS_FLASH, kind, "NetworkSettings", "NetworkSettings.sdm")), text);
        ASSERT_EQ(NetworkSettingsInit(), 1u);
    }

    // The stack's passes, until its client receivers have handled what they
    // got and what it sent is on the bus.
    void StackPasses()
    {
        ASSERT_TRUE(ISOTheStack().WaitForPasses(2));
        CANControllerSettle();
    }

    // The stack's passes and, with a scripted working set, its stack's, then
    // the terminal's once more for what the working set sent.
    void Passes()
    {
        StackPasses();
        if (ws) {
            ASSERT_TRUE(ws->Stack().WaitForPasses(2));
            CANControllerSettle(kWorkingSetController);
        }
        StackPasses();
    }

    // A scripted working set on a controller of its own, claimed at address
    // on the implement bus.
    void StartWorkingSet(std::uint8_t address, std::uint32_t identity = testsupport::ScriptedWorkingSet::Config{}.identity)
    {
        testsupport::ScriptedWorkingSet::Config config;
        config.identity = identity;
        config.controller.deviceName = kWorkingSetController;
        config.controller.rxQueueName = "WSRx";
        config.controller.txQueueNames[0] = "WSTx1";
        config.controller.txQueueNames[1] = "WSTx2";
        config.address = address;
        ws = std::make_unique<testsupport::ScriptedWorkingSet>(config);
        ASSERT_TRUE(ws->Start());
        Passes();
        clock.Advance(ISO_CLAIM_WAIT_MS + 2);
        Passes();
        ASSERT_TRUE(ws->IsClaimed());
    }

    // One of the display's own clients at this address on the implement bus,
    // claimed and registered at the bypass; its messages reach VTBypassInbox.
    void StartDisplayClient(std::uint8_t address, std::uint8_t* handle)
    {
        ISO_NAME name;
        ISOBuildNAME(1, 2, 0, 0, 62, 0, 0, 0x2AB, 903, &name);
        *handle = ISOAddInternalNode(address, &name, 1, nullptr, 0);
        ASSERT_LT(*handle, ISO_MAX_INTERNAL_NODES);
        Passes();
        clock.Advance(ISO_CLAIM_WAIT_MS + 2);
        Passes();
        ASSERT_EQ(CANBypass_RegisterCallback(&VTBypassInbox::OnMessage, *handle, 4096), 0u);
        VTBypassInbox::Instance().Clear();
    }

    // Runs the start-up on a thread of its own while time moves on.
    void Init()
    {
        RunStepping([&] { InitCanCommunications(ISOGetClientMsgQueue(receiver)); });
    }

    // Runs a call that waits on the stack and the clock on its own thread,
    // stepping both until it returns.
    template <class Call>
    void RunStepping(Call call)
    {
        std::atomic<bool> done{false};
        std::thread caller([&] {
            call();
            done = true;
        });
        const bool finished = testsupport::WaitFor([&] {
            clock.Advance(2);
            StackPasses();
            return done.load();
        }, std::chrono::seconds(60));
        caller.join();
        ASSERT_TRUE(finished);
        StackPasses();
    }

    SteppedClock clock{1000};
    testsupport::TempDir root{"vtcan"};
    testsupport::OutputCapture quiet;
    ISOReceiverHandle receiver = nullptr;
    std::unique_ptr<testsupport::ScriptedWorkingSet> ws;
    static constexpr const char* kWorkingSetController = "SPIWS:";
};
