#pragma once

#include "BDC/BDC_Equipment.hpp"

class BDC_MachineInterface : public BDC_Equipment {
public:
    using BDC_Equipment::BDC_Equipment;
};
