#pragma once

#include "BDC/BDC_JobFieldRefType.hpp"

class BDC_JobFieldDefinitionInterface : public BDC_JobFieldRefType {
public:
    using BDC_JobFieldRefType::BDC_JobFieldRefType;
};
