#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "NRVUtilities/DateTime.hpp"
#include "NetworkInfo/CDataUpdater.hpp"
#include "NetworkInfo/CNIMBuses.hpp"
#include "NetworkInfo/CNIMPages.hpp"
#include "NetworkInfo/NIMEvent.hpp"
#include "NetworkInfo/OBDTEAPIShell.hpp"
#include "NetworkInfo/UserIM/CUserIM.hpp"
#include "OSWrapper/TaskDB.hpp"
#include "SystemState/TimeBaseWait.hpp"

class IsoStack;
class VI;

// Network Info, tool 2 of the message center: everything it owns and its
// command entry. The entry runs on the message center's threads and only
// stores attributes, zeroes the reset stamps and posts events; the task
// "NIM", started by the first open, does the rest.
class CNIMApp {
public:
    CNIMApp();
    ~CNIMApp();
    CNIMApp(const CNIMApp&) = delete;
    CNIMApp& operator=(const CNIMApp&) = delete;

    std::uint32_t Command(std::uint32_t command, std::intptr_t a, std::intptr_t b);
    void SetAttribute(std::uint32_t attribute, std::intptr_t value);

    // The pages the tool draws through (none keeps the objects from starting).
    void SetPages(CNIMPages* pages) { m_pages = pages; }
    CNIMPages* Pages() const { return m_pages; }
    // Another stack than the program's (tests).
    void SetStack(IsoStack* stack);
    IsoStack& Stack() const;

    CUserIM& UserIM() { return m_ui; }
    CNIMBusTable& Buses() { return m_buses; }
    CDataUpdater& Updater() { return m_updater; }
    OBDTEAPIShell& Engine() { return m_engine; }
    CCDAPIShell& CCD() { return m_ccd; }
    CNIMQueue& Events() { return m_events; }
    // Written under the bus table's records lock (the message center's
    // thread zeroes them); ResetStamp reads one under it.
    std::array<DateTime, 6>& ResetStamps() { return m_stamps; }
    DateTime ResetStamp(std::size_t entry) const
    {
        std::lock_guard lock(m_buses.RecordsLock());
        return m_stamps[entry];
    }

    std::uint16_t StartPage() const { return m_startPage.load(); }
    void SetStartPage(std::uint16_t page) { m_startPage = page; }
    VI* MessageCenter() const { return m_messageCenter.load(); }
    std::uint32_t Attribute(std::uint32_t which) const { return which == 1 ? m_bus0Node.load() : m_bus1Node.load(); }
    bool CCDPresent() const { return m_ccdPresent.load(); }
    char Letter1() const { return char(m_language.load() & 0xFF); }
    char Letter2() const { return char(m_language.load() >> 8); }
    bool TaskStarted() const { return m_task.load() != nullptr; }
    // The message center told the task to quit. The task's own suspend
    // empties its queue, and with it a quit posted meanwhile: the task looks
    // here before each wait.
    bool Quitting() const { return m_quit.load(); }
    // Waits for the task once it was told to quit (or ended by itself).
    void JoinTask();
    // Waits at most ms of the program's time for the task to end: true when
    // it has ended or was never started.
    bool WaitForTaskEnd(std::uint32_t ms);

private:
    static void TaskBody(void* self);
    void Post(std::uint32_t type, std::uint32_t a = 0, std::uint32_t b = 0);
    void WaitForSuspend();
    void Quit();
    void SetLaunched(bool launched);

    CNIMPages* m_pages = nullptr;
    IsoStack* m_stack = nullptr;
    CNIMQueue m_events;
    CNIMBusTable m_buses;
    AnalogAPIShell m_analog;
    CCDAPIShell m_ccd;
    OBDTEAPIShell m_engine;
    CDataUpdater m_updater;
    CUserIM m_ui;
    std::array<DateTime, 6> m_stamps;
    std::atomic<std::uint16_t> m_startPage{0};
    std::atomic<ThreadHandle> m_task{nullptr};
    std::atomic<bool> m_joined{false};
    std::atomic<bool> m_quit{false};
    std::atomic<VI*> m_messageCenter{nullptr};
    std::atomic<std::uint32_t> m_bus0Node{0};
    std::atomic<std::uint32_t> m_bus1Node{0};
    std::atomic<bool> m_ccdPresent{true};
    std::atomic<std::uint16_t> m_language{std::uint16_t('e' | 'n' << 8)};
    TaskEndLatch m_end;
};

// The program's tool and its command entry, registered as tool 2.
CNIMApp& NIMApp();
std::uint32_t NIMCommand(std::uint32_t command, std::intptr_t a, std::intptr_t b);
// The program's tool's end wait, registered as tool 2's.
bool NIMWaitForEnd(std::uint32_t timeoutMs);
