#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "VTAuxControl/VTAuxControls.hpp"
#include "VTAuxControlTestSupport.hpp"
#include "VTObjects/VTObjectPool.hpp"

namespace auxcontrol_test {

using Bytes = std::vector<std::uint8_t>;
using Name = std::array<std::uint8_t, 8>;

struct Sent {
    std::uint16_t pool;
    Bytes bytes;
    std::uint32_t at;
};

// The terminal around the pool: pools by id, the bus as a recording of
// every message with the time it left, the own commands, and the node table
// as the test sets it.
class FakeHost : public MapEnvironment<VTAuxControlHost> {
public:
    void SendMessage(std::uint16_t poolId, const std::uint8_t* bytes, std::uint32_t length) override
    {
        sent.push_back({poolId, Bytes(bytes, bytes + length), now});
    }
    void PostOwnCommand(std::uint16_t poolId, const std::uint8_t* bytes, std::uint32_t length) override
    {
        EXPECT_EQ(poolId, VTAuxControls::kPoolId);
        own.emplace_back(bytes, bytes + length);
        if (onOwnCommand)
            onOwnCommand();
    }
    void PostScreenWork() override { ++screenWork; }
    Name GetNodeName(std::uint16_t poolId) override
    {
        auto it = names.find(poolId);
        return it != names.end() ? it->second : Name{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    }
    std::uint32_t CountInstanceZeroTerminals() override { return terminals; }
    std::uint8_t GetOwnFunctionInstance() override { return instance; }
    void SetRegionsAuxIndicator(std::uint16_t poolId, std::uint16_t iconId) override { indicator[poolId] = iconId; }
    void RefreshRegionsAuxIndicator() override { ++indicatorRefreshes; }
    void SetAuxControlLearnMode(bool on) override { learnMode = on; }
    void LockSettingsEntry() override { locked = true; }
    void RefreshAuxDesignators(std::uint16_t poolId, std::uint16_t objectId) override
    {
        designatorRefreshes.emplace_back(poolId, objectId);
    }
    void ChangeActivePool(std::uint32_t, std::uint16_t poolId, std::uint16_t maskId) override
    {
        activePools.emplace_back(poolId, maskId);
    }
    bool IsAlarmMaskOfPoolShown(std::uint16_t) override { return false; }
    bool IsShownPool(std::uint16_t poolId) override { return poolId == shownPool; }
    bool IsTouchMode() override { return touchMode; }
    void SetLastShownInternalPool(std::uint16_t) override {}
    std::uint32_t GetWorkingSetAddressCount() override { return 0; }
    std::vector<std::uint16_t> GetAuxInputUnits() override
    {
        std::vector<std::uint16_t> units;
        for (const auto& [node, time] : maintenance)
            units.push_back(node);
        return units;
    }
    bool HasAuxInputUnitTimedOut(std::uint16_t node) override
    {
        auto it = maintenance.find(node);
        return it != maintenance.end() && now - it->second >= 300;
    }
    // As the terminal's connection forgets it: never heard, until it sends.
    void ForgetAuxInputUnit(std::uint16_t node) override
    {
        maintenance.erase(node);
        unitStatus.erase(node);
    }
    bool TakeAuxInputUnitsChanged() override { return std::exchange(unitsChanged, false); }
    std::uint32_t NowMs() override { return now; }

    // The mask ids of the Change Active Mask commands posted, in order.
    std::vector<std::uint16_t> Masks() const
    {
        std::vector<std::uint16_t> masks;
        for (const Bytes& command : own)
            if (command.size() == 8 && command[0] == 0xAD)
                masks.push_back(static_cast<std::uint16_t>(command[3] | (command[4] << 8)));
        return masks;
    }
    std::vector<Sent> SentWith(std::uint8_t code) const
    {
        std::vector<Sent> list;
        for (const Sent& s : sent)
            if (!s.bytes.empty() && s.bytes[0] == code)
                list.push_back(s);
        return list;
    }

    std::map<std::uint16_t, std::uint32_t> maintenance;
    std::map<std::uint16_t, std::uint16_t> indicator;
    std::vector<Sent> sent;
    std::vector<Bytes> own;
    std::vector<std::pair<std::uint16_t, std::uint16_t>> activePools;
    std::function<void()> onOwnCommand;
    // The screen work posted, and the refreshes made of what lies outside
    // the pool's own screen.
    int screenWork = 0;
    int indicatorRefreshes = 0;
    std::vector<std::pair<std::uint16_t, std::uint16_t>> designatorRefreshes;
    std::uint32_t now = 0;
    std::uint32_t terminals = 1;
    std::uint8_t instance = 0;
    bool learnMode = false;
    bool locked = false;
    std::uint16_t shownPool = VTAuxControls::kPoolId;
    bool touchMode = false;
    // A unit's maintenance status changed since the last look.
    bool unitsChanged = false;
};

} // namespace auxcontrol_test
