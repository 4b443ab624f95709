/*
 * Runs the terminal's nodes on the implement and vehicle buses, from adding them and claiming
 * their addresses to sending from them. VTCanStartClaims adds the enabled nodes; the stack then
 * reports each claim through Claimed, which updates the shared Node records and wakes waiters by
 * way of SetClaim. VTCanFinishStart waits for those reports and registers the receivers, so it has
 * to follow VTCanStartClaims. Sending picks a node by the destination's bus, or uses the bypass
 * where that is allowed, and hands over to SendFrom. The atomics in Node let other threads read
 * the state without a lock, while separate locks order the adding of nodes, the waits for claims
 * and the access to the terminal's pools.
 */
#include "PlatformVT/VTCanNodes.hpp"

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>

#include "ISO11783/CANBypass.hpp"
#include "ISO11783/ISOClient.hpp"
#include "ISO11783/ISOName.hpp"
#include "ISO11783/ISOStack.hpp"
#include "IdentificationResponder/IdentificationResponder.hpp"
#include "NetworkSettings/NetworkSettings.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "PlatformVT/VT.hpp"
#include "PlatformVT/VTCanHandlers.hpp"
#include "PlatformVT/VTConnection.hpp"
#include "SystemState/TimeBaseWait.hpp"
#include "TimerService/TimerService.hpp"
#include "VTCommon/VTMetrics.hpp"

namespace {

constexpr std::uint32_t kVtApplication = 0;
constexpr std::uint32_t kVtToEcuPgn = 0xE600;
constexpr std::uint32_t kAcknowledgementPgn = 0xE800;
constexpr std::uint32_t kAddressClaimPgn = 0xEE00;
constexpr std::uint8_t kVtToEcuPriority = 7;
constexpr std::uint8_t kAcknowledgementPriority = 6;
constexpr std::uint32_t kBypassRegionSize = 4096;
constexpr std::uint8_t kNoNode = ISO_NO_NODE;

// One node's state. A handle of kNoNode means the node does not exist, and Exists tests nothing
// else. The fields are atomic one by one, so reading several of them gives no common snapshot. The
// responder is a plain pointer, touched only by VTCanFinishStart and VTCanReset, which must not
// overlap.
struct Node {
    std::atomic<std::uint8_t> handle{kNoNode};
    std::atomic<std::uint8_t> address{ISO_NULL_ADDRESS};
    std::atomic<std::uint8_t> bus{0};
    // The NAME as a 64-bit value: bit 63 marks a self-configurable address, bits 35 to 39 hold the
    // function instance.
    std::atomic<std::uint64_t> name{0};
    std::atomic<std::uint32_t> claim{VT_CAN_NOT_CLAIMING};
    // True until the first successful claim; VTCanReset sets it again so that the next start
    // repeats the first-claim work.
    std::atomic<bool> firstClaim{true};
    std::unique_ptr<IdentificationResponder> responder;
};

// Held while a node is added and until its handle is known: the stack may
// report the claim (and a lost one, to be claimed again under that handle)
// on the receiver thread before the add has returned.
std::mutex g_addLock;
Node g_implement;
Node g_vehicle;
std::atomic<bool> g_bypassEnabled{true};

// Whoever waits for the claims wakes on each change of a claim state. The
// states stay plain atomics for their readers; the lock only orders a change
// against a waiter's look, so no change is missed.
std::mutex g_claimLock;
std::condition_variable g_claimChanged;
// The claims at start-up get a second from the moment the nodes were added.
constexpr std::uint32_t kStartClaimLimitMs = 50 * 20;
// 3950 ms, counted from the moment ReClaimVTAddress has asked for its claims.
constexpr std::uint32_t kReclaimLimitMs = 79 * 50;
// Taken by VTCanStartClaims and read by VTCanFinishStart, so the time spent between the two counts
// against the limit.
std::uint32_t g_claimStart = 0;
std::atomic<bool> g_claimWaitsEnded{false};
// The claims start before the terminal has set itself up; until it has, a
// claim report leaves the terminal's pools and members alone (the terminal
// matches them itself once it is up). Read and written under sResBsy.
bool g_terminalUp = false;

// Waiters sleep on g_claimChanged, so a change that may end a wait has to go through here; a plain
// store to claim would wake nobody.
void SetClaim(Node& node, std::uint32_t state)
{
    {
        std::lock_guard changing(g_claimLock);
        node.claim = state;
    }
    g_claimChanged.notify_all();
}

bool Exists(const Node& node) { return node.handle.load() != kNoNode; }

ISO_NAME NameOf(const Node& node) { return ISONameFromU64(node.name.load()); }

bool SelfConfigurable(const Node& node) { return (node.name.load() >> 63) != 0; }

// Handles a claim report for either node. Success marks the node claimed; failure moves a
// self-configurable node to the next free address and claims again. Either way the terminal's
// pools and members are then brought into line with the nodes now on the bus, provided the
// terminal is up.
void Claimed(Node& node, std::uint32_t bits)
{
    {
        // Taken and released at once, just to wait until AddNode has stored the handle that is
        // used below. The mutex is not recursive, so the stack must not call back on the very
        // thread that is inside ISOAddInternalNode.
        std::lock_guard added(g_addLock);
    }
    if ((bits & ISO_AC_SUCCESS) != 0) {
        // The exchange lets this run for the first success only: it asks all nodes for their
        // address claims and opens the bypass for this node. Later successes, such as those after
        // ReClaimVTAddress, skip it.
        if (node.firstClaim.exchange(false)) {
            ISOSendRequestPGN(kAddressClaimPgn, ISO_GLOBAL_ADDRESS, node.handle.load());
            if (g_bypassEnabled.load())
                CANBypass_RegisterCallback(&VTCanReceiveMessage, node.handle.load(), kBypassRegionSize);
        }
        SetClaim(node, VT_CAN_CLAIMED);
    } else if ((bits & ISO_AC_FAIL) != 0 && SelfConfigurable(node) && node.claim.load() != VT_CAN_NO_ADDRESS) {
        // Once no address is left the node stays announced as unable to
        // claim; trying again on that failure would loop for ever.
        const std::uint8_t next = ISOGetNextFreeAddress(node.address.load(), node.bus.load());
        // Stored before the new claim goes out, so that a further failure continues the search
        // from this address rather than from the one already lost.
        node.address = next;
        // The claim below is sent in this case too, with the null address, which announces that
        // the node has none. The state set here stops the next failure report from starting
        // another attempt.
        if (next == ISO_NULL_ADDRESS)
            SetClaim(node, VT_CAN_NO_ADDRESS);
        const ISO_NAME name = NameOf(node);
        ISOReclaimAddress(next, &name, node.handle.load());
    }
    // On the stack's receiver thread: the registry is changed only under the
    // terminal's resource lock.
    VT& vt = TheVT();
    vt.ResourceLock().Take();
    // Reports that arrive before this flag is set lose nothing, as TerminalUp does the same two
    // steps when it sets the flag.
    if (g_terminalUp) {
        vt.ForgetPoolsOfReplacedNodes();
        vt.MatchWorkingSetMembers();
    }
    vt.ResourceLock().Give();
}

// Setting the flag and catching up happen under one hold of the resource lock, so a claim report
// comes either wholly before, and is covered here, or after, and does its own matching.
void TerminalUp()
{
    VT& vt = TheVT();
    vt.ResourceLock().Take();
    g_terminalUp = true;
    vt.ForgetPoolsOfReplacedNodes();
    vt.MatchWorkingSetMembers();
    vt.ResourceLock().Give();
}

// The stack passes only the result bits, so each node needs a callback of its own to tell which
// one is meant.
void ImplementClaimed(std::uint32_t bits) { Claimed(g_implement, bits); }
void VehicleClaimed(std::uint32_t bits) { Claimed(g_vehicle, bits); }

// NAME fields from VTAuxCombine; the function instance from the node's own
// CAN function.
ISO_NAME BuildName(std::uint32_t instanceFunction)
{
    ISO_NAME name;
    ISOBuildNAME(NetworkSettingsGetSelfConfigurable(NS_VT_AUX_COMBINE), NetworkSettingsGetIndustryGroup(NS_VT_AUX_COMBINE),
                 NetworkSettingsGetVehicleSystemInstance(NS_VT_AUX_COMBINE),
                 NetworkSettingsGetVehicleSystem(NS_VT_AUX_COMBINE), NetworkSettingsGetFunction(NS_VT_AUX_COMBINE),
                 NetworkSettingsGetFunctionInstance(instanceFunction), NetworkSettingsGetEcuInstance(NS_VT_AUX_COMBINE),
                 NetworkSettingsGetManufacturerCode(NS_VT_AUX_COMBINE),
                 NetworkSettingsGetIdentityNumber(NS_VT_AUX_COMBINE), &name);
    return name;
}

// Fills in the record, adds the node to the stack and stores its handle. Name, bus, address and
// claim state are written before the add, because a report may arrive while it is still running
// and Claimed reads them.
void AddNode(Node& node, std::uint32_t function, ISOAddressClaimProc callback, std::uint32_t clientQueue)
{
    const ISO_NAME name = BuildName(function);
    const std::uint8_t preferred = NetworkSettingsGetPreferredAddress(function);
    node.name = ISONameToU64(name);
    node.bus = static_cast<std::uint8_t>(NetworkSettingsGetCanNode(function));
    node.address = preferred;
    // A plain store is enough here: waiters wait for claiming to end, so its start need not wake
    // them.
    node.claim = VT_CAN_CLAIMING;
    std::unique_lock added(g_addLock);
    const std::uint8_t handle = ISOAddInternalNode(preferred, &name, node.bus.load(), callback, clientQueue);
    node.handle = handle;
    added.unlock();
    // The stack took no node. The state leaves VT_CAN_CLAIMING so that no wait is held up by it,
    // and the handle stays kNoNode, so later steps pass the node over.
    if (handle == kNoNode) {
        SetClaim(node, VT_CAN_NOT_CLAIMING);
        return;
    }
    ISOSetNodeFlags(handle, 1, 1);
    NetworkSettingsSetClaimedAddress(function, handle);
}

// Connects the node's handle to the receive handlers, so it must run after AddNode has succeeded.
// Both nodes share the first group.
void RegisterReceivers(Node& node, bool implement, std::uint32_t clientQueue)
{
    const std::uint8_t h = node.handle.load();
    ISORegisterReceivePGN(0xE700, &VTCanReceiveEcuToVt, h, clientQueue);
    ISORegisterRequestPGNCallback(0xFE0F, &VTCanRequestLanguage, h);
    ISORegisterRequestPGNCallback(0xFEE6, &VTCanRequestTimeDate, h);
    ISORegisterReceivePGN(0xFE0D, &VTCanReceiveWorkingSetMaster, h, clientQueue);
    ISORegisterReceivePGN(0xFE0C, &VTCanReceiveWorkingSetMember, h, clientQueue);
    ISORegisterReceivePGN(0xEE00, &VTCanReceiveAddressClaim, h, clientQueue);
    ISORegisterReceivePGN(0xEF00, &VTCanReceiveExternalInput, h, clientQueue);
    ISORegisterReceivePGN(0xFFFA, &VTCanReceiveExternalInput, h, clientQueue);
    ISORegisterReceivePGN(0xFECA, &VTCanReceiveDM1, h, clientQueue);
    ISORegisterReceivePGN(0xEF00, &VTCanReceiveTestMessage, h, clientQueue);
    // Larger pools must come in several transfers; the stack refuses a
    // larger session when it is announced.
    ISOSetMultiPacketReceiveLimit(VTConnection::kMaxPoolData, h);
    // The vehicle node ends here with its own connection callback; the handlers below belong to
    // the implement node alone.
    if (!implement) {
        ISORegisterMSTAConMgtCallback(&VTCanVehicleConnection, h);
        return;
    }
    ISORegisterMSTAConMgtCallback(&VTCanImplementConnection, h);
    ISORegisterReceivePGN(0xD000, &VTCanReceiveCabIllumination, h, clientQueue);
    ISORegisterReceivePGN(0xFDCC, &VTCanReceiveExternalLights, h, clientQueue);
    ISORegisterReceivePGN(0xFEE6, &VTCanReceiveTimeDate, h, clientQueue);
    ISORegisterReceivePGN(0xFFFF, &VTCanReceiveProprietary, h, clientQueue);
    ISORegisterReceivePGN(0xFE48, &VTCanReceiveWheelSpeed, h, clientQueue);
    ISORegisterReceivePGN(0xFE47, &VTCanReceiveMaintainPower, h, clientQueue);
}

bool AnyClaiming()
{
    return g_implement.claim.load() == VT_CAN_CLAIMING || g_vehicle.claim.load() == VT_CAN_CLAIMING;
}

// True when no claim is left running within limitMs of start.
bool WaitWhileClaiming(std::uint32_t limitMs, std::uint32_t start)
{
    std::unique_lock looking(g_claimLock);
    // The condition also holds once the waits have been ended, so a true result does not prove
    // that the claims succeeded or even finished. Callers check g_claimWaitsEnded and the claim
    // states before reporting a time-out.
    return TimeBaseWaitUntil(g_claimChanged, looking, limitMs, start,
                             [] { return !AnyClaiming() || g_claimWaitsEnded.load(); });
}

// Takes a bus address, not a handle. Lengths up to and including ISO_TP_MAX_SIZE go straight to
// the stack; longer ones take the long-message path, which keeps its own copy.
std::uint32_t SendFrom(const Node& node, std::uint8_t destinationAddress, std::uint32_t length,
                       const std::uint8_t* data)
{
    if (length > ISO_TP_MAX_SIZE)
        return VTCanSendLongMessage(kVtToEcuPriority, kVtToEcuPgn, node.handle.load(), destinationAddress, data,
                                    length);
    return ISOSendPGN(kVtToEcuPriority, kVtToEcuPgn, destinationAddress, data, length, node.handle.load());
}

// Common path of VTCanSendMessage and VTCanSendBusMessage, which differ only in the bypass flag.
// The order matters: padding first, so that the bypass gets whole frames too, then the bypass,
// then the global address, and last a single node.
std::uint32_t SendToHandle(std::uint32_t destination, std::uint32_t length, const std::uint8_t* data, bool bypass)
{
    if (destination >= 256)
        return 0;
    // A message that fits one frame leaves as a whole frame, the bytes it
    // does not use set to 0xFF: strict peers drop shorter frames as invalid.
    std::uint8_t frame[8];
    // Three bytes become those three followed by five of 0xFF, with a length of 8. Empty messages
    // and those of 8 bytes or more pass unchanged. The padded copy lives on this stack frame, so
    // it is valid only until the function returns.
    if (length != 0 && length < sizeof frame && data != nullptr) {
        std::memset(frame, 0xFF, sizeof frame);
        std::memcpy(frame, data, length);
        data = frame;
        length = sizeof frame;
    }
    const auto handle = static_cast<std::uint8_t>(destination);
    // An attached client is reached from the implement node's handle; any non-zero result is
    // reduced to 1.
    if (bypass && g_bypassEnabled.load() && CANBypass_IsAttached(handle))
        return CANBypass_SendMessage(data, length, g_implement.handle.load(), handle) == 0 ? 0 : 1;
    if (handle == ISO_GLOBAL_ADDRESS) {
        // Stays 1, not sent, when neither node exists. With both present, the vehicle node's
        // result is the one returned.
        std::uint32_t result = 1;
        if (Exists(g_implement))
            result = SendFrom(g_implement, ISO_GLOBAL_ADDRESS, length, data);
        if (Exists(g_vehicle))
            result = SendFrom(g_vehicle, ISO_GLOBAL_ADDRESS, length, data);
        return result;
    }
    // Bus 1 is the implement bus; every other value selects the vehicle node.
    const Node& from = ISOGetNodeBus(handle) == 1 ? g_implement : g_vehicle;
    return SendFrom(from, ISOGetNodeAddress(handle), length, data);
}

}  // namespace

void InitCanCommunications(std::uint32_t clientQueue)
{
    VTCanStartClaims(clientQueue);
    VTCanFinishStart(clientQueue);
}

void VTCanStartClaims(std::uint32_t clientQueue)
{
    {
        // Cleared before any node is added, so that reports from this start leave pools and
        // members alone until TerminalUp.
        VT& vt = TheVT();
        vt.ResourceLock().Take();
        g_terminalUp = false;
        vt.ResourceLock().Give();
    }
    // A node that is not enabled keeps this state and therefore never holds up a wait.
    SetClaim(g_implement, VT_CAN_NOT_CLAIMING);
    SetClaim(g_vehicle, VT_CAN_NOT_CLAIMING);
    // Has to be known before the nodes are added, since the first successful claim reads it to
    // decide on the bypass callback.
    g_bypassEnabled = VTMetricsGetCanBypassEnabled() != 0;
    g_claimStart = TimerServiceGetTimestamp();
    if (NetworkSettingsIsImpNetEnabled(kVtApplication) != 0)
        AddNode(g_implement, NS_VT_AUX_COMBINE, &ImplementClaimed, clientQueue);
    if (NetworkSettingsIsVehNetEnabled(kVtApplication) != 0)
        AddNode(g_vehicle, NS_VT, &VehicleClaimed, clientQueue);
}

void VTCanFinishStart(std::uint32_t clientQueue)
{
    // Comes before the wait, so that claims reported during it already update pools and members.
    TerminalUp();
    // The limit runs from VTCanStartClaims: if 800 ms have passed since then, at most 200 ms are
    // left to wait, and after more than 1000 ms nothing is.
    WaitWhileClaiming(kStartClaimLimitMs, g_claimStart);
    // A claim the stop cut short is no time-out.
    const bool stopped = g_claimWaitsEnded.load();
    if (!stopped && g_implement.claim.load() == VT_CAN_CLAIMING)
        DebugPrintf("VT: WARNING - InitCanCommunications implement bus address claim timeout for node %u\n",
                    g_implement.handle.load());
    if (!stopped && g_vehicle.claim.load() == VT_CAN_CLAIMING)
        DebugPrintf("VT: WARNING - InitCanCommunications vehicle bus address claim timeout for node %u\n",
                    g_vehicle.handle.load());
    // Depends on the node's existence, not on its claim: after a time-out the handlers are
    // registered all the same, and a late claim finds them in place.
    if (Exists(g_implement)) {
        g_implement.responder = std::make_unique<IdentificationResponder>();
        g_implement.responder->Register(g_implement.handle.load(), nullptr, true);
        RegisterReceivers(g_implement, true, clientQueue);
    }
    if (Exists(g_vehicle)) {
        g_vehicle.responder = std::make_unique<IdentificationResponder>();
        g_vehicle.responder->Register(g_vehicle.handle.load(), "VTv", false);
        RegisterReceivers(g_vehicle, false, clientQueue);
    }
}

void VTCanReset()
{
    for (Node* node : {&g_implement, &g_vehicle}) {
        // The responder is unregistered before it is destroyed.
        if (node->responder)
            node->responder->Unregister();
        node->responder.reset();
        node->handle = kNoNode;
        node->address = ISO_NULL_ADDRESS;
        // Going through SetClaim also wakes a thread still waiting for this node.
        SetClaim(*node, VT_CAN_NOT_CLAIMING);
        node->firstClaim = true;
        node->name = 0;
    }
    VTCanReceiveReset();
}

std::uint32_t VTCanSendMessage(std::uint32_t destination, std::uint32_t length, const std::uint8_t* data)
{
    return SendToHandle(destination, length, data, true);
}

std::uint32_t VTCanSendBusMessage(std::uint32_t destination, std::uint32_t length, const std::uint8_t* data)
{
    return SendToHandle(destination, length, data, false);
}

std::uint32_t VTCanSendStatusMessage(std::uint8_t* status, std::uint8_t masterBus, bool internalOnly)
{
    // Saved first, because byte 1 is rewritten for each bus; the caller's buffer is left holding
    // the last value written.
    const std::uint8_t master = status[1];
    std::uint32_t result = 0;
    if (Exists(g_implement)) {
        // Only the bus the master is on sees its address; the other gets 254. With master 0x26 on
        // bus 1, the implement bus carries 0x26 and the vehicle bus 254. A master of 255 is
        // replaced on each bus by that node's own address.
        status[1] = master == 255 ? g_implement.address.load() : masterBus == 1 ? master : 254;
        // On this path the status reaches bypass clients only and the result stays 0. The vehicle
        // bus below is served regardless of internalOnly.
        if (internalOnly || NetworkSettingsIsImpBusBypassed())
            CANByPass_SendGlobalMessage(status, 8, g_implement.handle.load());
        else
            result = SendFrom(g_implement, ISO_GLOBAL_ADDRESS, 8, status);
    }
    if (Exists(g_vehicle)) {
        status[1] = master == 255 ? g_vehicle.address.load() : masterBus == 0 ? master : 254;
        result = SendFrom(g_vehicle, ISO_GLOBAL_ADDRESS, 8, status);
    }
    return result;
}

std::uint32_t SendCANMsgPrintScreenData(std::uint32_t bus, std::uint8_t destination, const std::uint8_t* data,
                                        std::uint32_t length)
{
    if (bus > 1) {
        DebugPrintf("VT: DESIGN ERROR - invalid busId (%d) in SendCANMsgPrintScreenData\n", static_cast<int>(bus));
        return 1;
    }
    // The destination is already a bus address, so this goes to SendFrom directly, without the
    // handle look-up, the padding or the bypass of SendToHandle.
    const Node& node = bus == 1 ? g_implement : g_vehicle;
    if (!Exists(node))
        return 1;
    return SendFrom(node, destination, length, data);
}

void VTCanSetClaimWaitsEnded(bool ended)
{
    {
        // Changed under the waiters' lock, so that a thread that has just found the flag unset
        // cannot go to sleep and miss the wake-up.
        std::lock_guard changing(g_claimLock);
        g_claimWaitsEnded = ended;
    }
    g_claimChanged.notify_all();
}

// Needs the handles, so it must run before VTCanReset; afterwards it would find no node to close.
void VTCanCloseBypass()
{
    for (const Node* node : {&g_implement, &g_vehicle})
        if (Exists(*node))
            CANBypass_Close(node->handle.load());
}

// Claims the current address again for each existing node, with the NAME as it now stands, and
// blocks for up to 3950 ms plus the closing 250 ms. It must not run on the stack's receiver
// thread, which delivers the reports it waits for.
void ReClaimVTAddress()
{
    for (Node* node : {&g_implement, &g_vehicle}) {
        if (!Exists(*node))
            continue;
        // Set before the claim is sent: a quick report would otherwise be overwritten and the wait
        // would run to its limit.
        SetClaim(*node, VT_CAN_CLAIMING);
        const ISO_NAME name = NameOf(*node);
        ISOReclaimAddress(node->address.load(), &name, node->handle.load());
    }
    if (!WaitWhileClaiming(kReclaimLimitMs, TimerServiceGetTimestamp()) && !g_claimWaitsEnded.load()) {
        if (g_implement.claim.load() == VT_CAN_CLAIMING)
            DebugPrintf("VT: ERROR - ReClaimVTAddress failed for implement bus.\n");
        if (g_vehicle.claim.load() == VT_CAN_CLAIMING)
            DebugPrintf("VT: ERROR - ReClaimVTAddress failed for vehicle bus.\n");
    }
    // Asks every node on each bus to state its address again and leaves 250 ms for the answers
    // before returning.
    for (const Node* node : {&g_implement, &g_vehicle})
        if (Exists(*node))
            ISOSendRequestPGN(kAddressClaimPgn, ISO_GLOBAL_ADDRESS, node->handle.load());
    TimeBaseSleep(250);
}

std::uint32_t VTCanSetFunctionInstance(std::uint32_t value, bool implementNode)
{
    // The field in the NAME is five bits wide, so 0 to 31 are valid; an invalid value changes
    // nothing and starts no claim.
    if (value >= 32) {
        DebugPrintf("\nNew VT function instance is invalid! (FunctionInstance=%d)", static_cast<int>(value));
        return 0;
    }
    Node& node = implementNode ? g_implement : g_vehicle;
    const std::uint64_t name = node.name.load();
    // Clears bits 35 to 39 and puts in the new value; an instance of 3 sets bits 35 and 36. The
    // rest of the NAME stays as it was.
    node.name = (name & ~(std::uint64_t{0x1F} << 35)) | (std::uint64_t{value} << 35);
    const std::uint32_t result = SetNetworkCANFunctionInstance(node.bus.load(), value);
    if (implementNode)
        VTMetricsSetImpBusFunctionInstance(static_cast<std::uint8_t>(value));
    // The new NAME reaches the bus only through a fresh claim, so this call blocks as long as
    // ReClaimVTAddress does, and both nodes claim again although one changed.
    ReClaimVTAddress();
    return result;
}

// Sends a negative acknowledgement for the given PGN. Unlike the message sends, a destination of
// 256 or more counts as not sent.
std::uint32_t VTCanSendNack(std::uint32_t pgn, std::uint32_t destination)
{
    if (destination >= 256)
        return 1;
    const auto handle = static_cast<std::uint8_t>(destination);
    // Control byte 1 means negative acknowledgement. The PGN fills the last three bytes, low byte
    // first: 0xE700 goes out as 00 E7 00.
    const std::uint8_t data[8] = {0x01, 0xFF, 0xFF, 0xFF, 0xFF, static_cast<std::uint8_t>(pgn),
                                  static_cast<std::uint8_t>(pgn >> 8), static_cast<std::uint8_t>(pgn >> 16)};
    const Node& from = ISOGetNodeBus(handle) != 0 ? g_implement : g_vehicle;
    return ISOSendPGN(kAcknowledgementPriority, kAcknowledgementPgn, ISOGetNodeAddress(handle), data, sizeof data,
                      from.handle.load());
}

// Yields kNoNode while the node does not exist.
std::uint8_t VTCanGetImplementHandle() { return g_implement.handle.load(); }
std::uint8_t VTCanGetVehicleHandle() { return g_vehicle.handle.load(); }
std::uint32_t VTCanGetClaimState(bool implementNode)
{
    return (implementNode ? g_implement : g_vehicle).claim.load();
}
// This is the address being tried, set before the claim has succeeded, so it is the node's own
// only while the claim state is VT_CAN_CLAIMED.
std::uint8_t VTCanGetAddress(bool implementNode) { return (implementNode ? g_implement : g_vehicle).address.load(); }
std::uint64_t VTCanGetNAME(bool implementNode) { return (implementNode ? g_implement : g_vehicle).name.load(); }
