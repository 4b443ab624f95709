#include "CANController/UdpCanBackend.hpp"

#include <arpa/inet.h>
#include <cfenv>
#include <netinet/in.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include "CANController/HostBusSockets.hpp"
#include "OSWrapper/DebugPrint.hpp"

UdpCanBackend::UdpCanBackend(UdpCanBusPorts bus0, UdpCanBusPorts bus1) : ports_{bus0, bus1} {}

UdpCanBackend::~UdpCanBackend()
{
    Close();
}

int UdpCanBackend::Open(ReceiveFn onReceive)
{
    std::lock_guard lock(openMutex_);
    if (thread_.joinable())
        return 0;
    onReceive_ = std::move(onReceive);
    for (int bus = 0; bus < 2; ++bus) {
        sockets_[bus] = FileDescriptor(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
        const int s = sockets_[bus].Get();
        if (s < 0) {
            DebugPrintf("CANController: ERROR - UDP socket failed for bus %d\n", bus);
            goto fail;
        }
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        // Loopback only: the bridge must not be reachable from the network.
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(ports_[bus].localPort);
        if (bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            DebugPrintf("CANController: ERROR - UDP bind to 127.0.0.1:%u failed for bus %d\n",
                        unsigned(ports_[bus].localPort), bus);
            goto fail;
        }
        socklen_t len = sizeof addr;
        getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
        bound_[bus] = ntohs(addr.sin_port);
    }
    wakeFd_ = FileDescriptor(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!wakeFd_.Valid())
        goto fail;
    thread_ = std::thread([this] { ReceiveLoop(); });
    return 0;

fail:
    HostBusSockets::CloseAll(sockets_);
    bound_[0] = bound_[1] = 0;
    return 81;
}

int UdpCanBackend::Send(std::uint8_t bus, const CanWireFrame& frame)
{
    if (bus > 1 || !sockets_[bus].Valid() || ports_[bus].peerPort == 0)
        return 1;
    auto bytes = EncodeLinuxCanFrame(frame);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(ports_[bus].peerPort);
    ssize_t n = sendto(sockets_[bus].Get(), bytes.data(), bytes.size(), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&to),
                       sizeof to);
    return n == ssize_t(bytes.size()) ? 0 : 1;
}

void UdpCanBackend::ReceiveLoop()
{
    std::fesetround(FE_TOWARDZERO);
    HostBusSockets::ReceiveUntilWoken(sockets_, wakeFd_, [this](std::uint8_t bus) {
        // One more byte than a frame, so an oversized datagram shows up.
        std::uint8_t buf[LINUX_CAN_FRAME_SIZE + 1];
        sockaddr_in from{};
        socklen_t fromLen = sizeof from;
        ssize_t n = recvfrom(sockets_[bus].Get(), buf, sizeof buf, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from),
                             &fromLen);
        if (n < 0)
            return;
        bool fromPeer = fromLen >= sizeof from && from.sin_family == AF_INET &&
                        from.sin_addr.s_addr == htonl(INADDR_LOOPBACK) &&
                        (ports_[bus].peerPort == 0 || ntohs(from.sin_port) == ports_[bus].peerPort);
        auto frame =
            fromPeer ? DecodeLinuxCanFrame(std::span<const std::uint8_t>(buf, std::size_t(n))) : std::nullopt;
        if (!frame) {
            ++ignored_;
            return;
        }
        onReceive_(bus, *frame);
    });
}

void UdpCanBackend::Close()
{
    std::lock_guard lock(openMutex_);
    HostBusSockets::Stop(thread_, wakeFd_, sockets_);
    bound_[0] = bound_[1] = 0;
}

std::uint16_t UdpCanBackend::LocalPort(std::uint8_t bus) const
{
    return bus < 2 ? bound_[bus] : 0;
}
