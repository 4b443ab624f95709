#include "FDSR/TabManagerClass.hpp"

#include <algorithm>
#include <atomic>

#include "FDSR/FDSRControllerClass.hpp"
#include "FDSR/FDSRHarvestClass.hpp"
#include "FDSR/FDSROtherOperationClass.hpp"
#include "FDSR/FDSRPlantingSeedingClass.hpp"
#include "FDSR/FDSRPrescriptionClass.hpp"
#include "FDSR/FDSRProductApplicationClass.hpp"
#include "FDSR/FDSRTask.hpp"
#include "FDSR/FDSRTillageClass.hpp"
#include "FDSRDataObjects/FDSRConfigDataObjectWriter.hpp"
#include "FDSRDataObjects/FDSRUtilities.hpp"
#include "IPC/IPCMessage.hpp"
#include "TimerService/TimerService.hpp"

namespace {

TabManagerClass* g_tabManager = nullptr;
// Written only on the documentation task's thread; other threads (tests,
// dumps) may read it.
std::atomic<std::uint32_t> g_currentOperationId{FDSR_OP_TASK_TYPE_NO_OPERATION};

constexpr std::uint32_t kNone = FDSR_OP_TASK_TYPE_NO_OPERATION;
constexpr std::uint32_t kPeriodic = 2;
constexpr std::uint32_t kSerialControllersAbove = 17;
constexpr std::uint32_t kHarvestCartController = 27;
constexpr std::uint32_t kRateMeterType = 2;
constexpr std::uint32_t kSeedMeterType = 1;

std::uint32_t FirstIdOf(std::uint32_t category)
{
    switch (category) {
    case FDSR_OP_CATEGORY_HARVEST: return FDSR_OP_TASK_TYPE_HARVEST_1;
    case FDSR_OP_CATEGORY_SEEDING: return FDSR_OP_TASK_TYPE_SEEDING_1;
    case FDSR_OP_CATEGORY_PRODUCT_APPLICATION: return FDSR_OP_TASK_TYPE_APPLICATION_1;
    case FDSR_OP_CATEGORY_OTHER: return FDSR_OP_TASK_TYPE_OTHER_1;
    default: return FDSR_OP_TASK_TYPE_TILLAGE_1;
    }
}

// The meter's product type and COM port travel in the fields the
// documentation meter has for them.
std::uint32_t ProductTypeOf(const FDSRMeter& meter) { return static_cast<std::uint32_t>(meter.RepresentationTag); }
std::uint32_t ComPortOf(const FDSRMeter& meter) { return static_cast<std::uint32_t>(meter.BusType); }

std::vector<std::uint32_t> IdsOf(const std::vector<const FDSRMeter*>& meters)
{
    std::vector<std::uint32_t> ids;
    for (const FDSRMeter* meter : meters)
        ids.push_back(meter->MeterId);
    return ids;
}

} // namespace

TabManagerClass* TabManagerClass::GetInstance() { return g_tabManager; }
void TabManagerClass::SetInstance(TabManagerClass* manager) { g_tabManager = manager; }
std::uint32_t TabManagerClass::GetCurrentOperationId()
{
    return g_currentOperationId.load(std::memory_order_relaxed);
}
void TabManagerClass::SetCurrentOperationId(std::uint32_t operationId)
{
    g_currentOperationId.store(operationId, std::memory_order_relaxed);
}

TabManagerClass::TabManagerClass(std::uint32_t queueId)
    : m_prescription(std::make_unique<FDSRPrescriptionClass>()),
      m_controller(std::make_unique<FDSRControllerClass>()),
      m_productApplication(std::make_unique<FDSRProductApplicationClass>(m_prescription.get(), m_controller.get())),
      m_plantingSeeding(std::make_unique<FDSRPlantingSeedingClass>(m_prescription.get(), m_controller.get())),
      m_tillage(std::make_unique<FDSRTillageClass>(m_controller.get())),
      m_other(std::make_unique<FDSROtherOperationClass>(m_controller.get())),
      m_harvest(std::make_unique<FDSRHarvestClass>(m_controller.get(), queueId)),
      m_noOperation(std::make_unique<FDSRNoOperationClass>(m_controller.get())),
      m_timer(queueId)
{
    m_prescription->Initialize();
    ResetTabs();
}

TabManagerClass::~TabManagerClass() { m_timer.Stop(); }

FDSROperationClass* TabManagerClass::OperationOf(std::uint32_t category) const
{
    switch (category) {
    case FDSR_OP_CATEGORY_HARVEST: return m_harvest.get();
    case FDSR_OP_CATEGORY_SEEDING: return m_plantingSeeding.get();
    case FDSR_OP_CATEGORY_PRODUCT_APPLICATION: return m_productApplication.get();
    case FDSR_OP_CATEGORY_OTHER: return m_other.get();
    case FDSR_OP_CATEGORY_TILLAGE: return m_tillage.get();
    default: return m_noOperation.get();
    }
}

void TabManagerClass::ResetTab(FDSRTabRecord& tab) const
{
    tab = FDSRTabRecord{};
    tab.operation = m_noOperation.get();
}

void TabManagerClass::ResetTabs()
{
    for (FDSRTabRecord& tab : m_tabs)
        ResetTab(tab);
}

// --- the tabs ---

std::uint32_t TabManagerClass::NextFreeOperationId(std::uint32_t category) const
{
    std::uint32_t candidate = FirstIdOf(category);
    while (IsOperationIdInUse(candidate))
        ++candidate;
    return candidate;
}

bool TabManagerClass::IsOperationIdInUse(std::uint32_t operationId) const
{
    for (const FDSRTabRecord& tab : m_tabs)
        if (tab.operationId == operationId)
            return true;
    return false;
}

bool TabManagerClass::AddTab(std::uint32_t category, std::uint32_t operationId, std::uint32_t controllerType,
                             std::uint32_t equipmentId, std::uint32_t productType, std::uint8_t unbound)
{
    if (m_tabCount == MAX_TABS)
        return false;
    if (operationId == kNone) {
        operationId = NextFreeOperationId(category);
        if (category == FDSR_OP_CATEGORY_HARVEST && operationId > FDSR_OP_TASK_TYPE_HARVEST_1)
            return false;
    }
    FDSRTabRecord& tab = m_tabs[m_tabCount];
    tab.unbound = unbound;
    tab.operationId = operationId;
    tab.equipmentId = equipmentId;
    tab.category = category;
    tab.controllerType = controllerType;
    tab.productType = productType;
    tab.meterIds.clear();
    if (m_tabCount + 1 < MAX_TABS)
        ResetTab(m_tabs[m_tabCount + 1]);
    if (category == FDSR_OP_CATEGORY_HARVEST) {
        m_harvest->SetHarvestType(controllerType);
        m_harvest->SetActive(true);
    }
    tab.operation = OperationOf(category);
    ++m_tabCount;
    return true;
}

void TabManagerClass::RemoveTab(std::uint32_t index)
{
    if (m_tabCount == 0 || index >= m_tabCount)
        return;
    for (std::uint32_t i = index; i + 1 < MAX_TABS && i < m_tabCount; ++i)
        m_tabs[i] = m_tabs[i + 1];
    ResetTab(m_tabs[m_tabCount == MAX_TABS ? MAX_TABS - 1 : m_tabCount - 1]);
    --m_tabCount;
    m_activeIndex = std::min(m_activeIndex, m_tabCount);
}

void TabManagerClass::RemoveTabByOperationId(std::uint32_t operationId)
{
    if (operationId == kNone)
        return;
    for (std::uint32_t i = 0; i < MAX_TABS; ++i)
        if (m_tabs[i].operationId == operationId) {
            RemoveTab(i);
            break;
        }
    SetCurrentOperationId(m_tabs[m_activeIndex].operationId);
    if (operationId == FDSR_OP_TASK_TYPE_HARVEST_1)
        m_harvest->SetActive(false);
}

std::vector<std::int32_t> TabManagerClass::CollectOperationIds() const
{
    std::vector<std::int32_t> ids;
    for (const FDSRTabRecord& tab : m_tabs) {
        if (tab.operationId == kNone)
            break;
        ids.push_back(static_cast<std::int32_t>(tab.operationId));
    }
    return ids;
}

void TabManagerClass::RebuildTabs()
{
    const std::uint32_t active = m_activeIndex;
    std::int32_t configured[MAX_TABS];
    bool consumed[MAX_TABS] = {};
    BDC_ERID taskId;
    {
        FDSRConfigDataObjectWriter writer(FDSRTask::GetCurrentConfiguration());
        writer.GetFirstOperationIds(configured);
        FDSRConfigDataObject::EquipmentList equipment;
        writer.GetEquipmentList(equipment);
        writer.GetTaskERID(taskId);

        for (std::uint32_t i = 0; i < MAX_TABS; ++i)
            if (m_tabs[0].operationId != kNone)
                RemoveTabByOperationId(m_tabs[0].operationId);

        std::uint32_t attempt = 0;
        // One attempt of the walk: configured operation n is its candidate
        // when the category matches and no tab holds it yet.
        auto add = [&](std::uint32_t category, const FDSREquipmentConfiguration& entry, std::uint32_t productType,
                       const std::vector<std::uint32_t>& meters) {
            std::uint32_t id = kNone;
            if (attempt < MAX_TABS) {
                const auto candidate = static_cast<std::uint32_t>(configured[attempt]);
                if (candidate != kNone && static_cast<std::uint32_t>(FDSRGetOperationCategory(candidate)) == category &&
                    !IsOperationIdInUse(candidate))
                    id = candidate;
                consumed[attempt] = true;
            }
            ++attempt;
            const std::uint32_t at = m_tabCount;
            if (AddTab(category, id, static_cast<std::uint32_t>(entry.ImplementType), entry.EquipmentId, productType,
                       0))
                m_tabs[at].meterIds = meters;
        };
        for (const FDSREquipmentConfiguration* entry : equipment) {
            if (entry == nullptr)
                continue;
            std::vector<const FDSRMeter*> meters;
            for (const FDSRMeter* meter : entry->GetMeterList())
                if (meter != nullptr)
                    meters.push_back(meter);
            auto ofType = [&](std::uint32_t type) {
                std::vector<const FDSRMeter*> out;
                for (const FDSRMeter* meter : meters)
                    if (meter->MeterType == type)
                        out.push_back(meter);
                return out;
            };
            switch (entry->ImplementType) {
            case 2:
            case 10:
            case 11:
                m_harvestType = static_cast<std::uint32_t>(entry->ImplementType);
                add(FDSR_OP_CATEGORY_HARVEST, *entry, HARVEST_PRODUCT_TYPE, IdsOf(meters));
                break;
            case 3:
            case 6:
            case 13:
            case 14:
                if (!meters.empty())
                    add(FDSR_OP_CATEGORY_PRODUCT_APPLICATION, *entry, ProductTypeOf(*meters.front()), IdsOf(meters));
                break;
            case 4:
            case 7:
                for (const FDSRMeter* meter : meters)
                    add(meter->MeterType == kRateMeterType ? FDSR_OP_CATEGORY_PRODUCT_APPLICATION
                                                           : FDSR_OP_CATEGORY_SEEDING,
                        *entry, ProductTypeOf(*meter), {meter->MeterId});
                break;
            case 5:
            case 12:
            case 16: {
                bool rateDone = false;
                bool seedDone = false;
                for (const FDSRMeter* meter : meters) {
                    if (meter->MeterType == kRateMeterType && !rateDone) {
                        rateDone = true;
                        add(FDSR_OP_CATEGORY_PRODUCT_APPLICATION, *entry, ProductTypeOf(*meter),
                            IdsOf(ofType(kRateMeterType)));
                    } else if (meter->MeterType == kSeedMeterType && !seedDone) {
                        seedDone = true;
                        add(FDSR_OP_CATEGORY_SEEDING, *entry, ProductTypeOf(*meter), IdsOf(ofType(kSeedMeterType)));
                    }
                }
                break;
            }
            default: break;
            }
        }
    }

    if (!taskId.IsUndefined())
        for (std::uint32_t i = 0; i < MAX_TABS; ++i) {
            const auto id = static_cast<std::uint32_t>(configured[i]);
            if (id == kNone || consumed[i])
                continue;
            const auto category = static_cast<std::uint32_t>(FDSRGetOperationCategory(id));
            if (m_noOperation->AllControllersSupportCategory(static_cast<std::int32_t>(category)))
                AddTab(category, IsOperationIdInUse(id) ? kNone : id, 0, 0, 0, 1);
        }

    if (active > m_tabCount) {
        m_activeIndex = 0;
        SetCurrentOperationId(kNone);
    } else {
        m_activeIndex = active;
        SetCurrentOperationId(m_tabs[active].operationId);
    }

    FDSRTask* task = FDSRTask::GetInstance();
    if (task != nullptr)
        task->UpdateOperations(CollectOperationIds());
    if (m_harvestType != 0 && m_harvest->IsActive())
        m_harvest->WriteHarvestType(m_harvestType);
    BindSerialControllers();
    PushMetersToConfiguration();
    RefreshOperations();
    UpdateCurrentSummaryScreen();
    if (task != nullptr)
        task->PublishConfiguration();
}

void TabManagerClass::BindSerialControllers()
{
    FDSRConfigDataObjectWriter writer(FDSRTask::GetCurrentConfiguration());
    FDSRConfigDataObject::EquipmentList equipment;
    writer.GetEquipmentList(equipment);
    for (FDSRTabRecord& tab : m_tabs) {
        FDSRControllerParameters parameters;
        const auto op = static_cast<std::int32_t>(tab.operationId);
        if (tab.operationId == kNone || !writer.GetControllerParameters(op, parameters))
            continue;
        if (tab.unbound != 0) {
            if (parameters.ControllerType <= kSerialControllersAbove)
                continue;
            for (const FDSREquipmentConfiguration* entry : equipment) {
                if (entry == nullptr || static_cast<std::uint32_t>(entry->ImplementType) != parameters.ControllerType)
                    continue;
                const auto& meters = entry->GetMeterList();
                if (meters.empty() || meters.front() == nullptr)
                    continue;
                if (ComPortOf(*meters.front()) != parameters.ComPort)
                    continue;
                tab.unbound = 0;
                tab.equipmentId = entry->EquipmentId;
                tab.controllerType = static_cast<std::uint32_t>(entry->ImplementType);
                tab.productType = ProductTypeOf(*meters.front());
                tab.meterIds.clear();
                for (const FDSRMeter* meter : meters)
                    if (meter != nullptr)
                        tab.meterIds.push_back(meter->MeterId);
                break;
            }
        } else if (!(tab.category == FDSR_OP_CATEGORY_HARVEST && parameters.ControllerType == kHarvestCartController)) {
            writer.ResetControllerParameters(op);
        }
    }
}

void TabManagerClass::PushMetersToConfiguration()
{
    FDSRConfigDataObjectWriter writer(FDSRTask::GetCurrentConfiguration());
    for (const FDSRTabRecord& tab : m_tabs) {
        if (tab.operationId == kNone)
            continue;
        const auto op = static_cast<std::int32_t>(tab.operationId);
        const std::size_t half = tab.meterIds.size() / 2;
        for (std::size_t j = 0; j < tab.meterIds.size(); ++j) {
            if (writer.IsDualOperation(op) && tab.meterIds.size() == 1)
                writer.SetOperationConfiguration(op, 0);
            const std::int32_t config = writer.IsDualOperation(op) && j >= half ? FDSR::FDSR_OP_CONFIG_DUAL : 0;
            // A meter the configuration does not hold changes nothing.
            FDSRMeter* meter = nullptr;
            if (writer.GetMeter(tab.meterIds[j], meter))
                writer.ReplaceRateMeter(op, config, tab.meterIds[j]);
        }
    }
}

void TabManagerClass::RefreshOperations()
{
    for (const FDSRTabRecord& tab : m_tabs)
        if (tab.operationId != kNone && tab.operation != nullptr)
            tab.operation->RefreshConfigData(tab.operationId);
    const std::uint8_t none[24] = {};
    RefreshScreen(IPCMessage(none, sizeof none));
}

void TabManagerClass::UpdateCurrentSummaryScreen()
{
    for (std::uint32_t i = 0; i < MAX_TABS; ++i)
        if (m_tabs[i].operationId == GetCurrentOperationId()) {
            if (m_tabs[i].operation != nullptr)
                m_tabs[i].operation->UpdateSummaryScreen(i, m_tabs[i]);
            return;
        }
}

// --- messages and the timer ---

void TabManagerClass::HandleMessage(const IPCMessage& message)
{
    if (message.Type() == MT_TIMER_EXPIRED && message.Word(20) == TIMER_ID)
        OnTimer();
    else if (message.Type() == MT_RS232_PORT_ASSIGNMENT)
        m_controller->HandleMessage(message);
    else
        m_harvest->HandleMessage(message);
}

void TabManagerClass::RefreshScreen(const IPCMessage& message)
{
    if (FDSROperationClass* operation = m_tabs[m_activeIndex].operation)
        operation->RefreshScreen(message);
}

void TabManagerClass::OnTimer()
{
    for (const FDSRTabRecord& tab : m_tabs)
        if (tab.category == FDSR_OP_CATEGORY_HARVEST) {
            m_harvest->UpdatePeriodicValues(tab.operationId, tab.controllerType);
            break;
        }
    const FDSRTabRecord& active = m_tabs[m_activeIndex];
    if (active.category != FDSR_OP_CATEGORY_HARVEST && active.category != FDSR_OP_CATEGORY_NONE &&
        active.operation != nullptr)
        active.operation->UpdatePeriodicValues(active.operationId, active.controllerType);
}

void TabManagerClass::StartTimer() { m_timer.Start(kPeriodic, TIMER_PERIOD_MS, TIMER_ID); }
void TabManagerClass::StopTimer() { m_timer.Stop(); }

void TabManagerClass::SendHarvestLoadNumber() { m_harvest->SendLoadNumber(); }
