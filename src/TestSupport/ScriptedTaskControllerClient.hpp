#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "CANController/CANControllerService.hpp"
#include "ISO11783/ISOName.hpp"
#include "ISO11783/ISOStack.hpp"
#include "TestSupport/ScriptedNode.hpp"
#include "TestSupport/WaitFor.hpp"

namespace testsupport {

// A task controller client (an implement's working set) on the far side of a
// bus, for tests and for the client tool: a stack of its own on a controller
// of its own (the in-process virtual bus, the UDP bridge or SocketCAN). It
// claims a NAME of its pool's device class, announces its working set (with
// one member when asked), sends the working-set task message every 2 s on a
// thread of its own, uploads pools (by the extended transport protocol when
// longer than one transport session), answers value requests and
// measurement commands with its own values and applies the values it is
// set. It keeps every message of the task controller, status included. One
// may run per process at a time: the stack's callbacks carry no context.
class ScriptedTaskControllerClient {
public:
    struct Config {
        CANControllerConfig controller;  // its own device and queue names
        std::uint8_t bus = 1;
        std::uint8_t address = 0x86;
        std::uint32_t identity = 0x5443;
        std::uint8_t deviceClass = 6;  // a sprayer
        int receiverInstance = 92;
        bool member = false;
        std::uint8_t taskBit = 1;
    };
    using Bytes = std::vector<std::uint8_t>;
    struct Heard {
        Bytes bytes;
        bool global = false;
        std::chrono::steady_clock::time_point at;
    };
    static constexpr std::uint32_t kProcessDataPgn = 0xCB00;
    static constexpr std::uint8_t kServerAddress = 0xF7;
    static constexpr std::uint32_t kTaskPeriodMs = 2000;

    explicit ScriptedTaskControllerClient(Config config);
    ~ScriptedTaskControllerClient();
    ScriptedTaskControllerClient(const ScriptedTaskControllerClient&) = delete;
    ScriptedTaskControllerClient& operator=(const ScriptedTaskControllerClient&) = delete;

    bool Start();
    void Stop();
    bool IsClaimed();
    std::uint8_t Address();
    const ISO_NAME& Name() const { return m_name; }
    const ISO_NAME& MemberName() const { return m_memberName; }

    // A process data message to the task controller, priority 3; 0 when
    // handed to the stack.
    std::uint32_t Send(const Bytes& bytes);
    // The working set master message, then the member's message when it has one.
    void Announce();
    // The working-set task message now and then every 2 s until stopped.
    void KeepTaskMessages();
    void StopTaskMessages();
    void SetTaskBit(std::uint8_t bit);

    // Asks to transfer the pool, transfers it and gives both answers.
    bool Upload(const Bytes& pool, Bytes* requestAnswer, Bytes* transferAnswer,
                std::chrono::milliseconds bound = kWaitBound);

    void SetOwnValue(std::uint16_t element, std::uint16_t ddi, std::int32_t value);
    std::int32_t OwnValue(std::uint16_t element, std::uint16_t ddi);
    // A value message of its own about one of its values.
    std::uint32_t SendValue(std::uint16_t element, std::uint16_t ddi, std::int32_t value);

    // Waits in real time (a guard only) for a message of the task controller
    // to this client whose first byte is `first`; takes it and the ones
    // before it from the answers.
    bool WaitForAnswer(std::uint8_t first, Bytes* out, std::chrono::milliseconds bound = kWaitBound);
    // Everything the task controller sent that this client heard, in order.
    std::vector<Heard> AllHeard();
    bool Await(const std::function<bool()>& pred, std::chrono::milliseconds bound);

    static std::uint8_t ElementByte0(std::uint8_t command, std::uint16_t element)
    {
        return std::uint8_t(command | (element & 0x0F) << 4);
    }

private:
    static void OnMessage(const std::uint8_t* data, const CANFrame* frame);
    static void OnConnection(std::uint32_t direction, std::uint32_t pgn, std::uint32_t size, std::uint8_t peer);
    static void OnBlock(std::uint32_t direction, const std::uint8_t* data, const CANFrame* frame, std::uint16_t block,
                        std::uint16_t blocks);
    void Answer(const Bytes& message);
    std::uint32_t SendTo(std::uint32_t pgn, std::uint8_t destination, const Bytes& bytes, std::uint8_t priority);

    Config m_config;
    ScriptedNode m_peer;
    ISO_NAME m_name{};
    ISO_NAME m_memberName{};
    std::uint8_t m_server = kServerAddress;
    PeriodicThread m_tasker;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<Heard> m_heard;
    std::vector<Bytes> m_answers;
    std::map<std::pair<std::uint16_t, std::uint16_t>, std::int32_t> m_values;
    std::uint8_t m_taskBit = 1;
    // A message the stack fetches while it sends it by the extended protocol.
    Bytes m_outgoing;
    std::uint32_t m_supplied = 0;
};

}  // namespace testsupport
