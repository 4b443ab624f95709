#include "CANController/UdpCanBackend.hpp"

#include <arpa/inet.h>
#include <cfenv>
#include <netinet/in.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include "CANController/HostBusSockets.hpp"
#include "OSWrapper/DebugPrint.hpp"

UdpCanBackend::UdpCanBackend(UdpCanBusPorts bus0, UdpCanBusPorts bus1) : m_ports{bus0, bus1} {}

UdpCanBackend::~UdpCanBackend()
{
    Close();
}

int UdpCanBackend::Open(ReceiveFn onReceive)
{
    std::lock_guard lock(m_openMutex);
    if (m_thread.joinable())
        return 0;
    m_onReceive = std::move(onReceive);
    for (int bus = 0; bus < 2; ++bus) {
        m_sockets[bus] = FileDescriptor(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
        const int s = m_sockets[bus].Get();
        if (s < 0) {
            DebugPrintf("CANController: ERROR - UDP socket failed for bus %d\n", bus);
            goto fail;
        }
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        // Loopback only: the bridge must not be reachable from the network.
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(m_ports[bus].localPort);
        if (bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            DebugPrintf("CANController: ERROR - UDP bind to 127.0.0.1:%u failed for bus %d\n",
                        unsigned(m_ports[bus].localPort), bus);
            goto fail;
        }
        socklen_t len = sizeof addr;
        getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
        m_bound[bus] = ntohs(addr.sin_port);
    }
    m_wakeFd = FileDescriptor(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!m_wakeFd.Valid())
        goto fail;
    m_thread = std::thread([this] { ReceiveLoop(); });
    return 0;

fail:
    HostBusSockets::CloseAll(m_sockets);
    m_bound[0] = m_bound[1] = 0;
    return 81;
}

int UdpCanBackend::Send(std::uint8_t bus, const CanWireFrame& frame)
{
    if (bus > 1 || !m_sockets[bus].Valid() || m_ports[bus].peerPort == 0)
        return 1;
    auto bytes = EncodeLinuxCanFrame(frame);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(m_ports[bus].peerPort);
    ssize_t n = sendto(m_sockets[bus].Get(), bytes.data(), bytes.size(), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&to),
                       sizeof to);
    return n == ssize_t(bytes.size()) ? 0 : 1;
}

void UdpCanBackend::ReceiveLoop()
{
    std::fesetround(FE_TOWARDZERO);
    HostBusSockets::ReceiveUntilWoken(m_sockets, m_wakeFd, [this](std::uint8_t bus) {
        // One more byte than a frame, so an oversized datagram shows up.
        std::uint8_t buf[LINUX_CAN_FRAME_SIZE + 1];
        sockaddr_in from{};
        socklen_t fromLen = sizeof from;
        ssize_t n = recvfrom(m_sockets[bus].Get(), buf, sizeof buf, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from),
                             &fromLen);
        if (n < 0)
            return;
        bool fromPeer = fromLen >= sizeof from && from.sin_family == AF_INET &&
                        from.sin_addr.s_addr == htonl(INADDR_LOOPBACK) &&
                        (m_ports[bus].peerPort == 0 || ntohs(from.sin_port) == m_ports[bus].peerPort);
        auto frame =
            fromPeer ? DecodeLinuxCanFrame(std::span<const std::uint8_t>(buf, std::size_t(n))) : std::nullopt;
        if (!frame) {
            ++m_ignored;
            return;
        }
        m_onReceive(bus, *frame);
    });
}

void UdpCanBackend::Close()
{
    std::lock_guard lock(m_openMutex);
    HostBusSockets::Stop(m_thread, m_wakeFd, m_sockets);
    m_bound[0] = m_bound[1] = 0;
}

std::uint16_t UdpCanBackend::LocalPort(std::uint8_t bus) const
{
    return bus < 2 ? m_bound[bus] : 0;
}
