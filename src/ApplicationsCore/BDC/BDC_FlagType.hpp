#pragma once

#include "BDC/BDC_FlagTypeInterface.hpp"

// A named kind of flag the operator drops while working a field.
class BDC_FlagType : public BDC_FlagTypeInterface {
public:
    BDC_FlagType(const std::string& name, const BDC_ERID& erid);
    ~BDC_FlagType() override;
};
