#include "DebugHistoryViewer/DebugHistoryViewer.hpp"

#include <atomic>
#include <cfenv>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <string>

#include "DebugHistory/DebugHistory.hpp"
#include "DebugHistoryViewer/DebugHistoryList.hpp"
#include "FileSystem/FSFiles.hpp"
#include "FileSystem/FSPaths.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "OSWrapper/ServiceTask.hpp"
#include "OSWrapper/TaskDB.hpp"

namespace {

constexpr int kPageSize = 16;

std::mutex g_taskLock;  // guards g_thread and g_rowAdded
ServiceThread g_thread;
bool g_rowAdded = false;
std::atomic<bool> g_running{false};
std::atomic<std::istream*> g_input{nullptr};

void PrintMenu(int pageStart)
{
    DebugPrintf("     ******      DEBUG HISTORIES      ******\n\r");
    DebugPrintf("r: Reset and Start            a: Reset and Start All        \n\r");
    DebugPrintf("e: End Collection             s: Stop All Collection        \n\r");
    DebugPrintf("d: Dump                       q: Quit                       \n\r");
    DebugPrintf("t: Toggle dump format         f: Dump All to File on CF     \n\r");
    DebugPrintf("j: Page Down                  k: Page Up                    \n\r");
    DebugPrintf("\r\n--------------------------------------------------------------\n\r");
    DebugHistoryViewerWithList([pageStart](const DebugHistoryList& list) {
        for (int i = pageStart; i < pageStart + kPageSize && i < static_cast<int>(list.size()); ++i)
            DebugHistoryViewerPrintLine(i, *list[static_cast<std::size_t>(i)]);
    });
    DebugPrintf("\n\r");
}

bool ReadWord(std::istream& input, std::string* word)
{
    return static_cast<bool>(input >> *word);
}

// "History #: " and a decimal number; -1 when the answer is not a number.
long AskIndex(std::istream& input)
{
    DebugPrintf("History #: ");
    std::string word;
    if (!ReadWord(input, &word))
        return -1;
    char* end = nullptr;
    const long value = std::strtol(word.c_str(), &end, 10);
    return end == word.c_str() ? -1 : value;
}

// Runs the action on the history at index when it exists.
template <typename Action>
void WithHistory(long index, Action action)
{
    DebugHistoryViewerWithList([&](const DebugHistoryList& list) {
        if (index >= 0 && static_cast<std::size_t>(index) < list.size())
            action(*list[static_cast<std::size_t>(index)]);
    });
}

int HistoryCount()
{
    int count = 0;
    DebugHistoryViewerWithList([&](const DebugHistoryList& list) { count = static_cast<int>(list.size()); });
    return count;
}

// The dump file the operator names goes into the debug folder of medium 0. A
// name with a path in it could write over files of the system, so only plain
// names are taken (a console word has no spaces, so no medium root could be
// typed anyway). Empty when refused.
std::string DumpFileHostPath(const std::string& name)
{
    if (!FSIsPathPart(name.c_str()))
        return {};
    char root[kFSMaxPath];
    if (FSGetMediaRootPath(FS_MEDIUM_APPS_FLASH, root, sizeof(root), false) <= 0)
        return {};
    const std::string folder = std::string(root) + "\\DebugFiles";
    FSCreateDirectoryTree(folder.c_str(), false);
    return FSHostPath(folder + "\\" + name);
}

void DumpOne(std::istream& input)
{
    const long index = AskIndex(input);
    DebugPrintf("Dump to file (y/n)? ");
    std::string answer;
    if (!ReadWord(input, &answer))
        return;
    std::string name;
    if (answer[0] == 'y' || answer[0] == 'Y') {
        DebugPrintf("enter filename: ");
        if (!ReadWord(input, &name))
            return;
    }
    WithHistory(index, [&name](DebugHistory& history) {
        if (name.empty()) {
            DebugPrintf("\n\r");
            history.Print();
            DebugPrintf("\n\r");
            return;
        }
        const std::string path = DumpFileHostPath(name);
        if (path.empty()) {
            DebugPrintf("Refused file name '%s': give a plain name (the file goes into DebugFiles)\n\r", name.c_str());
            return;
        }
        std::FILE* file = FSOpenFile(path.c_str(), "a");
        if (file == nullptr) {
            DebugPrintf("Opening file %s failed\n\r", path.c_str());
            return;
        }
        history.WriteToFile(file);
        std::fclose(file);
    });
}

void ViewerTask(void*)
{
    std::fesetround(FE_TOWARDZERO);
    std::istream* input = g_input.load();
    PlowRun(input != nullptr ? *input : std::cin);
    g_running.store(false);
}

}  // namespace

void PlowRun(std::istream& input)
{
    // The operator asked for each page and dump: none of it is rate-limited.
    const DebugWholeOutput whole;
    int pageStart = 0;
    for (;;) {
        PrintMenu(pageStart);
        std::string word;
        // A closed console would otherwise show the menu for ever.
        if (!ReadWord(input, &word))
            return;
        switch (word[0]) {
        case 'q':
            return;
        case 'a':
            DebugHistoryViewerWithList([](const DebugHistoryList& list) {
                for (DebugHistory* h : list)
                    h->ResetAndStart();
            });
            break;
        case 's':
            DebugHistoryViewerWithList([](const DebugHistoryList& list) {
                for (DebugHistory* h : list)
                    h->Disable();
            });
            break;
        case 'e':
            WithHistory(AskIndex(input), [](DebugHistory& h) { h.Disable(); });
            break;
        case 'r':
            WithHistory(AskIndex(input), [](DebugHistory& h) { h.ResetAndStart(); });
            break;
        case 't':
            WithHistory(AskIndex(input), [](DebugHistory& h) { h.CycleDumpFormat(); });
            DebugPrintf("\n\r");
            break;
        case 'd':
            DumpOne(input);
            break;
        case 'f':
        case 'x':
            HistoryDumpAllToDefaultFile();
            break;
        case 'j': {
            const int count = HistoryCount();
            if (pageStart + kPageSize < count)
                pageStart += kPageSize;
            else if (count > kPageSize)
                pageStart = count - kPageSize;
            break;
        }
        case 'k':
            pageStart = pageStart > kPageSize ? pageStart - kPageSize : 0;
            break;
        default:
            break;
        }
    }
}

StatusCode PlowStart()
{
    std::lock_guard<std::mutex> guard(g_taskLock);
    if (g_thread.Started()) {
        if (g_running.load())
            return SC_SUCCESS;
        // The operator quit the last viewer; its thread has ended or is ending.
        g_thread.Join();
    }
    if (!g_rowAdded) {
        if (TaskDBAddTask(&TaskDBPlowTask) != SC_SUCCESS)
            return SC_SUCCESS;
        g_rowAdded = true;
    }
    g_running.store(true);
    if (!g_thread.Spawn(TaskDBPlowTask.group, TaskDBPlowTask.taskId, TASKDB_NO_INDEX, ViewerTask))
        g_running.store(false);
    return SC_SUCCESS;
}

void PlowStop()
{
    std::lock_guard<std::mutex> guard(g_taskLock);
    if (!g_thread.Started())
        return;
    if (g_running.load()) {
        DebugPrintf("\n\n======================================================\n");
        DebugPrintf("= Use the 'q' command to exit plow.\n");
        DebugPrintf("======================================================\n");
    }
    g_thread.Join();
}

bool PlowIsRunning()
{
    return g_running.load();
}

void PlowSetInput(std::istream* input)
{
    g_input.store(input);
}
