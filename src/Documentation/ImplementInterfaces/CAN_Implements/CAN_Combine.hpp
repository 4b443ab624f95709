#pragma once

#include "CAN_Implements/CAN_HarvestMonitorMachine.hpp"
#include "CAN_Implements/CAN_ImplementMessages.hpp"

#include <cstdint>

// A grain combine's harvest monitor at 211 (machine type 6). Its mass flow
// lags the cut by the controller's latency; other ECUs of the combine tell
// its model year and, by a rule of that year, when the grain tank was
// emptied (the end of a load).
class CAN_Combine : public CAN_HarvestMonitorMachine {
public:
    CAN_Combine();

    void RestartConfiguration() override;
    void HANDLER_CAN60Type9(const CAN_MessageBase& message) override;
    void HANDLER_CAN61Type2(const CAN_MessageBase& message) override;
    void OnAccumulation(const T11_ID0x0A_HarvestAccumulation_T& accumulation) override;
    void OnOtherControllerMessage(const CAN_MessageBase& frame) override;
    void SendInitialSettings() override;

    std::uint16_t ModelYear = 0;
    bool LoadEnd = false;
    // The destination of the first totals structure; 0 until one came.
    std::uint8_t AccumulationDestination = 0;
    DelayedAreaRing AreaRing;
    bool ReductionResetPending = false;
};
