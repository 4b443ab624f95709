#include "ISOTaskData/ImportErrorList.hpp"

#include <cstdio>
#include <mutex>
#include <vector>

#include "FileSystem/FSFiles.hpp"
#include "ISOTaskData/TaskDataDatabaseAccessor.hpp"

namespace {

struct ImportErrorList {
    std::mutex lock;
    std::vector<ImportErrorEntry> entries;
    std::uint64_t dropped = 0;  // entries beyond the limit
};

ImportErrorList& List()
{
    static ImportErrorList list;
    return list;
}

// The element as the log names it: its code and XML id, "element" without
// one; false for a type the log leaves out.
bool ElementName(const ImportErrorEntry& entry, std::string& name)
{
    if (TaskDataDatabaseAccessor::LookupElementCode(entry.elementType, name) == 0)
        return false;
    const std::int32_t v = entry.elementId;
    if (v == -1)
        name += "-0";
    else if (v == 0)
        name += " element";
    else
        name += std::to_string(v > 0 ? static_cast<std::int64_t>(v) - 1 : static_cast<std::int64_t>(v) + 1);
    return true;
}

void WriteEntry(std::FILE* file, const ImportErrorEntry& entry)
{
    std::string name;
    if (!ElementName(entry, name))
        return;
    std::fprintf(file, entry.elementId == 0 ? "\n\t%s\t\t\t%s" : "\n\t%s\t\t\t\t%s", name.c_str(),
                 entry.description.c_str());
}

std::mutex g_firstReasonLock;
std::string g_firstReason;

}  // namespace

void AddImportError(std::uint32_t kind, std::int32_t elementType, const char* description, std::int32_t elementId)
{
    ImportErrorList& list = List();
    std::lock_guard<std::mutex> guard(list.lock);
    if (list.entries.size() >= kImportErrorListLimit) {
        ++list.dropped;
        return;
    }
    list.entries.push_back(ImportErrorEntry{kind, elementType, description != nullptr ? description : "", elementId});
}

bool WriteImportErrorLog(const char* path, bool taskDataKept)
{
    std::FILE* file = FSOpenFile(path, "w+");
    if (file == nullptr)
        return false;
    ImportErrorList& list = List();
    std::vector<ImportErrorEntry> entries;
    std::uint64_t dropped = 0;
    {
        std::lock_guard<std::mutex> guard(list.lock);
        entries.swap(list.entries);
        dropped = list.dropped;
        list.dropped = 0;
    }
    std::fputs(taskDataKept ? "System kept the task data there were because following error occurred during parsing "
                              "TASKDATA.XML file: \n\n"
                            : "System created default ISO task data because following error occurred during parsing "
                              "TASKDATA.XML file: \n\n",
               file);
    {
        std::string first;
        for (const ImportErrorEntry& entry : entries) {
            std::string name;
            if (ElementName(entry, name)) {
                first = name + "  " + entry.description;
                break;
            }
        }
        std::lock_guard<std::mutex> guard(g_firstReasonLock);
        g_firstReason = first;
    }
    std::fputs("\n\tISO XML element  \t\tDescription", file);
    std::fputs("\n\t--------------------------------------------------------------------------------", file);
    for (const ImportErrorEntry& entry : entries)
        WriteEntry(file, entry);
    if (dropped != 0)
        std::fprintf(file, "\n\t%llu further errors were not kept", static_cast<unsigned long long>(dropped));
    std::fputs("\n\n\nNote: We stop parsing the XML file on first detected error.", file);
    std::fflush(file);
    std::fclose(file);
    return true;
}

std::size_t ImportErrorCount()
{
    ImportErrorList& list = List();
    std::lock_guard<std::mutex> guard(list.lock);
    return list.entries.size() + static_cast<std::size_t>(list.dropped);
}

std::vector<ImportErrorEntry> TakeImportErrors()
{
    ImportErrorList& list = List();
    std::lock_guard<std::mutex> guard(list.lock);
    std::vector<ImportErrorEntry> entries;
    entries.swap(list.entries);
    list.dropped = 0;
    return entries;
}

std::string LastImportErrorLogFirstReason()
{
    std::lock_guard<std::mutex> guard(g_firstReasonLock);
    return g_firstReason;
}
