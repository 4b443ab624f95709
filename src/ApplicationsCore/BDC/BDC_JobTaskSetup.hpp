#pragma once

#include <vector>

#include "BDC/BDC_ERID.hpp"

class BDC_OperationInterface;

// What a job's task is given in one step: machine, implement, operator
// (each undefined when not given) and operations it takes over. The two
// leading ERIDs are the caller's.
struct BDC_JobTaskSetup {
    BDC_ERID first;
    BDC_ERID second;
    BDC_ERID machine;
    BDC_ERID implement;
    BDC_ERID anOperator;
    std::vector<BDC_OperationInterface*> operations;
};
