#pragma once

#include "BDC/BDC_JobFieldDefinitionInterface.hpp"

class BDC_JobType;

// One field a job covers; owned by the job, which maps it by the field's ERID.
class BDC_JobFieldDefinition : public BDC_JobFieldDefinitionInterface {
public:
    BDC_JobFieldDefinition(const BDC_ERID& field, BDC_JobType* job);
    ~BDC_JobFieldDefinition() override;

    // 4 (with a console line) when the field is not in the setup data.
    OperationResult ResolveFieldReference();

private:
    BDC_JobType* m_job;
};
