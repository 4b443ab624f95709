#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "OBDTool/CDataUpdateTask.hpp"
#include "OBDTool/CDiagnosticManager.hpp"
#include "OBDTool/CUseful/CQueue.hpp"
#include "OBDTool/COBDToolVIObjects.hpp"
#include "OBDTool/CUserInterfaceManager.hpp"
#include "OBDTool/DiagnosticTables.hpp"
#include "OBDTool/OBDEvent.hpp"
#include "OSWrapper/TaskDB.hpp"
#include "SystemState/TimeBaseWait.hpp"

class COBDToolScreens;
class VI;

// Mask ids of the tool's pool the core works with.
constexpr std::uint16_t OBD_MASK_ADDRESSES = 4068;
constexpr std::uint16_t OBD_MASK_CODES = 4257;
constexpr std::uint16_t OBD_MASK_CODE_DETAILS_1 = 4155;
constexpr std::uint16_t OBD_MASK_CODE_DETAILS_2 = 4156;
constexpr std::uint16_t OBD_MASK_CODE_DETAILS_3 = 4157;
constexpr std::uint16_t OBD_MASK_LEAVE_PROMPT = 4314;
constexpr std::uint16_t OBD_MASK_MESSAGE_CENTER = 5035;
constexpr std::uint16_t OBD_KEY_ADDRESSES = 1087;
constexpr std::uint16_t OBD_KEY_CODES = 1094;
constexpr std::uint16_t OBD_TASK_ID = 4700;
constexpr std::uint32_t OBD_EVENT_QUEUE_DEPTH = 100;

// The OBD tool: everything it owns, and its command entry from the message
// center. The entry runs on the message center's threads and touches only
// the attributes, the letters, the current mask before the task exists and
// the event queue; the rest belongs to the tool task, started by the first
// open.
class COBDToolApp {
public:
    COBDToolApp();
    virtual ~COBDToolApp();
    COBDToolApp(const COBDToolApp&) = delete;
    COBDToolApp& operator=(const COBDToolApp&) = delete;

    std::uint32_t Command(std::uint32_t command, std::intptr_t a, std::intptr_t b);
    void SetAttribute(std::uint32_t id, std::intptr_t value);
    void WaitForSuspend();

    void SetCurrentMask(std::uint16_t mask);
    std::uint16_t GetCurrentMask() const { return m_currentMask; }
    std::uint16_t GetPreviousMainMask() const { return m_previousMainMask; }
    std::uint8_t GetVehicleNode() const { return std::uint8_t(m_vehicleNode.load()); }
    std::uint8_t GetTerminalNode() const { return std::uint8_t(m_terminalNode.load()); }
    bool GetAttribute3() const { return m_attribute3; }
    char GetLetter1() const { return char(m_language.load() & 0xFF); }
    char GetLetter2() const { return char(m_language.load() >> 8); }
    VI* GetMessageCenter() const { return m_messageCenter.load(); }
    bool TaskStarted() const { return m_task.load() != nullptr; }

    // The screens the core draws through: the tool's own objects unless
    // others are set; null keeps the tool from drawing.
    void SetScreens(COBDToolScreens* screens) { m_screens = screens; }
    COBDToolScreens* Screens() const { return m_screens; }

    CUserInterfaceManager& UserInterface() { return m_ui; }
    CDiagnosticManager& Diagnostics() { return m_diagnostics; }
    CNodeTable& Nodes() { return m_nodes; }
    CDiagAddressTable& Addresses() { return m_addresses; }
    CCANBusTable& Buses() { return m_buses; }
    CDTCTable& Codes() { return m_codes; }
    CDataUpdateTask& DataUpdater() { return *m_updater; }
    // The update task the handlers drive: the tool's own unless another is
    // set before the tool starts.
    void SetDataUpdater(CDataUpdateTask* updater) { m_updater = updater != nullptr ? updater : &m_dataUpdater; }
    COBDToolVIObjects& VIObjects() { return m_viObjects; }
    CQueue<OBDEvent_T>& Events() { return m_events; }

    // The task's result once it ended; 0 while it runs.
    std::uint32_t TaskResult() const { return m_taskResult; }
    // Waits for the tool task to end (after a quit).
    void JoinTask();
    // Waits at most ms for the tool task to end: true when it has ended or
    // was never started.
    bool WaitForTaskEnd(std::uint32_t ms);

private:
    static void TaskBody(void* self);
    void Post(std::uint32_t code, std::uint32_t param1 = 0, std::uint32_t param2 = 0);
    bool WaitSuspended(std::uint32_t ms);
    void SetLaunched(bool launched);

    // The engine's callbacks find the manager through module data, so the
    // manager is constructed before the user interface manager uses it.
    CDiagnosticManager m_diagnostics;
    CUserInterfaceManager m_ui;
    CNodeTable m_nodes;
    CDiagAddressTable m_addresses;
    CCANBusTable m_buses;
    CDTCTable m_codes;
    CDataUpdateTask m_dataUpdater;
    CQueue<OBDEvent_T> m_events;
    std::uint16_t m_currentMask = 0;
    std::uint16_t m_previousMainMask = OBD_MASK_ADDRESSES;
    std::atomic<ThreadHandle> m_task{nullptr};
    std::atomic<bool> m_joined{false};
    std::atomic<VI*> m_messageCenter{nullptr};
    std::atomic<std::uint32_t> m_vehicleNode{0};
    std::atomic<std::uint32_t> m_terminalNode{0};
    std::atomic<bool> m_attribute3{true};
    // Both letters in one word: written on the message center's thread.
    std::atomic<std::uint16_t> m_language{std::uint16_t('e' | 'n' << 8)};
    std::atomic<std::uint32_t> m_taskResult{0};
    TaskEndLatch m_end;
    COBDToolVIObjects m_viObjects{*this};
    COBDToolScreens* m_screens = &m_viObjects;
    CDataUpdateTask* m_updater = &m_dataUpdater;
};

// The program's tool and its command entry, registered as tool 1.
COBDToolApp& OBDToolApp();
std::uint32_t OBDToolCommand(std::uint32_t command, std::intptr_t a, std::intptr_t b);
// The program's tool's end wait, registered as tool 1's.
bool OBDToolWaitForEnd(std::uint32_t timeoutMs);
