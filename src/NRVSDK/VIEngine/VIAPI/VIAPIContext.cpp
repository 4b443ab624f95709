#include "VIAPI/VIAPIContext.hpp"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

#include "FileSystem/FSPaths.hpp"
#include "FileSystem/SettingsFile.hpp"
#include "ISO11783/ISOClaimChanges.hpp"
#include "ISO11783/ISOStack.hpp"
#include "OSWrapper/BinarySemaphore.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "SystemState/TimeBaseWait.hpp"
#include "TimerService/TimerService.hpp"
#include "VIAPI/VI.hpp"
#include "VIAPI/VIAPI.hpp"
#include "VIAPI/VIObjectPool.hpp"

namespace {

constexpr std::uint32_t kVtToEcuPgn = 0xE600;
constexpr std::uint32_t kEcuToVtPgn = 0xE700;
constexpr std::uint32_t kLanguagePgn = 0xFE0F;
constexpr std::uint32_t kWorkingSetMasterPgn = 0xFE0D;
constexpr std::uint8_t kPriority = 7;

constexpr std::uint32_t kClaimWaitMs = 1000;
constexpr std::uint32_t kReclaimWaitMs = 4000;
constexpr std::uint32_t kTransportWaitMs = 3000;
// How long the shut-down keeps letting go whoever still waits for a claim
// or a transport session.
constexpr std::uint32_t kReleaseWaitersMs = 500;
// A transport session above this is not one the terminal sends a client.
constexpr std::uint32_t kMaxIncomingSession = 0xFFFFF;

// Proprietary chunks on the bypass: the terminal's region for one message.
constexpr std::uint32_t kChunkLimit = 4096;
constexpr std::uint8_t kChunkControl = 0x5E;
constexpr std::uint8_t kChunkData = 0x5F;
constexpr std::uint8_t kObjectPoolTransfer = 0x11;
// Posted by the receive callback for a Language command that changed formats.
constexpr std::uint8_t kLanguageMessage = 0x63;

std::atomic<std::uint8_t> g_engineActive{1};
std::atomic<std::uint8_t> g_bypassEnabled{1};
std::atomic<std::uint8_t> g_readBypassSetting{1};
std::mutex g_settingLock;
std::atomic<void (*)(bool)> g_busyCursor{nullptr};

// The live contexts, so that the engine's stop reaches every message thread
// waiting in its pump.
std::mutex g_contextsLock;
std::vector<VIAPIContext*> g_contexts;

bool Active(const VIAPIContext* context) { return context != nullptr && g_engineActive.load() != 0; }

void ReadBypassSetting()
{
    std::lock_guard lock(g_settingLock);
    if (g_readBypassSetting.load() == 0)
        return;
    g_readBypassSetting = 0;
    ScopedSettingsFile file(SDOpenSharedData(FS_MEDIUM_SYS_FLASH, FS_PATH_VERSIONED, "PlatformVT", "VTData.sdm", 0, 0));
    std::uint8_t enabled = 1;
    if (file && SDGetValue(file.Get(), "CanBypass", "Enabled", SD_TYPE_UNSIGNED, &enabled, 1) != 0)
        g_bypassEnabled = enabled;
}

void SetState(VIAPIContext* context, VIAPIState state)
{
    context->state = state;
    VIAPI_NotifyChange(context);
}

// Waits on the time base for a signal; false when ms passed first. The
// shut-down lets every waiter counted here go before the context goes.
bool WaitSignal(VIAPIContext* context, BinarySemaphore* signal, std::uint32_t ms)
{
    if (signal == nullptr)
        return false;
    ++context->signalWaiters;
    const std::uint32_t start = TimerServiceGetTimestamp();
    bool taken = false;
    for (;;) {
        const std::int32_t left = TimeBaseLeft(ms, start);
        if (signal->Take(left <= 0 ? 0 : TimeBaseHostSlice(static_cast<std::uint32_t>(left))) == SC_SUCCESS) {
            taken = true;
            break;
        }
        if (left <= 0)
            break;
    }
    --context->signalWaiters;
    VIAPI_NotifyChange(context);
    return taken;
}

// A VT status while the claim runs is kept for its end (true); the client
// may not speak before then.
bool HoldStatusWhileClaiming(std::uint32_t sourceNode, std::uint8_t sourceAddress, VIAPIContext* context)
{
    std::lock_guard lock(context->changeLock);
    if (!context->claimRunning)
        return false;
    context->statusHeld = true;
    context->heldStatusNode = sourceNode;
    context->heldStatusAddress = sourceAddress;
    return true;
}

void EndClaimWait(VIAPIContext* context)
{
    bool held = false;
    std::uint32_t node = VIAPI_NO_NODE;
    std::uint8_t address = VIAPI_NO_ADDRESS;
    {
        std::lock_guard lock(context->changeLock);
        context->claimRunning = false;
        held = std::exchange(context->statusHeld, false);
        node = context->heldStatusNode;
        address = context->heldStatusAddress;
    }
    if (held)
        VIAPI_OnVTStatus(node, address, context);
}

std::unique_ptr<BinarySemaphore> NamedSignal(const char* prefix, const VIAPIContext* context, bool signalled,
                                             std::uint8_t preferredAddress)
{
    char name[32];
    std::snprintf(name, sizeof name, "%s%02x%02x", prefix, unsigned(context->canChannel), unsigned(preferredAddress));
    return std::make_unique<BinarySemaphore>(signalled, name);
}

std::uint8_t NodeOf(const VIAPIContext* context) { return static_cast<std::uint8_t>(context->node.load()); }

bool TerminalOnBypass(const VIAPIContext* context)
{
    const std::uint32_t terminal = context->terminalNode.load();
    return g_bypassEnabled.load() != 0 && terminal < CAN_BYPASS_SLOTS &&
           CANBypass_IsAttached(static_cast<std::uint8_t>(terminal));
}

std::uint32_t Bypass(const std::uint8_t* bytes, std::uint32_t length, const VIAPIContext* context)
{
    return CANBypass_SendMessage(bytes, length, NodeOf(context),
                                 static_cast<std::uint8_t>(context->terminalNode.load())) == 0
               ? 0
               : 1;
}

void RegisterWithBypass(VIAPIContext* context)
{
    if (context->bypassMessageCallback == nullptr || context->node.load() == VIAPI_NO_NODE)
        return;
    // The start-up and the first status from the terminal (on the ISO
    // receiver's thread) may both get here; one registers.
    if (context->bypassRegistered.exchange(1) != 0)
        return;
    CANBypass_RegisterCallback(context->bypassMessageCallback, NodeOf(context), VIAPI_BYPASS_REGION);
}

void Forget(VIAPIContext* context)
{
    std::lock_guard lock(g_contextsLock);
    g_contexts.erase(std::remove(g_contexts.begin(), g_contexts.end(), context), g_contexts.end());
}

// A message of no kind ends the message thread's wait in its pump. A pump
// with no room has messages enough to end that wait, and its consumer may
// have stopped receiving: the wake never waits for room (the engine's stop
// posts it holding the list of contexts, which a shut-down needs before it
// closes the pump).
void WakeMessageThread(VIAPIContext* context)
{
    if (!context->pump.IsInitialized())
        return;
    const std::uint8_t wake[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    context->pump.TryPost(VTMessage::kNoSource, wake, sizeof wake, VT_MSG_KIND_NONE);
}

// Two-bit fields of the Language command; 3 (not available) keeps the value.
void TakeField(std::atomic<std::int32_t>& field, std::uint8_t code, std::uint8_t highest)
{
    if (code <= highest)
        field = code;
}

void StoreResponse(const std::uint8_t* d, std::uint32_t length, VIAPIContext* context)
{
    auto at = [&](std::uint32_t i) -> std::uint8_t { return i < length ? d[i] : 0; };
    std::uint32_t flag = 0;
    switch (d[0]) {
    case 0xC0:
        context->terminalVersion = at(1);
        context->memoryStatus = at(2);
        flag = VIAPI_RESP_MEMORY;
        break;
    case 0xC2:
        for (std::uint32_t i = 0; i < 4; ++i)
            context->softKeyData[i] = at(4 + i);
        flag = VIAPI_RESP_SOFT_KEYS;
        break;
    case 0xC3:
        for (std::uint32_t i = 0; i < 3; ++i)
            context->fontData[i] = at(5 + i);
        flag = VIAPI_RESP_TEXT_FONT;
        break;
    case 0xC7:
        context->graphicType = at(2);
        context->hardwareByte = at(3);
        context->screenWidth = static_cast<std::uint16_t>(at(4) | at(5) << 8);
        context->screenHeight = static_cast<std::uint16_t>(at(6) | at(7) << 8);
        flag = VIAPI_RESP_HARDWARE;
        break;
    case 0xE0:
        context->storedVersions = at(1);
        flag = VIAPI_RESP_VERSIONS;
        break;
    default:
        return;
    }
    if ((context->responseFlags.fetch_or(flag) | flag) == VIAPI_RESP_ALL)
        SetState(context, VIAPIState::StartupRequestsSent);
}

void Receive(const std::uint8_t* data, std::uint32_t length, std::uint8_t sourceAddress, std::uint32_t sourceNode,
             VIAPIContext* context)
{
    if (!Active(context) || data == nullptr || length == 0)
        return;
    const std::uint32_t terminal = context->terminalNode.load();
    if (terminal != VIAPI_NO_NODE && terminal != sourceNode)
        return;
    const std::uint32_t source = ISOFindNodeByAddress(sourceAddress, context->canChannel, 0);
    if (context->pump.Post(source, data, length, VT_MSG_KIND_VT_TO_ECU) == nullptr)
        return;
    const VIAPIState state = context->state.load();
    if (state == VIAPIState::PoolAccepted)
        return;
    switch (data[0]) {
    case 0x12:
        // Error bits in the answer: the terminal refused the pool, which is
        // not to be taken as shown.
        if (length >= 2 && data[1] != 0) {
            const auto word = [&](std::uint32_t at) {
                return at + 1 < length ? unsigned(data[at] | (data[at + 1] << 8)) : 0xFFFFu;
            };
            DebugPrintf("VIAPI: WARNING - the terminal refused the object pool: error bits 0x%02X, object %u, "
                        "parent %u, pool error bits 0x%02X\n",
                        unsigned(data[1]), word(4), word(2), length > 6 ? unsigned(data[6]) : 0u);
            break;
        }
        SetState(context, VIAPIState::PoolAccepted);
        break;
    case 0xFE:
        if (!HoldStatusWhileClaiming(sourceNode, sourceAddress, context))
            VIAPI_OnVTStatus(sourceNode, sourceAddress, context);
        break;
    default:
        if (state == VIAPIState::TerminalFound)
            StoreResponse(data, length, context);
        break;
    }
}

void SetSendData(VIAPIContext* context, const VIAPILongMessage& message, std::shared_ptr<const void> hold)
{
    std::lock_guard lock(context->sendLock);
    context->sendData = message.data;
    context->sendLength = message.length;
    context->sendHold = std::move(hold);
}

std::uint32_t SendChunked(const VIAPILongMessage& message, VIAPIContext* context)
{
    SetSendData(context, message, nullptr);
    const std::uint32_t length = message.length;
    const std::uint8_t start[8] = {kChunkControl,
                                   0x00,
                                   static_cast<std::uint8_t>(length),
                                   static_cast<std::uint8_t>(length >> 8),
                                   static_cast<std::uint8_t>(length >> 16),
                                   static_cast<std::uint8_t>(length >> 24),
                                   0xFF,
                                   0xFF};
    if (Bypass(start, sizeof start, context) != 0)
        return 1;
    // The transfer's own code stays behind: the first chunk's code stands for it.
    std::vector<std::uint8_t> chunk(kChunkLimit);
    chunk[0] = kChunkData;
    // Chunks as the terminal gathers them: 4094 pool bytes in the first,
    // 4095 in each later one.
    for (std::uint32_t offset = 1; offset < length;) {
        const std::uint32_t room = offset == 1 ? kChunkLimit - 2 : kChunkLimit - 1;
        const std::uint32_t count = std::min(room, length - offset);
        std::memcpy(chunk.data() + 1, message.data + offset, count);
        if (Bypass(chunk.data(), count + 1, context) != 0)
            return 1;
        offset += count;
    }
    const std::uint8_t end[8] = {kChunkControl, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    return Bypass(end, sizeof end, context);
}

// A node of its own that may take another address claims the next free one;
// a node that shares its address follows the node it shares with.
void MoveAfterLoss(VIAPIContext* context, std::uint8_t node)
{
    if (ISONodeSharesAddress(node) != 0) {
        context->ownAddress = ISOGetNodeAddress(node);
    } else if (context->ownAddress.load() != ISO_GLOBAL_ADDRESS &&
               context->nameFields[VIAPI_NAME_ARBITRARY_ADDRESS] != 0) {
        const std::uint8_t next = ISOGetNextFreeAddress(context->ownAddress.load(), context->canChannel);
        context->ownAddress = next;
        ISOReclaimAddress(next, &context->name, node);
    }
}

}  // namespace

VIAPIContext::VIAPIContext()
{
    languageCode[0] = 'E';
    languageCode[1] = 'N';
}

VIAPIContext::~VIAPIContext()
{
    Forget(this);
    if (pump.IsInitialized())
        pump.Close();
}

void VIAPI_StopAll()
{
    g_engineActive = 0;
    // A client that waits for another node's claim before its own start.
    ISOWakeClaimWaiters();
    std::lock_guard lock(g_contextsLock);
    for (VIAPIContext* context : g_contexts) {
        // A client still claiming its address at start would otherwise sit
        // out the claim's whole wait before it saw the stop.
        {
            std::lock_guard changeLock(context->changeLock);
            if (context->claimRunning && context->claimEvent)
                context->claimEvent->Give();
        }
        WakeMessageThread(context);
        VIAPI_NotifyChange(context);
    }
}

void VIAPI_NotifyChange(VIAPIContext* context)
{
    if (context == nullptr)
        return;
    // Taken so that a waiter between its look and its wait cannot miss it.
    { std::lock_guard lock(context->changeLock); }
    context->changed.notify_all();
}

bool VIAPI_IsEngineActive() { return g_engineActive.load() != 0; }

void VIAPI_StartRun()
{
    g_engineActive = 1;
    g_bypassEnabled = 1;
    g_readBypassSetting = 1;
}

void VIAPI_SetBusyCursorFunction(void (*busyCursor)(bool on)) { g_busyCursor = busyCursor; }

void VIAPI_BusyCursor(bool on)
{
    if (auto* busyCursor = g_busyCursor.load())
        busyCursor(on);
}

std::uint32_t VIAPI_InitVIAPI(std::uint8_t preferredAddress, std::uint8_t channel,
                              const std::array<std::uint32_t, VIAPI_NAME_FIELD_COUNT>& nameFields,
                              std::uint32_t receiver, VIAPIContext* context)
{
    if (context == nullptr)
        return 1;
    ReadBypassSetting();
    context->pump.Initialize(context->pumpName, VIAPI_PUMP_SMALL, VIAPI_PUMP_LARGE);
    context->runFlag = 1;
    SetState(context, VIAPIState::Initialised);
    context->canChannel = channel;
    context->nameFields = nameFields;
    context->responseFlags = 0;
    context->languageCode[0] = 'E';
    context->languageCode[1] = 'N';
    context->bypassRegistered = 0;
    context->node = VIAPI_NO_NODE;
    if (!context->transportSemaphore)
        context->transportSemaphore = NamedSignal("viapiTPMut", context, true, preferredAddress);
    if (!context->claimEvent)
        context->claimEvent = NamedSignal("viapiACEv", context, false, preferredAddress);
    if (!context->shutdownEvent)
        context->shutdownEvent = NamedSignal("viapiSDEv", context, false, preferredAddress);
    {
        std::lock_guard lock(g_contextsLock);
        if (std::find(g_contexts.begin(), g_contexts.end(), context) == g_contexts.end())
            g_contexts.push_back(context);
    }

    context->addressClaimFlags = 0;
    context->terminalAddress = VIAPI_NO_ADDRESS;
    context->terminalNode = VIAPI_NO_NODE;
    context->ownAddress = preferredAddress;
    const auto& f = nameFields;
    ISOBuildNAME(f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], &context->name);
    context->claimEvent->Take(0);

    {
        std::lock_guard lock(context->changeLock);
        context->claimRunning = true;
        context->statusHeld = false;
    }
    std::uint8_t node = ISOAddSharedNode(&context->name, channel, context->addressClaimCallback, receiver);
    if (node == ISO_NO_NODE)
        node = ISOAddInternalNode(preferredAddress, &context->name, channel, context->addressClaimCallback, receiver);
    bool lostAlready = false;
    {
        std::lock_guard lock(context->changeLock);
        context->node = node;
        lostAlready = std::exchange(context->lossBeforeNode, false);
    }
    // Otherwise the node would stay at the null address for good.
    if (lostAlready && node != ISO_NO_NODE)
        MoveAfterLoss(context, node);
    // Listening starts with the node: the terminal's status may come while
    // the claim runs, and the next would be a second later.
    const std::uint32_t vt = ISORegisterReceivePGNCallback(kVtToEcuPgn, context->vtMessageCallback, node);
    // The engine's stop ends the claim's wait: it is no time-out, and the
    // address is not the node's to speak from any more. A stop before the
    // claim was marked running finds the engine stopped here.
    if (node != ISO_NO_NODE && VIAPI_IsEngineActive()) {
        const bool claimed = WaitSignal(context, context->claimEvent.get(), kClaimWaitMs);
        if (VIAPI_IsEngineActive()) {
            if (!claimed)
                DebugPrintf("VIAPI_InitVIAPI: WARNING - address claim timeout for node %d\n", int(node));
            else
                context->ownAddress = ISOGetNodeAddress(node);
        }
    }

    ISORegisterMSTAConMgtCallback(context->transportRequestCallback, node);
    ISORegisterTPStatusCallback(context->transportCompleteCallback, node);
    const std::uint32_t language = ISORegisterReceivePGNCallback(kLanguagePgn, context->languageCommandCallback, node);
    RegisterWithBypass(context);
    EndClaimWait(context);
    return vt != 0 || language != 0 ? 1 : 0;
}

std::uint32_t VIAPI_Reconnect(VIAPIContext* context, bool wait)
{
    // A client that never connected has nothing to claim again.
    if (context == nullptr || !context->claimEvent)
        return 1;
    context->addressClaimFlags = 0;
    context->claimEvent->Take(0);
    ISOReclaimAddress(context->ownAddress.load(), &context->name, NodeOf(context));
    if (wait && !WaitSignal(context, context->claimEvent.get(), kReclaimWaitMs)) {
        DebugPrintf("VIAPI_Reconnect: WARNING - address reclaim timeout for node %d\n", int(context->node.load()));
        return 1;
    }
    return 0;
}

void VIAPI_WaitForShutdown(VIAPIContext* context)
{
    if (context == nullptr || !context->shutdownEvent)
        return;
    context->shutdownEvent->Take(SEMAPHORE_WAIT_FOREVER);
}

void VIAPI_SetAddressClaimCallback(VIAPIAddressClaimNotify callback, VIAPIContext* context)
{
    if (context != nullptr)
        context->applicationAddressClaim = callback;
}

void VIAPI_SetLanguageCallback(VIAPILanguageProc callback, VIAPIContext* context)
{
    if (context != nullptr)
        context->applicationLanguage = callback;
}

void VIAPI_StopClient(VIAPIContext* context)
{
    if (context == nullptr)
        return;
    context->runFlag = 0;
    WakeMessageThread(context);
    VIAPI_NotifyChange(context);
}

void VIAPI_Shutdown(VIAPIContext* context)
{
    if (context == nullptr)
        return;
    const std::uint8_t node = NodeOf(context);
    ISOUnregisterReceivePGNCallback(kLanguagePgn, context->languageCommandCallback, node);
    ISOUnregisterReceivePGNCallback(kVtToEcuPgn, context->vtMessageCallback, node);
    ISORegisterTPStatusCallback(nullptr, node);
    ISORegisterMSTAConMgtCallback(nullptr, node);
    // Whoever still waits for a claim or a transport session is let go: each
    // signal frees one waiter, so they are given until none is left.
    {
        const std::uint32_t start = TimerServiceGetTimestamp();
        std::unique_lock lock(context->changeLock);
        for (;;) {
            context->claimEvent->Give();
            context->transportSemaphore->Give();
            const std::int32_t left = TimeBaseLeft(kReleaseWaitersMs, start);
            if (context->signalWaiters.load() == 0 || left <= 0)
                break;
            context->changed.wait_for(lock, std::chrono::milliseconds(TimeBaseHostSlice(std::uint32_t(left))));
        }
        TimeBaseWaitUntil(context->changed, lock, TIME_BASE_WAIT_FOREVER, start, [context] {
            return context->maintenanceRunning.load() == 0 && context->messageRunning.load() == 0;
        });
    }
    if (context->bypassRegistered.exchange(0) != 0)
        CANBypass_Close(node);
    Forget(context);
    context->transportSemaphore->Give();
    context->pump.Close();
    context->shutdownEvent->Give();
}

std::uint32_t VIAPI_SendStartupRequests(std::uint32_t memorySize, VIAPIContext* context)
{
    if (!Active(context))
        return 1;
    std::uint32_t failed = ISOSendRequestPGN(kLanguagePgn, ISO_GLOBAL_ADDRESS, NodeOf(context)) != 0 ? 1 : 0;
    failed |= VIAPI_GetMemory(memorySize, context);
    failed |= VIAPI_GetTextFontData(context);
    failed |= VIAPI_GetNumberOfSoftKeys(context);
    failed |= VIAPI_GetHardware(context);
    failed |= VIAPI_GetVersions(context);
    SetState(context, VIAPIState::StartupRequestsSent);
    return failed != 0 ? 1 : 0;
}

void VIAPI_OnVTStatus(std::uint32_t sourceNode, std::uint8_t sourceAddress, VIAPIContext* context)
{
    if (context == nullptr)
        return;
    if (context->externalTerminalAllowed == 0 && sourceNode >= ISOGetNumInternalNodes()) {
        DebugPrintf("External VT Denied.\n");
        return;
    }
    if (context->terminalNode.load() == VIAPI_NO_NODE) {
        context->terminalAddress = sourceAddress;
        context->terminalNode = sourceNode;
        if (sourceNode == VIAPI_NO_NODE)
            context->terminalAddress = VIAPI_NO_ADDRESS;
        else
            VIAPI_SendWorkingSetMaster(context->memberCount, context);
    }
    if (context->state.load() < VIAPIState::TerminalFound) {
        if (g_bypassEnabled.load() != 0)
            RegisterWithBypass(context);
        SetState(context, VIAPIState::TerminalFound);
    }
}

VIAPIContext* VIAPI_GetContext(const VIObjectPool* pool)
{
    VI* vi = pool != nullptr ? pool->GetVI() : nullptr;
    return vi != nullptr ? &vi->GetContext() : nullptr;
}

void VIAPI_OnVTMessage(const std::uint8_t* data, const CANFrame* frame, VIAPIContext* context)
{
    if (frame == nullptr || context == nullptr)
        return;
    const std::uint32_t sender = ISOFindNodeByAddress(frame->sourceAddress, context->canChannel, 0);
    Receive(data, frame->dataLength, frame->sourceAddress, sender, context);
}

void VIAPI_OnVTBypassMessage(const std::uint8_t* data, const CANBypassMessage* message, VIAPIContext* context)
{
    if (message == nullptr)
        return;
    Receive(data, message->dataLength, message->sourceAddress, message->senderNode, context);
}

void VIAPI_OnLanguageCommand(const std::uint8_t* data, const CANFrame* frame, VIAPIContext* context)
{
    if (!Active(context) || data == nullptr || frame == nullptr || frame->dataLength < 8)
        return;
    const std::uint32_t sender = ISOFindNodeByAddress(frame->sourceAddress, context->canChannel, 0);
    if (sender != context->terminalNode.load())
        return;
    context->languageCode[0] = static_cast<char>(data[0]);
    context->languageCode[1] = static_cast<char>(data[1]);
    TakeField(context->timeFormat, (data[2] >> 4) & 3, 1);
    TakeField(context->decimalSymbol, (data[2] >> 6) & 3, 1);
    if (data[3] <= 5)
        context->dateFormat = data[3];
    TakeField(context->massUnit, data[4] & 3, 2);
    TakeField(context->volumeUnit, (data[4] >> 2) & 3, 2);
    TakeField(context->areaUnit, (data[4] >> 4) & 3, 1);
    TakeField(context->distanceUnit, (data[4] >> 6) & 3, 1);
    TakeField(context->genericUnitSystem, data[5] & 3, 2);
    TakeField(context->forceUnit, (data[5] >> 2) & 3, 1);
    TakeField(context->pressureUnit, (data[5] >> 4) & 3, 1);
    TakeField(context->temperatureUnit, (data[5] >> 6) & 3, 1);
    context->responseFlags |= VIAPI_RESP_LANGUAGE;
    VIAPI_NotifyChange(context);
    if (data[2] != 0xFF || data[3] != 0xFF) {
        std::uint8_t notice[8] = {kLanguageMessage};
        std::memcpy(notice + 1, data, 7);
        context->pump.Post(VTMessage::kNoSource, notice, sizeof notice, VT_MSG_KIND_PROPRIETARY);
    }
    if (context->applicationLanguage != nullptr)
        context->applicationLanguage(data, frame);
}

void VIAPI_OnAddressClaimEvent(std::uint32_t flags, VIAPIContext* context)
{
    if (!Active(context))
        return;
    context->addressClaimFlags |= flags;
    const std::uint8_t node = NodeOf(context);
    if ((flags & VIAPI_AC_CLAIMED) != 0) {
        // A node that shares its address lost it with its parent and gets it
        // back with the parent's claim, maybe another one than before.
        if (node != ISO_NO_NODE && ISONodeSharesAddress(node) != 0)
            context->ownAddress = ISOGetNodeAddress(node);
        if (context->claimEvent)
            context->claimEvent->Give();
    } else if ((flags & VIAPI_AC_LOST) != 0) {
        std::uint8_t known = node;
        if (known == ISO_NO_NODE) {
            // The connection stores its node under the same lock, so either
            // it is known now or the connection makes the move itself.
            std::lock_guard lock(context->changeLock);
            known = NodeOf(context);
            if (known == ISO_NO_NODE)
                context->lossBeforeNode = true;
        }
        if (known != ISO_NO_NODE)
            MoveAfterLoss(context, known);
    }
    if (context->applicationAddressClaim != nullptr)
        context->applicationAddressClaim(flags);
}

void VIAPI_OnTransportRequest(std::uint32_t direction, std::uint32_t pgn, std::uint32_t totalSize,
                              std::uint8_t peerAddress, VIAPIContext* context)
{
    if (!Active(context))
        return;
    ISOETPDataProc sink = context->transportDataCallback;
    if (totalSize > kMaxIncomingSession)
        sink = nullptr;
    else if (direction == ISO_DIRECTION_RECEIVE)
        context->receivedCount = 0;
    else
        context->sendOffset = 0;
    ISOAcceptMultiPacketSession(direction, pgn, sink, peerAddress, NodeOf(context));
}

void VIAPI_OnTransportData(std::uint32_t direction, const std::uint8_t* data, const CANFrame* frame,
                           VIAPIContext* context)
{
    if (!Active(context) || frame == nullptr)
        return;
    if (direction == ISO_DIRECTION_TRANSMIT) {
        // The stack asks for the next window; never more than the message
        // still holds. The stack copies the window before the lock goes.
        std::lock_guard lock(context->sendLock);
        const std::uint32_t offset = context->sendOffset;
        const std::uint32_t left = context->sendData != nullptr && offset < context->sendLength
                                       ? context->sendLength - offset
                                       : 0;
        const std::uint32_t count = std::min(frame->dataLength, left);
        context->sendOffset = offset + count;
        ISOAckMultiPacketData(direction, frame->pgn, count, count != 0 ? context->sendData + offset : nullptr,
                              frame->pduSpecific, NodeOf(context));
        return;
    }
    if (data != nullptr)
        context->receivedCount += frame->dataLength;
    ISOAckMultiPacketData(direction, frame->pgn, frame->dataLength, data, frame->sourceAddress, NodeOf(context));
}

void VIAPI_OnTransportComplete(std::uint32_t direction, std::uint32_t, std::uint32_t, VIAPIContext* context)
{
    if (!Active(context))
        return;
    if (direction == ISO_DIRECTION_TRANSMIT) {
        // Nothing reads the message sent any more: its bytes may go.
        std::lock_guard lock(context->sendLock);
        context->sendData = nullptr;
        context->sendLength = 0;
        context->sendHold.reset();
    }
    context->transportSemaphore->Give();
    context->poolTransferPending = 0;
    VIAPI_NotifyChange(context);
}

std::uint32_t VIAPI_SendMessage(const std::uint8_t* bytes, VIAPIContext* context)
{
    if (!Active(context) || bytes == nullptr)
        return 1;
    if (TerminalOnBypass(context))
        return Bypass(bytes, 8, context);
    return ISOSendPGN(kPriority, kEcuToVtPgn, context->terminalAddress.load(), bytes, 8, NodeOf(context)) == 0 ? 0 : 1;
}

namespace {

std::uint32_t SendLong(std::uint8_t functionCode, const VIAPILongMessage& message, VIAPIContext* context,
                       std::shared_ptr<const void> hold)
{
    if (!Active(context) || message.data == nullptr)
        return 1;
    if (functionCode == kObjectPoolTransfer)
        SetSendData(context, message, std::move(hold));
    if (TerminalOnBypass(context))
        return Bypass(message.data, message.length, context);
    if (message.length > 8) {
        // One session at a time; a session whose end never came is given
        // up after a while and the send goes on.
        WaitSignal(context, context->transportSemaphore.get(), kTransportWaitMs);
    }
    const std::uint32_t result =
        ISOSendPGN(kPriority, kEcuToVtPgn, context->terminalAddress.load(), message.data, message.length,
                   NodeOf(context));
    if (result == 0 && functionCode == kObjectPoolTransfer)
        context->poolTransferPending = 1;
    return result == 0 ? 0 : 1;
}

}  // namespace

std::uint32_t VIAPI_SendLongMessage(std::uint8_t functionCode, const VIAPILongMessage& message,
                                    VIAPIContext* context)
{
    return SendLong(functionCode, message, context, nullptr);
}

std::uint32_t VIAPI_SendObjectPool(const VIAPILongMessage& message, VIAPIContext* context,
                                   std::shared_ptr<const void> hold)
{
    if (!Active(context) || message.data == nullptr)
        return 1;
    const std::uint32_t result = message.length > kChunkLimit && TerminalOnBypass(context)
                                     ? SendChunked(message, context)
                                     : SendLong(kObjectPoolTransfer, message, context, std::move(hold));
    if (result == 0)
        SetState(context, VIAPIState::PoolSent);
    return result;
}

std::uint32_t VIAPI_SendWorkingSetMaster(std::uint8_t memberCount, VIAPIContext* context)
{
    if (!Active(context))
        return 1;
    if (TerminalOnBypass(context)) {
        const std::uint8_t bytes[8] = {0x32, memberCount, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
        return Bypass(bytes, sizeof bytes, context);
    }
    const std::uint8_t bytes[8] = {memberCount, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    return ISOSendPGN(kPriority, kWorkingSetMasterPgn, context->terminalAddress.load(), bytes, sizeof bytes,
                      NodeOf(context)) == 0
               ? 0
               : 1;
}
