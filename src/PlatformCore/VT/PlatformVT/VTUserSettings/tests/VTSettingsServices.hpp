#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "VTCommon/VTLanguageCommand.hpp"
#include "VTObjectsTestSupport.hpp"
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

}  // namespace usersettings_test
