#include "CANController/SocketCanBackend.hpp"

#include <cfenv>
#include <cstring>
#include <linux/can.h>
#include <linux/can/raw.h>
#include <net/if.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "CANController/HostBusSockets.hpp"
#include "OSWrapper/DebugPrint.hpp"

SocketCanBackend::SocketCanBackend(std::string bus0Interface, std::string bus1Interface)
    : m_interfaces{std::move(bus0Interface), std::move(bus1Interface)}
{
}

SocketCanBackend::~SocketCanBackend()
{
    Close();
}

bool SocketCanBackend::InterfaceExists(const std::string& name)
{
    return !name.empty() && name.size() < IFNAMSIZ && if_nametoindex(name.c_str()) != 0;
}

int SocketCanBackend::Open(ReceiveFn onReceive)
{
    std::lock_guard lock(m_openMutex);
    if (m_thread.joinable())
        return 0;
    m_onReceive = std::move(onReceive);
    for (int bus = 0; bus < 2; ++bus) {
        if (m_interfaces[bus].empty())
            continue;
        unsigned index = m_interfaces[bus].size() < IFNAMSIZ ? if_nametoindex(m_interfaces[bus].c_str()) : 0;
        FileDescriptor s(index ? socket(PF_CAN, SOCK_RAW | SOCK_CLOEXEC, CAN_RAW) : -1);
        sockaddr_can addr{};
        addr.can_family = AF_CAN;
        addr.can_ifindex = int(index);
        if (!s.Valid() || bind(s.Get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            DebugPrintf("CANController: ERROR - cannot open CAN interface %s for bus %d\n", m_interfaces[bus].c_str(),
                        bus);
            HostBusSockets::CloseAll(m_sockets);
            return 81;
        }
        m_sockets[bus] = std::move(s);
    }
    // Without its wake-up descriptor the receive loop could never be told to
    // stop, and closing would wait for ever.
    m_wakeFd = FileDescriptor(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!m_wakeFd.Valid()) {
        DebugPrintf("CANController: ERROR - cannot create the SocketCAN wake-up descriptor\n");
        HostBusSockets::CloseAll(m_sockets);
        return 81;
    }
    m_thread = std::thread([this] { ReceiveLoop(); });
    return 0;
}

int SocketCanBackend::Send(std::uint8_t bus, const CanWireFrame& frame)
{
    if (bus > 1 || !m_sockets[bus].Valid())
        return 1;
    can_frame out{};
    out.can_id = (frame.id & CAN_EFF_MASK) | CAN_EFF_FLAG;
    out.len = frame.length > 8 ? 8 : frame.length;
    std::memcpy(out.data, frame.data.data(), out.len);
    return write(m_sockets[bus].Get(), &out, sizeof out) == ssize_t(sizeof out) ? 0 : 1;
}

void SocketCanBackend::ReceiveLoop()
{
    std::fesetround(FE_TOWARDZERO);
    HostBusSockets::ReceiveUntilWoken(m_sockets, m_wakeFd, [this](std::uint8_t bus) {
        can_frame in{};
        ssize_t n = read(m_sockets[bus].Get(), &in, sizeof in);
        // Only whole extended data frames; the stack knows no other kind.
        if (n != ssize_t(sizeof in) || !(in.can_id & CAN_EFF_FLAG) || (in.can_id & (CAN_RTR_FLAG | CAN_ERR_FLAG)) ||
            in.len > 8)
            return;
        CanWireFrame decoded;
        decoded.id = in.can_id & CAN_EFF_MASK;
        decoded.length = in.len;
        std::memcpy(decoded.data.data(), in.data, in.len);
        m_onReceive(bus, decoded);
    });
}

void SocketCanBackend::Close()
{
    std::lock_guard lock(m_openMutex);
    HostBusSockets::Stop(m_thread, m_wakeFd, m_sockets);
}
