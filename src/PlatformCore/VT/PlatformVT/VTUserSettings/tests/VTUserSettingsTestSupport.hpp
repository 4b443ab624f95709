#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <utility>
#include <vector>

#include "FileSystem/FSFiles.hpp"
#include "FileSystem/FSPaths.hpp"
#include "TestSupport/TempDir.hpp"
#include "TimerService/SteppedClock.hpp"
#include "TimerService/TimerService.hpp"
#include "VTCommon/VTLanguageCommand.hpp"
#include "VTObjectsTestSupport.hpp"
#include "VTObjects/VTOutputGraphics.hpp"
#include "VTObjects/VTPointer.hpp"
#include "VTObjects/VTWorkingSet.hpp"
#include "VTUserSettings/VTUserSettingsKX3.hpp"

namespace usersettings_test {

// The objects' server stand-in with what the settings pool asks of the
// terminal besides.
class SettingsServices : public vtobjects_test::FakeServices {
public:
    struct Request {
        bool ccd;
        std::int32_t requested;
        std::int32_t current;
    };
    std::uint8_t GetOwnSoundNode() override { return ownNode; }
    void SendLanguageCommand() override { ++languageCommands; }
    void SendNetworkBrightnessRequest(bool ccd, std::int32_t requested, std::int32_t current) override
    {
        requests.push_back({ccd, requested, current});
    }
    void EnableDayNightButton(bool enabled) override { dayNightButton.push_back(enabled); }
    void SetShownSettingsPool(std::uint16_t poolId) override { shownSettingsPools.push_back(poolId); }
    // The server's announcement: the Language command as it would leave,
    // then every internal pool refreshed.
    void BroadcastLanguage() override
    {
        std::array<std::uint8_t, 8> bytes{};
        VTBuildLanguageCommand(bytes.data());
        languageBroadcasts.push_back(bytes);
        if (auto it = pools.find(VT_POOL_USER_SETTINGS); it != pools.end())
            it->second->Refresh();
    }
    std::uint32_t GetUIMDevices(std::uint32_t* identities, std::uint32_t room, std::int32_t& inUse,
                                std::int32_t& lastKeys) override
    {
        const auto count = static_cast<std::uint32_t>(std::min<std::size_t>(devices.size(), room));
        std::copy_n(devices.begin(), count, identities);
        inUse = deviceInUse;
        lastKeys = lastKeysFrom;
        return count;
    }
    void ChooseUIMDevice(std::uint32_t mode, std::uint32_t index) override { deviceChoices.push_back({mode, index}); }
    bool TakeUIMChooseRequest() override { return std::exchange(chooseRequest, false); }
    bool TakeUIMLostNotice() override { return std::exchange(lostNotice, false); }
    std::uint32_t GetTerminalFunctionInstance(std::uint32_t bus) override { return terminalInstances[bus & 1]; }
    void SetTerminalFunctionInstance(std::uint32_t value, std::uint32_t bus) override
    {
        instanceWrites.push_back({value, bus});
    }
    void RequestRestart() override { ++restarts; }
    void RequestFocus(const VTPoolObjRef& object) override { focusRequests.push_back(object); }

    std::uint8_t ownNode = 3;
    int languageCommands = 0;
    std::vector<Request> requests;
    std::vector<bool> dayNightButton;
    std::vector<std::uint16_t> shownSettingsPools;
    std::vector<std::array<std::uint8_t, 8>> languageBroadcasts;
    std::vector<std::uint32_t> devices;
    std::int32_t deviceInUse = -1;
    std::int32_t lastKeysFrom = -1;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> deviceChoices;
    bool chooseRequest = false;
    bool lostNotice = false;
    std::uint32_t terminalInstances[2] = {0, 0};
    std::vector<std::pair<std::uint32_t, std::uint32_t>> instanceWrites;
    int restarts = 0;
    std::vector<VTPoolObjRef> focusRequests;
};

// Moves the stepped clock on from a thread of its own for as long as it
// lives, so that a wait on the time base (the pages' pause after a language
// or country change) ends.
class RunningClock {
public:
    explicit RunningClock(SteppedClock& clock)
        : m_thread([this, &clock] {
              while (!m_stop.load()) {
                  clock.Advance(10);
                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
              }
          })
    {
    }
    ~RunningClock()
    {
        m_stop = true;
        m_thread.join();
    }
    RunningClock(const RunningClock&) = delete;
    RunningClock& operator=(const RunningClock&) = delete;

private:
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// The shipped settings pool, loaded from a data root with the generated
// content, on a stepped clock, pages initialised as at the terminal's start.
class SettingsPoolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        VTMetricsReset();
        TimerServiceSetClock(&clock);
        FSSetDataRoot(root.Str());
        FSSetVersionNumbers(2, 13, 1023);
        ASSERT_TRUE(FSInstallContent(NRV_CONTENT_DIR));
        ASSERT_TRUE(FSInstallGeneratedContent(NRV_GENERATED_CONTENT_DIR));
        services.pools[VT_POOL_USER_SETTINGS] = &pool;
        pool.Initialize();
        ASSERT_TRUE(pool.LoadPool());
        pool.Activate(15);
    }
    void TearDown() override
    {
        pool.DeleteAllObjects();
        TimerServiceSetClock(nullptr);
        VTMetricsReset();
    }

    std::uint32_t BarValue(std::uint16_t id)
    {
        auto* bar = dynamic_cast<VTLinearBarGraph*>(pool.GetLinearBarGraph(id));
        return bar != nullptr ? bar->GetValue() : 0xFFFFFFFFu;
    }
    std::uint16_t Pointed(std::uint16_t id)
    {
        VTPointer* pointer = pool.GetObjectPointer(id);
        return pointer != nullptr ? pointer->GetValue() : 0xFFFF;
    }
    std::uint16_t ShownMask()
    {
        auto* workingSet = dynamic_cast<VTWorkingSet*>(pool.GetWorkingSet());
        return workingSet != nullptr ? workingSet->GetActiveMaskId() : 0xFFFF;
    }

    testsupport::TempDir root{"usersettings"};
    SteppedClock clock{100000};
    SettingsServices services;
    VTUserSettingsKX3 pool;
};

}  // namespace usersettings_test
