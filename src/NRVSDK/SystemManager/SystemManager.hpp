#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include "IPC/IPCTaskBase.hpp"
#include "OSWrapper/BinarySemaphore.hpp"
#include "SystemManager/SysMgrStates.hpp"
#include "TimerService/NRVTimer.hpp"

// The task that brings the program up, carries it through the machine's
// ignition cycles and takes it down. Other tasks reach it only through the
// SysMgr API (SysMgrAPI.hpp): readers under its lock, requests as messages.
class SystemManager : public IPCTaskBase {
public:
    static constexpr std::uint32_t POLLING_TIMER_ID = 87654321;
    static constexpr std::uint32_t POLLING_PERIOD_MS = 200;

    SystemManager();
    ~SystemManager() override;

    BinarySemaphore& Lock() { return m_lock; }

    // Read under Lock() by the API.
    std::uint32_t State() const { return m_state; }
    std::uint32_t Substate() const { return m_substate; }
    std::uint32_t PowerState() const { return m_powerState; }
    std::uint32_t AvailabilityState() const { return m_availabilityState; }
    std::uint32_t AvailabilityReason() const { return m_reasonCode; }
    bool IsColdBoot() const { return m_coldBoot; }
    std::uint32_t WarmBootTime() const { return m_warmBootTime; }
    std::uint32_t StartTime() const { return m_startTime; }
    std::uint32_t WarmBootCount() const { return m_warmBootCount; }
    std::uint32_t ShutdownLevel() const { return m_shutdownLevel; }
    std::uint8_t DataErrorFlag() const { return m_dataError; }
    std::uint8_t IgnoreLockedState() const { return m_ignoreLockedState; }
    std::uint32_t ExtMediaState() const { return m_mediaState; }

    // Set under Lock() by the API.
    void RaiseShutdownLevel(std::uint32_t level);
    void ResetWatchdog(std::uint32_t id) { m_watchdogReset[id] = 1; }
    void SetWarmBootMaximum(std::uint32_t count) { m_warmBootMaximum = count; }

protected:
    std::uint32_t InitializeTask() override;
    void Start() override;
    void Stop() override;
    void Quit() override;
    void SetRunningFlag() override {}
    void ResetRunningFlag() override {}
    void ResetInitializedFlag() override {}
    void ProcessMessage(const IPCMessage& message) override;

private:
    struct Wait;

    void ColdBoot();
    void SetSubstate(std::uint32_t state, std::uint32_t substate);
    void UpdateBootProgress();
    void HandlePollingTimer();
    // One round of the step families, as the polling timer runs them.
    void RunSteps();
    std::uint32_t UpdatePowerState();
    void UpdateExtMediaStatus();
    void PublishExtMedia(const char* format, std::uint32_t value);
    void PublishAvailability(std::uint32_t state);
    bool CheckCanLoad(std::uint32_t power);
    bool CheckMustUnload(std::uint32_t power);
    void SwitchRendering(bool on);

    void RunningSteps();
    void DataLoadSteps();
    void UnloadSteps();
    void BackToAppsInitializedSteps();
    // A start round whose tasks may have taken the start command is given up
    // (a quit, or the key off on a warm boot): the back steps stop those
    // tasks from the round's own state. True when it was given up now.
    bool GiveUpTheStart(const char* why);
    // The back steps of a given-up start round are under way.
    bool StoppingAGivenUpStart() const;
    void BackToOSInitialized();

    // A waiting step: true once `done`, or when its limit ran out (logged and
    // the reboot level raised). A watchdog reset restarts the limit.
    bool WaitStep(bool done, std::uint32_t& stamp, std::uint32_t limitMs, int watchdog, const char* resetText,
                  std::uint32_t level, const char* timeoutText, CompMask_T bits);
    bool WatchdogWasReset(int id);
    // True once a quit was requested (logged the first time).
    bool QuitStopsColdBootWait();
    // Waits until no INITIALIZED bit is left outside `ignored`, serving
    // subscriptions meanwhile; false (and timeoutText logged) after limitMs.
    bool QuitWait(CompMask_T ignored, std::uint32_t limitMs, const char* timeoutText);
    // Between two steps of the quit: serves the subscriptions that come, for
    // `ms` at most or until a component flag changes.
    void ServeSubscriptions(std::uint32_t ms);

    BinarySemaphore m_lock;
    std::unique_ptr<NRVTimer> m_pollingTimer;

    // What the API reads. The cold boot writes some of these before the task's
    // loop runs and without the lock, and the watchdog flags are read by the
    // cold boot's wait without it; each is one atomic word so no reader ever
    // sees a torn or stale value.
    std::atomic<std::uint32_t> m_availabilityState{ADAS_NO_DATA_LOADED};
    std::atomic<std::uint32_t> m_reasonCode{ADNLRC_NULL};
    std::atomic<std::uint32_t> m_mediaState{0};
    std::uint32_t m_previousMediaState = 0;
    std::atomic<std::uint8_t> m_ignoreLockedState{0};
    bool m_firstMediaReportPending = false;

    std::atomic<std::uint32_t> m_state{SYSMGR_STATE_OS_INITIALIZED};
    std::atomic<std::uint32_t> m_substate{ST_OSLS_START};
    std::atomic<std::uint32_t> m_powerState{POWER_STATE_NORMAL};
    std::uint8_t m_forceUnload = 0;
    std::atomic<std::uint8_t> m_dataError{0};
    std::array<std::atomic<std::uint8_t>, SMW_COUNT> m_watchdogReset{};
    std::atomic<std::uint32_t> m_shutdownLevel{SYSMGR_SHUTDOWN_NONE};
    std::atomic<std::uint32_t> m_warmBootTime{0};
    // When the applications were last being brought up.
    std::atomic<std::uint32_t> m_startTime{0};
    std::atomic<std::uint32_t> m_warmBootCount{0};
    std::atomic<std::uint32_t> m_warmBootMaximum{0};
    std::atomic<bool> m_coldBoot{true};
    bool m_stepInProgress = false;
    int m_lastProgress = -1;
    bool m_renderingOn = false;
    bool m_coldBootWaitEndedByQuit = false;
    // From the quit request on, only subscriptions are processed.
    bool m_quitting = false;

    // Each step family remembers where it stands and when its wait began.
    std::uint32_t m_runningStep = ST_ARS_START;
    std::uint32_t m_backStep = ST_BAIS_START;
    std::uint32_t m_loadStep = ST_ADLS_START;
    std::uint32_t m_unloadStep = ST_BARS_START;
    std::uint32_t m_stepStart = 0;  // time the family's first step began
    std::uint32_t m_waitStamp = 0;  // time the current wait's limit counts from
    std::uint32_t m_powerInStep = POWER_STATE_NORMAL;
};

// The one instance, created on first use.
SystemManager* GetSystemManager();
// The instance when it exists; never creates one.
SystemManager* SysMgrInstance();
void SysMgrDelete();
// Spawns task row 0/1300 "SysMgr"; SysMgrIsRunning is true until its loop ends.
void SysMgrSpawn();
bool SysMgrIsRunning();
// True once the system manager's queue exists, so a request sent now arrives.
bool SysMgrAcceptsRequests();
// Records a quit request (the API does this before sending it): the cold boot
// stops waiting for tasks, and the back-to-apps-initialised steps for the key.
void SysMgrNoteQuitRequest();
bool SysMgrIsQuitRequested();
// A run of the program starts without the quit of an earlier one in the same
// process: its waits would otherwise end before they began.
void SysMgrForgetQuitRequest();
// Called on the system manager's thread once its loop has ended (nullptr:
// nobody), so that the window need not poll SysMgrIsRunning.
void SysMgrSetEndObserver(void (*observer)());
// The system manager's own history, "SystemManager Debug Log".
class DebugHistory;
DebugHistory& SysMgrDebugLog();
