#include "BDC/BDC_PlanTask.hpp"

#include "BDC/BDC_Field.hpp"
#include "BDC/BDC_SetupRoot.hpp"

BDC_PlanTask::BDC_PlanTask(const std::string& name, const BDC_ERID& erid, BDC_Field* field)
    : BDC_TaskBase(name, erid, field)
{
}

BDC_PlanTask::~BDC_PlanTask()
{
    if (BDC_SetupRoot* root = BDC_SetupRoot::StaticOrNull())
        root->UnregisterEntity(this);
    if (auto* field = dynamic_cast<BDC_Field*>(GetParent()))
        field->RemovePlanTask(this);
}
