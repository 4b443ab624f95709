#include "FDSR/FDSRHarvestClass.hpp"

#include "CSDR/CSDRIds.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "FDSR/FDSRTask.hpp"
#include "FDSRDataObjects/FDSRConfigDataObjectWriter.hpp"
#include "FDSRDataObjects/FDSRUtilities.hpp"
#include "IPC/IPCMessage.hpp"
#include "OSWrapper/Assert.hpp"

namespace {

constexpr const char* kFile = "FDSRHarvestClass.cpp";
constexpr IPCId_T kSetupDataQueue = 0x04010004;
constexpr std::uint32_t kHarvest = FDSR_OP_TASK_TYPE_HARVEST_1;

FDSRHarvestClass* g_harvest = nullptr;

struct LockMessage {
    IPCMessageHeader header;
    std::uint32_t source;
    std::uint32_t unset;
};
static_assert(sizeof(LockMessage) == 28 && offsetof(LockMessage, source) == 20);

} // namespace

FDSRHarvestClass* FDSRHarvestClass::GetInstance() { return g_harvest; }

FDSRHarvestClass::FDSRHarvestClass(FDSRControllerClass* controller, std::uint32_t ownerQueueId)
    : FDSROperationClass(FDSR_OP_CATEGORY_HARVEST, controller, nullptr),
      m_load(ownerQueueId),
      m_setupDataClient(kSetupDataQueue)
{
    m_table = {&m_crop, &m_brand, &m_variety, &m_varietyLocator, &m_load, &m_loadCart, &m_loadDestination,
               &m_residueManagement};
    g_harvest = this;
    // The operator's locator settings apply from the start.
    m_varietyLocator.Initialize();
}

FDSRHarvestClass::~FDSRHarvestClass()
{
    if (g_harvest == this)
        g_harvest = nullptr;
}

void FDSRHarvestClass::HandleMessage(const IPCMessage& message)
{
    for (FDSRUIBaseClass* element : m_table)
        element->HandleMessage(message);
}

void FDSRHarvestClass::LoadFromConfigRecord(std::uint32_t)
{
    DebugHistoryLog(FDSRLog(), "FDSRHarvestClass::LoadFromConfigRecord - Invoked");
    for (FDSRUIBaseClass* element : m_table)
        element->LoadFromConfigRecord(kHarvest);
}

bool FDSRHarvestClass::SaveToConfigRecord(std::uint32_t, bool)
{
    DebugHistoryLog(FDSRLog(), "FDSRHarvestClass::SaveToConfigRecord - Invoked");
    bool wrote = false;
    for (FDSRUIBaseClass* element : m_table)
        wrote = element->SaveToConfigRecord(kHarvest, false) || wrote;
    return wrote;
}

void FDSRHarvestClass::RefreshConfigData(std::uint32_t operationId)
{
    FDSROperationClass::RefreshConfigData(operationId);
    DebugHistoryLog(FDSRLog(), "FDSRHarvestClass::RefreshConfigData - Invoked");
    NRV_ASSERT(operationId == FDSR_OP_TASK_TYPE_HARVEST_1, kFile);
    std::int32_t type = 0;
    {
        FDSRConfigDataObjectReader reader(FDSRTask::GetCurrentConfiguration());
        if (!reader.GetHarvestControllerType(static_cast<std::int32_t>(kHarvest), type))
            type = 0;
    }
    if ((type == HARVEST_TYPE_GRAIN || type == HARVEST_TYPE_FORAGE) && m_cotton) {
        m_cotton = false;
        SelectElements();
    } else if (type == HARVEST_TYPE_COTTON && !m_cotton) {
        m_cotton = true;
        SelectElements();
    }
    for (FDSRUIBaseClass* element : m_table) {
        element->LoadFromConfigRecord(operationId);
        element->SaveToConfigRecord(operationId, false);
    }
}

void FDSRHarvestClass::UpdateSummaryScreen(std::uint32_t, const FDSRTabRecord&)
{
    DebugHistoryLog(FDSRLog(), "FDSRHarvestClass::UpdateSummaryScreen - Invoked");
    LoadFromConfigRecord(kHarvest);
}

bool FDSRHarvestClass::SetActive(bool active)
{
    DebugHistoryLog(FDSRLog(), "FDSRHarvestClass::SetActive - Invoked");
    if ((m_active != 0) == active)
        return false;
    m_active = active ? 1 : 0;
    auto m = IPCMakeMessage<LockMessage>(active ? MT_CSDR_LOCK_DATA : MT_CSDR_UNLOCK_DATA);
    m.source = LOCK_SOURCE_HARVEST;
    return m_setupDataClient.SendMessage(&m, -1, 0) == 0;
}

void FDSRHarvestClass::SetHarvestType(std::uint32_t type)
{
    std::uint8_t mode = 0;
    switch (type) {
    case HARVEST_TYPE_GRAIN: mode = 0; break;
    case HARVEST_TYPE_FORAGE: mode = 2; break;
    case HARVEST_TYPE_COTTON: mode = 1; break;
    default: return;
    }
    if (mode == m_harvestMode)
        return;
    m_cotton = (mode & 1u) != 0;
    m_harvestMode = mode;
    SelectElements();
}

void FDSRHarvestClass::SelectElements()
{
    if (m_cotton) {
        m_load.SelectLoadTypeRepresentation(1016);
        m_table[6] = &m_moduleId;
        m_table[7] = &m_turnout;
        return;
    }
    if (m_harvestMode == 0)
        m_load.SelectLoadTypeRepresentation(1015);
    else if (m_harvestMode == 2)
        m_load.SelectLoadTypeRepresentation(1032);
    m_table[6] = &m_loadDestination;
    m_table[7] = &m_residueManagement;
}

void FDSRHarvestClass::WriteHarvestType(std::uint32_t type)
{
    FDSRConfigDataObject* config = FDSRTask::GetCurrentConfiguration();
    if (config == nullptr)
        return;
    FDSRConfigDataObjectWriter writer(config);
    writer.SetHarvestControllerTypeAndReset(static_cast<std::int32_t>(kHarvest), static_cast<std::int32_t>(type));
}

void FDSRHarvestClass::SendLoadNumber() { m_load.SendLoadNumberMessage(); }
