#pragma once

#include "ImplementModel/ImplementBase.hpp"
#include "ImplementModel/ImplementModel.hpp"

// The cotton harvester's monitor, as far as the implement manager needs it
// today: the harvest machine selection registers and restarts it, and field
// documentation's notices reach it. It has no meters and documents nothing
// until the harvest machine families are built.
class CAN_Cotton : public ImplementBase {
public:
    CAN_Cotton() { BusType = IMPLEMENT_BUS_CAN; }
    void RestartConfiguration() override { Reset(); }
    void SendPrescriptionRate(ImplementMeter*, double) override {}
};
