// The report records of a season: 300 tasks of 40 effective intervals each,
// every interval logging the running values of all 12 total kinds, read
// with the task list as the documentation task reads them for its reports,
// beside its floor in the same binary: one hand-written SQL aggregate of the
// same logged values (each task's latest value of each DDI). Both sum what
// they found, and the sums must agree.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "DebugHistory/DebugHistory.hpp"
#include "FileSystem/FSPaths.hpp"
#include "ISOTaskData/TaskDataDatabaseAccessor.hpp"
#include "ISOTaskData/TaskDataSchema.hpp"
#include "ISOTaskData/TaskElement.hpp"
#include "Reporting/ReportingDBAccess.hpp"
#include "Reporting/Reporting.hpp"
#include "TestSupport/TaskDataXml.hpp"

namespace {

const int kTasks = std::getenv("REPORT_BENCH_TASKS") != nullptr ? std::atoi(std::getenv("REPORT_BENCH_TASKS")) : 300;
constexpr int kIntervals = 40;
constexpr const char* kTotalDDIs[12] = {"0050", "0051", "0052", "0059", "005A", "005B",
                                        "0074", "0075", "0076", "0077", "0078", "0094"};

std::string Season()
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ISO11783_TaskData VersionMajor=\"2\" "
                      "VersionMinor=\"0\" ManagementSoftwareManufacturer=\"Farm Office\" "
                      "ManagementSoftwareVersion=\"1.0\" DataTransferOrigin=\"1\">"
                      "<DVC A=\"DVC1\" B=\"Sprayer\" D=\"A00C840000000000\" F=\"01\" G=\"02\">"
                      "<DET A=\"DET1\" B=\"1\" C=\"1\" D=\"Boom\" E=\"0\" F=\"0\">";
    for (int k = 0; k < 12; ++k)
        xml += "<DOR A=\"" + std::to_string(10 + k) + "\"/>";
    xml += "</DET>";
    for (int k = 0; k < 12; ++k) {
        xml += "<DPD A=\"" + std::to_string(10 + k) + "\" B=\"" + kTotalDDIs[k] + "\" C=\"1\" D=\"16\" F=\"" +
               std::to_string(30 + k) + "\"/>";
        xml += "<DVP A=\"" + std::to_string(30 + k) + "\" B=\"0\" C=\"0.001\" D=\"1\" E=\"u\"/>";
    }
    xml += "</DVC>";
    char stamp[64];
    for (int t = 0; t < kTasks; ++t) {
        xml += "<TSK A=\"TSK" + std::to_string(t) + "\" B=\"Task " + std::to_string(t) + "\" G=\"4\">";
        const int day = 1 + t % 28;
        const int month = 1 + t / 28 % 12;
        std::snprintf(stamp, sizeof stamp, "<TIM A=\"2024-%02d-%02dT06:00:00\" B=\"2024-%02d-%02dT20:00:00\" D=\"2\"/>",
                      month, day, month, day);
        xml += stamp;
        for (int i = 0; i < kIntervals; ++i) {
            std::snprintf(stamp, sizeof stamp, "<TIM A=\"2024-%02d-%02dT%02d:%02d:00\" B=\"2024-%02d-%02dT%02d:%02d:10\" D=\"4\">",
                          month, day, 6 + i / 4, i % 4 * 15, month, day, 6 + i / 4, i % 4 * 15);
            xml += stamp;
            for (int k = 0; k < 12; ++k)
                xml += std::string("<DLV A=\"") + kTotalDDIs[k] + "\" B=\"" + std::to_string((i + 1) * (k + 1) + t) +
                       "\" C=\"DET1\"/>";
            xml += "</TIM>";
        }
        xml += "</TSK>";
    }
    return xml + "</ISO11783_TaskData>";
}

struct Rig {
    std::string root;

    Rig()
    {
        char folder[] = "/tmp/report_benchXXXXXX";
        root = ::mkdtemp(folder);
        DebugHistoryInit();
        FSSetDataRoot(root);
        TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
        accessor.Open();
        CreateTaskDataTables(accessor);
        accessor.ResetElementIdCounters();
        accessor.EnsureElementIdCounters();
    }
    ~Rig()
    {
        {
            TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
            accessor.Close();
        }
        std::filesystem::remove_all(root);
    }
    void Import()
    {
        if (!testsupport::ImportTaskDataXml(Season()).parsed)
            std::abort();
    }
    std::string HostPath() const { return FSHostPath(TaskDataDatabase::GetInstance()->GetPath()); }
};

Rig& TheRig()
{
    static Rig* const rig = [] {
        auto* made = new Rig;
        made->Import();
        return made;
    }();
    return *rig;
}

double RecordsSum()
{
    Reporting reporting;
    ReportingDBAccess access;
    std::vector<std::unique_ptr<TaskElement>> tasks;
    reporting.GetAllReports(tasks);
    double sum = 0.0;
    for (const auto& task : tasks) {
        task->LoadChildren();
        TaskReportData record;
        if (access.GetDBAllTaskAttributes(task.get(), record, nullptr) != 0)
            std::abort();
        for (const TotalValue& value : record.overallTotals.totals)
            sum += value.value;
    }
    return sum;
}

double FloorSum(sqlite3* db)
{
    static constexpr const char* kLatestOfEachDDI =
        "SELECT SUM(latest) FROM (SELECT MAX(CAST(d.Value AS INTEGER)) AS latest FROM TASKDATA_DLV_ELEMENT_TABLE d "
        "JOIN TASKDATA_TIM_ELEMENT_TABLE t ON d.ParentIdValue = t.ElementIdValue AND t.Type = 4 "
        "GROUP BY t.ParentIdValue, d.ProcessDataDDI);";
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db, kLatestOfEachDDI, -1, &select, nullptr);
    double sum = 0.0;
    if (sqlite3_step(select) == SQLITE_ROW)
        sum = sqlite3_column_double(select, 0);
    sqlite3_finalize(select);
    return sum;
}

void BM_ReportRecordsOfASeason(benchmark::State& state)
{
    TheRig();
    double sum = 0.0;
    for (auto _ : state)
        benchmark::DoNotOptimize(sum = RecordsSum());
    sqlite3* db = nullptr;
    sqlite3_open(TheRig().HostPath().c_str(), &db);
    const double floor = FloorSum(db);
    sqlite3_close(db);
    if (sum != floor) {
        std::fprintf(stderr, "records %.0f, aggregate %.0f\n", sum, floor);
        state.SkipWithError("the records' totals differ from the SQL aggregate");
        return;
    }
    state.counters["tasks"] = kTasks;
    state.counters["totals_sum"] = sum;
}

void BM_Floor_SqlAggregateOfTheSameValues(benchmark::State& state)
{
    sqlite3* db = nullptr;
    sqlite3_open(TheRig().HostPath().c_str(), &db);
    double sum = 0.0;
    for (auto _ : state)
        benchmark::DoNotOptimize(sum = FloorSum(db));
    sqlite3_close(db);
    state.counters["totals_sum"] = sum;
}

}  // namespace

BENCHMARK(BM_ReportRecordsOfASeason)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Floor_SqlAggregateOfTheSameValues)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_MAIN();
