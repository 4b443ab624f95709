/*
 * Keeps one list of text pointers for the whole process, appended to by registration and walked by
 * PrintFileVersions, which the console and file variants both go through. The same mutex guards
 * adding and printing.
 */
#include "DebugHistory/FileVersions.hpp"
#include "FileSystem/FSFiles.hpp"

#include <mutex>
#include <vector>

namespace {

struct VersionList {
    std::mutex lock;
    std::vector<const char*> texts;
};

VersionList& Versions()
{
    // Modules register from their static initialisers and may print late.
    static auto* list = new VersionList;
    // Built on the first call, so it is ready for a static initialiser that runs early, and never
    // deleted, so it outlives static destruction.
    return *list;
}

}  // namespace

void RegisterFileVersion(const char* text)
{
    if (text == nullptr)
        return;
    auto& v = Versions();
    std::lock_guard<std::mutex> guard(v.lock);
    v.texts.push_back(text);
}

void PrintFileVersions(std::FILE* stream)
{
    if (stream == nullptr)
        return;
    auto& v = Versions();
    std::lock_guard<std::mutex> guard(v.lock);
    std::fprintf(stream, "File Versions: \n");
    for (const char* text : v.texts)
        std::fprintf(stream, "  %s\n", text);
}

void PrintFileVersionsToConsole()
{
    PrintFileVersions(stdout);
    std::fflush(stdout);
}

int WriteFileVersions(const char* path)
{
    if (path == nullptr)
        return 0;
    std::FILE* file = FSOpenFile(path, "w");
    if (file == nullptr)
        return 0;
    PrintFileVersions(file);
    std::fflush(file);
    std::fclose(file);
    return 1;
}
