#pragma once

#include "BDC/BDC_LotBaseInterface.hpp"

// A lot's content; a variety's default lot is only this.
class BDC_LotBase : public virtual BDC_LotBaseInterface {
public:
    ~BDC_LotBase() override = default;
};
