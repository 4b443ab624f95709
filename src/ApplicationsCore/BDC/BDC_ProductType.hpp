#pragma once

#include "BDC/BDC_EntityReplicationNamedStateType.hpp"

class BDC_ProductType : public BDC_EntityReplicationNamedStateType {
public:
    using BDC_EntityReplicationNamedStateType::BDC_EntityReplicationNamedStateType;
};
