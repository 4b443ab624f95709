// The screen manager's operator input: keys and touches move the focus over
// the items of the last layout, press and release what they reach, and step
// the open drop-down.

#include "MessageLibrary/VTMessage.hpp"
#include "VTObjects/VTButton.hpp"
#include "VTObjects/VTContainer.hpp"
#include "VTObjects/VTInputList.hpp"
#include "VTObjects/VTInputNumber.hpp"
#include "VTObjects/VTObjectPool.hpp"
#include "VTObjects/VTObjectServices.hpp"
#include "VTScreens/VTScreenManager.hpp"

namespace {

// The hint counter past the label's last tick: the label stays hidden.
constexpr std::int32_t kHintHidden = 10;
// What a pop-up container hears of the cursor leaving it forwards or back.
constexpr std::uint8_t kPopupFocusNext = 0;
constexpr std::uint8_t kPopupFocusPrevious = 1;
// The redraw the terminal is asked for after every key.
constexpr std::uint32_t kRedraw = 0x01;
// Stands for no id at all: passed to VTButton::SetPressedButton it clears the held button, and
// OnKey uses it as the focus pool id when nothing has the focus.
constexpr std::uint16_t kNoId = 0xFFFF;
// The number pad's step buttons beside a number edited in place.
constexpr std::uint16_t kStepDownButton = 1011;
constexpr std::uint16_t kStepUpButton = 1012;

// The result is null while no object services are installed, and whenever the services know no
// such pool, so callers test it before each use. Look the pool up again after calling anything
// that may remove pools, rather than keep the pointer.
VTObjectPool* InputPoolOf(std::uint16_t poolId)
{
    VTObjectServices* services = VTGetObjectServices();
    return services != nullptr ? services->GetObjectPool(poolId) : nullptr;
}

// Keys that drop a button held by an earlier press.
bool ClearsPressedButton(std::uint32_t code)
{
    // The Enter release is left out on purpose: ReleaseFocusItem still has to find the held button
    // to release it. Previous and Next are absent too, so moving the focus does not drop a held
    // button. The last range covers the ten shortcut codes, 7 to 16.
    return code == VTScreenManager::kKeyEscape || code == VTScreenManager::kKeyEnterPressed ||
           code == VTScreenManager::kKeyHome || code == VTScreenManager::kKeyMenu ||
           (code >= VTScreenManager::kKeyShortcutA && code <= VTScreenManager::kKeyShortcutJ);
}

// The open drop-down's page buttons: while it is open nothing outside the
// rows takes input, yet these page through them.
bool IsPageButton(const VTScreenItem& item)
{
    // The pool id is tested along with the object id because object ids are unique only within
    // their pool.
    const VTPoolObjRef& reference = item.GetPoolObjRef();
    return reference.GetPoolId() == VT_POOL_USER_SETTINGS &&
           (reference.GetObjectId() == VTInputList::kPageUpButtonId ||
            reference.GetObjectId() == VTInputList::kPageDownButtonId);
}

} // namespace

// --- Navigation ---

void VTScreenManager::StepDropDown(std::int32_t step)
{
    // With no drop-down open, or when its pool or list can no longer be found, the step is dropped
    // silently. Page steps from OnDropDownRelease come through here too, so the value goes to the
    // list unchanged.
    const VTPoolObjRef& open = VTOpenDropDownRecord();
    if (open.IsNull())
        return;
    VTObjectPool* pool = InputPoolOf(open.GetPoolId());
    if (auto* list = pool != nullptr ? dynamic_cast<VTInputList*>(pool->GetInputList(open.GetObjectId())) : nullptr)
        list->RenderDropDown(VTInputList::GetDropDownField(), step);
}

// Tries the items after the focus, then wraps to those before it, until SelectItem accepts one.
// With 5 items and the focus on 3 the order is 4, 0, 1, 2. The focused item itself is not tried,
// so a lone input item keeps the focus. With no focus the index is -1 and the first loop alone
// covers the whole list.
void VTScreenManager::FocusNext()
{
    // Restores the earlier value on leaving, so the call nested inside OnKey does not end the key
    // handling too early.
    const KeyHandling key(m_handlingKey);
    if (IsDropDownOpen()) {
        // The focus follows the list's own selection from now on.
        m_dropDownFocusIndex = -1;
        StepDropDown(1);
    } else {
        // From the focus this layout shows, not one an earlier layout had.
        GetFocusItem();
        const auto count = static_cast<std::int32_t>(m_main.GetCount());
        bool moved = false;
        for (std::int32_t i = m_focusIndex + 1; i < count && !moved; ++i)
            moved = SelectItem(i, false);
        for (std::int32_t i = 0; i < m_focusIndex && !moved; ++i)
            moved = SelectItem(i, false);
    }
    m_touchMode = false;
    if (VTContainer* top = GetTopPopupContainer())
        ReportPopup(VTPoolObjRef(top->GetPoolId(), top->GetObjectId()), kPopupFocusNext);
    // OnKey hid the hint before the move. Counting from 0 again lets the label appear for the
    // newly focused item once the ticks reach kHintFirst, which is 2 ticks or about 400 ms.
    m_hintCounter = 0;
}

// The mirror of FocusNext: with 5 items and the focus on 1 the order is 0, 4, 3, 2. With no focus
// the first loop starts at -2 and does nothing, and the second runs from the last item down to 0.
void VTScreenManager::FocusPrevious()
{
    const KeyHandling key(m_handlingKey);
    if (IsDropDownOpen()) {
        m_dropDownFocusIndex = -1;
        StepDropDown(-1);
    } else {
        GetFocusItem();
        bool moved = false;
        for (std::int32_t i = m_focusIndex - 1; i >= 0 && !moved; --i)
            moved = SelectItem(i, false);
        for (std::int32_t i = static_cast<std::int32_t>(m_main.GetCount()) - 1; i > m_focusIndex && !moved; --i)
            moved = SelectItem(i, false);
    }
    m_touchMode = false;
    // The container hears of the key whether or not the focus moved, including when the key only
    // stepped an open drop-down.
    if (VTContainer* top = GetTopPopupContainer())
        ReportPopup(VTPoolObjRef(top->GetPoolId(), top->GetObjectId()), kPopupFocusPrevious);
    m_hintCounter = 0;
}

void VTScreenManager::HideHint()
{
    // Clearing the rectangle alone would not be enough. HintTick only counts up, so starting one
    // past kHintLast keeps the label hidden until something sets the counter back to 0.
    m_hintRect = VTRect();
    m_hintCounter = kHintHidden;
}

// --- Enter and ESC ---

void VTScreenManager::PressFocusItem()
{
    m_enterState = static_cast<std::int32_t>(kKeyEnterPressed);
    // A button still held from an earlier press is released first, so two are not held at once.
    // ReleaseFocusItem acts on state 4 and leaves 6 behind, which is why the state is set both
    // before and after it.
    if (VTButton::IsButtonPressed()) {
        ReleaseFocusItem();
        m_enterState = static_cast<std::int32_t>(kKeyEnterPressed);
    }
    const VTScreenItem* focus = GetFocusItem();
    if (focus == nullptr)
        return;
    if (VTObjectPool* pool = InputPoolOf(focus->GetPoolObjRef().GetPoolId())) {
        // OnEnterPress takes no object id, so the pool must be told its focus object first.
        pool->SetFocusObjectId(focus->GetPoolObjRef().GetObjectId());
        pool->OnEnterPress();
    }
}

void VTScreenManager::ReleaseFocusItem()
{
    VTObjectServices* services = VTGetObjectServices();
    // The state left by the press decides what a release does, so a release with no press before
    // it (0 or 6) falls to the default and activates nothing. For example, the home key sets 5,
    // its release runs the kKeyHome case, and the state ends as 6.
    switch (static_cast<std::uint32_t>(m_enterState)) {
    case kKeyEnterPressed: {
        // The button pressed may no longer be the focused item: a shortcut
        // or the button event manager pressed it.
        const VTPoolObjRef pressed = VTPressedButtonRecord();
        VTObjectPool* pressedPool = pressed.IsNull() ? nullptr : InputPoolOf(pressed.GetPoolId());
        if (pressedPool != nullptr && pressedPool->GetButtonOrKey(pressed.GetObjectId()) != nullptr) {
            pressedPool->SetFocusObjectId(pressed.GetObjectId());
            pressedPool->OnEnterRelease();
        } else if (const VTScreenItem* focus = GetFocusItem()) {
            if (VTObjectPool* pool = InputPoolOf(focus->GetPoolObjRef().GetPoolId()))
                pool->OnEnterRelease();
        }
        break;
    }
    case kKeyHome:
        CloseAllPopupContainers();
        if (services != nullptr) {
            // While the alarm layout is shown the key opens nothing, but the pop-ups are still
            // closed and the click still sounds. The menu key follows the same rule.
            if (!services->IsAlarmLayoutShown())
                services->OnHomeKey();
            services->PlayEnterClick();
        }
        break;
    case kKeyMenu:
        CloseAllPopupContainers();
        if (services != nullptr) {
            if (!services->IsAlarmLayoutShown()) {
                services->ToggleMenu();
                m_hintCounter = 0;
            }
            services->PlayEnterClick();
        }
        break;
    default:
        break;
    }
    m_enterState = static_cast<std::int32_t>(kKeyEnterReleased);
}

void VTScreenManager::OnEscape()
{
    const VTScreenItem* focus = GetFocusItem();
    VTObjectPool* pool = focus != nullptr ? InputPoolOf(focus->GetPoolObjRef().GetPoolId()) : nullptr;
    // Without a focused item in an existing pool ESC does nothing here: no pop-up closes and no
    // click sounds.
    if (pool == nullptr)
        return;
    // Copied before the pop-ups close, so the id does not depend on the focus item still being in
    // the list afterwards.
    const std::uint16_t objectId = focus->GetPoolObjRef().GetObjectId();
    VTObjectServices* services = VTGetObjectServices();
    if (VTContainer* top = GetTopPopupContainer()) {
        ClosePopupContainersTo(top->GetPoolId(), top->GetObjectId());
        if (services != nullptr)
            services->Invalidate(VT_CHANGE_FULL_REDRAW);
    }
    // The working-set menu sits over everything: ESC closes it first.
    VTObjectPool* regions = services != nullptr && services->IsMenuOpen() ? InputPoolOf(VT_POOL_PROPRIETARY_REGIONS)
                                                                         : nullptr;
    VTObjectPool& target = regions != nullptr ? *regions : *pool;
    target.SetFocusObjectId(objectId);
    target.OnEsc();
    if (services != nullptr)
        services->PlayEnterClick();
}

// --- Keys ---

void VTScreenManager::OnKey(const VTMessage& message)
{
    const KeyHandling key(m_handlingKey);
    ++m_keyEvents;
    std::uint32_t code = kKeyNone;
    std::uint8_t character = 0;
    message.GetKeyPressMessage(code);
    message.GetKeyPressKey(character);
    // The terminal sends the screen itself; a pending release must not act
    // on what the screen showed before.
    if (code == kKeyPrintScreen) {
        m_enterState = 0;
        return;
    }
    if (code == kKeyNone) {
        // A message without a key cancels a home or menu press waiting for its release. A pending
        // Enter press (4) is kept.
        if (m_enterState == static_cast<std::int32_t>(kKeyHome) || m_enterState == static_cast<std::int32_t>(kKeyMenu))
            m_enterState = 0;
        return;
    }
    if (ClearsPressedButton(code))
        VTButton::SetPressedButton(kNoId, kNoId);
    VTObjectServices* services = VTGetObjectServices();

    if (!IsDropDownOpen() && code >= kKeyShortcutA && code <= kKeyShortcutJ) {
        VTPoolObjRef object;
        std::int32_t x = 0;
        std::int32_t y = 0;
        // The codes map to the set's index from 0, so code 9 asks for shortcut 2. A shortcut
        // without an object keeps its code and goes on as an ordinary key.
        m_shortcuts.GetShortCut(code - kKeyShortcutA, object, x, y);
        VTObjectPool* pool = object.IsNull() ? nullptr : InputPoolOf(object.GetPoolId());
        VTDisplayable* target = pool != nullptr ? pool->GetDisplayableObject(object.GetObjectId()) : nullptr;
        if (target != nullptr) {
            // The shortcut presses its object as Enter would: what was
            // open closes first.
            bool focused = false;
            // An open edit must be left before the focus is forced elsewhere. A disabled object
            // closes nothing, and the code becomes kKeyNone, so no press follows.
            if (target->IsEnabled(0)) {
                if (IsEditOpen())
                    OnEscape();
                CloseAllPopupContainers();
                HideHint();
                focused = ForceFocus(object.GetPoolId(), object.GetObjectId());
            }
            code = focused ? kKeyEnterPressed : kKeyNone;
        }
    }

    // The order matters: with the backlight forced off, the dim mode is not asked about the key. A
    // swallowed key changes no enter state, so its later release has no press to act on, but the
    // redraw at the end is still requested.
    const bool swallowed =
        services != nullptr && (services->IsBacklightForcedOff() || services->TakeKeyForDimMode(code));
    if (!swallowed) {
        if (code == kKeyEscape && services != nullptr)
            services->SendEscMessage();
        if (character != 0 && character != 0xFF) {
            m_typedCharacter = true;
            if (services != nullptr && services->IsKeyboardOpen())
                services->TypeOnKeyboard(character);
            // A key the number pad takes becomes kKeyNone, which also changes the copy passed to
            // the pool hooks below.
            if (services != nullptr && services->IsNumberPadOpen() && services->OnNumberPadKey(code, character))
                code = kKeyNone;
        } else if (code != kKeyEnterReleased) {
            m_typedCharacter = false;
        }

        // The pools' hooks see the code as it stands now.
        VTSmallMessage key;
        key.SetData(message.GetBuffer(), message.GetMessageLength(), message.GetKind());
        key.SetSource(message.GetSource());
        // Read again from the message because code may have been replaced above. For a shortcut
        // that took the focus, original is its own code and the hooks receive kKeyEnterPressed.
        // The print-screen destination is carried over with it.
        std::uint32_t original = kKeyNone;
        message.GetKeyPressMessage(original);
        if (code != original) {
            std::uint8_t bus = 0xFF;
            std::uint8_t address = 0xFF;
            message.GetKeyPressPrintScreenDest(bus, address);
            key.SetKeyPressMessage(code, character);
            key.SetKeyPressPrintScreenDest(bus, address);
        }
        const VTScreenItem* focus = GetFocusItem();
        // The id is kept rather than only the pointer, since AfterKeyPress must go to the pool
        // that had the focus before the key was handled.
        const std::uint16_t focusPoolId = focus != nullptr ? focus->GetPoolObjRef().GetPoolId() : kNoId;
        VTObjectPool* pool = InputPoolOf(focusPoolId);
        bool handled = pool != nullptr && pool->OnKeyMessage(key);
        // The number edited in place takes its keys first; a release that
        // follows no press of Enter is not its to take.
        if (IsEditOpen() && !(code == kKeyEnterReleased && m_enterState != static_cast<std::int32_t>(kKeyEnterPressed)))
            if (VTInputNumber* number = VTInputNumber::GetEditedNumber())
                handled = number->OnKey(code);

        if (!handled) {
            switch (code) {
            case kKeyPrevious:
                HideHint();
                FocusPrevious();
                break;
            case kKeyNext:
                HideHint();
                FocusNext();
                break;
            case kKeyEscape:
                OnEscape();
                break;
            case kKeyEnterPressed:
                m_touchMode = false;
                // While the frame is off, Enter only turns it on. The enter state is not set to 4
                // here, so the release that follows is not taken as the end of this press, and the
                // next Enter does the pressing.
                if (m_focusFrameEnabled) {
                    PressFocusItem();
                    break;
                }
                m_focusFrameEnabled = true;
                break;
            case kKeyHome:
            case kKeyMenu:
                m_touchMode = false;
                m_focusFrameEnabled = true;
                // Only the press is noted; ReleaseFocusItem does the work when the key is let go.
                // Until then a print-screen or empty key message can still cancel it.
                m_enterState = static_cast<std::int32_t>(code);
                break;
            case kKeyEnterReleased:
                ReleaseFocusItem();
                break;
            default:
                m_touchMode = false;
                m_focusFrameEnabled = true;
                break;
            }
        }
        // The handling may have removed the pool: look it up again.
        if (VTObjectPool* after = InputPoolOf(focusPoolId))
            after->AfterKeyPress(key);
    }
    if (services != nullptr)
        services->Invalidate(kRedraw);
}

// --- Touches ---

bool VTScreenManager::OnDropDownRelease(const VTScreenItem& item)
{
    const VTPoolObjRef& reference = item.GetPoolObjRef();
    // True is returned even if the list is gone, so OnTouch does not run an ordinary release for a
    // row. When the list is found, the release has already been done here, and a second would be
    // wrong.
    if (item.IsListItem()) {
        VTObjectPool* pool = InputPoolOf(reference.GetPoolId());
        if (auto* list = pool != nullptr ? dynamic_cast<VTInputList*>(pool->GetInputList(reference.GetObjectId()))
                                         : nullptr) {
            list->TakeRow(item.GetListItemIndex());
            ReleaseFocusItem();
        }
        return true;
    }
    if (reference.GetPoolId() != VT_POOL_USER_SETTINGS)
        return false;
    if (reference.GetObjectId() == VTInputList::kPageUpButtonId) {
        StepDropDown(VTInputList::kPageUp);
        return true;
    }
    if (reference.GetObjectId() == VTInputList::kPageDownButtonId) {
        StepDropDown(VTInputList::kPageDown);
        return true;
    }
    return false;
}

void VTScreenManager::OnEditTouch(std::int32_t x, std::int32_t y, bool press)
{
    // Lifting ends the stepping wherever the finger is, so sliding off a step button cannot leave
    // it running.
    if (!press) {
        VTInputNumber::StopStepping();
        return;
    }
    // Searched from the last item back, so the later item wins where rectangles overlap. Other
    // buttons of the number pad are passed over and count as touching elsewhere.
    for (std::int32_t i = static_cast<std::int32_t>(m_main.GetCount()) - 1; i >= 0; --i) {
        const VTScreenItem& item = *m_main.GetItem(static_cast<std::uint32_t>(i));
        const VTPoolObjRef& reference = item.GetPoolObjRef();
        if (reference.GetPoolId() != VT_POOL_NUMBER_PAD || !item.AcceptsInput() || !item.GetRect().Contains(x, y))
            continue;
        const std::uint16_t id = reference.GetObjectId();
        if (id != kStepDownButton && id != kStepUpButton)
            continue;
        if (VTInputNumber* number = VTInputNumber::GetEditedNumber()) {
            if (id == kStepUpButton)
                number->StepUp();
            else
                number->StepDown();
        }
        return;
    }
    // Anywhere else the operator leaves the edit.
    if (VTObjectServices* services = VTGetObjectServices())
        services->SendEscMessage();
    OnEscape();
}

void VTScreenManager::OnTouch(std::int32_t x, std::int32_t y, std::int32_t state)
{
    const bool press = state == kTouchPressed;
    m_touchX = x;
    m_touchY = y;
    m_touchMode = true;
    m_typedCharacter = false;

    bool cancelled = false;
    if (!press) {
        // Uses the recorded focus rather than GetFocusItem, because a release concerns what the
        // press reached, not what a newer layout would choose.
        VTObjectPool* pool = InputPoolOf(m_focusReference.GetPoolId());
        VTDisplayable* focused = pool != nullptr ? pool->GetDisplayableObject(m_focusReference.GetObjectId()) : nullptr;
        if (focused != nullptr && pool->IsProprietaryPool()) {
            // The terminal's own screens act on lifting the finger only where
            // it went down: sliding off a button cancels it. An open list's
            // rows lie outside its field, which keeps the focus: there the
            // row lifted on decides.
            if (!m_focusRect.Contains(x, y) && !IsDropDownOpen()) {
                VTButton::SetPressedButton(kNoId, kNoId);
                focused->OnChange(VT_CHANGE_OLD_AREA);
                cancelled = true;
                m_enterState = static_cast<std::int32_t>(kKeyEnterReleased);
            }
        } else if (focused != nullptr && VTButton::IsButtonPressed()) {
            ReleaseFocusItem();
            return;
        }
    }

    VTObjectServices* services = VTGetObjectServices();
    // A touch has no key code, so the dim mode is asked with kKeyNone. A touch it takes does not
    // reach the items.
    if (services != nullptr && (services->IsBacklightForcedOff() || services->TakeKeyForDimMode(kKeyNone)))
        return;

    if (IsEditOpen()) {
        OnEditTouch(x, y, press);
        return;
    }

    const bool dropDown = IsDropDownOpen();
    // The hit index below belongs to this list only. That is why an open drop-down stores it in
    // m_dropDownFocusIndex and only a hit in the main list goes to SelectItem.
    VTScreenItemList& items = dropDown ? GetDropDownItemList() : m_main;
    std::int32_t hit = -1;
    for (std::int32_t i = static_cast<std::int32_t>(items.GetCount()) - 1; i >= 0 && hit < 0; --i) {
        const VTScreenItem& item = *items.GetItem(static_cast<std::uint32_t>(i));
        if ((item.AcceptsInput() || (dropDown && IsPageButton(item))) && item.GetRect().Contains(x, y))
            hit = i;
    }
    const VTScreenItem* item = hit >= 0 ? items.GetItem(static_cast<std::uint32_t>(hit)) : nullptr;
    VTObjectPool* pool = item != nullptr ? InputPoolOf(item->GetPoolObjRef().GetPoolId()) : nullptr;
    if (pool != nullptr) {
        bool handled = false;
        if (press && dropDown && IsPageButton(*item)) {
            // Paging acts on the release. Pressed as a field, the settings
            // pool's button would be held, and lifting off a held button ends
            // the touch before the paging.
            m_dropDownFocusIndex = hit;
            m_hintCounter = 0;
            return;
        }
        if (press) {
            if (dropDown)
                m_dropDownFocusIndex = hit;
            else
                SelectItem(hit, true);
            pool->SetFocusObjectId(item->GetPoolObjRef().GetObjectId());
        } else if (dropDown) {
            handled = OnDropDownRelease(*item);
        }
        if (press) {
            // Holding the finger down lets the hint appear after two ticks; lifting puts the
            // counter past the label's range.
            m_hintCounter = 0;
            PressFocusItem();
        } else {
            m_hintCounter = kHintHidden;
            // A cancelled touch must not activate what now lies under the finger, and a handled
            // one has already had its release or paged the list.
            if (!cancelled && !handled)
                ReleaseFocusItem();
            m_dropDownFocusIndex = -1;
        }
        return;
    }

    // Reached only when the touch hit no usable item. With the keyboard or number pad open such
    // touches are ignored. Otherwise the menu closes on the release and a drop-down on the press.
    if (services == nullptr || services->IsKeyboardOpen() || services->IsNumberPadOpen())
        return;
    if (!press && services->IsMenuOpen()) {
        OnEscape();
    } else if (press && dropDown) {
        services->SendEscMessage();
        OnEscape();
    }
}
