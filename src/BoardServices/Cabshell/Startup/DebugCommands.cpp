#include "Startup/DebugCommands.hpp"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "ADCServ/ADCServ.hpp"
#include "Board/BoardIoctl.hpp"
#include "Board/BoardSim.hpp"
#include "Cabshell/BspInput.hpp"
#include "CANLogger/CanLogger.hpp"
#include "CCDServ/CCDServ.hpp"
#include "ContextData/ComponentContextData.hpp"
#include "CopyDataChannel/DebugCommandId.hpp"
#include "FileSystemService/FileSystemServiceAPI.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "IPC/ComponentRegistry.hpp"
#include "IPC/SyncComponent.hpp"
#include "ISO11783/ISOStack.hpp"
#include "MessageLibrary/VTMessage.hpp"
#include "MappingEngineProxy/MappingEngineProxyAPI.hpp"
#include "MfgInfo/MfgInfo.hpp"
#include "NetworkAccess/NetworkAccessDebugCommands.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "PlatformVT/VTDebug.hpp"
#include "OSWrapper/EventLog.hpp"
#include "OSWrapper/MemoryStatus.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/SharedMemory.hpp"
#include "OSWrapper/SyncObjectList.hpp"
#include "OSWrapper/TaskDB.hpp"
#include "PlatformVT/VTVersions.hpp"
#include "Startup/CabshellApp.hpp"
#include "SystemManager/HealthMonitor.hpp"
#include "SystemManager/SysMgrAPI.hpp"

namespace {

constexpr std::size_t kMaxArgument = 200;

void PrintLines(std::initializer_list<const char*> lines)
{
    for (const char* line : lines)
        DebugPrintf("%s", line);
}

bool ReadNumber(const std::string& text, int* value) { return std::sscanf(text.c_str(), "%d", value) == 1; }

void UsageMfgInfoRepair()
{
    PrintLines({"Usage:\n", "   MfgInfoRepair <QuenbyPartNumber> <QuenbyPIN> <HWMajorVersion> <HWMinorVersion>\n",
                "      <QuenbyPartNumber> = Part number string:\n", "      -- ZT50718       = KX3-Basic (KXD-7700) display.\n",
                "      -- ZT50793       = KX3-Basic (KXD-7700) display for debugging (includes ethernet + debug port).\n",
                "      -- WQ613097      = ZQD-Advanced display.\n", "      <QuenbyPIN> = PIN number:\n",
                "      -- HVNM27Bxxxxxx = KX3-Basic (KXD-7700) display.\n",
                "      -- HVNM27Bxxxxxx = ZQD-Advanced display.\n", "      -- xxxxxx        = Display's serial number.\n",
                "      <HWMajorVersion> = Hardware Major Version number\n", "      -- 0 = Rev A hardware.\n",
                "      -- 1 = Rev B hardware.\n", "      -- etc.\n",
                "      <HWMinorVersion> = Hardware Minor Version number (0-9)\n"});
}

void UsagePersonality()
{
    PrintLines({"Usage:\n", "   Personality <ID>\n", "      ID is one of:\n", "      -- 0:  Act like a KX3-Basic display.\n",
                "      -- 1:  Act like an ZQD-Advanced display.\n"});
}

void UsageMessageTrace(const char* command, bool terminal)
{
    DebugPrintf("Usage:\n");
    DebugPrintf("   %s <mode>\n", command);
    DebugPrintf("      Mode is specified as a decimal value representing a bitfield with these bits:\n");
    if (terminal) {
        PrintLines({"      -- Bit 0:  Set to 1 to print messages processed.\n",
                    "      -- Bit 1:  Set to 1 to print warnings about failed ECU-to-VT messages.\n",
                    "      -- Bit 2:  Set to 1 to print warnings about PictureGraphic optimizations.\n",
                    "      -- Bit 4:  Set to 1 to print object Id of each object rendered to the screen.\n"});
    } else {
        PrintLines({"      -- Bit 0:  Set to 1 to print messages processed.\n",
                    "      -- Bit 1:  Set to 1 to print data bytes for messages processed.\n",
                    "      -- Bit 2:  Set to 1 to print source node for messages processed.\n"});
    }
}

std::string Narrow(const std::u16string& text)
{
    std::string out;
    for (char16_t c : text) {
        if (out.size() >= kMaxArgument)
            break;
        out.push_back(c < 0x100 ? static_cast<char>(c) : '?');
    }
    return out;
}

// One command: the argument as the window keeps it, and the number read
// from it when there is one. Returns the sender's result: 1 when the command
// ran, 0 when it printed its usage, could not do its work (it says why) or is
// not one of the program's.
struct Argument {
    const std::string& text;
    bool haveNumber;
    int number;
};
using Handler = int (*)(const Argument& arg);

int Done() { return 1; }

int Usage(std::initializer_list<const char*> lines)
{
    PrintLines(lines);
    return 0;
}

int Unrecognized(const Argument&)
{
    DebugPrintf("Unrecognized debug command\n");
    return 0;
}

int SetTemperature(const Argument& a)
{
    if (!a.haveNumber)
        return Usage({"Usage:\n", "   adcServSetTemp <newTemperature>\n",
                      "      where <newTemperature> is in 10ths of a degree C, positive or negative.\n"});
    ADC_SetTemperatureOverride(a.number);
    return Done();
}

int ShowObjectIds(const Argument&)
{
    MsgQShowAll();
    SyncObjectListShow();
    return Done();
}

int EnableCurvedTrackPoints(const Argument& a)
{
    if (!a.haveNumber)
        return Usage({"Usage:\n", "   enableCurvedTrackRecordedPoints <value>\n"});
    DebugPrintf("enableCurvedTrackRecordedPoints() is not supported yet!\n");
    return Done();
}

int EraseOneContextData(const Argument& a)
{
    if (!a.haveNumber)
        return Usage({"Usage:\n", "   EraseOneContextData <contextType>\n"});
    ContextDataDeleteFile(a.number);
    return Done();
}

int RepairMfgInfo(const Argument& a)
{
    char part[64] = {}, pin[64] = {};
    int major = 0, minor = 0;
    if (std::sscanf(a.text.c_str(), "%63s %63s %d %d", part, pin, &major, &minor) != 4) {
        UsageMfgInfoRepair();
        return 0;
    }
    const std::uint32_t hw = static_cast<std::uint32_t>(major & 0xFF) << 24 |
                             static_cast<std::uint32_t>(minor & 0xFF) << 16;
    MfgInfoRepair(part, pin, hw, 0, 0, 0);
    return Done();
}

// Only 0 and 1 name a personality; anything else gets the usage instead of
// the "already set" answer, which would suggest the value was understood.
int ChangePersonality(const Argument& a)
{
    if (!a.haveNumber || (a.number != 0 && a.number != 1)) {
        UsagePersonality();
        return 0;
    }
    // The new personality takes effect at the next start, so the display
    // reboots at once, as it announces.
    if (MfgInfoChangePersonality(static_cast<std::uint32_t>(a.number)))
        SysMgrRequestReboot();
    return Done();
}

int MessageTrace(const Argument& a, const char* command, bool terminal, void (*setMode)(std::uint32_t))
{
    if (a.haveNumber) {
        setMode(static_cast<std::uint32_t>(a.number));
        return Done();
    }
    UsageMessageTrace(command, terminal);
    return 0;
}

int SetAutomatedTestMode(const Argument& a)
{
    if (!a.haveNumber)
        return Usage({"Usage:\n", "   VTSetAutomatedTestMode <enabledFlag>\n"});
    VTSetAutomatedTestMode(a.number != 0);
    return Done();
}

int WhoIsComp(const Argument& a)
{
    if (a.text.empty())
        return Usage({"Usage:\n", "   WhoIsComp <syncFlagString>\n", "      Ex: WhoIsComp 0x00008000 00000000\n"});
    DebugPrintf("   cmdLineParams='%s'>\n", a.text.c_str());
    SyncComponent::PrintComponentList(a.text.c_str());
    return Done();
}

BoardInput* g_boardInput = nullptr;

// The window's key names (its key table), for "board key".
struct KeyName {
    const char* name;
    std::uint32_t virtualKey;
};
constexpr KeyName kKeyNames[] = {
    {"home", VK_HOME}, {"f9", VK_MENU_F9}, {"menu", VK_MENU_F9}, {"up", VK_UP},           {"down", VK_DOWN},
    {"escape", VK_ESCAPE}, {"enter", VK_ENTER}, {"return", VK_ENTER},
};

// 0 for a name the window does not know.
std::uint32_t VirtualKeyOf(std::string name)
{
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z')
        return VK_A + static_cast<std::uint32_t>(name[0] - 'a');
    for (const KeyName& k : kKeyNames)
        if (name == k.name)
            return k.virtualKey;
    return 0;
}

int BoardUsage()
{
    return Usage({"Usage:\n", "   board ignition on|off\n", "   board touch <x> <y> [down|up]  (0-799, 0-479; down holds, up releases)\n",
                  "   board key <name>[+<name>...]  (home, f9, up, down, escape, enter, a-z;\n",
                  "                                  held in order, released in reverse)\n",
                  "   board ccd-send <byte> [<byte>...]  (1-30 hex bytes: a frame from a machine on the CCD bus)\n",
                  "   board ccd-sent  (prints and takes the frames the display put on the CCD bus)\n"});
}

int BoardTouch(const char* rest)
{
    int x = -1, y = -1;
    char how[8] = {};
    char extra = 0;
    const int fields = std::sscanf(rest, "%d %d %7s %c", &x, &y, how, &extra);
    const std::string press = fields == 3 ? how : "";
    if ((fields != 2 && !(fields == 3 && (press == "down" || press == "up"))) || x < 0 || x >= 800 || y < 0 ||
        y >= 480)
        return BoardUsage();
    if (g_boardInput == nullptr) {
        DebugPrintf("Board: no screen to touch\n");
        return 0;
    }
    if (press.empty()) {
        g_boardInput->Touch(x, y);
        DebugPrintf("Board: touched %d %d\n", x, y);
    } else {
        g_boardInput->Hold(x, y, press == "down");
        DebugPrintf(press == "down" ? "Board: holding %d %d\n" : "Board: released %d %d\n", x, y);
    }
    return Done();
}

int BoardKey(const char* rest)
{
    char names[64] = {};
    char extra = 0;
    if (std::sscanf(rest, "%63s %c", names, &extra) != 1)
        return BoardUsage();
    std::vector<std::uint32_t> keys;
    std::string list = names;
    for (std::size_t start = 0; start <= list.size();) {
        const std::size_t plus = std::min(list.find('+', start), list.size());
        const std::uint32_t key = VirtualKeyOf(list.substr(start, plus - start));
        if (key == 0)
            return BoardUsage();
        keys.push_back(key);
        start = plus + 1;
    }
    if (g_boardInput == nullptr) {
        DebugPrintf("Board: no keys to press\n");
        return 0;
    }
    for (std::uint32_t key : keys)
        g_boardInput->Key(key, true);
    for (auto it = keys.rbegin(); it != keys.rend(); ++it)
        g_boardInput->Key(*it, false);
    DebugPrintf("Board: pressed %s\n", names);
    return Done();
}

// One byte of a frame: one or two hex digits, "0x" in front allowed.
bool ParseHexByte(const std::string& token, std::uint8_t* byte)
{
    std::size_t start = token.size() > 2 && token[0] == '0' && (token[1] == 'x' || token[1] == 'X') ? 2 : 0;
    const std::size_t digits = token.size() - start;
    if (digits == 0 || digits > 2)
        return false;
    unsigned value = 0;
    for (; start < token.size(); ++start) {
        const char c = token[start];
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
        value = value * 16 + static_cast<unsigned>(std::isdigit(static_cast<unsigned char>(c))
                                                       ? c - '0'
                                                       : std::tolower(static_cast<unsigned char>(c)) - 'a' + 10);
    }
    *byte = static_cast<std::uint8_t>(value);
    return true;
}

std::string HexFrame(const std::vector<std::uint8_t>& frame)
{
    std::string text;
    char part[4];
    for (std::uint8_t b : frame) {
        std::snprintf(part, sizeof part, text.empty() ? "%02X" : " %02X", static_cast<unsigned>(b));
        text += part;
    }
    return text;
}

// A machine talking on the CCD bus: from its first frame on the bus counts
// as wired, so the display's own frames go out on it as well.
int BoardCcdSend(const char* rest)
{
    std::vector<std::uint8_t> frame;
    char token[kMaxArgument + 1];
    int used = 0;
    while (std::sscanf(rest, "%200s%n", token, &used) == 1) {
        rest += used;
        std::uint8_t byte = 0;
        if (!ParseHexByte(token, &byte) || frame.size() == CCD_MAX_MESSAGE)
            return BoardUsage();
        frame.push_back(byte);
    }
    if (frame.empty())
        return BoardUsage();
    BoardSimCcdConnect();
    BoardSimCcdDeliver(frame);
    DebugPrintf("Board: CCD frame %s put on the bus\n", HexFrame(frame).c_str());
    return Done();
}

// One line per frame, oldest first; nothing when the display sent none.
int BoardCcdSent(const char* rest)
{
    char extra = 0;
    if (std::sscanf(rest, " %c", &extra) == 1)
        return BoardUsage();
    for (const std::vector<std::uint8_t>& frame : BoardSimCcdTakeSent())
        DebugPrintf("%s\n", HexFrame(frame).c_str());
    return Done();
}

// Not one of the device's commands: what a technician does to the board by
// hand, for the simulated one.
int BoardSimulation(const Argument& a)
{
    char what[32] = {}, state[32] = {};
    int used = 0;
    if (std::sscanf(a.text.c_str(), "%31s%n", what, &used) != 1)
        return BoardUsage();
    const char* rest = a.text.c_str() + used;
    if (std::string(what) == "touch")
        return BoardTouch(rest);
    if (std::string(what) == "key")
        return BoardKey(rest);
    if (std::string(what) == "ccd-send")
        return BoardCcdSend(rest);
    if (std::string(what) == "ccd-sent")
        return BoardCcdSent(rest);
    if (std::string(what) != "ignition" || std::sscanf(rest, "%31s", state) != 1 ||
        (std::string(state) != "on" && std::string(state) != "off"))
        return BoardUsage();
    BoardSimSetIgnition(std::string(state) == "on");
    DebugPrintf("Board: ignition switched %s\n", state);
    return Done();
}

struct Command {
    unsigned id;
    Handler run;
};

// Ids the library knows but missing here (setZoom) are unrecognised, as on
// the display.
// clang-format off
constexpr Command kCommands[] = {
    {DebugCommandId::adcServSetTemp, SetTemperature},
    {DebugCommandId::adcServShow, [](const Argument&) { ADC_Show(); return Done(); }},
    {DebugCommandId::arenaDump, ShowObjectIds},
    {DebugCommandId::CanLogOn, [](const Argument&) { CanLogger(1); return Done(); }},
    {DebugCommandId::CanLogOff, [](const Argument&) { CanLogger(0); return Done(); }},
    {DebugCommandId::CCDEnable, [](const Argument&) { CCDServSetBusConnected(true); return Done(); }},
    {DebugCommandId::checkStack, [](const Argument&) { DebugPrintf("This command is not implemented yet.\n"); return Done(); }},
    {DebugCommandId::clearCurvedTrackRecordedPoints, [](const Argument&) { DebugPrintf("clearCurvedTrackRecordedPoints() is not supported yet!\n"); return Done(); }},
    {DebugCommandId::CompRegShow, [](const Argument&) { CompRegShow(); return Done(); }},
    {DebugCommandId::DeleteStoredPools, [](const Argument&) { VTDeleteStoredPools(); return Done(); }},
    {DebugCommandId::enableCurvedTrackRecordedPoints, EnableCurvedTrackPoints},
    {DebugCommandId::EraseAllContextData, [](const Argument&) { ContextDataDeleteAllFiles(); return Done(); }},
    {DebugCommandId::EraseOneContextData, EraseOneContextData},
    {DebugCommandId::fakeRQMoff, [](const Argument&) { FakeRQMOff(); return Done(); }},
    {DebugCommandId::fakeRQMon, [](const Argument&) { FakeRQMOn(); return Done(); }},
    {DebugCommandId::healthMonRAMMonitorOff, [](const Argument&) { HealthMonRAMMonitorOff(); return Done(); }},
    {DebugCommandId::healthMonRAMMonitorOn, [](const Argument&) { HealthMonRAMMonitorOn(); return Done(); }},
    {DebugCommandId::healthMonResetErrors, [](const Argument&) { HealthMonResetErrors(); return Done(); }},
    {DebugCommandId::GDMappingHelp, [](const Argument&) { GDMappingHelp(); return Done(); }},
    {DebugCommandId::HistoryDumpAllToFile, [](const Argument&) { return HistoryDumpAllToDefaultFile() == SC_SUCCESS ? Done() : 0; }},
    {DebugCommandId::i, [](const Argument&) { TaskDBShow(); return Done(); }},
    {DebugCommandId::InfServReset, [](const Argument&) { InfineonServForceReset(); return Done(); }},
    {DebugCommandId::InfServStatus, [](const Argument&) { InfineonServShowStatus(); return Done(); }},
    {DebugCommandId::ISOShowNameTable, [](const Argument&) { ISODumpNameTable(); return Done(); }},
    {DebugCommandId::memPartitionShow, [](const Argument&) { SharedData_PartitionShow(); return Done(); }},
    {DebugCommandId::memShow, [](const Argument& a) { MemShow(a.haveNumber ? a.number : 0); return Done(); }},
    {DebugCommandId::MfgInfoShow, [](const Argument&) { MfgInfoShow(); return Done(); }},
    {DebugCommandId::MfgInfoRepair, RepairMfgInfo},
    {DebugCommandId::NAHelp, [](const Argument&) { NAHelp(); return Done(); }},
    {DebugCommandId::Personality, ChangePersonality},
    {DebugCommandId::QUIT, [](const Argument&) { CabshellRequestClose(); return Done(); }},
    {DebugCommandId::showAppsDataStats, [](const Argument&) { showAppsDataStats(); return Done(); }},
    {DebugCommandId::ShowSyncFlags, [](const Argument&) { SyncComponent::ShowSyncFlags(); return Done(); }},
    {DebugCommandId::SysMgrRequestReboot, [](const Argument&) { SysMgrRequestReboot(); return Done(); }},
    {DebugCommandId::VIMsgs, [](const Argument& a) { return MessageTrace(a, "VIMsgs", false, VISetMessageTrace); }},
    {DebugCommandId::VTFpsHide, [](const Argument&) { VTShowFps(false); return Done(); }},
    {DebugCommandId::VTFpsShow, [](const Argument&) { VTShowFps(true); return Done(); }},
    {DebugCommandId::VTMsgs, [](const Argument& a) { return MessageTrace(a, "VTMsgs", true, VTSetMessageTrace); }},
    {DebugCommandId::VTSetAutomatedTestMode, SetAutomatedTestMode},
    {DebugCommandId::WhoIsComp, WhoIsComp},
    {DebugCommandId::WVOFF, [](const Argument&) { WVOff(); return Done(); }},
    {DebugCommandId::WVON, [](const Argument&) { WVOn(); return Done(); }},
    {DebugCommandId::WVSETBUFSZ, [](const Argument& a) {
         if (!a.text.empty())
             WVSetBufferSize(static_cast<std::uint32_t>(std::strtoul(a.text.c_str(), nullptr, 10)));
         return Done();
     }},
    {DebugCommandId::BoardSimulation, BoardSimulation},
};
// clang-format on

}  // namespace

int CabshellRunCopyData(const CopyDataCommand& command)
{
    return OnDebugCommand(command.id, command.hasData ? Narrow(command.argument) : std::string());
}

int OnDebugCommand(unsigned id, const std::string& text)
{
    int number = 0;
    const Argument argument{text, ReadNumber(text, &number), number};
    for (const Command& command : kCommands)
        if (command.id == id)
            return command.run(argument);
    return Unrecognized(argument);
}

void DebugCommandsSetBoardInput(BoardInput* input) { g_boardInput = input; }
