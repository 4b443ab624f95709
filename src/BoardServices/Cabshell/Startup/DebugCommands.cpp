#include "Startup/DebugCommands.hpp"

#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include "ADCServ/ADCServ.hpp"
#include "Board/BoardSim.hpp"
#include "CANLogger/CanLogger.hpp"
#include "CCDServ/CCDServ.hpp"
#include "ContextData/ComponentContextData.hpp"
#include "FileSystemService/FileSystemServiceAPI.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "IPC/ComponentRegistry.hpp"
#include "IPC/SyncComponent.hpp"
#include "ISO11783/ISOStack.hpp"
#include "MessageLibrary/VTMessage.hpp"
#include "MfgInfo/MfgInfo.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "OSWrapper/MemoryStatus.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/SharedMemory.hpp"
#include "OSWrapper/SyncObjectList.hpp"
#include "ScreenCapture/EventLog.hpp"
#include "OSWrapper/TaskDB.hpp"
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

}  // namespace

int CabshellRunCopyData(const CopyDataCommand& command)
{
    OnDebugCommand(command.id, command.hasData ? Narrow(command.argument) : std::string());
    return 1;
}

int OnDebugCommand(unsigned id, const std::string& arg)
{
    int n = 0;
    const bool haveNumber = ReadNumber(arg, &n);
    switch (id) {
    case 1:
        if (haveNumber)
            ADC_SetTemperatureOverride(n);
        else
            PrintLines({"Usage:\n", "   adcServSetTemp <newTemperature>\n",
                        "      where <newTemperature> is in 10ths of a degree C, positive or negative.\n"});
        break;
    case 2:
        ADC_Show();
        break;
    case 4:
        MsgQShowAll();
        SyncObjectListShow();
        break;
    case 5:
        CanLogger(1);
        break;
    case 6:
        CanLogger(0);
        break;
    case 7:
        CCDServSetBusConnected(true);
        break;
    case 8:
        DebugPrintf("This command is not implemented yet.\n");
        break;
    case 9:
        DebugPrintf("clearCurvedTrackRecordedPoints() is not supported yet!\n");
        break;
    case 10:
        CompRegShow();
        break;
    case 13:
        if (haveNumber)
            DebugPrintf("enableCurvedTrackRecordedPoints() is not supported yet!\n");
        else
            PrintLines({"Usage:\n", "   enableCurvedTrackRecordedPoints <value>\n"});
        break;
    case 15:
        ContextDataDeleteAllFiles();
        break;
    case 16:
        if (haveNumber)
            ContextDataDeleteFile(n);
        else
            PrintLines({"Usage:\n", "   EraseOneContextData <contextType>\n"});
        break;
    case 17:
    case 18:
        DebugPrintf("CCD transmit object not instantiated.\n\r");
        break;
    case 20:
        HealthMonRAMMonitorOff();
        break;
    case 21:
        HealthMonRAMMonitorOn();
        break;
    case 22:
        HealthMonResetErrors();
        break;
    case 23:
        HistoryDumpAllToDefaultFile();
        break;
    case 24:
        TaskDBShow();
        break;
    case 29:
        SharedData_PartitionShow();
        break;
    case 25:
        InfineonServForceReset();
        break;
    case 26:
        InfineonServShowStatus();
        break;
    case 27:
        ISODumpNameTable();
        break;
    case 30:
        MemShow(haveNumber ? n : 0);
        break;
    case 31:
        MfgInfoShow();
        break;
    case 32: {
        char part[64] = {}, pin[64] = {};
        int major = 0, minor = 0;
        if (std::sscanf(arg.c_str(), "%63s %63s %d %d", part, pin, &major, &minor) == 4) {
            const std::uint32_t hw = static_cast<std::uint32_t>(major & 0xFF) << 24 |
                                     static_cast<std::uint32_t>(minor & 0xFF) << 16;
            MfgInfoRepair(part, pin, hw, 0, 0, 0);
        } else {
            UsageMfgInfoRepair();
        }
        break;
    }
    case 34:
        if (haveNumber)
            MfgInfoChangePersonality(static_cast<std::uint32_t>(n) & 0xFF);
        else
            UsagePersonality();
        break;
    case 35:
        CabshellRequestClose();
        break;
    case 38:
        showAppsDataStats();
        break;
    case 39:
        SyncComponent::ShowSyncFlags();
        break;
    case 40:
        SysMgrRequestReboot();
        break;
    case 41:
        if (haveNumber)
            VIAPI_SetTraceMode(static_cast<std::uint32_t>(n));
        else
            UsageMessageTrace("VIMsgs", false);
        break;
    case 44:
        if (!haveNumber)
            UsageMessageTrace("VTMsgs", true);
        break;
    case 45:
        if (haveNumber)
            DebugPrintf("VT: Automated Test Mode %s\n", n != 0 ? "ENABLED" : "DISABLED");
        else
            PrintLines({"Usage:\n", "   VTSetAutomatedTestMode <enabledFlag>\n"});
        break;
    case 42:
    case 43:
        DebugPrintf("VT: %s frames per second\n", id == 43 ? "SHOW" : "HIDE");
        break;
    case 46:
        if (!arg.empty()) {
            DebugPrintf("   cmdLineParams='%s'>\n", arg.c_str());
            SyncComponent::PrintComponentList(arg.c_str());
        } else {
            PrintLines({"Usage:\n", "   WhoIsComp <syncFlagString>\n", "      Ex: WhoIsComp 0x00008000 00000000\n"});
        }
        break;
    case 47:
        WVOff();
        break;
    case 48:
        WVOn();
        break;
    case 49:
        if (!arg.empty())
            WVSetBufferSize(static_cast<std::uint32_t>(std::strtoul(arg.c_str(), nullptr, 10)));
        break;
    case kBoardSimulationCommand: {
        // Not one of the device's commands: what a technician does to the
        // board by hand, for the simulated one.
        char what[32] = {}, state[32] = {};
        if (std::sscanf(arg.c_str(), "%31s %31s", what, state) == 2 && std::string(what) == "ignition" &&
            (std::string(state) == "on" || std::string(state) == "off")) {
            BoardSimSetIgnition(std::string(state) == "on");
            DebugPrintf("Board: ignition switched %s\n", state);
        } else {
            PrintLines({"Usage:\n", "   board ignition on|off\n"});
        }
        break;
    }
    default:
        DebugPrintf("Unrecognized debug command\n");
        break;
    }
    return 1;
}
