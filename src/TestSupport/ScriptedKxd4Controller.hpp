#pragma once

#include "TestSupport/ScriptedNode.hpp"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

struct CANFrame;

namespace testsupport {

// A controller of the older display's maker (manufacturer code 33) on the
// implement bus, on a controller of its own: it registers with the KXD4 at
// 128 by name, sends it command records and keeps every proprietary message
// the display sends (to it or to everybody). One at a time.
class ScriptedKxd4Controller {
public:
    using Bytes = std::vector<std::uint8_t>;
    static constexpr std::uint16_t kManufacturer = 33;
    static constexpr std::uint8_t kDisplay = 128;

    struct Message {
        std::uint8_t priority = 0;
        std::uint32_t pgn = 0;
        std::uint8_t destination = 0;
        Bytes data;
    };

    ScriptedKxd4Controller() = default;
    ~ScriptedKxd4Controller() { Stop(); }
    ScriptedKxd4Controller(const ScriptedKxd4Controller&) = delete;
    ScriptedKxd4Controller& operator=(const ScriptedKxd4Controller&) = delete;

    // On the in-process virtual bus; false when its node could not start or listen.
    bool Start(std::uint8_t address, std::uint32_t identity, int receiverInstance);
    // The same on a controller of the caller's (the UDP bridge of a tool).
    bool Start(const CANControllerConfig& bus, std::uint8_t address, std::uint32_t identity,
               int receiverInstance);
    void Stop();

    // [command][parameters] to the display: priority 6 goes to its drawing
    // queue, 7 to its command queue. False when the stack refused it.
    bool Send(const Bytes& record, std::uint8_t priority = 7);
    // Name chunks, capability flags and the completing subcommand 6.
    bool Register(const std::string& name, std::uint8_t capability = 0);

    // Everything received so far, oldest first; Take empties the list.
    std::vector<Message> Received() const;
    std::vector<Message> Take();
    // The received messages whose first data byte is command.
    std::vector<Message> With(std::uint8_t command) const;

    // The bytes a page dump's messages (0x90, in order) stand for.
    static Bytes DecodeDump(const std::vector<Message>& dumpMessages, std::size_t bytes = 8000);
    // The same for the bytes the messages carry, back to back.
    static Bytes DecodeRuns(const Bytes& emitted, std::size_t bytes = 8000);

    ScriptedNode& Node() { return m_node; }

private:
    static void OnMessage(const std::uint8_t* data, const CANFrame* frame);

    ScriptedNode m_node;
    mutable std::mutex m_lock;
    std::vector<Message> m_received;
    bool m_started = false;
};

} // namespace testsupport
