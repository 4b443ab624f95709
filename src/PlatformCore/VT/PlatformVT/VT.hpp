#pragma once

#include <atomic>
#include <functional>
#include <cstdint>
#include <map>
#include <set>
#include <shared_mutex>
#include <memory>
#include <vector>

#include "PlatformVT/VTAuxControlLink.hpp"
#include "PlatformVT/VTConnection.hpp"
#include "OSWrapper/BinarySemaphore.hpp"
#include "PlatformVT/VTInternalPools.hpp"
#include "PlatformVT/VTOBDNodeManager.hpp"
#include "PlatformVT/VTPowerManager.hpp"
#include "PlatformVT/VTPrintScreen.hpp"
#include "VTCommon/VTPoolObjRef.hpp"
#include "VTGAL/VTGALWin32.hpp"
#include "VTLayoutManager/VTLayoutManagerKX3.hpp"
#include "VTObjects/VTObjectServices.hpp"
#include "VTScreens/VTAlarmMaskManager.hpp"
#include "VTScreens/VTRegion.hpp"
#include "VTScreens/VTScreenManager.hpp"

// What the status messages tell of the shown pool.
struct VTActivePoolInfo {
    std::uint16_t maskId = 0xFFFF;
    std::uint8_t maskPriority = 3;  // of an active alarm mask; 3 for a data mask or none
    std::uint16_t softKeyMaskId = 0xFFFF;
    std::uint8_t address = 255;  // the active working set's node
    std::uint8_t bus = 0;
    std::uint8_t changeKind = 0;  // 0 data mask, 1 alarm mask pushed
    bool operator==(const VTActivePoolInfo&) const = default;
};

// The display's virtual terminal server: every pool by pool id (bus node
// handles 0..253, internal pools 3201..3206), the two message pumps, the back
// buffer and the locks its threads share. One instance lives for the whole
// program (TheVT); tests make their own.
//
// Lock order: sMsgBsy before sResBsy; sActPol alone. Look-ups take no lock:
// their callers hold sMsgBsy or sResBsy while they use what they found.
class VT final : public VTObjectServices {
public:
    static constexpr std::uint16_t kNoPool = 254;
    static constexpr std::uint32_t kPumpSmallMessages = 4096;
    static constexpr std::uint32_t kPumpLargeMessages = 128;

    VT();
    ~VT() override;
    VT(const VT&) = delete;
    VT& operator=(const VT&) = delete;

    // Run by the render thread before any other terminal thread.
    void Initialize();
    // Initialize in two halves: the settings first (all the bus nodes'
    // claims need), then the rest. The settings files a first start lacks
    // are written in between: the claims need only the values.
    void LoadSettings();
    void CreateMissingSettingsFiles();
    void InitializeAfterSettings();
    // 1 when every internal pool loaded.
    int LoadInternalPools();
    // After every terminal thread has ended.
    void Destroy();

    // One render pass (the render thread's loop body).
    void Render();
    // The 200 ms housekeeping tick.
    void Tick();

    // --- Health monitor (run by the tick) ---
    // Ticks from the first sight of a fatal error to the restart.
    static constexpr std::int32_t kRebootTicks = 300;
    // Two fatal errors at most this many seconds apart ask the file-system
    // service to recover at the next start.
    static constexpr std::int64_t kConsecutiveFatalSeconds = 300;
    // A task that failed an assertion brings the fatal error notice, is noted
    // in FatalErrorTime.sdm and restarts the display when the notice is
    // closed or kRebootTicks later; a warning flushes the event log once
    // when the settings ask. Returns the health status word.
    std::uint32_t UpdateHealthMonitor();
    // Notes now as the last fatal error's time; true when the one before
    // came at most kConsecutiveFatalSeconds earlier.
    bool RecordFatalErrorTime();
    std::int32_t GetRebootCountdown() const { return m_rebootCountdown; }

    // --- VTObjectServices ---
    void Invalidate(std::uint32_t flags) override;
    VTObjectPool* GetObjectPool(std::uint16_t poolId) override;
    void SendMessage(VTMessage& message) override;
    // Never over the bypass.
    void SendMessageOnCAN(VTMessage& message) override;
    std::uint32_t SendNack(std::uint32_t pgn, std::uint32_t nodeHandle) override;
    void ChangeActivePool(std::uint32_t reason, std::uint16_t poolId, std::uint16_t maskId) override;
    static constexpr std::uint32_t kReasonAuxScreen = 7;
    // The settings page's entry to the auxiliary assignment screen; the
    // screen itself tells when auxiliary control is not available here.
    bool IsAuxScreenAvailable() override { return !m_auxControls.IsEntryLocked(); }
    void ShowAuxScreen() override { ChangeActivePool(kReasonAuxScreen, VT_POOL_AUX_CONTROLS, VTAuxControls::kMainMask); }
    void EndOperatorInput(std::uint32_t flag) override;
    void MatchWorkingSetMembers() override;
    // The pool of a bus node belongs to its NAME: when the stack has given
    // the node's row (its handle) to another NAME, the pool goes, so that the
    // newcomer starts as a working set without one. Under sResBsy.
    void ForgetPoolsOfReplacedNodes();
    bool InvalidateUsersOf(const VTPoolObjRef& object) override;
    bool IsObjectShown(const VTPoolObjRef& object) override;
    bool IsObjectShownAfterChanges(const VTPoolObjRef& object) override;
    bool InvalidateItemsOf(const VTPoolObjRef& object) override;
    void InvalidateNewItemsOf(const VTPoolObjRef& object) override;
    bool InvalidateChildArea(const VTPoolObjRef& parent, const VTRect& relative) override;
    void HideKeyboard() override;
    bool IsKeyboardOpen() override { return VTKeyboardKX3::IsShown(); }
    bool IsKeyboardEditing(const VTPoolObjRef& object) override;
    void OpenKeyboard(const VTPoolObjRef& object) override;
    VTPoolObjRef GetFocusObject() override;
    void ReportKeyboardLayout(std::int32_t layout, std::int32_t shift) override;
    void ClosePad() override;
    bool IsNumberPadOpen() override { return VTNumberPad::IsOpen(); }
    void OpenNumberPad(const VTPoolObjRef& object) override;
    bool OnNumberPadKey(std::uint32_t code, std::uint8_t character) override;
    void ReleaseHeldButton() override;
    void RequestFocus(const VTPoolObjRef& object) override;
    void ReportNumberPadOpened(std::uint8_t decimals, bool decimalKey, bool signKey) override;
    void PlayEnterClick() override { m_userSettings.GetVolume().PlayEnterClick(); }
    bool LayoutShowsActiveMaskIn(std::uint32_t region) override;
    void AddAuxFunction(VTObject& function) override { m_auxControls.AddAuxFunction(function); }
    void AddAuxInput(VTObject& input) override { m_auxControls.AddAuxInput(input); }
    void UpdateAuxFunctionAtRuntime(VTObject& function) override { m_auxControls.UpdateAuxFunctionAtRuntime(function); }
    void UpdateAuxInputAtRuntime(VTObject& input) override { m_auxControls.UpdateAuxInputAtRuntime(input); }
    void OnAuxFunctionRemoved(std::uint32_t key) override { m_auxControls.OnAuxFunctionRemoved(key); }
    void OnAuxInputRemoved(std::uint32_t key) override { m_auxControls.OnAuxInputRemoved(key); }
    void GetAssignedObjects(std::uint32_t key, std::vector<VTPoolObjRef>& objects) override
    {
        m_auxControls.GetAssignedObjects(key, objects);
    }
    void GetAssignedWorkingSets(std::uint32_t key, std::vector<VTPoolObjRef>& objects) override
    {
        m_auxControls.GetAssignedWorkingSets(key, objects);
    }
    VTPoolObjRef GetDesignatorContainer() override { return m_auxControls.GetDesignatorContainer(); }
    VTPoolObjRef GetDesignatorText() override { return m_auxControls.GetDesignatorText(); }
    // The regions' auxiliary indicator while auxiliary control is enabled.
    std::uint16_t GetAuxStatusIcon() override;
    std::uint16_t GetActivePoolId() override { return m_activePoolId; }
    std::uint16_t GetActiveMaskId() override { return m_activeMaskId; }
    // VT Change Active Mask to a maker's node whose shown mask changed.
    void SendChangeActiveMask(std::uint16_t poolId) override;
    // The alarm mask manager's, for the working sets. A pool being deleted
    // gives up its alarm through AckActiveAlarmMask.
    void PushActiveAlarmMask(std::uint16_t poolId, std::uint16_t maskId) override;
    std::uint16_t AckActiveAlarmMask(std::uint16_t poolId) override;
    void RestoreReturnPool() override;
    void RememberReturnPool(std::uint16_t poolId) override;
    bool IsDimActive() override { return m_userSettings.GetBrightness().IsDimActive(); }
    void SetDimMode(bool on, bool immediate) override { m_userSettings.GetBrightness().SetDimMode(on, immediate); }
    bool IsBacklightForcedOff() override { return m_userSettings.GetBrightness().IsBacklightForcedOff(); }
    // The shortcut key regions, in region order.
    void GetShortcutRegions(std::vector<VTShortcutRegion>& regions) override;
    void ForceFocus(const VTPoolObjRef& object) override;
    void SetFocus(const VTPoolObjRef& object, bool byOperator) override
    {
        m_screenManager.SetFocus(object.GetPoolId(), object.GetObjectId(), byOperator);
    }
    void ReleaseFocusItem() override { m_screenManager.ReleaseFocusItem(); }
    void SendEscMessage() override { SendInputEsc(); }
    bool IsTouchMode() override { return m_screenManager.IsTouchMode(); }
    bool TakeKeyForDimMode(std::uint32_t code) override { return WakeFromDimOnInput(code) != 0; }
    VTDisplayable* GetDefaultSoftKeyMask() override { return m_userSettings.GetDefaultSoftKeyMask(); }
    VTRect GetFocusRect() override { return m_screenManager.GetFocusRect(); }
    bool AddDirtyRect(const VTRect& rect) override { return m_screenManager.AddDirtyRect(rect); }
    bool GetItemRect(const VTPoolObjRef& object, VTRect& rect) override
    {
        return m_screenManager.GetItemRect(object.GetPoolId(), object.GetObjectId(), rect);
    }
    bool IsNewestOpenGroup(const VTPoolObjRef& container) override;
    void OpenGroup(const VTPoolObjRef& container) override;
    void CloseGroupsFrom(const VTPoolObjRef& container) override;
    void PostButtonRegion(const BEMRegion& record) override;
    void ForgetButtonRegions() override;
    void GetPools(std::vector<VTObjectPool*>& pools) override;
    bool GetPoolNode(std::uint16_t poolId, VTPoolNode& node) override;
    std::uint32_t GetInternalNodeCount() override;
    void RenderMap(std::uint16_t mapId, VTGALWin32& surface) override;
    void GetRegions(std::vector<VTRegion*>& regions) override;
    // The working-set menu and the alarm layout of the side panels.
    bool IsMenuOpen() override { return VTProprietaryRegionsKX3::IsMenuOpen(); }
    bool IsMenuMode() override { return VTProprietaryRegionsKX3::IsMenuOpen(); }
    void CloseMenu() override { m_proprietaryRegions.CloseMenu(); }
    void ToggleMenu() override { m_proprietaryRegions.ToggleMenu(); }
    void OnHomeKey() override { m_proprietaryRegions.OnHomeKey(); }
    bool IsAlarmLayoutShown() override { return m_proprietaryRegions.IsAlarmLayoutShown(); }
    void ShowAlarmLayout() override { m_proprietaryRegions.ShowAlarmLayout(false); }
    void HideAlarmLayout() override { m_proprietaryRegions.HideAlarmLayout(); }
    bool IsLayoutManagerActive() override { return m_layoutManager.IsEnabled(); }
    void ShowSettingsMainPage() override { m_userSettings.ShowMainPage(); }
    void ToggleDayNight() override { m_userSettings.GetBrightness().ToggleDayNight(); }
    void PlayAlarmSignal(std::uint8_t signal) override { m_alarmMasks.PlayAcousticSignal(signal); }
    void PlayTone(std::uint16_t count, std::uint32_t frequency, std::uint16_t onTimeMs, std::uint16_t offTimeMs,
                  std::int32_t level, std::int32_t priority, std::uint32_t percent) override
    {
        m_userSettings.GetVolume().PlayTone(count, frequency, onTimeMs, offTimeMs, level, priority, percent);
    }
    std::uint8_t GetOwnSoundNode() override;
    void SendLanguageCommand() override;
    void BroadcastLanguage() override;
    void SendNetworkBrightnessRequest(bool ccd, std::int32_t requested, std::int32_t current) override;
    void EnableDayNightButton(bool enabled) override { m_proprietaryRegions.EnableDayNightButton(enabled); }
    void SetShownSettingsPool(std::uint16_t poolId) override { m_shownSettingsPool = poolId; }
    std::uint32_t GetUIMDevices(std::uint32_t* identities, std::uint32_t room, std::int32_t& inUse,
                                std::int32_t& lastKeys) override;
    void ChooseUIMDevice(std::uint32_t mode, std::uint32_t index) override;
    bool TakeUIMChooseRequest() override;
    bool TakeUIMLostNotice() override;
    std::uint32_t GetTerminalFunctionInstance(std::uint32_t bus) override;
    void SetTerminalFunctionInstance(std::uint32_t value, std::uint32_t bus) override;
    void RequestRestart() override;
    bool IsInAutomatedTestMode() override { return IsAutomatedTestMode(); }
    // The layout manager's home pages and assignments.
    void ShowNextHomePage() override;
    void OnClientObjectChanged(std::int32_t regionId) override { m_layoutManager.OnClientObjectChanged(regionId); }
    void OnKeyShortcutChanged(const VTPoolObjRef& key) override;
    void OnMaskSizeChanged(std::uint16_t poolId, std::uint16_t maskId) override;
    void SetPageIndicator(std::uint8_t position, std::uint8_t count) override
    {
        m_proprietaryRegions.SetPageIndicator(position, count);
    }
    bool HasAlarms() override { return !m_alarmMasks.GetAlarms().empty(); }
    void PaintItems(VTGALWin32& surface, VTScreenItemList& items) override { m_screenManager.PaintItemList(surface, items); }
    VTObjectPool* FindPoolByName(const std::string& name) override;
    std::uint16_t ResolveShownSettingsPool(std::uint16_t poolId) override;
    // The screen comes up (rendering switched on): the first home page.
    void OnRenderEnabled();

    // --- Registry ---
    VTObject* GetObject(std::uint16_t poolId, std::uint16_t objectId);
    VTDisplayable* FindPoolObject(const VTPoolObjRef& reference);
    VTObjectPool* GetActivePool();
    std::uint16_t GetWorkingSetMaster(std::uint16_t nodeIndex) const;
    // The server owns what it is given, except its own internal pools.
    void AddPool(VTObjectPool* pool);
    void RemovePool(std::uint16_t poolId);
    void RegisterWorkingSetMember(std::uint16_t nodeIndex, std::uint16_t masterPoolId);
    void RemoveWorkingSetMembers(std::uint16_t masterPoolId);
    std::size_t GetPoolCount() const { return m_pools.size(); }
    static bool IsApplicationPool(std::uint16_t poolId);
    static bool IsInternalPoolId(std::uint16_t poolId);

    int RefreshInternalPools();
    // Values above 30 are ignored; otherwise the chosen node announces its
    // NAME with the new instance. 1 in every case.
    int SetFunctionInstance(std::uint8_t value, bool implementNode = true);
    std::uint8_t GetFunctionInstance() const { return m_functionInstance; }

    // Flashing objects: true when the object exists.
    bool AddFlashingObject(std::uint16_t poolId, std::uint16_t objectId) override;
    bool RemoveFlashingObject(std::uint16_t poolId, std::uint16_t objectId) override;
    void ToggleFlashingObjects();
    static bool GetFlashPhase();
    bool IsFlashPhaseOn() override { return GetFlashPhase(); }
    void TraceMessage(const VTMessage& message) override;

    // --- Message handling ---
    // First stage (task VTMsgRes): every message of VTHandCon. Answers what
    // it can at once, forwards the rest to VTCon and holds back an
    // implement's messages while its pool is busy in the second stage.
    std::uint32_t HandleIncomingMessage(VTMessage& message);
    std::uint32_t DispatchIncomingMessage(VTMessage& message);
    std::uint32_t FinishIncomingMessage(VTMessage& message, std::uint32_t result);
    VTObjectPool* GetMessagePool(const VTMessage& message);
    std::uint32_t OnWorkingSetMaintenance(std::uint32_t source);
    // Second stage (task VTMsgHnd): every message of VTCon.
    std::uint32_t HandleMessage(VTMessage& message);
    VTObjectPool* PreprocessInputEvent(const VTMessage& message);
    std::uint32_t OnAuxiliaryMessage(const VTMessage& message);

    // --- Pool transfer, acceptance and removal (callers hold sResBsy) ---
    // Transfers since a pool's last End of Object Pool may hold this much;
    // what comes beyond is not parsed and End of Object Pool answers that
    // memory ran short.
    static constexpr std::size_t kMaxTransferBytes = 16u << 20;
    // Free memory a pool needs to be shown.
    static constexpr std::uint64_t kMinFreeMemory = 8u << 20;
    std::uint32_t OnObjectPoolTransfer(std::uint32_t source, const std::uint8_t* data, std::uint32_t length);
    // faultyObject, when given, gets the first object the pool's error list
    // names when the pool is refused (0xFFFF when none).
    std::uint32_t OnEndOfObjectPool(std::uint32_t source, std::uint16_t* faultyObject = nullptr);
    std::uint32_t OnDeleteObjectPool(std::uint32_t poolId, bool erase);
    std::uint32_t OnWorkingSetMaster(std::uint8_t source, std::uint8_t memberCount);
    void RejectPool(VTObjectPool& pool);
    void AfterObjectPoolLoad(VTObjectPool& pool);
    // Once a second from the tick: unloads the first pool whose working set
    // stopped its maintenance.
    void CheckMaintenanceTimeouts();
    std::uint32_t OnPowerStateChanged(std::uint8_t state, bool powerReset);
    void NotifyPowerState();
    std::uint32_t GetPowerState() const { return m_powerState; }
    // Stored versions: each answers its result word for the response maker
    // (Get Versions sends its own answer).
    static bool IsVersionLabelValid(const std::uint8_t* label, std::uint32_t length);
    std::uint32_t OnStoreVersion(const VTMessage& message);
    std::uint32_t OnLoadVersion(const VTMessage& message);
    std::uint32_t OnDeleteVersion(const VTMessage& message);
    std::uint32_t OnGetVersions(const VTMessage& message);
    // From the start and the tick: while its versions are kept on the card
    // and the card is in, the terminal is one of the card's users (its bit of
    // the external-media flag is set); with the card out, or at the end, not.
    void FollowVersionsCard();
    void ReleaseVersionsCard();
    // The display's own clients (node handles below 15) and the internal
    // pools (255 and up).
    static bool IsInternalSource(std::uint32_t source) { return source < 15 || source >= 255; }
    // Deferred copies one pool may hold; beyond them a message is dropped as
    // if lost on the bus.
    static constexpr std::size_t kMaxDeferredMessages = 4096;
    static constexpr std::size_t kMaxDeferredBytes = 16u << 20;

    // --- Active pool and status messages ---
    void UpdateActivePoolInfo();
    // 1 when stored; 0 when sActPol was not free at once.
    int SetActivePoolInfo(const VTActivePoolInfo& info);
    int GetActivePoolInfo(VTActivePoolInfo& info);
    // Every 100 ms by the status thread, periodic on every tenth call.
    void SendStatusMessage(bool periodic);
    void SendRegionStatusMessages();
    // Once a second after the status message.
    void SendSuppressAlarms();
    void StopStatusMessage();
    void ResumeStatusMessage();
    bool IsStatusMessageActive() const { return m_statusActive.load(); }
    void MarkProprietaryStatusChanged() { m_proprietaryStatusChanged = true; }
    void PublishActivePoolInfo() override;
    // Ends the operator input that is open: its working set is sent VT ESC,
    // then the keyboard, the number pad, an open drop-down list and a number
    // edited in place close; with includeRegions also the proprietary
    // regions' selection.
    void CloseActiveInput(bool includeRegions);
    // VT ESC for the object whose input is open (none: 0xFFFF, error bit 0)
    // to its pool, while a pool is shown.
    void SendInputEsc();

    // --- State ---
    std::uint16_t GetActivePoolId() const { return m_activePoolId; }
    std::uint16_t GetActiveMaskId() const { return m_activeMaskId; }
    std::uint16_t GetPreviousPoolId() const { return m_previousPoolId; }
    std::uint32_t GetTickCount() const { return m_tickCount; }
    std::uint32_t GetTickSeconds() const override { return m_tickCount / 5; }
    std::int16_t GetAlarmSuppression() const { return m_alarmSuppression.load(); }
    // Seconds of alarm suppression (-1 none). 0 while a suppression runs ends
    // it at the next second rather than at once. 0.
    std::uint32_t SetAlarmSuppression(std::int16_t seconds);
    std::uint32_t GetPendingInvalidation() const { return m_pendingInvalidation.load(); }
    // An outside keyboard's keys ask for the input focus to show; any thread
    // may ask, the next pass or second-stage step hands it over under the lock.
    void RequestInputFocus();
    bool IsFirstRenderDone() const { return m_firstRenderDone.load(); }
    // Test reports and the external module's pointer data are on only in
    // automated test mode (VTSetAutomatedTestMode).
    static bool IsAutomatedTestMode();
    // Before input acts (the second stage's screen manager): 1 when dim mode
    // swallows it: during a dim transition, or as the key or touch that
    // leaves dim mode. A key release never wakes.
    std::uint32_t WakeFromDimOnInput(std::uint32_t inputKind);
    bool IsDestroying() const { return m_destroying.load(); }
    std::uint8_t GetBusyFlags() const { return m_busyFlags.load(); }
    void SetUserActivityTime(std::uint32_t ms) { m_userActivityTime = ms; }
    const std::vector<std::unique_ptr<VTRegion>>& GetRegions() const { return m_regions; }

    VTConnection& GetConnection() { return m_con; }
    VTConnection& GetHandConnection() { return m_handCon; }
    VTGALWin32& GetSurface() { return m_surface; }
    VTScreenManager& GetScreenManager() { return m_screenManager; }
    VTAlarmMaskManager& GetAlarmMaskManager() { return m_alarmMasks; }
    VTPrintScreen& GetPrintScreen() { return m_printScreen; }
    VTUserSettingsKX3& GetUserSettings() { return m_userSettings; }
    VTLayoutManagerKX3& GetLayoutManager() { return m_layoutManager; }
    VTProprietaryRegionsKX3& GetProprietaryRegions() { return m_proprietaryRegions; }
    VTKeyboardKX3& GetKeyboard() { return m_keyboard; }
    VTNumberPad& GetNumberPad() { return m_numberPad; }
    VTAuxControls& GetAuxControls() { return m_auxControls; }
    // The auxiliary control's learn mode in the VT Status busy codes (0x40).
    void SetAuxControlLearnMode(bool on);
    // Rebuilds the designator pointers of the pool that show an auxiliary
    // object.
    void RefreshAuxDesignators(std::uint16_t poolId, std::uint16_t objectId);
    std::uint32_t CountWorkingSetPools() const;
    // Every 200 ms: the input units' maintenance, and every third time
    // whether this terminal may still do auxiliary control.
    void HandleAuxInputTimeOut();
    VTPowerManager& GetPowerManager() { return m_powerManager; }
    VTOBDNodeManager& GetOBDNodeManager() { return m_obdNodeManager; }

    // The render loop's wake-up; woken once more by the stop so that it
    // sees the running flag.
    void WakeRenderLoop() { m_dirty.Give(); }
    // Whether a redraw is requested and not yet taken by a pass (tests).
    bool IsRedrawSignalled();
    // True while a pass waits out its settle time (tests).
    bool IsSettling() const { return m_settling.load(); }

    BinarySemaphore& MessageLock() { return m_msgBusy; }
    BinarySemaphore& ResourceLock() { return m_resBusy; }

    // Follows the system manager's apps-data state with the terminal's
    // in-use flag. Only the tick thread runs it: at each tick, and as soon as
    // the flags change, so that an unload does not wait for the next tick.
    void UpdateAppsDataState();

private:
    void InitializeMembers();
    // Hands the redraw requests made since the last look to the screen
    // manager, leaving left pending. Requests come from any thread; the
    // screen manager has no lock of its own, so only holders of sMsgBsy
    // (the render pass, the second stage) take them.
    void TakeRedrawRequests(std::uint32_t left);
    void InitializeRegions();
    void InitializeResources();
    void InitializeActiveApplications();
    void InitializeWorkingSetMembers();
    // The advanced personality's tone at start-up and wake-up.
    static void PlayStartUpTone();
    void CheckScreenState();
    void RestartAfterFatalError();
    void RefreshActiveInternalPool();
    void ShareUserActivity();
    std::vector<VTInternalPool*> InternalPools();
    void Defer(VTObjectPool& pool, const VTMessage& message);
    VTObjectPool* CreatePool(std::uint32_t source);
    std::uint32_t OnSleepPending(bool powerReset);
    std::uint32_t OnSleep();
    std::uint32_t OnWakeUp();
    void NotifyAllPools(bool sleeping);
    std::uint32_t ReplayDeferred(const VTMessage& resume);
    std::uint32_t DispatchMessage(VTMessage& message, VTObjectPool*& pool, bool internal);

    // The registry changes under both the message and the resource lock and
    // is read under either; the auxiliary controls' sending task looks pools
    // up under neither (it holds its own lock, which the second stage takes
    // inside both). This lock, taken last and for the lookup or change alone,
    // keeps the maps whole for that task.
    mutable std::shared_mutex m_registryLock;
    std::map<std::uint16_t, VTObjectPool*> m_pools;
    std::map<std::uint16_t, std::uint16_t> m_members;
    std::map<std::uint32_t, VTPoolObjRef> m_flashing;
    // Bytes held in each pool's deferred queue (under sResBsy).
    std::map<std::uint16_t, std::size_t> m_deferredBytes;
    // Bytes transferred to each pool since its last End of Object Pool, and
    // the pools whose transfers went beyond kMaxTransferBytes (under sResBsy).
    std::map<std::uint16_t, std::size_t> m_transferBytes;
    std::set<std::uint16_t> m_transferTooLarge;
    // The NAME each bus node's pool was made for (under sResBsy).
    std::map<std::uint16_t, std::uint64_t> m_poolNames;
    bool m_implementWarningShown = false;
    VTActivePoolInfo m_activePoolInfo;
    // What the last VT Status Message told (the status thread's own).
    VTActivePoolInfo m_lastSentInfo{0xFFFF, 3, 0xFFFF, 255, 1, 0};
    // The regions' objects as the status thread last read them under the
    // message lock (the status thread's own).
    std::vector<VTPoolObjRef> m_lastShownInRegions;
    std::atomic<bool> m_statusActive{true};
    std::atomic<bool> m_statusChanged{false};
    std::atomic<bool> m_proprietaryStatusChanged{false};
    VTConnection m_con;
    VTConnection m_handCon;
    VTGALWin32 m_surface;
    VTUserSettingsKX3 m_userSettings;
    VTAuxControlLink m_auxLink;
    VTAuxControls m_auxControls;
    std::uint32_t m_auxAvailabilityTicks = 0;
    VTLayoutManagerKX3 m_layoutManager;
    // Of the user settings and auxiliary control pools, the one last shown
    // with a data mask.
    std::uint16_t m_shownSettingsPool = VT_POOL_USER_SETTINGS;
    VTProprietaryRegionsKX3 m_proprietaryRegions;
    VTKeyboardKX3 m_keyboard;
    VTNumberPad m_numberPad;
    VTScreenManager m_screenManager;
    VTAlarmMaskManager m_alarmMasks;
    VTPrintScreen m_printScreen;
    VTPowerManager m_powerManager;
    VTOBDNodeManager m_obdNodeManager{*this};

    BinarySemaphore m_dirty{true, nullptr};
    BinarySemaphore m_msgBusy{true, nullptr};
    BinarySemaphore m_resBusy{true, nullptr};
    BinarySemaphore m_actPol{true, nullptr};

    // Input and print-screen threads read it without a lock to name the
    // source of the events they post.
    std::atomic<std::uint16_t> m_activePoolId = 0xFFFF;
    std::uint16_t m_activeMaskId = 0xFFFF;
    std::uint16_t m_previousPoolId = 0xFFFF;
    std::uint32_t m_tickCount = 0;
    std::int32_t m_rebootCountdown = kRebootTicks;
    bool m_warningFlushed = false;
    std::uint32_t m_wakeTime = 0;
    std::uint32_t m_userActivityTime = 0;
    std::uint32_t m_sharedUserActivityTime = 0;
    std::uint32_t m_keyCount = 0;
    std::atomic<std::uint32_t> m_pendingInvalidation{0};
    std::atomic<bool> m_focusRequested{false};
    std::atomic<bool> m_destroying{false};
    std::atomic<bool> m_firstRenderDone{false};
    std::atomic<bool> m_firstHomePageDue{false};
    std::atomic<bool> m_settling{false};
    std::atomic<std::int16_t> m_alarmSuppression{-1};
    std::uint32_t m_powerState = 0;
    std::uint32_t m_appsDataState;
    std::vector<std::unique_ptr<VTRegion>> m_regions;
    std::atomic<std::uint8_t> m_busyFlags{0};
    std::uint8_t m_functionInstance = 0;
    // Followed from the tick's thread and the message handler's.
    std::atomic<bool> m_usingCard{false};
    // Whether a version operation may use its storage now.
    bool VersionStorageAllowed();
};

// The program's terminal.
VT& TheVT();

// --- Start, stop and the threads (task table group 0) ---

// Starts the render thread, which initialises the terminal and starts the
// others.
void VTStart();
// Ends every terminal thread, then destroys the terminal; returns once the
// running-thread mask is 0.
void VTStop();
void VTSetRenderEnabled(const std::uint8_t* flag);
void VTSetRenderEnabled(bool on);
bool VTIsRenderEnabled();
// Sets COMP_VT running unless the program quits.
void VTReportRunning();
// The status component's running flag, as the power manager gives and takes
// it; not raised again once the program quits.
void VTSetStatusRunning(bool running);
bool VTIsRunning();
// The loop of task VTStatus, stepped by the time base: every 100 ms the VT
// status message, every second the periodic one and the alarm suppression
// broadcast, until running reads false. The steps fall due 250 ms after the
// start and every 100 ms after that.
void VTMainStatusMessagePump(const std::atomic<bool>& running);
// Sleeps until ms of the time base have passed since start; true then, false
// as soon as running reads false (VTStop wakes every such sleeper). onChange,
// when given, runs on each change of the component flags meanwhile; the sleep
// also ends (true) as soon as wakeWhen, when given, holds after one.
bool VTSleepWhileRunning(const std::atomic<bool>& running, std::uint32_t ms, std::uint32_t start,
                         const std::function<void()>& onChange = {}, const std::function<bool()>& wakeWhen = {});
std::uint32_t VTGetRunningThreadMask();

// Running-thread mask bits.
enum : std::uint32_t {
    VT_THREAD_RENDER = 0x01,
    VT_THREAD_BUTTON_EVENTS = 0x04,
    VT_THREAD_TICKS = 0x08,
    VT_THREAD_MESSAGE_HANDLER = 0x10,
    VT_THREAD_INPUT = 0x20,
    VT_THREAD_STATUS = 0x40,
    VT_THREAD_MESSAGE_RESPONDER = 0x80,
};

// The back buffer's lock as the screen snapshot and the debug dump take it.
void VTGraphicsLock(bool lock);
