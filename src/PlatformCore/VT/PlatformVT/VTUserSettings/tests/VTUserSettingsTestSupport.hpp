#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "FileSystem/FSFiles.hpp"
#include "FileSystem/FSPaths.hpp"
#include "TestSupport/TempDir.hpp"
#include "TimerService/SteppedClock.hpp"
#include "TimerService/TimerService.hpp"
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

    std::uint8_t ownNode = 3;
    int languageCommands = 0;
    std::vector<Request> requests;
    std::vector<bool> dayNightButton;
    std::vector<std::uint16_t> shownSettingsPools;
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
