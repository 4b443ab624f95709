#include "VI/CKXD4EVI.hpp"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

#include "FileSystem/FSPaths.hpp"
#include "IPC/SyncComponent.hpp"
#include "ISO11783/ISOName.hpp"
#include "ISO11783/ISOStack.hpp"
#include "KXD4/FwNumbers.hpp"
#include "KXD4/FwRaster.hpp"
#include "KXD4/IO_NRV.hpp"
#include "NetworkSettings/NetworkSettings.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "OSWrapper/SharedRegionLock.hpp"
#include "OSWrapper/TaskDB.hpp"
#include "SystemManager/SysMgrStates.hpp"
#include "SystemState/TimeBaseWait.hpp"
#include "TimerService/TimerService.hpp"
#include "VI/KXD4EmulatorPool.hpp"
#include "VIAPI/VIAPI.hpp"
#include "VIAPI/VIConnection.hpp"

namespace {

struct KXD4ESlot;

constexpr const char* kNodeName = "KXD4E";
constexpr const char* kIdentificationCode = "ZUW";
constexpr const char* kPoolFolder = "KXD4EmulatorVI";
constexpr const char* kPoolFile = "KXD4EmulatorPool.iop";
constexpr std::uint32_t kSinglePacketSessionLimit = 1785;
// A transport that never completes is given up after this; the engine's
// stop ends the wait too.
constexpr std::uint32_t kPoolTransportLimitMs = 30000;
constexpr std::uint16_t kPicture = 1001;

struct KeyRow {
    std::uint16_t button;
    std::uint8_t code;
};
constexpr KeyRow kKeys[] = {
    {1016, 1},  {1017, 2},  {1018, 3},  {1019, 4},  {1062, 5},  {1063, 6},  {1064, 7},  {1065, 8},
    {1066, 9},  {1067, 10}, {1068, 11}, {1008, 12}, {1015, 13}, {1014, 14}, {1002, 15}, {1009, 16},
    {1003, 17}, {1011, 18}, {1005, 19}, {1012, 20}, {1006, 21}, {1013, 22}, {1007, 23},
};
// The order the buttons are wrapped in.
constexpr std::uint16_t kButtonOrder[] = {1062, 1063, 1064, 1065, 1066, 1067, 1068, 1014, 1002, 1009, 1003, 1011,
                                          1005, 1012, 1006, 1013, 1007, 1008, 1015, 1016, 1017, 1018, 1019};
static_assert(std::size(kKeys) == 23 && std::size(kButtonOrder) == 23);
static_assert(kx3::kxd4e::KXD4EScreen.id == kPicture && kx3::kxd4e::KXD4EMainMask.id == CKXD4EVI::kDataMask &&
              kx3::kxd4e::KXD4EAlarmMask.id == CKXD4EVI::kAlarmMask &&
              kx3::kxd4e::KXD4EWorkingSet.id == CKXD4EVI::kWorkingSet);

std::atomic<CKXD4EVI*> g_client{nullptr};
std::atomic<bool> g_sleeping{false};

bool WaitForTransport(VIAPIContext& context)
{
    const std::uint32_t start = TimerServiceGetTimestamp();
    std::unique_lock lock(context.changeLock);
    return TimeBaseWaitUntil(context.changed, lock, kPoolTransportLimitMs, start, [&] {
        return context.poolTransferPending.load() == 0 || !VIAPI_IsEngineActive() || context.runFlag.load() == 0;
    });
}

// The terminal answers the start-up request for its language command while
// the pool goes out; a client whose pool is sent at once may be done first.
// A requester gives up on an answer after ISO 11783-3's 1250 ms.
constexpr std::uint32_t kLanguageAnswerLimitMs = 1250;

bool Transfer(CKXD4EObjectPool& pool, VIAPIContext& context, bool sendEnd)
{
    const std::uint32_t size = pool.GetPoolDataSize();
    pool.TransferPool();
    if (size > kSinglePacketSessionLimit && !WaitForTransport(context))
        return false;
    if (!VIAPI_IsEngineActive() || context.runFlag.load() == 0)
        return false;
    if (sendEnd) {
        VIAPI_EndOfObjectPool(&context);
        DebugPrintf("KXD4E: pool transfer completed\n");
    }
    return true;
}

void SetFlag(std::uint32_t flag, bool set)
{
    if (set)
        SyncComponent::SetSyncFlag(CompMaskLow(COMP_KXD4E_MAIN), CompMaskHigh(COMP_KXD4E_MAIN), flag);
    else
        SyncComponent::ResetSyncFlag(CompMaskLow(COMP_KXD4E_MAIN), CompMaskHigh(COMP_KXD4E_MAIN), flag);
}

// The sleep handshake ends when the firmware takes the request, or when it
// no longer runs to take one.
void HandOverSleep(bool sleep, const char* refusal)
{
    while (!NRVSleep(sleep) && NRVIsRunning()) {
        if (refusal != nullptr)
            DebugPrintf("%s", refusal);
        TimeBaseSleep(20);
    }
}

// Going to sleep the firmware writes the settings it took; the component
// reports itself stopped only once it sleeps, so that the host's sleep, in
// which the power may be cut, finds them on disk. A firmware whose loop does
// not run (it handles messages only from its loop's start to its stop), the
// program's stop, or a pass that does not come within the bound ends the wait.
constexpr std::uint32_t kAsleepLimitMs = 2000;
void AwaitFirmwareAsleep()
{
    const std::uint32_t start = TimerServiceGetTimestamp();
    while (NRVIsRunning() && NRV().messageHandling.load() && !NRVIsAsleep() && !SyncComponent::IsQuitRequested() &&
           TimeBaseLeft(kAsleepLimitMs, start) > 0)
        TimeBaseSleep(5);
}

// Sleeps ms of the time base, or less once the program's stop is asked
// for: a stop must not wait out a pause. True unless the stop came.
bool PauseUnlessStopping(std::uint32_t ms)
{
    const std::uint32_t start = TimerServiceGetTimestamp();
    for (;;) {
        const std::uint64_t seen = SyncComponent::ChangeCount();
        if (SyncComponent::IsQuitRequested())
            return false;
        const std::int32_t left = TimeBaseLeft(ms, start);
        if (left <= 0)
            return true;
        SyncComponent::WaitForChange(seen, TimeBaseHostSlice(static_cast<std::uint32_t>(left)));
    }
}

}  // namespace

// --- Display page ---

CKXD4EDisplayPage::CKXD4EDisplayPage(VIObjectPool* pool, std::uint16_t id) : VIPictureGraphic(pool, id)
{
    m_buffer = static_cast<std::uint8_t*>(CreateSharedBuffer("KXD4EDisplayPage", 200, 320));
    if (m_buffer == nullptr)
        DebugPrintf("KXD4E: ERROR - CreateDIBBuffer failed\n");
}

void CKXD4EDisplayPage::Draw(const std::uint8_t* videoMemory, std::uint32_t pageOffset)
{
    const std::shared_ptr<std::mutex> content = SharedData_RegionContentLock(GetSharedRegionId());
    if (m_buffer == nullptr || content == nullptr)
        return;
    std::lock_guard hold(*content);
    GfxRenderPicture(videoMemory, pageOffset, m_buffer);
}

// --- Buttons ---

std::uint8_t CKXD4EButton::KeyCodeOf(std::uint16_t buttonId)
{
    for (const KeyRow& row : kKeys)
        if (row.button == buttonId)
            return row.code;
    return 0;
}

std::uint32_t CKXD4EButton::OnButtonActivation(std::uint8_t code, std::uint16_t buttonId, std::uint16_t parentId,
                                               std::uint8_t keyCode)
{
    // The key is taken at the press; holding and releasing add nothing.
    if (code == 1)
        if (const std::uint8_t key = KeyCodeOf(buttonId); key != 0)
            NRVSetPendingKey(key, true);
    return VIInputButton::OnButtonActivation(code, buttonId, parentId, keyCode);
}

// --- Pool ---

std::uint32_t CKXD4EObjectPool::CreatePageAndButtons()
{
    for (std::uint16_t id : kButtonOrder)
        if (new (std::nothrow) CKXD4EButton(this, id) == nullptr) {
            DebugPrintf("KXD4E: ERROR - couldn't allocate button %d\n", id);
            return 1;
        }
    auto* page = new (std::nothrow) CKXD4EDisplayPage(this, kPicture);
    // A page without its buffer leaves the firmware nowhere to draw.
    if (page == nullptr || page->Buffer() == nullptr) {
        DebugPrintf("KXD4E: ERROR - couldn't allocate Display Page %d\n", kPicture);
        return 2;
    }
    m_page = page;
    return 0;
}

std::uint32_t CKXD4EObjectPool::Load(VIAPIContext* context, const char* language)
{
    ClearPoolData();
    if (LoadFromFileSys(FS_PATH_VERSIONED, kPoolFolder, kPoolFile) == 0) {
        DebugPrintf("KXD4E: ERROR - LoadFromFileSys() failed for '%s'\n", kPoolFile);
        return 1;
    }
    if (CreatePageAndButtons() != 0)
        return 2;
    // The base part goes first; the language part follows as a transfer of
    // its own, which ends the pool.
    if (!Transfer(*this, *context, false))
        return 3;
    ClearPoolData();
    char code[3] = {language[0], language[0] != '\0' ? language[1] : '\0', '\0'};
    if (LoadLanguageFile(code) == 0) {
        DebugPrintf("KXD4E: ERROR - LoadLanguageFile() failed for language '%s'\n", code);
        return 3;
    }
    SendPool(context);
    if (LoadVTPlusFile() == 0) {
        DebugPrintf("KXD4E: Warning - LoadVTPlusFile() failed\n");
        return 4;
    }
    return 0;
}

void CKXD4EObjectPool::SendPool(VIAPIContext* context) { Transfer(*this, *context, true); }

void CKXD4EObjectPool::ChangeLanguage(VIAPIContext* context, const char* language)
{
    if (context->state.load() != VIAPIState::PoolAccepted)
        return;
    ClearPoolData();
    char code[3] = {language[0], language[0] != '\0' ? language[1] : '\0', '\0'};
    if (LoadLanguageFile(code) == 0) {
        DebugPrintf("KXD4E: ERROR - ChangeLanguage() failed for language '%s'\n", code);
        return;
    }
    SendPool(context);
}

// --- Client ---

CKXD4EVI::CKXD4EVI() { m_pool.SetVI(this); }

CKXD4EVI::~CKXD4EVI()
{
    EndClientThreads();
    CKXD4EVI* self = this;
    g_client.compare_exchange_strong(self, nullptr);
    m_audio.Stop();
    m_pool.SetVI(nullptr);
}

std::uint32_t CKXD4EVI::ConnectVT(std::uint32_t receiverQueue, std::uint8_t preferredAddress,
                                  std::uint32_t canChannel, bool soundOn)
{
    SetFlag(SYNC_FLAG_ENABLED, true);
    m_pool.SetVI(this);
    SetObjectPool(&m_pool);
    InitializeConnectionData();
    VIAPIContext& context = GetContext();
    VIAPIBoundCallbacks<KXD4ESlot>::Install(&context);
    std::snprintf(context.pumpName, sizeof context.pumpName, "%s", kNodeName);
    g_client = this;

    if (InitializeConnection(receiverQueue, preferredAddress, canChannel) != 0) {
        // A connection the program's quit cut short is no failure.
        if (VIAPI_IsEngineActive() && !SyncComponent::IsQuitRequested())
            DebugPrintf("KXD4E: ERROR - couldn't connect to VT.\n");
        // Ended before it came up: the stop must not wait for it to come up.
        SetFlag(SYNC_FLAG_ENABLED, false);
        return 1;
    }
    m_connected = true;
    NetworkSettingsSetClaimedAddress(NS_KXD4_EMULATOR, static_cast<std::uint8_t>(m_node));
    m_responder.Register(static_cast<std::uint8_t>(m_node), kIdentificationCode, false);
    if (m_audio.Start(&context, soundOn) != 0) {
        SetFlag(SYNC_FLAG_ENABLED, false);
        return 2;
    }
    SendAttribute206(false);
    SetFlag(SYNC_FLAG_INITIALIZED, true);
    SetFlag(SYNC_FLAG_RUNNING, true);
    return 0;
}

std::uint32_t CKXD4EVI::InitializeConnection(std::uint32_t receiverQueue, std::uint8_t preferredAddress,
                                             std::uint32_t canChannel)
{
    VIAPIContext& context = GetContext();
    ISO_NAME name{};
    NetworkSettingsGetCANName(&name, NS_KXD4_EMULATOR);
    VIConnection connection;
    connection.SetContext(&context);
    connection.SetName(ISODecodeNAME(name));
    connection.SetPreferredAddress(preferredAddress);
    connection.SetCANChannel(static_cast<std::uint8_t>(canChannel));
    SetAddressClaimCallback(&OnAddressClaim);
    Connect(connection, receiverQueue);
    // Connect comes back without a terminal only when the engine or this
    // client was stopped.
    if (!VIAPI_IsEngineActive() || context.runFlag.load() == 0 ||
        context.state.load() < VIAPIState::StartupRequestsSent)
        return 1;
    m_node = context.node.load();

    {
        std::lock_guard hold(m_poolLock);
        const char first = context.languageCode[0].load(), second = context.languageCode[1].load();
        if (first == '\0' || second == '\0')
            StoreLanguage("en");
        else {
            const char code[3] = {static_cast<char>(std::tolower(first)), static_cast<char>(std::tolower(second)), 0};
            StoreLanguage(code);
        }
        if (m_pool.Load(&context, m_language) != 0)
            return 1;
    }

    m_languageData = AwaitLanguageData(kLanguageAnswerLimitMs);
    return 0;
}

std::optional<std::array<std::uint8_t, 8>> CKXD4EVI::AwaitLanguageData(std::uint32_t limitMs)
{
    VIAPIContext& context = GetContext();
    const auto answered = [&] { return (context.responseFlags.load() & VIAPI_RESP_LANGUAGE) != 0; };
    {
        const std::uint32_t start = TimerServiceGetTimestamp();
        std::unique_lock lock(context.changeLock);
        TimeBaseWaitUntil(context.changed, lock, limitMs, start, [&] {
            return answered() || !VIAPI_IsEngineActive() || context.runFlag.load() == 0;
        });
    }
    // The engine's defaults are not the terminal's settings: offered to the
    // firmware they would replace what its image holds, and the terminal's
    // own command, when it comes, would then be a change.
    if (!answered())
        return std::nullopt;
    std::array<std::uint8_t, 8> data{};
    data[0] = static_cast<std::uint8_t>(context.languageCode[0].load());
    data[1] = static_cast<std::uint8_t>(context.languageCode[1].load());
    data[2] = static_cast<std::uint8_t>((context.decimalSymbol.load() & 3) << 6 | (context.timeFormat.load() & 3) << 4);
    data[3] = static_cast<std::uint8_t>(context.dateFormat.load());
    data[5] = static_cast<std::uint8_t>(context.genericUnitSystem.load() & 3);
    return data;
}

void CKXD4EVI::Shutdown()
{
    if (m_connected)
        VIAPI_WaitForShutdown(&GetContext());
    m_connected = false;
    m_responder.ClearRegistered();
    m_audio.Stop();
    SetFlag(SYNC_FLAG_INITIALIZED, false);
}

void CKXD4EVI::SetLanguage(const char* code)
{
    std::lock_guard hold(m_poolLock);
    StoreLanguage(code);
}

std::string CKXD4EVI::GetLanguage() const
{
    std::lock_guard hold(m_poolLock);
    return m_language;
}

void CKXD4EVI::StoreLanguage(const char* code)
{
    m_language[0] = code[0];
    m_language[1] = code[0] != '\0' ? code[1] : '\0';
    m_language[2] = '\0';
}

void CKXD4EVI::RefreshDisplayPage()
{
    if (CKXD4EDisplayPage* page = m_pool.DisplayPage(); page != nullptr)
        page->RefreshFromSharedBuffer();
}

void CKXD4EVI::SelectMask(bool normalPage, std::uint8_t preferredAddress)
{
    std::uint16_t wanted = kDataMask;
    if (!normalPage && (m_currentMask == kAlarmMask || preferredAddress != m_activeMaster.load()))
        wanted = kAlarmMask;
    if (wanted == m_currentMask)
        return;
    if (wanted == kAlarmMask)
        VIAPI_ChangePriority(kAlarmMask, 1, &GetContext());
    VIAPI_ChangeActiveMask(kWorkingSet, wanted, &GetContext());
    m_currentMask = wanted;
}

void CKXD4EVI::Render(const std::uint8_t* videoMemory, std::uint32_t pageOffset, std::uint32_t shownOffset)
{
    CKXD4EDisplayPage* page = m_pool.DisplayPage();
    if (pageOffset != shownOffset || page == nullptr || page->Buffer() == nullptr || videoMemory == nullptr)
        return;
    page->Draw(videoMemory, pageOffset);
    RefreshDisplayPage();
}

void CKXD4EVI::MessageCenterAlarm(bool show, std::uint8_t kind, std::uint16_t value)
{
    if (!show) {
        VIAPI_EnqueueDequeueMCAlarmShort(value, &GetContext());
        return;
    }
    const bool first = kind == 1;
    VIAPI_EnqueueDequeueMCAlarm(kind, value, first ? 1095 : 1097, first ? 1094 : 1096, 0xFFFF, &GetContext());
}

std::uint32_t CKXD4EVI::OnVTStatusMessage(std::uint8_t master, std::uint16_t maskId, std::uint16_t softKeyMaskId,
                                          std::uint8_t busyCodes, std::uint8_t functionCode)
{
    m_activeMaster = master;
    m_visibleMask = maskId;
    return VI::OnVTStatusMessage(master, maskId, softKeyMaskId, busyCodes, functionCode);
}

std::uint32_t CKXD4EVI::OnLanguageChange(const char* code, bool sendEndOfPool, bool force)
{
    (void)sendEndOfPool;
    (void)force;
    if (code == nullptr) {
        DebugPrintf("KXD4E: ERROR - OnLanguageChange called with pLanguage = NULL\n");
        return 0;
    }
    const char first = static_cast<char>(std::tolower(static_cast<unsigned char>(code[0])));
    const char second =
        code[0] != '\0' ? static_cast<char>(std::tolower(static_cast<unsigned char>(code[1]))) : '\0';
    std::lock_guard hold(m_poolLock);
    if (first == m_language[0] && second == m_language[1])
        return 0;
    const char lowered[3] = {first, second, '\0'};
    m_pool.ChangeLanguage(&GetContext(), lowered);
    StoreLanguage(lowered);
    return 0;
}

std::uint32_t CKXD4EVI::OnPowerChange(std::uint8_t powerState)
{
    switch (powerState) {
    case POWER_STATE_NORMAL:
        // The warm boot waits for every application to run; the emulator's
        // pause before it reconnects is its own and must hold neither the
        // boot nor a stop that comes meanwhile.
        SetFlag(SYNC_FLAG_RUNNING, true);
        if (g_sleeping.load()) {
            // A stop meanwhile leaves the firmware asleep: the stop ends it.
            if (PauseUnlessStopping(2000)) {
                Reconnect(true);
                HandOverSleep(false, "KXD4E: ERROR - design error after NRVSleep(FALSE)\n");
            }
            g_sleeping = false;
        }
        break;
    case POWER_STATE_SLEEP_PEND:
    case POWER_STATE_SLEEP_IMMINENT:
        if (!g_sleeping.load()) {
            g_sleeping = true;
            HandOverSleep(true, "KXD4E: ERROR - design error after NRVSleep(TRUE)\n");
            AwaitFirmwareAsleep();
        }
        SetFlag(SYNC_FLAG_RUNNING, false);
        break;
    case POWER_STATE_SHUTDOWN:
        NRVStopFirmware();
        break;
    default:
        break;
    }
    return VI::OnPowerChange(powerState);
}

void CKXD4EVI::OnAddressClaim(std::uint32_t flags)
{
    CKXD4EVI* client = g_client.load();
    if (client == nullptr)
        return;
    if ((flags & 0x04) != 0) {
        NRVOnAddressLost();
        return;
    }
    if ((flags & (0x02 | 0x10)) == 0)
        return;
    const std::uint8_t own = ISOGetNodeAddress(static_cast<std::uint8_t>(client->m_node));
    const std::uint8_t bus = ISOGetNodeBus(static_cast<std::uint8_t>(client->m_node));
    const std::uint32_t count = ISOGetNumNodes();
    for (std::uint32_t n = 0; n < count; ++n) {
        ISONodeEntry entry{};
        if (ISOGetNodeEntry(static_cast<std::uint8_t>(n), &entry) != 0 || entry.inUse == 0 || entry.bus != bus ||
            entry.address == 254 || entry.address == own)
            continue;
        MakerNodePut(entry.address, ISODecodeNAME(entry.name).manufacturerCode);
    }
}
