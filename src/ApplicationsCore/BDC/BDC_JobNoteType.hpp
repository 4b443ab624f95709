#pragma once

#include "BDC/BDC_JobNoteTypeInterface.hpp"

class BDC_JobType;

// A time-stamped note of a job; owned by the job.
class BDC_JobNoteType : public BDC_JobNoteTypeInterface {
public:
    BDC_JobNoteType(const BDC_ERID& erid, BDC_JobType* job);
    ~BDC_JobNoteType() override;
};
