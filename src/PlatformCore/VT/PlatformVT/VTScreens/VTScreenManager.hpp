#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "MessageLibrary/VTRect.hpp"
#include "VTCommon/VTPoolObjRef.hpp"
#include "VTObjects/VTScreenItem.hpp"
#include "VTObjects/VTShortCutSet.hpp"

class VTContainer;
class VTDataMask;
class VTGALWin32;
class VTMessage;
class VTObjectPool;
class VTParent;

// Decides what the terminal shows and paints it into the back buffer: each
// pass lays the shown mask, its soft keys, the internal pools and the
// working-set menu out into screen items when something changed the set of
// shown objects, repaints only the dirty rectangles (the whole screen when
// asked or when the pieces grow too many), draws the focus frame, shortcut
// letters and hint label and copies what changed to the window.
//
// The server, its pools and the parties around it are reached through the
// installed object services. No lock of its own: every caller holds the
// terminal's message lock (the render pass, the second stage, the tick).
class VTScreenManager {
public:
    static constexpr std::int32_t kScreenWidth = 800;
    static constexpr std::int32_t kScreenHeight = 480;
    static constexpr std::uint32_t kMainCapacity = VTScreenItemList::kDefaultCapacity;
    // More pieces than this in a partial repaint cost more than one full one.
    static constexpr std::uint32_t kDirtyItemCapacity = 100;
    // The hint label shows while the hint counter is in [kHintFirst, kHintLast].
    static constexpr std::int32_t kHintFirst = 2;
    static constexpr std::int32_t kHintLast = 9;
    // The working-set menu's cells and how many it shows.
    static constexpr std::int32_t kMenuCellWidth = 160;
    static constexpr std::int32_t kMenuCellHeight = 80;
    static constexpr std::int32_t kMenuColumnCells = 5;
    static constexpr std::size_t kMenuMaxWorkingSets = 25;

    VTScreenManager();
    virtual ~VTScreenManager();
    VTScreenManager(const VTScreenManager&) = delete;
    VTScreenManager& operator=(const VTScreenManager&) = delete;

    // --- Called by the terminal ---
    void RenderPass(VTGALWin32& surface);
    // Lays out anew and repaints and copies the whole screen next pass.
    void RequestFullRedraw();
    // The terminal's redraw flags, the first set one applying: 0x40 a full
    // redraw, 4 a new layout and drop-down refresh, 8 a drop-down refresh.
    void OnInvalidate(std::uint32_t flags);
    // Once the terminal's resources exist; nothing turns it off.
    void EnableFocusFrame() { m_focusFrameEnabled = true; }
    // A terminal set up again starts with no input focus: the one it had
    // named objects of pools that are gone.
    void ForgetFocus()
    {
        m_focusReference = VTPoolObjRef();
        m_focusIndex = -1;
        m_dropDownFocusIndex = -1;
        m_focusRect = VTRect();
        m_chosenReference = VTPoolObjRef();
        m_chosenRect = VTRect();
        m_chosenByTouch = false;
        m_previousFocusRect = VTRect();
        m_pendingFocus = VTPoolObjRef();
    }
    // One 200 ms housekeeping tick; the new hint counter.
    std::int32_t HintTick() { return ++m_hintCounter; }

    // --- Layout and painting ---
    void BuildScreenItems();
    void PaintItemList(VTGALWin32& surface, const VTScreenItemList& list);

    // --- Redraw requests by objects and pools ---
    // False when the area was already covered or a full redraw is pending.
    bool AddDirtyRect(const VTRect& rect);
    bool InvalidateObject(std::uint16_t poolId, std::uint16_t objectId);
    // The area is relative to the object; clipped to each of its items.
    bool InvalidateObjectArea(std::uint16_t poolId, std::uint16_t objectId, const VTRect& area);
    // Every item whose object uses that object of the same pool.
    bool InvalidateDependants(std::uint16_t poolId, std::uint16_t objectId);
    bool QueueObjectRedraw(std::uint16_t poolId, std::uint16_t objectId);

    // --- Focus ---
    // At once, or at the end of the next layout when one is pending.
    void RequestFocus(std::uint16_t poolId, std::uint16_t objectId);
    bool SetFocus(std::uint16_t poolId, std::uint16_t objectId, bool byOperator);
    bool SelectItem(std::int32_t index, bool byOperator);
    bool SelectItemByRect(const VTRect& rect, bool byOperator);
    bool ForceFocus(std::uint16_t poolId, std::uint16_t objectId);
    // Null when nothing can take the focus.
    VTScreenItem* GetFocusItem();
    const VTRect& GetFocusRect() const { return m_focusRect; }
    const VTPoolObjRef& GetFocusReference() const { return m_focusReference; }

    // --- Queries ---
    bool GetItemRect(std::uint16_t poolId, std::uint16_t objectId, VTRect& rect) const;
    // Lays out first when a layout is pending.
    bool IsObjectShown(std::uint16_t poolId, std::uint16_t objectId);
    VTScreenItemList& GetItems() { return m_main; }
    VTScreenItemList& GetDropDownItemList();
    void SetDropDownFocusIndex(std::int32_t index) { m_dropDownFocusIndex = index; }
    const std::vector<VTRect>& GetDirtyRects() const { return m_dirtyRects; }
    const VTRect& GetHintRect() const { return m_hintRect; }
    const VTShortCutSet& GetShortCutSet() const { return m_shortcuts; }
    bool IsLayoutPending() const { return m_layoutPending; }
    bool IsFullRedrawPending() const { return m_fullRedraw; }
    bool IsTouchMode() const { return m_touchMode; }
    bool WasCharacterKey() const { return m_typedCharacter; }
    std::uint32_t GetPassCount() const { return m_passes.load(); }

    // --- Pop-up containers ---
    void PushPopupContainer(std::uint16_t poolId, std::uint16_t objectId);
    // Closes from the top down to and including that one.
    void ClosePopupContainersTo(std::uint16_t poolId, std::uint16_t objectId);
    void CloseAllPopupContainers();
    // Null when none is open; closes them all when the top one is gone from
    // a pool that still exists.
    VTContainer* GetTopPopupContainer();
    bool IsTopPopupContainer(const VTPoolObjRef& container) const;

    // --- Operator input (the second stage's key and touch messages) ---
    // Key codes of the key press message and the Enter state.
    static constexpr std::uint32_t kKeyNone = 0;
    static constexpr std::uint32_t kKeyPrevious = 1;
    static constexpr std::uint32_t kKeyNext = 2;
    static constexpr std::uint32_t kKeyEscape = 3;
    static constexpr std::uint32_t kKeyEnterPressed = 4;
    static constexpr std::uint32_t kKeyHome = 5;
    static constexpr std::uint32_t kKeyEnterReleased = 6;
    static constexpr std::uint32_t kKeyShortcutA = 7;
    static constexpr std::uint32_t kKeyShortcutJ = 16;
    static constexpr std::uint32_t kKeyMenu = 45;
    static constexpr std::uint32_t kKeyPrintScreen = 46;
    static constexpr std::int32_t kTouchPressed = 1;
    static constexpr std::int32_t kTouchReleased = -1;

    // State kTouchPressed is a press, anything else a release.
    void OnTouch(std::int32_t x, std::int32_t y, std::int32_t state);
    void OnKey(const VTMessage& key);
    void FocusNext();
    void FocusPrevious();
    void PressFocusItem();
    // Activates what the Enter state says was pressed: the pressed button,
    // the focused item, the home or the menu key.
    void ReleaseFocusItem();
    void OnEscape();
    // 0 idle, 4 pressed on the focused item, 5 home or 45 menu pressed, 6
    // after a release was handled.
    std::int32_t GetEnterState() const { return m_enterState; }
    bool IsDropDownOpen() const;
    bool IsEditOpen() const;
    bool IsInputObjectSelected() const { return false; }
    // Drops a key or touch taken but not yet acted on: a release that
    // follows activates nothing.
    void ClearPendingInput() { m_enterState = 0; }
    std::uint32_t GetKeyEvents() const { return m_keyEvents.load(); }

private:
    // Whether a listed rectangle other than index and skipped covers index's.
    bool CoveredByAnother(std::size_t index, std::size_t skipped) const;
    void RenderActiveMask(bool popupsOpen);
    bool HasInputItem() const;
    void RenderDefaultSoftKeys(const VTDataMask& mask, bool popupsOpen);
    void RenderInternalPool(std::uint16_t poolId, const VTRect& clip, bool buildShortcuts);
    void AppendDimming(bool keepEarlierInput);
    void AddWorkingSetMenu(bool popupsOpen);
    void AddStepButtons();
    // Sizes a step button to side x side and centres its face in it.
    static void MakeSquare(VTParent& button, std::int32_t side);
    void NotifyMaskChange(VTObjectPool& pool, VTDataMask* mask);
    // Moves the open drop-down by step rows (0 redraws it in place).
    void StepDropDown(std::int32_t step);
    void HideHint();
    // The touch's part while a number is edited in place: the step buttons.
    void OnEditTouch(std::int32_t x, std::int32_t y, bool press);
    // GetFocusItem's search, from the last chosen focus.
    VTScreenItem* FindFocusItem();
    // Sets the flag for its life: a choice of focus made meanwhile is a key's.
    class KeyHandling {
    public:
        explicit KeyHandling(bool& flag) : m_flag(flag), m_was(flag) { m_flag = true; }
        ~KeyHandling() { m_flag = m_was; }
        KeyHandling(const KeyHandling&) = delete;
        KeyHandling& operator=(const KeyHandling&) = delete;

    private:
        bool& m_flag;
        bool m_was;
    };
    // A release on the open drop-down: a row or a page button; false when
    // the touch is left to the ordinary release.
    bool OnDropDownRelease(const VTScreenItem& item);
    bool BuildDirtyItems();
    void DrawFocusFrame(VTGALWin32& surface);
    void DrawHint(VTGALWin32& surface, const VTScreenItem* focus);
    void CopyToScreen(const VTGALWin32& surface, bool fps);
    void AnnounceItems();
    bool MakeButtonRecord(std::uint32_t command, const VTScreenItem& item, struct BEMRegion& record) const;
    void ReportPopup(const VTPoolObjRef& container, std::uint8_t value);
    // Calls visit with each main-list item of the object; whether there was one.
    template <typename Visit> bool ForEachItemOf(std::uint16_t poolId, std::uint16_t objectId, Visit visit);

    VTScreenItemList m_main{kMainCapacity};
    VTScreenItemList m_dirtyItems{kDirtyItemCapacity};
    std::vector<VTRect> m_dirtyRects;
    std::vector<VTPoolObjRef> m_changedObjects;
    std::vector<VTPoolObjRef> m_popups;
    VTShortCutSet m_shortcuts;

    VTPoolObjRef m_focusReference;
    std::int32_t m_focusIndex = -1;
    // The focus last chosen (by the operator, a key, a touch or a request),
    // which the focus of each layout is found from. A focus found for want
    // of it is never kept as a choice: it would depend on which layouts
    // happened to be drawn.
    VTPoolObjRef m_chosenReference;
    VTRect m_chosenRect;
    bool m_chosenByTouch = false;
    bool m_findingFocus = false;
    bool m_handlingKey = false;
    std::int32_t m_dropDownFocusIndex = -1;
    VTRect m_focusRect;
    VTRect m_previousFocusRect;
    VTRect m_hintRect;
    std::int32_t m_hintCounter = 0;

    bool m_layoutPending = true;
    bool m_dropDownRefresh = true;
    bool m_announceItems = true;
    bool m_touchMode = true;
    bool m_fullRedraw = true;
    bool m_typedCharacter = false;
    bool m_focusFrameEnabled = false;
    bool m_buildingItems = false;
    VTPoolObjRef m_pendingFocus;

    // What the previous layout showed: NotifyMaskChange's memory.
    VTPoolObjRef m_shownMask;
    VTPoolObjRef m_shownSoftKeyMask;

    // The frame-rate display: its smoothed rate and the last pass's length.
    float m_fpsAverage = 0;
    std::uint32_t m_lastPassMs = 0;

    std::atomic<std::uint32_t> m_passes{0};
    std::atomic<std::uint32_t> m_keyEvents{0};

    std::int32_t m_enterState = 0;
    std::int32_t m_touchX = 0;
    std::int32_t m_touchY = 0;
};
