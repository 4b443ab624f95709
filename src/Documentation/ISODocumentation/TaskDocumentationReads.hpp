#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ISODocumentation/LoggedValuePresentation.hpp"
#include "ISOTaskData/TaskDataDatabaseAccessor.hpp"
#include "ISOTaskData/TaskDataDisplayRecord.hpp"

class DataLogValueElement;
class DateTime;
class DeviceAllocationElement;
class ProductAllocationElement;
class TimeElement;

// What has been documented for a task so far, read from the task data
// database. Each function holds the database lock for its own duration, so
// none may be called by a thread that holds it. A closed database or a
// failing query reads as nothing found: ids 0, empty lists and texts,
// default records, false.
//
// "Latest" is by start, to the second. Where a function walks the times or
// stamps itself, a start that is unset or not later than 1 January 1980
// never counts; the accessor's latest-first queries (the latest effective
// time, worker, product and device allocations) put an unset start first.

// --- Times and logged values ---
// The task's effective time (type 4) that started last; 0 when none.
std::int32_t GetLatestTaskTimeId(std::int32_t taskId);
std::unique_ptr<TimeElement> GetLatestTaskTime(std::int32_t taskId);
TaskDataElementList<DataLogValueElement> GetLatestTimeLogValues(std::int32_t taskId);
// The value logged for the DDI in the time, or else in the task's time that
// started last among those that have it; 0 when none has.
std::int32_t GetLoggedValue(std::int32_t taskId, std::int32_t timeId, std::uint16_t ddi);
// The data log value of the DDI in the latest effective time, or else in
// the time that started last among those that have one; 0 when none.
std::int32_t FindLoggedValueId(std::int32_t taskId, std::uint16_t ddi);

// --- Worker, comment and products ---
std::int32_t GetLatestTaskWorker(std::int32_t taskId);
// The text of the comment allocated last among those that have one; "" when
// none has.
std::string GetLatestComment(std::int32_t taskId);
// Every product allocation of the task, each with its allocation stamp.
TaskDataElementList<ProductAllocationElement> GetProductAllocations(std::int32_t taskId);

struct LatestProductAllocation {
    std::int32_t productId = 0;
    TaskDataDisplayRecord rate;
};
// The product allocated last and its rate; product 0 and the default rate
// when the task has no stamped allocation.
LatestProductAllocation GetLatestProductAllocation(std::int32_t taskId);
// The allocation's amount in its presentation's unit and decimals
// (AmountValue / 10^decimals; the presentation's offset and scale are not
// applied); the default record when the allocation or its presentation is
// missing.
TaskDataDisplayRecord ReadProductAllocation(std::int32_t productAllocationId);
// The allocations, in their order, whose stamp starts within [from, to) and
// that name the product and presentation of the first one kept. Null entries
// and allocations without a stamp (as loaded) are passed over. The result
// points into the list.
std::vector<ProductAllocationElement*> FilterProductAllocations(
    const TaskDataElementList<ProductAllocationElement>& allocations, const DateTime& from, const DateTime& to);

// --- Devices ---
struct LatestDeviceAllocation {
    std::int32_t deviceId = 0;
    std::int32_t deviceAllocationId = 0;

    bool operator==(const LatestDeviceAllocation&) const = default;
};
// The device allocated last. Of exactly two stamped allocations the later
// is passed over when its device has no process data, as a machine's
// pseudo-device beside its implement has none.
LatestDeviceAllocation GetLatestDeviceAllocation(std::int32_t taskId);
// Every device allocation of the task with its stamp, latest first; those
// without a stamp at the end, equal starts in the order read.
TaskDataElementList<DeviceAllocationElement> GetDeviceAllocationsByTime(std::int32_t taskId);
// The devices of the allocations that started last, each once.
std::vector<std::int32_t> GetLatestAllocatedDevices(std::int32_t taskId);
// True when exactly one process data of the device has the DDI and exactly
// one element of the device references the object: that element's number
// and that process data's id. Otherwise false and both left as they were.
bool FindDeviceProcessData(std::uint16_t ddi, std::int32_t objectId, std::int32_t deviceId,
                           std::uint16_t& elementNumber, std::int32_t& processDataId);
// Data log value id -> presentation, for every total of the devices
// allocated last that the task's latest effective time logs.
std::map<std::int32_t, LoggedValuePresentation> GetLoggedValuePresentations(std::int32_t taskId);
