#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "TestSupport/ScriptedNode.hpp"

struct CANFrame;

namespace testsupport {

// The older display at 0xE1 on the implement bus, on a controller of its own
// on the in-process virtual bus: it counts the display services' probe
// requests it hears and answers each with the reply it is given (none: it
// stays silent). One at a time.
class ScriptedOlderDisplay {
public:
    static constexpr std::uint8_t kAddress = 0xE1;

    ScriptedOlderDisplay() = default;
    ~ScriptedOlderDisplay() { Stop(); }
    ScriptedOlderDisplay(const ScriptedOlderDisplay&) = delete;
    ScriptedOlderDisplay& operator=(const ScriptedOlderDisplay&) = delete;

    // False when its node could not start or listen.
    bool Start(std::uint32_t identity, int receiverInstance);
    void Stop();

    // Set before the probe comes.
    void SetReply(std::vector<std::uint8_t> reply) { m_reply = std::move(reply); }
    int Requests() const { return m_requests.load(); }
    int Replies() const { return m_replies.load(); }
    ScriptedNode& Node() { return m_node; }

private:
    static void OnProprietary(const std::uint8_t* data, const CANFrame* frame);

    ScriptedNode m_node;
    std::vector<std::uint8_t> m_reply;
    std::atomic<int> m_requests{0};
    std::atomic<int> m_replies{0};
    bool m_started = false;
};

}  // namespace testsupport
