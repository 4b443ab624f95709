#pragma once

#include "BDC/BDC_NonLogTimeInterface.hpp"

class BDC_JobType;

// A period of a job that is not logged as field work; owned by the job.
class BDC_NonLogTime : public BDC_NonLogTimeInterface {
public:
    BDC_NonLogTime(const BDC_ERID& erid, BDC_JobType* job);
    ~BDC_NonLogTime() override;
};
