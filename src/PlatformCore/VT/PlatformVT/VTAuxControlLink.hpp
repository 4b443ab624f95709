#pragma once

#include "VTAuxControl/VTAuxControlHost.hpp"

class VT;

// The auxiliary control pool's way into the terminal: the bus and the node
// table, the terminal's screens, the regions' indicator and the input units'
// maintenance as the first-stage connection records it.
class VTAuxControlLink final : public VTAuxControlHost {
public:
    // The terminal's own proprietary command that runs the auxiliary
    // controls' ApplyScreenWork on its second stage.
    static constexpr std::uint8_t kScreenWorkCommand = 0xE2;

    explicit VTAuxControlLink(VT& vt) : m_vt(vt) {}

    VTObjectPool* GetObjectPool(std::uint16_t poolId) override;
    std::uint8_t GetAuxInputUnitStatus(std::uint16_t poolId) override;
    bool FindNodeByName(const std::uint8_t name[8], std::uint16_t& poolId) override;

    void SendMessage(std::uint16_t poolId, const std::uint8_t* bytes, std::uint32_t length) override;
    void PostOwnCommand(std::uint16_t poolId, const std::uint8_t* bytes, std::uint32_t length) override;
    void PostScreenWork() override;
    Name GetNodeName(std::uint16_t poolId) override;
    std::uint32_t CountInstanceZeroTerminals() override;
    std::uint8_t GetOwnFunctionInstance() override;
    void SetRegionsAuxIndicator(std::uint16_t poolId, std::uint16_t iconId) override;
    void RefreshRegionsAuxIndicator() override;
    void SetAuxControlLearnMode(bool on) override;
    void LockSettingsEntry() override;
    void RefreshAuxDesignators(std::uint16_t poolId, std::uint16_t objectId) override;
    void ChangeActivePool(std::uint32_t reason, std::uint16_t poolId, std::uint16_t maskId) override;
    bool IsAlarmMaskOfPoolShown(std::uint16_t poolId) override;
    bool IsShownPool(std::uint16_t poolId) override;
    bool IsTouchMode() override;
    void SetLastShownInternalPool(std::uint16_t poolId) override;
    std::uint32_t GetWorkingSetAddressCount() override;
    std::vector<std::uint16_t> GetAuxInputUnits() override;
    bool HasAuxInputUnitTimedOut(std::uint16_t node) override;
    void ForgetAuxInputUnit(std::uint16_t node) override;
    bool TakeAuxInputUnitsChanged() override;
    std::uint32_t NowMs() override;

private:
    VT& m_vt;
};
