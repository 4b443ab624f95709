#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "CANController/CANControllerService.hpp"
#include "ISO11783/ISOStack.hpp"
#include "TestSupport/ScriptedNode.hpp"
#include "TestSupport/WaitFor.hpp"

namespace testsupport {

// A client of the file server on the far side of a bus, for tests and for
// the file server client tool: a stack of its own on a controller of its
// own (the in-process virtual bus, the UDP bridge or SocketCAN). It claims
// its NAME, sends requests with the transaction numbers its caller gives
// (by the transport protocol when longer than a frame), keeps the
// connection maintenance going every 2 s on a thread of its own unless told
// to stop, and keeps every answer and every status message it gets. One may
// run per process at a time: the stack's callbacks carry no context.
class ScriptedFileServerClient {
public:
    struct Config {
        CANControllerConfig controller;  // its own device and queue names
        std::uint8_t bus = 1;
        std::uint8_t address = 0x81;
        std::uint32_t identity = 0x4F53;
        int receiverInstance = 91;
    };
    using Bytes = std::vector<std::uint8_t>;
    static constexpr std::uint32_t kToServerPgn = 0xAA00;
    static constexpr std::uint32_t kToClientPgn = 0xAB00;
    static constexpr std::uint8_t kServerAddress = 0xF8;
    static constexpr std::uint32_t kMaintenancePeriodMs = 2000;

    explicit ScriptedFileServerClient(Config config);
    ~ScriptedFileServerClient();
    ScriptedFileServerClient(const ScriptedFileServerClient&) = delete;
    ScriptedFileServerClient& operator=(const ScriptedFileServerClient&) = delete;

    // Starts the controller, the stack and the receiver, and adds the node.
    // False when any part could not start.
    bool Start();
    void Stop();
    bool IsClaimed();
    std::uint8_t Address();
    // The server's address: 0xF8 unless told otherwise.
    void SetServer(std::uint8_t address) { m_server = address; }

    // A request to the server, priority 7; 0 when handed to the stack.
    std::uint32_t Send(const Bytes& bytes);
    // The connection maintenance, now and then every 2 s until StopMaintenance.
    void KeepMaintained();
    void StopMaintenance();

    // Waits in real time (a guard only) for an answer with that function
    // code and transaction number (-1: any; the properties answer has none);
    // takes it and the answers before it.
    bool WaitForAnswer(std::uint8_t code, int tan, Bytes* out,
                       std::chrono::milliseconds bound = kWaitBound);
    std::vector<Bytes> TakeAnswers();
    std::vector<Bytes> Statuses();
    bool Await(const std::function<bool()>& pred, std::chrono::milliseconds bound);

private:
    static void OnAnswer(const std::uint8_t* data, const CANFrame* frame);
    static void OnConnection(std::uint32_t direction, std::uint32_t pgn, std::uint32_t size, std::uint8_t peer);
    static void OnBlock(std::uint32_t direction, const std::uint8_t* data, const CANFrame* frame, std::uint16_t block,
                        std::uint16_t blocks);
    void Keep(const Bytes& answer, bool status);

    Config m_config;
    ScriptedNode m_peer;
    std::uint8_t m_server = kServerAddress;
    PeriodicThread m_maintainer;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<Bytes> m_answers;
    std::vector<Bytes> m_statuses;
    Bytes m_incoming;
};

}  // namespace testsupport
