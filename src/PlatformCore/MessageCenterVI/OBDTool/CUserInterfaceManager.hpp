#pragma once

#include <atomic>
#include <cstdint>

#include "OBDTool/CAMsgHandler.hpp"
#include "OBDTool/OBDEvent.hpp"

class COBDToolApp;
class COBDToolScreens;
class CDataUpdateTask;
class CDiagnosticManager;
class CNodeTable;

// The tool task's side of the OBD tool: start-up, the event loop over the
// tool's queue, the switching between the two main screens, suspend and
// resume, the engineering-mode key gesture and the prompt shown when the
// operator leaves while a controller is connected.
class CUserInterfaceManager {
public:
    static constexpr std::uint32_t kNoTime = 0xFFFFFFFFu;

    explicit CUserInterfaceManager(COBDToolApp& app);
    virtual ~CUserInterfaceManager() = default;
    CUserInterfaceManager(const CUserInterfaceManager&) = delete;
    CUserInterfaceManager& operator=(const CUserInterfaceManager&) = delete;

    std::uint32_t Initialize();
    std::uint32_t Run();
    std::uint32_t Suspend();
    std::uint32_t Resume();
    std::uint32_t ProcessMessageCenterEvents(const OBDEvent_T& event);
    std::uint32_t ProcessUserInterfaceEvents(const OBDEvent_T& event);
    std::uint32_t ProcessEngineEvents(const OBDEvent_T& event);
    std::uint32_t ProcessUpdateEvents(const OBDEvent_T& event);
    std::uint32_t SwitchTo(std::uint32_t index);
    void SendAlarmSuppression(bool on);

    // Read by the message center's thread without a lock.
    bool IsBusy() const { return m_busy; }
    // Set by a handler while it works through operator input.
    void SetBusy(bool on) { m_busy = on; }
    bool IsSuspended() const { return m_suspended; }

    CDAMsgHandler& AddressesHandler() { return m_addressesHandler; }
    CTCMsgHandler& TroubleCodesHandler() { return m_troubleCodesHandler; }
    CAMsgHandler* CurrentHandler() const { return m_current; }
    std::uint32_t GestureState() const { return m_gestureState; }
    bool LeavePromptShown() const { return m_leavePromptShown; }
    bool RestartRequested() const { return m_restartRequested; }
    bool RebuildRequested() const { return m_rebuildTables; }

private:
    void Recover();
    void ApplyRestartRule();
    void ApplyLeavePromptRule(std::uint8_t master, std::uint16_t mask);
    void EndConnection();
    void Gesture(std::uint32_t key, bool pressed);
    void PostEngineeringMode(std::uint32_t mode);
    void Opened();
    void BusyCursor(bool on);
    bool Connected() const;

    COBDToolApp& m_app;
    std::uint32_t m_leavePromptTime = kNoTime;
    bool m_leavePromptShown = false;
    COBDToolScreens* m_screens = nullptr;
    CDiagnosticManager* m_manager = nullptr;
    CNodeTable* m_nodes = nullptr;
    CDataUpdateTask* m_updater = nullptr;
    CAMsgHandler* m_current = nullptr;
    CAMsgHandler* m_handlers[2];
    CDAMsgHandler m_addressesHandler;
    CTCMsgHandler m_troubleCodesHandler;
    bool m_rebuildTables = false;
    std::atomic<bool> m_suspended{true};
    std::atomic<bool> m_busy{false};
    bool m_restartRequested = false;
    std::uint32_t m_gestureState = 0;
    std::uint32_t m_pressTime = 0;
    std::uint32_t m_openTime = 0;
};
