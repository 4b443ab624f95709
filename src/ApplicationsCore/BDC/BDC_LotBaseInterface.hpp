#pragma once

#include "BDC/BDC_Types.hpp"

// What every lot of seed offers; shared by the default lot and the seed lots.
class BDC_LotBaseInterface {
public:
    virtual ~BDC_LotBaseInterface() = default;
};
