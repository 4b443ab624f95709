#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "CANController/CANControllerService.hpp"
#include "ISO11783/ISOStack.hpp"

namespace testsupport {

// A test peer's own node on a bus: its controller (the in-process virtual
// bus, the UDP bridge or SocketCAN), an ISO stack of its own, a client
// receiver, and an internal node with an implement's NAME that moves on
// when its address is taken.
struct ScriptedNode {
    // Starts each part in turn; false when any could not start (Stop then
    // ends what did).
    bool Start(const CANControllerConfig& controller, std::uint8_t bus, std::uint8_t address,
               std::uint32_t identity, int receiverInstance);
    // The same with a NAME of the caller's.
    bool Start(const CANControllerConfig& controller, std::uint8_t bus, std::uint8_t address, const ISO_NAME& name,
               int receiverInstance);
    void Stop();
    // The receiver's queue, where the stack delivers what the node registers for.
    std::uint32_t Queue() const;
    bool IsClaimed() const;
    std::uint8_t Address() const;

    std::unique_ptr<IsoStack> stack;
    ISOReceiverHandle receiver = nullptr;
    std::uint8_t node = ISO_NO_NODE;

private:
    std::string m_device;
    bool m_controllerStarted = false;
};

// Runs a function now and then once per period on a thread of its own until
// stopped: a peer's periodic message (connection maintenance, task message).
class PeriodicThread {
public:
    ~PeriodicThread() { Stop(); }
    // Nothing when it runs already.
    void Start(std::chrono::milliseconds period, std::function<void()> tick);
    void Stop();

private:
    std::jthread m_thread;
    std::condition_variable_any m_wake;
};

// Waits in real time (a guard only) until pred holds, looking again whenever
// `changed` is notified under `lock` and at least every 20 ms; pred runs
// without the lock.
bool AwaitUnder(std::mutex& lock, std::condition_variable& changed, const std::function<bool()>& pred,
                std::chrono::milliseconds bound);

}  // namespace testsupport
