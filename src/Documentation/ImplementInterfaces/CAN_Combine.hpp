#pragma once

#include "ImplementModel/ImplementBase.hpp"
#include "ImplementModel/ImplementModel.hpp"

// The combine's harvest monitor, as far as the implement manager needs it
// today: an implement the harvest machine selection can register and
// restart. It has no meters and documents nothing until the harvest machine
// families are built.
class CAN_Combine : public ImplementBase {
public:
    CAN_Combine() { BusType = IMPLEMENT_BUS_CAN; }
    void RestartConfiguration() override { Reset(); }
    void SendPrescriptionRate(ImplementMeter*, double) override {}
};
