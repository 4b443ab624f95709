#include "DebugHistoryViewer/DebugHistoryCommand.hpp"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "DebugHistory/DebugHistory.hpp"
#include "DebugHistoryViewer/DebugHistoryList.hpp"
#include "OSWrapper/DebugPrint.hpp"

namespace {

void PrintUsage()
{
    DebugPrintf("Usage: DbgHist [command] [history id]\n");
    DebugPrintf("--commands--\n");
    DebugPrintf("F: Dump all debug histories to a file\n");
    DebugPrintf("L: List all debug histories\n");
    DebugPrintf("R: Start or restart selected history\n");
    DebugPrintf("S: Stop selected history\n");
    DebugPrintf("D: Dump selected history to this output\n");
    DebugPrintf("?: Show this message\n");
    DebugPrintf("--history id--\n");
    DebugPrintf("either index from L command, or all\n");
    DebugPrintf("id is ignored and all is assumed for F and L commands\n");
}

void DumpToOutput(int index, DebugHistory& history)
{
    DebugPrintf("\nHistory %d: %s \n", index, history.GetName());
    history.Print();
}

struct Selection {
    bool all = false;
    bool one = false;
    long index = 0;
};

Selection ParseId(const char* id)
{
    Selection s;
    if (strcasecmp(id, "all") == 0) {
        s.all = true;
    } else if (std::strcmp(id, "0") == 0) {
        s.one = true;
    } else {
        s.index = std::strtol(id, nullptr, 10);
        s.one = s.index != 0;
    }
    return s;
}

}  // namespace

void DebugHistoryCommand(const char* arguments)
{
    char letter = 'q';
    char id[11] = {};
    char extra = 0;
    const int fields = std::sscanf(arguments != nullptr ? arguments : "", "%c %10s %c", &letter, id, &extra);
    if (fields > 2) {
        DebugPrintf("Too many parameters\n");
        PrintUsage();
        return;
    }
    const Selection selection = fields == 2 ? ParseId(id) : Selection{};
    if (fields < 1)
        letter = 'q';
    letter = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));

    switch (letter) {
    case '?':
        PrintUsage();
        return;
    case 'l':
        DebugHistoryViewerWithList([](const DebugHistoryList& list) {
            for (std::size_t i = 0; i < list.size(); ++i)
                DebugHistoryViewerPrintLine(static_cast<int>(i), *list[i]);
        });
        return;
    case 'f':
        HistoryDumpAllToDefaultFile();
        return;
    case 'd':
    case 'r':
    case 's':
        break;
    default:
        DebugPrintf("Unknown or Missing Command\n");
        PrintUsage();
        return;
    }

    if (!selection.all && !selection.one) {
        DebugPrintf("Unknown History index\n");
        PrintUsage();
        return;
    }
    DebugHistoryViewerWithList([&](const DebugHistoryList& list) {
        auto act = [&](std::size_t i) {
            DebugHistory& history = *list[i];
            if (letter == 'd')
                DumpToOutput(static_cast<int>(i), history);
            else if (letter == 'r')
                history.ResetAndStart();
            else
                history.Disable();
        };
        if (selection.all) {
            for (std::size_t i = 0; i < list.size(); ++i)
                act(i);
        } else if (selection.index >= 0 && static_cast<std::size_t>(selection.index) < list.size()) {
            act(static_cast<std::size_t>(selection.index));
        }
    });
}
