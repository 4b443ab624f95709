#pragma once

#include "CAN_Implements/CAN_HarvestMonitorMachine.hpp"
#include "CAN_Implements/CAN_ImplementMessages.hpp"

#include <cstdint>

// A self-propelled forage harvester's monitor at 176 (machine type 5). It
// keeps three meters more (cutting length, inoculant, fuel), counts its
// totals in the longer version-131 layout, comes online on the first such
// totals, and exchanges load numbers with field documentation: its
// controller reports a new load, documentation closes the active one, and
// the new load's number goes back to the controller once.
class CAN_SPFH : public CAN_HarvestMonitorMachine {
public:
    static constexpr std::uint32_t PGN_LOAD_COUNTER = 61394;
    static constexpr std::uint32_t PGN_FUEL_ECONOMY = 65266;
    static constexpr std::uint32_t PGN_CUTTING_LENGTH = 65303;

    CAN_SPFH();
    ~CAN_SPFH() override;

    // The forage harvester last constructed and still alive; null when none.
    static CAN_SPFH* GetInstance();

    void HandleCANMessage(CAN_MessageBase* message) override;
    void RestartConfiguration() override;
    void SetOnline() override;
    void HANDLER_CAN60Type9(const CAN_MessageBase& message) override;
    void HANDLER_CAN61Type2(const CAN_MessageBase& message) override;
    void OnAccumulation(const T11_ID0x0A_HarvestAccumulation_T& accumulation) override;
    void OnLoadClosed(const std::uint8_t* message) override;
    bool SendLoadNumber();
    // The dosing controller's rate (ml/t ÷ 10) into the inoculant meter.
    void SetInoculantRate(double rate);

    DelayedAreaRing AreaRing;
    std::uint16_t ControllerLoadNumber = 0;
    bool LoadNumberPending = true;
    bool Version131Seen = false;
};
