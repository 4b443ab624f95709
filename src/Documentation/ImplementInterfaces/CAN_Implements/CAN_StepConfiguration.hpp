#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>

class CAN_60_61_Implement;

// The configuration the seeding and the liquid rate controllers share: the
// display asks for one piece at a time (machine information, implement
// configuration, implement width, each meter's configuration, each meter's
// map control), each reply moves ConfigStep on, then the family's own step 5
// sets the start point of totals and asks for the periodic messages.
enum CAN_StepConfigurationStep : std::uint8_t {
    CAN_STEP_REQUEST_MACHINE_INFO = 0,
    CAN_STEP_REQUEST_IMPLEMENT_CONFIG = 1,
    CAN_STEP_REQUEST_IMPLEMENT_WIDTH = 2,
    CAN_STEP_REQUEST_METER_CONFIG = 3,
    CAN_STEP_REQUEST_METER_CONFIG_EXT = 4,
    CAN_STEP_REQUEST_AUTO_SEND = 5,
    CAN_STEP_RUNNING = 6,
};

// Steps 0 to 4 wait for their reply; from step 5 on everything passes.
inline constexpr std::uint16_t CAN_STEP_CONFIGURATION_TABLE[] = {0x4B01, 0x4B02, 0x4B03, 0x4B04,
                                                                 0x4B06, 0xFFFF, 0xFFFF};

// One periodic-request frame of the rate set to the controller: each type
// (and the structure, when not 0) every period of 100; true when it went out.
bool CAN_StepConfigurationRequestPeriodic(const CAN_60_61_Implement& implement, std::uint8_t scope,
                                          std::initializer_list<std::uint8_t> types, std::uint8_t structure = 0);

// "REQUEST_MACHINE_INFO_STATE" and so on; "" beyond step 5.
const char* CAN_StepConfigurationStepName(std::uint8_t step);

// One pass of the sequence for an implement whose RequestedStep equals its
// ConfigStep: stops the implement timer, sends the step's request (autoSend
// for step 5, true when everything went out), and starts the timer again
// for 6 s, so a controller that stays silent restarts the configuration.
// family names the controller in the log lines ("VRF", "ZKVR").
void CAN_StepConfigurationProcess(CAN_60_61_Implement& implement, const char* family,
                                  const std::function<bool()>& autoSend);
