// Lists of elements for the import's checks, the converter, the pages and
// the reports, the deletion of a product group made on the display, and the
// elements of clients, farms and fields the operator makes: operations of
// TaskDataDatabaseAccessor kept apart from its batch and query services.
#include "BDC/BDC_SetupRoot.hpp"
#include "ISOTaskData/CodedCommentElement.hpp"
#include "ISOTaskData/CommentAllocationElement.hpp"
#include "ISOTaskData/ConnectionElement.hpp"
#include "ISOTaskData/CropTypeElement.hpp"
#include "ISOTaskData/CropVarietyElement.hpp"
#include "ISOTaskData/CustomerElement.hpp"
#include "ISOTaskData/DataLogTriggerElement.hpp"
#include "ISOTaskData/DataLogValueElement.hpp"
#include "ISOTaskData/DeviceAllocationElement.hpp"
#include "ISOTaskData/DeviceElement.hpp"
#include "ISOTaskData/DeviceElementElement.hpp"
#include "ISOTaskData/DeviceObjectReferenceElement.hpp"
#include "ISOTaskData/DeviceProcessDataElement.hpp"
#include "ISOTaskData/DeviceValuePresentationElement.hpp"
#include "ISOTaskData/FarmElement.hpp"
#include "ISOTaskData/OperTechPracticeElement.hpp"
#include "ISOTaskData/OperationTechniqueReferenceElement.hpp"
#include "ISOTaskData/PartfieldElement.hpp"
#include "ISOTaskData/ProcessDataVariableElement.hpp"
#include "ISOTaskData/ProductAllocationElement.hpp"
#include "ISOTaskData/ProductElement.hpp"
#include "ISOTaskData/ProductGroupElement.hpp"
#include "ISOTaskData/TaskDataAccessorQueries.hpp"
#include "ISOTaskData/TaskDataAccessorState.hpp"
#include "ISOTaskData/TaskDataEridMaps.hpp"
#include "ISOTaskData/TaskElement.hpp"
#include "ISOTaskData/TimeElement.hpp"
#include "ISOTaskData/ValuePresentationElement.hpp"
#include "ISOTaskData/WorkerAllocationElement.hpp"
#include "ISOTaskData/WorkerElement.hpp"

#include <new>
#include <string>

using taskdataquery::Rows;

namespace {

constexpr ElementRef kRoot{TASKDATA_ROOT_ELEMENT_TYPE, 1};
// The trigger method bit of a total, and the DDI that is no value at all.
constexpr std::uint8_t kTotalTrigger = 16;
constexpr std::uint64_t kProprietaryDDI = 0xDFFF;

// One new Element per row of the query. A row whose element cannot be made
// is reported and skipped, so that one failure does not hide the rest.
template <typename Element>
TaskDataElementList<Element> SelectElements(TaskDataDatabaseAccessor& accessor,
                                            const TaskDataStatement& query)
{
    TaskDataElementList<Element> elements;
    if (!accessor.IsDatabaseOpen())
        return elements;
    const Rows rows(accessor, query);
    for (std::int32_t row = 1; row <= rows.Count(); ++row) {
        std::unique_ptr<Element> element(new (std::nothrow) Element);
        if (!element) {
            const std::string message = std::string("Unable to create a ") + Element::kCode + " element";
            AddImportError(IMPORT_ERROR_ALLOCATION, Element::kType, message.c_str(), 0);
            continue;
        }
        element->ReadFromTableRow(&rows.Result(), row);
        elements.push_back(std::move(element));
    }
    return elements;
}

template <typename Element> TaskDataElementList<Element> SelectAll(TaskDataDatabaseAccessor& accessor)
{
    TaskDataStatement query;
    query.Append("SELECT * FROM ").Append(Element::kTable).Append(";");
    return SelectElements<Element>(accessor, query);
}

// "SELECT * FROM <table> WHERE <column> = ?" with the value bound.
template <typename Element> TaskDataStatement SelectWhere(const char* column)
{
    TaskDataStatement query;
    query.Append("SELECT * FROM ").Append(Element::kTable).Append(" WHERE ").Append(column).Append(" = ");
    return query;
}

template <typename Element>
TaskDataElementList<Element> SelectByInt(TaskDataDatabaseAccessor& accessor, const char* column,
                                         std::int32_t value)
{
    TaskDataStatement query = SelectWhere<Element>(column);
    SQLAppendInt(query, value, 0);
    query.Append(";");
    return SelectElements<Element>(accessor, query);
}

// "... WHERE <column> IN (v1, v2, ...)": one query for a set of values.
template <typename Element>
TaskDataElementList<Element> SelectByInts(TaskDataDatabaseAccessor& accessor, const char* column,
                                          const std::vector<std::int32_t>& values, const char* columns = "*")
{
    if (values.empty())
        return {};
    TaskDataStatement query;
    query.Append("SELECT ").Append(columns).Append(" FROM ").Append(Element::kTable).Append(" WHERE ").Append(column).Append(" IN (");
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i != 0)
            query.Append(", ");
        SQLAppendInt(query, values[i], 0);
    }
    query.Append(");");
    return SelectElements<Element>(accessor, query);
}

template <typename Element>
TaskDataElementList<Element> SelectByText(TaskDataDatabaseAccessor& accessor, const char* column,
                                          const std::string& value)
{
    TaskDataStatement query = SelectWhere<Element>(column);
    SQLAppendEscapedText(query, value, 0);
    query.Append(";");
    return SelectElements<Element>(accessor, query);
}

// Runs a query of plain columns and hands each row to takeRow.
template <typename TakeRow>
void ForEachRow(TaskDataDatabaseAccessor& accessor, const TaskDataStatement& query, TakeRow takeRow)
{
    if (!accessor.IsDatabaseOpen())
        return;
    const Rows rows(accessor, query);
    for (std::int32_t row = 1; row <= rows.Count(); ++row)
        takeRow(rows, row);
}

} // namespace

// --- Every row of a table ---

TaskDataElementList<TaskElement> TaskDataDatabaseAccessor::GetAllTaskElements()
{
    return SelectAll<TaskElement>(*this);
}

TaskDataElementList<CropTypeElement> TaskDataDatabaseAccessor::GetAllCropTypeElements()
{
    return SelectAll<CropTypeElement>(*this);
}

TaskDataElementList<WorkerElement> TaskDataDatabaseAccessor::GetAllWorkerElements()
{
    return SelectAll<WorkerElement>(*this);
}

TaskDataElementList<ProductElement> TaskDataDatabaseAccessor::GetAllProductElements()
{
    return SelectAll<ProductElement>(*this);
}

TaskDataElementList<ProductGroupElement> TaskDataDatabaseAccessor::GetAllProductGroupElements()
{
    return SelectAll<ProductGroupElement>(*this);
}

TaskDataElementList<ValuePresentationElement> TaskDataDatabaseAccessor::GetAllValuePresentationElements()
{
    return SelectAll<ValuePresentationElement>(*this);
}

TaskDataElementList<CustomerElement> TaskDataDatabaseAccessor::GetAllCustomerElements()
{
    return SelectAll<CustomerElement>(*this);
}

TaskDataElementList<FarmElement> TaskDataDatabaseAccessor::GetAllFarmElements()
{
    return SelectAll<FarmElement>(*this);
}

TaskDataElementList<PartfieldElement> TaskDataDatabaseAccessor::GetAllPartfieldElements()
{
    return SelectAll<PartfieldElement>(*this);
}

TaskDataElementList<DeviceElement> TaskDataDatabaseAccessor::GetAllDeviceElements()
{
    return SelectAll<DeviceElement>(*this);
}

TaskDataElementList<CodedCommentElement> TaskDataDatabaseAccessor::GetAllCodedCommentElements()
{
    return SelectAll<CodedCommentElement>(*this);
}

TaskDataElementList<CommentAllocationElement> TaskDataDatabaseAccessor::GetAllCommentAllocationElements()
{
    return SelectAll<CommentAllocationElement>(*this);
}

TaskDataElementList<ConnectionElement> TaskDataDatabaseAccessor::GetAllConnectionElements()
{
    return SelectAll<ConnectionElement>(*this);
}

TaskDataElementList<DataLogTriggerElement> TaskDataDatabaseAccessor::GetAllDataLogTriggerElements()
{
    return SelectAll<DataLogTriggerElement>(*this);
}

TaskDataElementList<DataLogValueElement> TaskDataDatabaseAccessor::GetAllDataLogValueElements()
{
    return SelectAll<DataLogValueElement>(*this);
}

TaskDataElementList<DeviceAllocationElement> TaskDataDatabaseAccessor::GetAllDeviceAllocationElements()
{
    return SelectAll<DeviceAllocationElement>(*this);
}

TaskDataElementList<OperationTechniqueReferenceElement>
TaskDataDatabaseAccessor::GetAllOperationTechniqueReferenceElements()
{
    return SelectAll<OperationTechniqueReferenceElement>(*this);
}

TaskDataElementList<OperTechPracticeElement> TaskDataDatabaseAccessor::GetAllOperTechPracticeElements()
{
    return SelectAll<OperTechPracticeElement>(*this);
}

TaskDataElementList<ProcessDataVariableElement> TaskDataDatabaseAccessor::GetAllProcessDataVariableElements()
{
    return SelectAll<ProcessDataVariableElement>(*this);
}

TaskDataElementList<ProductAllocationElement> TaskDataDatabaseAccessor::GetAllProductAllocationElements()
{
    return SelectAll<ProductAllocationElement>(*this);
}

TaskDataElementList<WorkerAllocationElement> TaskDataDatabaseAccessor::GetAllWorkerAllocationElements()
{
    return SelectAll<WorkerAllocationElement>(*this);
}

// --- Rows whose column holds a value ---

TaskDataElementList<CropTypeElement>
TaskDataDatabaseAccessor::GetCropTypeElementsByDesignator(const std::string& designator)
{
    return SelectByText<CropTypeElement>(*this, "Designator", designator);
}

TaskDataElementList<ProductElement>
TaskDataDatabaseAccessor::GetProductElementsByProductGroup(std::int32_t productGroupId)
{
    return SelectByInt<ProductElement>(*this, "ProductGroupIdRef_ID_VALUE", productGroupId);
}

TaskDataElementList<ProductElement>
TaskDataDatabaseAccessor::GetProductElementsByDesignator(const std::string& designator)
{
    return SelectByText<ProductElement>(*this, "Designator", designator);
}

TaskDataElementList<CropVarietyElement>
TaskDataDatabaseAccessor::GetCropVarietyElementsByParent(std::int32_t cropTypeId)
{
    return SelectByInt<CropVarietyElement>(*this, "ParentIdValue", cropTypeId);
}

TaskDataElementList<FarmElement> TaskDataDatabaseAccessor::GetFarmElementsByCustomer(std::int32_t customerId)
{
    return SelectByInt<FarmElement>(*this, "CustomerIdRef_ID_VALUE", customerId);
}

TaskDataElementList<PartfieldElement>
TaskDataDatabaseAccessor::GetPartfieldElementsByFarm(std::int32_t farmId)
{
    return SelectByInt<PartfieldElement>(*this, "FarmIdRef_ID_VALUE", farmId);
}

TaskDataElementList<DeviceElement>
TaskDataDatabaseAccessor::GetDeviceElementsBySerialNumber(const std::string& serialNumber1,
                                                          const std::string& serialNumber2)
{
    TaskDataStatement query = SelectWhere<DeviceElement>("SerialNumber");
    SQLAppendEscapedText(query, serialNumber1, 0);
    query.Append(" OR SerialNumber = ");
    SQLAppendEscapedText(query, serialNumber2, 0);
    query.Append(";");
    return SelectElements<DeviceElement>(*this, query);
}

TaskDataElementList<DeviceElementElement>
TaskDataDatabaseAccessor::GetDeviceElementElementsByParent(std::int32_t deviceId)
{
    return SelectByInt<DeviceElementElement>(*this, "ParentIdValue", deviceId);
}

TaskDataElementList<DeviceObjectReferenceElement>
TaskDataDatabaseAccessor::GetDeviceObjectReferenceElementsByParent(std::int32_t deviceElementId)
{
    return SelectByInt<DeviceObjectReferenceElement>(*this, "ParentIdValue", deviceElementId);
}

TaskDataElementList<DeviceProcessDataElement>
TaskDataDatabaseAccessor::GetTotalsProcessDataOfObject(std::int32_t deviceId, std::int32_t objectId)
{
    TaskDataStatement query = SelectWhere<DeviceProcessDataElement>("ParentIdValue");
    SQLAppendInt(query, deviceId, 0);
    query.Append(" AND ObjectId = ");
    SQLAppendInt(query, objectId, 0);
    query.Append(";");
    TaskDataElementList<DeviceProcessDataElement> totals;
    for (auto& processData : SelectElements<DeviceProcessDataElement>(*this, query)) {
        if (processData->GetTriggerMethods().value >= kTotalTrigger &&
            processData->GetDataDDI().value != kProprietaryDDI)
            totals.push_back(std::move(processData));
    }
    return totals;
}

TaskDataElementList<TaskElement>
TaskDataDatabaseAccessor::GetTaskElementsByDesignator(const std::string& designator)
{
    return SelectByText<TaskElement>(*this, "Designator", designator);
}

TaskDataElementList<DeviceAllocationElement>
TaskDataDatabaseAccessor::GetDeviceAllocationElementsByParent(std::int32_t taskId)
{
    return SelectByInt<DeviceAllocationElement>(*this, "ParentIdValue", taskId);
}

TaskDataElementList<CommentAllocationElement>
TaskDataDatabaseAccessor::GetCommentAllocationElementsByParent(std::int32_t taskId)
{
    return SelectByInt<CommentAllocationElement>(*this, "ParentIdValue", taskId);
}

TaskDataElementList<ProcessDataVariableElement>
TaskDataDatabaseAccessor::GetProcessDataVariableElementsByProduct(std::int32_t productId)
{
    return SelectByInt<ProcessDataVariableElement>(*this, "ProductIdRef_ID_VALUE", productId);
}

TaskDataElementList<TimeElement> TaskDataDatabaseAccessor::GetTimeElementsByParent(std::int32_t taskId)
{
    return SelectByInt<TimeElement>(*this, "ParentIdValue", taskId);
}

TaskDataElementList<WorkerAllocationElement>
TaskDataDatabaseAccessor::GetWorkerAllocationElementsByWorker(std::int32_t workerId)
{
    return SelectByInt<WorkerAllocationElement>(*this, "WorkerIdRef_ID_VALUE", workerId);
}

TaskDataElementList<WorkerAllocationElement>
TaskDataDatabaseAccessor::GetWorkerAllocationElementsByParent(std::int32_t taskId)
{
    return SelectByInt<WorkerAllocationElement>(*this, "ParentIdValue", taskId);
}

TaskDataElementList<ProductAllocationElement>
TaskDataDatabaseAccessor::GetProductAllocationElementsByProduct(std::int32_t productId)
{
    return SelectByInt<ProductAllocationElement>(*this, "ProductIdRef_ID_VALUE", productId);
}

TaskDataElementList<ProductAllocationElement>
TaskDataDatabaseAccessor::GetProductAllocationElementsByParent(std::int32_t taskId)
{
    return SelectByInt<ProductAllocationElement>(*this, "ParentIdValue", taskId);
}

TaskDataElementList<DeviceProcessDataElement>
TaskDataDatabaseAccessor::GetDeviceProcessDataOfDDI(std::int32_t deviceId, std::uint64_t ddi)
{
    TaskDataStatement query = SelectWhere<DeviceProcessDataElement>("ParentIdValue");
    SQLAppendInt(query, deviceId, 0);
    query.Append(" AND DataDDI = ");
    SQLAppendHex64(query, ddi, 0);
    query.Append(";");
    return SelectElements<DeviceProcessDataElement>(*this, query);
}

TaskDataElementList<DataLogValueElement>
TaskDataDatabaseAccessor::GetDataLogValueElementsByParent(std::int32_t timeId)
{
    return SelectByInt<DataLogValueElement>(*this, "ParentIdValue", timeId);
}

TaskDataElementList<DataLogValueElement>
TaskDataDatabaseAccessor::GetDataLogValueElementsByParents(const std::vector<std::int32_t>& timeIds)
{
    // A season's report reads some hundred thousand of these: the columns
    // up to the device element reference are all it needs, and every cell
    // costs.
    return SelectByInts<DataLogValueElement>(*this, "ParentIdValue", timeIds,
                                             "ElementIdValue, ElementType, ParentIdValue, ParentType, ProcessDataDDI, "
                                             "Value, DeviceElementIdRef_ID_VALUE, DeviceElementIdRef_TYPE");
}

TaskDataElementList<DeviceElementElement>
TaskDataDatabaseAccessor::GetDeviceElementElementsByIds(const std::vector<std::int32_t>& ids)
{
    return SelectByInts<DeviceElementElement>(*this, "ElementIdValue", ids);
}

TaskDataElementList<DeviceObjectReferenceElement>
TaskDataDatabaseAccessor::GetDeviceObjectReferenceElementsByParents(const std::vector<std::int32_t>& deviceElementIds)
{
    return SelectByInts<DeviceObjectReferenceElement>(*this, "ParentIdValue", deviceElementIds);
}

TaskDataElementList<DeviceProcessDataElement>
TaskDataDatabaseAccessor::GetDeviceProcessDataElementsByParents(const std::vector<std::int32_t>& deviceIds)
{
    return SelectByInts<DeviceProcessDataElement>(*this, "ParentIdValue", deviceIds);
}

TaskDataElementList<DeviceValuePresentationElement>
TaskDataDatabaseAccessor::GetDeviceValuePresentationElementsByParents(const std::vector<std::int32_t>& deviceIds)
{
    return SelectByInts<DeviceValuePresentationElement>(*this, "ParentIdValue", deviceIds);
}

// --- Joined lists ---

TaskDataElementList<ProductElement> TaskDataDatabaseAccessor::GetUnallocatedProductElements()
{
    return SelectElements<ProductElement>(
        *this, TaskDataStatement("SELECT * FROM TASKDATA_PDT_ELEMENT_TABLE WHERE ElementIdValue NOT IN "
                                 " (SELECT ProductIdRef_ID_VALUE FROM TASKDATA_PAN_ELEMENT_TABLE);"));
}

TaskDataElementList<ProductGroupElement> TaskDataDatabaseAccessor::GetUnallocatedProductGroupElements()
{
    // One row per allocation of a product of a group: a group can come
    // several times, so the groups are sifted here rather than in SQL.
    const TaskDataElementList<ProductGroupElement> allocated = SelectElements<ProductGroupElement>(
        *this,
        TaskDataStatement(
            "SELECT * FROM TASKDATA_PGP_ELEMENT_TABLE, TASKDATA_PDT_ELEMENT_TABLE, TASKDATA_PAN_ELEMENT_TABLE"
            " WHERE TASKDATA_PGP_ELEMENT_TABLE.ElementIdValue = "
            "TASKDATA_PDT_ELEMENT_TABLE.ProductGroupIdRef_ID_VALUE"
            " AND TASKDATA_PDT_ELEMENT_TABLE.ElementIdValue = "
            "TASKDATA_PAN_ELEMENT_TABLE.ProductIdRef_ID_VALUE;"));
    TaskDataElementList<ProductGroupElement> unallocated;
    for (auto& group : GetAllProductGroupElements()) {
        bool isAllocated = false;
        for (const auto& used : allocated)
            isAllocated = isAllocated || used->GetElementId() == group->GetElementId();
        if (!isAllocated)
            unallocated.push_back(std::move(group));
    }
    return unallocated;
}

std::vector<DeviceTotalEntry> TaskDataDatabaseAccessor::GetDeviceTotals(std::int32_t deviceId)
{
    TaskDataStatement query;
    query.Append("SELECT TASKDATA_DPD_ELEMENT_TABLE.DataDDI,TASKDATA_DPD_ELEMENT_TABLE.PresentationObjectId,"
                 "TASKDATA_DET_ELEMENT_TABLE.ElementIdValue,TASKDATA_DET_ELEMENT_TABLE.ElementNumber"
                 " FROM TASKDATA_DPD_ELEMENT_TABLE,TASKDATA_DET_ELEMENT_TABLE,TASKDATA_DOR_ELEMENT_TABLE"
                 " WHERE TASKDATA_DPD_ELEMENT_TABLE.ParentIdValue = ");
    SQLAppendInt(query, deviceId, 0);
    query.Append(" AND CAST(TASKDATA_DPD_ELEMENT_TABLE.TriggerMethods AS INTEGER) >= 16"
                 " AND TASKDATA_DPD_ELEMENT_TABLE.DataDDI <> '000000000000DFFF'"
                 " AND TASKDATA_DPD_ELEMENT_TABLE.ObjectId = TASKDATA_DOR_ELEMENT_TABLE.DeviceObjectId"
                 " AND TASKDATA_DOR_ELEMENT_TABLE.ParentIdValue = TASKDATA_DET_ELEMENT_TABLE.ElementIdValue"
                 " AND TASKDATA_DET_ELEMENT_TABLE.ParentIdValue = ");
    SQLAppendInt(query, deviceId, 0);
    query.Append(";");
    std::vector<DeviceTotalEntry> totals;
    ForEachRow(*this, query, [&totals](const Rows& rows, std::int32_t row) {
        totals.push_back({ParseHexUInt64(rows.Cell(row, 0)), ParseUInt16(rows.Cell(row, 1)),
                          ParseLong(rows.Cell(row, 2)), ParseUInt16(rows.Cell(row, 3))});
    });
    return totals;
}

std::vector<DeviceAllocationTimeEntry> TaskDataDatabaseAccessor::GetDeviceAllocationTimes(std::int32_t taskId)
{
    TaskDataStatement query;
    query.Append(
        "SELECT TASKDATA_DAN_ELEMENT_TABLE.ElementIdValue, TASKDATA_DAN_ELEMENT_TABLE.DeviceIdRef_ID_VALUE,"
        " TASKDATA_ASP_ELEMENT_TABLE.Start_Year, TASKDATA_ASP_ELEMENT_TABLE.Start_Month,"
        " TASKDATA_ASP_ELEMENT_TABLE.Start_Day, TASKDATA_ASP_ELEMENT_TABLE.Start_Hour,"
        " TASKDATA_ASP_ELEMENT_TABLE.Start_Minute, TASKDATA_ASP_ELEMENT_TABLE.Start_Second"
        " FROM TASKDATA_DAN_ELEMENT_TABLE, TASKDATA_ASP_ELEMENT_TABLE"
        " WHERE TASKDATA_DAN_ELEMENT_TABLE.ParentIdValue = ");
    SQLAppendInt(query, taskId, 0);
    query.Append(
        " AND TASKDATA_DAN_ELEMENT_TABLE.ElementType = TASKDATA_ASP_ELEMENT_TABLE.ParentType"
        " AND TASKDATA_DAN_ELEMENT_TABLE.ElementIdValue = TASKDATA_ASP_ELEMENT_TABLE.ParentIdValue"
        " ORDER BY TASKDATA_ASP_ELEMENT_TABLE.Start_Year DESC, TASKDATA_ASP_ELEMENT_TABLE.Start_Month DESC,"
        " TASKDATA_ASP_ELEMENT_TABLE.Start_Day DESC, TASKDATA_ASP_ELEMENT_TABLE.Start_Hour DESC,"
        " TASKDATA_ASP_ELEMENT_TABLE.Start_Minute DESC, TASKDATA_ASP_ELEMENT_TABLE.Start_Second DESC;");
    std::vector<DeviceAllocationTimeEntry> times;
    ForEachRow(*this, query, [&times](const Rows& rows, std::int32_t row) {
        times.push_back({ParseLong(rows.Cell(row, 0)), ParseLong(rows.Cell(row, 1)),
                         ParseUInt16(rows.Cell(row, 2)), ParseUInt16(rows.Cell(row, 3)),
                         ParseUInt16(rows.Cell(row, 4)), ParseUInt16(rows.Cell(row, 5)),
                         ParseUInt16(rows.Cell(row, 6)), ParseUInt16(rows.Cell(row, 7))});
    });
    return times;
}

std::vector<std::uint16_t> TaskDataDatabaseAccessor::GetElementNumbersOfObject(std::int32_t deviceId,
                                                                               std::int32_t objectId)
{
    TaskDataStatement query;
    query.Append("SELECT * FROM TASKDATA_DET_ELEMENT_TABLE, TASKDATA_DOR_ELEMENT_TABLE"
                 " WHERE TASKDATA_DET_ELEMENT_TABLE.ParentIdValue = ");
    SQLAppendInt(query, deviceId, 0);
    query.Append(" AND TASKDATA_DOR_ELEMENT_TABLE.ParentIdValue = TASKDATA_DET_ELEMENT_TABLE.ElementIdValue"
                 " AND TASKDATA_DOR_ELEMENT_TABLE.DeviceObjectId = ");
    SQLAppendInt(query, objectId, 0);
    query.Append(";");
    std::vector<std::uint16_t> numbers;
    ForEachRow(*this, query, [&numbers](const Rows& rows, std::int32_t row) {
        DeviceElementElement element;
        element.ReadFromTableRow(&rows.Result(), row);
        numbers.push_back(element.GetElementNumber().value);
    });
    return numbers;
}

DeviceProcessDataMap TaskDataDatabaseAccessor::GetDeviceProcessDataMap(std::int32_t deviceId)
{
    TaskDataStatement query = SelectWhere<DeviceProcessDataElement>("ParentIdValue");
    SQLAppendInt(query, deviceId, 0);
    query.Append(";");
    DeviceProcessDataMap map;
    ForEachRow(*this, query, [&map](const Rows& rows, std::int32_t row) {
        DeviceProcessDataElement processData;
        processData.ReadFromTableRow(&rows.Result(), row);
        map.emplace(static_cast<std::uint16_t>(processData.GetDataDDI().value),
                    processData.GetObjectId().value);
    });
    return map;
}

// --- A product group made on the display, with what hangs on it ---

void TaskDataDatabaseAccessor::DeleteCropTypesOfProductGroup(std::int32_t productGroupId)
{
    if (productGroupId >= 0)
        return;
    std::string designator;
    if (const auto group = GetProductGroupElement(productGroupId))
        designator = group->GetDesignator().value;
    for (const auto& cropType : GetCropTypeElementsByDesignator(designator)) {
        const std::int32_t cropTypeId = cropType->GetElementId().id;
        // An imported crop type of the same name is the file's, not the group's.
        if (cropTypeId >= 0)
            continue;
        for (const auto& variety : GetCropVarietyElementsByParent(cropTypeId))
            DeleteCropVariety(variety->GetElementId().id);
        ClearCropTypeReferences(cropTypeId);
        TaskDataStatement remove;
        remove.Append("DELETE FROM ").Append(TASKDATA_CTP_ELEMENT_TABLE).Append(" WHERE ElementIdValue = ");
        SQLAppendInt(remove, cropTypeId, 0);
        remove.Append(";");
        QueueStatement(std::move(remove));
    }
}

void TaskDataDatabaseAccessor::DeleteProductGroup(std::int32_t productGroupId)
{
    if (productGroupId >= 0)
        return;
    DeleteCropTypesOfProductGroup(productGroupId);
    for (const auto& product : GetProductElementsByProductGroup(productGroupId))
        DeleteProduct(product->GetElementId().id);
    TaskDataStatement remove;
    remove.Append("DELETE FROM ").Append(TASKDATA_PGP_ELEMENT_TABLE).Append(" WHERE ElementIdValue = ");
    SQLAppendInt(remove, productGroupId, 0);
    remove.Append(";");
    QueueStatement(std::move(remove));
}

// --- Elements of setup entities the operator makes ---

std::int32_t TaskDataDatabaseAccessor::NewCustomerForClient(const std::string& name, const BDC_ERID& client)
{
    CustomerElement customer;
    customer.SetDesignator(name);
    const std::int32_t id = taskdataquery::StoreNow(*this, customer, kRoot, true, "NewCustomerForClient()");
    if (id != 0)
        SetCustomerIdForErid(client, id);
    return id;
}

std::int32_t TaskDataDatabaseAccessor::NewFarmForFarm(const std::string& name, const BDC_ERID& farm,
                                                      const BDC_ERID& client)
{
    FarmElement element;
    element.SetDesignator(name);
    if (client != FixedClientERID)
        element.SetCustomerIdRef(TASKDATA_CTR_ELEMENT_TYPE, LookupCustomerId(client));
    const std::int32_t id = taskdataquery::StoreNow(*this, element, kRoot, true, "NewFarmForFarm()");
    if (id != 0)
        SetFarmIdForErid(farm, id);
    return id;
}

std::int32_t TaskDataDatabaseAccessor::NewPartfieldForField(const std::string& name, std::uint32_t area,
                                                            const BDC_ERID& field, const BDC_ERID& client,
                                                            const BDC_ERID& farm)
{
    PartfieldElement partfield;
    partfield.SetDesignator(name);
    partfield.SetArea(area);
    if (client != FixedClientERID)
        partfield.SetCustomerIdRef(TASKDATA_CTR_ELEMENT_TYPE, LookupCustomerId(client));
    if (farm != FixedFarmERID)
        partfield.SetFarmIdRef(TASKDATA_FRM_ELEMENT_TYPE, LookupFarmId(farm));
    const std::int32_t id = taskdataquery::StoreNow(*this, partfield, kRoot, true, "NewPartfieldForField()");
    if (id != 0)
        SetPartfieldIdForErid(field, id);
    return id;
}

void TaskDataDatabaseAccessor::SetCustomerIdForErid(const BDC_ERID& client, std::int32_t id)
{
    MapCustomerErid(client, id);
}

void TaskDataDatabaseAccessor::SetFarmIdForErid(const BDC_ERID& farm, std::int32_t id)
{
    MapFarmErid(farm, id);
}

void TaskDataDatabaseAccessor::SetPartfieldIdForErid(const BDC_ERID& field, std::int32_t id)
{
    MapFieldErid(field, id);
}

// --- Ids an import has seen ---

bool TaskDataDatabaseAccessor::IsDuplicateElementId(std::int32_t type, std::int32_t idValue)
{
    auto& seen = GetTaskDataAccessorState().seenIds;
    if (type < 0 || type >= static_cast<std::int32_t>(seen.size()))
        return false;
    return !seen[static_cast<std::size_t>(type)].insert(idValue).second;
}

void TaskDataDatabaseAccessor::ClearSeenElementIds()
{
    for (auto& ids : GetTaskDataAccessorState().seenIds)
        ids.clear();
}
