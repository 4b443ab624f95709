#pragma once

#include <atomic>
#include <cstdint>

#include "IPC/IPCTaskBase.hpp"
#include "OSWrapper/TaskDB.hpp"
#include "RS232PortControl/RS232Messages.hpp"
#include "RS232PortControl/SerialPortControlObject.hpp"
#include "TimerService/NRVTimer.hpp"

// Owns the two RS232 ports ("COM2:" as port 1, "COM3:" as port 2): lends each
// to one client task at a time, applies the owner's settings, writes the
// owner's data (paced byte by byte when asked) and every 50 ms forwards the
// bytes received to the owner's queue "AcRS232ControlQ".
class SerialPortControlTask : public IPCTaskBase {
public:
    static constexpr std::uint32_t POLL_PERIOD_MS = 50;

    SerialPortControlTask();
    ~SerialPortControlTask() override;

    std::uint32_t PollPort(std::uint32_t portNumber);
    bool IsPortDeviceReady(std::uint32_t portNumber) const;
    // Whether the 50 ms poll runs: from the start to the stop while a port is
    // open or paced bytes wait. Any thread may ask.
    bool Polling() const { return m_polling.load(); }

protected:
    std::uint32_t InitializeTask() override;
    void Start() override;
    void Stop() override;
    void ProcessMessage(const IPCMessage& message) override;

private:
    SerialPortControlObject& Port(std::uint32_t portNumber) { return m_ports[portNumber - 1]; }
    const SerialPortControlObject& Port(std::uint32_t portNumber) const { return m_ports[portNumber - 1]; }
    void OpenPort(std::uint32_t portNumber, const char* devicePath);
    void ChangePortSettings(std::uint32_t ownerQueueId, const RS232PortSettings& settings);
    void TransmitData(std::uint32_t ownerQueueId, std::uint32_t portNumber, const std::uint8_t* data,
                      std::uint32_t count);
    void OnTimer();
    bool HasWork() const;
    void PollWhileThereIsWork();
    void RequestPort(std::uint32_t clientQueueId, std::uint32_t portNumber);
    void ReleasePort(std::uint32_t clientQueueId, std::uint32_t portNumber);
    void SendPortAssignmentMessage(std::uint32_t clientQueueId, std::uint32_t portNumber, std::uint32_t status);

    SerialPortControlObject m_ports[2];
    NRVTimer m_timer;
    bool m_started = false;
    std::atomic<bool> m_polling{false};
};

// Host device paths of "COM2:" and "COM3:". Unless set here, they come from
// "ComponentSettings.sdm" (StartUp), section "RS232Ports", keys "COM2" and
// "COM3"; missing keys give /dev/ttyUSB0 and /dev/ttyUSB1.
void SerialPortControlSetDevicePaths(const char* port1, const char* port2);
// Marks the component enabled and spawns row 0/3600 "RS232Ctrl".
ThreadHandle SerialPortControlSpawn();
// Queries the port's modem status; 0.
std::uint32_t SerialPortControlPollPort(std::uint32_t portNumber);
// Whether a device is ready on port 1 or 2: *ready is 1 when the port's
// device is open and shows DSR or CTS (a line without modem signals, such as
// a pseudo-terminal, once open), else 0. The answer is nonzero when *ready
// was set; 0 for another port number or before the task has opened its
// ports. Any task may ask.
std::uint32_t IsPortDeviceReady(std::uint32_t portNumber, std::uint8_t* ready);
