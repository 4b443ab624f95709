#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "MappingEngineProxy/MapEngineRecords.hpp"

namespace testsupport {

// Stands in for the map engine on the proxy's own queues: records every
// request and answers those that have a reply with the next id (from 101).
// Optionally sends a reply to an older message first, as a reply whose
// caller gave up would arrive. The proxy's queues must exist
// (MEPSender::Initialize) before it is made.
class ScriptedMapEngine {
public:
    ScriptedMapEngine();
    ~ScriptedMapEngine();
    ScriptedMapEngine(const ScriptedMapEngine&) = delete;
    ScriptedMapEngine& operator=(const ScriptedMapEngine&) = delete;

    std::vector<MapEngineRequest> Requests();
    void Clear();
    void SendStaleFirst() { m_stale = true; }
    // Off: requests with a reply get none, as from an engine that hangs.
    void Answer(bool on) { m_answer = on; }

private:
    void Run();

    std::uint32_t m_requests;
    std::uint32_t m_replies;
    std::atomic<bool> m_quit{false};
    std::atomic<bool> m_stale{false};
    std::atomic<bool> m_answer{true};
    std::mutex m_lock;
    std::vector<MapEngineRequest> m_seen;
    std::int32_t m_nextId = 100;
    std::thread m_thread;
};

}  // namespace testsupport
