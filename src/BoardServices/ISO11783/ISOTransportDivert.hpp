#pragma once

#include <array>
#include <cstdint>

#include "CANController/CANFrame.hpp"

// Transport sessions that a client of a node receives itself. The client
// names the parameter group and sender it has a receive slot open for; the
// request to send or broadcast announce that matches, and that session's data
// and abort frames, then go to the node's registrations instead of the
// stack's own transport. Clear-to-send and end-of-message frames stay with
// the stack: they belong to its sending sessions. Thread-free; the stack
// calls it under its lock.
class ISOTransportDivert {
public:
    static constexpr std::uint32_t SLOTS = 32;
    // A session that went silent this long is the client's to time out; the
    // sender's next announcement is looked at afresh.
    static constexpr std::uint32_t STALE_MS = 2000;

    // False when the table is full (on) or the slot was not watched (off).
    bool Watch(std::uint8_t node, std::uint32_t pgn, std::uint8_t source, bool on);
    // True when the TP.CM or TP.DT frame to the node (or global) is the
    // client's.
    bool Takes(std::uint8_t node, const CANFrame& frame, std::uint32_t now);
    void Reset() { m_slots = {}; }

private:
    struct Session {
        bool active = false;
        std::uint8_t packets = 0;
        std::uint32_t stamp = 0;
    };
    struct Slot {
        bool used = false;
        std::uint8_t node = 0;
        std::uint8_t source = 0;
        std::uint32_t pgn = 0;
        Session session[2];  // connection mode, broadcast
    };
    bool Live(Session& s, std::uint32_t now) const;
    std::array<Slot, SLOTS> m_slots{};
};
