#pragma once

#include <cstdint>
#include <string>

#include "BDC/BDC_ERID.hpp"
#include "ISOTaskData/TaskDataDisplayRecord.hpp"

class DateTime;

// How the ISO documentation records its work in the task data database.
// Each function holds the database lock for its own duration (no caller may
// hold it) and takes no record lock: callers pass copies of the records'
// fields. Texts reach the database only as bound values. Failures show only
// in the ids: an insert that failed gives 0, and what depends on it is not
// written.

// A worker allocation of the task stamped now; nothing when either id is 0.
void AddWorkerAllocation(std::int32_t workerId, std::int32_t taskId);
void SetTaskStatus(std::int32_t taskId, std::int32_t status);
// Only a time made on the display; its logged values stay.
void DeleteTaskTime(std::int32_t timeId);
// A comment allocation of the task stamped now.
void AddCommentAllocation(const std::string& text, std::int32_t taskId);

// The task to document at the place: the task of taskId's designator whose
// customer, farm and partfield are those of the client, farm and field (a
// task with leading references unset fits too, and is given the missing
// ones), else a new task of that designator at the place. taskId becomes
// its id (0 when it could not be stored).
void FindOrCreateTask(const BDC_ERID& client, const BDC_ERID& farm, const BDC_ERID& field, std::int32_t& taskId);

// A product allocation of the task stamped at time: the rate's value in
// units of its decimals, rounded, with a value presentation of its unit and
// decimals (found or made). Product 0 allocates nothing; nor does a rate
// whose amount does not fit AmountValue (0 to 2^31 - 1), which is logged.
// Amount DDI 0 leaves the allocation's AmountDDI unset.
void AllocateProduct(std::int32_t productId, const TaskDataDisplayRecord& rate, std::int32_t taskId,
                     const DateTime& time, std::uint16_t amountDDI);
// The same for the product "-----" (without a group), made on first use.
void AllocatePlaceholderProduct(const TaskDataDisplayRecord& rate, std::int32_t taskId, const DateTime& time,
                                std::uint16_t amountDDI);

// A machine or implement type as its pseudo-device knows it.
struct TypedDeviceName {
    std::uint8_t typeCode = 0;  // the device's StructureLabel
    std::string text;           // the device's SerialNumber
};

struct MachineDeviceIds {
    std::int32_t machineDeviceId = 0;
    std::int32_t implementDeviceId = 0;

    bool operator==(const MachineDeviceIds&) const = default;
};

// The pseudo-devices "MACHINE TYPE" and "IMPLEMENT TYPE" of the machine and
// implement types, each recognised by its serial number, structure label
// and its one device element's designator; what is missing is made, and
// changed set. The implement's device logs total area (DDI 116) and
// effective total time (DDI 119). Everything made waits in the accessor's
// statement batch, so the caller's commit stores the devices whole or not at
// all; the ids hold at once.
MachineDeviceIds FindOrCreateMachineDevices(const TypedDeviceName& machine, const std::string& machineElementDesignator,
                                            const TypedDeviceName& implement,
                                            const std::string& implementElementDesignator, bool& changed);

// Stops the task's latest effective time, or when that has logged nothing
// the time with logged values that started last; nothing when there is none.
void StopLatestTaskTime(std::int32_t taskId, const DateTime& stop);

// Records the value, in the data log value cache, for the data log value of
// the DDI that FindLoggedValueId names; nothing when there is none.
void UpdateLoggedValue(std::int32_t taskId, std::int32_t value, std::uint16_t ddi);
