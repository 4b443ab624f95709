#include "CormiraKX3UIApp/Coordinators/KXTaskDataAccess.hpp"

#include <atomic>
#include <memory>

#include "ISOTaskData/TaskDataDatabase.hpp"
#include "ISOTaskData/TaskDataDatabaseAccessor.hpp"
#include "ISOTaskData/TaskDataEridMaps.hpp"
#include "ISOTaskData/TaskElement.hpp"
#include "ISOTaskData/WorkerElement.hpp"

namespace {

class Unavailable final : public KXTaskDataAccess {
public:
    bool NewCustomer(const std::string&, const BDC_ERID&) override { return false; }
    bool NewFarm(const std::string&, const BDC_ERID&, const BDC_ERID&) override { return false; }
    bool NewPartfield(const std::string&, std::uint32_t, const BDC_ERID&, const BDC_ERID&, const BDC_ERID&) override
    {
        return false;
    }
    bool GetTaskReferences(std::uint32_t, TaskReferences&) override { return false; }
    bool GetTaskDesignator(std::int32_t, std::string&) override { return false; }
};

// Each call is one accessor: the database's lock is held only for that call,
// never together with the setup root's.
class OverTheDatabase final : public KXTaskDataAccess {
public:
    bool NewCustomer(const std::string& name, const BDC_ERID& client) override
    {
        TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
        return accessor.NewCustomerForClient(name, client) != 0;
    }
    bool NewFarm(const std::string& name, const BDC_ERID& farm, const BDC_ERID& client) override
    {
        TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
        return accessor.NewFarmForFarm(name, farm, client) != 0;
    }
    bool NewPartfield(const std::string& name, std::uint32_t area, const BDC_ERID& field, const BDC_ERID& client,
                      const BDC_ERID& farm) override
    {
        TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
        return accessor.NewPartfieldForField(name, area, field, client, farm) != 0;
    }
    bool GetTaskDesignator(std::int32_t taskId, std::string& designator) override
    {
        std::unique_ptr<TaskElement> task;
        {
            TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
            task = accessor.GetTaskElement(taskId);
        }
        if (task == nullptr || !task->GetDesignator().isSet)
            return false;
        designator = task->GetDesignator().value;
        return true;
    }
    bool GetWorkers(std::vector<Worker>& workers) override
    {
        TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
        if (!accessor.IsDatabaseOpen())
            return false;
        for (const auto& element : accessor.GetAllWorkerElements()) {
            const auto lastName = element->GetLastName();
            if (lastName.isSet)
                workers.push_back({lastName.value, element->GetElementId().id});
        }
        return true;
    }
    std::int32_t NewWorker(const std::string& lastName) override
    {
        TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
        return accessor.IsDatabaseOpen() ? accessor.NewWorker(lastName) : 0;
    }
    bool GetTaskReferences(std::uint32_t taskHandle, TaskReferences& references) override
    {
        std::unique_ptr<TaskElement> task;
        {
            TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
            // The handle is the task's element id as the documentation
            // page's list carries it (display-made tasks are negative).
            task = accessor.GetTaskElement(static_cast<std::int32_t>(taskHandle));
        }
        if (task == nullptr)
            return false;
        // A reference the task lacks, or to an element no setup entity is
        // mapped to, stays undefined.
        references = TaskReferences();
        if (task->GetCustomerIdRef().IsSet())
            references.client = FindCustomerErid(task->GetCustomerIdRef().id);
        if (task->GetFarmIdRef().IsSet())
            references.farm = FindFarmErid(task->GetFarmIdRef().id);
        if (task->GetPartfieldIdRef().IsSet())
            references.field = FindFieldErid(task->GetPartfieldIdRef().id);
        return true;
    }
};

Unavailable g_unavailable;
OverTheDatabase g_database;
std::atomic<KXTaskDataAccess*> g_access{&g_unavailable};

}  // namespace

KXTaskDataAccess& KXTaskDataAccess::Get() { return *g_access.load(); }
void KXTaskDataAccess::Install(KXTaskDataAccess* access) { g_access = access != nullptr ? access : &g_unavailable; }
KXTaskDataAccess& KXTaskDataAccess::Database() { return g_database; }
