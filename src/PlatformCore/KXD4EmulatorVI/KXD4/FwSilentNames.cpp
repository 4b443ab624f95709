#include "KXD4/FwSilentNames.hpp"

#include <cstring>

#include "KXD4/FwCmdBuf.hpp"
#include "KXD4/FwRings.hpp"

char gSilentNames200[4][20] = {};
std::uint8_t gSilentCount200 = 0;
char gSilentNames233[5][20] = {};
std::uint8_t gSilentCount233 = 0;
bool gSilentNamesRedraw = false;

namespace {

struct NamesList {
    std::uint8_t code;
    std::uint8_t limit;
    std::int16_t top;
    bool drawn = false;
    // Its own buffer: the local queue plays the records after this returns.
    std::uint8_t records[kCmdBufBytes] = {};
};
NamesList g_list200{200, 4, 92};
NamesList g_list233{233, 5, 110};

void Draw(NamesList& list, const char (*names)[20], std::uint8_t count)
{
    const RingState& rings = Rings();
    const bool shown = rings.mcCount > 0 && rings.mcAlarms[0].source == kOwnSource && rings.mcAlarms[0].code == list.code;
    if (!shown) {
        list.drawn = false;
        return;
    }
    if (list.drawn && !gSilentNamesRedraw)
        return;
    list.drawn = true;
    // The shared list may still be playing from the local queue: it is
    // given back as it was.
    static std::uint8_t saved[kCmdBufBytes];
    std::memcpy(saved, gCmdBuf, sizeof saved);
    const std::int16_t savedLength = gCmdLen;
    CmdReset();
    CmdBeginPopup(list.code, rings.mcAlarms[0].rank);
    for (std::uint8_t i = 0; i < count && i < list.limit; ++i) {
        char name[21] = {};
        std::memcpy(name, names[i], 20);
        CmdTextAt(name, 40, static_cast<std::int16_t>(list.top - 15 * i), 12, 0);
    }
    CmdEnd();
    std::memcpy(list.records, gCmdBuf, sizeof list.records);
    std::memcpy(gCmdBuf, saved, sizeof saved);
    gCmdLen = savedLength;
    CmdPostLocal(list.records);
}

} // namespace

void SilentNamesReset()
{
    std::memset(gSilentNames200, 0, sizeof gSilentNames200);
    std::memset(gSilentNames233, 0, sizeof gSilentNames233);
    gSilentCount200 = 0;
    gSilentCount233 = 0;
    gSilentNamesRedraw = false;
    g_list200.drawn = false;
    g_list233.drawn = false;
}

void ShareNamesDraw200() { Draw(g_list200, gSilentNames200, gSilentCount200); }

void ShareNamesDraw233()
{
    Draw(g_list233, gSilentNames233, gSilentCount233);
    // Both lists have seen the flag by now (200 is drawn first).
    gSilentNamesRedraw = false;
}
