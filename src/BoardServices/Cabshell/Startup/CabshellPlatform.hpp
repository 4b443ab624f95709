#pragma once

#include <atomic>

#include "SystemManager/SysMgrPlatform.hpp"

// The program's side of the system manager: which board and platform services
// it drives, and the six start hooks the window installs.
class CabshellPlatform final : public SysMgrPlatform {
public:
    bool IsoStackReady() override;
    bool AllNodesClaimed() override;
    void WatchClaims(void (*changed)()) override;
    void StartCCDService() override;
    void InitializeFileSystem() override;
    void StartPlatformServices() override;
    void StartTerminal() override;
    void StartPlatformTasks() override;
    void StartTerminalServices() override;
    void SetRendering(bool on) override;
    bool CallStartHook(int index) override;
    void BuildSoftwareIdentification() override;

    void PollIgnition() override;
    bool IsSleepRequestActive() override;
    void SetAppSleepRequest(bool on) override;
    bool IsSystemSleeping() override;
    bool IsIgnitionStateKnownAndOn() override;
    void MaintainPower() override;
    void RebootNow() override;
    bool IsCardPresent() override { return cardPresent.load(); }
    bool VersionedApplicationFolder(std::string& path) override;
    bool FolderExists(const std::string& path) override;
    void CreatePersistentDataFolder() override;
    void WakeBuses() override;
    void SleepBuses() override;
    void PrintMemoryAndNameTable() override;

    void SetSplashProgress(int phase, int value, const char* text) override;
    void RedrawSplash(bool drawBar) override;
    void ResetSplashProgress() override;

    void QuitTerminalClients() override;
    void WakeWaitersForQuit() override;
    void StopIsoStackTask() override;
    void QuitTerminal() override;
    void StopPlatformServices() override;
    void StopRecordServices() override;

    // Kept by the window from the card folder's presence.
    std::atomic<bool> cardPresent{false};
};
