#pragma once

#include "BDC/BDC_EntityReplicationNamedStateType.hpp"

// Anything that can be put on a field.
class BDC_CropInput : public BDC_EntityReplicationNamedStateType {
public:
    using BDC_EntityReplicationNamedStateType::BDC_EntityReplicationNamedStateType;
};
