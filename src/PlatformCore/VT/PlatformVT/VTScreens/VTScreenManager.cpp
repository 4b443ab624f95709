/*
 * Lays out the active pool, the proprietary regions and any open keyboard, number pad or menu as
 * one flat list of screen items, paints it back to front and copies it to the display. Requests
 * mostly just leave marks: a pending layout, changed objects or dirty rectangles, which RenderPass
 * settles together and then clears. The same list answers where an object is shown and which item
 * has the focus. Focus is worked out again from the operator's last choice, so it outlives a
 * rebuilt list. Pop-ups form a stack, and each opening or closing is reported to the owning pool.
 */
#include "VTScreens/VTScreenManager.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "MessageLibrary/VTMessage.hpp"
#include "NRVUtilities/ISONameRef.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "VTCommon/BEMRegion.hpp"
#include "TimerService/TimerService.hpp"
#include "VTCommon/VTMetrics.hpp"
#include "VTGAL/VTFps.hpp"
#include "VTGAL/VTGALWin32.hpp"
#include "VTObjects/VTButton.hpp"
#include "VTObjects/VTContainer.hpp"
#include "VTObjects/VTDataMask.hpp"
#include "VTObjects/VTFields.hpp"
#include "VTObjects/VTInputList.hpp"
#include "VTObjects/VTInputNumber.hpp"
#include "VTObjects/VTObjectPool.hpp"
#include "VTObjects/VTObjectServices.hpp"
#include "VTObjects/VTSoftKeyMask.hpp"
#include "VTObjects/VTWorkingSet.hpp"

namespace {

// Where the working set's mask goes: right of the 160-pixel column.
const VTRect kMaskArea(160, 0, 640, 480);
const VTRect kWholeScreen(0, 0, VTScreenManager::kScreenWidth, VTScreenManager::kScreenHeight);
// The default soft keys of a full-size mask without its own.
const VTRect kDefaultSoftKeyArea(640, 0, 160, 400);
// Serves as both the clip and the origin of the pad. It is centred on 800 by 480: 248 columns stay
// free to the left and 247 to the right, 35 rows above and below.
const VTRect kNumberPadArea(248, 35, 305, 410);
// AppendDimming stores this as an item's blend colour, so it must differ from
// VTScreenItem::kNoBlend, or PaintItemList would look for an object instead of dimming.
constexpr std::uint8_t kDimColour = 0;
// The message trace's mode bit that lists each object a pass draws.
constexpr std::uint32_t kTraceRenderedIds = 0x10;
constexpr std::int32_t kFocusFrameWidth = 3;
// This attribute and the two values below go into bytes 3 and 4 of the message ReportPopup sends.
constexpr std::uint8_t kPopupAttribute = VTContainer::kAttributeGroupCommand;
constexpr std::uint8_t kPopupOpened = 2;
constexpr std::uint8_t kPopupClosed = 3;
// The number pad's step buttons beside a number edited in place by touch.
constexpr std::uint16_t kStepDownButton = 1011;
constexpr std::uint16_t kStepUpButton = 1012;
// Room a square step button leaves around its face.
constexpr std::int32_t kStepButtonInset = 8;

// Languages the hint texts are written in.
constexpr std::array<const char*, 11> kHintLanguages = {"en", "de", "es", "fr", "it", "pt",
                                                       "da", "nl", "no", "fi", "sv"};

// Both ends of the range are excluded, so neither the keyboard nor the proprietary regions get a
// cell in the working set menu.
bool IsMenuPoolId(std::uint16_t poolId)
{
    return !(poolId >= VT_POOL_KEYBOARD && poolId <= VT_POOL_PROPRIETARY_REGIONS) && poolId != 3302;
}

// Whether a covers b whole.
bool Covers(const VTRect& a, const VTRect& b)
{
    // Shared edges count as covered: (0, 0, 10, 10) covers (2, 2, 8, 8), since both end at 10.
    // Equal rectangles cover each other, so a search through a list has to leave out the rectangle
    // it asks about.
    return a.GetX() <= b.GetX() && a.GetY() <= b.GetY() && a.GetX() + a.GetWidth() >= b.GetX() + b.GetWidth() &&
           a.GetY() + a.GetHeight() >= b.GetY() + b.GetHeight();
}

VTObjectPool* PoolOf(std::uint16_t poolId)
{
    VTObjectServices* services = VTGetObjectServices();
    return services != nullptr ? services->GetObjectPool(poolId) : nullptr;
}

// References are resolved anew at each use instead of keeping pointers, because pools and objects
// can go away between two passes. Callers must expect null.
VTDisplayable* Lookup(const VTPoolObjRef& reference)
{
    if (reference.IsNull())
        return nullptr;
    VTObjectPool* pool = PoolOf(reference.GetPoolId());
    return pool != nullptr ? pool->GetDisplayableObject(reference.GetObjectId()) : nullptr;
}

// Null when the pool has no working set or when the active mask id names no data mask. The casts
// pass a null pointer through, so neither lookup needs a check of its own.
VTDataMask* ActiveMaskOf(const VTObjectPool& pool)
{
    auto* workingSet = dynamic_cast<VTWorkingSet*>(pool.GetWorkingSet());
    if (workingSet == nullptr)
        return nullptr;
    return dynamic_cast<VTDataMask*>(pool.GetMaskObject(workingSet->GetActiveMaskId()));
}

// The menu's order of node-table pools: by bus, NAME (as a 64-bit number)
// and address.
bool NodeBefore(const VTPoolNode& a, const VTPoolNode& b)
{
    // The bus decides first: any NAME on bus 0 comes before any on bus 1. The address counts only
    // between equal NAMEs on one bus. Two equal nodes give false both ways, which the sort needs.
    if (a.bus != b.bus)
        return a.bus < b.bus;
    const int name = ISONameRef::CompareNAME(a.name, b.name);
    if (name != 0)
        return name < 0;
    return a.address < b.address;
}

} // namespace

VTScreenManager::VTScreenManager() = default;
VTScreenManager::~VTScreenManager() = default;

// --- Requests from the terminal ---

void VTScreenManager::RequestFullRedraw()
{
    // A full repaint makes the collected pieces pointless, so they are dropped. Until the pass
    // ends, m_fullRedraw also keeps AddDirtyRect from collecting new ones.
    m_layoutPending = true;
    m_fullRedraw = true;
    m_dirtyRects.clear();
    m_changedObjects.clear();
    m_dirtyItems.Clear();
}

void VTScreenManager::OnInvalidate(std::uint32_t flags)
{
    // Only the strongest bit acts: 0x44 asks for a full redraw and nothing else, which is enough
    // because the new layout refreshes the open list too. Flags without any of the three bits are
    // ignored.
    if ((flags & 0x40) != 0) {
        RequestFullRedraw();
    } else if ((flags & 0x04) != 0) {
        m_layoutPending = true;
        m_dropDownRefresh = true;
    } else if ((flags & 0x08) != 0) {
        m_dropDownRefresh = true;
    }
}

// Whether a list or an edit is open is kept outside the manager, so it is asked each time and must
// not be assumed to stay the same across calls that raise events.
bool VTScreenManager::IsDropDownOpen() const { return VTIsDropDownOpen(); }
bool VTScreenManager::IsEditOpen() const { return !VTNumberEditRecord().IsNull(); }

VTScreenItemList& VTScreenManager::GetDropDownItemList() { return VTInputList::GetDropDownItems(); }

// --- Render pass ---

void VTScreenManager::RenderPass(VTGALWin32& surface)
{
    // Read once per pass, so that the time measurement, the drawing of the rate box and its copy
    // agree even if the setting changes meanwhile.
    const bool fps = VTIsFpsDisplayShown();
    const std::uint32_t start = fps ? TimerServiceGetTimestamp() : 0;
    // The lock is held until the copy to the screen is done. A return added in between would leave
    // the back buffer locked.
    VTGALWin32::LockBackBuffer(true);
    // Once the label's time is over its place is forgotten, yet the area is still repainted,
    // because the previous pass left it in m_dirtyRects.
    if (!m_hintRect.IsEmpty() && m_hintCounter > kHintLast)
        m_hintRect = VTRect();
    surface.SetClipRect(0, 0, kScreenWidth, kScreenHeight);
    // Forces the rebuild before InvalidateObject looks up the changed objects below, so the
    // rectangles it marks are those of the new layout.
    if (!m_changedObjects.empty())
        m_layoutPending = true;
    BuildScreenItems();
    // The highlight is blended over the items and is not in the list. The old place must be
    // repainted to remove it, and the new place to have a fresh ground, or the blend would grow
    // stronger with each pass.
    if (!m_previousFocusRect.IsEmpty())
        AddDirtyRect(m_previousFocusRect);
    if (!m_focusRect.IsEmpty())
        AddDirtyRect(m_focusRect);
    if (!m_fullRedraw)
        for (const VTPoolObjRef& object : m_changedObjects)
            InvalidateObject(object.GetPoolId(), object.GetObjectId());

    const bool dropDown = IsDropDownOpen();
    // Under an open list no piece of the mask is repainted: it would come back without the
    // dimming, which only the full redraw below applies.
    if (!m_fullRedraw && !m_dirtyRects.empty() && !dropDown) {
        // The pieces are collected completely before anything is painted, so when they do not fit
        // the list the pass can still switch to a full redraw.
        if (BuildDirtyItems())
            PaintItemList(surface, m_dirtyItems);
        else
            m_fullRedraw = true;
    }
    // Tested afresh rather than as an else, because the step above may just have asked for it.
    if (m_fullRedraw) {
        PaintItemList(surface, m_main);
        if (dropDown) {
            surface.SetClipRect(0, 0, kScreenWidth, kScreenHeight);
            surface.AlphaBlendRect(kDimColour, 0, 0, kScreenWidth, kScreenHeight);
        }
    }
    if (dropDown) {
        VTScreenItemList& rows = GetDropDownItemList();
        // CopyToScreen copies what m_dirtyRects names, so without a full redraw the rows'
        // rectangles replace whatever was collected. A full redraw copies the whole screen and
        // needs none.
        if (!m_fullRedraw) {
            m_dirtyRects.clear();
            for (std::uint32_t i = 0; i < rows.GetCount(); ++i)
                m_dirtyRects.push_back(rows.GetItem(i)->GetRect());
        }
        PaintItemList(surface, rows);
    }

    // From here on the order is that of the layers: focus frame, shortcut letters, hint, rate box.
    // All of them must be in the back buffer before CopyToScreen runs.
    DrawFocusFrame(surface);
    surface.SetClipRect(0, 0, kScreenWidth, kScreenHeight);
    if (!dropDown)
        m_shortcuts.DrawLetters(surface);
    DrawHint(surface, GetFocusItem());
    if (fps)
        VTDrawFps(surface, m_fpsAverage, m_lastPassMs);
    CopyToScreen(surface, fps);
    surface.SetClipRect(0, 0, kScreenWidth, kScreenHeight);
    VTGALWin32::LockBackBuffer(false);

    // Cleared only now, because CopyToScreen still reads the rectangles and m_fullRedraw.
    m_dirtyRects.clear();
    m_changedObjects.clear();
    m_dirtyItems.Clear();
    m_fullRedraw = false;
    // DrawFocusFrame has settled the focus by now, so this is the place the next pass must repaint
    // to take the highlight away.
    m_previousFocusRect = m_focusRect;
    // The next pass repaints what the label covers.
    if (!m_hintRect.IsEmpty())
        m_dirtyRects.push_back(m_hintRect);
    // IsObjectShown can rebuild the layout between two passes. The flag keeps the announcement
    // waiting until a pass gets here.
    if (m_announceItems) {
        AnnounceItems();
        m_announceItems = false;
    }
    // Measured after the rate box is drawn, so the box shows the duration of the pass before.
    if (fps)
        m_lastPassMs = TimerServiceElapsed(start);
    ++m_passes;
}

bool VTScreenManager::BuildDirtyItems()
{
    // The items form the outer loop, so the pieces keep the back-to-front order of the main list.
    // An item touched by two dirty rectangles gives two pieces.
    m_dirtyItems.Clear();
    for (std::uint32_t i = 0; i < m_main.GetCount(); ++i) {
        const VTScreenItem& item = *m_main.GetItem(i);
        for (const VTRect& dirty : m_dirtyRects) {
            VTRect piece = item.GetRect();
            if (!piece.Intersect(dirty))
                continue;
            VTScreenItem copy = item;
            // Only the rectangle, which becomes the clip, gets smaller; the item's origin stays.
            // An object at (160, 0) with a dirty piece (200, 10, 20, 20) is still drawn from (160,
            // 0), but only those 20 by 20 pixels change.
            copy.SetRect(piece);
            if (!m_dirtyItems.Add(copy))
                return false;
        }
    }
    return true;
}

void VTScreenManager::PaintItemList(VTGALWin32& surface, const VTScreenItemList& list)
{
    const bool trace = (VTMetricsGetVTMsgsMode() & kTraceRenderedIds) != 0;
    if (trace)
        DebugPrintf("VT: Render - ");
    // Later items paint over earlier ones, so the order of the list is the order of the layers.
    for (std::uint32_t i = 0; i < list.GetCount(); ++i) {
        const VTScreenItem& item = *list.GetItem(i);
        if (item.IsListItem())
            continue;  // the open list paints its rows
        const VTRect& rect = item.GetRect();
        surface.SetClipRect(rect.GetX(), rect.GetY(), rect.GetWidth(), rect.GetHeight());
        // Checked before the lookup, because a dimming item carries a colour and a rectangle but
        // names no object.
        if (item.GetBlendColour() != VTScreenItem::kNoBlend) {
            surface.AlphaBlendRect(item.GetBlendColour(), rect.GetX(), rect.GetY(), rect.GetWidth(), rect.GetHeight());
            continue;
        }
        if (item.GetDitherFlag()) {
            surface.DitherRect(8, rect.GetX(), rect.GetY(), rect.GetWidth(), rect.GetHeight());
            continue;
        }
        // The object may have gone since the list was built; its item is then passed over.
        VTDisplayable* object = Lookup(item.GetPoolObjRef());
        if (object == nullptr)
            continue;
        // For a mask just the background is filled, within the item's rectangle, which may be a
        // mere piece of the mask.
        const std::uint8_t type = object->GetType();
        if (type == VT_TYPE_DATA_MASK || type == VT_TYPE_ALARM_MASK)
            surface.FillRect(object->GetBackgroundColour(), rect.GetX(), rect.GetY(), rect.GetWidth(),
                             rect.GetHeight());
        else
            object->Draw(surface, item.GetX(), item.GetY());
        if (trace)
            DebugPrintf("%d:%d  ", item.GetPoolObjRef().GetPoolId(), item.GetPoolObjRef().GetObjectId());
    }
    if (trace)
        DebugPrintf("\n\n");
}

void VTScreenManager::DrawFocusFrame(VTGALWin32& surface)
{
    VTScreenItem* focus = GetFocusItem();
    BEMRegion record{};
    if (focus == nullptr || !MakeButtonRecord(BEM_CMD_SET_FOCUSED_REGION, *focus, record)) {
        // The button event manager presses on Enter what it was last told
        // has the focus: with none, a stray Enter must press nothing, not an
        // item an earlier screen focused.
        record = BEMRegion{};
        record.command = BEM_CMD_SET_FOCUSED_REGION;
        record.poolAddress = BEM_NO_ID;
        record.objectId = BEM_NO_ID;
        record.parentId = BEM_NO_ID;
    }
    // Posted on each pass and before the returns below, so the button event manager knows the
    // focus even when no frame is drawn.
    if (VTObjectServices* services = VTGetObjectServices())
        services->PostButtonRegion(record);
    if (focus == nullptr)
        return;
    if (!m_focusFrameEnabled)
        return;
    const VTRect rect = focus->GetRect();
    const std::uint8_t highlight = VTGALWin32::GetHighlightColour();
    surface.SetClipRect(rect.GetX(), rect.GetY(), rect.GetWidth(), rect.GetHeight());
    // A number being edited is not tinted, though it may still get the frame below.
    if (!IsEditOpen())
        surface.AlphaBlendRect(highlight, rect.GetX(), rect.GetY(), rect.GetWidth(), rect.GetHeight());
    // A row of an open list gets the tint alone, no frame.
    if (IsDropDownOpen())
        return;
    // Text and number fields of working sets show their own cursor.
    const VTDisplayable* object = Lookup(focus->GetPoolObjRef());
    const std::uint8_t type = object != nullptr ? object->GetType() : std::uint8_t{VT_TYPE_NONE};
    const bool field = type == VT_TYPE_INPUT_STRING || type == VT_TYPE_INPUT_NUMBER || type == VT_TYPE_INPUT_LIST;
    const VTObjectPool* pool = object != nullptr ? object->GetPool() : nullptr;
    // Entry fields of proprietary pools do not return here and get the frame like buttons and
    // keys.
    if (field && pool != nullptr && !pool->IsProprietaryPool())
        return;
    surface.Rect(highlight, rect.GetX(), rect.GetY(), rect.GetWidth(), rect.GetHeight(), kFocusFrameWidth,
                 0xFFFFFFFFu, 0);
}

void VTScreenManager::DrawHint(VTGALWin32& surface, const VTScreenItem* focus)
{
    // The hint shows while the counter lies between kHintFirst and kHintLast, both included.
    // ForceFocus sets the counter back to 0.
    if (IsDropDownOpen() || focus == nullptr || m_hintCounter < kHintFirst || m_hintCounter > kHintLast)
        return;
    const VTDisplayable* object = Lookup(focus->GetPoolObjRef());
    const auto* label = object != nullptr ? dynamic_cast<const VTStringVariable*>(object->GetLabelVariable()) : nullptr;
    if (label == nullptr || label->GetLength() == 0)
        return;
    const std::string language = VTMetricsGetActiveLanguage();
    // The code must match exactly; in any other language no hint is drawn rather than one in the
    // wrong language.
    if (std::none_of(kHintLanguages.begin(), kHintLanguages.end(),
                     [&language](const char* code) { return language == code; }))
        return;
    // m_hintRect is also what CopyToScreen copies and what RenderPass marks for repainting in the
    // next pass.
    surface.DrawLabel(m_hintRect, label->GetValue().data(), label->GetLength(), focus->GetRect());
}

void VTScreenManager::CopyToScreen(const VTGALWin32& surface, bool fps)
{
    // A full redraw needs one copy of everything, hint and rate box included. Otherwise those two
    // are copied on their own below, because the dirty rectangles need not contain them.
    if (m_fullRedraw) {
        VTGALWin32::BlitToScreen(0, 0, kScreenWidth, kScreenHeight, surface, 0, 0);
        return;
    }
    for (const VTRect& rect : m_dirtyRects)
        VTGALWin32::BlitToScreen(rect.GetX(), rect.GetY(), rect.GetWidth(), rect.GetHeight(), surface, rect.GetX(),
                                 rect.GetY());
    if (!m_hintRect.IsEmpty())
        VTGALWin32::BlitToScreen(m_hintRect.GetX(), m_hintRect.GetY(), m_hintRect.GetWidth(), m_hintRect.GetHeight(),
                                 surface, m_hintRect.GetX(), m_hintRect.GetY());
    // The whole rate box: it is wider than the 130 columns once copied.
    if (fps)
        VTGALWin32::BlitToScreen(0, 0, std::max(kVTFpsWidth, 130), std::max(kVTFpsHeight, 20), surface, 0, 0);
}

// --- Layout ---

void VTScreenManager::BuildScreenItems()
{
    // Events raised while laying out (on show, a mask's macros) may ask
    // whether objects are shown: they get the list as it stands.
    if (m_buildingItems)
        return;
    // Every path from here must reach the reset at the end. A return in between would block all
    // later layouts.
    m_buildingItems = true;
    if (m_layoutPending) {
        m_announceItems = true;
        m_dropDownRefresh = true;
        m_main.Clear();
        VTObjectServices* services = VTGetObjectServices();
        const bool keyboard = services != nullptr && services->IsKeyboardOpen();
        // Keyboard, open list and alarm push pop-ups aside. They close before anything is laid
        // out, because the calls below ask m_popups whether the items beneath may be selected.
        if (keyboard || IsDropDownOpen() || (services != nullptr && services->IsAlarmLayoutShown()))
            CloseAllPopupContainers();
        // With the keyboard open the active mask is neither laid out nor told of a change, so its
        // hide event does not come just because the keyboard covers it.
        if (!keyboard)
            RenderActiveMask(!m_popups.empty());
        // m_popups is asked again here, as RenderActiveMask may have closed the pop-ups.
        if (VTObjectPool* regions = PoolOf(VT_POOL_PROPRIETARY_REGIONS))
            regions->Render(kWholeScreen, m_main, 0, 0, m_popups.empty());
        if (keyboard)
            RenderInternalPool(VT_POOL_KEYBOARD, kWholeScreen, true);
        // The dimming must come between the earlier items and the pad: it disables and darkens
        // what is already in the list, while the pad added after it stays usable.
        if (services != nullptr && services->IsNumberPadOpen()) {
            AppendDimming(false);
            RenderInternalPool(VT_POOL_NUMBER_PAD, kNumberPadArea, true);
        }
        if (IsEditOpen() && VTNumberEdit().touchStarted)
            AddStepButtons();
        // Added last, so the menu lies above everything else and its dimming takes the input from
        // all of it.
        if (services != nullptr && services->IsMenuOpen())
            AddWorkingSetMenu(!m_popups.empty());
        m_layoutPending = false;
    }
    if (m_dropDownRefresh) {
        StepDropDown(0);
        m_dropDownRefresh = false;
    }
    if (!m_pendingFocus.IsNull()) {
        // Emptied before use, so a request is tried once against the new list. If its object is
        // not on the new layout, the request lapses.
        const VTPoolObjRef pending = m_pendingFocus;
        m_pendingFocus = VTPoolObjRef();
        SetFocus(pending.GetPoolId(), pending.GetObjectId(), true);
    }
    m_buildingItems = false;
}

void VTScreenManager::AddStepButtons()
{
    // The buttons are borrowed from the number pad's pool and placed beside the field without the
    // pad's mask being laid out.
    VTObjectPool* pad = PoolOf(VT_POOL_NUMBER_PAD);
    auto* down = pad != nullptr ? dynamic_cast<VTParent*>(pad->GetButton(kStepDownButton)) : nullptr;
    auto* up = pad != nullptr ? dynamic_cast<VTParent*>(pad->GetButton(kStepUpButton)) : nullptr;
    const VTPoolObjRef& edited = VTNumberEditRecord();
    // GetItemRect changes the rectangle only when it finds the edited field, so the focus
    // rectangle remains as the fallback.
    VTRect field = m_focusRect;
    GetItemRect(edited.GetPoolId(), edited.GetObjectId(), field);
    if (down == nullptr || up == nullptr || field.IsEmpty())
        return;
    const std::int32_t x = field.GetX();
    const std::int32_t y = field.GetY();
    const std::int32_t w = field.GetWidth();
    const std::int32_t h = field.GetHeight();
    // The usual case puts a square on each side, as high as the field: for a field at x 300, 120
    // wide and 40 high, down goes to x 260 and up to x 420.
    std::int32_t side = h;
    VTPoint downAt{x - h, y};
    VTPoint upAt{x + w, y};
    if (w < h) {
        // A tall field: one column beside it, up at the top, down at the bottom.
        side = w;
        // The column goes to the right unless it would reach the screen edge. On a screen 800
        // wide, a field 40 wide at x 700 gets it at x 740, one at x 720 gets it at x 680.
        const std::int32_t column = x + 2 * w >= kScreenWidth ? x - w : x + w;
        upAt = {column, y};
        downAt = {column, y + h - w};
    } else if (x + w + h >= kScreenWidth) {
        // No room on the right, so both go left with down first. A field at x 650, 120 wide and 40
        // high, would need 810 columns, so down goes to x 570 and up to x 610.
        downAt = {x - 2 * h, y};
        upAt = {x - h, y};
    } else if (x - h < 0) {
        // No room on the left, so both go right: for a field at x 20, 120 wide and 40 high, down
        // starts at x 140 and up at x 180.
        downAt = {x + w, y};
        upAt = {x + w + h, y};
    }
    for (auto [button, at] : {std::pair{down, downAt}, std::pair{up, upAt}}) {
        // The size must be set before Render, which lays the button out with it.
        MakeSquare(*button, side);
        button->Render(VTRect(at.x, at.y, side, side), m_main, at.x, at.y, true);
    }
}

void VTScreenManager::MakeSquare(VTParent& button, std::int32_t side)
{
    const auto size = static_cast<std::uint16_t>(side);
    button.SetRenderSize(size, size);
    const auto& children = button.GetChildren();
    if (children.empty())
        return;
    VTObjectPool* pool = button.GetPool();
    // The first child is taken to be the button's face; other children keep their places.
    const VTDisplayable* face = pool != nullptr ? pool->GetDisplayableObject(children.front().objectId) : nullptr;
    if (face == nullptr)
        return;
    // Centres the face in what the inset leaves: a face 40 wide on a button of side 60 starts at
    // (60 - 40 - 8) / 2 = 6.
    const auto faceX = static_cast<std::int16_t>((side - face->GetWidth() - kStepButtonInset) / 2);
    const auto faceY = static_cast<std::int16_t>((side - face->GetHeight() - kStepButtonInset) / 2);
    // Only a real move is passed on, so laying out the same field again leaves the button
    // unchanged.
    if (children.front().x != faceX || children.front().y != faceY)
        button.ChangeChildPosition(children.front().objectId, faceX, faceY);
}

void VTScreenManager::RenderActiveMask(bool popupsOpen)
{
    VTObjectServices* services = VTGetObjectServices();
    VTObjectPool* pool = services != nullptr ? services->GetObjectPool(services->GetActivePoolId()) : nullptr;
    if (pool == nullptr)
        return;
    VTDataMask* mask = ActiveMaskOf(*pool);
    // Called before the null check, so that a mask which has just lost its place to nothing is
    // still told it is hidden.
    NotifyMaskChange(*pool, mask);
    if (mask == nullptr)
        return;
    // The letters follow the mask laid out last; a keyboard, number pad or menu added later
    // replaces them.
    m_shortcuts = mask->BuildShortcutSet();
    mask->Render(kMaskArea, m_main, kMaskArea.GetX(), kMaskArea.GetY(), !popupsOpen);
    if (popupsOpen && !HasInputItem()) {
        // A pop-up that leaves nothing to select would trap the operator.
        CloseAllPopupContainers();
        // The first attempt laid the mask out as not selectable, so it is discarded and done
        // again. Clearing the whole list is possible because the active mask is the first thing in
        // it.
        m_main.Clear();
        // The default soft keys below must now be selectable as well.
        popupsOpen = false;
        mask->Render(kMaskArea, m_main, kMaskArea.GetX(), kMaskArea.GetY(), true);
    }
    // Default keys appear only beside a mask of full size whose soft key mask id finds nothing in
    // its own pool.
    if (mask->GetWidth() == VTDataMask::kSize && mask->GetHeight() == VTDataMask::kSize &&
        pool->GetSoftKeyMask(mask->GetSoftKeyMaskId()) == nullptr)
        RenderDefaultSoftKeys(*mask, popupsOpen);
}

bool VTScreenManager::HasInputItem() const
{
    for (std::uint32_t i = 0; i < m_main.GetCount(); ++i) {
        const VTScreenItem& item = *m_main.GetItem(i);
        if (item.IsCursorItem() || item.AcceptsInput())
            return true;
    }
    return false;
}

void VTScreenManager::RenderDefaultSoftKeys(const VTDataMask& mask, bool popupsOpen)
{
    VTObjectServices* services = VTGetObjectServices();
    VTDisplayable* keys = services != nullptr ? services->GetDefaultSoftKeyMask() : nullptr;
    if (keys == nullptr)
        return;
    // Taken over before each rendering, because the default keys are shared and must match
    // whichever mask they stand beside.
    keys->StoreBackgroundColour(mask.GetBackgroundColour());
    keys->Render(kDefaultSoftKeyArea, m_main, kDefaultSoftKeyArea.GetX(), kDefaultSoftKeyArea.GetY(), !popupsOpen);
}

void VTScreenManager::RenderInternalPool(std::uint16_t poolId, const VTRect& clip, bool buildShortcuts)
{
    VTObjectPool* pool = PoolOf(poolId);
    if (pool == nullptr)
        return;
    VTDataMask* mask = ActiveMaskOf(*pool);
    // Of the number pad just the active mask is laid out, at the clip's corner; other internal
    // pools are rendered through the pool itself.
    if (poolId == VT_POOL_NUMBER_PAD) {
        if (mask != nullptr)
            mask->Render(clip, m_main, clip.GetX(), clip.GetY(), true);
    } else {
        pool->Render(clip, m_main, clip.GetX(), clip.GetY(), true);
    }
    // Replaces the active mask's letters, so that while the pool is open they lead to its keys.
    if (buildShortcuts && mask != nullptr)
        m_shortcuts = mask->BuildShortcutSet();
}

void VTScreenManager::AppendDimming(bool keepEarlierInput)
{
    // Strips cursor and input from what is in the list so far, which makes the layer added
    // afterwards the only one to react. It must therefore run before that layer's items are added.
    if (!keepEarlierInput)
        for (std::uint32_t i = 0; i < m_main.GetCount(); ++i) {
            m_main.GetItem(i)->SetCursorFlag(false);
            m_main.GetItem(i)->SetSelectableFlag(false);
        }
    // The item names no object; PaintItemList knows it by its blend colour alone.
    VTScreenItem dim;
    dim.SetBlendColour(kDimColour);
    dim.SetRect(kWholeScreen);
    m_main.Add(dim);
}

void VTScreenManager::AddWorkingSetMenu(bool popupsOpen)
{
    AppendDimming(false);
    m_shortcuts.Clear();
    // Not checked for null: the caller must have the services, as BuildScreenItems does when it
    // asks them whether the menu is open.
    VTObjectServices* services = VTGetObjectServices();
    std::vector<VTObjectPool*> pools;
    services->GetPools(pools);
    const std::uint32_t internalNodes = services->GetInternalNodeCount();

    struct Entry {
        // Sorts the menu coarsely: 0 for pools that are not proprietary, 1 for proprietary ones
        // with an id above the internal node count, 2 for the rest of those below 256, and 3 for
        // ids from 256 up.
        int group;
        VTPoolNode node;
        VTObjectPool* pool;
        VTWorkingSet* workingSet;
    };
    std::vector<Entry> entries;
    for (VTObjectPool* pool : pools) {
        auto* workingSet = pool != nullptr ? dynamic_cast<VTWorkingSet*>(pool->GetWorkingSet()) : nullptr;
        const std::uint16_t id = pool != nullptr ? pool->GetPoolIdValue() : 0xFFFF;
        // Left out are pools without a working set, those not selectable, those still in transfer
        // and the excluded ids. The null check comes first because the later conditions use the
        // pool.
        if (workingSet == nullptr || workingSet->GetSelectable() == 0 || pool->IsInTransfer() || !IsMenuPoolId(id))
            continue;
        Entry entry{3, {}, pool, workingSet};
        if (id < 256) {
            services->GetPoolNode(id, entry.node);
            // With 2 internal nodes, proprietary pool 5 goes to group 1 and proprietary pool 2 to
            // group 2.
            entry.group = !pool->IsProprietaryPool() ? 0 : id > internalNodes ? 1 : 2;
        }
        entries.push_back(entry);
    }
    // The display's own pools (ids 256 and up) have no node: they go last,
    // in the order of their ids.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        // Group 3 must be handled before NodeBefore, because its entries hold an empty node that
        // says nothing about their order.
        if (a.group != b.group)
            return a.group < b.group;
        if (a.group == 3)
            return a.pool->GetPoolIdValue() < b.pool->GetPoolIdValue();
        return NodeBefore(a.node, b.node);
    });

    // Cut after sorting, so when there are too many, the last in the menu's order are the ones
    // dropped.
    const std::int32_t n = static_cast<std::int32_t>(std::min(entries.size(), kMenuMaxWorkingSets));
    // Rounds up: if a column held 5 cells, 7 working sets would give (7 + 4) / 5 = 2 columns. The
    // last column ends at the right screen edge.
    const std::int32_t columns = (n + kMenuColumnCells - 1) / kMenuColumnCells;
    const std::int32_t firstX = kScreenWidth - kMenuCellWidth * columns;
    // A short first column sits at the bottom, ending where the others end.
    const std::int32_t skipped = n % kMenuColumnCells == 0 ? 0 : kMenuColumnCells - n % kMenuColumnCells;
    for (std::int32_t i = 0; i < n; ++i) {
        // With 5 cells to a column and 7 sets, 3 slots are skipped: the first set takes slot 3,
        // column 0 row 3, the third takes slot 5, the top of column 1, and the last takes slot 9
        // at the bottom.
        const std::int32_t slot = i + skipped;
        const std::int32_t x = firstX + kMenuCellWidth * (slot / kMenuColumnCells);
        const std::int32_t y = kMenuCellHeight * (slot % kMenuColumnCells);
        const Entry& entry = entries[static_cast<std::size_t>(i)];
        entry.workingSet->Render(VTRect(x, y, kMenuCellWidth, kMenuCellHeight), m_main, x, y, !popupsOpen);
        const std::int32_t fromEnd = n - 1 - i;
        if (fromEnd < static_cast<std::int32_t>(VTShortCutSet::kLetters))
            m_shortcuts.SetShortCut(static_cast<char>('J' - fromEnd),
                                    VTPoolObjRef(entry.pool->GetPoolIdValue(), entry.workingSet->GetObjectId()), x, y);
    }
}

void VTScreenManager::NotifyMaskChange(VTObjectPool& pool, VTDataMask* mask)
{
    const std::uint16_t poolId = pool.GetPoolIdValue();
    const VTPoolObjRef shown = mask != nullptr ? VTPoolObjRef(poolId, mask->GetObjectId()) : VTPoolObjRef();
    // Null when the old mask has gone with its pool or object; there is then nobody to send the
    // hide event to.
    VTDisplayable* previous = Lookup(m_shownMask);
    const bool maskChanged = shown != m_shownMask;
    if (maskChanged) {
        // The old mask hears of its hiding before the new one hears of its showing.
        if (previous != nullptr)
            previous->OnEvent(VT_EVENT_ON_HIDE);
        // Played only on a change of mask, so laying out the same alarm again does not start its
        // signal anew.
        if (auto* alarm = dynamic_cast<VTAlarmMask*>(mask))
            if (VTObjectServices* services = VTGetObjectServices())
                services->PlayAlarmSignal(alarm->GetAcousticSignal());
        if (mask != nullptr)
            mask->OnEvent(VT_EVENT_ON_SHOW);
        m_shownMask = shown;
    }
    auto* keys = mask != nullptr ? dynamic_cast<VTSoftKeyMask*>(pool.GetSoftKeyMask(mask->GetSoftKeyMaskId())) : nullptr;
    const VTPoolObjRef shownKeys = keys != nullptr ? VTPoolObjRef(poolId, keys->GetObjectId()) : VTPoolObjRef();
    // A soft key mask shared by two data masks is also hidden and shown again when the data mask
    // changes, provided the old data mask still exists.
    if (shownKeys != m_shownSoftKeyMask || (maskChanged && previous != nullptr)) {
        if (auto* old = dynamic_cast<VTSoftKeyMask*>(Lookup(m_shownSoftKeyMask)))
            old->OnHide(false);
        if (keys != nullptr)
            keys->OnShow(false);
        m_shownSoftKeyMask = shownKeys;
    }
}

// --- Dirty rectangles and redraw requests ---

bool VTScreenManager::CoveredByAnother(std::size_t index, std::size_t skipped) const
{
    // Besides the rectangle itself, the slot taken by the new one is left out, because
    // AddDirtyRect compares with that one separately.
    for (std::size_t j = 0; j < m_dirtyRects.size(); ++j)
        if (j != index && j != skipped && Covers(m_dirtyRects[j], m_dirtyRects[index]))
            return true;
    return false;
}

bool VTScreenManager::AddDirtyRect(const VTRect& rect)
{
    // False means nothing was added: all is repainted anyway, or there is no area to repaint.
    if (m_fullRedraw || rect.IsEmpty())
        return false;
    VTRect added = rect;
    // A value equal to the list's size means no slot has been taken. This holds throughout the
    // loop, because entries are removed only once a slot is taken, and those removed lie behind
    // it.
    std::size_t placed = m_dirtyRects.size();  // none yet
    for (std::size_t i = 0; i < m_dirtyRects.size();) {
        VTRect& listed = m_dirtyRects[i];
        const VTRect untrimmed = listed;
        if (VTRect::TrimOverlap(added, listed)) {
            // Covered: what was placed of it is covered too.
            if (placed != m_dirtyRects.size())
                m_dirtyRects.erase(m_dirtyRects.begin() + static_cast<std::ptrdiff_t>(placed));
            return false;
        }
        // Trimming alone leaves a rectangle that the new one covers whole
        // when both share their top-left corner, and a trimmed one may have
        // shrunk into another listed one.
        if (!listed.IsEmpty() && (Covers(added, listed) || (!(listed == untrimmed) && CoveredByAnother(i, placed))))
            listed = VTRect();
        if (listed.IsEmpty()) {
            if (placed == m_dirtyRects.size()) {
                // The first listed rectangle that becomes empty gives its slot to the new one, so
                // the list does not grow.
                placed = i;
                listed = added;
                ++i;
            } else {
                // The index stays, because the next entry has moved into this place.
                m_dirtyRects.erase(m_dirtyRects.begin() + static_cast<std::ptrdiff_t>(i));
            }
            continue;
        }
        if (placed != m_dirtyRects.size())
            m_dirtyRects[placed] = added;  // carries this comparison's trimming
        ++i;
    }
    // Trimmed by later rectangles, it may have shrunk into an earlier one.
    for (std::size_t i = 0; i < m_dirtyRects.size(); ++i)
        if (i != placed && Covers(m_dirtyRects[i], added)) {
            if (placed != m_dirtyRects.size())
                m_dirtyRects.erase(m_dirtyRects.begin() + static_cast<std::ptrdiff_t>(placed));
            // False again: the listed rectangles already cover the whole area.
            return false;
        }
    if (placed == m_dirtyRects.size())
        m_dirtyRects.push_back(added);
    else
        m_dirtyRects[placed] = added;
    return true;
}

template <typename Visit> bool VTScreenManager::ForEachItemOf(std::uint16_t poolId, std::uint16_t objectId, Visit visit)
{
    // One object can appear in several places, so the visit runs for each of its items. It must
    // not change m_main while the loop runs over it.
    const VTPoolObjRef object(poolId, objectId);
    bool found = false;
    for (std::uint32_t i = 0; i < m_main.GetCount(); ++i) {
        const VTScreenItem& item = *m_main.GetItem(i);
        if (item.GetPoolObjRef() != object)
            continue;
        found = true;
        visit(item);
    }
    return found;
}

bool VTScreenManager::InvalidateObject(std::uint16_t poolId, std::uint16_t objectId)
{
    // True means the object will be repainted, either with everything or through its own items. It
    // stays true when AddDirtyRect found the area already covered.
    return m_fullRedraw ||
           ForEachItemOf(poolId, objectId, [this](const VTScreenItem& item) { AddDirtyRect(item.GetRect()); });
}

bool VTScreenManager::InvalidateObjectArea(std::uint16_t poolId, std::uint16_t objectId, const VTRect& area)
{
    return m_fullRedraw || ForEachItemOf(poolId, objectId, [this, &area](const VTScreenItem& item) {
               // The area counts from the object's origin: (10, 5, 30, 20) in an item at (200,
               // 100) becomes (210, 105, 30, 20). It is then cut to the visible part of the item,
               // and a piece that lies outside is not added.
               VTRect piece(area.GetX() + item.GetX(), area.GetY() + item.GetY(), area.GetWidth(), area.GetHeight());
               if (piece.Intersect(item.GetRect()))
                   AddDirtyRect(piece);
           });
}

bool VTScreenManager::InvalidateDependants(std::uint16_t poolId, std::uint16_t objectId)
{
    if (m_fullRedraw)
        return true;
    bool found = false;
    for (std::uint32_t i = 0; i < m_main.GetCount(); ++i) {
        const VTScreenItem& item = *m_main.GetItem(i);
        // Object ids name objects only within their own pool.
        if (item.GetPoolObjRef().GetPoolId() != poolId)
            continue;
        const VTDisplayable* object = Lookup(item.GetPoolObjRef());
        if (object == nullptr || !object->UsesObject(objectId))
            continue;
        found = true;
        AddDirtyRect(item.GetRect());
    }
    return found;
}

bool VTScreenManager::QueueObjectRedraw(std::uint16_t poolId, std::uint16_t objectId)
{
    // The repaint is already certain, but the list may have been built before this change, so it
    // has to be built again.
    if (m_fullRedraw) {
        m_layoutPending = true;
        return false;
    }
    const VTPoolObjRef object(poolId, objectId);
    // Each object waits at most once per pass, however often it changes; false tells that nothing
    // was queued.
    if (std::find(m_changedObjects.begin(), m_changedObjects.end(), object) != m_changedObjects.end())
        return false;
    m_changedObjects.push_back(object);
    return true;
}

// --- Focus ---

void VTScreenManager::RequestFocus(std::uint16_t poolId, std::uint16_t objectId)
{
    // The list is out of date while a layout is pending, so the request waits for
    // BuildScreenItems. A later request replaces one still waiting.
    if (m_layoutPending)
        m_pendingFocus = VTPoolObjRef(poolId, objectId);
    else
        SetFocus(poolId, objectId, true);
}

bool VTScreenManager::SelectItem(std::int32_t index, bool byOperator)
{
    // A negative index, as for no focus, is refused before the cast would turn it into a huge one.
    VTScreenItem* item = index >= 0 ? m_main.GetItem(static_cast<std::uint32_t>(index)) : nullptr;
    if (item == nullptr)
        return false;
    if (byOperator) {
        // Pop-ups the operator leaves by choosing something outside them close.
        while (VTContainer* top = GetTopPopupContainer()) {
            // FindObjectPosition fills these, but only its result matters here: whether the item
            // lies in the pop-up.
            std::int32_t x = 0;
            std::int32_t y = 0;
            const VTPoolObjRef& reference = item->GetPoolObjRef();
            const bool inside = (top->GetPoolId() == reference.GetPoolId() &&
                                 (top->GetObjectId() == reference.GetObjectId() ||
                                  top->FindObjectPosition(reference.GetObjectId(), x, y)));
            if (inside)
                break;
            // Takes at least the top pop-up off the stack, so the loop ends.
            ClosePopupContainersTo(top->GetPoolId(), top->GetObjectId());
        }
    }
    // The operator may choose whatever accepts input; the program itself may only pick items that
    // are cursor stops as well.
    if (!item->AcceptsInput() || !(byOperator || item->IsCursorItem()))
        return false;
    m_focusIndex = index;
    m_focusReference = item->GetPoolObjRef();
    m_focusRect = item->GetRect();
    // While FindFocusItem is trying items, only the current focus moves. The operator's choice
    // stays, so the focus can return to it once its item is shown again.
    if (!m_findingFocus) {
        m_chosenReference = m_focusReference;
        m_chosenRect = m_focusRect;
        // A key press does not count as touch, even while the display is in touch mode.
        m_chosenByTouch = m_touchMode && !m_handlingKey;
    }
    return true;
}

bool VTScreenManager::SetFocus(std::uint16_t poolId, std::uint16_t objectId, bool byOperator)
{
    const VTPoolObjRef object(poolId, objectId);
    // With several items for one object, the first that can be selected wins.
    for (std::uint32_t i = 0; i < m_main.GetCount(); ++i)
        if (m_main.GetItem(i)->GetPoolObjRef() == object && SelectItem(static_cast<std::int32_t>(i), byOperator))
            return true;
    return false;
}

bool VTScreenManager::SelectItemByRect(const VTRect& rect, bool byOperator)
{
    // Searches from the top layer down for items with exactly this rectangle. If items 3, 7 and 9
    // share it, 9 is taken when its object already has the focus; otherwise the search goes on to
    // the bottom and takes 3, even if the focus was on 7.
    std::int32_t chosen = -1;
    bool topmost = true;
    for (std::int32_t i = static_cast<std::int32_t>(m_main.GetCount()) - 1; i >= 0; --i) {
        const VTScreenItem& item = *m_main.GetItem(static_cast<std::uint32_t>(i));
        if (!item.AcceptsInput() || (!byOperator && !item.IsCursorItem()) || item.GetRect() != rect)
            continue;
        chosen = i;
        if (topmost && item.GetPoolObjRef() == m_focusReference)
            break;
        topmost = false;
    }
    if (chosen < 0)
        return false;
    const VTPoolObjRef reference = m_main.GetItem(static_cast<std::uint32_t>(chosen))->GetPoolObjRef();
    SelectItem(chosen, byOperator);
    VTObjectPool* pool = PoolOf(reference.GetPoolId());
    if (pool == nullptr)
        return false;
    // The pool keeps a focus id of its own, which has to follow the manager's.
    pool->SetFocusObjectId(reference.GetObjectId());
    return true;
}

bool VTScreenManager::ForceFocus(std::uint16_t poolId, std::uint16_t objectId)
{
    // A button still held down belongs to the old focus, so it is released before the focus moves.
    if (VTButton::IsButtonPressed())
        ReleaseFocusItem();
    m_hintCounter = 0;
    const VTPoolObjRef object(poolId, objectId);
    for (std::uint32_t i = 0; i < m_main.GetCount(); ++i) {
        VTScreenItem& item = *m_main.GetItem(i);
        if (item.GetPoolObjRef() != object)
            continue;
        // Makes even an item selectable that was laid out as not so. The flags last until the next
        // layout builds the list afresh.
        item.SetCursorFlag(true);
        item.SetSelectableFlag(true);
        // Selected as the program's choice, not the operator's, so open pop-ups stay open.
        if (SelectItem(static_cast<std::int32_t>(i), false))
            return true;
    }
    return false;
}

VTScreenItem* VTScreenManager::GetFocusItem()
{
    if (IsDropDownOpen()) {
        // While a list is open the focus is one of its rows, and m_focusRect keeps the field's
        // place for afterwards. An index set by stepping counts first; if it names no row, the
        // selected row is searched.
        VTScreenItemList& rows = GetDropDownItemList();
        if (m_dropDownFocusIndex >= 0)
            if (VTScreenItem* row = rows.GetItem(static_cast<std::uint32_t>(m_dropDownFocusIndex)))
                return row;
        // The selected row, as the list itself marks it. Rows count the
        // items shown, not their indexes: a list with empty items between
        // its shown ones has indexes beyond its rows.
        std::int32_t row = VTInputList::GetFirstShownRow();
        // The row number advances only on list items, since the test before it fails for others.
        // With first shown row 4 and selected row 6, the third list item is returned.
        for (std::uint32_t i = 0; i < rows.GetCount(); ++i) {
            VTScreenItem* item = rows.GetItem(i);
            if (item->IsListItem() && row++ == VTInputList::GetSelectedRow())
                return item;
        }
        return nullptr;
    }
    // Found from the last choice and the items shown now only, so that the
    // same operator actions show the same focus however many layouts were
    // drawn in between.
    const bool finding = m_findingFocus;
    m_findingFocus = true;
    VTScreenItem* focus = FindFocusItem();
    // Restored rather than set to false, so a call made from within another search does not end
    // that search's protection of the operator's choice.
    m_findingFocus = finding;
    return focus;
}

VTScreenItem* VTScreenManager::FindFocusItem()
{
    // Each search starts from the operator's choice, not from the last result, so one fallback
    // does not lead to the next.
    m_focusReference = m_chosenReference;
    m_focusRect = m_chosenRect;
    m_focusIndex = -1;
    if (m_chosenByTouch && !m_focusReference.IsNull() && !m_focusRect.IsEmpty()) {
        // After a touch, a key or button that took the touched one's place
        // (a shift, a cancel, a yes) must not be what a stray Enter presses:
        // the focus is nowhere until the cursor keys bring it back.
        bool shown = false;
        const VTScreenItem* successor = nullptr;
        // Stops as soon as the touched object is found on the screen. Otherwise the last match
        // remains, which is the topmost item in the touched place.
        for (std::uint32_t i = 0; i < m_main.GetCount() && !shown; ++i) {
            const VTScreenItem& item = *m_main.GetItem(i);
            shown = item.GetPoolObjRef() == m_focusReference;
            if (item.AcceptsInput() && item.GetRect() == m_focusRect)
                successor = &item;
        }
        const VTDisplayable* object = successor != nullptr ? Lookup(successor->GetPoolObjRef()) : nullptr;
        const std::uint8_t type = object != nullptr ? object->GetType() : std::uint8_t{VT_TYPE_NONE};
        if (!shown && (type == VT_TYPE_KEY || type == VT_TYPE_BUTTON))
            return nullptr;
    }
    // The place counts before the object: when a layout changes, the focus stays where the
    // operator last saw it if something selectable is there.
    if (!m_focusRect.IsEmpty() && SelectItemByRect(m_focusRect, false))
        return m_main.GetItem(static_cast<std::uint32_t>(m_focusIndex));
    // Next the chosen object itself, wherever it now is. Asked for as the operator's choice, it
    // need not be a cursor stop.
    if (!m_focusReference.IsNull() && SetFocus(m_focusReference.GetPoolId(), m_focusReference.GetObjectId(), true))
        return m_main.GetItem(static_cast<std::uint32_t>(m_focusIndex));
    // As a last resort the first cursor stop in list order; without one there is no focus.
    for (std::uint32_t i = 0; i < m_main.GetCount(); ++i)
        if (SelectItem(static_cast<std::int32_t>(i), false))
            return m_main.GetItem(i);
    return nullptr;
}

// --- Queries ---

bool VTScreenManager::GetItemRect(std::uint16_t poolId, std::uint16_t objectId, VTRect& rect) const
{
    // Gives the first item's rectangle. When the object is not shown, rect keeps its value, which
    // AddStepButtons relies on for its fallback.
    const VTPoolObjRef object(poolId, objectId);
    for (std::uint32_t i = 0; i < m_main.GetCount(); ++i)
        if (m_main.GetItem(i)->GetPoolObjRef() == object) {
            rect = m_main.GetItem(i)->GetRect();
            return true;
        }
    return false;
}

bool VTScreenManager::IsObjectShown(std::uint16_t poolId, std::uint16_t objectId)
{
    // Carries out a pending layout first, so the answer fits the present state and not the last
    // painted screen.
    BuildScreenItems();
    VTRect rect;
    return GetItemRect(poolId, objectId, rect);
}

// --- Button event manager ---

bool VTScreenManager::MakeButtonRecord(std::uint32_t command, const VTScreenItem& item, BEMRegion& record) const
{
    // When the object has gone, the record is left as it was and must not be posted.
    const VTDisplayable* object = Lookup(item.GetPoolObjRef());
    if (object == nullptr)
        return false;
    record = BEMRegion{};
    VTObjectServices* services = VTGetObjectServices();
    record.command = command;
    record.objectType = object->GetType();
    record.poolAddress = item.GetPoolObjRef().GetPoolId();
    record.objectId = item.GetPoolObjRef().GetObjectId();
    // The parent is the active mask's id, even for items that belong to another pool.
    record.parentId = services != nullptr ? services->GetActiveMaskId() : BEM_NO_ID;
    if (const auto* button = dynamic_cast<const VTButton*>(object)) {
        // For objects that are no buttons these three fields keep the zeros set above.
        record.keyCode = button->GetKeyCode();
        record.latchState = button->IsPressed() ? 1 : 0;
        record.latchable = button->IsLatchable() ? 1 : 0;
    }
    const VTRect& rect = item.GetRect();
    record.x = rect.GetX();
    record.y = rect.GetY();
    record.width = rect.GetWidth();
    record.height = rect.GetHeight();
    const VTObjectPool* pool = object->GetPool();
    record.proprietaryPool = pool != nullptr && pool->IsProprietaryPool() ? 1 : 0;
    record.softKeyLetter = static_cast<std::uint8_t>(m_shortcuts.GetLetter(item.GetPoolObjRef()));
    return true;
}

void VTScreenManager::AnnounceItems()
{
    VTObjectServices* services = VTGetObjectServices();
    if (services == nullptr)
        return;
    // The two markers enclose the complete set of items that accept input, so the receiver can
    // tell where a new set begins and when it is complete.
    BEMRegion marker{};
    marker.command = BEM_CMD_BEGIN_REGIONS;
    services->PostButtonRegion(marker);
    for (std::uint32_t i = 0; i < m_main.GetCount(); ++i) {
        const VTScreenItem& item = *m_main.GetItem(i);
        BEMRegion record{};
        if (item.AcceptsInput() && MakeButtonRecord(BEM_CMD_ADD_REGION, item, record))
            services->PostButtonRegion(record);
    }
    marker.command = BEM_CMD_END_REGIONS;
    services->PostButtonRegion(marker);
}

// --- Pop-up containers ---

void VTScreenManager::ReportPopup(const VTPoolObjRef& container, std::uint8_t value)
{
    // A container that has gone is not reported; the callers that close pop-ups have already taken
    // it off the stack.
    VTObjectPool* pool = PoolOf(container.GetPoolId());
    VTObject* object = pool != nullptr ? pool->GetContainer(container.GetObjectId()) : nullptr;
    if (object == nullptr)
        return;
    const std::uint16_t id = container.GetObjectId();
    // The object id goes low byte first: 0x1234 becomes 0x34, 0x12. Unused bytes up to the length
    // of 8 are 0xFF.
    const std::uint8_t bytes[8] = {VT_FUNC_CHANGE_ATTRIBUTE,
                                   static_cast<std::uint8_t>(id),
                                   static_cast<std::uint8_t>(id >> 8),
                                   kPopupAttribute,
                                   value,
                                   0xFF,
                                   0xFF,
                                   0xFF};
    VTSmallMessage report;
    report.SetData(bytes, sizeof bytes, VT_MSG_KIND_VT_TO_ECU);
    object->SendMessage(report);
    pool->OnContainerCommand(object, value);
}

void VTScreenManager::PushPopupContainer(std::uint16_t poolId, std::uint16_t objectId)
{
    const VTPoolObjRef container(poolId, objectId);
    // Put on the stack before the report, so whatever the report sets off already finds it on top.
    m_popups.push_back(container);
    ReportPopup(container, kPopupOpened);
}

void VTScreenManager::ClosePopupContainersTo(std::uint16_t poolId, std::uint16_t objectId)
{
    // Closes from the top down to the target, the target included. A target that is not on the
    // stack closes all of them.
    const VTPoolObjRef target(poolId, objectId);
    while (!m_popups.empty()) {
        // Copied because pop_back destroys the entry, and removed before the report so that
        // whatever the report sets off no longer finds it open.
        const VTPoolObjRef top = m_popups.back();
        m_popups.pop_back();
        ReportPopup(top, kPopupClosed);
        if (top == target)
            break;
    }
}

void VTScreenManager::CloseAllPopupContainers()
{
    while (!m_popups.empty()) {
        const VTPoolObjRef top = m_popups.back();
        m_popups.pop_back();
        ReportPopup(top, kPopupClosed);
    }
}

VTContainer* VTScreenManager::GetTopPopupContainer()
{
    // Null also ends the loop in SelectItem that closes pop-ups, whether the stack is empty or its
    // top cannot be found.
    if (m_popups.empty())
        return nullptr;
    VTObjectPool* pool = PoolOf(m_popups.back().GetPoolId());
    if (pool == nullptr)
        return nullptr;
    if (auto* container = dynamic_cast<VTContainer*>(pool->GetContainer(m_popups.back().GetObjectId())))
        return container;
    // The pool exists but no longer has this container, so the stack is out of date and is closed
    // as a whole.
    CloseAllPopupContainers();
    return nullptr;
}

bool VTScreenManager::IsTopPopupContainer(const VTPoolObjRef& container) const
{
    return !m_popups.empty() && m_popups.back() == container;
}
