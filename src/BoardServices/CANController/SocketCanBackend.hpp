#pragma once

#include <mutex>
#include <string>
#include <thread>

#include "OSWrapper/FileDescriptor.hpp"
#include "CANController/CanBusBackend.hpp"

// Linux SocketCAN raw sockets, one interface per bus ("can0", "vcan0" ...).
// An empty interface name leaves that bus unconnected.
class SocketCanBackend : public CanBusBackend {
public:
    SocketCanBackend(std::string bus0Interface, std::string bus1Interface);
    ~SocketCanBackend() override;
    int Open(ReceiveFn onReceive) override;
    int Send(std::uint8_t bus, const CanWireFrame& frame) override;
    void Close() override;

    // True when the host has a CAN interface of that name.
    static bool InterfaceExists(const std::string& name);

private:
    void ReceiveLoop();
    std::string m_interfaces[2];
    FileDescriptor m_sockets[2];
    FileDescriptor m_wakeFd;
    std::thread m_thread;
    ReceiveFn m_onReceive;
    std::mutex m_openMutex;
};
