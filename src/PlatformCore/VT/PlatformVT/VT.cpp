/*
 * Runs the virtual terminal: it sets up and takes down the services around it, keeps the registry
 * of object pools and working set members, switches the active pool and drives drawing and
 * periodic work. Objects ask for a redraw through Invalidate, which collects flag bits and signals
 * m_dirty; Render waits for that signal, lets further requests settle and draws one pass under
 * m_msgBusy. Tick holds m_msgBusy and then m_resBusy while it handles flashing, clocks and
 * polling. Pools are looked up by id, or by a member node's index through its master. Destroy
 * undoes the initialisation and leaves the object fit to be initialised again.
 */
#include "PlatformVT/VT.hpp"

#include "DebugDump/DebugDump.hpp"
#include "PlatformVT/VTButtonEventManager.hpp"
#include "PlatformVT/VTCCDLink.hpp"
#include "PlatformVT/VTServiceMessages.hpp"
#include "PlatformVT/VTCanNodes.hpp"
#include "PlatformVT/VTHold.hpp"
#include "PlatformVT/VTInputEvents.hpp"
#include "VTObjects/VTInputNumber.hpp"
#include "VTObjects/VTWorkingSet.hpp"

#include <algorithm>
#include <cstring>

#include "IPC/AppsDataAvailability.hpp"
#include "IPC/RuntimeRegistry.hpp"
#include "IPC/SyncComponent.hpp"
#include "ISO11783/ISOStack.hpp"
#include "MappingEngine/MEMapEngine.hpp"
#include "MfgInfo/MfgInfo.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "ScreenCapture/ScreenCapture.hpp"
#include "SoundManager/SoundManager.hpp"
#include "VIAPI/VIAPIContext.hpp"
#include "SystemManager/SysMgrAPI.hpp"
#include "SystemState/TimeBaseWait.hpp"
#include "TimerService/TimerService.hpp"
#include "VTCommon/PlatformVTRegistration.hpp"
#include "VTCommon/VTMetrics.hpp"
#include "VTGAL/VTGALTables.hpp"
#include "Cabshell/Palette.hpp"

namespace {

constexpr std::int32_t kScreenWidth = 800;
constexpr std::int32_t kScreenHeight = 480;
// Used twice in Render: as the wait before looking again while a pool is in transfer, and as the
// time in which further redraw requests are gathered into one pass.
constexpr std::uint32_t kSettleMs = 25;
// Still counted as internal by IsInternalPoolId and IsApplicationPool, so a pool under this id
// would not be deleted by the terminal.
constexpr std::uint16_t kRetiredInternalPool = 3302;

// Flipped by ToggleFlashingObjects and read through GetFlashPhase.
std::atomic<bool> g_flashPhase{false};
// The terminal that answers IsDisplayableInTerminal. InitializeMembers sets it; Destroy and the
// destructor clear it if it still names their own object.
std::atomic<VT*> g_displayableOwner{nullptr};

// Handed to the pool object references as a plain function, so it reaches the terminal through
// g_displayableOwner. With no owner nothing is displayable.
bool IsDisplayableInTerminal(std::uint16_t poolId, std::uint16_t objectId)
{
    VT* vt = g_displayableOwner.load();
    return vt != nullptr && vt->FindPoolObject(VTPoolObjRef(poolId, objectId)) != nullptr;
}

void SetCompFlag(CompMask_T bits, std::uint32_t flag)
{
    SyncComponent::SetSyncFlag(CompMaskLow(bits), CompMaskHigh(bits), flag);
}
void ResetCompFlag(CompMask_T bits, std::uint32_t flag)
{
    SyncComponent::ResetSyncFlag(CompMaskLow(bits), CompMaskHigh(bits), flag);
}

}  // namespace

VT& TheVT()
{
    // Built on the first call and destroyed at process exit, so the destructor may run long after
    // Destroy.
    static VT vt;
    return vt;
}

void VTGraphicsLock(bool lock) { VTGALWin32::LockBackBuffer(lock); }

// The state starts as "no data loaded", so the first tick touches the sync flag only if the system
// manager reports something else.
VT::VT() : m_auxLink(*this), m_auxControls(m_auxLink), m_appsDataState(ADAS_NO_DATA_LOADED) {}

VT::~VT()
{
    // Cleared only if it is still this object, so a terminal that registered later keeps its
    // place.
    if (VTGetObjectServices() == this)
        VTSetObjectServices(nullptr);
    VT* self = this;
    if (g_displayableOwner.compare_exchange_strong(self, nullptr))
        VTPoolObjRefSetDisplayableProc(nullptr);
    // Pools of external working sets are on the heap and owned here, while the internal ones are
    // members and must not be deleted. After Destroy the map is empty, so nothing is deleted
    // twice.
    for (auto& [id, pool] : m_pools)
        if (!IsInternalPoolId(id))
            delete pool;
}

// --- Initialisation ---

void VT::Initialize()
{
    LoadSettings();
    CreateMissingSettingsFiles();
    InitializeAfterSettings();
}

void VT::LoadSettings() { VTMetricsLoad(false); }

void VT::CreateMissingSettingsFiles() { VTMetricsCreateMissingFiles(); }

void VT::InitializeAfterSettings()
{
    // Set for the length of the initialisation. This is a plain assignment, so other busy bits
    // from before are dropped, whereas the end of the function clears just this one.
    m_busyFlags = 0x04;
    // Registers the terminal as the object services, which has to be done before
    // InitializeResources initialises the pools.
    InitializeMembers();
    InitializeRegions();
    InitializeResources();
    DebugPrintf("VT::InitializeDebugUtils()\n");
    DebugPrintf("VT::InitializeSynchronization()\n");
    InitializeActiveApplications();
    InitializeWorkingSetMembers();
    // A card in at the start is the terminal's before any working set asks
    // for its stored versions, not only from the first tick on.
    FollowVersionsCard();
    m_busyFlags &= static_cast<std::uint8_t>(~0x04);
    DebugPrintf("VT::Initialize()\n");
}

void VT::InitializeMembers()
{
    // 0xFFFF stands for no mask; Render replaces it with the mask of the active pool's working
    // set.
    m_activeMaskId = 0xFFFF;
    m_pendingInvalidation = 0;
    m_firstRenderDone = false;
    PlatformVTRegisterComponents();
    m_destroying = false;
    m_wakeTime = TimerServiceGetTimestamp();
    m_powerState = SysMgrGetPowerState();
    m_tickCount = 0;
    m_rebootCountdown = kRebootTicks;
    m_warningFlushed = false;
    m_keyCount = 0;
    // A start after a stop that came while asleep must send the status
    // again, and tell the first pool shown as a change.
    m_statusActive = true;
    m_lastSentInfo = VTActivePoolInfo{0xFFFF, 3, 0xFFFF, 255, 1, 0};
    m_lastShownInRegions.clear();
    // Set up again, the terminal shows no working set's mask and no focus
    // until a pool is shown.
    m_activePoolInfo = VTActivePoolInfo{};
    m_screenManager.ForgetFocus();
    m_implementWarningShown = false;
    VTSetObjectServices(this);
    g_displayableOwner = this;
    VTPoolObjRefSetDisplayableProc(&IsDisplayableInTerminal);
    DebugPrintf("VT::InitializeMembers()\n");
}

void VT::InitializeRegions()
{
    m_regions = VTCreateRegions(MfgInfoIsAdvancedPersonality());
    DebugPrintf("VT::InitializeRegions()\n");
}

// Fills the list with copies of id, shown object and rectangle, so it stays usable if the regions
// are rebuilt. Both ends of the key range are included.
void VT::GetShortcutRegions(std::vector<VTShortcutRegion>& regions)
{
    regions.clear();
    for (const auto& region : m_regions) {
        const std::int32_t id = region->GetId();
        if (id >= VTRegion::kFirstShortcutKey && id <= VTRegion::kLastShortcutKey)
            regions.push_back({static_cast<std::uint32_t>(id), region->GetShownObject(), region->GetRect()});
    }
}

void VT::InitializeResources()
{
    // Everything below (pumps aside) reads the terminal's settings, loaded
    // by now.
    m_con.Initialize("VTCon", kPumpSmallMessages, kPumpLargeMessages);
    m_handCon.Initialize("VTHandCon", kPumpSmallMessages, kPumpLargeMessages);
    VTGALWin32::InitializeShared();
    // If the surface cannot be created, screen capture is left out and the rest of the setup goes
    // on; Render then returns before drawing.
    if (m_surface.Create(kScreenWidth, kScreenHeight)) {
        ScreenPaletteEntry palette[256];
        const auto& colours = DisplayPalette();
        for (std::size_t i = 0; i < 256; ++i)
            palette[i] = ScreenPaletteEntry{colours[i].red, colours[i].green, colours[i].blue, 0};
        // Capture is given the surface's own pixels, which is why Destroy resets it before the
        // surface is replaced.
        CaptureScreenInit(m_surface.GetPixels(), kScreenWidth, static_cast<std::uint32_t>(m_surface.GetStride()),
                          kScreenHeight, palette);
        CaptureScreenSetFrameLock(&VTGraphicsLock);
    }
    // The debug dump's snapshot takes the back buffer's lock, and goes to
    // the test harness's file while automated test mode is on.
    DebugDumpHooks hooks = DebugDumpGetHooks();
    hooks.graphicsLock = [] { VTGraphicsLock(true); };
    hooks.graphicsUnlock = [] { VTGraphicsLock(false); };
    hooks.isAutomatedTestMode = &VT::IsAutomatedTestMode;
    DebugDumpSetHooks(hooks);
    // The display's own clients show the wait cursor through the terminal.
    VIAPI_SetBusyCursorFunction(&VTGALWin32::BusyCursor);
    InitializeSoundManager();
    PlayStartUpTone();
    for (VTInternalPool* pool : {static_cast<VTInternalPool*>(&m_userSettings), static_cast<VTInternalPool*>(&m_auxControls),
                                 static_cast<VTInternalPool*>(&m_layoutManager),
                                 static_cast<VTInternalPool*>(&m_proprietaryRegions),
                                 static_cast<VTInternalPool*>(&m_keyboard), static_cast<VTInternalPool*>(&m_numberPad)}) {
        // Each pool is initialised before it is registered, so a lookup does not find it half set
        // up. The registry gets the address of a member and does not own it.
        pool->Initialize();
        AddPool(pool);
    }
    m_screenManager.EnableFocusFrame();
    MEMapEngine::CreateEngine();
    DebugPrintf("VT::InitializeResources()\n");
}

void VT::PlayStartUpTone()
{
    PlayStartupBeep();
}

void VT::InitializeActiveApplications()
{
    // The ids are set directly and not through ChangeActivePool, so no pool is activated yet. The
    // first home page comes from the tick, after OnRenderEnabled.
    m_activePoolId = VT_POOL_LAYOUT_MANAGER;
    m_previousPoolId = VT_POOL_LAYOUT_MANAGER;
    DebugPrintf("VT::InitializeActiveApplications()\n");
}

void VT::InitializeWorkingSetMembers()
{
    // Each internal pool is its own master, so GetWorkingSetMaster returns the same id for it and
    // not 0xFFFF.
    for (std::uint16_t id : {VT_POOL_KEYBOARD, VT_POOL_NUMBER_PAD, VT_POOL_PROPRIETARY_REGIONS, VT_POOL_AUX_CONTROLS,
                             VT_POOL_USER_SETTINGS, VT_POOL_LAYOUT_MANAGER})
        RegisterWorkingSetMember(id, id);
    DebugPrintf("VT::InitializeWorkingSetMembers()\n");
}

std::vector<VTInternalPool*> VT::InternalPools()
{
    return {&m_keyboard, &m_numberPad, &m_proprietaryRegions, &m_auxControls, &m_userSettings, &m_layoutManager};
}

// Returns 1 when the internal pools are up and 0 when the user settings or the proprietary regions
// fail to load. A failure ends the function there, leaving the later pools unloaded. The results
// of the other pools do not stop the start.
int VT::LoadInternalPools()
{
    if (!m_userSettings.LoadPool())
        return 0;
    m_userSettings.Activate(15);
    if (m_auxControls.LoadPool())
        m_auxControls.Activate(15);
    m_keyboard.LoadPool();
    m_numberPad.LoadPool();
    if (!m_proprietaryRegions.LoadPool())
        return 0;
    if (m_layoutManager.IsEnabled())
        m_layoutManager.LoadPool();
    else
        ChangeActivePool(15, VT_POOL_USER_SETTINGS, 0xFFFF);
    RefreshInternalPools();
    return 1;
}

void VT::Destroy()
{
    // Every pool is shut down before any is emptied, so a pool that refers to another during its
    // shutdown still finds its objects.
    for (VTInternalPool* pool : {static_cast<VTInternalPool*>(&m_numberPad), static_cast<VTInternalPool*>(&m_keyboard),
                                 static_cast<VTInternalPool*>(&m_proprietaryRegions),
                                 static_cast<VTInternalPool*>(&m_layoutManager),
                                 static_cast<VTInternalPool*>(&m_auxControls),
                                 static_cast<VTInternalPool*>(&m_userSettings)})
        pool->Shutdown();
    // Render checks this once it has the message hold, and returns without drawing.
    m_destroying = true;
    // The terminal's own pools are members of the one terminal: emptied, a
    // terminal started again in the same process loads them afresh instead
    // of finding the last run's objects.
    for (VTInternalPool* pool :
         {static_cast<VTInternalPool*>(&m_numberPad), static_cast<VTInternalPool*>(&m_keyboard),
          static_cast<VTInternalPool*>(&m_proprietaryRegions), static_cast<VTInternalPool*>(&m_layoutManager),
          static_cast<VTInternalPool*>(&m_auxControls), static_cast<VTInternalPool*>(&m_userSettings)})
        pool->Reset();
    // The deletion must come before the map is cleared, since the map holds the pointers.
    for (auto& [id, pool] : m_pools)
        if (!IsInternalPoolId(id))
            delete pool;
    {
        std::unique_lock registry(m_registryLock);
        m_pools.clear();
        m_members.clear();
    }
    m_flashing.clear();
    m_con.Close();
    m_handCon.Close();
    m_printScreen.Release();
    ShutdownSoundManager();
    VIAPI_SetBusyCursorFunction(nullptr);
    ReleaseVersionsCard();
    MEMapEngine::DeleteEngine();
    // The snapshot must not read a surface that is going away.
    CaptureScreenSetFrameLock(nullptr);
    CaptureScreenReset();
    // The surface is swapped for an empty one under the back buffer's lock, so nobody who holds
    // that lock is still using the old pixels. The shared graphics are destroyed after the lock is
    // given back.
    VTGALWin32::LockBackBuffer(true);
    m_surface = VTGALWin32();
    VTGALWin32::LockBackBuffer(false);
    VTGALWin32::DestroyShared();
    if (VTGetObjectServices() == this)
        VTSetObjectServices(nullptr);
    VT* self = this;
    if (g_displayableOwner.compare_exchange_strong(self, nullptr))
        VTPoolObjRefSetDisplayableProc(nullptr);
    m_regions.clear();
    DebugPrintf("VT::Destroy()\n");
}

void VT::ShowNextHomePage()
{
    if (m_layoutManager.IsEnabled())
        m_layoutManager.ShowNextHomePage();
}

void VT::OnKeyShortcutChanged(const VTPoolObjRef& /*key*/)
{
    // Which key changed makes no difference: the layout manager is asked to restore its
    // assignments as a whole.
    if (m_layoutManager.IsEnabled())
        m_layoutManager.RestoreAssignments();
}

void VT::OnMaskSizeChanged(std::uint16_t /*poolId*/, std::uint16_t /*maskId*/)
{
    if (m_layoutManager.IsEnabled())
        m_layoutManager.RestoreAssignments();
}

VTObjectPool* VT::FindPoolByName(const std::string& name)
{
    // A plain walk over the registry: if two pools share a name, the first in the map's order is
    // returned, and null if none has it.
    for (const auto& [id, pool] : m_pools)
        if (pool != nullptr && GetPoolName(*pool) == name)
            return pool;
    return nullptr;
}

void VT::OnRenderEnabled()
{
    // Called by whoever switches rendering on, the system manager among them
    // with its own lock held, while the tick takes that lock under the
    // terminal's holds: the first home page is left to the next tick.
    m_firstHomePageDue = true;
}

// The pointers still belong to m_regions and end when Destroy clears it or InitializeRegions
// builds new ones.
void VT::GetRegions(std::vector<VTRegion*>& regions)
{
    regions.clear();
    for (const auto& region : m_regions)
        regions.push_back(region.get());
}

void VT::RenderMap(std::uint16_t mapId, VTGALWin32& surface)
{
    // Map ids are signed in the engine, so 0xFFFF arrives there as -1.
    MEMapEngine::RenderMap(static_cast<std::int16_t>(mapId), surface);
}

// --- Render loop and tick ---

void VT::Invalidate(std::uint32_t flags)
{
    // The signal is given when the pending bits go from none to some. With nothing pending, 0x01
    // wakes Render; a following 0x40 makes the bits 0x41 and gives no second signal, as the coming
    // pass takes them all. Flags of 0 do nothing.
    const std::uint32_t before = m_pendingInvalidation.fetch_or(flags);
    if (before == 0 && flags != 0)
        m_dirty.Give();  // already signalled is fine: one pass serves both
}

void VT::RequestInputFocus()
{
    // Set before the invalidation, so the pass that it wakes finds the request.
    m_focusRequested = true;
    Invalidate(0x01);
}

// Hands the collected bits to the screen manager and puts left in their place in one step, so a
// bit set meanwhile goes to this pass or to the next and is not lost. With left other than 0, a
// later Invalidate finds bits pending and gives no signal.
void VT::TakeRedrawRequests(std::uint32_t left)
{
    if (m_focusRequested.exchange(false))
        m_screenManager.EnableFocusFrame();
    m_screenManager.OnInvalidate(m_pendingInvalidation.exchange(left));
}

bool VT::IsRedrawSignalled()
{
    // A look at the signal without using it up: it is taken without waiting and given straight
    // back.
    if (m_dirty.Take(0) != SC_SUCCESS)
        return false;
    m_dirty.Give();
    return true;
}

// One cycle of drawing. It blocks until a redraw is asked for, waits for more requests, then draws
// under the message hold.
void VT::Render()
{
    bool inTransfer = false;
    {
        // The message handler changes the active pool and its transfer flag.
        VTHold messages(m_msgBusy);
        const VTObjectPool* active = GetActivePool();
        inTransfer = active != nullptr && active->IsInTransfer();
    }
    // The hold has ended with the block above, so the message handler can carry the transfer on
    // during the sleep. The signal has not been taken yet, so the redraw request outlives the
    // wait.
    if (inTransfer) {
        TimeBaseSleep(kSettleMs);
        return;
    }
    m_dirty.Take();
    // Requests made while settling are served by this pass.
    m_settling = true;
    TimeBaseSleep(kSettleMs);
    m_settling = false;
    VTHold messages(m_msgBusy);
    // Drops a signal given during the settling time. Its bits are taken below, and the signal left
    // standing would cause an extra pass with nothing to draw.
    m_dirty.Take(0);
    if (!VTIsRenderEnabled() || m_destroying.load() || !m_surface.IsValid())
        return;
    // Comes before the active pool is read, so a change of pool made here already counts for this
    // pass.
    m_alarmMasks.ShowTopAlarm();
    // The pass and the objects it calls read the shown mask from here.
    const VTObjectPool* active = GetActivePool();
    const auto* shownSet = active != nullptr ? dynamic_cast<const VTWorkingSet*>(active->GetWorkingSet()) : nullptr;
    m_activeMaskId = shownSet != nullptr ? shownSet->GetActiveMaskId() : 0xFFFF;
    // A held step button repeats once per cycle; this pass draws the step.
    VTInputNumber::EditTick();
    // What is asked from now on, during the pass too, is the next pass's.
    TakeRedrawRequests(0);
    m_screenManager.RenderPass(m_surface);
    m_keyCount = 0;
    // The exchange lets the report through once per start; InitializeMembers sets the flag back.
    if (!m_firstRenderDone.exchange(true))
        VTReportRunning();
    VTGALWin32::UpdateBusyCursor();
    // Nothing else may ask for a pass while a button is held: the hold and a
    // real-time value the throttle kept back go on from cycle to cycle.
    if (VTInputNumber::IsEditTickDue())
        m_dirty.Give();
}

void VT::Tick()
{
    // The message hold is taken before the resource hold. Code that needs both must keep this
    // order, or two threads can block each other.
    VTHold messages(m_msgBusy);
    VTHold resources(m_resBusy);
    // The exchange is evaluated first, so the request is used up even when the layout manager is
    // disabled.
    if (m_firstHomePageDue.exchange(false) && m_layoutManager.IsEnabled())
        m_layoutManager.ShowFirstHomePage();
    ++m_tickCount;
    // With five ticks to the second, as the clock below counts them, objects change their flash
    // phase every 0.6 s.
    if (m_tickCount % 3 == 0) {
        ToggleFlashingObjects();
        // The busy cursor is updated at the end of a render pass, so passes have to be asked for
        // while it is shown.
        if (VTGALWin32::IsBusyCursorShown())
            Invalidate(0x01);
    }
    // The settings pool's clock: once a second, and again on every tenth
    // second as the pages do.
    if (m_tickCount % 50 == 0)
        m_userSettings.UpdateDisplayedDateTime(false);
    if (m_tickCount % 5 == 0) {
        m_userSettings.UpdateDisplayedDateTime(false);
        m_proprietaryRegions.UpdateClock();
        std::int16_t left = m_alarmSuppression.load();
        // Counts down by one every fifth tick and stops at -1: 2, 1, 0, -1. If another thread
        // stores a new value in between, the exchange fails, left is read again and the new value
        // is the one counted down.
        while (left >= 0 && !m_alarmSuppression.compare_exchange_weak(left, std::int16_t(left - 1))) {
        }
        CheckMaintenanceTimeouts();
    }
    ShareUserActivity();
    m_userSettings.PollSystemState(false);
    m_userSettings.PollConnectionWarnings();
    m_userSettings.PollOwnTroubleCodes();
    UpdateAppsDataState();
    UpdateHealthMonitor();
    m_userSettings.GetBrightness().ServiceBrightness();
    RefreshActiveInternalPool();
    HandleAuxInputTimeOut();
    CheckScreenState();
    UpdateActivePoolInfo();
    UIMTick(m_powerState);
    FollowVersionsCard();
}

void VT::ShareUserActivity()
{
    if (m_userActivityTime == m_sharedUserActivityTime)
        return;
    // The shared time is noted after a successful write, so a failed one is tried again on the
    // next tick.
    if (RuntimeRegistrySet("UserActivityTime", &m_userActivityTime, sizeof m_userActivityTime))
        m_sharedUserActivityTime = m_userActivityTime;
    else
        DebugPrintf("User Activity Time: Unable to share.\n");
}

void VT::UpdateAppsDataState()
{
    const std::uint32_t state = SysMgrGetAppsDataState();
    if (state == m_appsDataState)
        return;
    // The flag is set while data is loading or loaded and reset when unloading begins. Other
    // states leave it as it was.
    if (state == ADAS_LOADING || state == ADAS_DATA_LOADED)
        SetCompFlag(COMP_VT, SYNC_FLAG_APPS_DATA_IN_USE);
    else if (state == ADAS_UNLOADING)
        ResetCompFlag(COMP_VT, SYNC_FLAG_APPS_DATA_IN_USE);
    m_appsDataState = state;
}

void VT::RefreshActiveInternalPool()
{
    // Pools of external working sets are registered under node indices below 256, so they get no
    // tick from here.
    if (m_activePoolId > 256)
        if (VTObjectPool* pool = GetActivePool())
            pool->OnTick();
}

void VT::CheckScreenState()
{
    const std::int32_t ticks = m_screenManager.HintTick();
    if (ticks == 2 || ticks == 10)
        Invalidate(0x01);
}

// --- Flashing ---

bool VT::GetFlashPhase() { return g_flashPhase.load(); }

bool VT::AddFlashingObject(std::uint16_t poolId, std::uint16_t objectId)
{
    // The key has the pool id in the upper 16 bits and the object id in the lower: pool 2, object
    // 1000 gives 0x000203E8. Adding an object twice leaves one entry. The entry is kept even when
    // the object does not exist yet; the result just tells whether it does.
    m_flashing[(std::uint32_t{poolId} << 16) | objectId] = VTPoolObjRef(poolId, objectId);
    return GetObject(poolId, objectId) != nullptr;
}

bool VT::RemoveFlashingObject(std::uint16_t poolId, std::uint16_t objectId)
{
    // Here too the result tells whether the object exists, not whether it was flashing.
    m_flashing.erase((std::uint32_t{poolId} << 16) | objectId);
    return GetObject(poolId, objectId) != nullptr;
}

void VT::ToggleFlashingObjects()
{
    // A separate load and store, so this relies on one caller at a time; Tick calls it under its
    // holds.
    g_flashPhase = !g_flashPhase.load();
    for (const auto& [key, reference] : m_flashing) {
        // Looked up afresh each time, because the entry may outlast its pool or object.
        VTObject* object = GetObject(reference.GetPoolId(), reference.GetObjectId());
        if (object != nullptr)
            object->OnChange(object->GetType() == VT_TYPE_FONT_ATTRIBUTES ? 0x10 : 0x02);
    }
}

// --- Registry ---

namespace {

// The master pool of a working set member, 0xFFFF for none; the caller holds
// the registry lock.
std::uint16_t MasterIn(const std::map<std::uint16_t, std::uint16_t>& members, std::uint16_t nodeIndex)
{
    auto it = members.find(nodeIndex);
    return it == members.end() ? 0xFFFF : it->second;
}

}  // namespace

// Finds a pool by its own id first and then through the member table: if node 5 belongs to master
// 3 and has no pool itself, asking for 5 gives pool 3. The registry lock covers the search and not
// the pool returned, so callers must see to it that the pool is not deleted while they use it.
VTObjectPool* VT::GetObjectPool(std::uint16_t poolId)
{
    if (poolId == kNoPool)
        return nullptr;
    std::shared_lock registry(m_registryLock);
    auto it = m_pools.find(poolId);
    if (it != m_pools.end())
        return it->second;
    // GetWorkingSetMaster would lock the registry a second time on this thread, which a shared
    // lock does not allow.
    const std::uint16_t master = MasterIn(m_members, poolId);
    // An id that is its own master but has no pool was already searched for above.
    if (master == 0xFFFF || master == poolId)
        return nullptr;
    auto owner = m_pools.find(master);
    return owner == m_pools.end() ? nullptr : owner->second;
}

VTObject* VT::GetObject(std::uint16_t poolId, std::uint16_t objectId)
{
    VTObjectPool* pool = GetObjectPool(poolId);
    return pool != nullptr ? pool->FindObject(objectId) : nullptr;
}

VTDisplayable* VT::FindPoolObject(const VTPoolObjRef& reference)
{
    VTObjectPool* pool = GetObjectPool(reference.GetPoolId());
    return pool != nullptr ? pool->GetDisplayableObject(reference.GetObjectId()) : nullptr;
}

VTObjectPool* VT::GetActivePool() { return GetObjectPool(m_activePoolId); }

std::uint16_t VT::GetWorkingSetMaster(std::uint16_t nodeIndex) const
{
    std::shared_lock registry(m_registryLock);
    return MasterIn(m_members, nodeIndex);
}

// For a pool that is not internal, ownership passes to the terminal. If its id is taken, the new
// pool is deleted and the caller's pointer is dead, so the pool should be looked up again by id
// afterwards.
void VT::AddPool(VTObjectPool* pool)
{
    if (pool == nullptr)
        return;
    bool added = false;
    {
        std::unique_lock registry(m_registryLock);
        added = m_pools.emplace(pool->GetObjectId(), pool).second;
    }
    if (!added && !IsInternalPoolId(pool->GetObjectId()))
        delete pool;  // the registered one stays; the server owned this one
}

// Takes the pool out of the registry without deleting it; whoever removes it needs the pointer
// from before.
void VT::RemovePool(std::uint16_t poolId)
{
    std::unique_lock registry(m_registryLock);
    m_pools.erase(poolId);
}

void VT::RegisterWorkingSetMember(std::uint16_t nodeIndex, std::uint16_t masterPoolId)
{
    {
        std::unique_lock registry(m_registryLock);
        // An entry already there stays, so a node keeps its first master until
        // RemoveWorkingSetMembers has dropped it.
        m_members.emplace(nodeIndex, masterPoolId);
    }
    // Internal pool ids come through here too. Without the check, an id such as 3302 would be cut
    // to 230 and the flag set on an unrelated node.
    if (nodeIndex < 256)
        ISOSetNodeFlags(static_cast<std::uint8_t>(nodeIndex), 2, 1);
}

void VT::RemoveWorkingSetMembers(std::uint16_t masterPoolId)
{
    std::unique_lock registry(m_registryLock);
    for (auto it = m_members.begin(); it != m_members.end();)
        it = it->second == masterPoolId ? m_members.erase(it) : std::next(it);
}

// Assigns nodes without a master to the pool whose member list has their NAME.
// RegisterWorkingSetMember takes the registry lock exclusively, so it must not be called with that
// lock held.
void VT::MatchWorkingSetMembers()
{
    const std::uint32_t nodes = ISOGetNumNodes();
    for (std::uint32_t node = 0; node < nodes && node < ISO_NODE_TABLE_SIZE; ++node) {
        const auto index = static_cast<std::uint16_t>(node);
        ISO_NAME name;
        // Skips nodes that already have a master and those whose NAME cannot be read.
        if (m_members.count(index) != 0 || ISOGetNodeNAME(static_cast<std::uint8_t>(node), &name) != 0)
            continue;
        std::uint8_t bytes[8];
        std::memcpy(bytes, &name, sizeof bytes);
        for (auto& [id, pool] : m_pools)
            if (pool->HasMember(bytes))
                RegisterWorkingSetMember(index, id);
    }
}

// The upper bound differs from that in IsInternalPoolId, so the two are not opposites: the layout
// manager's pool counts as an application here and as internal there.
bool VT::IsApplicationPool(std::uint16_t poolId)
{
    return !(poolId >= VT_POOL_KEYBOARD && poolId <= VT_POOL_PROPRIETARY_REGIONS) && poolId != kRetiredInternalPool;
}

// Decides ownership as well: AddPool, Destroy and the destructor delete pools for which this is
// false, so the id of a pool that is a member of the terminal must fall within it.
bool VT::IsInternalPoolId(std::uint16_t poolId)
{
    return (poolId >= VT_POOL_KEYBOARD && poolId <= VT_POOL_LAYOUT_MANAGER) || poolId == kRetiredInternalPool;
}

int VT::RefreshInternalPools()
{
    for (VTObjectPool* pool : {static_cast<VTObjectPool*>(&m_keyboard), static_cast<VTObjectPool*>(&m_numberPad),
                               static_cast<VTObjectPool*>(&m_proprietaryRegions),
                               static_cast<VTObjectPool*>(&m_auxControls), static_cast<VTObjectPool*>(&m_userSettings),
                               static_cast<VTObjectPool*>(&m_layoutManager)})
        pool->Refresh();
    return 0;
}

int VT::SetFunctionInstance(std::uint8_t value, bool implementNode)
{
    // The result is 1 for a refused value too, so it does not tell the caller whether the value
    // was taken.
    if (value > 30)
        return 1;
    m_functionInstance = value;
    VTCanSetFunctionInstance(value, implementNode);
    return 1;
}

void VT::ChangeActivePool(std::uint32_t reason, std::uint16_t poolId, std::uint16_t maskId)
{
    VTObjectPool* pool = GetObjectPool(poolId);
    if (pool == nullptr)
        return;
    VTObjectPool* old = GetActivePool();
    // Choosing the pool already shown does nothing unless another mask is asked for. The layout
    // manager is the exception: it is deactivated and activated again each time.
    bool due = pool != old || poolId == VT_POOL_LAYOUT_MANAGER;
    if (!due && maskId != 0xFFFF)
        if (auto* workingSet = dynamic_cast<VTWorkingSet*>(pool->GetWorkingSet()))
            due = workingSet->GetActiveMaskId() != maskId;
    if (!due)
        return;
    // The open input is closed while m_activePoolId still names the old pool, so a message without
    // a source sent on the way out carries that pool's id.
    CloseActiveInput(true);
    if (old != nullptr)
        old->Deactivate();
    // A change of mask within the same pool leaves the previous pool as it was.
    if (poolId != m_activePoolId)
        m_previousPoolId = m_activePoolId;
    m_activePoolId = poolId;
    if (maskId != 0xFFFF)
        if (auto* workingSet = dynamic_cast<VTWorkingSet*>(pool->GetWorkingSet()))
            workingSet->SetActiveMaskId(maskId);
    pool->Activate(reason);
    // The settings pages the operator saw last, for the home page that
    // names either settings pool.
    if (poolId == VT_POOL_USER_SETTINGS || poolId == VT_POOL_AUX_CONTROLS)
        if (auto* workingSet = dynamic_cast<VTWorkingSet*>(pool->GetWorkingSet()))
            if (auto* mask = pool->GetMaskObject(workingSet->GetActiveMaskId());
                mask != nullptr && mask->GetType() == VT_TYPE_DATA_MASK)
                m_shownSettingsPool = poolId;
    MarkProprietaryStatusChanged();
    UpdateActivePoolInfo();
    Invalidate(0x40);
}

std::uint16_t VT::ResolveShownSettingsPool(std::uint16_t poolId)
{
    // Either settings pool stands for the one seen last; other ids come back unchanged.
    return poolId == VT_POOL_USER_SETTINGS || poolId == VT_POOL_AUX_CONTROLS ? m_shownSettingsPool : poolId;
}

// --- What the objects ask of the screen ---
//
// The screen manager's item bookkeeping is not here yet: every change
// redraws the whole screen.

void VT::SendMessage(VTMessage& message)
{
    // A message without a source is given the active pool's id, in the caller's own object. If no
    // pool is active it goes out as it is.
    if (message.GetSource() == VTMessage::kNoSource && GetActivePool() != nullptr)
        message.SetSource(m_activePoolId);
    VTCanSendMessage(message.GetSource(), message.GetMessageLength(), message.GetBuffer());
}

void VT::SendMessageOnCAN(VTMessage& message)
{
    if (message.GetSource() == VTMessage::kNoSource && GetActivePool() != nullptr)
        message.SetSource(m_activePoolId);
    VTCanSendBusMessage(message.GetSource(), message.GetMessageLength(), message.GetBuffer());
}

std::uint32_t VT::SendNack(std::uint32_t pgn, std::uint32_t nodeHandle) { return VTCanSendNack(pgn, nodeHandle); }
void VT::EndOperatorInput(std::uint32_t flag) { CloseActiveInput(flag != 0); }
bool VT::InvalidateUsersOf(const VTPoolObjRef& object)
{
    return m_screenManager.InvalidateDependants(object.GetPoolId(), object.GetObjectId());
}

bool VT::IsObjectShown(const VTPoolObjRef& object)
{
    return m_screenManager.IsObjectShown(object.GetPoolId(), object.GetObjectId());
}

bool VT::InvalidateItemsOf(const VTPoolObjRef& object)
{
    return m_screenManager.InvalidateObject(object.GetPoolId(), object.GetObjectId());
}

void VT::InvalidateNewItemsOf(const VTPoolObjRef& object)
{
    m_screenManager.QueueObjectRedraw(object.GetPoolId(), object.GetObjectId());
}

bool VT::InvalidateChildArea(const VTPoolObjRef& parent, const VTRect& relative)
{
    return m_screenManager.InvalidateObjectArea(parent.GetPoolId(), parent.GetObjectId(), relative);
}

void VT::ForceFocus(const VTPoolObjRef& object) { m_screenManager.ForceFocus(object.GetPoolId(), object.GetObjectId()); }

bool VT::IsNewestOpenGroup(const VTPoolObjRef& container) { return m_screenManager.IsTopPopupContainer(container); }

void VT::OpenGroup(const VTPoolObjRef& container)
{
    m_screenManager.PushPopupContainer(container.GetPoolId(), container.GetObjectId());
}

void VT::CloseGroupsFrom(const VTPoolObjRef& container)
{
    m_screenManager.ClosePopupContainersTo(container.GetPoolId(), container.GetObjectId());
}

// Passes a record on by its command; an unknown command is ignored.
void VT::PostButtonRegion(const BEMRegion& record)
{
    switch (record.command) {
    case BEM_CMD_SET_FOCUSED_REGION:
        BEM_SetFocusedRegion(record);
        break;
    case BEM_CMD_BEGIN_REGIONS:
        BEM_BeginRegions();
        break;
    case BEM_CMD_END_REGIONS:
        BEM_EndRegions();
        break;
    case BEM_CMD_ADD_REGION:
        BEM_AddRegion(record);
        break;
    default:
        break;
    }
}

void VT::ForgetButtonRegions()
{
    // A list begun and ended with nothing added in between leaves no button regions.
    BEM_BeginRegions();
    BEM_EndRegions();
}

void VT::GetPools(std::vector<VTObjectPool*>& pools)
{
    pools.clear();
    for (const auto& [id, pool] : m_pools)
        pools.push_back(pool);
}

bool VT::GetPoolNode(std::uint16_t poolId, VTPoolNode& node)
{
    // Checked before the id is narrowed to 8 bits, as internal pools have no node on the bus. On
    // false, node is left untouched.
    if (poolId >= ISO_NODE_TABLE_SIZE)
        return false;
    const auto index = static_cast<std::uint8_t>(poolId);
    ISO_NAME name{};
    if (ISOGetNodeNAME(index, &name) != 0)
        return false;
    node.bus = ISOGetNodeBus(index);
    std::memcpy(node.name, name.bytes, sizeof node.name);
    node.address = ISOGetNodeAddress(index);
    return true;
}

std::uint32_t VT::GetInternalNodeCount() { return ISOGetNumInternalNodes(); }
bool VT::LayoutShowsActiveMaskIn(std::uint32_t) { return false; }

// --- Alarm masks ---

void VT::PushActiveAlarmMask(std::uint16_t poolId, std::uint16_t maskId)
{
    m_alarmMasks.PushActiveAlarmMask(poolId, maskId);
}
std::uint16_t VT::AckActiveAlarmMask(std::uint16_t poolId) { return m_alarmMasks.AckActiveAlarmMask(poolId); }
void VT::RestoreReturnPool() { m_alarmMasks.RestoreReturnPool(); }
void VT::RememberReturnPool(std::uint16_t poolId) { m_alarmMasks.RememberReturnPool(poolId); }

// --- The user settings pool's reach into the terminal ---

std::uint8_t VT::GetOwnSoundNode() { return VTCanGetImplementHandle(); }
void VT::SendLanguageCommand() { VTCanSendLanguageCommand(); }

void VT::BroadcastLanguage()
{
    VTCanSendLanguageCommand();
    RefreshInternalPools();
}

std::uint32_t VT::GetUIMDevices(std::uint32_t* identities, std::uint32_t room, std::int32_t& inUse,
                               std::int32_t& lastKeys)
{
    // Modules beyond the caller's room are left out. If the selected one or the one that sent the
    // last key is among them, its index stays -1.
    const std::uint32_t count = std::min(UIMGetListedModuleCount(), room);
    const std::uint8_t selected = UIMGetSelectedModule();
    const std::uint8_t keySource = UIMGetLastKeySource();
    inUse = lastKeys = -1;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t handle = UIMGetListedModule(i);
        ISO_NAME name{};
        // The lowest 21 bits of a NAME are its identity number; 0 is given when the NAME cannot be
        // read.
        identities[i] = ISOGetNodeNAME(handle, &name) == 0 ? static_cast<std::uint32_t>(ISONameToU64(name) & 0x1FFFFF) : 0;
        if (handle == selected)
            inUse = static_cast<std::int32_t>(i);
        if (handle == keySource)
            lastKeys = static_cast<std::int32_t>(i);
    }
    return count;
}

void VT::ChooseUIMDevice(std::uint32_t mode, std::uint32_t index) { UIMSetMode(mode, index); }
bool VT::TakeUIMChooseRequest() { return UIMTakeChooseRequest(); }
bool VT::TakeUIMLostNotice() { return UIMTakeLostNotice(); }

namespace {
// The terminal's own node on that bus: the implement-bus node unless the
// vehicle-bus node is the one there.
bool IsImplementNodeBus(std::uint32_t bus)
{
    const std::uint8_t vehicle = VTCanGetVehicleHandle();
    // Without a vehicle-bus node, every bus is served by the implement-bus node.
    return vehicle == ISO_NO_NODE || ISOGetNodeBus(vehicle) != bus;
}
}  // namespace

std::uint32_t VT::GetTerminalFunctionInstance(std::uint32_t bus)
{
    // The function instance is the five bits from bit 35 of the NAME, so it lies between 0 and 31.
    return static_cast<std::uint32_t>((VTCanGetNAME(IsImplementNodeBus(bus)) >> 35) & 0x1F);
}

void VT::SetTerminalFunctionInstance(std::uint32_t value, std::uint32_t bus)
{
    VTCanSetFunctionInstance(value, IsImplementNodeBus(bus));
}

void VT::RequestRestart() { SysMgrRequestReboot(); }

void VT::SendNetworkBrightnessRequest(bool ccd, std::int32_t requested, std::int32_t current)
{
    if (ccd)
        VTCCDSendBrightness(requested, current);
    else
        VTCanSendNetworkBrightness(static_cast<std::uint32_t>(std::clamp(requested, 0, 100)));
}
