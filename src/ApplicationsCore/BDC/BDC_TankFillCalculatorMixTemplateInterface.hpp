#pragma once

#include "BDC/BDC_EntityReplicationType.hpp"

class BDC_TankFillCalculatorMixTemplateInterface : public BDC_EntityReplicationType {
public:
    using BDC_EntityReplicationType::BDC_EntityReplicationType;
};
