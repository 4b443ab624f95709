// A TASKDATA.XML of about 100,000 elements (partfields with long line
// strings, tasks with many times and logged values) through the element
// family into the database and back out through the root, each beside its
// floor on the same rows: a bare SQLite insert (one prepared statement per
// table, one transaction) and one SELECT per table written with the same XML
// writer. The import should stay within three times its floor.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "DebugHistory/DebugHistory.hpp"
#include "FileSystem/FSPaths.hpp"
#include "ISOTaskData/TaskDataDatabaseAccessor.hpp"
#include "ISOTaskData/TaskDataElement.hpp"
#include "ISOTaskData/TaskDataSchema.hpp"
#include "QBXMLUtilities/QBXMLWRTRElement.hpp"
#include "QBXMLUtilities/QBXMLWriter.hpp"
#include "TestSupport/TaskDataXml.hpp"

namespace {

constexpr int kPartfields = 10;
constexpr int kPointsPerBoundary = 5000;
constexpr int kTasks = 20;
constexpr int kTimesPerTask = 50;
constexpr int kValuesPerTime = 49;

std::string BuildDocument()
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><ISO11783_TaskData VersionMajor=\"2\" "
                      "VersionMinor=\"0\" ManagementSoftwareManufacturer=\"Farm Office\" "
                      "ManagementSoftwareVersion=\"1.0\" DataTransferOrigin=\"1\">";
    xml += "<CTR A=\"CTR0\" B=\"Smith\"/><FRM A=\"FRM0\" B=\"Hill Farm\" I=\"CTR0\"/>";
    xml += "<DVC A=\"DVC0\" B=\"Sprayer\" D=\"A00C820000E01267\" F=\"0\" G=\"0\">"
           "<DET A=\"DET0\" B=\"1\" C=\"1\" D=\"Sprayer\" E=\"0\" F=\"0\"/></DVC>";
    char buffer[160];
    for (int f = 0; f < kPartfields; ++f) {
        std::snprintf(buffer, sizeof buffer, "<PFD A=\"PFD%d\" C=\"Field %d\" D=\"52000\" E=\"CTR0\" F=\"FRM0\">", f, f);
        xml += buffer;
        xml += "<PLN A=\"1\" B=\"Boundary\"><LSG A=\"1\">";
        for (int p = 0; p < kPointsPerBoundary; ++p) {
            std::snprintf(buffer, sizeof buffer, "<PNT A=\"2\" C=\"%.9f\" D=\"%.9f\"/>", 52.0 + f * 0.01 + p * 1e-6,
                          5.0 + p * 2e-6);
            xml += buffer;
        }
        xml += "</LSG></PLN></PFD>";
    }
    for (int t = 0; t < kTasks; ++t) {
        std::snprintf(buffer, sizeof buffer, "<TSK A=\"TSK%d\" B=\"Spraying %d\" C=\"CTR0\" E=\"PFD%d\" G=\"4\">", t, t,
                      t % kPartfields);
        xml += buffer;
        for (int i = 0; i < kTimesPerTask; ++i) {
            std::snprintf(buffer, sizeof buffer, "<TIM A=\"2026-05-%02dT%02d:%02d:00\" D=\"1\">", 1 + t % 28,
                          6 + i / 60, i % 60);
            xml += buffer;
            for (int v = 0; v < kValuesPerTime; ++v) {
                std::snprintf(buffer, sizeof buffer, "<DLV A=\"%04X\" B=\"%d\" C=\"DET0\"/>", 1 + v, 100 * i + v);
                xml += buffer;
            }
            xml += "</TIM>";
        }
        xml += "</TSK>";
    }
    return xml + "</ISO11783_TaskData>";
}

using Cell = std::variant<std::monostate, std::int64_t, double, std::string>;

struct TableRows {
    std::string table;
    int columns = 0;
    std::vector<std::vector<Cell>> rows;
};

// A data root of its own, the document, and the rows one import stored.
struct Rig {
    std::string root;
    std::string document = BuildDocument();
    std::vector<TableRows> stored;

    Rig()
    {
        char folder[] = "/tmp/taskdata_benchXXXXXX";
        root = ::mkdtemp(folder);
        DebugHistoryInit();
        FSSetDataRoot(root);
        Fresh();
        if (!testsupport::ImportTaskDataXml(document).parsed)
            std::abort();
        Close();
        ReadStoredRows();
        Open();
    }
    ~Rig()
    {
        Close();
        std::filesystem::remove_all(root);
    }

    std::string HostPath() const { return FSHostPath(TaskDataDatabase::GetInstance()->GetPath()); }

    void Open()
    {
        TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
        accessor.Open();
        accessor.EnsureElementIdCounters();
    }
    void Close()
    {
        TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
        accessor.Close();
    }
    // A new database file with its tables, as the task data task makes one.
    void Fresh()
    {
        Close();
        std::filesystem::remove(HostPath());
        TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
        accessor.Open();
        CreateTaskDataTables(accessor);
        accessor.ResetElementIdCounters();
        accessor.EnsureElementIdCounters();
    }

    void ReadStoredRows()
    {
        sqlite3* db = nullptr;
        sqlite3_open(HostPath().c_str(), &db);
        std::vector<std::string> tables;
        for (const TaskDataElementKind& kind : TaskDataElementKinds())
            tables.emplace_back(kind.table);
        tables.emplace_back(TASKDATA_UNKNOWN_ATTRIBUTE_TABLE);
        for (const std::string& table : tables) {
            sqlite3_stmt* select = nullptr;
            sqlite3_prepare_v2(db, ("SELECT * FROM " + table + ";").c_str(), -1, &select, nullptr);
            TableRows rows{table, sqlite3_column_count(select), {}};
            while (sqlite3_step(select) == SQLITE_ROW) {
                std::vector<Cell> row;
                for (int c = 0; c < rows.columns; ++c) {
                    switch (sqlite3_column_type(select, c)) {
                    case SQLITE_INTEGER: row.emplace_back(std::int64_t(sqlite3_column_int64(select, c))); break;
                    case SQLITE_FLOAT: row.emplace_back(sqlite3_column_double(select, c)); break;
                    case SQLITE_NULL: row.emplace_back(); break;
                    default:
                        row.emplace_back(std::string(reinterpret_cast<const char*>(sqlite3_column_text(select, c))));
                    }
                }
                rows.rows.push_back(std::move(row));
            }
            sqlite3_finalize(select);
            if (!rows.rows.empty())
                stored.push_back(std::move(rows));
        }
        sqlite3_close(db);
    }

    std::size_t StoredRowCount() const
    {
        std::size_t count = 0;
        for (const TableRows& rows : stored)
            count += rows.rows.size();
        return count;
    }
};

Rig& TheRig()
{
    static Rig rig;
    return rig;
}

void BM_ImportThroughTheElementFamily(benchmark::State& state)
{
    Rig& rig = TheRig();
    for (auto _ : state) {
        state.PauseTiming();
        rig.Fresh();
        state.ResumeTiming();
        if (!testsupport::ImportTaskDataXml(rig.document).parsed)
            state.SkipWithError("the document did not import");
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(rig.StoredRowCount()));
}
BENCHMARK(BM_ImportThroughTheElementFamily)->Unit(benchmark::kMillisecond);

void BM_FloorBareInsertOfTheSameRows(benchmark::State& state)
{
    Rig& rig = TheRig();
    for (auto _ : state) {
        state.PauseTiming();
        rig.Fresh();
        rig.Close();
        sqlite3* db = nullptr;
        sqlite3_open(rig.HostPath().c_str(), &db);
        state.ResumeTiming();
        sqlite3_exec(db, "BEGIN;", nullptr, nullptr, nullptr);
        for (const TableRows& rows : rig.stored) {
            std::string sql = "INSERT INTO " + rows.table + " VALUES (";
            for (int c = 0; c < rows.columns; ++c)
                sql += c == 0 ? "?" : ", ?";
            sql += ");";
            sqlite3_stmt* insert = nullptr;
            sqlite3_prepare_v2(db, sql.c_str(), -1, &insert, nullptr);
            for (const std::vector<Cell>& row : rows.rows) {
                for (int c = 0; c < rows.columns; ++c) {
                    const Cell& cell = row[static_cast<std::size_t>(c)];
                    if (const auto* i = std::get_if<std::int64_t>(&cell))
                        sqlite3_bind_int64(insert, c + 1, *i);
                    else if (const auto* d = std::get_if<double>(&cell))
                        sqlite3_bind_double(insert, c + 1, *d);
                    else if (const auto* s = std::get_if<std::string>(&cell))
                        sqlite3_bind_text(insert, c + 1, s->c_str(), int(s->size()), SQLITE_TRANSIENT);
                    else
                        sqlite3_bind_null(insert, c + 1);
                }
                if (sqlite3_step(insert) != SQLITE_DONE)
                    state.SkipWithError("a row was refused");
                sqlite3_reset(insert);
            }
            sqlite3_finalize(insert);
        }
        sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
        state.PauseTiming();
        sqlite3_close(db);
        rig.Open();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(rig.StoredRowCount()));
}
BENCHMARK(BM_FloorBareInsertOfTheSameRows)->Unit(benchmark::kMillisecond);

// The database the import leaves, for both exports.
void FillOnce(Rig& rig)
{
    static bool filled = false;
    if (filled)
        return;
    rig.Fresh();
    if (!testsupport::ImportTaskDataXml(rig.document).parsed)
        std::abort();
    filled = true;
}

std::string ExportPath()
{
    const std::string database = TaskDataDatabase::GetInstance()->GetPath();
    return database.substr(0, database.rfind('\\') + 1) + "TASKDATA.XML";
}

// TASKDATA.XML beside the database, its document element filled by fill.
template <typename Fill>
void WriteDocument(Fill fill)
{
    const std::string path = ExportPath();
    std::remove(FSHostPath(path).c_str());
    QBXMLWriter writer;
    writer.BeginDoc(path.c_str());
    writer.WriteDeclaration("1.0", "ISO-8859-1");
    QBXMLWRTRElement document;
    writer.CreateRootElement("ISO11783_TaskData", &document);
    fill(document);
    document.Close();
    writer.EndDoc();
}

// Every row of every element table as one element under the document, its
// cells as attributes by column name.
void WriteEveryTableFlat(QBXMLWRTRElement& document)
{
    for (const TaskDataElementKind& kind : TaskDataElementKinds()) {
        TaskDataStatement query;
        query.Append("SELECT * FROM ").Append(kind.table).Append(";");
        TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
        TaskDataQueryResult result;
        if (accessor.RunQuery(query, &result) != TASKDATA_DB_OK)
            continue;
        for (std::int32_t row = 1; row <= result.rowCount; ++row) {
            QBXMLWRTRElement element;
            document.AddChildElement(kind.code, &element);
            for (std::int32_t c = 0; c < result.columnCount; ++c)
                if (const char* cell = result.Cell(row, c))
                    element.AddAttribute(result.Cell(0, c), cell);
            element.Close();
        }
        accessor.FreeResult(result.cells);
    }
}

void BM_ExportThroughTheRoot(benchmark::State& state)
{
    Rig& rig = TheRig();
    FillOnce(rig);
    for (auto _ : state)
        WriteDocument([](QBXMLWRTRElement& document) { TaskDataElement().WriteXML(&document); });
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(rig.StoredRowCount()));
}
BENCHMARK(BM_ExportThroughTheRoot)->Unit(benchmark::kMillisecond);

void BM_FloorOneSelectPerTableWithTheSameWriter(benchmark::State& state)
{
    Rig& rig = TheRig();
    FillOnce(rig);
    for (auto _ : state)
        WriteDocument([](QBXMLWRTRElement& document) { WriteEveryTableFlat(document); });
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(rig.StoredRowCount()));
}
BENCHMARK(BM_FloorOneSelectPerTableWithTheSameWriter)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
