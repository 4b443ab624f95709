#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "MessageLibrary/VTRect.hpp"
#include "VTCommon/BEMRegion.hpp"
#include "VTCommon/VTPoolObjRef.hpp"

class VTDisplayable;
class VTObject;
class VTGALWin32;
class VTMessage;
class VTObjectPool;
class VTRegion;
class VTScreenItemList;

// A shortcut key region as the masks see it: its id, what it shows and where.
struct VTShortcutRegion {
    std::uint32_t id = 0;
    VTPoolObjRef shown;
    VTRect rect;
};

// Where a working set's node sits: what orders the working-set menu.
struct VTPoolNode {
    std::uint32_t bus = 0;
    std::uint8_t name[8] = {};  // least significant byte first
    std::uint8_t address = 0xFE;
};

// What the objects need of the terminal around them: the server, its screen
// manager and its internal pools. The server implements it and installs
// itself; without one installed every call is skipped, so objects and pools
// can be exercised on their own.
class VTObjectServices {
public:
    virtual ~VTObjectServices() = default;

    // The server's redraw request: ORs the flags into the pending ones and
    // wakes the render loop.
    virtual void Invalidate(std::uint32_t flags) = 0;
    // The pool registered under that id (a node handle or an internal pool
    // id), also found through the master of a member node; null when none.
    virtual VTObjectPool* GetObjectPool(std::uint16_t poolId) = 0;
    // Sends a VT-to-ECU message to the node its destination names.
    virtual void SendMessage(VTMessage& message) = 0;
    // ISO 11783 negative acknowledgement of that PGN to the node's address on
    // its bus.
    virtual std::uint32_t SendNack(std::uint32_t pgn, std::uint32_t nodeHandle) = 0;
    virtual void ChangeActivePool(std::uint32_t reason, std::uint16_t poolId, std::uint16_t maskId) = 0;
    virtual void EndOperatorInput(std::uint32_t flag) = 0;
    // Maps every node whose NAME is a member NAME of some pool to that pool.
    virtual void MatchWorkingSetMembers() = 0;

    // Screen manager. Each answers whether something on screen was affected;
    // the object then makes the redraw request.
    // Marks the items of every drawn object that uses this object.
    virtual bool InvalidateUsersOf(const VTPoolObjRef& object) = 0;
    // Whether the object belongs to what is shown (a new render pass).
    virtual bool IsObjectShown(const VTPoolObjRef& object) = 0;
    // The same, once the screen is laid out for every change asked so far:
    // a working set selects an object of the mask it has just made active.
    virtual bool IsObjectShownAfterChanges(const VTPoolObjRef& object) { return IsObjectShown(object); }
    // Marks the areas of the object's current screen items.
    virtual bool InvalidateItemsOf(const VTPoolObjRef& object) = 0;
    // Marks the areas of the object's screen items as the next pass lays
    // them out: where an object that grew reaches past its old items.
    virtual void InvalidateNewItemsOf(const VTPoolObjRef& object) = 0;
    // Marks the rectangle, relative to the parent's screen items, when shown.
    virtual bool InvalidateChildArea(const VTPoolObjRef& parent, const VTRect& relative) = 0;

    // Internal pools and the layout manager.
    virtual void HideKeyboard() = 0;
    virtual void ClosePad() = 0;
    virtual void PlayEnterClick() = 0;
    // True when the shown pool is the layout manager and it shows the
    // server's shown mask in that region.
    virtual bool LayoutShowsActiveMaskIn(std::uint32_t region) = 0;

    // What the masks and the working set ask of the parties around them. A
    // party that does not exist yet answers "nothing there" and does nothing.

    // The shown pool and the mask it shows; 0xFFFF when none.
    virtual std::uint16_t GetActivePoolId() { return 0xFFFF; }
    virtual std::uint16_t GetActiveMaskId() { return 0xFFFF; }
    // Publishes the shown pool, its masks and activity, and refreshes the
    // screen state that depends on them.
    virtual void PublishActivePoolInfo() {}
    // VT Change Active Mask to the working set of a proprietary node pool.
    virtual void SendChangeActiveMask(std::uint16_t /*poolId*/) {}
    // Ends open operator input without telling the working set.
    virtual void CloseOperatorInput() {}
    // The language check and the languages of a parsed working set (the
    // user settings pool); two letters, any case.
    virtual bool IsLanguageKnown(const char code[2]);
    virtual void SetWorkingSetLanguages(const VTObjectPool& /*pool*/, const std::uint8_t* /*codes*/,
                                        std::uint32_t /*count*/, bool /*busPool*/)
    {
    }

    // Alarm mask manager.
    virtual void PushActiveAlarmMask(std::uint16_t /*poolId*/, std::uint16_t /*maskId*/) {}
    // The mask acknowledged, or 0xFFFF when the pool had none active.
    virtual std::uint16_t AckActiveAlarmMask(std::uint16_t /*poolId*/) { return 0xFFFF; }
    virtual void RestoreReturnPool() {}
    virtual void RememberReturnPool(std::uint16_t /*poolId*/) {}
    // Whole seconds since the terminal started: when an alarm became active.
    virtual std::uint32_t GetTickSeconds() const { return 0; }
    // The side panels' layout while an alarm is shown, and back.
    virtual void ShowAlarmLayout() {}
    virtual void HideAlarmLayout() {}
    // Dim mode of the display; an alarm leaves it at once (immediate).
    virtual bool IsDimActive() { return false; }
    virtual void SetDimMode(bool /*on*/, bool /*immediate*/) {}

    // Button events and the screen manager's focus and open groups.
    virtual void ReleaseHeldButton() {}
    virtual void ReleaseFocusItem() {}
    // VT ESC to the shown pool's working set for the object whose input the
    // operator abandons (no object, error 1, when none is open).
    virtual void SendEscMessage() {}
    // Keys and touches do nothing while the backlight is forced off.
    virtual bool IsBacklightForcedOff() { return false; }
    // Whether dim mode swallows this key or touch (a touch as code 0): during
    // a dim transition, or as the input that ends dim mode.
    virtual bool TakeKeyForDimMode(std::uint32_t /*code*/) { return false; }
    // The home and menu keys of the proprietary regions.
    virtual void OnHomeKey() {}
    virtual void ToggleMenu() {}
    // A typed character for the shown on-screen keyboard; a key and its
    // character for the open number pad, true when the pad took them.
    virtual void TypeOnKeyboard(std::uint8_t /*character*/) {}
    virtual bool OnNumberPadKey(std::uint32_t /*code*/, std::uint8_t /*character*/) { return false; }
    virtual void ForceFocus(const VTPoolObjRef& /*object*/) {}
    // The focus moves to the object as the screen's own focus rule allows,
    // as the operator's doing when byOperator.
    virtual void SetFocus(const VTPoolObjRef& /*object*/, bool /*byOperator*/) {}
    // The object of the focused screen item; none when nothing has the focus.
    virtual VTPoolObjRef GetFocusObject() { return VTPoolObjRef(); }
    // The focus goes to that object at the next pass, once it is on screen.
    virtual void RequestFocus(const VTPoolObjRef& /*object*/) {}
    // The screen rectangle of the focused item; empty when none.
    virtual VTRect GetFocusRect() { return VTRect(); }
    virtual bool IsNewestOpenGroup(const VTPoolObjRef& /*container*/) { return false; }
    virtual void OpenGroup(const VTPoolObjRef& /*container*/) {}
    // Closes the open groups above and including this one.
    virtual void CloseGroupsFrom(const VTPoolObjRef& /*container*/) {}
    virtual void GetShortcutRegions(std::vector<VTShortcutRegion>& regions) { regions.clear(); }
    // Screen manager: adds a screen area to repaint in the next pass (false
    // when already covered); the rectangle of the object's first screen item
    // (false when it is not on the screen).
    virtual bool AddDirtyRect(const VTRect& /*rect*/) { return false; }
    virtual bool GetItemRect(const VTPoolObjRef& /*object*/, VTRect& /*rect*/) { return false; }

    // Screen regions. The layout manager hears of a working set's new client
    // object in a region; while the proprietary regions show their alarm
    // layout, region changes ask for no redraw.
    virtual void OnClientObjectChanged(std::int32_t /*regionId*/) {}
    virtual bool IsAlarmLayoutShown() { return false; }

    // Proprietary regions and the layout manager.
    virtual bool IsMenuMode() { return false; }
    virtual void CloseMenu() {}
    // The terminal's screen regions, in creation order; the server owns them.
    virtual void GetRegions(std::vector<VTRegion*>& regions) { regions.clear(); }
    // A VT-to-ECU message on the bus, never over the bypass; the active
    // pool's node when it names none.
    virtual void SendMessageOnCAN(VTMessage& message) { SendMessage(message); }
    // The home key: the layout manager's next home page while it is enabled
    // (IsLayoutManagerActive), else the user settings pool's main page.
    virtual void ShowNextHomePage() {}
    virtual void ShowSettingsMainPage() {}
    // Brightness: the day/night button.
    virtual void ToggleDayNight() {}
    // The icon the auxiliary controls show in the status corner; 0xFFFF for
    // none.
    virtual std::uint16_t GetAuxStatusIcon() { return 0xFFFF; }
    virtual bool IsInAutomatedTestMode() { return false; }
    // The home page indicator of the side panels: position among count, 0 for
    // none.
    virtual void SetPageIndicator(std::uint8_t /*position*/, std::uint8_t /*count*/) {}
    // The name a pool's versions are kept under: its id for the terminal's
    // own pools, else its bus and NAME. The first pool of that name; null
    // when none.
    virtual std::string GetPoolName(const VTObjectPool& pool);
    virtual VTObjectPool* FindPoolByName(const std::string& /*name*/) { return nullptr; }
    // Whether the alarm mask manager holds any alarm.
    virtual bool HasAlarms() { return false; }
    // Paints a list of screen items onto a surface of its own, as a render
    // pass paints the screen's.
    virtual void PaintItems(VTGALWin32& /*surface*/, VTScreenItemList& /*items*/) {}
    // A key of that pool joined or left the key panes.
    virtual void OnKeyShortcutChanged(const VTPoolObjRef& /*key*/) {}
    virtual void OnWorkingSetSelected(std::uint16_t /*poolId*/) {}
    // For the user settings and auxiliary control pools: the one of the two
    // last shown with a data mask; other ids as they are.
    virtual std::uint16_t ResolveShownSettingsPool(std::uint16_t poolId) { return poolId; }
    virtual bool IsLayoutManagerActive() { return false; }
    virtual void RefreshLayout() {}
    virtual void OnMaskSizeChanged(std::uint16_t /*poolId*/, std::uint16_t /*maskId*/) {}

    // The set of objects redrawn at each flash phase; false when the object
    // does not exist.
    virtual bool AddFlashingObject(std::uint16_t /*poolId*/, std::uint16_t /*objectId*/) { return false; }
    virtual bool RemoveFlashingObject(std::uint16_t /*poolId*/, std::uint16_t /*objectId*/) { return false; }
    // The style bits fonts may use ("FontStyleMask" of the terminal's data).
    virtual std::uint8_t GetFontStyleMask() { return 0x7F; }
    virtual bool IsKeyboardOpen() { return false; }
    // The terminal's "DecimalFormat": 0 decimal comma, 1 decimal point.
    virtual std::int32_t GetDecimalFormat();
    // The phase of flashing objects: alternates while the terminal runs.
    virtual bool IsFlashPhaseOn() { return false; }
    // The object the on-screen keyboard edits, if any.
    virtual bool IsKeyboardEditing(const VTPoolObjRef& /*object*/) { return false; }
    // Opens the on-screen keyboard on that input string; it calls the object
    // again when the operator confirms.
    virtual void OpenKeyboard(const VTPoolObjRef& /*object*/) {}
    virtual bool IsNumberPadOpen() { return false; }
    // Opens the number pad on that input number; it calls the object again
    // when the operator confirms.
    virtual void OpenNumberPad(const VTPoolObjRef& /*object*/) {}
    // Whether a number is edited in place, for the terminal's own question
    // whether text or number input is open.
    virtual void SetNumberEditActive(bool /*active*/) {}
    // The operator's last action was a touch, not a key.
    virtual bool IsTouchMode() { return false; }
    // The working-set menu of the proprietary regions.
    virtual bool IsMenuOpen() { return false; }
    // The message trace of the terminal's debug output.
    virtual void TraceMessage(const VTMessage& /*message*/) {}
    // The sound manager: tones and volume of a node's sounds.
    virtual void PlayToneForNode(std::uint8_t activations, std::uint16_t frequency, std::uint16_t onTime,
                                 std::uint16_t offTime, std::uint8_t node);
    virtual void SetNodeVolume(std::uint8_t volume, std::uint8_t node);

    // The screen manager's records for the button event manager: the focused
    // item in every pass and, after each new layout, what can be pressed.
    virtual void PostButtonRegion(const BEMRegion& /*record*/) {}
    // Empties what the button event manager can press until the next layout
    // is announced: the keyboard and the number pad cover the screen at
    // once, and the manager would otherwise take a touch on them for the
    // working set's button or soft key beneath until the next pass.
    virtual void ForgetButtonRegions() {}
    // The user settings pool's soft keys for a full-size mask without any;
    // null while no such pool provides them.
    virtual VTDisplayable* GetDefaultSoftKeyMask() { return nullptr; }
    // Every registered pool, in no particular order (the working-set menu).
    virtual void GetPools(std::vector<VTObjectPool*>& pools) { pools.clear(); }
    // The auxiliary control: type 2 functions and inputs as pools parse,
    // re-send and destroy them (removals by key), and what designator
    // pointers show (objects that may lie in any pool).
    virtual void AddAuxFunction(VTObject& /*function*/) {}
    virtual void AddAuxInput(VTObject& /*input*/) {}
    virtual void UpdateAuxFunctionAtRuntime(VTObject& /*function*/) {}
    virtual void UpdateAuxInputAtRuntime(VTObject& /*input*/) {}
    virtual void OnAuxFunctionRemoved(std::uint32_t /*key*/) {}
    virtual void OnAuxInputRemoved(std::uint32_t /*key*/) {}
    virtual void GetAssignedObjects(std::uint32_t /*key*/, std::vector<VTPoolObjRef>& objects) { objects.clear(); }
    virtual void GetAssignedWorkingSets(std::uint32_t /*key*/, std::vector<VTPoolObjRef>& objects)
    {
        objects.clear();
    }
    virtual VTPoolObjRef GetDesignatorContainer() { return VTPoolObjRef(); }
    virtual VTPoolObjRef GetDesignatorText() { return VTPoolObjRef(); }

    // The node of a pool of the node table; false when it has none.
    virtual bool GetPoolNode(std::uint16_t /*poolId*/, VTPoolNode& /*node*/) { return false; }
    // The display's own nodes head the node table.
    virtual std::uint32_t GetInternalNodeCount() { return 0; }
    // Test reports of the number pad's opening (its decimals and whether the
    // decimal and sign keys are enabled) and of the keyboard's layout and
    // shift; sent only in automated test mode.
    virtual void ReportNumberPadOpened(std::uint8_t /*decimals*/, bool /*decimalKey*/, bool /*signKey*/) {}
    virtual void ReportKeyboardLayout(std::int32_t /*layout*/, std::int32_t /*shift*/) {}
    // The tone pattern of an alarm mask's acoustic signal.
    virtual void PlayAlarmSignal(std::uint8_t /*signal*/) {}
    // A tone sequence at one of the sound manager's levels (1 soft, 2
    // medium, 3 loud; any other: percent of the user level), through the
    // user settings pool's volume controller.
    virtual void PlayTone(std::uint16_t /*count*/, std::uint32_t /*frequency*/, std::uint16_t /*onTimeMs*/,
                          std::uint16_t /*offTimeMs*/, std::int32_t /*level*/, std::int32_t /*priority*/,
                          std::uint32_t /*percent*/)
    {
    }
    // The node the terminal's own sounds play on.
    virtual std::uint8_t GetOwnSoundNode() { return 0; }
    // The ISO 11783 Language command on the buses; with BroadcastLanguage
    // also a refresh of every internal pool.
    virtual void SendLanguageCommand() {}
    virtual void BroadcastLanguage() {}
    // The operator's brightness request while the display follows the cab:
    // to the CCD dimmer as the change from the current level, or to another
    // node as an ISO 11783 light command.
    virtual void SendNetworkBrightnessRequest(bool /*ccd*/, std::int32_t /*requested*/, std::int32_t /*current*/) {}
    // The day/night button of the side panels.
    virtual void EnableDayNightButton(bool /*enabled*/) {}
    // The user settings or auxiliary control pool was shown with a data mask.
    virtual void SetShownSettingsPool(std::uint16_t /*poolId*/) {}

    // What the settings pages ask of the server. The keypads (UIM devices)
    // heard on the buses, at most room of them: their NAMEs' identity
    // numbers, and the index of the one in use and of the one whose keys
    // came last (-1 for none).
    virtual std::uint32_t GetUIMDevices(std::uint32_t* /*identities*/, std::uint32_t /*room*/, std::int32_t& inUse,
                                        std::int32_t& lastKeys)
    {
        inUse = lastKeys = -1;
        return 0;
    }
    // 0 the automatic choice, 1 no keypad, 2 the listed device of that index.
    virtual void ChooseUIMDevice(std::uint32_t /*mode*/, std::uint32_t /*index*/) {}
    // The keypads' one-shot events, each cleared when read: several present
    // and none chosen; the chosen one silent.
    virtual bool TakeUIMChooseRequest() { return false; }
    virtual bool TakeUIMLostNotice() { return false; }
    // The function instance in the terminal's own NAME on that bus, and a new
    // one (up to 30), kept in the network settings; the terminal then claims
    // its address again.
    virtual std::uint32_t GetTerminalFunctionInstance(std::uint32_t /*bus*/) { return 0; }
    virtual void SetTerminalFunctionInstance(std::uint32_t /*value*/, std::uint32_t /*bus*/) {}
    // The auxiliary controls' assignment screen, and showing it.
    virtual bool IsAuxScreenAvailable() { return false; }
    virtual void ShowAuxScreen() {}
    // The display restarts (the system manager's reboot).
    virtual void RequestRestart() {}
    // The map engine draws the map of that id into a picture's surface;
    // nothing while there is no map engine or no such map.
    virtual void RenderMap(std::uint16_t /*mapId*/, VTGALWin32& /*surface*/) {}
};

// Null uninstalls.
void VTSetObjectServices(VTObjectServices* services);
VTObjectServices* VTGetObjectServices();

// The terminal-wide operator input records the objects consult: the pressed
// button or key with its activation state, and the input list whose
// drop-down is open. Empty (null references) until a button is pressed or a
// list opened.
VTPoolObjRef& VTPressedButtonRecord();
std::uint32_t& VTPressedButtonState();
VTPoolObjRef& VTOpenDropDownRecord();
inline bool VTIsDropDownOpen() { return !VTOpenDropDownRecord().IsNull(); }
// The number being edited in place; empty while none is.
VTPoolObjRef& VTNumberEditRecord();
// At most one operator input runs in the whole terminal: an open drop-down,
// a number edited in place, the number pad, the on-screen keyboard or the
// working-set menu.
bool VTIsOperatorInputActive();
