#pragma once

// The task controller engine with a recording system around it and one
// working set whose pool is active and whose task runs, so that what the
// device side asks for leaves as the bytes the working set would receive.
#include "ISO11783_Devices/ISO_DeviceOperations.hpp"
#include "TaskController/TCE_SystemInterface.hpp"
#include "TaskController/TaskControllerEngine.hpp"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class TCE_DeviceConfigurationDescription;

namespace isodevtest {

using Bytes = std::vector<std::uint8_t>;

class RecordingSystem : public TCE_SystemInterface {
public:
    std::uint8_t FindNodeByName(const TCE_NameFields& name, std::uint8_t nodeIndex) override;
    void SendMessage(TCE_ProcessDataMessageBase* message) override;
    bool ControlTimer(bool start, std::uint8_t timerId, std::uint16_t durationMs, bool periodic) override;

    std::vector<Bytes> Take();

private:
    std::mutex m_mutex;
    std::vector<Bytes> m_sent;
};

class EngineHarness {
public:
    static constexpr std::uint8_t kNode = 21;

    EngineHarness();
    // Sends every queued command, one per send tick as the engine does, and
    // returns them as hex texts in the order they left; the engine's own
    // status messages are left out.
    std::vector<std::string> Drain();
    // A value or negative acknowledgement from the working set.
    void WorkingSetValue(std::uint16_t element, std::uint16_t ddi, std::int32_t value);
    void WorkingSetTask(bool active);

    RecordingSystem system;
    TaskControllerEngine engine;
};

// The device as its handler sees it, recording what reaches it.
class RecordingDevice : public ISO_DeviceOperations {
public:
    void OnSectionValue(ISO_DeviceSection& section, BindingKind kind, std::int32_t value) override;
    void SetDeviceWorkState(std::int32_t value) override;
    void SetDeviceValue(std::int32_t value) override;
    void OnFunctionWorkState(ISO_DeviceFunction& function, std::int32_t value) override;
    void SetSectionWorkState(ISO_DeviceSection& section, std::int32_t value) override;
    bool IsWorking() const override;
    void OnTaskStatus(std::uint32_t status) override;

    std::vector<std::string> Take();
    void SetWorking(bool working);

private:
    void Add(const std::string& entry);
    mutable std::mutex m_mutex;
    std::vector<std::string> m_calls;
    bool m_working = false;
};

std::string Hex(const Bytes& bytes);

// A device description as the task controller holds it once it has taken
// the upload: parsed and checked (a failed check fails the test).
std::unique_ptr<TCE_DeviceConfigurationDescription> CheckedPool(const Bytes& bytes);
// The eight bytes of a process data command, as ISO 11783-10 lays them out.
std::string Command(std::uint8_t command, std::uint16_t element, std::uint16_t ddi, std::uint32_t value);

} // namespace isodevtest
