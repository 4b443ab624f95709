#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "OBDTool/DiagnosticTables.hpp"
#include "OBDTool/OBDEvent.hpp"
#include "OSWrapper/TaskDB.hpp"

class CDiagnosticManager;
#include "OBDTool/CUseful/CQueue.hpp"

constexpr std::uint16_t OBD_UPDATE_TASK_ID = 4500;
// Codes of source 3.
constexpr std::uint32_t OBD_UPDATE_SELECTED = 0;  // param1: position, param2: address number
constexpr std::uint32_t OBD_UPDATE_FAILED = 1;    // param1: failure code, param2: address number

// The task "OBDToolD": selects the visible addresses of the chosen node one
// after another through the diagnostic manager, so that their records stay
// current, and tells the tool's task after each which row may be redrawn.
// The tool's task hands it the rows to poll and pauses it before using the
// manager itself. Every wait of the tool's task on the worker is bounded, so
// the screens never hang on a selection; the worker is never killed: Stop
// joins it once its current selection has returned.
class CDataUpdateTask {
public:
    static constexpr std::uint32_t kMaxAddresses = 9;
    // The manager's longest selection (its wait and the engine's reset
    // after a failure) with a margin.
    static constexpr std::uint32_t kAcknowledgeBoundMs = 15000;

    CDataUpdateTask() = default;
    virtual ~CDataUpdateTask();
    CDataUpdateTask(const CDataUpdateTask&) = delete;
    CDataUpdateTask& operator=(const CDataUpdateTask&) = delete;

    void SetLinks(CDiagnosticManager* manager, CQueue<OBDEvent_T>* queue)
    {
        m_manager = manager;
        m_queue = queue;
    }

    // 0 when the worker runs, else the operating system's last error.
    virtual std::uint32_t Start();
    // A new set of rows to poll; wakes a paused worker.
    virtual void SetAddresses(const CNode* node, const std::uint8_t* addresses, std::uint32_t count,
                              std::uint32_t start);
    // Returns once the worker no longer uses the manager (or the bound has
    // passed, which is logged); the task is paused either way.
    virtual void Pause();
    virtual void Stop();
    virtual bool IsPaused() const { return m_paused.load(); }
    // Stop has been asked and the worker may still be ending.
    bool Stopping() const { return m_quit.load(); }
    bool Running() const;

private:
    struct Request {
        CNode node;
        std::uint32_t count = 0;
        std::uint32_t start = 0;
        std::array<std::uint8_t, kMaxAddresses> addresses{};
    };

    static void TaskBody(void* self);
    void Run();
    void Replace(const CNode* node, const std::uint8_t* addresses, std::uint32_t count, std::uint32_t start);
    // The worker's side of the state-changed event.
    void SignalStateChange(bool working);
    void Post(std::uint32_t code, std::uint32_t param1, std::uint32_t param2);
    void Unregister();

    CDiagnosticManager* m_manager = nullptr;
    CQueue<OBDEvent_T>* m_queue = nullptr;
    ThreadHandle m_task = nullptr;

    // The resume event and the state-changed event, as one lock's state:
    // the state-changed side counts the working periods begun and says
    // whether one is under way, so no signal is lost between two looks.
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_resume = false;
    bool m_working = false;
    bool m_ended = false;
    std::uint64_t m_periods = 0;
    bool m_registered = false;

    std::atomic<bool> m_quit{false};
    std::atomic<bool> m_paused{true};
    std::atomic<bool> m_newRequest{false};

    // The data mutex: held only while the request is copied, never across a
    // wait, so taking it is bounded by a copy.
    std::mutex m_dataLock;
    Request m_request;
    // The worker's own copy.
    Request m_copy;
};
