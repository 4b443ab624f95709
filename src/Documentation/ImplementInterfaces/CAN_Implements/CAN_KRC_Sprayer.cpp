#include "CAN_Implements/CAN_KRC_Sprayer.hpp"


CAN_KRC_Sprayer::CAN_KRC_Sprayer(std::int32_t model) : ModelNumber(model)
{
    ControllerAddress = CAN_ADDRESS_KRC;
    ImplementType = KRC_IMPLEMENT_TYPE;
    MachineType = KRC_MACHINE_TYPE;
    Model = model;
    MachineModel = model;
}

void CAN_KRC_Sprayer::RestartConfiguration()
{
    Reset();
    PrescriptionInterval = INTERVAL_BEFORE_MACHINE_INFO;
    MachineType = KRC_MACHINE_TYPE;
    Model = ModelNumber;
    ImplementLogFrequency = 1;
    ImplementControlFrequency = 1;
    JoinedWith = 0;
    PartialCoverage = 0;
    StopTimer();
    // The master has asked for everything: the first step waits for it.
    ConfigStep = 0;
    RequestedStep = 1;
}

void CAN_KRC_Sprayer::HandleSectionCommand(const std::uint8_t* command)
{
    SendSectionCommandStructure(command);
}
