#include "TestSupport/ImplementPeers/TractorPeers.hpp"

namespace testsupport {

namespace {

constexpr std::uint32_t PGN_WHEEL_BASED_SPEED = 65096;
constexpr std::uint32_t PGN_GROUND_BASED_SPEED = 65097;
constexpr std::uint32_t PGN_ENGINE_SPEED = 61444;
constexpr std::uint32_t PGN_FUEL_RATE = 65266;
constexpr std::uint32_t kPeriodMs = 100;
constexpr std::uint8_t kNotAvailable = 0xFF;

PeerFrame Broadcast(std::uint32_t pgn, std::uint8_t source, std::uint8_t priority)
{
    PeerFrame f;
    f.pgn = pgn;
    f.source = source;
    f.destination = 0xFF;
    f.priority = priority;
    f.data.fill(kNotAvailable);
    return f;
}

}  // namespace

TractorPeer::TractorPeer(bool ground, Sender sender) : m_ground(ground), m_sender(std::move(sender)) {}

void TractorPeer::Tick(std::uint32_t ms)
{
    m_elapsedMs += ms;
    m_sinceSend += ms;
    if (m_sinceSend < kPeriodMs)
        return;
    m_sinceSend = 0;
    SendSpeed(PGN_WHEEL_BASED_SPEED, WHEEL_SPEED_MM_S, m_elapsedMs * WHEEL_SPEED_MM_S / 1000);
    if (m_ground)
        SendSpeed(PGN_GROUND_BASED_SPEED, GROUND_SPEED_MM_S, m_elapsedMs * GROUND_SPEED_MM_S / 1000);

    // EEC1: engine speed in bytes 4-5 at 0.125 rpm per bit.
    PeerFrame engine = Broadcast(PGN_ENGINE_SPEED, ADDRESS, 3);
    const auto rpm = static_cast<std::uint16_t>(ENGINE_RPM / 0.125);
    engine.data[3] = static_cast<std::uint8_t>(rpm);
    engine.data[4] = static_cast<std::uint8_t>(rpm >> 8);
    m_sender(engine);

    // LFE: fuel rate in bytes 1-2 at 0.05 l/h per bit.
    PeerFrame fuel = Broadcast(PGN_FUEL_RATE, ADDRESS, 6);
    const auto rate = static_cast<std::uint16_t>(FUEL_L_H / 0.05);
    fuel.data[0] = static_cast<std::uint8_t>(rate);
    fuel.data[1] = static_cast<std::uint8_t>(rate >> 8);
    m_sender(fuel);
}

// Speed in bytes 1-2 at 0.001 m/s per bit, distance in bytes 3-6 at 0.001 m
// per bit, wrapping within the valid range.
void TractorPeer::SendSpeed(std::uint32_t pgn, std::uint32_t mmPerSecond, std::uint64_t mm)
{
    PeerFrame f = Broadcast(pgn, ADDRESS, 3);
    const auto distance = static_cast<std::uint32_t>(mm % 0xFB000000ull);
    f.data[0] = static_cast<std::uint8_t>(mmPerSecond);
    f.data[1] = static_cast<std::uint8_t>(mmPerSecond >> 8);
    for (int i = 0; i < 4; ++i)
        f.data[2 + i] = static_cast<std::uint8_t>(distance >> (8 * i));
    m_sender(f);
}

ThreeLetterCodePeer::ThreeLetterCodePeer(const std::string& code, Sender sender) : m_sender(std::move(sender))
{
    for (std::size_t i = 0; i < m_code.size() && i < code.size(); ++i)
        m_code[i] = static_cast<std::uint8_t>(code[i]);
}

void ThreeLetterCodePeer::Receive(const PeerFrame& frame)
{
    if (frame.pgn != PGN_REQUEST || frame.length < 3 || (frame.destination != ADDRESS && frame.destination != 0xFF))
        return;
    const std::uint32_t asked = frame.data[0] | frame.data[1] << 8 | (frame.data[2] & 0x03) << 16;
    if (asked != PGN_CODE)
        return;
    PeerFrame answer = Broadcast(PGN_CODE, ADDRESS, 6);
    answer.data[0] = m_code[0];
    answer.data[1] = m_code[1];
    answer.data[2] = m_code[2];
    m_sender(answer);
    ++m_answered;
}

}  // namespace testsupport
