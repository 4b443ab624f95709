// A TASKDATA.XML of about 100,000 elements (a device with its elements and
// process data, partfields with long line strings, tasks with many times,
// positions and logged values) imported from the file by the reader and
// exported over it by the writer, each beside its floor on the same rows: a
// bare SQLite insert (one prepared statement per table, one transaction) and
// one SELECT per table written with the same XML writer. The import should
// stay within three times its floor.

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
#include "ISOTaskData/TaskDataSchema.hpp"
#include "ISOTaskData/XMLManager/TaskDataXMLReader.hpp"
#include "ISOTaskData/XMLManager/TaskDataXMLWriter.hpp"
#include "QBXMLUtilities/QBXMLWRTRElement.hpp"
#include "QBXMLUtilities/QBXMLWriter.hpp"
#include "TestSupport/TaskDataXml.hpp"

namespace {

using Cell = std::variant<std::monostate, std::int64_t, double, std::string>;

struct TableRows {
    std::string table;
    int columns = 0;
    std::vector<std::vector<Cell>> rows;
};

// A data root of its own with the document as its TASKDATA.XML, and the
// rows one import stored.
struct Rig {
    std::string root;
    testsupport::GeneratedTaskData document = testsupport::GenerateTaskDataXml();
    std::vector<TableRows> stored;

    Rig()
    {
        char folder[] = "/tmp/taskdata_benchXXXXXX";
        root = ::mkdtemp(folder);
        DebugHistoryInit();
        FSSetDataRoot(root);
        PutDocument();
        Fresh();
        if (TaskDataXMLReader().Load() != TASKDATA_XML_LOADED)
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

    // The document as TASKDATA.XML, where an export may have replaced it.
    void PutDocument()
    {
        const std::string path = FSHostPath(TaskDataXMLReader().XmlPath());
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr || std::fwrite(document.xml.data(), 1, document.xml.size(), file) != document.xml.size())
            std::abort();
        std::fclose(file);
    }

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

void BM_ImportThroughTheReader(benchmark::State& state)
{
    Rig& rig = TheRig();
    rig.PutDocument();
    TaskDataXMLReader reader;
    for (auto _ : state) {
        state.PauseTiming();
        rig.Fresh();
        state.ResumeTiming();
        if (reader.Load() != TASKDATA_XML_LOADED)
            state.SkipWithError("the document did not import");
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(rig.StoredRowCount()));
    state.counters["elements"] = double(rig.document.elements);
}
BENCHMARK(BM_ImportThroughTheReader)->Unit(benchmark::kMillisecond);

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
    rig.PutDocument();
    rig.Fresh();
    if (TaskDataXMLReader().Load() != TASKDATA_XML_LOADED)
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

void BM_ExportThroughTheWriter(benchmark::State& state)
{
    Rig& rig = TheRig();
    FillOnce(rig);
    TaskDataXMLWriter writer;
    for (auto _ : state)
        if (!writer.Write())
            state.SkipWithError("the export did not replace TASKDATA.XML");
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(rig.StoredRowCount()));
}
BENCHMARK(BM_ExportThroughTheWriter)->Unit(benchmark::kMillisecond);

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
