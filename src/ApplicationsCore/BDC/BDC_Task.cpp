#include "BDC/BDC_Task.hpp"

#include "BDC/BDC_SetupRoot.hpp"

BDC_Task::BDC_Task(const std::string& name, const BDC_ERID& erid) : BDC_TaskBase(name, erid, nullptr) {}

BDC_Task::~BDC_Task()
{
    if (BDC_SetupRoot* root = BDC_SetupRoot::StaticOrNull()) {
        root->RemoveTask(this);
        root->UnregisterEntity(this);
    }
}
