// Elements the display makes itself: operations of TaskDataDatabaseAccessor
// kept apart from its batch and query services. Every one takes a new
// negative id, so that it never meets an id of an imported element.
#include "ISOTaskData/AllocationStampElement.hpp"
#include "ISOTaskData/CommentAllocationElement.hpp"
#include "ISOTaskData/DataLogValueElement.hpp"
#include "ISOTaskData/DeviceAllocationElement.hpp"
#include "ISOTaskData/DeviceElement.hpp"
#include "ISOTaskData/DeviceElementElement.hpp"
#include "ISOTaskData/DeviceObjectReferenceElement.hpp"
#include "ISOTaskData/DeviceProcessDataElement.hpp"
#include "ISOTaskData/DeviceStorageInsert.hpp"
#include "ISOTaskData/ProductAllocationElement.hpp"
#include "ISOTaskData/ProductElement.hpp"
#include "ISOTaskData/ProductGroupElement.hpp"
#include "ISOTaskData/TaskDataAccessorQueries.hpp"
#include "ISOTaskData/TaskElement.hpp"
#include "ISOTaskData/TimeElement.hpp"
#include "ISOTaskData/ValuePresentationElement.hpp"
#include "ISOTaskData/WorkerAllocationElement.hpp"
#include "ISOTaskData/WorkerElement.hpp"

namespace {

constexpr ElementRef kRoot{TASKDATA_ROOT_ELEMENT_TYPE, 1};
// Time and stamp kinds the display makes.
constexpr std::int32_t kEffectiveType = 4;
constexpr std::int32_t kTaskActive = 1;

// The element under parent with the kind's next id: run at once (the id
// counters saved first) or queued. Its id, or 0 when it was not stored or
// will not be: a closed database drops what is queued. The id is taken in
// either case and never handed out again.
template <typename Element>
std::int32_t Store(TaskDataDatabaseAccessor& accessor, Element& element, ElementRef parent, bool immediate)
{
    if (immediate)
        return InsertDeviceRow(element, accessor, parent, true).id;
    const std::int32_t id = accessor.AllocateElementId(Element::kType, false);
    if (id == 0 || !accessor.IsDatabaseOpen())
        return 0;
    element.SetElementTypeAndId(Element::kType, id);
    element.SetParentTypeAndId(parent.type, parent.id);
    TaskDataStatement insert;
    element.BuildInsertStatement(&insert);
    accessor.QueueStatement(std::move(insert));
    return id;
}

template <typename Element>
std::int32_t StoreNow(TaskDataDatabaseAccessor& accessor, Element& element, ElementRef parent)
{
    return Store(accessor, element, parent, true);
}

}  // namespace

std::int32_t TaskDataDatabaseAccessor::NewTask(const std::string& designator, std::int32_t customerId,
                                               std::int32_t farmId, std::int32_t partfieldId)
{
    TaskElement task;
    task.SetDesignator(designator);
    task.SetStatus(kTaskActive);
    task.SetCustomerIdRef(TASKDATA_CTR_ELEMENT_TYPE, customerId);
    task.SetFarmIdRef(TASKDATA_FRM_ELEMENT_TYPE, farmId);
    task.SetPartfieldIdRef(TASKDATA_PFD_ELEMENT_TYPE, partfieldId);
    return StoreNow(*this, task, kRoot);
}

std::int32_t TaskDataDatabaseAccessor::NewWorker(const std::string& lastName)
{
    WorkerElement worker;
    worker.SetLastName(lastName);
    return StoreNow(*this, worker, kRoot);
}

std::int32_t TaskDataDatabaseAccessor::NewProductGroup(const std::string& designator, std::int32_t productType)
{
    ProductGroupElement group;
    group.SetDesignator(designator);
    group.SetProductType(productType);
    return StoreNow(*this, group, kRoot);
}

std::int32_t TaskDataDatabaseAccessor::NewProduct(const std::string& designator, std::int32_t productGroupId)
{
    ProductElement product;
    product.SetDesignator(designator);
    if (productGroupId != 0)
        product.SetProductGroupIdRef(TASKDATA_PGP_ELEMENT_TYPE, productGroupId);
    return StoreNow(*this, product, kRoot);
}

std::int32_t TaskDataDatabaseAccessor::NewValuePresentation(std::int64_t offset, double scale,
                                                            std::uint8_t numberOfDecimals,
                                                            const std::string& unitDesignator)
{
    ValuePresentationElement presentation;
    presentation.SetOffset(offset);
    presentation.SetScale(scale);
    presentation.SetNumberOfDecimals(numberOfDecimals);
    if (!unitDesignator.empty())
        presentation.SetUnitDesignator(unitDesignator);
    return StoreNow(*this, presentation, kRoot);
}

void TaskDataDatabaseAccessor::NewCommentAllocation(const std::string& text, std::int32_t taskId)
{
    CommentAllocationElement comment;
    comment.SetFreeCommentText(text);
    const std::int32_t id = StoreNow(*this, comment, {TASKDATA_TSK_ELEMENT_TYPE, taskId});
    if (id != 0)
        NewAllocationStamp(TASKDATA_CAN_ELEMENT_TYPE, id);
}

std::int32_t TaskDataDatabaseAccessor::NewDeviceObjectReference(std::int32_t deviceElementId,
                                                                std::int32_t deviceObjectId, bool immediate)
{
    DeviceObjectReferenceElement reference;
    reference.SetDeviceObjectId(static_cast<std::uint16_t>(deviceObjectId));
    return Store(*this, reference, {TASKDATA_DET_ELEMENT_TYPE, deviceElementId}, immediate);
}

std::int32_t TaskDataDatabaseAccessor::NewTime(std::int32_t taskId, const DateTime& start, std::int32_t type)
{
    TimeElement time;
    time.SetStart(start);
    time.SetType(type);
    return StoreNow(*this, time, {TASKDATA_TSK_ELEMENT_TYPE, taskId});
}

std::int32_t TaskDataDatabaseAccessor::NewEffectiveTime(std::int32_t taskId, const DateTime& start)
{
    return NewTime(taskId, start, kEffectiveType);
}

void TaskDataDatabaseAccessor::BuildNewDataLogValue(std::int32_t timeId, std::int32_t deviceElementId,
                                                    std::uint64_t ddi, std::int32_t value, bool persist,
                                                    TaskDataStatement* dst, ElementRef& out)
{
    const std::int32_t id = AllocateElementId(TASKDATA_DLV_ELEMENT_TYPE, persist);
    out = {TASKDATA_DLV_ELEMENT_TYPE, id};
    DataLogValueElement logged;
    logged.SetElementTypeAndId(TASKDATA_DLV_ELEMENT_TYPE, id);
    logged.SetParentTypeAndId(TASKDATA_TIM_ELEMENT_TYPE, timeId);
    logged.SetProcessDataDDI(ddi);
    logged.SetValue(value);
    logged.SetDeviceElementIdRef(TASKDATA_DET_ELEMENT_TYPE, deviceElementId);
    logged.BuildInsertStatement(dst);
}

std::int32_t TaskDataDatabaseAccessor::NewDataLogValue(std::int32_t timeId, std::int32_t deviceElementId,
                                                       std::uint64_t ddi, std::int32_t value, bool persist)
{
    TaskDataStatement insert;
    ElementRef stored;
    BuildNewDataLogValue(timeId, deviceElementId, ddi, value, persist, &insert, stored);
    if (stored.id == 0)
        return 0;
    return RunQuery(insert, nullptr) == TASKDATA_DB_OK ? stored.id : 0;
}

void TaskDataDatabaseAccessor::NewAllocationStamp(std::int32_t parentType, std::int32_t parentId)
{
    NewAllocationStampAt(parentType, parentId, DateTime::Now(), true);
}

void TaskDataDatabaseAccessor::NewAllocationStampAt(std::int32_t parentType, std::int32_t parentId,
                                                    const DateTime& start, bool immediate)
{
    AllocationStampElement stamp;
    stamp.SetStart(start);
    stamp.SetType(kEffectiveType);
    Store(*this, stamp, {parentType, parentId}, immediate);
}

void TaskDataDatabaseAccessor::NewWorkerAllocation(std::int32_t taskId, std::int32_t workerId)
{
    WorkerAllocationElement allocation;
    allocation.SetWorkerIdRef(TASKDATA_WKR_ELEMENT_TYPE, workerId);
    const std::int32_t id = StoreNow(*this, allocation, {TASKDATA_TSK_ELEMENT_TYPE, taskId});
    if (id != 0)
        NewAllocationStamp(TASKDATA_WAN_ELEMENT_TYPE, id);
}

void TaskDataDatabaseAccessor::NewProductAllocation(std::int32_t productId, std::uint32_t amountValue,
                                                    std::int32_t valuePresentationId, std::int32_t taskId,
                                                    const DateTime& start, std::uint64_t amountDDI)
{
    ProductAllocationElement allocation;
    allocation.SetProductIdRef(TASKDATA_PDT_ELEMENT_TYPE, productId);
    if (amountDDI != 0)
        allocation.SetAmountDDI(amountDDI);
    allocation.SetAmountValue(amountValue);
    allocation.SetValuePresentationIdRef(TASKDATA_VPN_ELEMENT_TYPE, valuePresentationId);
    const std::int32_t id = StoreNow(*this, allocation, {TASKDATA_TSK_ELEMENT_TYPE, taskId});
    if (id != 0)
        NewAllocationStampAt(TASKDATA_PAN_ELEMENT_TYPE, id, start, true);
}

bool TaskDataDatabaseAccessor::NewDeviceAllocation(std::int32_t deviceId, std::int32_t taskId, const DateTime& start,
                                                   bool immediate)
{
    const std::unique_ptr<DeviceElement> device = GetDeviceElement(deviceId);
    if (!device || !device->GetWorkingSet().isSet)
        return false;
    DeviceAllocationElement allocation;
    allocation.SetWorkingSetNAMEValue(device->GetWorkingSet().value);
    allocation.SetDeviceIdRef(TASKDATA_DVC_ELEMENT_TYPE, deviceId);
    const std::int32_t id = Store(*this, allocation, {TASKDATA_TSK_ELEMENT_TYPE, taskId}, immediate);
    if (id == 0)
        return false;
    NewAllocationStampAt(TASKDATA_DAN_ELEMENT_TYPE, id, start, immediate);
    return true;
}

std::int32_t TaskDataDatabaseAccessor::NewDevice(const std::string& name, std::int32_t kind,
                                                 std::uint8_t structureLabel, bool immediate)
{
    DeviceElement device;
    if (kind == 0)
        device.SetDesignator("MACHINE TYPE");
    else if (kind == 1)
        device.SetDesignator("IMPLEMENT TYPE");
    device.SetWorkingSet(0);
    device.SetSerialNumber(name);
    device.SetStructureLabel(structureLabel);
    // No language of its own; the reserved byte, which stands first in a
    // file, is all ones.
    device.SetLocalizationLabel(0xFF000000000000ull);
    return Store(*this, device, kRoot, immediate);
}

std::int32_t TaskDataDatabaseAccessor::NewDeviceElement(const std::string& designator, std::int32_t deviceId,
                                                        bool immediate)
{
    DeviceElementElement element;
    element.SetElementObjectId(1);
    element.SetType(1);
    element.SetDesignator(designator);
    element.SetElementNumber(0);
    element.SetParentObjectId(0);
    return Store(*this, element, {TASKDATA_DVC_ELEMENT_TYPE, deviceId}, immediate);
}

std::int32_t TaskDataDatabaseAccessor::NewDeviceProcessData(std::int32_t deviceId, std::uint32_t ddi,
                                                            std::uint16_t objectId, std::int32_t property,
                                                            std::uint8_t triggerMethods, bool immediate)
{
    DeviceProcessDataElement data;
    data.SetDataDDI(ddi);
    data.SetObjectId(objectId);
    data.SetProperty(property);
    data.SetTriggerMethods(triggerMethods);
    return Store(*this, data, {TASKDATA_DVC_ELEMENT_TYPE, deviceId}, immediate);
}
