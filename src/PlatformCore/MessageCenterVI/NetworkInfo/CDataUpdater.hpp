#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "NetworkInfo/CStopFlag.hpp"
#include "OSWrapper/TaskDB.hpp"

class CNIMApp;
struct CNIMNode;

// The background task "NIMD": keeps the visible page current and reads the
// chosen controller's identification and diagnostic addresses. It stops
// cooperatively: each of its waits ends on the stop flag.
class CDataUpdater {
public:
    static constexpr std::uint32_t kSuspendBoundMs = 10000;

    explicit CDataUpdater(CNIMApp& app) : m_app(app) {}
    ~CDataUpdater();
    CDataUpdater(const CDataUpdater&) = delete;
    CDataUpdater& operator=(const CDataUpdater&) = delete;

    std::uint32_t Initialize();
    void Suspend();
    void Resume(std::int32_t bus);
    void Close();

    // The operator moved the controllers list's cursor (the "NIM" task).
    void SelectController();

    bool IsStopped() const;
    std::int32_t Bus() const { return m_bus.load(); }
    std::uint32_t SelectionTime() const { return m_selectionTime.load(); }
    const CStopFlag& StopFlag() const { return m_stop; }
    // The detail cycle's state (0 to 2).
    std::uint32_t DetailState() const { return m_detailState.load(); }
    // The node whose details the detail cycle reads, null for none.
    const CNIMNode* CurrentNode() const { return m_currentNode.load(); }

private:
    static void TaskBody(void* self);
    std::uint32_t Spawn();
    void Loop();
    void Signal(bool running);
    void BusStatusCycle();
    void RowCycle();
    void RowRefresh();
    void DetailCycle();
    CNIMNode* CursorNode();
    void Post(std::uint32_t type, std::uint32_t b = 0);

    CNIMApp& m_app;
    ThreadHandle m_task = nullptr;
    CStopFlag m_stop;
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_running = false;  // the loop has started and not ended
    bool m_ended = true;     // the loop of the last spawned task has ended
    bool m_stopped = true;
    std::atomic<std::int32_t> m_bus{-1};
    std::atomic<std::uint32_t> m_selectionTime{0};

    // The loop's own state.
    bool m_firstCycle = true;
    std::uint32_t m_lastStatus = 0;
    std::uint32_t m_lastRefresh = 0;
    std::uint32_t m_rowIndex = 0;
    std::uint32_t m_cycles = 0;
    std::atomic<std::uint32_t> m_detailState{0};
    std::uint32_t m_rememberedSelection = 0;
    std::atomic<CNIMNode*> m_currentNode{nullptr};
};
