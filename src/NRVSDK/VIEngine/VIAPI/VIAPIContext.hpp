#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

#include "ISO11783/CANBypass.hpp"
#include "ISO11783/ISOClient.hpp"
#include "ISO11783/ISOName.hpp"
#include "MessageLibrary/VTMessagePump.hpp"

class BinarySemaphore;
class VIObjectPool;

// The session of one internal terminal client: its own ISO 11783 node, the
// terminal it found, the paths its commands take (the in-process bypass when
// the terminal is on it, else PGN 0xE700 on the bus) and the pump its
// terminal messages are posted to.

enum class VIAPIState : std::int32_t {
    None = 0,
    Initialised = 1,
    TerminalFound = 2,
    StartupRequestsSent = 3,
    PoolSent = 4,
    EndOfPoolSent = 6,
    PoolAccepted = 7,
};

// Address-claim flags as the stack reports them.
constexpr std::uint32_t VIAPI_AC_CLAIMED = 0x02;
constexpr std::uint32_t VIAPI_AC_LOST = 0x04;

// Response flags: which answers to the start-up requests came.
constexpr std::uint32_t VIAPI_RESP_MEMORY = 0x01;
constexpr std::uint32_t VIAPI_RESP_SOFT_KEYS = 0x02;
constexpr std::uint32_t VIAPI_RESP_TEXT_FONT = 0x04;
constexpr std::uint32_t VIAPI_RESP_HARDWARE = 0x08;
constexpr std::uint32_t VIAPI_RESP_LANGUAGE = 0x10;
constexpr std::uint32_t VIAPI_RESP_VERSIONS = 0x20;
constexpr std::uint32_t VIAPI_RESP_ALL = 0x3F;

constexpr std::uint32_t VIAPI_NO_NODE = 254;
constexpr std::uint8_t VIAPI_NO_ADDRESS = 254;

// The pump's message counts and the region through which the terminal's
// messages above 50 bytes reach a client on the bypass.
constexpr std::uint32_t VIAPI_PUMP_SMALL = 512;
constexpr std::uint32_t VIAPI_PUMP_LARGE = 64;
constexpr std::uint32_t VIAPI_BYPASS_REGION = 20000;

// A long message: the bytes, the function code first.
struct VIAPILongMessage {
    const std::uint8_t* data = nullptr;
    std::uint32_t length = 0;
};

using VIAPILanguageProc = void (*)(const std::uint8_t* data, const CANFrame* frame);
using VIAPIAddressClaimNotify = void (*)(std::uint32_t flags);

// The NAME fields in the order of ISOBuildNAME.
enum VIAPINameField : std::uint32_t {
    VIAPI_NAME_ARBITRARY_ADDRESS = 0,
    VIAPI_NAME_INDUSTRY_GROUP,
    VIAPI_NAME_VEHICLE_SYSTEM_INSTANCE,
    VIAPI_NAME_VEHICLE_SYSTEM,
    VIAPI_NAME_FUNCTION,
    VIAPI_NAME_FUNCTION_INSTANCE,
    VIAPI_NAME_ECU_INSTANCE,
    VIAPI_NAME_MANUFACTURER_CODE,
    VIAPI_NAME_IDENTITY_NUMBER,
    VIAPI_NAME_FIELD_COUNT,
};

// Four kinds of thread meet in a context: the ISO receiver and the bypass
// receive task (callbacks), the client's message thread, its maintenance
// thread and application threads sending commands. What more than one of
// them writes or waits on is atomic; the rest is written before the threads
// start or only by the receive callbacks.
struct VIAPIContext {
    VIAPIContext();
    ~VIAPIContext();
    VIAPIContext(const VIAPIContext&) = delete;
    VIAPIContext& operator=(const VIAPIContext&) = delete;

    std::atomic<std::uint32_t> node{VIAPI_NO_NODE};
    std::atomic<std::uint32_t> terminalNode{VIAPI_NO_NODE};
    std::atomic<std::uint8_t> terminalAddress{VIAPI_NO_ADDRESS};
    std::atomic<std::uint32_t> addressClaimFlags{0};
    std::unique_ptr<BinarySemaphore> claimEvent;
    std::atomic<std::uint8_t> ownAddress{VIAPI_NO_ADDRESS};
    ISO_NAME name{};
    // The transport sessions: one each way at a time.
    std::uint32_t receivedCount = 0;
    std::uint32_t sendOffset = 0;
    // The message a transfer over the bus reads window by window, on the ISO
    // receiver's thread, while the sender may already go on: written and read
    // under sendLock. sendHold keeps its bytes alive until the transfer ends.
    std::mutex sendLock;
    const std::uint8_t* sendData = nullptr;
    std::uint32_t sendLength = 0;
    std::shared_ptr<const void> sendHold;
    std::atomic<std::uint32_t> poolTransferPending{0};
    VTMessagePump pump;
    std::atomic<VIAPIState> state{VIAPIState::None};
    std::array<std::uint32_t, VIAPI_NAME_FIELD_COUNT> nameFields{};
    // The terminal's technical data, from the answers to the start-up requests.
    std::atomic<std::uint8_t> terminalVersion{0};
    std::atomic<std::uint8_t> memoryStatus{0};
    std::array<std::atomic<std::uint8_t>, 4> softKeyData{};
    std::array<std::atomic<std::uint8_t>, 3> fontData{};
    // The Language command as last received.
    std::array<std::atomic<char>, 2> languageCode{};
    std::atomic<std::int32_t> timeFormat{0};
    std::atomic<std::int32_t> decimalSymbol{0};
    std::atomic<std::int32_t> dateFormat{0};
    std::atomic<std::int32_t> massUnit{0};
    std::atomic<std::int32_t> volumeUnit{0};
    std::atomic<std::int32_t> areaUnit{0};
    std::atomic<std::int32_t> distanceUnit{0};
    std::atomic<std::int32_t> genericUnitSystem{0};
    std::atomic<std::int32_t> temperatureUnit{0};
    std::atomic<std::int32_t> pressureUnit{0};
    std::atomic<std::int32_t> forceUnit{0};
    std::atomic<std::uint32_t> responseFlags{0};
    std::atomic<std::uint32_t> graphicType{0};
    std::atomic<std::uint8_t> hardwareByte{0};
    std::atomic<std::uint16_t> screenWidth{0};
    std::atomic<std::uint16_t> screenHeight{0};
    std::atomic<std::uint8_t> storedVersions{0};
    std::uint8_t canChannel = 255;
    std::atomic<std::uint32_t> runFlag{0};
    std::unique_ptr<BinarySemaphore> transportSemaphore;
    std::uint8_t memberCount = 2;
    std::unique_ptr<BinarySemaphore> shutdownEvent;

    // The stack and the bypass call plain functions; each client binds these
    // to its own context (VIAPIBoundCallbacks below does it for a slot).
    ISOAddressClaimProc addressClaimCallback = nullptr;
    VIAPIAddressClaimNotify applicationAddressClaim = nullptr;
    VIAPILanguageProc applicationLanguage = nullptr;
    ISOETPConnectionProc transportRequestCallback = nullptr;
    ISOTPStatusProc transportCompleteCallback = nullptr;
    ISOReceivePGNProc vtMessageCallback = nullptr;
    CANBypassCallback bypassMessageCallback = nullptr;
    ISOReceivePGNProc languageCommandCallback = nullptr;
    ISOETPDataProc transportDataCallback = nullptr;

    std::uint8_t externalTerminalAllowed = 0;
    std::atomic<std::uint8_t> bypassRegistered{0};
    std::atomic<std::uint8_t> maintenanceRunning{0};
    std::atomic<std::uint8_t> messageRunning{0};
    char pumpName[100] = {};

    // The client's own waits (its connection steps, a pool transfer, the
    // maintenance period, the shut-down) wake on each change of what they
    // wait for: the state, the transfer, the run and thread flags.
    std::mutex changeLock;
    std::condition_variable changed;
    // The terminal's status is broadcast once a second and may come while
    // the client still claims its address, when it may not yet answer: the
    // last one seen then is taken up as soon as the claim is over, instead
    // of waiting a second for the next. Guarded by changeLock.
    bool claimRunning = false;
    std::atomic<std::uint32_t> signalWaiters{0};
    bool statusHeld = false;
    std::uint32_t heldStatusNode = VIAPI_NO_NODE;
    std::uint8_t heldStatusAddress = VIAPI_NO_ADDRESS;
    // The stack may report the first claim lost before the connection has
    // learnt its node: the move to another address then waits for the node.
    // Guarded by changeLock.
    bool lossBeforeNode = false;
};

// Wakes whoever waits on the context's changes; call after the change.
void VIAPI_NotifyChange(VIAPIContext* context);

// --- Process-wide ---

// Clears the engine-active flag once (system shut-down): every send fails
// from then on and every client's threads end.
void VIAPI_StopAll();
bool VIAPI_IsEngineActive();
// The start of the system's cold boot, before the terminal and any client:
// the stop of a run before it in the same process held for that run only,
// and the bypass setting is read anew. Not at the end of the shut-down: a
// thread of that run still ending would take the engine for running.
void VIAPI_StartRun();
// The terminal's busy cursor: the terminal registers its function at start;
// without one a busy request does nothing.
void VIAPI_SetBusyCursorFunction(void (*busyCursor)(bool on));
void VIAPI_BusyCursor(bool on);

// --- Session ---

std::uint32_t VIAPI_InitVIAPI(std::uint8_t preferredAddress, std::uint8_t channel,
                              const std::array<std::uint32_t, VIAPI_NAME_FIELD_COUNT>& nameFields,
                              std::uint32_t receiver, VIAPIContext* context);
std::uint32_t VIAPI_Reconnect(VIAPIContext* context, bool wait);
// Returns once the client's message thread has run the shut-down.
void VIAPI_WaitForShutdown(VIAPIContext* context);
void VIAPI_SetAddressClaimCallback(VIAPIAddressClaimNotify callback, VIAPIContext* context);
void VIAPI_SetLanguageCallback(VIAPILanguageProc callback, VIAPIContext* context);
// Clears the client's run flag and wakes its message thread, which then
// runs the shut-down.
void VIAPI_StopClient(VIAPIContext* context);
void VIAPI_Shutdown(VIAPIContext* context);
std::uint32_t VIAPI_SendStartupRequests(std::uint32_t memorySize, VIAPIContext* context);
void VIAPI_OnVTStatus(std::uint32_t sourceNode, std::uint8_t sourceAddress, VIAPIContext* context);
VIAPIContext* VIAPI_GetContext(const VIObjectPool* pool);

// --- Callback bodies ---

// A VT-to-ECU message from the bus (the frame's source address names the
// sender on the client's channel) or from the bypass (the record names the
// sending node).
void VIAPI_OnVTMessage(const std::uint8_t* data, const CANFrame* frame, VIAPIContext* context);
void VIAPI_OnVTBypassMessage(const std::uint8_t* data, const CANBypassMessage* message, VIAPIContext* context);
void VIAPI_OnLanguageCommand(const std::uint8_t* data, const CANFrame* frame, VIAPIContext* context);
void VIAPI_OnAddressClaimEvent(std::uint32_t flags, VIAPIContext* context);
void VIAPI_OnTransportRequest(std::uint32_t direction, std::uint32_t pgn, std::uint32_t totalSize,
                              std::uint8_t peerAddress, VIAPIContext* context);
void VIAPI_OnTransportData(std::uint32_t direction, const std::uint8_t* data, const CANFrame* frame,
                           VIAPIContext* context);
void VIAPI_OnTransportComplete(std::uint32_t direction, std::uint32_t pgn, std::uint32_t failed,
                               VIAPIContext* context);

// --- Send paths: 0 handed on, 1 not ---

std::uint32_t VIAPI_SendMessage(const std::uint8_t* bytes, VIAPIContext* context);
std::uint32_t VIAPI_SendLongMessage(std::uint8_t functionCode, const VIAPILongMessage& message,
                                    VIAPIContext* context);
// hold: an owner of the message's bytes, kept until a transfer over the bus
// has read them (the bypass copies them before this returns).
std::uint32_t VIAPI_SendObjectPool(const VIAPILongMessage& message, VIAPIContext* context,
                                   std::shared_ptr<const void> hold = nullptr);
std::uint32_t VIAPI_SendWorkingSetMaster(std::uint8_t memberCount, VIAPIContext* context);

// The callbacks of one client bound to its context: a client picks a slot of
// its own (any type) and installs them before it connects.
template <typename Slot> struct VIAPIBoundCallbacks {
    static inline VIAPIContext* context = nullptr;

    static void AddressClaim(std::uint32_t flags) { VIAPI_OnAddressClaimEvent(flags, context); }
    static void VTMessage(const std::uint8_t* data, const CANFrame* frame) { VIAPI_OnVTMessage(data, frame, context); }
    static void Bypass(const std::uint8_t* data, const CANBypassMessage* message)
    {
        VIAPI_OnVTBypassMessage(data, message, context);
    }
    static void Language(const std::uint8_t* data, const CANFrame* frame)
    {
        VIAPI_OnLanguageCommand(data, frame, context);
    }
    static void TransportRequest(std::uint32_t direction, std::uint32_t pgn, std::uint32_t size, std::uint8_t peer)
    {
        VIAPI_OnTransportRequest(direction, pgn, size, peer, context);
    }
    static void TransportData(std::uint32_t direction, const std::uint8_t* data, const CANFrame* frame,
                              std::uint16_t, std::uint16_t)
    {
        VIAPI_OnTransportData(direction, data, frame, context);
    }
    static void TransportComplete(std::uint32_t direction, std::uint32_t pgn, std::uint32_t failed)
    {
        VIAPI_OnTransportComplete(direction, pgn, failed, context);
    }

    static void Install(VIAPIContext* bound)
    {
        context = bound;
        bound->addressClaimCallback = &AddressClaim;
        bound->vtMessageCallback = &VTMessage;
        bound->bypassMessageCallback = &Bypass;
        bound->languageCommandCallback = &Language;
        bound->transportRequestCallback = &TransportRequest;
        bound->transportDataCallback = &TransportData;
        bound->transportCompleteCallback = &TransportComplete;
    }
};
