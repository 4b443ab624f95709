// The task data reader alone, fast enough for the search to get far: one
// database made once, kept in memory between inputs (its journal in memory,
// nothing synced to the disk), and every TASKDATA.XML imported over what
// the last one left, without the export and second import of
// taskdata_import. Checked: a refused file leaves the rows as they were,
// and every import answers one of the reader's results.
// Files of a few kilobytes reach every element; the scheduler's weighting of
// rare features and the leak check (taskdata_import keeps it) cost more than
// the import itself here.
// libFuzzer flags: -max_len=4096 -entropic=0 -detect_leaks=0
#include "FileSystem/FSPaths.hpp"
#include "FuzzSupport.hpp"
#include "ISOTaskData/ImportErrorList.hpp"
#include "ISOTaskData/TaskDataDatabaseAccessor.hpp"
#include "ISOTaskData/TaskDataSchema.hpp"
#include "ISOTaskData/XMLManager/TaskDataXMLReader.hpp"

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace {

void OpenDatabase()
{
    TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
    std::remove(FSHostPath(accessor.GetDatabase()->GetPath()).c_str());
    if (accessor.Open() != 0)
        fuzzsupport::Fail("no database to import into");
    // The search throws every database away: what makes it crash-safe only
    // costs here.
    accessor.RunQuery("PRAGMA journal_mode = MEMORY;", nullptr);
    accessor.RunQuery("PRAGMA synchronous = OFF;", nullptr);
    if (CreateTaskDataTables(accessor) != 0)
        fuzzsupport::Fail("no tables to import into");
    accessor.ResetElementIdCounters();
    accessor.EnsureElementIdCounters();
}

// The rows of every table, counted in one statement (a statement per table
// would cost more than the import of a short file).
std::string Rows()
{
    static const std::string sql = [] {
        std::string text = "SELECT ''";
        for (const TaskDataElementKind& kind : TaskDataElementKinds())
            text += std::string(" || (SELECT COUNT(*) FROM ") + kind.table + ") || ' '";
        return text + ";";
    }();
    TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
    TaskDataStatement count;
    count.Append(sql.c_str());
    TaskDataQueryResult result;
    if (accessor.RunQuery(count, &result) != TASKDATA_DB_OK)
        fuzzsupport::Fail("a table cannot be read after an import");
    std::string counts = result.Cell(1, 0) != nullptr ? result.Cell(1, 0) : "?";
    accessor.FreeResult(result.cells);
    return counts;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static TaskDataXMLReader* reader = nullptr;
    static std::string xml;
    if (reader == nullptr) {
        fuzzsupport::Prepare();
        FSSetDataRoot(fuzzsupport::DataRoot());
        OpenDatabase();
        reader = new TaskDataXMLReader;
        xml = FSHostPath(reader->XmlPath());
        std::filesystem::create_directories(std::filesystem::path(xml).parent_path());
    }
    // A refused file leaves the rows of the last file taken.
    static std::string before = Rows();
    fuzzsupport::WriteFile(xml, std::string_view(reinterpret_cast<const char*>(data), size));
    const std::int32_t result = reader->Load();
    TakeImportErrors();
    if (result == TASKDATA_XML_LOADED) {
        before = Rows();
        return 0;
    }
    if (result != TASKDATA_XML_NOT_READ && result != TASKDATA_XML_BAD_REFERENCE)
        fuzzsupport::Fail("an import answers no result of its own");
    if (Rows() != before)
        fuzzsupport::Fail("a refused file left rows behind");
    return 0;
}
