#include "FDSR/TabManagerClass.hpp"

#include "FDSR/FDSRTask.hpp"
#include "FDSRDataObjects/FDSRUtilities.hpp"

namespace {
TabManagerClass* g_tabManager = nullptr;
std::uint32_t g_currentOperationId = FDSR_OP_TASK_TYPE_NO_OPERATION;
}

TabManagerClass* TabManagerClass::GetInstance() { return g_tabManager; }
void TabManagerClass::SetInstance(TabManagerClass* manager) { g_tabManager = manager; }
std::uint32_t TabManagerClass::GetCurrentOperationId() { return g_currentOperationId; }
void TabManagerClass::SetCurrentOperationId(std::uint32_t operationId) { g_currentOperationId = operationId; }

void TabManagerClass::HandleMessage(const IPCMessage&) {}
void TabManagerClass::RefreshScreen(const IPCMessage&) {}

void TabManagerClass::RebuildTabs()
{
    if (FDSRTask* task = FDSRTask::GetInstance())
        task->PublishConfiguration();
}

void TabManagerClass::PushMetersToConfiguration() {}
void TabManagerClass::SendHarvestLoadNumber() {}
void TabManagerClass::StartTimer() {}
void TabManagerClass::StopTimer() {}
