#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "TestSupport/ImplementPeers/ImplementPeers.hpp"

namespace testsupport {

// A tractor ECU on the implement bus as far as the display's performance data
// go: every 100 ms it sends the wheel-based speed and distance (PGN 65096),
// the engine speed (61444) and the fuel rate (65266) of a fixed profile, with
// the ground-based speed and distance (65097) when asked. Its bytes follow the
// field tables of ISO 11783-7 and SAE J1939-71, written here from the
// standards and not with the display's decoder.
class TractorPeer : public BusPeer {
public:
    static constexpr std::uint8_t ADDRESS = 0xF0;
    static constexpr std::uint32_t FUNCTION = 134;  // tractor ECU
    // The profile.
    static constexpr std::uint32_t WHEEL_SPEED_MM_S = 5000;
    static constexpr std::uint32_t GROUND_SPEED_MM_S = 4800;
    static constexpr double ENGINE_RPM = 1800;
    static constexpr double FUEL_L_H = 20;

    TractorPeer(bool ground, Sender sender);

    std::uint8_t Address() const override { return ADDRESS; }
    void Receive(const PeerFrame&) override {}
    void Tick(std::uint32_t ms) override;

private:
    void SendSpeed(std::uint32_t pgn, std::uint32_t mmPerSecond, std::uint64_t mm);

    bool m_ground;
    Sender m_sender;
    std::uint32_t m_sinceSend = 0;
    std::uint64_t m_elapsedMs = 0;
};

// A proprietary controller at address 34 that answers a request for PGN
// 65289 with its three-letter code.
class ThreeLetterCodePeer : public BusPeer {
public:
    static constexpr std::uint8_t ADDRESS = 34;
    static constexpr std::uint32_t PGN_CODE = 65289;
    static constexpr std::uint32_t PGN_REQUEST = 59904;

    ThreeLetterCodePeer(const std::string& code, Sender sender);

    std::uint8_t Address() const override { return ADDRESS; }
    // A request (PGN 59904) for 65289 addressed to it or to all.
    void Receive(const PeerFrame& frame) override;
    void Tick(std::uint32_t) override {}
    std::uint32_t Answered() const { return m_answered; }

private:
    std::array<std::uint8_t, 3> m_code{};
    Sender m_sender;
    std::uint32_t m_answered = 0;
};

}  // namespace testsupport
