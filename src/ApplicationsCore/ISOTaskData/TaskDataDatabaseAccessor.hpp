#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BDC/BDC_ERID.hpp"
#include "ISOTaskData/BaseDataElement.hpp"
#include "ISOTaskData/TaskDataDatabase.hpp"
#include "ISOTaskData/TaskDataStatement.hpp"

class CodedCommentElement;
class CommentAllocationElement;
class ConnectionElement;
class CropTypeElement;
class CropVarietyElement;
class CustomerElement;
class DataLogTriggerElement;
class DataLogValueElement;
class DateTime;
class DeviceAllocationElement;
class DeviceElement;
class DeviceElementElement;
class DeviceObjectReferenceElement;
class DeviceProcessDataElement;
class DeviceValuePresentationElement;
class FarmElement;
class OperationTechniqueReferenceElement;
class OperTechPracticeElement;
class PartfieldElement;
class ProcessDataVariableElement;
class ProductAllocationElement;
class ProductElement;
class ProductGroupElement;
class TaskElement;
class TimeElement;
class ValuePresentationElement;
class WorkerAllocationElement;
class WorkerElement;

// A product allocation and the product it names.
struct TaskDataProductAllocation {
    std::int32_t allocationId = 0;
    std::int32_t productId = 0;

    bool operator==(const TaskDataProductAllocation&) const = default;
};

// Elements of one kind, one per row of a query, in the order of its rows.
template <typename Element>
using TaskDataElementList = std::vector<std::unique_ptr<Element>>;

// A device's process data logged as a total, with a device element that
// references it.
struct DeviceTotalEntry {
    std::uint64_t ddi = 0;
    std::uint16_t presentationObjectId = 0;
    std::int32_t deviceElementId = 0;
    std::uint16_t elementNumber = 0;

    bool operator==(const DeviceTotalEntry&) const = default;
};

// A task's device allocation and the start of one of its stamps.
struct DeviceAllocationTimeEntry {
    std::int32_t deviceAllocationId = 0;
    std::int32_t deviceId = 0;
    std::uint16_t startYear = 0;
    std::uint16_t startMonth = 0;
    std::uint16_t startDay = 0;
    std::uint16_t startHour = 0;
    std::uint16_t startMinute = 0;
    std::uint16_t startSecond = 0;

    bool operator==(const DeviceAllocationTimeEntry&) const = default;
};

// DDI (its low 16 bits) -> process data object id.
using DeviceProcessDataMap = std::map<std::uint16_t, std::uint16_t>;

// The scoped lock through which every thread uses the task data database:
// while it lives, its thread holds the database semaphore. It is not
// re-entrant; a second accessor on a thread that holds one is reported and
// works without a database (every operation answers 4).
//
// The statement queue, the element id counters and the database-open flag
// are process-wide and used only under this lock.
class TaskDataDatabaseAccessor {
public:
    explicit TaskDataDatabaseAccessor(TaskDataDatabase* database);
    virtual ~TaskDataDatabaseAccessor();
    TaskDataDatabaseAccessor(const TaskDataDatabaseAccessor&) = delete;
    TaskDataDatabaseAccessor& operator=(const TaskDataDatabaseAccessor&) = delete;

    std::uint32_t Open();
    // Also drops what is still queued (and its count): it was meant for this
    // file, and the file may be deleted before the next open.
    std::uint32_t Close();
    // 4, with the result untouched, while the database is not open.
    std::uint32_t RunQuery(const TaskDataStatement& statement, TaskDataQueryResult* result);
    std::uint32_t RunQuery(const char* constantSql, TaskDataQueryResult* result);
    std::uint32_t FreeResult(char** cells);
    // Open flag set and a connection present.
    bool IsDatabaseOpen() const;
    TaskDataDatabase* GetDatabase() const { return m_database; }

    // --- Statement batch ---
    // Queues a statement for the next commit; every 1002nd call commits the
    // queue first and answers that commit's status (else 0). Dropped (and
    // logged, 4) while the database is not open.
    std::uint32_t QueueStatement(TaskDataStatement statement);
    // Runs the queue as one unit and empties it: 0, 1 (rolled back) or 4.
    std::uint32_t CommitBatch();
    void DiscardBatch();
    std::string GetDatabasePath() const;
    // Code tables: 1 when found, else 0 (type set to 0; code left as it was).
    static int LookupElementType(const char* code, std::int32_t& type);
    static int LookupElementCode(std::int32_t type, std::string& code);

    // --- Element id counters ---
    void ResetElementIdCounters();
    // The next id of the kind (-1, -2, ...), then saved when persist is set.
    // 0, logged, for an unknown type or when the kind's ids are used up.
    std::int32_t AllocateElementId(std::int32_t type, bool persist);
    // Keeps later ids of the kind below an imported id.
    void NoteImportedElementId(std::int32_t type, std::int32_t idValue);
    void SaveElementIdCounters();
    void InsertElementIdCounters();
    bool LoadElementIdCounters();
    // Loads the counters (or writes a fresh row), then lowers each below the
    // smallest id its table holds, so that ids taken but never saved before a
    // crash are not handed out again.
    void EnsureElementIdCounters();

    // --- Single elements ---
    // Each is the one row its key matches, as a new element holding only its
    // own row (no children, no unknown attributes); null when no row or
    // several match, the query fails or the database is closed.
    std::unique_ptr<TaskElement> GetTaskElement(std::int32_t id);
    std::unique_ptr<WorkerElement> GetWorkerElement(std::int32_t id);
    std::unique_ptr<CustomerElement> GetCustomerElement(std::int32_t id);
    std::unique_ptr<PartfieldElement> GetPartfieldElement(std::int32_t id);
    std::unique_ptr<FarmElement> GetFarmElement(std::int32_t id);
    std::unique_ptr<ProductElement> GetProductElement(std::int32_t id);
    std::unique_ptr<ProductGroupElement> GetProductGroupElement(std::int32_t id);
    std::unique_ptr<CropTypeElement> GetCropTypeElement(std::int32_t id);
    std::unique_ptr<ValuePresentationElement> GetValuePresentationElement(std::int32_t id);
    std::unique_ptr<DeviceElement> GetDeviceElement(std::int32_t id);
    std::unique_ptr<DeviceAllocationElement> GetDeviceAllocationElement(std::int32_t id);
    std::unique_ptr<DeviceElementElement> GetDeviceElementElement(std::int32_t id);
    std::unique_ptr<DeviceProcessDataElement> GetDeviceProcessDataElement(std::int32_t id);
    std::unique_ptr<WorkerAllocationElement> GetWorkerAllocationElement(std::int32_t id);
    std::unique_ptr<ProductAllocationElement> GetProductAllocationElement(std::int32_t id);
    std::unique_ptr<DataLogValueElement> GetDataLogValueElement(std::int32_t id);
    std::unique_ptr<DeviceValuePresentationElement> FindDeviceValuePresentationElement(std::int32_t deviceId,
                                                                                       std::int32_t objectId);
    std::unique_ptr<DeviceValuePresentationElement> FindDeviceValuePresentationElementByObjectId(std::int32_t objectId);
    std::unique_ptr<DataLogValueElement> FindDataLogValueElement(std::int32_t timeId, std::uint64_t ddi);
    std::unique_ptr<DeviceProcessDataElement> FindDeviceProcessDataElement(std::int32_t deviceId, std::uint64_t ddi,
                                                                           std::uint16_t objectId);

    // The device of a working set NAME and structure label; with several
    // (a database copied from elsewhere) the first, so that the device is
    // found and not stored once more. 0 when none.
    std::int32_t FindDevice(const std::uint64_t& workingSetName, std::uint64_t structureLabel);
    // 0 unless exactly one element of the device has the designator.
    std::int32_t FindDeviceElementByDesignator(std::int32_t deviceId, const std::string& designator);
    // The first presentation with the offset, decimals and unit designator
    // whose scale lies within 1e-10 of the scale; 0 when none.
    std::int32_t FindValuePresentation(std::int64_t offset, double scale, std::uint8_t numberOfDecimals,
                                       const std::string& unitDesignator);
    // Exactly one product group (type 1) named as the crop type.
    bool ProductGroupExists(const CropTypeElement* cropType);
    // Exactly one product named as the variety in the group of that id.
    bool ProductExists(const CropVarietyElement* variety, ElementRef productGroup);
    bool HasDeviceProcessData(const std::int32_t& deviceId);

    // --- Elements made on the display ---
    // Each takes the kind's next (negative) id, which is never given back,
    // and answers it; 0 when the row was not stored. Those without an
    // immediate flag run at once and save the id counters.
    std::int32_t NewTask(const std::string& designator, std::int32_t customerId, std::int32_t farmId,
                         std::int32_t partfieldId);
    std::int32_t NewWorker(const std::string& lastName);
    std::int32_t NewProductGroup(const std::string& designator, std::int32_t productType);
    // Group 0 stores no group reference.
    std::int32_t NewProduct(const std::string& designator, std::int32_t productGroupId);
    // An empty unit designator is left unset.
    std::int32_t NewValuePresentation(std::int64_t offset, double scale, std::uint8_t numberOfDecimals,
                                      const std::string& unitDesignator);
    // With a stamp starting now when the comment was stored.
    void NewCommentAllocation(const std::string& text, std::int32_t taskId);
    std::int32_t NewDeviceObjectReference(std::int32_t deviceElementId, std::int32_t deviceObjectId,
                                          bool immediate = true);
    std::int32_t NewTime(std::int32_t taskId, const DateTime& start, std::int32_t type);
    std::int32_t NewEffectiveTime(std::int32_t taskId, const DateTime& start);
    // Only builds the INSERT into dst (and dst's id into out); the counters
    // are saved when persist is set.
    void BuildNewDataLogValue(std::int32_t timeId, std::int32_t deviceElementId, std::uint64_t ddi, std::int32_t value,
                              bool persist, TaskDataStatement* dst, ElementRef& out);
    std::int32_t NewDataLogValue(std::int32_t timeId, std::int32_t deviceElementId, std::uint64_t ddi,
                                 std::int32_t value, bool persist);
    // An effective stamp (type 4) under the allocation.
    void NewAllocationStamp(std::int32_t parentType, std::int32_t parentId);
    void NewAllocationStampAt(std::int32_t parentType, std::int32_t parentId, const DateTime& start, bool immediate);
    void NewWorkerAllocation(std::int32_t taskId, std::int32_t workerId);
    // Amount DDI 0 leaves it unset.
    void NewProductAllocation(std::int32_t productId, std::uint32_t amountValue, std::int32_t valuePresentationId,
                              std::int32_t taskId, const DateTime& start, std::uint64_t amountDDI);
    // False when the device is unknown or has no working set NAME, or the
    // allocation was not stored.
    bool NewDeviceAllocation(std::int32_t deviceId, std::int32_t taskId, const DateTime& start, bool immediate);
    // Kind 0 a machine, 1 an implement.
    std::int32_t NewDevice(const std::string& name, std::int32_t kind, std::uint8_t structureLabel, bool immediate);
    std::int32_t NewDeviceElement(const std::string& designator, std::int32_t deviceId, bool immediate);
    std::int32_t NewDeviceProcessData(std::int32_t deviceId, std::uint32_t ddi, std::uint16_t objectId,
                                      std::int32_t property, std::uint8_t triggerMethods, bool immediate);

    // --- The ISO documentation's task, times and product allocations ---
    // All run at once. A task of the designator whose references are the
    // wanted ones, or less specific: (0, farm, partfield), (0, 0, partfield)
    // or (0, 0, 0). needsUpdate tells that the task found lacks a reference
    // that was wanted. 0 when none.
    std::int32_t FindMatchingTask(const std::string& designator, const std::int32_t& customerId,
                                  const std::int32_t& farmId, const std::int32_t& partfieldId, bool& needsUpdate);
    // All three references with their types, an id of 0 too.
    void SetTaskReferences(std::int32_t taskId, std::int32_t customerId, std::int32_t farmId, std::int32_t partfieldId);
    // Each does nothing for a reference id of 0.
    void SetTaskCustomer(std::int32_t customerId, std::int32_t taskId);
    void SetTaskFarm(std::int32_t taskId, std::int32_t farmId);
    void SetTaskPartfield(std::int32_t taskId, std::int32_t partfieldId);
    void SetTaskStatus(std::int32_t taskId, std::int32_t status);
    // The task's one time of type 2, made on the first call; later calls
    // leave its start.
    void EnsurePreliminaryTime(const std::int32_t& taskId, const DateTime& start);
    void SetPreliminaryTimeStop(const std::int32_t& taskId, const DateTime& stop);
    std::unique_ptr<TimeElement> GetPreliminaryTimeElement(const std::int32_t& taskId);
    // The task's effective time (type 4) that started last.
    std::int32_t GetLatestEffectiveTimeId(const std::int32_t& taskId);
    std::unique_ptr<TimeElement> GetLatestEffectiveTimeElement(const std::int32_t& taskId);
    void SetTimeStop(const std::int32_t& timeId, const DateTime& stop);
    // Only a time made on the display (a negative id).
    void DeleteTimeElement(const std::int32_t& timeId);
    // The allocation whose stamp started last; {0, 0} when none.
    TaskDataProductAllocation GetLatestProductAllocation(const std::int32_t& taskId);

    // --- Updates and deletes ---
    // The stop of the device allocation's stamps, at once or queued.
    void SetDeviceAllocationStop(std::int32_t deviceAllocationId, const DateTime& stop, bool immediate);
    // The stop of every device allocation stamp that started at start.
    void SetDeviceAllocationStopByStart(const DateTime& start, const DateTime& stop, bool immediate);
    // Queued. The first four remove only elements made on the display
    // (negative ids); references to what is deleted become 0, 0.
    void DeleteTask(std::int32_t id);
    void DeleteWorker(std::int32_t id);
    void DeleteProduct(std::int32_t id);
    void DeleteCropVariety(std::int32_t id);
    void DeleteCustomer(std::int32_t id);
    void DeleteFarm(std::int32_t id);
    void DeletePartfield(std::int32_t id);
    void DeleteWorkerAllocationsOfWorker(std::int32_t workerId);
    void DeleteProductAllocationsOfProduct(std::int32_t productId);
    void ClearProductReferences(std::int32_t productId);
    void ClearCropTypeReferences(std::int32_t cropTypeId);
    void ClearVarietyReferences(std::int32_t varietyId);
    // The worker of the task's worker allocation whose stamp started last;
    // 0 when none.
    std::int32_t GetLatestWorkerOfTask(std::int32_t taskId);

    // --- Element sets ---
    // Every row of the table, or those whose column equals the value; an
    // empty list when the database is closed or the query fails. A row whose
    // element cannot be made is reported and left out.
    TaskDataElementList<TaskElement> GetAllTaskElements();
    TaskDataElementList<CropTypeElement> GetAllCropTypeElements();
    TaskDataElementList<WorkerElement> GetAllWorkerElements();
    TaskDataElementList<ProductElement> GetAllProductElements();
    TaskDataElementList<ProductGroupElement> GetAllProductGroupElements();
    TaskDataElementList<ValuePresentationElement> GetAllValuePresentationElements();
    TaskDataElementList<CustomerElement> GetAllCustomerElements();
    TaskDataElementList<FarmElement> GetAllFarmElements();
    TaskDataElementList<PartfieldElement> GetAllPartfieldElements();
    TaskDataElementList<DeviceElement> GetAllDeviceElements();
    TaskDataElementList<CodedCommentElement> GetAllCodedCommentElements();
    TaskDataElementList<CommentAllocationElement> GetAllCommentAllocationElements();
    TaskDataElementList<ConnectionElement> GetAllConnectionElements();
    TaskDataElementList<DataLogTriggerElement> GetAllDataLogTriggerElements();
    TaskDataElementList<DataLogValueElement> GetAllDataLogValueElements();
    TaskDataElementList<DeviceAllocationElement> GetAllDeviceAllocationElements();
    TaskDataElementList<OperationTechniqueReferenceElement> GetAllOperationTechniqueReferenceElements();
    TaskDataElementList<OperTechPracticeElement> GetAllOperTechPracticeElements();
    TaskDataElementList<ProcessDataVariableElement> GetAllProcessDataVariableElements();
    TaskDataElementList<ProductAllocationElement> GetAllProductAllocationElements();
    TaskDataElementList<WorkerAllocationElement> GetAllWorkerAllocationElements();
    TaskDataElementList<CropTypeElement> GetCropTypeElementsByDesignator(const std::string& designator);
    TaskDataElementList<ProductElement> GetProductElementsByProductGroup(std::int32_t productGroupId);
    TaskDataElementList<ProductElement> GetProductElementsByDesignator(const std::string& designator);
    TaskDataElementList<CropVarietyElement> GetCropVarietyElementsByParent(std::int32_t cropTypeId);
    TaskDataElementList<FarmElement> GetFarmElementsByCustomer(std::int32_t customerId);
    TaskDataElementList<PartfieldElement> GetPartfieldElementsByFarm(std::int32_t farmId);
    // Devices of either serial number, each once.
    TaskDataElementList<DeviceElement> GetDeviceElementsBySerialNumber(const std::string& serialNumber1,
                                                                       const std::string& serialNumber2);
    TaskDataElementList<DeviceElementElement> GetDeviceElementElementsByParent(std::int32_t deviceId);
    TaskDataElementList<DeviceObjectReferenceElement> GetDeviceObjectReferenceElementsByParent(
        std::int32_t deviceElementId);
    // Only the object's process data logged as totals (a trigger of 16 or
    // more), DDI 0xDFFF left out.
    TaskDataElementList<DeviceProcessDataElement> GetTotalsProcessDataOfObject(std::int32_t deviceId,
                                                                               std::int32_t objectId);
    TaskDataElementList<TaskElement> GetTaskElementsByDesignator(const std::string& designator);
    TaskDataElementList<DeviceAllocationElement> GetDeviceAllocationElementsByParent(std::int32_t taskId);
    TaskDataElementList<CommentAllocationElement> GetCommentAllocationElementsByParent(std::int32_t taskId);
    TaskDataElementList<ProcessDataVariableElement> GetProcessDataVariableElementsByProduct(std::int32_t productId);
    TaskDataElementList<TimeElement> GetTimeElementsByParent(std::int32_t taskId);
    TaskDataElementList<WorkerAllocationElement> GetWorkerAllocationElementsByWorker(std::int32_t workerId);
    TaskDataElementList<WorkerAllocationElement> GetWorkerAllocationElementsByParent(std::int32_t taskId);
    TaskDataElementList<ProductAllocationElement> GetProductAllocationElementsByProduct(std::int32_t productId);
    TaskDataElementList<ProductAllocationElement> GetProductAllocationElementsByParent(std::int32_t taskId);
    TaskDataElementList<DeviceProcessDataElement> GetDeviceProcessDataOfDDI(std::int32_t deviceId, std::uint64_t ddi);
    TaskDataElementList<DataLogValueElement> GetDataLogValueElementsByParent(std::int32_t timeId);
    // One query for the rows under any of the parents (or, for the device
    // elements, of any of the ids), in no particular order; none for an
    // empty list. The logged values come without their PGN and its bits.
    TaskDataElementList<DataLogValueElement> GetDataLogValueElementsByParents(const std::vector<std::int32_t>& timeIds);
    TaskDataElementList<DeviceElementElement> GetDeviceElementElementsByIds(const std::vector<std::int32_t>& ids);
    TaskDataElementList<DeviceObjectReferenceElement> GetDeviceObjectReferenceElementsByParents(
        const std::vector<std::int32_t>& deviceElementIds);
    TaskDataElementList<DeviceProcessDataElement> GetDeviceProcessDataElementsByParents(
        const std::vector<std::int32_t>& deviceIds);
    TaskDataElementList<DeviceValuePresentationElement> GetDeviceValuePresentationElementsByParents(
        const std::vector<std::int32_t>& deviceIds);
    // Products no product allocation names.
    TaskDataElementList<ProductElement> GetUnallocatedProductElements();
    // Groups none of whose products a product allocation names, each once.
    TaskDataElementList<ProductGroupElement> GetUnallocatedProductGroupElements();
    // One entry per pair of total process data and device element of the
    // device that references its object.
    std::vector<DeviceTotalEntry> GetDeviceTotals(std::int32_t deviceId);
    // One entry per stamp of the task's device allocations, latest first.
    std::vector<DeviceAllocationTimeEntry> GetDeviceAllocationTimes(std::int32_t taskId);
    // Element numbers of the device's elements that reference the object.
    std::vector<std::uint16_t> GetElementNumbersOfObject(std::int32_t deviceId, std::int32_t objectId);
    // The first object id stays for a DDI that occurs twice.
    DeviceProcessDataMap GetDeviceProcessDataMap(std::int32_t deviceId);

    // Queued; only a group made on the display (a negative id) is deleted,
    // with its products and the crop types of its name made on the display,
    // and their varieties.
    void DeleteProductGroup(std::int32_t productGroupId);
    void DeleteCropTypesOfProductGroup(std::int32_t productGroupId);

    // The customer, farm or partfield of a client, farm or field the
    // operator has just made, stored at once and mapped to its ERID; its id,
    // or 0 (nothing mapped) when it was not stored. A reference to the
    // built-in client or farm is left unset; one to a client or farm without
    // an element is stored with id 0.
    std::int32_t NewCustomerForClient(const std::string& name, const BDC_ERID& client);
    std::int32_t NewFarmForFarm(const std::string& name, const BDC_ERID& farm, const BDC_ERID& client);
    std::int32_t NewPartfieldForField(const std::string& name, std::uint32_t area, const BDC_ERID& field,
                                      const BDC_ERID& client, const BDC_ERID& farm);
    void SetCustomerIdForErid(const BDC_ERID& client, std::int32_t id);
    void SetFarmIdForErid(const BDC_ERID& farm, std::int32_t id);
    void SetPartfieldIdForErid(const BDC_ERID& field, std::int32_t id);

    // The ids an import has seen, per kind: true for one seen before since
    // the last clear, else it is noted.
    bool IsDuplicateElementId(std::int32_t type, std::int32_t idValue);
    void ClearSeenElementIds();

    // --- Data log value totals, kept in memory while documenting ---
    void SetCachedDataLogValue(std::int32_t dataLogValueId, std::int32_t value);
    // Read from the database on the first use (0 for a value not stored).
    std::int32_t GetCachedDataLogValue(std::int32_t dataLogValueId);
    // The same total for a reader that does not document: nothing is added
    // to the cache, so no later flush writes what was only read.
    std::int32_t PeekDataLogValue(std::int32_t dataLogValueId);
    // Writes every cached value in one batch; the cache is emptied only
    // when that batch was committed, so no total is lost to a closed or
    // failing database. The commit's status.
    std::uint32_t FlushDataLogValueCache();

private:
    TaskDataDatabase* m_database = nullptr;
    bool m_holdsLock = false;
};
