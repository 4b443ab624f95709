/*
 * Stands in for the map engine on a thread of its own: it takes requests off one queue, records
 * them under a lock and answers on the other queue those whose command expects a reply. Tests read
 * the record while the thread runs.
 */
#include "TestSupport/ScriptedMapEngine.hpp"

#include "MappingEngineProxy/MEPSender.hpp"
#include "OSWrapper/MsgQ.hpp"

namespace testsupport {

ScriptedMapEngine::ScriptedMapEngine()
{
    // Both queues are looked up before the thread starts, since Run() uses them without checking.
    m_requests = MsgQFindByName(MEPSender::kRequestQueue);
    m_replies = MsgQFindByName(MEPSender::kReplyQueue);
    MEPSender::EngineStarted();
    m_thread = std::thread([this] { Run(); });
}

ScriptedMapEngine::~ScriptedMapEngine()
{
    // The loop ends only on this flag, so it must be set before the join.
    m_quit = true;
    m_thread.join();
    MEPSender::EngineStopped();
}

std::vector<MapEngineRequest> ScriptedMapEngine::Requests()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_seen;
}

void ScriptedMapEngine::Clear()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_seen.clear();
}

void ScriptedMapEngine::Run()
{
    std::uint8_t bytes[MAP_ENGINE_REQUEST_SIZE];
    while (!m_quit.load()) {
        // A timeout or a message of another size leads back to the test of m_quit.
        if (MsgQReceive(m_requests, bytes, sizeof bytes, 5) != static_cast<int>(MAP_ENGINE_REQUEST_SIZE))
            continue;
        const MapEngineRequest request = MapEngineRequestFromBytes(bytes);
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_seen.push_back(request);
        }
        if (!MapEngineCommandHasReply(request.command) || !m_answer.load())
            continue;
        MapEngineReply reply;
        reply.command = request.command;
        std::uint8_t out[MAP_ENGINE_REPLY_SIZE];
        // The exchange makes this happen once per setting: request 12 first gets a reply numbered
        // 11 with result -5, then its own.
        if (m_stale.exchange(false)) {
            reply.messageNumber = request.messageNumber - 1;
            reply.result = -5;
            MapEngineReplyToBytes(reply, out);
            MsgQSend(m_replies, out, sizeof out, 1000);
        }
        reply.messageNumber = request.messageNumber;
        reply.result = ++m_nextId;
        MapEngineReplyToBytes(reply, out);
        MsgQSend(m_replies, out, sizeof out, 1000);
    }
}

}  // namespace testsupport
