#include "DebugCommandExtension/Shellbridge.hpp"

#include <algorithm>
#include <cwctype>
#include <string>

#include "CopyDataChannel/CopyDataChannel.hpp"
#include "CopyDataChannel/DebugCommandId.hpp"

namespace {

constexpr ShellbridgeCommand kCommands[] = {
    {L"KX3Help", DebugCommandId::KX3Help, L"Display all debug commands."},
    {L"adcServSetTemp", DebugCommandId::adcServSetTemp, L"Override temperature sensor readings with the value given."},
    {L"adcServShow", DebugCommandId::adcServShow, L"Display current values of all analog inputs."},
    {L"arenaDump", DebugCommandId::arenaDump, L"Show IDs/Handles of various system resources (queues, etc)."},
    {L"CanLogOn", DebugCommandId::CanLogOn, L"Turn on CAN message logging to DebugHistory."},
    {L"CanLogOff", DebugCommandId::CanLogOff, L"Turn off CAN message logging to DebugHistory."},
    {L"CCDEnable", DebugCommandId::CCDEnable, L"Fake a received CCD message so CCD functionality will be turned on."},
    {L"checkStack", DebugCommandId::checkStack, L"(TBD)"},
    {L"clearCurvedTrackRecordedPoints", DebugCommandId::clearCurvedTrackRecordedPoints, L"Clears all CurvedTrack recorded points."},
    {L"CompRegShow", DebugCommandId::CompRegShow, L"Dump the contents of the Component Registry in a readable form."},
    {L"DeleteStoredPools", DebugCommandId::DeleteStoredPools, L"Delete the pools stored on the display."},
    {L"enableCurvedTrackRecordedPoints", DebugCommandId::enableCurvedTrackRecordedPoints, L"Turn CurvedTrack recorded points on/off."},
    {L"EraseAllContextData", DebugCommandId::EraseAllContextData, L"Erase all the context database files."},
    {L"EraseOneContextData", DebugCommandId::EraseOneContextData, L"Erase one context database file."},
    {L"fakeRQMoff", DebugCommandId::fakeRQMoff, L"Turn off fake RQM messages to RVX type."},
    {L"fakeRQMon", DebugCommandId::fakeRQMon, L"Turn on fake RQM messages to RVX type."},
    {L"GDMappingHelp", DebugCommandId::GDMappingHelp, L"Guidance mapping command-line help."},
    {L"healthMonRAMMonitorOff", DebugCommandId::healthMonRAMMonitorOff, L"Shuts off the RAM monitor started with healthMonRAMMonitorOn."},
    {L"healthMonRAMMonitorOn", DebugCommandId::healthMonRAMMonitorOn, L"Prints RAM use statistics every 10 seconds to the console port."},
    {L"healthMonResetErrors", DebugCommandId::healthMonResetErrors, L"Resets the system health monitor error tracking status."},
    {L"HistoryDumpAllToFile", DebugCommandId::HistoryDumpAllToFile, L"Dump all DebugHistory logs to a file."},
    {L"i", DebugCommandId::i, L"Show running threads within KX3 process."},
    {L"InfServReset", DebugCommandId::InfServReset, L"Reset CAN driver"},
    {L"InfServStatus", DebugCommandId::InfServStatus, L"Show CAN driver diagnostics"},
    {L"ISOShowNameTable", DebugCommandId::ISOShowNameTable, L"Shows ISO Name Table"},
    {L"memPartitionShow", DebugCommandId::memPartitionShow, L"Shows memory partition use statistics."},
    {L"memShow", DebugCommandId::memShow, L"Shows global memory use statistics."},
    {L"MfgInfoShow", DebugCommandId::MfgInfoShow, L"Dumps the Manufacturing Info Block for this display."},
    {L"MfgInfoRepair", DebugCommandId::MfgInfoRepair, L"Initializes the Manufacturing Info Block for this display."},
    {L"NAHelp", DebugCommandId::NAHelp, L"Show summary of NetworkAccess debug commands."},
    {L"Personality", DebugCommandId::Personality, L"Select display personality (0 = KX3-Basic, 1 = ZQD-Advanced.)"},
    {L"QUIT", DebugCommandId::QUIT, L"Quit the app - Engineering Mode Only"},
    {L"setZoom", DebugCommandId::setZoom, L"Set zoom percentage for current zoom level."},
    {L"showAppsDataStats", DebugCommandId::showAppsDataStats, L"Prints statistics for the Application Data area of internal flash."},
    {L"ShowSyncFlags", DebugCommandId::ShowSyncFlags, L"Prints values of all Sync Flags."},
    {L"SysMgrRequestReboot", DebugCommandId::SysMgrRequestReboot, L"Performs a shutdown to sleep mode, then reboots the display."},
    {L"VIMsgs", DebugCommandId::VIMsgs, L"Enable/disable debug messages in the VIEngine."},
    {L"VTFpsHide", DebugCommandId::VTFpsHide, L"Hide VT frames per second."},
    {L"VTFpsShow", DebugCommandId::VTFpsShow, L"Show VT frames per second."},
    {L"VTMsgs", DebugCommandId::VTMsgs, L"Enable/disable debug messages in the VT."},
    {L"VTSetAutomatedTestMode", DebugCommandId::VTSetAutomatedTestMode, L"Enable/Disable VT Automated Test Mode."},
    {L"WhoIsComp", DebugCommandId::WhoIsComp, L"Prints friendly names for Component IDs in sync flags."},
    {L"WVOFF", DebugCommandId::WVOFF, L"Turn off CeLog logging and flush it to a file"},
    {L"WVON", DebugCommandId::WVON, L"Turn on CeLog logging, wait for WVOFF to flush to file"},
    {L"WVSETBUFSZ", DebugCommandId::WVSETBUFSZ, L"Sets file size for CeLog logging"},
};

bool SameNameIgnoringCase(const wchar_t* a, const wchar_t* b)
{
    std::size_t la = std::wcslen(a), lb = std::wcslen(b);
    if (la != lb)
        return false;
    for (std::size_t i = 0; i < la; ++i)
        if (std::towlower(static_cast<wint_t>(a[i])) != std::towlower(static_cast<wint_t>(b[i])))
            return false;
    return true;
}

// Host wide characters are UTF-32; the window receives UTF-16.
std::u16string ToUtf16(const wchar_t* text)
{
    std::u16string out;
    for (; *text != L'\0'; ++text) {
        auto c = static_cast<std::uint32_t>(*text);
        if (c >= 0x10000 && c <= 0x10FFFF) {
            c -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(c <= 0xFFFF ? c : 0xFFFD));
        }
    }
    return out;
}

const wchar_t* FailureText(CopyDataSendStatus status)
{
    switch (status) {
    case CopyDataSendStatus::NotFound:
        return L"Could not find KX3 window.\n";
    case CopyDataSendStatus::TimedOut:
        return L"KX3 window did not answer in time.\n";
    default:
        return L"KX3 window did not answer.\n";
    }
}

// The program's output is 8-bit text. The shell formats each call into a
// buffer of its own, so long listings are handed over a line (or a slice of a
// long line) at a time.
void PrintOutput(const std::string& text, ShellOutputFunction output)
{
    constexpr std::size_t kSlice = 1000;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end + 1;
        end = std::min(end, at + kSlice);
        std::wstring piece;
        for (std::size_t i = at; i < end; ++i)
            piece.push_back(static_cast<wchar_t>(static_cast<unsigned char>(text[i])));
        output(L"%ls", piece.c_str());
        at = end;
    }
}

}  // namespace

const ShellbridgeCommand* ShellbridgeCommands(std::size_t* count)
{
    if (count != nullptr)
        *count = sizeof kCommands / sizeof kCommands[0];
    return kCommands;
}

extern "C" int ParseCommand(const wchar_t* name, const wchar_t* arguments, ShellOutputFunction output)
{
    if (name == nullptr)
        return 0;
    for (const auto& command : kCommands) {
        if (!SameNameIgnoringCase(command.name, name))
            continue;
        if (command.id == DebugCommandId::KX3Help) {
            const std::wstring rule(76, L'=');
            if (output != nullptr) {
                output(L"%ls\n", rule.c_str());
                output(L"KX3 Debug Commands:\n");
                output(L"%ls\n", rule.c_str());
                for (const auto& entry : kCommands) {
                    if (entry.id == DebugCommandId::KX3Help)
                        continue;
                    output(L"   %ls\n", entry.name);
                    output(L"      %ls\n", entry.help);
                }
            }
            return 1;
        }
        std::u16string argument = arguments != nullptr ? ToUtf16(arguments) : std::u16string();
        CopyDataReply reply;
        const CopyDataSendStatus status = CopyDataSend(command.id, &argument, &reply);
        if (status != CopyDataSendStatus::Sent) {
            if (output != nullptr)
                output(L"%ls", FailureText(status));
            return 0;
        }
        if (output != nullptr)
            PrintOutput(reply.output, output);
        return reply.result;
    }
    return 0;
}
