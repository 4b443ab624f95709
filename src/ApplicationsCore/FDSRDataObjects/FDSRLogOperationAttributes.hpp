#pragma once

#include "BDC/BDC_ERID.hpp"

// The tillage, load and residue choices of a log operation.
struct FDSRLogOperationAttributes {
    BDC_ERID TillageType;
    BDC_ERID TillagePractice;
    BDC_ERID LoadCart;
    BDC_ERID LoadDestination;
    BDC_ERID ResidualManagement;
    BDC_ERID OtherName;
};
