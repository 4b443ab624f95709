// A TASKDATA.XML of any content, imported through the element family into a
// database of its own. A file that is accepted exports; that export imports
// into a fresh database again and exports the same bytes.
#include "FileSystem/FSPaths.hpp"
#include "FuzzSupport.hpp"
#include "ISOTaskData/ImportErrorList.hpp"
#include "ISOTaskData/TaskDataDatabaseAccessor.hpp"
#include "ISOTaskData/TaskDataSchema.hpp"
#include "TestSupport/TaskDataXml.hpp"

#include <cstdio>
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

std::string ExportPath()
{
    const std::string database = TaskDataDatabase::GetInstance()->GetPath();
    return database.substr(0, database.rfind('\\') + 1) + "TASKDATA.XML";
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
    const bool accepted =
        testsupport::ImportTaskDataXml(std::string(reinterpret_cast<const char*>(data), size)).parsed;
    TakeImportErrors();
    if (!accepted)
        return 0;
    const std::string exported = testsupport::ExportTaskDataXml(ExportPath());
    if (exported.empty())
        fuzzsupport::Fail("an accepted file does not export");

    FreshDatabase();
    const bool again = testsupport::ImportTaskDataXml(exported).parsed;
    TakeImportErrors();
    if (!again)
        fuzzsupport::Fail("an export does not import");
    if (testsupport::ExportTaskDataXml(ExportPath()) != exported)
        fuzzsupport::Fail("an export imports to other bytes");
    return 0;
}
