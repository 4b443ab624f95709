#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// The two service actions of the key monitor: a screen snapshot, and the full
// debug dump (ignition log, status listings, a screen capture and all debug
// histories). Both write into the folder "DebugFiles" of medium 0, naming
// files by a prefix and the local time "yyyymmdd-hhmmss".

// The first call starts the snapshot task "ScrnCap", which takes a snapshot at
// once; later calls ask it for one more. Requests made while one is pending
// add nothing.
void RequestScreenSnapshot();
// Ends the snapshot task (at program exit): a snapshot under way completes.
void ScreenSnapshotShutdown();

// The full dump, on the calling thread (the window's) at priority 0. The
// status sections go to the console and into the dump file.
void DebugDumpToFile();
// The status sections on the debug output.
void DebugStatusDump();
// Copies the ignition controller's event log into the file and clears it.
void IgnitionLogDump(std::FILE* file);
// True when the free space of the application data area is known and at
// least bytes.
bool HasFreeSpace(std::uint64_t bytes);

// The debug folder as a device path ("\NAND Flash\apps\DebugFiles"), created
// with its parents when missing.
std::string DebugFilesFolder();

// What the dump needs from parts of the system above this module. Each may be
// left null: its step is then skipped.
struct DebugDumpHooks {
    void (*graphicsLock)() = nullptr;        // the terminal's graphics lock around a capture
    void (*graphicsUnlock)() = nullptr;
    bool (*isAutomatedTestMode)() = nullptr; // snapshots then go to "X:\xyz.bmp"
    void (*showAppsDataStats)() = nullptr;   // "APPS DATA STATS" section
    void (*showMappingLayers)() = nullptr;   // "MAPPING LAYERS" section
};
void DebugDumpSetHooks(const DebugDumpHooks& hooks);
DebugDumpHooks DebugDumpGetHooks();

// The free space of the application data area: false when unknown. The
// default asks the host for the file system of medium 0.
using DebugDumpFreeSpaceFunction = bool (*)(std::uint64_t* bytesFree);
void DebugDumpSetFreeSpaceFunction(DebugDumpFreeSpaceFunction function);

// The pauses of the dump and the snapshot (LED signals, letting the console
// drain). The default sleeps on the program's time base.
using DebugDumpPauseFunction = void (*)(std::uint32_t ms);
void DebugDumpSetPauseFunction(DebugDumpPauseFunction function);
