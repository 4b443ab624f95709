#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ISOTaskData/BaseDataElement.hpp"
#include "NRVUtilities/DateTime.hpp"
#include "Reporting/ReportTaskData.hpp"

class BDC_SetupRoot;
class DataLogValueElement;
class DeviceElementElement;
class DeviceObjectReferenceElement;
class DeviceProcessDataElement;
class ProductAllocationElement;
struct ReportTotalsSources;
class TaskElement;

// Collects what a report shows of one task from the task data database into
// its report record. Every read takes the database lock for its own query
// only; nothing is written.
class ReportingDBAccess {
public:
    // Results of every collection step.
    static constexpr int kOk = 0;
    static constexpr int kFailed = 1;
    // The task has no single time of type 2: it is not reported.
    static constexpr int kNotReportable = 2;

    ReportingDBAccess() = default;
    virtual ~ReportingDBAccess() = default;

    int GetDBAllTasks(std::vector<std::unique_ptr<TaskElement>>& tasks);
    // The task's child lists must be loaded; the record is a new one.
    int GetDBAllTaskAttributes(const TaskElement* task, TaskReportData& record, BDC_SetupRoot* setupRoot);

    int GetDBTaskAttributes(const TaskElement& task, TaskReportData& record);
    int GetDBTaskTimeAttributes(const TaskElement& task, TaskReportData& record);
    int GetDBTaskClientAttributes(const TaskElement& task, TaskReportData& record);
    int GetDBTaskFarmAttributes(const TaskElement& task, TaskReportData& record);
    int GetDBTaskFieldAttributes(const TaskElement& task, TaskReportData& record);
    int GetDBTaskIDAttribute(const TaskElement& task, TaskReportData& record);
    int GetTaskOperatorAttributes(const TaskElement& task, TaskReportData& record);
    int GetTaskEquipmentAttributes(const TaskElement& task, TaskReportData& record, BDC_SetupRoot* setupRoot);
    int GetTaskCommentAttributes(const TaskElement& task, TaskReportData& record);
    int GetTaskTotalsAttributes(const TaskElement& task, TaskReportData& record);

    // The name of the setup data's implement type for the NAME's device
    // class; empty without a root or such a type.
    static std::string GetImplementTypeNameFromNAME(std::uint64_t name, BDC_SetupRoot* setupRoot);

    // The allocation in force at start (stamped last before it, or never
    // stamped), unless one is stamped at start itself, then those of the
    // same product whose stamp starts at or after start and (when there is
    // a stop) before it. The allocations' stamps are loaded.
    static void SelectProductAllocations(std::vector<const ProductAllocationElement*>& selected,
                                         const std::vector<ProductAllocationElement*>& allocations,
                                         const DateTime& start, const OptionalValue<DateTime>& stop);
    // Ascending by start; among equal starts the one added last first.
    static void AddIntervalGroup(TaskReportData& record, const DateTime& intervalStart, const TotalsGroup& group);
    static void BuildProductTotals(TaskReportData& record);
    static void BuildOverallTotals(TaskReportData& record);

private:
    int AddTaskTotals(const std::vector<const DataLogValueElement*>& values,
                      const std::vector<const ProductAllocationElement*>& allocations, TaskReportData& record,
                      const DateTime& intervalStart, ReportTotalsSources& sources);
    int AddTaskTotals(const DeviceElementElement* deviceElement, OptionalValue<std::uint64_t> ddi,
                      OptionalValue<std::int32_t> value, TotalsGroup& group, const ReportTotalsSources& sources);
    int AddTaskTotals(const std::vector<const DeviceObjectReferenceElement*>& references, ElementRef device,
                      OptionalValue<std::uint64_t> ddi, OptionalValue<std::int32_t> value, TotalsGroup& group,
                      const ReportTotalsSources& sources);
    int AddTaskTotals(const DeviceProcessDataElement* processData, std::int32_t deviceId,
                      OptionalValue<std::int32_t> value, TotalsGroup& group, const ReportTotalsSources& sources);
    int GetTaskProductAttributes(const ProductAllocationElement* allocation, TotalsGroup& group,
                                 ReportTotalsSources& sources);
};
