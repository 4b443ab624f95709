#pragma once

#include <cstdint>
#include <string>

// What the system manager drives but does not own: board services, platform
// services and the subsystems it starts and stops. The program installs its
// implementation before the system manager is spawned; every operation has a
// harmless default so that a service not present simply takes no part.
class SysMgrPlatform {
public:
    virtual ~SysMgrPlatform() = default;

    // ISO 11783 stack: initialised and not paused; every active internal node
    // has finished its address claim (claimed or given up).
    virtual bool IsoStackReady() { return true; }
    virtual bool AllNodesClaimed() { return true; }
    // `changed` runs (in the stack's thread) on every claim result; null ends it.
    virtual void WatchClaims(void (*changed)()) { (void)changed; }

    // Cold boot, in order: CCD bus service; file-system paths and the vehicle
    // folder; the platform services (runtime registry, context data, network
    // settings, map engine proxy, CAN bypass, LCD service); the virtual
    // terminal, as soon as those let it claim its addresses; then the unit
    // system and representations and the platform tasks (performance data,
    // serial ports, GPS decode, file-system service).
    virtual void StartCCDService() {}
    virtual void InitializeFileSystem() {}
    virtual void StartPlatformServices() {}
    virtual void StartTerminal() {}
    virtual void StartPlatformTasks() {}
    // The ISO file server and the task controller.
    virtual void StartTerminalServices() {}
    // One of the six start hooks (0..5); false when that hook is missing.
    virtual bool CallStartHook(int index)
    {
        (void)index;
        return false;
    }
    virtual void BuildSoftwareIdentification() {}

    // The polling step.
    virtual void PollIgnition() {}
    virtual bool IsSleepRequestActive() { return false; }
    virtual void SetAppSleepRequest(bool on) { (void)on; }
    virtual bool IsSystemSleeping() { return false; }
    virtual bool IsIgnitionStateKnownAndOn() { return false; }
    virtual void MaintainPower() {}
    virtual void RebootNow() {}
    virtual bool IsCardPresent() { return false; }
    // The versioned application folder of the system flash; false when its
    // path cannot be built.
    virtual bool VersionedApplicationFolder(std::string& path)
    {
        (void)path;
        return false;
    }
    virtual bool FolderExists(const std::string& path)
    {
        (void)path;
        return true;
    }
    virtual void CreatePersistentDataFolder() {}
    virtual void WakeBuses() {}
    virtual void SleepBuses() {}
    virtual void SetRendering(bool on) { (void)on; }
    virtual void PrintMemoryAndNameTable() {}
    virtual void LogEvent(std::uint32_t eventNumber) { (void)eventNumber; }

    // The splash screen's progress bar (phase, value 0-100, text shown under
    // it when not null), its redraw with or without the bar, and its reset.
    virtual void SetSplashProgress(int phase, int value, const char* text)
    {
        (void)phase;
        (void)value;
        (void)text;
    }
    virtual void RedrawSplash(bool drawBar) { (void)drawBar; }
    virtual void ResetSplashProgress() {}

    // Shut-down: internal terminal clients quit; the stack's task and the
    // terminal stop; then the platform services stop in order, those that
    // keep records (context data, runtime registry) after the debug histories.
    virtual void QuitTerminalClients() {}
    // A quit was asked for: tasks that wait for the board (a claim on the
    // bus) rather than for another task's flags look again and take it.
    virtual void WakeWaitersForQuit() {}
    virtual void StopIsoStackTask() {}
    virtual void QuitTerminal() {}
    virtual void StopPlatformServices() {}
    virtual void StopRecordServices() {}
};

// Installs the program's platform (not owned; nullptr restores the defaults).
void SysMgrSetPlatform(SysMgrPlatform* platform);
SysMgrPlatform& SysMgrGetPlatform();
