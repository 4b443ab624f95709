#include "BDC/BDC_JobFieldDefinition.hpp"

#include "BDC/BDC_JobType.hpp"
#include "OSWrapper/DebugPrint.hpp"

BDC_JobFieldDefinition::BDC_JobFieldDefinition(const BDC_ERID& field, BDC_JobType* job)
    : BDC_JobFieldDefinitionInterface(field), m_job(job)
{
}

BDC_JobFieldDefinition::~BDC_JobFieldDefinition()
{
    if (m_job != nullptr)
        m_job->RemoveJobFieldDefinition(this);
}

OperationResult BDC_JobFieldDefinition::ResolveFieldReference()
{
    const OperationResult result = Resolve();
    if (result != BDC_SUCCESS)
        DebugPrintf("Invalid Setup File - eridRef failed to resolve in JobFieldDefinition\n");
    return result;
}
