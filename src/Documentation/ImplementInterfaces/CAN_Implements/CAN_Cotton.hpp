#pragma once

#include "CAN_Implements/CAN_HarvestMonitorMachine.hpp"

#include <cstdint>

// A cotton harvester's monitor at 211 (machine type 9). It does not measure
// moisture; its yield is the lint share (the turnout field documentation
// gives) of the seed-cotton flow over the area cut.
class CAN_Cotton : public CAN_HarvestMonitorMachine {
public:
    static constexpr std::uint8_t DEFAULT_TURNOUT = 33;

    CAN_Cotton();

    void HANDLER_CAN60Type9(const CAN_MessageBase& message) override;
    void SendInitialSettings() override;
    // The turnout of field documentation (MT_SELECTED_TURNOUT).
    void OnDocumentationNotice(const std::uint8_t* message, std::uint32_t type) override;
    // The new turnout before the machine is online; 0 once it was sent.
    std::uint8_t HandleTurnout(float turnout);
    void SendCalibrationConfig();

    std::uint8_t Turnout = DEFAULT_TURNOUT;
};
