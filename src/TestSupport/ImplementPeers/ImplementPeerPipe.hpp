#pragma once

#include "CAN_Messages/CAN_MessageBase.hpp"
#include "TestSupport/ImplementPeers/HarvestMonitorPeer.hpp"
#include "TestSupport/ImplementPeers/ImplementPeers.hpp"
#include "TestSupport/ImplementPeers/RateControllerPeers.hpp"

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace testsupport {

// The display's CAN implements and simulated controllers joined by a frame
// pipe instead of a bus: while a pipe lives it is where the implements send
// (one pipe at a time), each frame reaches the peers in the order sent, and
// the peers' frames come back as the implement interfaces task receives
// them. Nothing runs by itself: Pump hands frames over until both sides are
// quiet.
class ImplementPeerPipe {
public:
    using Payload = std::array<std::uint8_t, 8>;
    using Receiver = std::function<void(const ImplementCANMessage&)>;

    ImplementPeerPipe();
    ~ImplementPeerPipe();
    ImplementPeerPipe(const ImplementPeerPipe&) = delete;
    ImplementPeerPipe& operator=(const ImplementPeerPipe&) = delete;

    ImplementPeer& Add(const ImplementPeer::Options& options);
    RateControllerPeer& AddController(const RateControllerPeer::Options& options);
    HarvestMonitorPeer& AddHarvestMonitor(const HarvestMonitorPeer::Options& options);
    void Pump(const Receiver& display);
    // Moves every peer's clock on.
    void Tick(std::uint32_t ms);
    // The payloads the display sent since the last call.
    std::vector<Payload> TakeSent();
    // The same, of the frames sent to one address only (the others are kept).
    std::vector<Payload> TakeSentTo(std::uint8_t destination);
    // The frames themselves (priority, destination, length).
    std::vector<PeerFrame> TakeSentFrames();

    // The record the task's receive callback makes of a frame.
    static ImplementCANMessage AsReceived(const PeerFrame& frame);

    // The request-all pair a sprayer or spreader opens its configuration
    // with: scope 254 and type 254 in each message set.
    static constexpr Payload REQUEST_ALL_60 = {0x4F, 0x88, 0xFE, 0xFE, 0, 0, 0, 0};
    static constexpr Payload REQUEST_ALL_61 = {0x4B, 0x86, 0xFE, 0xFE, 0, 0, 0, 0};

private:
    static bool Send(const CAN_MessageBase& message);

    std::vector<std::unique_ptr<BusPeer>> m_peers;
    std::deque<PeerFrame> m_toPeers;
    std::deque<PeerFrame> m_toDisplay;
    std::vector<PeerFrame> m_sent;
};

}  // namespace testsupport
