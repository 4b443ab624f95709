#include "ISODocumentation/TaskDocumentationWrites.hpp"

#include <cmath>
#include <limits>
#include <optional>

#include "DebugHistory/DebugHistory.hpp"
#include "ISODocumentation/ISODocDebugHistory.hpp"
#include "ISODocumentation/OptionalDateTime.hpp"
#include "ISODocumentation/TaskDocumentationSteps.hpp"
#include "ISOTaskData/DeviceElement.hpp"
#include "ISOTaskData/ProductElement.hpp"
#include "ISOTaskData/TaskDataDatabaseAccessor.hpp"
#include "ISOTaskData/TaskDataEridMaps.hpp"
#include "ISOTaskData/TaskElement.hpp"
#include "ISOTaskData/TimeElement.hpp"

namespace {

TaskDataDatabase* Database() { return TaskDataDatabase::GetInstance(); }

constexpr char kPlaceholderProduct[] = "-----";
constexpr char kMachineDevice[] = "MACHINE TYPE";
constexpr char kImplementDevice[] = "IMPLEMENT TYPE";
constexpr std::int32_t kMachineKind = 0;
constexpr std::int32_t kImplementKind = 1;
constexpr std::uint32_t kTotalAreaDdi = 116;
constexpr std::uint32_t kEffectiveTotalTimeDdi = 119;
constexpr std::int32_t kTotalProperty = 1;
constexpr std::uint8_t kTotalTrigger = 16;
constexpr bool kQueued = false;

// The rate in units of its decimals, rounded half up; none when it is not a
// number AmountValue can hold (0 to 2^31 - 1), as converting it would be
// undefined and a negative amount would be stored as a huge one.
std::optional<std::int32_t> AmountOf(const TaskDataDisplayRecord& rate)
{
    const double amount = std::trunc(rate.value * isodocsteps::PowerOfTen(rate.decimals) + 0.5);
    if (!std::isfinite(amount) || amount < 0.0 ||
        amount > static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::nullopt;
    return static_cast<std::int32_t>(amount);
}

void Allocate(TaskDataDatabaseAccessor& accessor, std::int32_t productId, const TaskDataDisplayRecord& rate,
              std::int32_t taskId, const DateTime& time, std::uint16_t amountDDI)
{
    if (productId == 0)
        return;
    const std::optional<std::int32_t> amount = AmountOf(rate);
    if (!amount) {
        DebugHistoryLog(ISODocLog(),
                        "ISODocumentation: ERROR - AllocateProduct() - rate with %u decimals does not fit an amount; "
                        "product %d not allocated to task %d",
                        unsigned{rate.decimals}, productId, taskId);
        return;
    }
    const double scale = 1.0 / isodocsteps::PowerOfTen(rate.decimals);
    std::int32_t presentationId = accessor.FindValuePresentation(0, scale, rate.decimals, rate.label);
    if (presentationId == 0)
        presentationId = accessor.NewValuePresentation(0, scale, rate.decimals, rate.label);
    accessor.NewProductAllocation(productId, static_cast<std::uint32_t>(*amount), presentationId, taskId, time,
                                  amountDDI);
}

bool HasOneElementNamed(TaskDataDatabaseAccessor& accessor, const DeviceElement& device,
                        const std::string& elementDesignator)
{
    return accessor.FindDeviceElementByDesignator(device.GetElementId().id, elementDesignator) != 0;
}

bool IsPseudoDevice(TaskDataDatabaseAccessor& accessor, const DeviceElement& device, const char* designator,
                    const TypedDeviceName& name, const std::string& elementDesignator)
{
    const OptionalValue<std::string> deviceDesignator = device.GetDesignator();
    const OptionalValue<std::uint64_t> label = device.GetStructureLabel();
    return deviceDesignator.isSet && deviceDesignator.value == designator && label.isSet &&
           label.value == name.typeCode && HasOneElementNamed(accessor, device, elementDesignator);
}

std::int32_t NewMachineDevice(TaskDataDatabaseAccessor& accessor, const TypedDeviceName& machine,
                              const std::string& elementDesignator)
{
    const std::int32_t deviceId = accessor.NewDevice(machine.text, kMachineKind, machine.typeCode, kQueued);
    if (deviceId != 0)
        accessor.NewDeviceElement(elementDesignator, deviceId, kQueued);
    return deviceId;
}

std::int32_t NewImplementDevice(TaskDataDatabaseAccessor& accessor, const TypedDeviceName& implement,
                                const std::string& elementDesignator)
{
    const std::int32_t deviceId = accessor.NewDevice(implement.text, kImplementKind, implement.typeCode, kQueued);
    if (deviceId == 0)
        return 0;
    const std::int32_t elementId = accessor.NewDeviceElement(elementDesignator, deviceId, kQueued);
    if (elementId == 0)
        return deviceId;
    // The references go into the same batch as the device and its element,
    // so that a failed commit leaves none naming an element never stored.
    const std::int32_t areaReference = accessor.NewDeviceObjectReference(elementId, 1, kQueued);
    const std::int32_t timeReference = accessor.NewDeviceObjectReference(elementId, 2, kQueued);
    if (areaReference == 0 || timeReference == 0)
        return deviceId;
    if (accessor.NewDeviceProcessData(deviceId, kTotalAreaDdi, 1, kTotalProperty, kTotalTrigger, kQueued) != 0)
        accessor.NewDeviceProcessData(deviceId, kEffectiveTotalTimeDdi, 2, kTotalProperty, kTotalTrigger, kQueued);
    return deviceId;
}

// The time to stop: the latest effective one when it has logged values,
// else the one with logged values that started last (the first of equals).
std::int32_t TimeToStop(TaskDataDatabaseAccessor& accessor, std::int32_t taskId)
{
    const std::int32_t latestId = isodocsteps::LatestEffectiveTimeId(accessor, taskId);
    if (latestId == 0)
        return 0;
    if (!accessor.GetDataLogValueElementsByParent(latestId).empty())
        return latestId;
    std::int32_t chosen = 0;
    DateTime chosenStart;  // 1 January 1980: no earlier start is taken
    for (const auto& time : accessor.GetTimeElementsByParent(taskId)) {
        const OptionalDateTime start = time->GetStart();
        if (!start.isSet || !(start.value > chosenStart))
            continue;
        if (accessor.GetDataLogValueElementsByParent(time->GetElementId().id).empty())
            continue;
        chosen = time->GetElementId().id;
        chosenStart = start.value;
    }
    return chosen;
}

}  // namespace

void AddWorkerAllocation(std::int32_t workerId, std::int32_t taskId)
{
    if (workerId == 0 || taskId == 0)
        return;
    TaskDataDatabaseAccessor accessor(Database());
    accessor.NewWorkerAllocation(taskId, workerId);
}

void SetTaskStatus(std::int32_t taskId, std::int32_t status)
{
    TaskDataDatabaseAccessor accessor(Database());
    accessor.SetTaskStatus(taskId, status);
}

void DeleteTaskTime(std::int32_t timeId)
{
    TaskDataDatabaseAccessor accessor(Database());
    accessor.DeleteTimeElement(timeId);
}

void AddCommentAllocation(const std::string& text, std::int32_t taskId)
{
    TaskDataDatabaseAccessor accessor(Database());
    accessor.NewCommentAllocation(text, taskId);
}

void FindOrCreateTask(const BDC_ERID& client, const BDC_ERID& farm, const BDC_ERID& field, std::int32_t& taskId)
{
    TaskDataDatabaseAccessor accessor(Database());
    std::string designator;
    std::int32_t customerId = 0;
    std::int32_t farmId = 0;
    std::int32_t partfieldId = 0;
    std::int32_t foundId = 0;
    bool needsReferences = false;
    if (const auto pattern = accessor.GetTaskElement(taskId)) {
        customerId = LookupCustomerId(client);
        farmId = LookupFarmId(farm);
        partfieldId = LookupPartfieldId(field);
        designator = pattern->GetDesignator().value;
        foundId = accessor.FindMatchingTask(designator, customerId, farmId, partfieldId, needsReferences);
    }
    if (foundId == 0) {
        taskId = accessor.NewTask(designator, customerId, farmId, partfieldId);
        return;
    }
    taskId = foundId;
    if (needsReferences)
        accessor.SetTaskReferences(taskId, customerId, farmId, partfieldId);
}

void AllocateProduct(std::int32_t productId, const TaskDataDisplayRecord& rate, std::int32_t taskId,
                     const DateTime& time, std::uint16_t amountDDI)
{
    TaskDataDatabaseAccessor accessor(Database());
    Allocate(accessor, productId, rate, taskId, time, amountDDI);
}

void AllocatePlaceholderProduct(const TaskDataDisplayRecord& rate, std::int32_t taskId, const DateTime& time,
                                std::uint16_t amountDDI)
{
    TaskDataDatabaseAccessor accessor(Database());
    std::int32_t placeholderId = 0;
    for (const auto& product : accessor.GetProductElementsByDesignator(kPlaceholderProduct)) {
        if (product->GetProductGroupIdRef().id == 0) {
            placeholderId = product->GetElementId().id;
            break;
        }
    }
    if (placeholderId == 0)
        placeholderId = accessor.NewProduct(kPlaceholderProduct, 0);
    Allocate(accessor, placeholderId, rate, taskId, time, amountDDI);
}

MachineDeviceIds FindOrCreateMachineDevices(const TypedDeviceName& machine, const std::string& machineElementDesignator,
                                            const TypedDeviceName& implement,
                                            const std::string& implementElementDesignator, bool& changed)
{
    TaskDataDatabaseAccessor accessor(Database());
    MachineDeviceIds ids;
    for (const auto& device : accessor.GetDeviceElementsBySerialNumber(machine.text, implement.text)) {
        if (IsPseudoDevice(accessor, *device, kMachineDevice, machine, machineElementDesignator))
            ids.machineDeviceId = device->GetElementId().id;
        else if (IsPseudoDevice(accessor, *device, kImplementDevice, implement, implementElementDesignator))
            ids.implementDeviceId = device->GetElementId().id;
    }
    if (ids.machineDeviceId == 0) {
        changed = true;
        ids.machineDeviceId = NewMachineDevice(accessor, machine, machineElementDesignator);
    }
    if (ids.implementDeviceId == 0) {
        changed = true;
        ids.implementDeviceId = NewImplementDevice(accessor, implement, implementElementDesignator);
    }
    return ids;
}

void StopLatestTaskTime(std::int32_t taskId, const DateTime& stop)
{
    TaskDataDatabaseAccessor accessor(Database());
    if (const std::int32_t timeId = TimeToStop(accessor, taskId))
        accessor.SetTimeStop(timeId, stop);
}

void UpdateLoggedValue(std::int32_t taskId, std::int32_t value, std::uint16_t ddi)
{
    TaskDataDatabaseAccessor accessor(Database());
    if (const std::int32_t loggedId = isodocsteps::FindLoggedValueId(accessor, taskId, ddi))
        accessor.SetCachedDataLogValue(loggedId, value);
}
