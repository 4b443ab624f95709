#pragma once

#include "BDC/BDC_EntityReplicationNamedStateType.hpp"

// Kept for the interface's tillage-type slots only: tillage types are
// instances of the built-in "TillageType" list, so no object of this class
// is ever made and its lookups find nothing.
class BDC_TillageType : public BDC_EntityReplicationNamedStateType {
public:
    using BDC_EntityReplicationNamedStateType::BDC_EntityReplicationNamedStateType;
};
