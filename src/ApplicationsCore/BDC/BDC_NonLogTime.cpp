#include "BDC/BDC_NonLogTime.hpp"

#include "BDC/BDC_JobType.hpp"
#include "BDC/BDC_SetupRoot.hpp"

BDC_NonLogTime::BDC_NonLogTime(const BDC_ERID& erid, BDC_JobType* job) : BDC_NonLogTimeInterface(erid, job) {}

BDC_NonLogTime::~BDC_NonLogTime()
{
    if (BDC_SetupRoot* root = BDC_SetupRoot::StaticOrNull())
        root->UnregisterEntity(this);
    if (auto* job = dynamic_cast<BDC_JobType*>(GetParent()))
        job->RemoveNonLogTime(this);
}
