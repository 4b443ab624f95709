#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ISOTaskData/CommentAllocationElement.hpp"
#include "ISOTaskData/ConnectionElement.hpp"
#include "ISOTaskData/DataLogTriggerElement.hpp"
#include "ISOTaskData/DesignatedElement.hpp"
#include "ISOTaskData/DeviceAllocationElement.hpp"
#include "ISOTaskData/GridElement.hpp"
#include "ISOTaskData/OperTechPracticeElement.hpp"
#include "ISOTaskData/ProductAllocationElement.hpp"
#include "ISOTaskData/TimeElement.hpp"
#include "ISOTaskData/TimeLogElement.hpp"
#include "ISOTaskData/TreatmentZoneElement.hpp"
#include "ISOTaskData/WorkerAllocationElement.hpp"

// A task (TSK) under the root: what was done (or is to be done) where and for
// whom, with everything recorded while doing it standing under it.
class TaskElement : public TableElement<TaskElement> {
public:
    static constexpr std::int32_t kType = TASKDATA_TSK_ELEMENT_TYPE;
    static constexpr char kCode[] = "TSK";
    static constexpr const char* kTable = TASKDATA_TSK_ELEMENT_TABLE;
    // The status of a task nobody gave one, no status of any version; it is
    // never written. "Template" (5) and "cancelled" (6) exist from version 4
    // on, and a file of an older version giving either is refused.
    static constexpr std::int32_t kStatusNotSet = 0;

    TaskElement() = default;

    static ElementAttributeTable<TaskElement> Attributes();

    // A task without a designator of its own is named by its XML id, so that
    // every list that shows tasks has a name to show.
    bool ReadXMLAttributes(const XMLPatternNode* node);
    void ValidateMore(bool& ok);

    void SetDesignator(const std::string& value) { Set(m_designator, value); }
    OptionalValue<std::string> GetDesignator() const { return m_designator; }
    void SetCustomerIdRef(std::int32_t type, std::int32_t idValue) { m_customerIdRef = {type, idValue}; }
    ElementRef GetCustomerIdRef() const { return m_customerIdRef; }
    void SetFarmIdRef(std::int32_t type, std::int32_t idValue) { m_farmIdRef = {type, idValue}; }
    ElementRef GetFarmIdRef() const { return m_farmIdRef; }
    void SetPartfieldIdRef(std::int32_t type, std::int32_t idValue) { m_partfieldIdRef = {type, idValue}; }
    ElementRef GetPartfieldIdRef() const { return m_partfieldIdRef; }
    void SetResponsibleWorkerIdRef(std::int32_t type, std::int32_t idValue) { m_responsibleWorkerIdRef = {type, idValue}; }
    ElementRef GetResponsibleWorkerIdRef() const { return m_responsibleWorkerIdRef; }
    void SetStatus(std::int32_t status) { m_status = status; }
    std::int32_t GetStatus() const { return m_status; }
    void SetDefaultTreatmentZoneCode(std::uint8_t code) { m_defaultTreatmentZoneCode = {code, true}; }
    OptionalValue<std::uint8_t> GetDefaultTreatmentZoneCode() const { return m_defaultTreatmentZoneCode; }
    void SetPositionLostTreatmentZoneCode(std::uint8_t code) { m_positionLostTreatmentZoneCode = {code, true}; }
    OptionalValue<std::uint8_t> GetPositionLostTreatmentZoneCode() const { return m_positionLostTreatmentZoneCode; }
    void SetOutOfFieldTreatmentZoneCode(std::uint8_t code) { m_outOfFieldTreatmentZoneCode = {code, true}; }
    OptionalValue<std::uint8_t> GetOutOfFieldTreatmentZoneCode() const { return m_outOfFieldTreatmentZoneCode; }

    // The children stay the task's, until its next load.
    std::vector<TreatmentZoneElement*> GetTreatmentZones() const { return m_treatmentZones.Get(); }
    std::vector<TimeElement*> GetTimes() const { return m_times.Get(); }
    std::vector<OperTechPracticeElement*> GetOperTechPractices() const { return m_operTechPractices.Get(); }
    std::vector<WorkerAllocationElement*> GetWorkerAllocations() const { return m_workerAllocations.Get(); }
    std::vector<DeviceAllocationElement*> GetDeviceAllocations() const { return m_deviceAllocations.Get(); }
    std::vector<ConnectionElement*> GetConnections() const { return m_connections.Get(); }
    std::vector<ProductAllocationElement*> GetProductAllocations() const { return m_productAllocations.Get(); }
    std::vector<DataLogTriggerElement*> GetDataLogTriggers() const { return m_dataLogTriggers.Get(); }
    std::vector<CommentAllocationElement*> GetCommentAllocations() const { return m_commentAllocations.Get(); }
    std::vector<TimeLogElement*> GetTimeLogs() const { return m_timeLogs.Get(); }
    std::vector<GridElement*> GetGrids() const { return m_grids.Get(); }

    void AddTreatmentZone(std::unique_ptr<TreatmentZoneElement> zone) { m_treatmentZones.Add(std::move(zone)); }
    void AddTime(std::unique_ptr<TimeElement> time) { m_times.Add(std::move(time)); }
    void AddOperTechPractice(std::unique_ptr<OperTechPracticeElement> practice)
    {
        m_operTechPractices.Add(std::move(practice));
    }
    void AddWorkerAllocation(std::unique_ptr<WorkerAllocationElement> allocation)
    {
        m_workerAllocations.Add(std::move(allocation));
    }
    void AddDeviceAllocation(std::unique_ptr<DeviceAllocationElement> allocation)
    {
        m_deviceAllocations.Add(std::move(allocation));
    }
    void AddConnection(std::unique_ptr<ConnectionElement> connection) { m_connections.Add(std::move(connection)); }
    void AddProductAllocation(std::unique_ptr<ProductAllocationElement> allocation)
    {
        m_productAllocations.Add(std::move(allocation));
    }
    void AddDataLogTrigger(std::unique_ptr<DataLogTriggerElement> trigger) { m_dataLogTriggers.Add(std::move(trigger)); }
    void AddCommentAllocation(std::unique_ptr<CommentAllocationElement> allocation)
    {
        m_commentAllocations.Add(std::move(allocation));
    }
    void AddTimeLog(std::unique_ptr<TimeLogElement> timeLog) { m_timeLogs.Add(std::move(timeLog)); }
    void AddGrid(std::unique_ptr<GridElement> grid) { m_grids.Add(std::move(grid)); }

    void LoadOwnedChildren();
    void WriteOwnedChildren(QBXMLWRTRElement& element) const;

private:
    OptionalValue<std::string> m_designator;
    ElementRef m_customerIdRef;
    ElementRef m_farmIdRef;
    ElementRef m_partfieldIdRef;
    ElementRef m_responsibleWorkerIdRef;
    std::int32_t m_status = kStatusNotSet;
    OptionalValue<std::uint8_t> m_defaultTreatmentZoneCode;
    OptionalValue<std::uint8_t> m_positionLostTreatmentZoneCode;
    OptionalValue<std::uint8_t> m_outOfFieldTreatmentZoneCode;
    OwnedChildren<TreatmentZoneElement> m_treatmentZones;
    OwnedChildren<TimeElement> m_times;
    OwnedChildren<OperTechPracticeElement> m_operTechPractices;
    OwnedChildren<WorkerAllocationElement> m_workerAllocations;
    OwnedChildren<DeviceAllocationElement> m_deviceAllocations;
    OwnedChildren<ConnectionElement> m_connections;
    OwnedChildren<ProductAllocationElement> m_productAllocations;
    OwnedChildren<DataLogTriggerElement> m_dataLogTriggers;
    OwnedChildren<CommentAllocationElement> m_commentAllocations;
    OwnedChildren<TimeLogElement> m_timeLogs;
    OwnedChildren<GridElement> m_grids;
};
