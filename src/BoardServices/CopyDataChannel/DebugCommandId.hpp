#pragma once

#include <cstdint>

// The ids of the debug commands, named as they are typed in the shell: the
// debug-command library sends them and the program's window runs them.
namespace DebugCommandId {
constexpr std::uint32_t KX3Help = 0;
constexpr std::uint32_t adcServSetTemp = 1;
constexpr std::uint32_t adcServShow = 2;
constexpr std::uint32_t arenaDump = 4;
constexpr std::uint32_t CanLogOn = 5;
constexpr std::uint32_t CanLogOff = 6;
constexpr std::uint32_t CCDEnable = 7;
constexpr std::uint32_t checkStack = 8;
constexpr std::uint32_t clearCurvedTrackRecordedPoints = 9;
constexpr std::uint32_t CompRegShow = 10;
constexpr std::uint32_t DeleteStoredPools = 11;
constexpr std::uint32_t enableCurvedTrackRecordedPoints = 13;
constexpr std::uint32_t EraseAllContextData = 15;
constexpr std::uint32_t EraseOneContextData = 16;
constexpr std::uint32_t fakeRQMoff = 17;
constexpr std::uint32_t fakeRQMon = 18;
constexpr std::uint32_t GDMappingHelp = 19;
constexpr std::uint32_t healthMonRAMMonitorOff = 20;
constexpr std::uint32_t healthMonRAMMonitorOn = 21;
constexpr std::uint32_t healthMonResetErrors = 22;
constexpr std::uint32_t HistoryDumpAllToFile = 23;
constexpr std::uint32_t i = 24;
constexpr std::uint32_t InfServReset = 25;
constexpr std::uint32_t InfServStatus = 26;
constexpr std::uint32_t ISOShowNameTable = 27;
constexpr std::uint32_t memPartitionShow = 29;
constexpr std::uint32_t memShow = 30;
constexpr std::uint32_t MfgInfoShow = 31;
constexpr std::uint32_t MfgInfoRepair = 32;
constexpr std::uint32_t NAHelp = 33;
constexpr std::uint32_t Personality = 34;
constexpr std::uint32_t QUIT = 35;
constexpr std::uint32_t setZoom = 37;
constexpr std::uint32_t showAppsDataStats = 38;
constexpr std::uint32_t ShowSyncFlags = 39;
constexpr std::uint32_t SysMgrRequestReboot = 40;
constexpr std::uint32_t VIMsgs = 41;
constexpr std::uint32_t VTFpsHide = 42;
constexpr std::uint32_t VTFpsShow = 43;
constexpr std::uint32_t VTMsgs = 44;
constexpr std::uint32_t VTSetAutomatedTestMode = 45;
constexpr std::uint32_t WhoIsComp = 46;
constexpr std::uint32_t WVOFF = 47;
constexpr std::uint32_t WVON = 48;
constexpr std::uint32_t WVSETBUFSZ = 49;
// Not one of the device's commands: the simulated board's switches, sent by
// the shell stand-in only ("shellbridge --board ignition off").
constexpr std::uint32_t BoardSimulation = 1000;
}  // namespace DebugCommandId
