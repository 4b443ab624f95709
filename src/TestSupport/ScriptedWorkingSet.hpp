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

// An implement's working set on the far side of a bus, for tests and for the
// working-set tool: a stack of its own on a controller of its own (the
// in-process virtual bus, the UDP bridge or SocketCAN). It claims its NAME,
// announces itself as a one-member working set, keeps its maintenance going,
// sends ECU-to-VT commands (TP or ETP when long) to the terminal and keeps
// every VT-to-ECU message it gets, short or long. Two may run per process at
// a time, the second on a controller of its own or as a further node on the
// first one's stack (Config::sharedWith), as one peer with two members.
class ScriptedWorkingSet {
public:
    struct Config {
        CANControllerConfig controller;  // its own device and queue names
        std::uint8_t bus = 1;
        std::uint8_t address = 0x80;
        std::uint32_t identity = 0x5A5A;
        int receiverInstance = 90;
        // Started already; this one adds its node to that one's stack and
        // must stop before it.
        ScriptedWorkingSet* sharedWith = nullptr;
    };
    static constexpr int kSlots = 2;
    struct Callbacks {
        ISOReceivePGNProc vtToEcu;
        ISOReceivePGNProc acknowledgement;
        ISOReceivePGNProc languageCommand;
        ISOETPConnectionProc connection;
        ISOETPDataProc block;
        ISOTPStatusProc sessionStatus;
        ISOReceivePGNProc ecuToVt;
    };
    template <int Slot>
    struct SlotCallbacks;
    using Bytes = std::vector<std::uint8_t>;

    static constexpr std::uint32_t kVtToEcuPgn = 0xE600;
    static constexpr std::uint32_t kEcuToVtPgn = 0xE700;
    static constexpr std::uint32_t kWorkingSetMasterPgn = 0xFE0D;
    static constexpr std::uint32_t kMaintenancePeriodMs = 1000;
    static constexpr std::uint8_t kVtFunction = 29;
    static constexpr std::uint8_t kVtVersion = 3;

    explicit ScriptedWorkingSet(Config config);
    ~ScriptedWorkingSet();
    ScriptedWorkingSet(const ScriptedWorkingSet&) = delete;
    ScriptedWorkingSet& operator=(const ScriptedWorkingSet&) = delete;

    // Starts the controller, the stack and the receiver, and adds the node;
    // the claim completes ISO_CLAIM_WAIT_MS later on the timer service's
    // clock. False when any part could not start.
    bool Start();
    void Stop();
    IsoStack& Stack() { return *m_stack; }
    std::uint8_t Node() const { return m_node; }
    bool IsClaimed();
    std::uint8_t Address();

    // The terminal: whoever sent the last VT status message, else a node of
    // the VT function in the stack's name table (ask for the claims first).
    void RequestAddressClaims();
    // A request (PGN 0xEA00) for pgn, to one address or to all.
    void RequestPGN(std::uint32_t pgn, std::uint8_t destination);
    std::uint8_t FindTerminal();
    std::uint8_t Terminal();
    void SetTerminal(std::uint8_t address);

    std::uint32_t SendWorkingSetMaster();
    std::uint32_t SendMaintenance(bool initiating);
    // Sends the maintenance when a period has passed since the last one.
    void Tick(std::uint32_t nowMs);
    // Keeps the maintenance going on a thread of its own until Stop, for a
    // test that does slow things between its waits (the terminal drops a
    // working set it has not heard for 3 s).
    void KeepMaintained();

    // An ECU-to-VT command to the terminal, priority 7; 0 when handed to the
    // stack. Long ones leave as TP or ETP sessions; SessionsDone counts those
    // that ended, SessionsFailed those that were aborted.
    std::uint32_t Send(const Bytes& bytes);
    // An ECU-to-VT message of one frame to every node, as an auxiliary input
    // unit sends its input status.
    std::uint32_t SendToAll(const Bytes& bytes);
    std::uint32_t SessionsDone();
    std::uint32_t SessionsFailed();

    // Waits in real time (a guard only) until pred holds, keeping the
    // maintenance going once the terminal is known, so the terminal does not
    // drop the working set while it waits.
    bool Await(const std::function<bool()>& pred, std::chrono::milliseconds bound);

    // The external input module's part, which a working set can play too:
    // pointer data (taken by the terminal only in its automated test mode)
    // broadcast, and key data with scan codes sent to the terminal, each
    // message with the next sequence number.
    static constexpr std::uint32_t kInputModuleBroadcastPgn = 0xFFFA;
    static constexpr std::uint32_t kInputModuleDirectedPgn = 0xEF00;
    std::uint32_t SendPointer(bool press, std::uint16_t x, std::uint16_t y);
    std::uint32_t SendKeys(const Bytes& scanCodes, std::uint8_t repeat = 1);
    // A test harness's command to the terminal (Proprietary A, F4 00), taken
    // only in its automated test mode; the answer is on its console.
    std::uint32_t SendTestCommand(std::uint8_t command, std::uint8_t argument, std::uint16_t poolId,
                                  std::uint16_t objectId);

    // An accepted pool waits behind the screen until something brings it
    // forward. A working set can do it itself: its object into one of the
    // terminal's home page regions (0x65, answered into *answer), then the
    // home key pressed and released in its input module's part. False when
    // the region refused the object or a message could not go.
    bool BringHome(std::uint16_t object, std::uint8_t region, Bytes* answer);

    // Asks for the terminal's screen (0x7F) and gives it as a BMP file's
    // bytes: its bottom-up RLE8 data under a header with the display's
    // palette. False when no well-formed answer came in time.
    bool PrintScreen(Bytes* bmp, std::chrono::milliseconds bound = kWaitBound);

    Bytes LastStatus();
    // Acknowledgements (PGN 0xE800) addressed to it.
    std::vector<Bytes> Acknowledgements();
    // The Language commands (PGN 0xFE0F) heard on its bus, oldest first.
    std::vector<Bytes> LanguageCommands();
    // From then on, keeps the one-frame ECU-to-VT messages other nodes send
    // to every node (an implement hears its input units this way).
    struct Heard {
        std::uint8_t source = 0;
        Bytes bytes;
    };
    void HearBroadcasts();
    std::vector<Heard> TakeHeard();
    std::vector<Bytes> Responses();
    std::vector<Bytes> TakeResponses();
    // Waits in real time (a guard only) for a response with that function
    // code; takes it and the responses before it.
    bool WaitForResponse(std::uint8_t code, Bytes* out, std::chrono::milliseconds bound = kWaitBound);

private:
    void OnVtToEcu(const std::uint8_t* data, const CANFrame* frame);
    void OnAcknowledgement(const std::uint8_t* data, const CANFrame* frame);
    void OnLanguageCommand(const std::uint8_t* data, const CANFrame* frame);
    void OnEcuToVt(const std::uint8_t* data, const CANFrame* frame);
    void OnConnection(std::uint32_t direction, std::uint32_t pgn, std::uint32_t size, std::uint8_t peer);
    void OnBlock(std::uint32_t direction, const std::uint8_t* data, const CANFrame* frame, std::uint16_t block,
                 std::uint16_t blocks);
    void OnSessionStatus(std::uint32_t direction, std::uint32_t pgn, std::uint32_t failed);

    Config m_config;
    ScriptedNode m_peer;
    IsoStack* m_stack = nullptr;
    std::uint8_t m_node = ISO_NO_NODE;
    int m_slot = -1;
    const Callbacks* m_callbacks = nullptr;
    std::mutex m_tickLock;
    std::uint32_t m_lastMaintenance = 0;
    bool m_maintained = false;
    std::jthread m_maintainer;
    std::condition_variable_any m_maintainerWake;

    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<Bytes> m_responses;
    std::vector<Bytes> m_acknowledgements;
    std::vector<Bytes> m_languageCommands;
    std::vector<Heard> m_heard;
    Bytes m_status;
    std::uint8_t m_terminal = ISO_NULL_ADDRESS;
    Bytes m_outgoing;
    Bytes m_incoming;
    std::uint32_t m_supplied = 0;
    std::uint32_t m_sessionsDone = 0;
    std::uint32_t m_sessionsFailed = 0;
    std::uint32_t m_receivesFailed = 0;  // VT-to-ECU transfers cut short
    std::uint8_t m_keySequence = 0;
};

}  // namespace testsupport
