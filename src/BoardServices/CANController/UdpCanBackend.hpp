#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

#include "OSWrapper/FileDescriptor.hpp"
#include "CANController/CanBusBackend.hpp"

// A bus shared by separate processes on one machine: each frame is one UDP
// datagram in the Linux struct can_frame layout. Per bus the service binds a
// local port of 127.0.0.1 and sends to the peer's port there.
struct UdpCanBusPorts {
    std::uint16_t localPort = 0;  // 0 takes a free port (see LocalPort)
    std::uint16_t peerPort = 0;   // where frames go; only datagrams from it are taken
};

class UdpCanBackend : public CanBusBackend {
public:
    UdpCanBackend(UdpCanBusPorts bus0, UdpCanBusPorts bus1);
    ~UdpCanBackend() override;
    int Open(ReceiveFn onReceive) override;
    int Send(std::uint8_t bus, const CanWireFrame& frame) override;
    void Close() override;

    // The port bound for a bus (after Open), 0 when not open.
    std::uint16_t LocalPort(std::uint8_t bus) const;
    // Datagrams ignored because they were malformed or came from elsewhere.
    std::uint32_t IgnoredCount() const { return m_ignored.load(); }

private:
    void ReceiveLoop();
    UdpCanBusPorts m_ports[2];
    FileDescriptor m_sockets[2];
    std::uint16_t m_bound[2] = {0, 0};
    FileDescriptor m_wakeFd;
    std::thread m_thread;
    ReceiveFn m_onReceive;
    std::atomic<std::uint32_t> m_ignored{0};
    std::mutex m_openMutex;
};
