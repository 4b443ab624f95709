/*
 * Joins a replicated entity with the lot interface, inherited virtually so that other virtual
 * paths share one copy.
 */
#pragma once

#include "BDC/BDC_EntityReplicationType.hpp"
#include "BDC/BDC_LotBaseInterface.hpp"

class BDC_SeedLotInterface : public BDC_EntityReplicationType, public virtual BDC_LotBaseInterface {
public:
    using BDC_EntityReplicationType::BDC_EntityReplicationType;
};
