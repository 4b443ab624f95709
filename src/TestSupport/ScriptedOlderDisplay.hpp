#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

#include "TestSupport/ScriptedNode.hpp"

struct CANFrame;

namespace testsupport {

// An older display on the implement bus, on a controller of its own (on the
// in-process virtual bus unless given one), in one of two roles: at 0xE1 it hears the display
// services' probe, at 128 (a KXD4) the emulator's detection request. It
// counts the requests it hears and answers each with the reply it is given
// (none: it stays silent). One at a time.
class ScriptedOlderDisplay {
public:
    static constexpr std::uint8_t kAddress = 0xE1;
    static constexpr std::uint8_t kKXD4Address = 128;

    ScriptedOlderDisplay() = default;
    ~ScriptedOlderDisplay() { Stop(); }
    ScriptedOlderDisplay(const ScriptedOlderDisplay&) = delete;
    ScriptedOlderDisplay& operator=(const ScriptedOlderDisplay&) = delete;

    // False when its node could not start or listen.
    bool Start(std::uint32_t identity, int receiverInstance, std::uint8_t address = kAddress);
    // The same on a controller of the caller's (the UDP bridge of a tool).
    bool Start(const CANControllerConfig& bus, std::uint32_t identity, int receiverInstance, std::uint8_t address);
    void Stop();

    // Set before the probe comes.
    void SetReply(std::vector<std::uint8_t> reply) { m_reply = std::move(reply); }
    int Requests() const { return m_requests.load(); }
    int Replies() const { return m_replies.load(); }
    // Per request heard: its data length and the time base when it came.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> RequestLog() const;
    ScriptedNode& Node() { return m_node; }

private:
    static void OnProprietary(const std::uint8_t* data, const CANFrame* frame);

    ScriptedNode m_node;
    std::vector<std::uint8_t> m_reply;
    std::uint8_t m_address = kAddress;
    mutable std::mutex m_logLock;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> m_log;
    std::atomic<int> m_requests{0};
    std::atomic<int> m_replies{0};
    bool m_started = false;
};

}  // namespace testsupport
