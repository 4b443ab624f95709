#include "ISO11783/ISOTransportDivert.hpp"

namespace {
constexpr std::uint8_t RTS = 16;
constexpr std::uint8_t BAM = 32;
constexpr std::uint8_t ABORT = 255;
constexpr std::uint8_t GLOBAL = 255;
}  // namespace

bool ISOTransportDivert::Watch(std::uint8_t node, std::uint32_t pgn, std::uint8_t source, bool on)
{
    for (auto& s : m_slots)
        if (s.used && s.node == node && s.pgn == pgn && s.source == source) {
            if (!on)
                s = Slot{};
            return true;
        }
    if (!on)
        return false;
    for (auto& s : m_slots)
        if (!s.used) {
            s = Slot{};
            s.used = true;
            s.node = node;
            s.pgn = pgn;
            s.source = source;
            return true;
        }
    return false;
}

bool ISOTransportDivert::Live(Session& s, std::uint32_t now) const
{
    if (s.active && now - s.stamp > STALE_MS)
        s.active = false;
    return s.active;
}

bool ISOTransportDivert::Takes(std::uint8_t node, const CANFrame& frame, std::uint32_t now)
{
    if (frame.priorityPage & 0x03)
        return false;
    std::uint8_t length = CANFrameWireLength(frame);
    bool global = frame.pduSpecific == GLOBAL;
    if (frame.pduFormat == 0xEC) {
        if (length < 8)
            return false;
        std::uint8_t control = frame.data[0];
        std::uint32_t pgn = std::uint32_t(frame.data[5]) | std::uint32_t(frame.data[6]) << 8 |
                            std::uint32_t(frame.data[7]) << 16;
        for (auto& s : m_slots) {
            if (!s.used || s.node != node || s.pgn != pgn || s.source != frame.sourceAddress)
                continue;
            if ((control == RTS && !global) || (control == BAM && global)) {
                Session& session = s.session[control == BAM ? 1 : 0];
                session.active = true;
                session.packets = frame.data[3];
                session.stamp = now;
                return true;
            }
            if (control == ABORT && !global && Live(s.session[0], now)) {
                s.session[0].active = false;
                return true;
            }
        }
        return false;
    }
    if (frame.pduFormat == 0xEB) {
        if (length < 1)
            return false;
        // One connection and one broadcast at a time per sender: the data
        // frame carries no group, the destination tells which it is.
        for (auto& s : m_slots) {
            if (!s.used || s.node != node || s.source != frame.sourceAddress)
                continue;
            Session& session = s.session[global ? 1 : 0];
            if (!Live(session, now))
                continue;
            session.stamp = now;
            if (frame.data[0] >= session.packets)
                session.active = false;
            return true;
        }
    }
    return false;
}
