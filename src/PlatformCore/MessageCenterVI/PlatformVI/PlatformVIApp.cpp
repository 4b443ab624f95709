/*
 * Runs the message center's task from its spawn to its end. The task creates the application,
 * connects it to the terminal, adds the vehicle-bus node, starts the companions and then blocks
 * until the client shuts down, after which it takes everything down in a fixed order. Meanwhile
 * the two address-claim handlers run on other threads and pass address changes on to the tool
 * tasks and the OBD node. The threads share the global settings, reached through atomic loads and
 * stores, and the application pointer. Companions are called through an installed table in which
 * any entry may be null.
 */
#include "PlatformVI/PlatformVIApp.hpp"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <new>

#include "IPC/SyncComponent.hpp"
#include "ISO11783/ISOClaimChanges.hpp"
#include "ISO11783/ISOClient.hpp"
#include "ISO11783/ISOName.hpp"
#include "ISO11783/ISOStack.hpp"
#include "NetworkSettings/NetworkSettings.hpp"
#include "OSWrapper/Assert.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "OSWrapper/TaskDB.hpp"
#include "PlatformVI/CToolTask.hpp"
#include "PlatformVI/PlatformVIKX3.hpp"
#include "PlatformVI/PlatformVISettings.hpp"
#include "SystemManager/SysMgrStates.hpp"
#include "SystemState/TimeBaseWait.hpp"
#include "TimerService/TimerService.hpp"
#include "VIAPI/VIAPIContext.hpp"
#include "VIAPI/VIConnection.hpp"

namespace {

// Never defined here: it is just a tag that picks this application's instance of
// VIAPIBoundCallbacks.
struct PlatformVISlot;

constexpr std::uint32_t kTaskId = 4100;
constexpr std::uint32_t kReceiverTaskId = 2500;
constexpr std::uint32_t kReceiverDepth = 100;
constexpr const char* kNodeName = "PlatformVI";
// Together with the poll period this gives the claim wait its limit: 50 times 20 ms is 1000 ms.
constexpr std::uint32_t kClaimPolls = 50;
constexpr std::uint32_t kClaimPollMs = 20;
// The tools' tasks end in the system manager's 5 s window for the terminal
// clients, which follows the client engine's shut-down; their quit cuts
// their engine waits short, so one still running after this is hung and is
// left behind, never killed.
constexpr std::uint32_t kToolEndMs = 4000;
constexpr std::uint32_t kAddressClaimPGN = 0xEE00;
constexpr std::uint8_t kGlobal = 255;
// Flags 0x02 and 0x10 both count as claimed for the tools, but only 0x02 also triggers a request
// for the other nodes' claims. Flags 0x10 alone therefore notify and send nothing on the bus.
constexpr std::uint32_t kClaimedBit = 0x02;
constexpr std::uint32_t kLostBits = 0x04 | 0x08;
constexpr std::uint32_t kClaimedBits = 0x02 | 0x10;
// PlatformVIStart() enables these in advance; the task takes them back when it ends its start-up
// without starting the companions.
constexpr CompMask_T kCompanionBits = COMP_REPROG_TASK | COMP_PLATFORM_UI | COMP_REPROG_PF_DEVICES;
constexpr CompMask_T kStartedBits = COMP_MESSAGE_CENTER | kCompanionBits;

// Both pointers are read on threads other than the one that sets them, hence atomic. Null means no
// running application, or no companions installed.
std::atomic<PlatformVIKX3*> g_app{nullptr};
std::atomic<const PlatformVICompanions*> g_companions{nullptr};

// The settings are written by the task during start-up and read by the
// claim handlers on the stack's threads.
std::uint32_t Load(std::uint32_t& field) { return std::atomic_ref<std::uint32_t>(field).load(); }
void Store(std::uint32_t& field, std::uint32_t value) { std::atomic_ref<std::uint32_t>(field).store(value); }
std::uint8_t Load(std::uint8_t& field) { return std::atomic_ref<std::uint8_t>(field).load(); }
void Store(std::uint8_t& field, std::uint8_t value) { std::atomic_ref<std::uint8_t>(field).store(value); }

const PlatformVICompanions* Companions() { return g_companions.load(); }

// A quit during the start ends the wait for the combined node's claim: the
// task then ends without coming up.
bool EngineStopped() { return !VIAPI_IsEngineActive() || SyncComponent::IsQuitRequested(); }

// Asked again before each longer step of the start-up, since the engine, this client or the whole
// program may stop between two steps.
bool ClientRunning(const VIAPIContext& context)
{
    return VIAPI_IsEngineActive() && context.runFlag.load() != 0 && !SyncComponent::IsQuitRequested();
}

void SetMessageCenterBit(std::uint32_t flag, bool on)
{
    if (on)
        SyncComponent::SetSyncFlag(CompMaskLow(COMP_MESSAGE_CENTER), CompMaskHigh(COMP_MESSAGE_CENTER), flag);
    else
        SyncComponent::ResetSyncFlag(CompMaskLow(COMP_MESSAGE_CENTER), CompMaskHigh(COMP_MESSAGE_CENTER), flag);
}

// The settings hold the NAME as one 64-bit number, while the connection takes its fields one by
// one, so it is decoded first. The preferred address and the bus come from the settings as they
// are.
VIConnection ImplementConnection(VIAPIContext& context, const PlatformVISettings& settings)
{
    VIConnection connection;
    connection.SetContext(&context);
    const ISONameFields fields = ISODecodeNAME(ISONameFromU64(settings.impName));
    connection.SetArbitraryAddressCapable(fields.selfConfigurable);
    connection.SetIndustryGroup(fields.industryGroup);
    connection.SetVehicleSystemInstance(fields.vehicleSystemInstance);
    connection.SetVehicleSystem(fields.vehicleSystem);
    connection.SetFunction(fields.function);
    connection.SetFunctionInstance(fields.functionInstance);
    connection.SetECUInstance(fields.ecuInstance);
    connection.SetManufacturerCode(fields.manufacturerCode);
    connection.SetIdentityNumber(fields.identityNumber);
    connection.SetPreferredAddress(settings.impAddress);
    connection.SetCANChannel(settings.impBus);
    return connection;
}

// Step 11: the vehicle-bus node, shared with an internal node of the same
// NAME on that bus when there is one.
std::uint32_t AddVehicleNode(PlatformVISettings& settings, std::uint32_t receiverQueue)
{
    const ISO_NAME name = ISONameFromU64(settings.vehName);
    // Sharing is tried first; no node back means there was none to share, and a node of its own is
    // then added.
    std::uint8_t node = ISOAddSharedNode(&name, settings.vehBus, &PlatformVIOnVehicleAddressClaim, receiverQueue);
    if (node == PlatformVISettings::kNoNode)
        node = ISOAddInternalNode(settings.vehAddress, &name, settings.vehBus, &PlatformVIOnVehicleAddressClaim,
                                  receiverQueue);
    if (node == PlatformVISettings::kNoNode)
        return PlatformVISettings::kNoNode;
    // The result is not looked at: a node whose claim did not finish in time is still kept, and
    // the address it has at that moment is stored.
    PlatformVIWaitForVehicleClaim(node);
    Store(settings.vehAddress, ISOGetNodeAddress(node));
    // Stored after the address, because PlatformVIOnVehicleAddressClaim() returns early while
    // vehNode names no node. A handler that sees the handle thus finds the address in place.
    Store(settings.vehNode, node);
    NetworkSettingsSetClaimedAddress(NS_PLATFORM_VI, node);
    return node;
}

// Runs after both nodes are set up, as the OBD node is given their handles. The vehicle handle may
// still mean no node, for example when that bus is disabled.
void StartCompanions(PlatformVIKX3* app, const PlatformVISettings& settings)
{
    const PlatformVICompanions* companions = Companions();
    if (companions == nullptr)
        return;
    if (companions->startReprogramming != nullptr)
        companions->startReprogramming(app);
    if (companions->startPlatformUI != nullptr)
        companions->startPlatformUI(app);
    if (companions->startOBDNode != nullptr)
        companions->startOBDNode(&app->GetContext(), settings.vehNode, settings.impNode);
}

}  // namespace

void PlatformVISetCompanions(const PlatformVICompanions* companions) { g_companions = companions; }

PlatformVIKX3* PlatformVIApp() { return g_app.load(); }

void PlatformVINotifyLanguage(const char* code, bool changed)
{
    const PlatformVICompanions* companions = Companions();
    if (companions != nullptr && companions->language != nullptr)
        companions->language(code, changed);
}

void PlatformVINotifyActiveMask(std::uint16_t newMask, std::uint16_t previousMask)
{
    const PlatformVICompanions* companions = Companions();
    if (companions != nullptr && companions->activeMask != nullptr)
        companions->activeMask(newMask, previousMask);
}

void PlatformVINotifyPower(std::uint8_t powerState)
{
    const PlatformVICompanions* companions = Companions();
    if (companions != nullptr && companions->obdNodePower != nullptr)
        companions->obdNodePower(powerState);
}

bool PlatformVIWaitForVehicleClaim(std::uint8_t node)
{
    // The claim's end wakes the wait at once rather than at the next poll:
    // the start goes on as soon as the node holds its address. The stop is
    // still looked at once a poll period, within the same limit.
    const std::uint32_t start = TimerServiceGetTimestamp();
    while (!EngineStopped()) {
        // Taken before the status is read: a change that falls between the two moves the count
        // past this value, so the wait below does not sleep through it.
        const std::uint64_t seen = ISOClaimChangeCount();
        if ((ISOGetAddressClaimStatus(node) & ISO_AC_SUCCESS) != 0)
            return true;
        const std::int32_t left = TimeBaseLeft(kClaimPolls * kClaimPollMs, start);
        if (left <= 0)
            break;
        // Sleeps no longer than one poll period, and less near the end: with 10 ms left, the slice
        // is worked out from those 10 ms and not from 20.
        ISOWaitForClaimChange(seen, std::min(kClaimPollMs, TimeBaseHostSlice(static_cast<std::uint32_t>(left))));
    }
    // One last look, as the claim may have succeeded during the final slice or just as the engine
    // stopped. A stop is not logged as a timeout.
    if ((ISOGetAddressClaimStatus(node) & ISO_AC_SUCCESS) != 0)
        return true;
    if (!EngineStopped())
        DebugPrintf("PlatformVI: WARNING - veh bus address claim timeout\n");
    return false;
}

void PlatformVIReclaimVehicleNode()
{
    PlatformVISettings& settings = g_PlatformVISettings;
    const std::uint32_t node = Load(settings.vehNode);
    // A node that shares its address has no claim of its own to repeat; the node it shares with
    // makes it.
    if (node >= PlatformVISettings::kNoNode || ISONodeSharesAddress(static_cast<std::uint8_t>(node)) != 0)
        return;
    const ISO_NAME name = ISONameFromU64(settings.vehName);
    ISOReclaimAddress(Load(settings.vehAddress), &name, static_cast<std::uint8_t>(node));
    PlatformVIWaitForVehicleClaim(static_cast<std::uint8_t>(node));
}

// Called for the vehicle-bus node's claim events. One call may carry lost and claimed bits
// together; the loss is handled first, so the tools end up with the claimed state.
void PlatformVIOnVehicleAddressClaim(std::uint32_t flags)
{
    PlatformVISettings& settings = g_PlatformVISettings;
    const std::uint32_t handle = Load(settings.vehNode);
    if (handle >= PlatformVISettings::kNoNode)
        return;
    const auto node = static_cast<std::uint8_t>(handle);
    const bool shares = ISONodeSharesAddress(node) != 0;
    if ((flags & kLostBits) != 0) {
        std::uint8_t address = Load(settings.vehAddress);
        if (shares) {
            // The address belongs to the node shared with, so its present value is taken over and
            // no claim is sent.
            address = ISOGetNodeAddress(node);
        } else if ((settings.vehName >> 63) != 0) {
            // The top bit of the NAME says that the node may choose another address. With no free
            // one left, the old address is kept, no claim is sent, and the loss is still reported
            // below.
            const std::uint8_t next = ISOGetNextFreeAddress(address, settings.vehBus);
            if (next != PlatformVISettings::kNoNode) {
                address = next;
                const ISO_NAME name = ISONameFromU64(settings.vehName);
                ISOReclaimAddress(address, &name, node);
            }
        }
        Store(settings.vehAddress, address);
        ToolTasksCall(TOOL_CMD_ADDRESS_LOST, handle, address);
    }
    if ((flags & kClaimedBits) != 0) {
        ToolTasksCall(TOOL_CMD_ADDRESS_CLAIMED, handle, 0);
        // Asks every node on the bus to state its address claim, so the nodes already there become
        // known. A sharing node leaves this out.
        if ((flags & kClaimedBit) != 0 && !shares)
            ISOSendRequestPGN(kAddressClaimPGN, kGlobal, node);
    }
}

// The same for the combined node, with one difference: this handler claims no new address after a
// loss, it reports the one the client holds.
void PlatformVIOnImplementAddressClaim(std::uint32_t flags)
{
    PlatformVIKX3* app = g_app.load();
    PlatformVISettings& settings = g_PlatformVISettings;
    const std::uint32_t handle = Load(settings.impNode);
    // Events that arrive before start-up has stored the node's handle are dropped here; the tools
    // get the handle from the start-up itself.
    if (app == nullptr || handle > 253)
        return;
    const auto node = static_cast<std::uint8_t>(handle);
    const std::uint8_t address = app->GetContext().ownAddress.load();
    const PlatformVICompanions* companions = Companions();
    if ((flags & kLostBits) != 0) {
        ToolTasksCall(TOOL_CMD_ADDRESS_LOST, handle, address);
        if (companions != nullptr && companions->obdNodeAddress != nullptr)
            companions->obdNodeAddress(address, false);
    }
    if ((flags & kClaimedBits) != 0) {
        ToolTasksCall(TOOL_CMD_ADDRESS_CLAIMED, handle, address);
        if (companions != nullptr && companions->obdNodeAddress != nullptr)
            companions->obdNodeAddress(address, true);
        if ((flags & kClaimedBit) != 0 && ISONodeSharesAddress(node) == 0)
            ISOSendRequestPGN(kAddressClaimPGN, kGlobal, node);
    }
}

std::uint32_t PlatformVIStart()
{
    // Set before the spawn: the task may end early and clear these bits again, and setting them
    // afterwards would undo that.
    SyncComponent::SetSyncFlag(CompMaskLow(kStartedBits), CompMaskHigh(kStartedBits), SYNC_FLAG_ENABLED);
    TaskDBSpawnTask(TASKDB_GROUP_PLATFORM, kTaskId, TASKDB_NO_INDEX, &PlatformVITaskEntry, 1, nullptr);
    return 0;
}

void PlatformVITaskEntry(void*)
{
    auto* app = new (std::nothrow) PlatformVIKX3;
    if (app == nullptr) {
        AssertionFailed("PlatformVIApp != NULL", __FILE__, __LINE__);
        return;
    }
    // Published before the callbacks and the connection exist, so that handlers called from them
    // find the application.
    g_app = app;
    const PlatformVICompanions* companions = Companions();
    if (companions != nullptr && companions->beginReprogrammingClaims != nullptr)
        companions->beginReprogrammingClaims();
    ToolTasksCall(TOOL_CMD_INITIALIZE, 0, 0);

    VIAPIContext& context = app->GetContext();
    app->InitializeConnectionData();
    VIAPIBoundCallbacks<PlatformVISlot>::Install(&context);
    std::snprintf(context.pumpName, sizeof context.pumpName, "%s", kNodeName);

    PlatformVISettings& settings = g_PlatformVISettings;
    PlatformVIFillSettings(settings);
    // The tools get the application's address as a plain number, which is one reason why they must
    // have ended before it is deleted.
    ToolTasksCall(TOOL_CMD_SET_ATTRIBUTE, TOOL_ATTR_VI_OBJECT, reinterpret_cast<std::intptr_t>(app));

    ISOReceiverHandle receiver =
        ISOInitClientMsgReceiver(TASKDB_GROUP_PLATFORM, kReceiverTaskId, TASKDB_NO_INDEX, kReceiverDepth);
    // Not fatal: the start goes on with queue 0.
    if (receiver == nullptr)
        DebugPrintf("PlatformVI: ERROR - ISOInitClientMsgReceiver() failed\n");
    const std::uint32_t receiverQueue = receiver != nullptr ? ISOGetClientMsgQueue(receiver) : 0;

    // These two decide the way down: connected means there is a client to wait for,
    // companionsStarted means the ENABLED bits stay set.
    bool connected = false;
    bool companionsStarted = false;
    // Blocks until the combined node has its address. No node back, as when a quit ends the wait,
    // skips the connection and the whole start-up below.
    if (NetworkSettingsWaitForAddressUnless(NS_VT_AUX_COMBINE, true, &EngineStopped) != ISO_NO_NODE) {
        // Installed before Connect(), so that claim events raised while connecting already reach
        // the handler.
        VIAPI_SetAddressClaimCallback(&PlatformVIOnImplementAddressClaim, &context);
        app->Connect(ImplementConnection(context, settings), receiverQueue);
        connected = true;
        if (ClientRunning(context))
            app->CreateObjects();

        const std::uint32_t implementNode = context.node.load();
        Store(settings.impNode, implementNode);
        NetworkSettingsSetClaimedAddress(NS_PLATFORM_VI_AUX_COMBINE, static_cast<std::uint8_t>(implementNode));
        ToolTasksCall(TOOL_CMD_SET_ATTRIBUTE, TOOL_ATTR_IMPLEMENT_NODE, implementNode);

        if (settings.vehEnabled != 0) {
            // With the client already stopped, the claim and its wait of up to a second are
            // skipped, and the tools are told that there is no vehicle node.
            const std::uint32_t vehicleNode =
                ClientRunning(context) ? AddVehicleNode(settings, receiverQueue) : PlatformVISettings::kNoNode;
            ToolTasksCall(TOOL_CMD_SET_ATTRIBUTE, TOOL_ATTR_VEHICLE_NODE, vehicleNode);
        }
        ToolTasksCall(TOOL_CMD_SET_ATTRIBUTE, TOOL_ATTR_CCD_ENABLED, settings.ccdEnabled);

        // Tasks started after the stop would outlive the waits of the quit.
        if (ClientRunning(context)) {
            StartCompanions(app, settings);
            companionsStarted = true;
            // Set once the companions have been started, so whoever waits for these bits finds
            // them under way.
            SetMessageCenterBit(SYNC_FLAG_INITIALIZED, true);
            SetMessageCenterBit(SYNC_FLAG_RUNNING, true);
        }
    }

    // Companions it does not start are not waited for by the stop.
    if (!companionsStarted) {
        SyncComponent::ResetSyncFlag(CompMaskLow(kCompanionBits), CompMaskHigh(kCompanionBits), SYNC_FLAG_ENABLED);
        if (companions != nullptr && companions->endReprogrammingClaims != nullptr)
            companions->endReprogrammingClaims();
    }
    // The task spends the client's whole life in this call. Without a connection there is nothing
    // to wait for and the clean-up follows at once.
    if (connected)
        VIAPI_WaitForShutdown(&context);
    // A shut-down that comes without POWER_STATE_SHUTDOWN (a quit) has not
    // closed the tools; a tool task still restarting draws through this
    // application's pool and client, so they go only after it has ended.
    ToolTasksClose(kToolEndMs);
    // The OBD node sends through this client: it ends before the client goes.
    PlatformVINotifyPower(POWER_STATE_SHUTDOWN);
    // Closed after the tools and the OBD node have been ended.
    if (receiver != nullptr)
        ISOCloseClientMsgReceiver(receiver);
    // A quit between the last running check and the bits going up leaves
    // both set: the task has ended either way.
    SetMessageCenterBit(SYNC_FLAG_INITIALIZED, false);
    SetMessageCenterBit(SYNC_FLAG_RUNNING, false);
    // Ended before it came up: the stop must not wait for it to come up.
    if (!companionsStarted)
        SetMessageCenterBit(SYNC_FLAG_ENABLED, false);
    // Cleared before the delete, so that PlatformVIApp() and the claim handler get null from here
    // on and not a pointer to a deleted object.
    g_app = nullptr;
    delete app;
}
