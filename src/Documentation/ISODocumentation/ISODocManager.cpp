#include "ISODocumentation/ISODocManager.hpp"

#include <cstring>
#include <string>

#include "DebugHistory/DebugHistory.hpp"
#include "ISODocumentation/ISODocDebugHistory.hpp"
#include "ISODocumentation/ISODocTask.hpp"
#include "ISODocumentation/OptionalDateTime.hpp"
#include "ISODocumentation/TaskConfigDataObject.hpp"
#include "ISODocumentation/TaskDataRunTimeObject.hpp"
#include "ISODocumentation/TaskDocumentationReads.hpp"
#include "ISODocumentation/TaskDocumentationWrites.hpp"
#include "ISOTaskData/AllocationStampElement.hpp"
#include "ISOTaskData/DataLogValueElement.hpp"
#include "ISOTaskData/DeviceAllocationElement.hpp"
#include "ISOTaskData/DeviceElementElement.hpp"
#include "ISOTaskData/DeviceProcessDataElement.hpp"
#include "ISOTaskData/DVCStorage.hpp"
#include "ISOTaskData/ProductAllocationElement.hpp"
#include "ISOTaskData/TaskDataDatabaseAccessor.hpp"
#include "ISOTaskData/TimeElement.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "TaskController/TCE_DeviceConfigurationDescription.hpp"
#include "TaskController/TCE_Interface.hpp"

namespace {

TaskDataDatabase* Database() { return TaskDataDatabase::GetInstance(); }

constexpr std::int32_t kEffectiveTime = 4;
constexpr std::uint8_t kTimeIntervalTrigger = 0x01;
constexpr std::uint8_t kOnChangeTrigger = 0x08;
constexpr std::uint32_t kPeriodic = 2;
constexpr std::uint64_t kReservedNameBit = std::uint64_t{1} << 48;

std::uint32_t DeviceClassOfName(std::uint64_t name) { return static_cast<std::uint32_t>((name >> 49) & 0x7F); }

struct RatePresentation {
    std::uint16_t ddi;
    const char* unit;
    double scale;
    std::uint8_t decimals;
    std::int32_t domain;
    const char* unitId;
};

// How each setpoint DDI is shown; the last line for any other.
constexpr RatePresentation kRatePresentations[] = {
    {1, "l/ha", 0.0001, 2, 31, "l1ha-1"},
    {6, "kg/ha", 0.01, 2, 32, "kg1ha-1"},
    {11, "count/ha", 10.0, 0, 309, "count1ha-1"},
    {16, "cm", 0.1, 2, 53, "cm"},
    {51, "cm", 0.1, 2, 53, "cm"},
    {21, "ml/l", 0.000001, 2, 259, "ml1l-1"},
    {26, "g/kg", 0.001, 2, 285, "g1kg-1"},
    {31, "l/kg", 0.000001, 2, 145, "l1t-1"},
    {36, "l/h", 0.0036, 2, 99, "l1hr-1"},
    {41, "kg/h", 0.0036, 2, 134, "kg1hr-1"},
    {46, "count/h", 0.0036, 2, 137, "seeds1hr-1"},
    {0, "", 0.0, 2, 0, ""},
};

const RatePresentation& RatePresentationOf(std::uint16_t ddi)
{
    for (const RatePresentation& presentation : kRatePresentations)
        if (presentation.ddi == ddi)
            return presentation;
    return kRatePresentations[std::size(kRatePresentations) - 1];
}

void Allocate(std::int32_t productId, std::int32_t cropProductId, const TaskDataDisplayRecord& rate,
              std::int32_t taskId, const DateTime& now, std::uint16_t ddi)
{
    if (productId != 0)
        AllocateProduct(productId, rate, taskId, now, ddi);
    else if (cropProductId != 0)
        AllocateProduct(cropProductId, rate, taskId, now, ddi);
    else
        AllocatePlaceholderProduct(rate, taskId, now, ddi);
}

void FlushDataLogValues()
{
    TaskDataDatabaseAccessor accessor(Database());
    accessor.FlushDataLogValueCache();
}

// A restore of one stored total, sent once the database lock is let go.
struct TotalRestore {
    std::uint16_t elementNumber = 0;
    std::uint16_t ddi = 0;
    std::int32_t value = 0;
    bool timeInterval = false;
    bool noProcessData = false;
};

}  // namespace

ISODocManager::ISODocManager()
    : m_handler(this),
      m_runTime(TaskDataRunTimeObject::GetInstance()),
      m_config(TaskConfigDataObject::GetInstance()),
      m_tillageDDIs{51},
      m_seederDDIs{6, 11, 16},
      m_fertilizerDDIs{6, 11, 1},
      m_sprayerDDIs{1},
      m_manureDDIs{1, 6}
{
}

ISODocManager::~ISODocManager() { m_pollTimer.Stop(); }

const std::vector<std::uint16_t>& ISODocManager::SetpointDDIsOfClass(std::uint32_t deviceClass) const
{
    switch (deviceClass) {
    case 2:
    case 3:
        return m_tillageDDIs;
    case 4:
        return m_seederDDIs;
    case 5:
        return m_fertilizerDDIs;
    case 6:
        return m_sprayerDDIs;
    case 25:
        return m_manureDDIs;
    default:
        return m_noDDIs;
    }
}

void ISODocManager::ResetSetpoint()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_totals.clear();
    m_setpointDDI = 0;
    m_setpointElement = kNoElement;
    m_setpointActive = false;
    m_setpointMeasured = true;
}

void ISODocManager::Reset()
{
    m_node = kNoNode;
    ResetSetpoint();
}

void ISODocManager::ClearTotals()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_totals.clear();
}

std::vector<ISODocTotalEntry> ISODocManager::GetTotals() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_totals;
}

std::uint16_t ISODocManager::GetSetpointDDI() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_setpointDDI;
}

std::uint16_t ISODocManager::GetSetpointElement() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_setpointElement;
}

bool ISODocManager::IsSetpointActive() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_setpointActive;
}

bool ISODocManager::IsSetpointMeasured() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_setpointMeasured;
}

void ISODocManager::StartPollTimer() { m_pollTimer.Start(kPeriodic, kPollPeriodMs, kPollTimerId); }

void ISODocManager::OnImplementStatus(const std::uint8_t* message, std::size_t length)
{
    if (message == nullptr || length < 22)
        return;
    const bool present = message[21] != 0;
    m_node = message[20];
    if (m_taskDataOpen)
        OnWorkingSetConnection(present);
    else if (!present)
        m_node = kNoNode;  // else the gone implement would count as connected
}

void ISODocManager::OnWorkingSetConnection(bool connected)
{
    std::int32_t taskId = 0;
    {
        TaskDataRunTimeObjectLock lock(m_runTime);
        if (m_runTime != nullptr)
            taskId = m_runTime->taskId;
    }
    if (connected) {
        if (m_engine != nullptr)
            m_engine->AddDataUpdateHandler(m_node, &m_handler);
        StartTaskOnDevice(taskId, false);
        return;
    }
    if (m_engine != nullptr)
        m_engine->RemoveDataUpdateHandler(m_node, &m_handler);
    FlushDataLogValues();
    m_node = kNoNode;
    ResetSetpoint();
    m_pollTimer.Stop();
    TaskDataRunTimeObjectLock lock(m_runTime);
    if (m_runTime != nullptr) {
        m_runTime->machineType = BDC_ERID();
        m_runTime->machine = BDC_ERID();
        m_runTime->implementType = BDC_ERID();
        m_runTime->implement = BDC_ERID();
    }
}

void ISODocManager::StartTaskOnDevice(std::int32_t& taskId, bool allocateProduct)
{
    FlushDataLogValues();
    if (!CheckDeviceAllocation(taskId, allocateProduct)) {
        {
            TaskConfigDataObjectLock lock(m_config);
            if (m_config != nullptr)
                m_config->Reset();
        }
        {
            TaskDataRunTimeObjectLock lock(m_runTime);
            if (m_runTime != nullptr)
                m_runTime->Reset();
        }
        // Only a device the task cannot take is news to the operator: without
        // an engine, a pool or a task there is nothing to tell.
        if (taskId != 0 && m_otherDeviceClass)
            NotifyUI(kTaskDropped);
        taskId = 0;
        return;
    }
    if (m_engine != nullptr)
        RequestSupportedTotalsForISODecice(taskId);
}

bool ISODocManager::CheckDeviceAllocation(std::int32_t taskId, bool allocateProduct)
{
    m_otherDeviceClass = false;
    if (m_engine == nullptr)
        return false;
    std::shared_ptr<const TCE_DeviceConfigurationDescription> pool;
    if (m_engine->GetDeviceDescription(m_node, pool) != TCE_RESULT_DONE || !pool)
        return false;
    const TCE_DVCObject* device = pool->GetDeviceObject();
    m_deviceClass = device != nullptr ? device->GetDeviceNameFields().deviceClass : kNoDeviceClass;
    if (device == nullptr)
        return false;
    const std::uint64_t name = IsoNameToUInt64(device->GetDeviceNameFields());
    // As the storage keeps it, so that the stored device is found.
    const std::uint64_t label = LabelToTaskDataValue(device->GetStructureLabel());
    pool.reset();
    {
        TaskDataDatabaseAccessor accessor(Database());
        m_deviceId = accessor.FindDevice(name, label);
    }
    const DateTime now = DateTime::Now();
    if (taskId == 0)
        return false;

    const TaskDataElementList<DeviceAllocationElement> allocations = GetDeviceAllocationsByTime(taskId);
    if (allocations.empty()) {
        ContinueAndAllocate(name, label, taskId, nullptr, now, allocateProduct);
        return true;
    }
    const DeviceAllocationElement* previous = allocations.front().get();
    for (std::size_t index = 0; index < allocations.size(); ++index) {
        const OptionalValue<std::uint64_t> client = allocations[index]->GetWorkingSetNAMEValue();
        const std::uint64_t clientName = client.isSet ? client.value : 0;
        if (((clientName ^ name) & ~kReservedNameBit) == 0) {
            ContinueAndAllocate(name, label, taskId, previous, now, allocateProduct);
            return true;
        }
        if (clientName != 0) {
            if (DeviceClassOfName(clientName) != m_deviceClass) {
                m_otherDeviceClass = true;
                return false;
            }
            ContinueAndAllocate(name, label, taskId, previous, now, allocateProduct);
            return true;
        }
        if (index + 1 == allocations.size()) {
            ContinueAndAllocate(name, label, taskId, previous, now, allocateProduct);
            return true;
        }
    }
    return false;
}

void ISODocManager::ContinueAndAllocate(std::uint64_t name, std::uint64_t structureLabel, std::int32_t taskId,
                                        const DeviceAllocationElement* previous, const DateTime& now,
                                        bool allocateProduct)
{
    ContinueTaskWithDevice(name, structureLabel, taskId, previous, now);
    if (allocateProduct)
        AllocateProductForDevice(taskId, now);
}

void ISODocManager::ContinueTaskWithDevice(std::uint64_t name, std::uint64_t structureLabel, std::int32_t taskId,
                                           const DeviceAllocationElement* previous, const DateTime& now)
{
    std::int32_t deviceId = 0;
    {
        TaskDataDatabaseAccessor accessor(Database());
        deviceId = accessor.FindDevice(name, structureLabel);
    }
    if (deviceId == 0)
        return;
    StopLatestTaskTime(taskId, now);
    AllocateDevice(taskId, deviceId, previous, now, false, true);
    StartTimeLog(taskId, deviceId, now, false);
    TaskDataDatabaseAccessor accessor(Database());
    if (accessor.CommitBatch() != TASKDATA_DB_OK)
        ClearTotals();
    else
        accessor.SaveElementIdCounters();
}

void ISODocManager::AllocateDevice(std::int32_t taskId, std::int32_t deviceId, const DeviceAllocationElement* previous,
                                   const DateTime& now, bool commit, bool closePrevious)
{
    TaskDataDatabaseAccessor accessor(Database());
    if (closePrevious && previous != nullptr) {
        const OptionalValue<std::uint64_t> client = previous->GetWorkingSetNAMEValue();
        if (client.isSet && client.value != 0) {
            accessor.SetDeviceAllocationStop(previous->GetElementId().id, now, commit);
        } else if (const AllocationStampElement* stamp = previous->GetAllocationStamp()) {
            const OptionalDateTime start = stamp->GetStart();
            if (start.isSet)
                accessor.SetDeviceAllocationStopByStart(start.value, now, commit);
        }
    }
    accessor.NewDeviceAllocation(deviceId, taskId, now, commit);
}

void ISODocManager::StartTimeLog(std::int32_t taskId, std::int32_t deviceId, const DateTime& now, bool commit)
{
    ClearTotals();
    std::int32_t timeId = 0;
    std::vector<DeviceTotalEntry> deviceTotals;
    {
        TaskDataDatabaseAccessor accessor(Database());
        timeId = accessor.NewTime(taskId, now, kEffectiveTime);
        if (timeId != 0)
            deviceTotals = accessor.GetDeviceTotals(deviceId);
    }
    if (timeId == 0)
        return;
    // The reads take the database lock themselves: the carried-over values
    // are all read before the inserts are queued.
    std::vector<std::int32_t> values;
    values.reserve(deviceTotals.size());
    for (const DeviceTotalEntry& total : deviceTotals)
        values.push_back(GetLoggedValue(taskId, timeId, static_cast<std::uint16_t>(total.ddi)));

    std::vector<ISODocTotalEntry> totals;
    TaskDataDatabaseAccessor accessor(Database());
    for (std::size_t index = 0; index < deviceTotals.size(); ++index) {
        const DeviceTotalEntry& total = deviceTotals[index];
        TaskDataStatement insert;
        ElementRef stored;
        accessor.BuildNewDataLogValue(timeId, total.deviceElementId, total.ddi, values[index], false, &insert,
                                      stored);
        if (stored.id == 0)
            continue;
        accessor.QueueStatement(std::move(insert));
        totals.push_back({static_cast<std::uint16_t>(total.ddi), stored.id, total.elementNumber});
    }
    if (commit) {
        if (accessor.CommitBatch() != TASKDATA_DB_OK)
            return;
        accessor.SaveElementIdCounters();
    }
    std::lock_guard<std::mutex> guard(m_lock);
    m_totals = std::move(totals);
}

void ISODocManager::RequestSupportedTotalsForISODecice(std::int32_t taskId)
{
    const TaskDataElementList<DataLogValueElement> values = GetLatestTimeLogValues(taskId);
    if (m_engine == nullptr)
        return;
    // Gathered under the database lock, sent after it: the engine takes its
    // working-set lock, under which the task controller stores pools.
    std::vector<TotalRestore> restores;
    {
        TaskDataDatabaseAccessor accessor(Database());
        for (const auto& value : values) {
            if (!value)
                continue;
            const std::unique_ptr<DeviceElementElement> element =
                accessor.GetDeviceElementElement(value->GetDeviceElementIdRef().id);
            if (!element)
                continue;
            const std::uint64_t ddi = value->GetProcessDataDDI().value;
            const TaskDataElementList<DeviceProcessDataElement> processData =
                accessor.GetDeviceProcessDataOfDDI(element->GetParentId().id, ddi);
            TotalRestore restore;
            restore.elementNumber = element->GetElementNumber().value;
            restore.ddi = static_cast<std::uint16_t>(ddi);
            restore.value = value->GetValue().value;
            restore.noProcessData = processData.empty();
            restore.timeInterval = processData.size() == 1 &&
                                   (processData.front()->GetTriggerMethods().value & kTimeIntervalTrigger) != 0;
            restores.push_back(restore);
        }
    }
    for (const TotalRestore& restore : restores) {
        m_engine->SetValue(m_node, restore.elementNumber, restore.ddi, restore.value);
        if (restore.timeInterval)
            m_engine->SetTimeInterval(m_node, restore.elementNumber, restore.ddi,
                                      static_cast<std::int32_t>(kPollPeriodMs));
        else if (restore.noProcessData)
            DebugHistoryLog(ISODocLog(), "ISODocManager::RequestSupportedTotalsForISODecice(): Error. No related "
                                         "DPD element was found");
    }
    StartPollTimer();
}

void ISODocManager::AllocateProductForDevice(std::int32_t taskId, const DateTime& now)
{
    TaskDataDisplayRecord rate;
    std::int32_t productId = 0;
    std::int32_t cropProductId = 0;
    {
        TaskConfigDataObjectLock lock(m_config);
        if (m_config == nullptr)
            return;
        rate = m_config->rate;
        productId = m_config->productId;
        cropProductId = m_config->cropProductId;
    }
    Allocate(productId, cropProductId, rate, taskId, now, GetSetpointDDI());
}

void ISODocManager::SetupRateMeasurement()
{
    std::uint16_t ddi = 0;
    std::uint16_t element = kNoElement;
    std::int32_t processDataId = 0;
    {
        DeviceProcessDataMap processData;
        {
            TaskDataDatabaseAccessor accessor(Database());
            processData = accessor.GetDeviceProcessDataMap(m_deviceId);
        }
        for (std::uint16_t candidate : SetpointDDIsOfClass(m_deviceClass)) {
            const auto found = processData.find(candidate);
            if (found == processData.end())
                continue;
            ddi = candidate;
            FindDeviceProcessData(ddi, found->second, m_deviceId, element, processDataId);
            break;
        }
    }
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_setpointDDI = ddi;
        m_setpointElement = element;
    }
    {
        TaskDataRunTimeObjectLock lock(m_runTime);
        if (m_runTime != nullptr) {
            TaskDataDisplayRecord& rate = m_runTime->rate;
            rate.label = "-----";
            rate.decimals = 2;
            rate.scale = 0.0;
            rate.value = 0.0;
            rate.flag = 0;
            rate.lastWord = 0;
        }
    }
    if (m_engine != nullptr && ddi != 0) {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_setpointActive = true;
        }
        SetRatePresentation(ddi);
        std::uint8_t triggers = 0;
        {
            TaskDataDatabaseAccessor accessor(Database());
            if (const auto processData = accessor.GetDeviceProcessDataElement(processDataId))
                triggers = processData->GetTriggerMethods().value;
        }
        if ((triggers & kOnChangeTrigger) != 0) {
            m_engine->SetChangeThreshold(m_node, element, ddi, 1);
        } else if ((triggers & kTimeIntervalTrigger) != 0) {
            m_engine->SetTimeInterval(m_node, element, ddi, static_cast<std::int32_t>(kPollPeriodMs));
        } else {
            {
                std::lock_guard<std::mutex> guard(m_lock);
                m_setpointMeasured = false;
            }
            StartPollTimer();
        }
    }
    NotifyUI(kRateChanged);
}

void ISODocManager::SetRatePresentation(std::uint16_t ddi)
{
    const RatePresentation& presentation = RatePresentationOf(ddi);
    if (presentation.ddi != 0) {
        TaskDataDatabaseAccessor accessor(Database());
        if (accessor.FindValuePresentation(0, presentation.scale, presentation.decimals, presentation.unit) == 0)
            accessor.NewValuePresentation(0, presentation.scale, presentation.decimals, presentation.unit);
    }
    TaskDataRunTimeObjectLock lock(m_runTime);
    if (m_runTime == nullptr)
        return;
    TaskDataDisplayRecord& rate = m_runTime->rate;
    rate.label = presentation.unit;
    rate.decimals = presentation.decimals;
    rate.scale = presentation.scale;
    rate.representationTag = presentation.domain;
    rate.unitId = presentation.unitId;
    rate.value = 0.0;
    rate.flag = 0;
    rate.lastWord = 1;
}

void ISODocManager::OnRateValue(std::int32_t rawValue)
{
    if (m_runTime == nullptr)
        return;
    TaskDataRunTimeObjectLock lock(m_runTime);
    const std::int32_t taskId = m_runTime->taskId;
    TaskDataDisplayRecord rate = m_runTime->rate;
    const std::int32_t productId = m_runTime->productId;
    const std::int32_t cropProductId = m_runTime->cropProductId;

    const double value = rawValue * rate.scale;
    if (value == rate.value)
        return;
    const DateTime now = DateTime::Now();
    m_runTime->rate.value = value;
    rate.value = value;
    // Without a task there is nothing to allocate the rate to: a product
    // allocation under no task would be a row no task ever shows.
    if (taskId != 0) {
        StopLatestTaskTime(taskId, now);
        Allocate(productId, cropProductId, rate, taskId, now, GetSetpointDDI());

        const std::unique_ptr<TimeElement> previous = GetLatestTaskTime(taskId);
        const TaskDataElementList<ProductAllocationElement> allocations = GetProductAllocations(taskId);
        bool previousEmpty = false;
        if (previous) {
            const OptionalDateTime start = previous->GetStart();
            const OptionalDateTime stop = previous->GetStop();
            previousEmpty = FilterProductAllocations(allocations, start.isSet ? start.value : DateTime(),
                                                     stop.isSet ? stop.value : now)
                                .empty();
        }
        const LatestDeviceAllocation device = GetLatestDeviceAllocation(taskId);
        // The new time log carries the totals over from the database: the
        // values cached for the one just stopped go there first.
        FlushDataLogValues();
        StartTimeLog(taskId, device.deviceId, now, true);
        if (previous && previousEmpty)
            DeleteTaskTime(previous->GetElementId().id);
    }
    NotifyUI(kRateChanged);
}

void ISODocManager::OnPollTimer()
{
    if (m_engine == nullptr)
        return;
    std::vector<ISODocTotalEntry> totals;
    bool pollSetpoint = false;
    std::uint16_t setpointElement = kNoElement;
    std::uint16_t setpointDDI = 0;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        totals = m_totals;
        pollSetpoint = m_setpointActive && !m_setpointMeasured;
        setpointElement = m_setpointElement;
        setpointDDI = m_setpointDDI;
    }
    for (const ISODocTotalEntry& total : totals)
        m_engine->RequestValue(m_node, total.elementNumber, total.ddi);
    if (pollSetpoint)
        m_engine->RequestValue(m_node, setpointElement, setpointDDI);
}

bool ISODocManager::NotifyUI(std::uint32_t value)
{
    std::uint8_t message[kNotificationLength] = {};
    const std::uint32_t words[] = {MT_ISODOC_SETUP_STATUS, kNotificationLength};
    std::memcpy(message, words, sizeof words);
    std::memcpy(message + 20, &value, sizeof value);
    const std::uint32_t queue = MsgQFindByName("UIKX3Task");
    return queue != 0 && MsgQSend(queue, message, kNotificationLength, 0) == 0;
}
