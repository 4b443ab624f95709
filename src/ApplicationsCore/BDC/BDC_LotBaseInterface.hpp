#pragma once

#include "BDC/BDC_Types.hpp"

class BDC_SeedWeight;

// What every lot of seed offers; shared by the default lot and the seed lots.
class BDC_LotBaseInterface {
public:
    virtual ~BDC_LotBaseInterface() = default;
    // The lot's own seed weight; 0.
    virtual OperationResult GetSeedWeight(BDC_SeedWeight*& seedWeight) = 0;
};
