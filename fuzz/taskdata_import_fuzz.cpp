// A TASKDATA.XML of any content, imported by the reader into a database of
// its own. A refused file leaves the database as it was; a file that is
// accepted exports over itself, and that export imports into a fresh
// database again and exports the same bytes.
#include "FileSystem/FSPaths.hpp"
#include "FuzzSupport.hpp"
#include "ISOTaskData/ImportErrorList.hpp"
#include "ISOTaskData/TaskDataDatabaseAccessor.hpp"
#include "ISOTaskData/TaskDataSchema.hpp"
#include "ISOTaskData/XMLManager/TaskDataXMLReader.hpp"
#include "ISOTaskData/XMLManager/TaskDataXMLWriter.hpp"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// A new database file with its tables, as the task data task makes one.
void FreshDatabase()
{
    TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
    if (accessor.GetDatabase()->IsConnected())
        accessor.Close();
    accessor.DiscardBatch();
    std::remove(FSHostPath(accessor.GetDatabase()->GetPath()).c_str());
    if (accessor.Open() != 0 || CreateTaskDataTables(accessor) != 0)
        fuzzsupport::Fail("no database to import into");
    accessor.ResetElementIdCounters();
    accessor.EnsureElementIdCounters();
}

std::string HostXml()
{
    return FSHostPath(TaskDataXMLReader().XmlPath());
}

void PutFile(const std::uint8_t* data, std::size_t size)
{
    std::filesystem::create_directories(std::filesystem::path(HostXml()).parent_path());
    std::ofstream(HostXml(), std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                       static_cast<std::streamsize>(size));
}

std::string ReadFile()
{
    std::ifstream file(HostXml(), std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// The rows of the database, counted: a refused import leaves none.
std::string Rows()
{
    TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
    std::string counts;
    for (const TaskDataElementKind& kind : TaskDataElementKinds()) {
        TaskDataStatement count;
        count.Append("SELECT COUNT(*) FROM ").Append(kind.table).Append(";");
        TaskDataQueryResult result;
        if (accessor.RunQuery(count, &result) != TASKDATA_DB_OK)
            fuzzsupport::Fail("a table cannot be read after an import");
        counts += result.Cell(1, 0) != nullptr ? result.Cell(1, 0) : "?";
        counts += ' ';
        accessor.FreeResult(result.cells);
    }
    return counts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool ready = [] {
        fuzzsupport::Prepare();
        FSSetDataRoot(fuzzsupport::DataRoot());
        return true;
    }();
    (void)ready;

    FreshDatabase();
    // Every fresh database holds the same rows: counted once.
    static const std::string empty = Rows();
    PutFile(data, size);
    TaskDataXMLReader reader;
    const std::int32_t result = reader.Load();
    TakeImportErrors();
    if (result != TASKDATA_XML_LOADED) {
        if (result != TASKDATA_XML_NOT_READ && result != TASKDATA_XML_BAD_REFERENCE)
            fuzzsupport::Fail("an import answers no result of its own");
        if (Rows() != empty)
            fuzzsupport::Fail("a refused file left rows behind");
        return 0;
    }
    TaskDataXMLWriter writer;
    if (!writer.Write())
        fuzzsupport::Fail("an accepted file does not export");
    const std::string exported = ReadFile();

    FreshDatabase();
    const std::int32_t again = reader.Load();
    TakeImportErrors();
    if (again != TASKDATA_XML_LOADED)
        fuzzsupport::Fail("an export does not import");
    if (!writer.Write() || ReadFile() != exported)
        fuzzsupport::Fail("an export imports to other bytes");
    return 0;
}
