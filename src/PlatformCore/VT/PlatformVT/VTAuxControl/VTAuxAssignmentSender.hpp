#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <optional>

class VTAuxControlEnvironment;
class VTAuxControlTable;

// What the sender needs of the auxiliary control pool around it: the bus,
// the NAMEs of nodes, the failure popups and the screen refreshes.
class VTAuxSenderEvents {
public:
    virtual ~VTAuxSenderEvents() = default;
    // To the node that owns the pool.
    virtual void SendAuxMessage(std::uint16_t poolId, const std::uint8_t* bytes, std::uint32_t length) = 0;
    // The NAME of the node behind a pool id, least significant byte first;
    // the terminal's own NAME for its own pools (above 253).
    virtual std::array<std::uint8_t, 8> GetNodeName(std::uint16_t poolId) = 0;
    virtual void ShowFailurePopup(std::uint16_t maskId, std::uint32_t functionKey, std::uint32_t inputKey) = 0;
    virtual void RefreshLists() = 0;
    virtual void RefreshDesignators(std::uint32_t inputKey, std::uint32_t functionKey) = 0;
    virtual void RefreshRegionsIndicator() = 0;
    virtual void EnableListControls(bool enabled) = 0;
};

// One queued request: assign the input to the function, or (remove) take
// the function's input away.
struct VTAuxQueuedEntry {
    std::uint32_t functionKey = 0;
    std::uint32_t inputKey = 0;
    std::uint8_t store = 0;
    std::uint8_t remove = 0;
    std::uint8_t queueAfterRemove = 0;
};

// The queue of assignment requests and the one exchange at a time that
// carries them out: the input status enable before an input's first
// assignment, the assignment itself and the status disable after its last
// un-assignment, each tried three times 2000 ms apart. Driven by Poll(now)
// and by the response handlers' HandOver; it holds no thread and no lock,
// its owner holds one lock around every call.
class VTAuxAssignmentSender {
public:
    static constexpr std::uint32_t kTries = 3;
    static constexpr std::uint32_t kResponseWaitMs = 2000;
    static constexpr std::uint16_t kPopupNotAcknowledged = 1219;
    static constexpr std::uint16_t kPopupStatusNotAcknowledged = 1220;
    static constexpr std::uint16_t kPopupRefused = 1221;

    VTAuxAssignmentSender(VTAuxControlTable& table, VTAuxControlEnvironment& environment, VTAuxSenderEvents& events)
        : m_table(table), m_environment(environment), m_events(events)
    {
    }
    virtual ~VTAuxAssignmentSender() = default;
    VTAuxAssignmentSender(const VTAuxAssignmentSender&) = delete;
    VTAuxAssignmentSender& operator=(const VTAuxAssignmentSender&) = delete;

    // --- Queueing ---
    void SendAssignment(std::uint32_t functionKey, std::uint32_t inputKey, std::uint8_t store, std::uint8_t remove,
                        std::uint8_t queueAfterRemove);
    bool QueueAssignment(const VTAuxQueuedEntry& entry);
    void RemoveAssignment(std::uint32_t functionKey, std::uint8_t store, std::uint8_t queueAfterRemove);
    void SendQueuedAssignments();
    void RemoveAllAssignments();
    void ClearQueue() { m_queue.clear(); }
    std::size_t GetQueueSize() const { return m_queue.size(); }
    // Whether a request for the function waits in the queue or is the
    // exchange running.
    bool HasRequestFor(std::uint32_t functionKey) const;

    // --- Driving ---
    // Works the queue as far as the clock allows; returns when an exchange
    // waits for an answer or the queue is empty.
    void Poll(std::uint32_t nowMs);
    // When the running exchange next needs a Poll; none while idle.
    std::optional<std::uint32_t> NextDeadline() const;

    // --- The exchange, for the response handlers ---
    bool IsBusy() const { return m_step != Step::Idle; }
    bool IsWaitingForAssignment() const { return m_step == Step::Assign && m_waiting; }
    bool IsWaitingForStatusEnable() const { return (m_step == Step::Enable || m_step == Step::Disable) && m_waiting; }
    const VTAuxQueuedEntry& GetCurrent() const { return m_current; }
    bool GetError() const { return m_error; }
    void SetError() { m_error = true; }
    // The answer that ends the current wait (taken on the next Poll).
    void HandOver() { m_answered = true; }
    // Undoes the current exchange's assignment in the table and shows the
    // popup for it.
    void Rollback(std::uint16_t popupMask);

    // --- Flags ---
    void SetEnabled(bool enabled) { m_enabled = enabled; }
    bool IsEnabled() const { return m_enabled; }
    void SetRunning(bool running) { m_running = running; }
    bool IsRunning() const { return m_running; }
    // While the program processes a sleep nothing is sent or retried.
    void SetSleeping(bool sleeping) { m_sleeping = sleeping; }
    bool IsSleeping() const { return m_sleeping; }
    // Ends the exchange at once, as a sleep or a stop does; no popup.
    void Reset();

    const std::array<std::uint8_t, 8>& GetInputUnitName() const { return m_inputName; }
    const std::array<std::uint8_t, 8>& GetFunctionOwnerName() const { return m_functionName; }

private:
    enum class Step { Idle, Enable, Assign, Disable };

    bool TakeNext(std::uint32_t nowMs);
    void StartEnable(std::uint32_t nowMs);
    void StartAssign(std::uint32_t nowMs);
    void StartDisable(std::uint32_t nowMs);
    // The input status command (0x25) of the entry's input, switching it on
    // (1) or off (0); false when the input needs none or cannot be reached.
    bool BeginStatusCommand(std::uint8_t enable, std::uint32_t nowMs);
    // The command made goes to that pool, tried again until answered.
    void AwaitAnswer(std::uint16_t destination, std::uint32_t nowMs);
    void SendTry(std::uint32_t nowMs);
    void OnAnswered(std::uint32_t nowMs);
    void OnUnanswered();
    void EndEntry();
    bool IsPoolUsable(std::uint16_t poolId) const;
    bool StatusCommandNeeded() const;

    VTAuxControlTable& m_table;
    VTAuxControlEnvironment& m_environment;
    VTAuxSenderEvents& m_events;
    std::deque<VTAuxQueuedEntry> m_queue;
    VTAuxQueuedEntry m_current;
    Step m_step = Step::Idle;
    bool m_waiting = false;
    bool m_answered = false;
    bool m_error = false;
    bool m_enabled = true;
    bool m_running = true;
    bool m_sleeping = false;
    bool m_workedSinceEmpty = false;
    std::uint32_t m_tries = 0;
    std::uint32_t m_deadline = 0;
    std::uint32_t m_inputAssignmentCount = 0;
    std::uint16_t m_destination = 0;
    std::uint32_t m_length = 0;
    std::array<std::uint8_t, 14> m_command{};
    std::array<std::uint8_t, 8> m_inputName{};
    std::array<std::uint8_t, 8> m_functionName{};
};
