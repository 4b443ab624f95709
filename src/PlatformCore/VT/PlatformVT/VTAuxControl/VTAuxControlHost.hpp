#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "VTAuxControl/VTAuxControlEnvironment.hpp"

// What the auxiliary control pool asks of the terminal beyond the table's
// needs: the bus and the node table, the terminal's own screens and
// indications, and the input units' maintenance bookkeeping.
class VTAuxControlHost : public VTAuxControlEnvironment {
public:
    using Name = std::array<std::uint8_t, 8>;

    // A VT-to-ECU message to the node behind the pool id.
    virtual void SendMessage(std::uint16_t poolId, const std::uint8_t* bytes, std::uint32_t length) = 0;
    // A command to the pool's own objects, run on the terminal's command
    // path as if a working set had sent it.
    virtual void PostOwnCommand(std::uint16_t poolId, const std::uint8_t* bytes, std::uint32_t length) = 0;
    // Has the terminal call the pool's ApplyScreenWork on the same command
    // path, after the own commands posted before.
    virtual void PostScreenWork() = 0;
    // Least significant byte first; the terminal's own NAME for its pools.
    virtual Name GetNodeName(std::uint16_t poolId) = 0;
    // Nodes on the terminal's bus whose NAME has function 29 (virtual
    // terminal) and function instance 0, this terminal included.
    virtual std::uint32_t CountInstanceZeroTerminals() = 0;
    virtual std::uint8_t GetOwnFunctionInstance() = 0;

    // The proprietary regions' auxiliary indicator of a pool (0xFFFF clears).
    virtual void SetRegionsAuxIndicator(std::uint16_t poolId, std::uint16_t iconId) = 0;
    virtual void RefreshRegionsAuxIndicator() = 0;
    // VT Status busy-codes bit 0x40.
    virtual void SetAuxControlLearnMode(bool on) = 0;
    // Takes the auxiliary screen's entry off the settings page.
    virtual void LockSettingsEntry() = 0;
    virtual void RefreshAuxDesignators(std::uint16_t poolId, std::uint16_t objectId) = 0;
    virtual void ChangeActivePool(std::uint32_t reason, std::uint16_t poolId, std::uint16_t maskId) = 0;
    virtual bool IsAlarmMaskOfPoolShown(std::uint16_t poolId) = 0;
    // Whether that pool is the one the terminal shows.
    virtual bool IsShownPool(std::uint16_t poolId) = 0;
    // The screen manager's touch mode: the operator's last action was a
    // touch.
    virtual bool IsTouchMode() = 0;
    virtual void SetLastShownInternalPool(std::uint16_t poolId) = 0;
    virtual std::uint32_t GetWorkingSetAddressCount() = 0;

    // Input units by their maintenance messages.
    virtual std::vector<std::uint16_t> GetAuxInputUnits() = 0;
    virtual bool HasAuxInputUnitTimedOut(std::uint16_t node) = 0;
    virtual void ForgetAuxInputUnit(std::uint16_t node) = 0;
    // Read and clear.
    virtual bool TakeAuxInputUnitsChanged() = 0;

    virtual std::uint32_t NowMs() = 0;
};
