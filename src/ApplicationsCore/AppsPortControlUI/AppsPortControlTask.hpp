#pragma once

#include <cstdint>
#include <optional>

#include "IPC/ClientAssociation.hpp"
#include "IPC/IPCTaskBase.hpp"

// Keeps what each of the two RS232 ports is used for (nothing, the GPS
// receiver, a serial rate controller or the printer), stores the choice in
// "Documentation.sdm" (section PortControl) and carries it out by requesting
// and releasing the ports at the serial-port control on the user's behalf.
// Reports both ports to the user interface after every change.

// Uses of a port.
constexpr std::uint32_t PORT_USE_NONE = 0;
constexpr std::uint32_t PORT_USE_GPS = 1;
constexpr std::uint32_t PORT_USE_IMPLEMENT = 2;
constexpr std::uint32_t PORT_USE_PRINTER = 3;
constexpr std::uint32_t PORT_USE_COUNT = 4;

// From the port settings page: port index (u8, 0 or 1) at byte 20, use (u32) at 24.
constexpr std::uint32_t MT_APPS_PORT_SET_USE = 0x0201008A;
// To the user interface, 28 bytes: port index and its current use.
constexpr std::uint32_t MT_APPS_PORT_USE_REPORT = 0x020100B4;

class AppsPortControlTask : public IPCTaskBase {
public:
    AppsPortControlTask();

protected:
    std::uint32_t InitializeTask() override;
    void Start() override;
    void Stop() override;
    void ProcessMessage(const IPCMessage& message) override;

private:
    struct PortUse {
        std::optional<std::uint32_t> current;
        std::optional<std::uint32_t> pending;
        std::optional<std::uint32_t> fileValue;
    };
    void ApplyUses();
    void SendPortMessage(std::uint32_t type, std::uint32_t clientQueue, std::uint32_t portNumber);

    std::uint32_t m_clientQueues[PORT_USE_COUNT] = {};
    std::uint32_t m_serialControlQueue = 0;
    PortUse m_ports[2];
    ClientAssociation m_ui;
};

// The task's thread function (row 1/3900 "tPortCntUI").
void AppsPortControlTaskMain(void* argument);
