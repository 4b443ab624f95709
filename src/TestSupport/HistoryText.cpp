#include "TestSupport/HistoryText.hpp"

#include "DebugHistory/DebugHistory.hpp"

#include <cstdio>

namespace testsupport {

std::string HistoryText(DebugHistory& history)
{
    std::FILE* f = std::tmpfile();
    history.WriteToFile(f);
    std::fflush(f);
    std::rewind(f);
    std::string text;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        text.append(buffer, n);
    std::fclose(f);
    return text;
}

} // namespace testsupport
