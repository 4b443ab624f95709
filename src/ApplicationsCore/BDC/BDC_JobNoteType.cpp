#include "BDC/BDC_JobNoteType.hpp"

#include "BDC/BDC_JobType.hpp"
#include "BDC/BDC_SetupRoot.hpp"

BDC_JobNoteType::BDC_JobNoteType(const BDC_ERID& erid, BDC_JobType* job) : BDC_JobNoteTypeInterface(erid, job) {}

BDC_JobNoteType::~BDC_JobNoteType()
{
    if (BDC_SetupRoot* root = BDC_SetupRoot::StaticOrNull())
        root->UnregisterEntity(this);
    if (auto* job = dynamic_cast<BDC_JobType*>(GetParent()))
        job->RemoveJobNote(this);
}
