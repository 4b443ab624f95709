// Single elements by id or key: operations of TaskDataDatabaseAccessor kept
// apart from its batch and query services.
#include <cmath>

#include "DebugHistory/DebugHistory.hpp"
#include "ISOTaskData/CropTypeElement.hpp"
#include "ISOTaskData/CropVarietyElement.hpp"
#include "ISOTaskData/CustomerElement.hpp"
#include "ISOTaskData/DataLogValueElement.hpp"
#include "ISOTaskData/DeviceAllocationElement.hpp"
#include "ISOTaskData/DeviceElement.hpp"
#include "ISOTaskData/DeviceElementElement.hpp"
#include "ISOTaskData/DeviceProcessDataElement.hpp"
#include "ISOTaskData/DeviceValuePresentationElement.hpp"
#include "ISOTaskData/FarmElement.hpp"
#include "ISOTaskData/PartfieldElement.hpp"
#include "ISOTaskData/ProductAllocationElement.hpp"
#include "ISOTaskData/ProductElement.hpp"
#include "ISOTaskData/ProductGroupElement.hpp"
#include "ISOTaskData/TaskDataAccessorQueries.hpp"
#include "ISOTaskData/TaskElement.hpp"
#include "ISOTaskData/ValuePresentationElement.hpp"
#include "ISOTaskData/WorkerAllocationElement.hpp"
#include "ISOTaskData/WorkerElement.hpp"

using taskdataquery::ReadElement;
using taskdataquery::Rows;
using taskdataquery::SelectById;

namespace {

// Two presentations whose scales differ by no more than this are one.
constexpr double kScaleTolerance = 1e-10;

// The element id value of the query's row 1, read as Element reads it.
template <typename Element>
std::int32_t IdOfRow(const Rows& rows)
{
    Element element;
    element.ReadFromTableRow(&rows.Result(), 1);
    return element.GetElementId().id;
}

}  // namespace

std::unique_ptr<TaskElement> TaskDataDatabaseAccessor::GetTaskElement(std::int32_t id)
{
    return ReadElement<TaskElement>(*this, SelectById<TaskElement>(id), nullptr);
}

std::unique_ptr<WorkerElement> TaskDataDatabaseAccessor::GetWorkerElement(std::int32_t id)
{
    return ReadElement<WorkerElement>(*this, SelectById<WorkerElement>(id), "Unable to create a WKR element");
}

std::unique_ptr<CustomerElement> TaskDataDatabaseAccessor::GetCustomerElement(std::int32_t id)
{
    return ReadElement<CustomerElement>(*this, SelectById<CustomerElement>(id), "Unable to create a CTR element");
}

std::unique_ptr<PartfieldElement> TaskDataDatabaseAccessor::GetPartfieldElement(std::int32_t id)
{
    return ReadElement<PartfieldElement>(*this, SelectById<PartfieldElement>(id), "Unable to create a PFD element");
}

std::unique_ptr<FarmElement> TaskDataDatabaseAccessor::GetFarmElement(std::int32_t id)
{
    return ReadElement<FarmElement>(*this, SelectById<FarmElement>(id), "Unable to create a FRM element");
}

std::unique_ptr<ProductElement> TaskDataDatabaseAccessor::GetProductElement(std::int32_t id)
{
    return ReadElement<ProductElement>(*this, SelectById<ProductElement>(id), "Unable to create a PDT element");
}

std::unique_ptr<ProductGroupElement> TaskDataDatabaseAccessor::GetProductGroupElement(std::int32_t id)
{
    return ReadElement<ProductGroupElement>(*this, SelectById<ProductGroupElement>(id),
                                            "Unable to create a PGP element");
}

std::unique_ptr<CropTypeElement> TaskDataDatabaseAccessor::GetCropTypeElement(std::int32_t id)
{
    return ReadElement<CropTypeElement>(*this, SelectById<CropTypeElement>(id), "Unable to create a CTP element");
}

std::unique_ptr<ValuePresentationElement> TaskDataDatabaseAccessor::GetValuePresentationElement(std::int32_t id)
{
    return ReadElement<ValuePresentationElement>(*this, SelectById<ValuePresentationElement>(id),
                                                 "Unable to create a VPN element");
}

std::unique_ptr<DeviceElement> TaskDataDatabaseAccessor::GetDeviceElement(std::int32_t id)
{
    return ReadElement<DeviceElement>(*this, SelectById<DeviceElement>(id), nullptr);
}

std::unique_ptr<DeviceAllocationElement> TaskDataDatabaseAccessor::GetDeviceAllocationElement(std::int32_t id)
{
    return ReadElement<DeviceAllocationElement>(*this, SelectById<DeviceAllocationElement>(id), nullptr);
}

std::unique_ptr<DeviceElementElement> TaskDataDatabaseAccessor::GetDeviceElementElement(std::int32_t id)
{
    return ReadElement<DeviceElementElement>(*this, SelectById<DeviceElementElement>(id),
                                             "Unable to create a DET element");
}

std::unique_ptr<DeviceProcessDataElement> TaskDataDatabaseAccessor::GetDeviceProcessDataElement(std::int32_t id)
{
    return ReadElement<DeviceProcessDataElement>(*this, SelectById<DeviceProcessDataElement>(id), nullptr);
}

std::unique_ptr<WorkerAllocationElement> TaskDataDatabaseAccessor::GetWorkerAllocationElement(std::int32_t id)
{
    return ReadElement<WorkerAllocationElement>(*this, SelectById<WorkerAllocationElement>(id),
                                                "Unable to create a WAN element");
}

std::unique_ptr<ProductAllocationElement> TaskDataDatabaseAccessor::GetProductAllocationElement(std::int32_t id)
{
    return ReadElement<ProductAllocationElement>(*this, SelectById<ProductAllocationElement>(id),
                                                 "Unable to create a PAN element");
}

std::unique_ptr<DataLogValueElement> TaskDataDatabaseAccessor::GetDataLogValueElement(std::int32_t id)
{
    return ReadElement<DataLogValueElement>(*this, SelectById<DataLogValueElement>(id), nullptr);
}

std::unique_ptr<DeviceValuePresentationElement>
TaskDataDatabaseAccessor::FindDeviceValuePresentationElement(std::int32_t deviceId, std::int32_t objectId)
{
    TaskDataStatement query;
    query.Append("SELECT * FROM ").Append(TASKDATA_DVP_ELEMENT_TABLE).Append(" WHERE ParentIdValue = ");
    SQLAppendInt(query, deviceId, 0);
    query.Append(" AND ObjectId = ");
    SQLAppendInt(query, objectId, 0);
    query.Append(";");
    return ReadElement<DeviceValuePresentationElement>(*this, query, "Unable to create a DVP element");
}

std::unique_ptr<DeviceValuePresentationElement>
TaskDataDatabaseAccessor::FindDeviceValuePresentationElementByObjectId(std::int32_t objectId)
{
    TaskDataStatement query;
    query.Append("SELECT * FROM ").Append(TASKDATA_DVP_ELEMENT_TABLE).Append(" WHERE ObjectId = ");
    SQLAppendInt(query, objectId, 0);
    query.Append(" ;");
    return ReadElement<DeviceValuePresentationElement>(*this, query, "Unable to create a DVP element");
}

std::unique_ptr<DataLogValueElement> TaskDataDatabaseAccessor::FindDataLogValueElement(std::int32_t timeId,
                                                                                       std::uint64_t ddi)
{
    TaskDataStatement query;
    query.Append("SELECT * FROM ").Append(TASKDATA_DLV_ELEMENT_TABLE).Append(" WHERE ParentIdValue = ");
    SQLAppendInt(query, timeId, 0);
    query.Append(" AND ProcessDataDDI = ");
    SQLAppendHex64(query, ddi, 0);
    query.Append(" ;");
    return ReadElement<DataLogValueElement>(*this, query, "Unable to create a DLV element");
}

std::unique_ptr<DeviceProcessDataElement>
TaskDataDatabaseAccessor::FindDeviceProcessDataElement(std::int32_t deviceId, std::uint64_t ddi,
                                                       std::uint16_t objectId)
{
    TaskDataStatement query;
    query.Append("SELECT * FROM ").Append(TASKDATA_DPD_ELEMENT_TABLE).Append(" WHERE ParentIdValue = ");
    SQLAppendInt(query, deviceId, 0);
    query.Append(" AND DataDDI = ");
    SQLAppendHex64(query, ddi, 0);
    query.Append(" AND ObjectId = ");
    SQLAppendInt(query, objectId, 0);
    query.Append(";");
    return ReadElement<DeviceProcessDataElement>(*this, query, "Unable to create a DPD element");
}

std::int32_t TaskDataDatabaseAccessor::FindDevice(const std::uint64_t& workingSetName, std::uint64_t structureLabel)
{
    if (!IsDatabaseOpen())
        return 0;
    TaskDataStatement query;
    query.Append("SELECT * FROM ").Append(TASKDATA_DVC_ELEMENT_TABLE).Append(" WHERE WorkingSet = ");
    SQLAppendHex64(query, workingSetName, 0);
    query.Append(" AND StructureLabel = ");
    SQLAppendHex64(query, structureLabel, 0);
    query.Append(";");
    const Rows rows(*this, query);
    if (rows.Count() == 0)
        return 0;
    const std::int32_t id = IdOfRow<DeviceElement>(rows);
    if (rows.Count() > 1)
        DebugHistoryLog(&TaskDataDatabaseHistory(), "FindDevice() - WARNING - %d devices of one NAME and label, taking %d",
                        rows.Count(), id);
    return id;
}

std::int32_t TaskDataDatabaseAccessor::FindDeviceElementByDesignator(std::int32_t deviceId,
                                                                     const std::string& designator)
{
    if (!IsDatabaseOpen())
        return 0;
    TaskDataStatement query;
    query.Append("SELECT * FROM ").Append(TASKDATA_DET_ELEMENT_TABLE).Append(" WHERE ParentIdValue = ");
    SQLAppendInt(query, deviceId, 0);
    query.Append(" AND Designator = ");
    SQLAppendEscapedText(query, designator, 0);
    query.Append(";");
    const Rows rows(*this, query);
    return rows.Count() == 1 ? IdOfRow<DeviceElementElement>(rows) : 0;
}

std::int32_t TaskDataDatabaseAccessor::FindValuePresentation(std::int64_t offset, double scale,
                                                             std::uint8_t numberOfDecimals,
                                                             const std::string& unitDesignator)
{
    if (!IsDatabaseOpen())
        return 0;
    TaskDataStatement query;
    query.Append("SELECT * FROM ").Append(TASKDATA_VPN_ELEMENT_TABLE).Append(" WHERE Offset = ");
    SQLAppendInt64(query, offset, 0);
    query.Append(" AND NumberOfDecimals = ");
    SQLAppendInt(query, numberOfDecimals, 0);
    query.Append(" AND UnitDesignator = ");
    SQLAppendEscapedText(query, unitDesignator, 0);
    query.Append(";");
    const Rows rows(*this, query);
    for (std::int32_t row = 1; row <= rows.Count(); ++row) {
        ValuePresentationElement presentation;
        presentation.ReadFromTableRow(&rows.Result(), row);
        if (std::fabs(presentation.GetScale().value - scale) <= kScaleTolerance)
            return presentation.GetElementId().id;
    }
    return 0;
}

bool TaskDataDatabaseAccessor::ProductGroupExists(const CropTypeElement* cropType)
{
    if (cropType == nullptr || !IsDatabaseOpen())
        return false;
    TaskDataStatement query;
    query.Append("SELECT * FROM ").Append(TASKDATA_PGP_ELEMENT_TABLE).Append(" WHERE Designator = ");
    SQLAppendEscapedText(query, cropType->GetDesignator().value, 0);
    query.Append(" AND ProductType = ");
    SQLAppendInt(query, 1, 0);
    query.Append(";");
    return Rows(*this, query).Count() == 1;
}

bool TaskDataDatabaseAccessor::ProductExists(const CropVarietyElement* variety, ElementRef productGroup)
{
    if (variety == nullptr || !IsDatabaseOpen())
        return false;
    TaskDataStatement query;
    query.Append("SELECT * FROM ").Append(TASKDATA_PDT_ELEMENT_TABLE).Append(" WHERE Designator = ");
    SQLAppendEscapedText(query, variety->GetDesignator().value, 0);
    query.Append(" AND ProductGroupIdRef_ID_VALUE = ");
    SQLAppendInt(query, productGroup.id, 0);
    query.Append(";");
    return Rows(*this, query).Count() == 1;
}

bool TaskDataDatabaseAccessor::HasDeviceProcessData(const std::int32_t& deviceId)
{
    if (!IsDatabaseOpen())
        return false;
    TaskDataStatement query;
    query.Append("SELECT * FROM ").Append(TASKDATA_DPD_ELEMENT_TABLE).Append(" WHERE ParentIdValue = ");
    SQLAppendInt(query, deviceId, 0);
    query.Append(";");
    return Rows(*this, query).Count() > 0;
}
