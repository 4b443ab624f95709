#include "Reporting/ReportingDBAccess.hpp"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <tuple>

#include "BDC/BDC_ImplementType.hpp"
#include "BDC/BDC_SetupRoot.hpp"
#include "BDC/BDC_SetupRootLock.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "ISOTaskData/CommentAllocationElement.hpp"
#include "ISOTaskData/CustomerElement.hpp"
#include "ISOTaskData/DataLogValueElement.hpp"
#include "ISOTaskData/DeviceAllocationElement.hpp"
#include "ISOTaskData/DeviceElement.hpp"
#include "ISOTaskData/DeviceElementElement.hpp"
#include "ISOTaskData/DeviceObjectReferenceElement.hpp"
#include "ISOTaskData/DeviceProcessDataElement.hpp"
#include "ISOTaskData/DeviceValuePresentationElement.hpp"
#include "ISOTaskData/FarmElement.hpp"
#include "ISOTaskData/PartfieldElement.hpp"
#include "ISOTaskData/ProductAllocationElement.hpp"
#include "ISOTaskData/ProductElement.hpp"
#include "ISOTaskData/ProductGroupElement.hpp"
#include "ISOTaskData/TaskDataDatabase.hpp"
#include "ISOTaskData/TaskDataDatabaseAccessor.hpp"
#include "ISOTaskData/TaskElement.hpp"
#include "ISOTaskData/TimeElement.hpp"
#include "ISOTaskData/ValuePresentationElement.hpp"
#include "ISOTaskData/WorkerAllocationElement.hpp"
#include "ISOTaskData/WorkerElement.hpp"
#include "VTCommon/VTLanguages.hpp"
#include "Reporting/ReportCodePages.hpp"
#include "Reporting/ReportingLog.hpp"

namespace {

constexpr std::int32_t kEffectiveTime = 4;

void Log(const char* message) { DebugHistoryLog(&ReportingLog(), message); }

// One query under the database lock, released as the query returns.
template <typename Query>
auto Read(Query query)
{
    TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
    return query(accessor);
}

std::string Utf8(const std::string& text) { return ReportUtf8(kTaskDataCodePage, text); }

void CopyIfSet(std::string& to, const OptionalValue<std::string>& from)
{
    if (from.isSet)
        to = Utf8(from.value);
}

std::uint32_t Id(ElementRef ref) { return static_cast<std::uint32_t>(ref.id); }

}  // namespace

int ReportingDBAccess::GetDBAllTasks(std::vector<std::unique_ptr<TaskElement>>& tasks)
{
    auto all = Read([](TaskDataDatabaseAccessor& a) { return a.GetAllTaskElements(); });
    for (auto& task : all)
        tasks.push_back(std::move(task));
    return kOk;
}

int ReportingDBAccess::GetDBAllTaskAttributes(const TaskElement* task, TaskReportData& record,
                                              BDC_SetupRoot* setupRoot)
{
    if (task == nullptr)
        return kFailed;
    int status = GetDBTaskAttributes(*task, record);
    if (status != kOk) {
        if (status != kNotReportable)
            Log("ReportingDBAccess::GetDBAllTaskAttributes : GetDBTaskAttributes failed");
        return status;
    }
    if ((status = GetTaskOperatorAttributes(*task, record)) != kOk) {
        Log("ReportingDBAccess::GetDBAllTaskAttributes : GetTaskOperatorAttributes failed");
        return status;
    }
    if ((status = GetTaskEquipmentAttributes(*task, record, setupRoot)) != kOk) {
        Log("ReportingDBAccess::GetDBAllTaskAttributes : GetTaskEquipmentAttributes failed");
        return status;
    }
    if ((status = GetTaskCommentAttributes(*task, record)) != kOk) {
        Log("ReportingDBAccess::GetDBAllTaskAttributes : GetTaskCommentAttributes failed");
        return status;
    }
    return GetTaskTotalsAttributes(*task, record);
}

int ReportingDBAccess::GetDBTaskAttributes(const TaskElement& task, TaskReportData& record)
{
    CopyIfSet(record.taskName, task.GetDesignator());
    int status = GetDBTaskTimeAttributes(task, record);
    if (status == kNotReportable)
        return status;
    if (status != kOk) {
        Log("ReportingDBAccess::GetDBTaskAttributes : GetDBTaskTimeAttributes failed");
        return status;
    }
    struct Step {
        int (ReportingDBAccess::*run)(const TaskElement&, TaskReportData&);
        const char* failure;
    };
    static constexpr Step kSteps[] = {
        {&ReportingDBAccess::GetDBTaskClientAttributes,
         "ReportingDBAccess::GetDBTaskAttributes : GetDBTaskClientAttributes failed"},
        {&ReportingDBAccess::GetDBTaskFarmAttributes,
         "ReportingDBAccess::GetDBTaskAttributes : GetDBTaskFarmAttributes failed"},
        {&ReportingDBAccess::GetDBTaskFieldAttributes,
         "ReportingDBAccess::GetDBTaskAttributes : GetDBTaskFieldAttributes failed"},
        {&ReportingDBAccess::GetDBTaskIDAttribute, "ReportingDBAccess::GetDBTaskAttributes : GetDBTaskIDAttribute failed"},
    };
    for (const Step& step : kSteps)
        if ((status = (this->*step.run)(task, record)) != kOk) {
            Log(step.failure);
            return status;
        }
    return kOk;
}

int ReportingDBAccess::GetDBTaskTimeAttributes(const TaskElement& task, TaskReportData& record)
{
    TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
    const std::unique_ptr<TimeElement> time = accessor.GetPreliminaryTimeElement(task.GetElementId().id);
    if (time == nullptr)
        return kNotReportable;
    record.taskStart = time->GetStart().value;
    record.taskStartValid = time->GetStart().isSet ? 1 : 0;
    record.taskEnd = time->GetStop().value;
    record.taskEndValid = time->GetStop().isSet ? 1 : 0;
    return kOk;
}

int ReportingDBAccess::GetDBTaskClientAttributes(const TaskElement& task, TaskReportData& record)
{
    const ElementRef ref = task.GetCustomerIdRef();
    if (ref.id == 0)
        return kOk;
    TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
    if (const auto customer = accessor.GetCustomerElement(ref.id)) {
        CopyIfSet(record.clientFirstName, customer->GetFirstName());
        CopyIfSet(record.clientLastName, customer->GetDesignator());
    }
    return kOk;
}

int ReportingDBAccess::GetDBTaskFarmAttributes(const TaskElement& task, TaskReportData& record)
{
    const ElementRef ref = task.GetFarmIdRef();
    if (ref.id == 0)
        return kOk;
    TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
    if (const auto farm = accessor.GetFarmElement(ref.id))
        CopyIfSet(record.farmName, farm->GetDesignator());
    return kOk;
}

int ReportingDBAccess::GetDBTaskFieldAttributes(const TaskElement& task, TaskReportData& record)
{
    const ElementRef ref = task.GetPartfieldIdRef();
    if (ref.id == 0)
        return kOk;
    TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
    if (const auto field = accessor.GetPartfieldElement(ref.id))
        CopyIfSet(record.fieldName, field->GetDesignator());
    return kOk;
}

int ReportingDBAccess::GetDBTaskIDAttribute(const TaskElement& task, TaskReportData& record)
{
    const ElementRef id = task.GetElementId();
    std::string code;
    if (TaskDataDatabaseAccessor::LookupElementCode(id.type, code) != 1) {
        Log("ReportingDBAccess::GetDBTaskIDAttribute : ConvertTaskStringToID failed");
        return kFailed;
    }
    record.taskIdText = code + "-" + std::to_string(id.id);
    return kOk;
}

int ReportingDBAccess::GetTaskOperatorAttributes(const TaskElement& task, TaskReportData& record)
{
    for (const WorkerAllocationElement* allocation : task.GetWorkerAllocations()) {
        if (allocation == nullptr)
            continue;
        const auto worker = Read(
            [&](TaskDataDatabaseAccessor& a) { return a.GetWorkerElement(allocation->GetWorkerIdRef().id); });
        if (worker == nullptr)
            continue;
        OperatorEntry entry;
        CopyIfSet(entry.firstName, worker->GetFirstName());
        CopyIfSet(entry.lastName, worker->GetLastName());
        record.operators.push_back(entry);
    }
    return kOk;
}

std::string ReportingDBAccess::GetImplementTypeNameFromNAME(std::uint64_t name, BDC_SetupRoot* setupRoot)
{
    std::string typeName;
    if (setupRoot == nullptr)
        return typeName;
    ImplementType_E value = 22;
    switch ((name >> 49) & 0x7F) {
    case 2: value = 7; break;
    case 4: value = 1; break;
    case 5: value = 5; break;
    case 6: value = 4; break;
    default: break;
    }
    BDC_SetupRootLock lock(setupRoot);
    BDC_ImplementType* type = nullptr;
    if (setupRoot->FindImplementTypeByValue(value, type) == BDC_SUCCESS && type != nullptr)
        type->GetName(typeName);
    // The setup data hold their names in the display language's code page.
    return ReportUtf8(ReportDisplayCodePage(GetVTLanguageCode().c_str()), typeName);
}

int ReportingDBAccess::GetTaskEquipmentAttributes(const TaskElement& task, TaskReportData& record,
                                                  BDC_SetupRoot* setupRoot)
{
    for (const DeviceAllocationElement* allocation : task.GetDeviceAllocations()) {
        if (allocation == nullptr)
            continue;
        const auto device =
            Read([&](TaskDataDatabaseAccessor& a) { return a.GetDeviceElement(allocation->GetDeviceIdRef().id); });
        if (device == nullptr)
            continue;
        device->LoadDeviceElements();
        std::string elementName;
        for (const DeviceElementElement* element : device->GetDeviceElements())
            if (element != nullptr && element->GetDesignator().isSet) {
                elementName = Utf8(element->GetDesignator().value);
                break;
            }
        const OptionalValue<std::string> designator = device->GetDesignator();
        const OptionalValue<std::string> serial = device->GetSerialNumber();
        if (designator.isSet && designator.value == "MACHINE TYPE") {
            if (serial.isSet)
                AddEquipmentEntry(record.machines, {Utf8(serial.value), "", elementName});
        } else if (designator.isSet && designator.value == "IMPLEMENT TYPE") {
            AddEquipmentEntry(record.implements, {"", serial.isSet ? Utf8(serial.value) : "", elementName});
        } else if (device->GetWorkingSet().isSet) {
            AddEquipmentEntry(record.implements,
                              {GetImplementTypeNameFromNAME(device->GetWorkingSet().value, setupRoot), "", ""});
        }
    }
    return kOk;
}

int ReportingDBAccess::GetTaskCommentAttributes(const TaskElement& task, TaskReportData& record)
{
    for (const CommentAllocationElement* allocation : task.GetCommentAllocations())
        if (allocation != nullptr && allocation->GetFreeCommentText().isSet)
            record.comments.push_back(Utf8(allocation->GetFreeCommentText().value));
    return kOk;
}

// ---- Totals ----

// What one task's totals are read from, each kind in one query for the
// whole task: the logged values of all its effective intervals, the device
// elements they name, those elements' object references, and the process
// data and value presentations of their devices. The lookups then match in
// memory what a query per value would have matched: a process data or a
// presentation only where exactly one row fits.
struct ReportTotalsSources {
    TaskDataElementList<DataLogValueElement> values;
    TaskDataElementList<DeviceElementElement> deviceElements;
    TaskDataElementList<DeviceObjectReferenceElement> references;
    TaskDataElementList<DeviceProcessDataElement> processData;
    TaskDataElementList<DeviceValuePresentationElement> presentations;

    std::map<std::int32_t, std::vector<const DataLogValueElement*>> valuesOfTime;
    std::map<std::int32_t, const DeviceElementElement*> deviceElementById;
    std::map<std::int32_t, std::vector<const DeviceObjectReferenceElement*>> referencesOfElement;
    // By device, DDI and object: the one process data, or null where
    // several fit.
    std::map<std::tuple<std::int32_t, std::uint64_t, std::uint16_t>, const DeviceProcessDataElement*> processDataByKey;
    std::map<std::int32_t, std::vector<const DeviceValuePresentationElement*>> presentationsOfDevice;

    // The product allocations' lookups, once per id.
    std::map<std::int32_t, std::unique_ptr<ProductElement>> products;
    std::map<std::int32_t, std::unique_ptr<ProductGroupElement>> productGroups;
    std::map<std::int32_t, std::unique_ptr<ValuePresentationElement>> valuePresentations;

    void Load(const std::vector<std::int32_t>& timeIds)
    {
        values = Read([&](TaskDataDatabaseAccessor& a) { return a.GetDataLogValueElementsByParents(timeIds); });
        std::set<std::int32_t> elementIds;
        for (const auto& value : values) {
            valuesOfTime[value->GetParentId().id].push_back(value.get());
            elementIds.insert(value->GetDeviceElementIdRef().id);
        }
        deviceElements = Read([&](TaskDataDatabaseAccessor& a) {
            return a.GetDeviceElementElementsByIds({elementIds.begin(), elementIds.end()});
        });
        std::vector<std::int32_t> foundElements;
        std::set<std::int32_t> deviceIds;
        for (const auto& element : deviceElements) {
            deviceElementById.emplace(element->GetElementId().id, element.get());
            foundElements.push_back(element->GetElementId().id);
            if (element->GetParentId().id != 0)
                deviceIds.insert(element->GetParentId().id);
        }
        references = Read(
            [&](TaskDataDatabaseAccessor& a) { return a.GetDeviceObjectReferenceElementsByParents(foundElements); });
        for (const auto& reference : references)
            referencesOfElement[reference->GetParentId().id].push_back(reference.get());
        for (auto& [time, list] : valuesOfTime)
            InChildOrder(list);
        for (auto& [element, list] : referencesOfElement)
            InChildOrder(list);
        const std::vector<std::int32_t> devices(deviceIds.begin(), deviceIds.end());
        processData = Read([&](TaskDataDatabaseAccessor& a) { return a.GetDeviceProcessDataElementsByParents(devices); });
        for (const auto& data : processData) {
            if (!data->GetDataDDI().isSet || !data->GetObjectId().isSet)
                continue;
            const auto [at, added] = processDataByKey.emplace(
                std::make_tuple(data->GetParentId().id, data->GetDataDDI().value, data->GetObjectId().value), data.get());
            if (!added)
                at->second = nullptr;
        }
        presentations =
            Read([&](TaskDataDatabaseAccessor& a) { return a.GetDeviceValuePresentationElementsByParents(devices); });
        for (const auto& presentation : presentations)
            presentationsOfDevice[presentation->GetParentId().id].push_back(presentation.get());
    }

    const std::vector<const DataLogValueElement*>& ValuesOf(std::int32_t timeId) const
    {
        static const std::vector<const DataLogValueElement*> kNone;
        const auto found = valuesOfTime.find(timeId);
        return found != valuesOfTime.end() ? found->second : kNone;
    }

    const DeviceElementElement* DeviceElementOf(std::int32_t id) const
    {
        const auto found = deviceElementById.find(id);
        return found != deviceElementById.end() ? found->second : nullptr;
    }

    const std::vector<const DeviceObjectReferenceElement*>& ReferencesOf(std::int32_t deviceElementId) const
    {
        static const std::vector<const DeviceObjectReferenceElement*> kNone;
        const auto found = referencesOfElement.find(deviceElementId);
        return found != referencesOfElement.end() ? found->second : kNone;
    }

    const DeviceProcessDataElement* ProcessDataOf(std::int32_t deviceId, std::uint64_t ddi, std::uint16_t objectId) const
    {
        const auto found = processDataByKey.find(std::make_tuple(deviceId, ddi, objectId));
        return found != processDataByKey.end() ? found->second : nullptr;
    }

    const DeviceValuePresentationElement* PresentationOf(std::int32_t deviceId, std::uint16_t objectId) const
    {
        return OnlyOne(presentationsOfDevice, deviceId, [&](const DeviceValuePresentationElement& presentation) {
            return presentation.GetObjectId().isSet && presentation.GetObjectId().value == objectId;
        });
    }

    // As an owner loads its children: the file's ids in their order, then
    // the display's (-1, -2, ...) in the order it numbered them.
    template <typename Element>
    static void InChildOrder(std::vector<const Element*>& children)
    {
        const auto key = [](const Element* e) {
            const std::int32_t id = e->GetElementId().id;
            return std::make_pair(id < 0, id < 0 ? -static_cast<std::int64_t>(id) : static_cast<std::int64_t>(id));
        };
        std::sort(children.begin(), children.end(),
                  [&key](const Element* a, const Element* b) { return key(a) < key(b); });
    }

    template <typename Element, typename Query>
    static const Element* Lookup(std::map<std::int32_t, std::unique_ptr<Element>>& cache, std::int32_t id, Query query)
    {
        auto found = cache.find(id);
        if (found == cache.end())
            found = cache.emplace(id, Read(query)).first;
        return found->second.get();
    }

private:
    template <typename Element, typename Fits>
    static const Element* OnlyOne(const std::map<std::int32_t, std::vector<const Element*>>& byDevice,
                                  std::int32_t deviceId, Fits fits)
    {
        const auto found = byDevice.find(deviceId);
        if (found == byDevice.end())
            return nullptr;
        const Element* only = nullptr;
        for (const Element* element : found->second) {
            if (!fits(*element))
                continue;
            if (only != nullptr)
                return nullptr;
            only = element;
        }
        return only;
    }
};

int ReportingDBAccess::GetTaskTotalsAttributes(const TaskElement& task, TaskReportData& record)
{
    int result = kOk;
    std::vector<const ProductAllocationElement*> selected;
    const std::vector<ProductAllocationElement*> allocations = task.GetProductAllocations();
    for (ProductAllocationElement* allocation : allocations)
        if (allocation != nullptr)
            allocation->LoadAllocationStamp();
    std::vector<std::int32_t> timeIds;
    for (const TimeElement* time : task.GetTimes())
        if (time != nullptr && time->GetType() == kEffectiveTime)
            timeIds.push_back(time->GetElementId().id);
    ReportTotalsSources sources;
    sources.Load(timeIds);
    for (const TimeElement* time : task.GetTimes()) {
        if (time == nullptr || time->GetType() != kEffectiveTime)
            continue;
        const OptionalValue<DateTime> start = time->GetStart();
        if (start.isSet)
            SelectProductAllocations(selected, allocations, start.value, time->GetStop());
        const int status =
            AddTaskTotals(sources.ValuesOf(time->GetElementId().id), selected, record, start.value, sources);
        if (status != kOk) {
            Log("ReportingDBAccess::GetTaskTotalsAttributes : AddTaskTotals failed for DataLogValueElementLists");
            result = status;
        }
    }
    BuildProductTotals(record);
    BuildOverallTotals(record);
    return result;
}

void ReportingDBAccess::SelectProductAllocations(std::vector<const ProductAllocationElement*>& selected,
                                                 const std::vector<ProductAllocationElement*>& allocations,
                                                 const DateTime& start, const OptionalValue<DateTime>& stop)
{
    selected.clear();
    // The allocation in force when the interval starts: the one stamped
    // last before it, or one never stamped (planned for the whole task).
    // Without it a product chosen before the work began would be in no
    // interval at all. One stamped at the start itself replaces it.
    const ProductAllocationElement* inForce = nullptr;
    std::uint32_t inForceAt = 0;
    bool stampedAtStart = false;
    for (ProductAllocationElement* allocation : allocations) {
        if (allocation == nullptr)
            continue;
        const AllocationStampElement* stamp = allocation->GetAllocationStamp();
        const bool stamped = stamp != nullptr && stamp->GetStart().isSet;
        const std::uint32_t at = stamped ? stamp->GetStart().value.GetSeconds() : 0;
        if (stamped && at == start.GetSeconds())
            stampedAtStart = true;
        if ((!stamped || at < start.GetSeconds()) && (inForce == nullptr || at >= inForceAt)) {
            inForce = allocation;
            inForceAt = at;
        }
    }
    if (inForce != nullptr && !stampedAtStart)
        selected.push_back(inForce);
    for (ProductAllocationElement* allocation : allocations) {
        if (allocation == nullptr)
            continue;
        if (!selected.empty() && (allocation->GetProductIdRef().id != selected.front()->GetProductIdRef().id ||
                                  allocation->GetValuePresentationIdRef().id !=
                                      selected.front()->GetValuePresentationIdRef().id))
            continue;
        const AllocationStampElement* stamp = allocation->GetAllocationStamp();
        if (stamp == nullptr || !stamp->GetStart().isSet)
            continue;
        const std::uint32_t at = stamp->GetStart().value.GetSeconds();
        if (at < start.GetSeconds() || (stop.isSet && at >= stop.value.GetSeconds()))
            continue;
        selected.push_back(allocation);
    }
}

int ReportingDBAccess::AddTaskTotals(const std::vector<const DataLogValueElement*>& values,
                                     const std::vector<const ProductAllocationElement*>& allocations,
                                     TaskReportData& record, const DateTime& intervalStart,
                                     ReportTotalsSources& sources)
{
    TotalsGroup group;
    if (values.empty())
        return kOk;
    for (const ProductAllocationElement* allocation : allocations) {
        const int status = GetTaskProductAttributes(allocation, group, sources);
        if (status != kOk) {
            Log("ReportingDBAccess::AddTaskTotals : AddTaskTotals failed for DataLogValueElementLists");
            return status;
        }
    }
    int status = kOk;
    for (const DataLogValueElement* value : values) {
        if (value == nullptr)
            continue;
        const DeviceElementElement* deviceElement = sources.DeviceElementOf(value->GetDeviceElementIdRef().id);
        if (deviceElement == nullptr) {
            Log("ReportingDBAccess::AddTaskTotals : GetDBDeviceElementElements failed");
            continue;
        }
        status = AddTaskTotals(deviceElement, value->GetProcessDataDDI(), value->GetValue(), group, sources);
        if (status != kOk)
            Log("ReportingDBAccess::AddTaskTotals : AddTaskTotals failed for DeviceElementElementLists");
    }
    AddIntervalGroup(record, intervalStart, group);
    return status;
}

int ReportingDBAccess::AddTaskTotals(const DeviceElementElement* deviceElement, OptionalValue<std::uint64_t> ddi,
                                     OptionalValue<std::int32_t> value, TotalsGroup& group,
                                     const ReportTotalsSources& sources)
{
    if (deviceElement == nullptr)
        return kFailed;
    const ElementRef device = deviceElement->GetParentId();
    if (device.id == 0) {
        Log("ReportingDBAccess::AddTaskTotals : GetParentElementId failed");
        return kFailed;
    }
    const int status =
        AddTaskTotals(sources.ReferencesOf(deviceElement->GetElementId().id), device, ddi, value, group, sources);
    if (status != kOk)
        Log("ReportingDBAccess::AddTaskTotals : AddTaskTotals failed for DeviceObjectReferenceElements");
    return status;
}

int ReportingDBAccess::AddTaskTotals(const std::vector<const DeviceObjectReferenceElement*>& references,
                                     ElementRef device, OptionalValue<std::uint64_t> ddi,
                                     OptionalValue<std::int32_t> value, TotalsGroup& group,
                                     const ReportTotalsSources& sources)
{
    int status = kOk;
    for (const DeviceObjectReferenceElement* reference : references) {
        if (reference == nullptr || !reference->GetDeviceObjectId().isSet)
            continue;
        const std::uint16_t objectId = reference->GetDeviceObjectId().value;
        status = AddTaskTotals(sources.ProcessDataOf(device.id, ddi.value, objectId), device.id, value, group, sources);
        if (status != kOk)
            Log("ReportingDBAccess::AddTaskTotals : AddTaskTotals failed for pDeviceProcessDataElem");
    }
    return status;
}

int ReportingDBAccess::AddTaskTotals(const DeviceProcessDataElement* processData, std::int32_t deviceId,
                                     OptionalValue<std::int32_t> value, TotalsGroup& group,
                                     const ReportTotalsSources& sources)
{
    if (processData == nullptr)
        return kOk;
    const std::uint32_t kind = GetTotalKindForDDI(processData->GetDataDDI().value, processData->GetDataDDI().isSet);
    if (kind == 0)
        return kOk;
    TotalValue total;
    total.kind = kind;
    total.value = static_cast<double>(value.value);
    const OptionalValue<std::uint16_t> presentationId = processData->GetPresentationObjectId();
    if (presentationId.isSet) {
        const DeviceValuePresentationElement* presentation = sources.PresentationOf(deviceId, presentationId.value);
        if (presentation == nullptr) {
            Log("ReportingDBAccess::AddTaskTotals : GetDBValuePresentation failed");
            return kOk;
        }
        if (!value.isSet) {
            Log("ReportingDBAccess::AddTaskTotals : No value given");
            return kOk;
        }
        if (presentation->GetScale().isSet)
            total.scale = presentation->GetScale().value;
        if (presentation->GetOffset().isSet)
            total.offset = presentation->GetOffset().value;
        if (presentation->GetNumberOfDecimals().isSet)
            total.decimals = presentation->GetNumberOfDecimals().value;
        CopyIfSet(total.unit, presentation->GetUnitDesignator());
    }
    group.totals.push_back(total);
    return kOk;
}

int ReportingDBAccess::GetTaskProductAttributes(const ProductAllocationElement* allocation, TotalsGroup& group,
                                                ReportTotalsSources& sources)
{
    if (allocation == nullptr)
        return kOk;
    const ElementRef productRef = allocation->GetProductIdRef();
    const ElementRef presentationRef = allocation->GetValuePresentationIdRef();
    if (productRef.id == 0 || presentationRef.id == 0) {
        Log("ReportingDBAccess::GetTaskProductAttributes : No product or value representation id given");
        return kOk;
    }
    const ProductElement* product = ReportTotalsSources::Lookup(
        sources.products, productRef.id, [&](TaskDataDatabaseAccessor& a) { return a.GetProductElement(productRef.id); });
    if (product == nullptr) {
        Log("ReportingDBAccess::GetTaskProductAttributes : GetDBProductElement failed");
        return kOk;
    }
    const ElementRef groupRef = product->GetProductGroupIdRef();
    group.productId = Id(productRef);
    group.valuePresentationId = Id(presentationRef);
    OptionalValue<std::string> groupName;
    std::int32_t groupType = -1;
    if (groupRef.id != 0) {
        const ProductGroupElement* productGroup = ReportTotalsSources::Lookup(
            sources.productGroups, groupRef.id,
            [&](TaskDataDatabaseAccessor& a) { return a.GetProductGroupElement(groupRef.id); });
        if (productGroup == nullptr) {
            Log("ReportingDBAccess::GetTaskProductAttributes : GetDBProductGroupElement failed");
        } else {
            groupName = productGroup->GetDesignator();
            groupType = productGroup->GetProductType();
        }
    }
    const ValuePresentationElement* presentation = ReportTotalsSources::Lookup(
        sources.valuePresentations, presentationRef.id,
        [&](TaskDataDatabaseAccessor& a) { return a.GetValuePresentationElement(presentationRef.id); });
    if (presentation == nullptr) {
        Log("ReportingDBAccess::GetTaskProductAttributes : GetDBValuePresentation failed");
        return kOk;
    }
    const OptionalValue<std::uint32_t> quantity = allocation->GetAmountValue();
    if (quantity.isSet && presentation->GetOffset().isSet && presentation->GetScale().isSet &&
        presentation->GetUnitDesignator().isSet) {
        group.rateValues.push_back(
            (static_cast<double>(presentation->GetOffset().value) + static_cast<double>(quantity.value)) *
            presentation->GetScale().value);
        group.rateDDI = allocation->GetAmountDDI().value;
        group.rateUnit = Utf8(presentation->GetUnitDesignator().value);
    } else {
        Log("ReportingDBAccess::GetTaskProductAttributes : No value, scale factor, offset value or unit designator "
            "given");
    }
    group.productName = product->GetDesignator().isSet ? Utf8(product->GetDesignator().value) : "";
    if (groupName.isSet) {
        group.productGroupName = Utf8(groupName.value);
        group.productGroupId = Id(groupRef);
    } else {
        group.productGroupName.clear();
        group.productGroupId = 0;
    }
    group.productGroupKind = groupType == 0 ? 1 : groupType == 1 ? 2 : 0;
    return kOk;
}

void ReportingDBAccess::AddIntervalGroup(TaskReportData& record, const DateTime& intervalStart,
                                         const TotalsGroup& group)
{
    auto position = record.intervalGroups.begin();
    while (position != record.intervalGroups.end() && position->intervalStart.GetSeconds() < intervalStart.GetSeconds())
        ++position;
    record.intervalGroups.insert(position, IntervalGroup{intervalStart, group});
}

void ReportingDBAccess::BuildProductTotals(TaskReportData& record)
{
    record.productTotals.clear();
    TotalsGroup running;
    bool first = true;
    for (const IntervalGroup& interval : record.intervalGroups) {
        const TotalsGroup& g = interval.group;
        std::vector<TotalsGroup>& entry = record.productTotals[{g.productId, g.valuePresentationId}];
        if (first) {
            entry.push_back(g);
            running = g;
            first = false;
            continue;
        }
        TotalsGroup d = TotalsGroup::Difference(g, running);
        const auto same = std::find_if(entry.begin(), entry.end(),
                                       [&g](const TotalsGroup& e) { return e.productGroupId == g.productGroupId; });
        if (same == entry.end()) {
            entry.push_back(d);
        } else {
            TotalsGroup merged = TotalsGroup::Sum(d, *same);
            merged.MergeRateValues(*same);
            entry.clear();
            entry.push_back(merged);
        }
        running.MergeFrom(g, true);
    }
}

void ReportingDBAccess::BuildOverallTotals(TaskReportData& record)
{
    TotalsGroup overall;
    for (auto interval = record.intervalGroups.rbegin(); interval != record.intervalGroups.rend(); ++interval)
        overall.MergeFrom(interval->group, false);
    record.overallTotals = overall;
}
