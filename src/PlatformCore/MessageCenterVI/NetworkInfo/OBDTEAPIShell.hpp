#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "CANController/CANFrame.hpp"
#include "NetworkInfo/CNIMNode.hpp"
#include "NetworkInfo/NIMEngine.hpp"

class CStopFlag;
class IsoStack;

constexpr std::uint32_t NIM_PGN_ECU_IDENTIFICATION = 64965;
constexpr std::uint32_t NIM_PGN_SOFTWARE_IDENTIFICATION = 65242;
constexpr std::uint32_t NIM_PGN_DIAGNOSTIC_PROTOCOL = 64818;
constexpr std::uint32_t NIM_PGN_CERTIFICATION = 64834;
constexpr std::uint32_t NIM_PGN_REQUEST = 59904;
// Longest identification text field kept.
constexpr std::size_t NIM_ID_FIELD_SIZE = 200;

// Network Info's access to the diagnostic tool engine, and its
// identification requests. One instance in the program's tool; the engine's
// and the stack's callbacks reach the newest instance.
class OBDTEAPIShell {
public:
    OBDTEAPIShell();
    ~OBDTEAPIShell();
    OBDTEAPIShell(const OBDTEAPIShell&) = delete;
    OBDTEAPIShell& operator=(const OBDTEAPIShell&) = delete;

    // The display's own nodes: bus 0 and bus 1 (stack node indexes).
    void SetOwnNodes(const std::atomic<std::uint32_t>* bus0, const std::atomic<std::uint32_t>* bus1);
    void SetEngine(NIMEngine* engine) { m_engine = engine != nullptr ? engine : &m_defaultEngine; }
    void SetStack(IsoStack* stack) { m_stack = stack; }
    // The node the identification requests go from; without one, the node
    // kept for internal CAN function 1.
    void SetRequestNode(std::uint8_t node) { m_requestNodeOverride = node; }
    // The waits of the engine calls end when this is set.
    void SetStop(const CStopFlag* stop) { m_stop = stop; }
    // The lock of the node records the shell reads and writes (the bus
    // table's); null gives the shell one of its own.
    void SetRecordsLock(std::mutex* lock) { m_records = lock != nullptr ? lock : &m_ownRecords; }
    NIMEngine& Engine() const { return *m_engine; }
    IsoStack& Stack() const;

    std::uint32_t Open(std::uint8_t bus);
    void Close();
    std::uint32_t LookUpName(CNIMNode& node);
    std::uint32_t NamesTableChanged(std::uint32_t nodeIndex);
    std::uint32_t AddressConflict(std::uint32_t nodeIndex, std::uint8_t address);
    std::uint32_t WaitOBDTE(std::uint32_t timeoutMs);
    std::uint32_t SelectNode(CNIMNode& node);
    std::uint32_t GoBack(CNIMNode& node);
    // One diagnostic address of the node a step.
    void DetailStep(CNIMNode& node);
    std::uint32_t IDResponder(CNIMNode& node, std::int32_t bus);

    int StateCopy() const { return m_state.load(); }
    std::uint8_t CurrentBus() const { return m_currentBus; }
    bool IsOpen() const { return m_state.load() != OBDTE_STATE_CLOSED; }

    // The identification answers of the last request set.
    struct Answers {
        bool ecu = false, software = false, protocol = false, certification = false, all = false;
        std::vector<std::string> ecuFields, softwareFields;
        std::uint8_t protocolByte = 0;
        std::uint64_t certificationValue = 0;
    };
    Answers LastAnswers() const;
    // How often a request set went unanswered, and when last (the time
    // base): what the time-out trace would show.
    std::uint32_t TimeoutCount() const { return m_timeouts.load(); }
    std::uint32_t LastTimeout() const { return m_lastTimeout.load(); }

    // Stops taking identification answers (before the stack goes).
    void UnregisterAnswers();

    // The identification answer handler (the stack's receive thread).
    void Answer(const std::uint8_t* data, const CANFrame& frame);

private:
    static void StateCallback(int state);
    static void ReportCallback(const OBDTE_ReportRecord* report);
    static void AnswerCallback(const std::uint8_t* data, const CANFrame* frame);
    void Report(const OBDTE_ReportRecord& report);
    // False when the stop flag ended the wait.
    bool Sleep(std::uint32_t ms) const;
    bool Stopped() const;
    std::uint32_t BusOfOwnNode(std::uint32_t nodeIndex, std::uint8_t& bus) const;
    std::uint8_t RequestNode() const;
    void AnswerOwnNode();
    void RequestIdentification(std::uint8_t address, std::int32_t bus);
    void RegisterAnswersOn(std::uint8_t node);

    NIMEngine m_defaultEngine;
    NIMEngine* m_engine = &m_defaultEngine;
    IsoStack* m_stack = nullptr;
    const CStopFlag* m_stop = nullptr;
    const std::atomic<std::uint32_t>* m_ownNodes[2] = {nullptr, nullptr};
    std::uint8_t m_currentBus = 254;
    bool m_requestsRegistered = false;
    std::uint8_t m_requestNode = 254;
    std::uint8_t m_requestNodeOverride = 254;
    // Display nodes of the other bus the answers are also heard on.
    std::uint32_t m_otherAnswerNodes = 0;
    std::atomic<int> m_state{OBDTE_STATE_CLOSED};
    std::array<int, 255> m_supported{};
    std::atomic<std::uint32_t> m_timeouts{0};
    std::atomic<std::uint32_t> m_lastTimeout{0};
    std::uint32_t m_readPosition = 0;

    std::mutex m_ownRecords;
    // Taken inside m_lock where both are held, never the other way round.
    std::mutex* m_records = &m_ownRecords;

    // Written by the engine's and the stack's threads.
    mutable std::mutex m_lock;
    CNIMNode* m_nodeBeingRead = nullptr;
    Answers m_answers;
    bool m_requestsOut = false;
    std::uint8_t m_idAddress = 255;
    std::int32_t m_idBus = -1;
};
