// The report records of a season: 300 tasks of 40 effective intervals each,
// every interval logging the running values of all 12 total kinds, read
// with the task list as the documentation task reads them for its reports,
// beside its floor in the same binary: one hand-written SQL aggregate of the
// same logged values (each task's latest value of each DDI). Both sum what
// they found, and the sums must agree.
//
// Then the report files of that season, CSV and PDF, through GenerateReport
// (records and both back ends) and through the back ends alone, beside
// their peer: the same rows of the same records written with plain stdio
// and plain libharu calls (one font, 43 rows a page, no header, fitting or
// code-page conversion). Both count the pages they made, and the counts
// must agree.

#include <benchmark/benchmark.h>
#include <hpdf.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "DebugHistory/DebugHistory.hpp"
#include "FileSystem/FSFiles.hpp"
#include "FileSystem/FSPaths.hpp"
#include "ISOTaskData/TaskDataDatabaseAccessor.hpp"
#include "ISOTaskData/TaskDataSchema.hpp"
#include "ISOTaskData/TaskElement.hpp"
#include "Reporting/ReportingDBAccess.hpp"
#include "Reporting/Reporting.hpp"
#include "Reporting/ReportTextSource.hpp"
#include "UnitSystem/UnitSystemManager.hpp"
#include "RepresentationSystem/RepresentationManager.hpp"
#include "TestSupport/TaskDataXml.hpp"
#include "BuildPaths.hpp"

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
        FSSetVersionNumbers(2, 13, 1023);
        FSBuildVersionFolderName();
        if (!FSInstallContentAndGenerated(NRV_CONTENT_DIR, NRV_GENERATED_CONTENT_DIR) || UnitSystemStartup() != 0 ||
            RepresentationManagerCreate() != 0)
            std::abort();
        UnitSystemManager::GetManager()->_currentUnitOfMeasureSystem = "umsMetric";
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

// Made on first use and kept to the end of the run, when main removes it
// with its data root.
Rig* g_rig = nullptr;

Rig& TheRig()
{
    if (g_rig == nullptr) {
        g_rig = new Rig;
        g_rig->Import();
    }
    return *g_rig;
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
    double fastest = 1e300;
    for (auto _ : state) {
        const auto started = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(sum = RecordsSum());
        fastest = std::min(fastest, std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    }
    sqlite3* db = nullptr;
    sqlite3_open(TheRig().HostPath().c_str(), &db);
    // The floor's fastest of three, right after the records, so that the
    // ratio holds while the machine is busy.
    double floor = 0.0;
    double floorFastest = 1e300;
    for (int i = 0; i < 3; ++i) {
        const auto started = std::chrono::steady_clock::now();
        floor = FloorSum(db);
        floorFastest =
            std::min(floorFastest, std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    }
    sqlite3_close(db);
    state.counters["times_floor"] = fastest / floorFastest;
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

// Label texts as the user interface's table gives them: one map, built
// when the language changes, whose snapshot each report takes.
class Texts : public ReportTextSource {
public:
    Texts()
    {
        auto map = std::make_shared<Map>();
        for (std::uint16_t id = 2000; id < 8000; ++id)
            (*map)[id] = "Label " + std::to_string(id);
        m_map = std::move(map);
    }
    std::shared_ptr<const Map> Snapshot() const override { return m_map; }

private:
    std::shared_ptr<const Map> m_map;
};

std::string ReportFolderHost() { return FSHostPath(FSGetPath(FS_MEDIUM_APPS_FLASH, FS_PATH_MEDIA_ROOT, "Reporting", nullptr)); }

// Pages of the season's PDFs (43 rows a page), as a reader counts them.
std::size_t CountPages()
{
    std::size_t pages = 0;
    for (const auto& entry : std::filesystem::directory_iterator(ReportFolderHost())) {
        if (entry.path().extension() != ".pdf")
            continue;
        const std::string bytes = [&] {
            std::FILE* file = std::fopen(entry.path().c_str(), "rb");
            std::string read;
            char buffer[65536];
            std::size_t got = 0;
            while (file != nullptr && (got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
                read.append(buffer, got);
            if (file != nullptr)
                std::fclose(file);
            return read;
        }();
        for (std::size_t at = bytes.find("/Type /Page\n"); at != std::string::npos; at = bytes.find("/Type /Page\n", at + 1))
            ++pages;
    }
    return pages;
}

void ClearReports()
{
    std::filesystem::remove_all(ReportFolderHost());
    std::filesystem::create_directories(ReportFolderHost());
}

// The season's records, read once.
struct SeasonRecords {
    std::vector<TaskReportData> records;
    ReportTexts texts{nullptr, "en"};
};

const SeasonRecords& TheSeason()
{
    static const SeasonRecords* const season = [] {
        TheRig();
        auto* made = new SeasonRecords;
        static const std::shared_ptr<const ReportTextSource::Map> table = Texts().Snapshot();
        made->texts = ReportTexts(table.get(), "en");
        Reporting reporting;
        ReportingDBAccess access;
        std::vector<std::unique_ptr<TaskElement>> tasks;
        reporting.GetAllReports(tasks);
        for (const auto& task : tasks) {
            task->LoadChildren();
            TaskReportData record;
            if (access.GetDBAllTaskAttributes(task.get(), record, nullptr) != 0)
                std::abort();
            made->records.push_back(std::move(record));
        }
        return made;
    }();
    return *season;
}

class BackEnds : public Reporting {
public:
    using Reporting::WriteReport;
};

void BM_ReportFilesOfASeason_GenerateReport(benchmark::State& state)
{
    TheRig();
    Texts texts;
    std::size_t pages = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ClearReports();
        state.ResumeTiming();
        Reporting reporting;
        reporting.SetReportTextSource(&texts);
        std::vector<std::unique_ptr<TaskElement>> tasks;
        reporting.GetAllReports(tasks);
        for (const auto& task : tasks)
            reporting.GenerateReport(task.get(), nullptr);
        state.PauseTiming();
        pages = CountPages();
        state.ResumeTiming();
    }
    if (pages != static_cast<std::size_t>(kTasks))
        state.SkipWithError("not one page per task");
    state.counters["pages"] = static_cast<double>(pages);
}

void BM_ReportFilesOfASeason_BackEnds(benchmark::State& state)
{
    const SeasonRecords& season = TheSeason();
    BackEnds backEnds;
    std::size_t pages = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ClearReports();
        state.ResumeTiming();
        int n = 0;
        for (const TaskReportData& record : season.records)
            backEnds.WriteReport(record, season.texts,
                                 FSGetPath(FS_MEDIUM_APPS_FLASH, FS_PATH_MEDIA_ROOT, "Reporting", nullptr) + "\\TSK_" +
                                     std::to_string(n++));
        state.PauseTiming();
        pages = CountPages();
        state.ResumeTiming();
    }
    if (pages != static_cast<std::size_t>(kTasks))
        state.SkipWithError("not one page per task");
    state.counters["pages"] = static_cast<double>(pages);
}

// The rows the back ends write for a record, as plain name/value pairs.
std::vector<std::pair<std::string, std::string>> PlainRows(const TaskReportData& record, const ReportTexts& texts)
{
    std::vector<std::pair<std::string, std::string>> rows;
    const auto& t = texts.texts;
    rows.push_back({t[1], "2024/03/15"});
    rows.push_back({"", ""});
    rows.push_back({t[2], t[33]});
    rows.push_back({t[3], t[34]});
    rows.push_back({t[4], t[35]});
    rows.push_back({"", ""});
    rows.push_back({t[5], record.taskName});
    rows.push_back({"", ""});
    rows.push_back({t[6], "2024/03/15 06:00"});
    rows.push_back({t[7], "2024/03/15 20:00"});
    rows.push_back({"", ""});
    rows.push_back({t[19], ""});
    char value[64];
    for (const TotalValue& total : record.overallTotals.totals) {
        std::snprintf(value, sizeof value, "%.2f", total.value);
        rows.push_back({t[19 + total.kind], value});
    }
    return rows;
}

void BM_Peer_PlainLibharuRowsOfASeason(benchmark::State& state)
{
    const SeasonRecords& season = TheSeason();
    std::size_t pages = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ClearReports();
        state.ResumeTiming();
        int n = 0;
        for (const TaskReportData& record : season.records) {
            const std::string base = ReportFolderHost() + "/TSK_" + std::to_string(n++);
            const auto rows = PlainRows(record, season.texts);
            std::FILE* csv = std::fopen((base + ".csv").c_str(), "wb");
            for (const auto& [name, value] : rows)
                std::fprintf(csv, "%s;%s;;\n", name.c_str(), value.c_str());
            std::fclose(csv);
            HPDF_Doc doc = HPDF_New(nullptr, nullptr);
            HPDF_Font font = HPDF_GetFont(doc, "Helvetica", "CP1252");
            HPDF_Page page = nullptr;
            for (std::size_t i = 0; i < rows.size(); ++i) {
                if (i % 43 == 0) {
                    page = HPDF_AddPage(doc);
                    HPDF_Page_SetFontAndSize(page, font, 14);
                }
                const float y = 723 - 16 * static_cast<float>(i % 43);
                for (const auto& [x, text] : {std::pair{100.0f, &rows[i].first}, std::pair{350.0f, &rows[i].second}}) {
                    HPDF_Page_BeginText(page);
                    HPDF_Page_MoveTextPos(page, x, y);
                    HPDF_Page_ShowText(page, text->c_str());
                    HPDF_Page_EndText(page);
                }
            }
            HPDF_SaveToFile(doc, (base + ".pdf").c_str());
            HPDF_Free(doc);
        }
        state.PauseTiming();
        pages = CountPages();
        state.ResumeTiming();
    }
    if (pages != static_cast<std::size_t>(kTasks))
        state.SkipWithError("not one page per task");
    state.counters["pages"] = static_cast<double>(pages);
}

}  // namespace

BENCHMARK(BM_ReportFilesOfASeason_GenerateReport)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ReportFilesOfASeason_BackEnds)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Peer_PlainLibharuRowsOfASeason)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReportRecordsOfASeason)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Floor_SqlAggregateOfTheSameValues)->Unit(benchmark::kMillisecond)->Iterations(3);
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete g_rig;
    return 0;
}
