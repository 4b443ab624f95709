#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <utility>

#include "CANController/CANControllerService.hpp"
#include "FileSystem/FSPaths.hpp"
#include "ISO11783/CANBypass.hpp"
#include "ISO11783/ISOClient.hpp"
#include "ISO11783/ISOStack.hpp"
#include "NetworkSettings/NetworkSettings.hpp"
#include "OSWrapper/TaskDB.hpp"
#include "PlatformVT/VTCanNodes.hpp"
#include "TestSupport/OutputCapture.hpp"
#include "TestSupport/TempDir.hpp"
#include "TestSupport/WaitFor.hpp"
#include "TimerService/SteppedClock.hpp"
#include "TimerService/TimerService.hpp"
#include "VTCommon/VTMetrics.hpp"

// The program's stack on the default controller with the terminal's client
// receiver, on a hand-stepped clock, and the network settings a test writes.
class VTCanFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        TimerServiceSetClock(&clock);
        FSSetDataRoot(root.Str());
        VTMetricsReset();
        ASSERT_EQ(CANControllerStart(), 0u);
        ASSERT_EQ(ISOInitStack(), 0u);
        CANBypass_CreateInfo();
        receiver = ISOInitClientMsgReceiver(TASKDB_GROUP_PLATFORM, 2700, TASKDB_NO_INDEX, 300);
        ASSERT_NE(receiver, nullptr);
    }
    void TearDown() override
    {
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

    // Runs the start-up on a thread of its own while time moves on.
    void Init()
    {
        std::atomic<bool> done{false};
        std::thread init([&] {
            InitCanCommunications(ISOGetClientMsgQueue(receiver));
            done = true;
        });
        const bool finished = testsupport::WaitFor([&] {
            clock.Advance(2);
            StackPasses();
            return done.load();
        }, std::chrono::seconds(60));
        init.join();
        ASSERT_TRUE(finished);
        StackPasses();
    }

    SteppedClock clock{1000};
    testsupport::TempDir root{"vtcan"};
    testsupport::OutputCapture quiet;
    ISOReceiverHandle receiver = nullptr;
};
