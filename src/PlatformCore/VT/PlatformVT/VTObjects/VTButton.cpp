#include "VTObjects/VTButton.hpp"

#include <cstring>

#include "MessageLibrary/VTMessage.hpp"
#include "VTGAL/VTGALWin32.hpp"
#include "VTObjects/VTObjectPool.hpp"
#include "VTObjects/VTObjectServices.hpp"
#include "VTObjects/VTRecordFields.hpp"
#include "VTObjects/VTScreenItem.hpp"

namespace {

constexpr std::uint8_t kErrorButtonOptions = 28;
constexpr std::uint8_t kErrorKeyCode = 38;
// The face sits inside a 3-pixel border; the content 1 pixel further in.
constexpr std::int32_t kFaceInset = 3;
constexpr std::int32_t kContentInset = 4;
// How far the content moves down while the button is pressed.
constexpr std::int32_t kPressedShift = 3;
constexpr std::uint8_t kDisabledColour = 8;
constexpr std::uint8_t kSelectFocus = 0xFF;
constexpr std::uint8_t kOptionLatchable = 1;
constexpr std::uint8_t kOptionsLatched = 3;

} // namespace

std::uint32_t VTCheckShortcutAttribute(const VTObject& object, std::uint8_t value)
{
    const VTObjectPool* pool = object.GetPool();
    if (pool == nullptr || !pool->IsProprietaryPool())
        return VT_RESULT_INVALID_ATTRIBUTE;
    return value > 1 ? VT_RESULT_INVALID_VALUE : VT_RESULT_SECOND_STAGE;
}

std::uint32_t VTWriteShortcutRecord(std::uint8_t* buffer, std::uint16_t objectId, bool set)
{
    if (!set)
        return 0;
    const std::uint8_t command[8] = {VT_FUNC_CHANGE_ATTRIBUTE,
                                     static_cast<std::uint8_t>(objectId),
                                     static_cast<std::uint8_t>(objectId >> 8),
                                     VTSoftKey::kAttributeShortcut,
                                     1,
                                     0xFF,
                                     0xFF,
                                     0xFF};
    return VTWriteVTPRecord(buffer, command);
}

// --- The pressed-button record ---

void VTButton::SetPressedButton(std::uint16_t objectId, std::uint16_t poolId)
{
    VTPoolObjRef& record = VTPressedButtonRecord();
    if (!record.IsNull()) {
        VTObjectServices* services = VTGetObjectServices();
        VTObjectPool* pool = services != nullptr ? services->GetObjectPool(record.GetPoolId()) : nullptr;
        if (VTObject* previous = pool != nullptr ? pool->GetButtonOrKey(record.GetObjectId()) : nullptr)
            previous->OnChange(VT_CHANGE_NEW_AREA);
    }
    record = VTPoolObjRef(poolId, objectId);
    if (record.IsNull())
        VTPressedButtonState() = VT_BUTTON_RELEASED;
}

bool VTButton::IsButtonPressed() { return !VTPressedButtonRecord().IsNull(); }

bool VTButton::MarkButtonHeld()
{
    if (!IsButtonPressed())
        return false;
    VTPressedButtonState() = VT_BUTTON_HELD;
    return true;
}

std::uint32_t VTButton::GetActivationState() { return VTPressedButtonState(); }

// --- VTButton ---

bool VTButton::IsProprietary() const
{
    const VTObjectPool* pool = GetPool();
    return pool != nullptr && pool->IsProprietaryPool();
}

bool VTButton::IsPressed() const
{
    if (m_latchable != 0 && m_latched != 0)
        return true;
    return VTPressedButtonRecord() == VTPoolObjRef(GetPoolId(), GetObjectId());
}

bool VTButton::IsEnabled(std::uint32_t region)
{
    const VTObjectPool* pool = GetPool();
    return m_enabled != 0 && (pool == nullptr || pool->IsInputAllowed(region));
}

bool VTButton::IsSelectable() const { return const_cast<VTButton*>(this)->IsEnabled(0); }

std::uint64_t VTButton::GetAllowedChildTypes() const
{
    if (IsProprietary())
        return VTTypeBit(0) | VTTypeBit(3) | VTTypeBits(11, 20) | VTTypeBit(27);
    return VTTypeBit(3) | VTTypeBits(11, 16) | VTTypeBit(20) | VTTypeBit(27);
}

std::uint32_t VTButton::OnEnterPress()
{
    VTObjectPool* pool = GetPool();
    SetPressedButton(GetObjectId(), GetPoolId());
    OnChange(VT_CHANGE_NEW_AREA);
    if (pool == nullptr || pool->GetWorkingSet() == nullptr)
        return 0;
    std::uint32_t& state = VTPressedButtonState();
    if (state != VT_BUTTON_RELEASED) {
        state = VT_BUTTON_HELD;
        return 0;
    }
    state = VT_BUTTON_PRESSED;
    if (!(IsLatchable() && m_latched != 0))
        OnEvent(VT_EVENT_ON_KEY_PRESS);
    return 0;
}

std::uint32_t VTButton::OnEnterRelease()
{
    SetPressedButton(kNoId, kNoId);
    VTPressedButtonState() = VT_BUTTON_RELEASED;
    OnEvent(VT_EVENT_ON_KEY_RELEASE);
    return 0;
}

std::uint32_t VTButton::CheckEnable(const VTMessage& message) const
{
    const std::uint8_t value = message.GetUCHAR(3);
    if (value > 1)
        return VT_RESULT_INVALID_VALUE;
    return (value != 0) == (m_enabled != 0) ? 0 : VT_RESULT_SECOND_STAGE;
}

std::uint32_t VTButton::SetEnable(bool enabled)
{
    if (enabled == (m_enabled != 0))
        return 0;
    OnChange(VT_CHANGE_OLD_AREA);
    if (!enabled)
        StoreSelected(false);
    m_enabled = enabled ? 1 : 0;
    OnChange(VT_CHANGE_NEW_AREA);
    return 0;
}

std::uint32_t VTButton::CheckSelectInput(const VTMessage& message)
{
    VTObjectPool* pool = GetPool();
    if (message.GetUCHAR(3) != kSelectFocus || !IsProprietary() || pool->GetWorkingSet() == nullptr)
        return VT_RESULT_OTHER_ERROR;
    if (m_enabled == 0)
        return VT_RESULT_NOT_SHOWN | VT_RESULT_DISABLED;
    VTObjectServices* services = VTGetObjectServices();
    if (services == nullptr || !services->IsObjectShownAfterChanges(VTPoolObjRef(GetPoolId(), GetObjectId())))
        return VT_RESULT_NOT_SHOWN;
    if (VTIsDropDownOpen() || services->IsNumberPadOpen() || services->IsKeyboardOpen())
        return VT_RESULT_INPUT_ACTIVE;
    return VT_RESULT_SECOND_STAGE;
}

std::uint32_t VTButton::SelectInput()
{
    VTObjectServices* services = VTGetObjectServices();
    if (services != nullptr) {
        if (services->IsMenuMode())
            services->CloseMenu();
        services->ForceFocus(VTPoolObjRef(GetPoolId(), GetObjectId()));
    }
    OnChange(VT_CHANGE_OLD_AREA);
    return 0;
}

std::uint32_t VTButton::PreProcessMessage(const VTMessage& message)
{
    if (message.GetKind() == VT_MSG_KIND_ECU_TO_VT) {
        switch (message.GetCommand()) {
        case VT_FUNC_ECU_SELECT_INPUT_OBJECT:
            return CheckSelectInput(message);
        case VT_FUNC_ENABLE_DISABLE:
            if (IsProprietary())
                return CheckEnable(message);
            break;
        default:
            break;
        }
    }
    return VTParent::PreProcessMessage(message);
}

std::uint32_t VTButton::ProcessMessage(const VTMessage& message)
{
    if (message.GetKind() == VT_MSG_KIND_ECU_TO_VT) {
        switch (message.GetCommand()) {
        case VT_FUNC_ECU_SELECT_INPUT_OBJECT: {
            // Checked again: the state may have changed between the stages.
            const std::uint32_t check = CheckSelectInput(message);
            return check == VT_RESULT_SECOND_STAGE ? SelectInput() : check;
        }
        case VT_FUNC_ENABLE_DISABLE:
            if (IsProprietary()) {
                const std::uint8_t value = message.GetUCHAR(3);
                return value > 1 ? VT_RESULT_INVALID_VALUE : SetEnable(value != 0);
            }
            break;
        default:
            break;
        }
    }
    return VTParent::ProcessMessage(message);
}

std::uint32_t VTButton::WriteVTPCommands(std::uint8_t* buffer)
{
    std::uint32_t written = VTParent::WriteVTPCommands(buffer);
    if (m_enabled != 0)
        return written;
    const std::uint16_t id = GetObjectId();
    const std::uint8_t disable[8] = {VT_FUNC_ENABLE_DISABLE,
                                     static_cast<std::uint8_t>(id),
                                     static_cast<std::uint8_t>(id >> 8),
                                     0,
                                     0xFF,
                                     0xFF,
                                     0xFF,
                                     0xFF};
    return written + VTWriteVTPRecord(buffer + written, disable);
}

std::uint32_t VTButton::GetVTPCommandsSize() const
{
    return VTParent::GetVTPCommandsSize() + (m_enabled == 0 ? kVTPCommandRecordSize : 0);
}

void VTButton::Render(const VTRect& clip, VTScreenItemList& list, std::int32_t x, std::int32_t y,
                      bool selectableContext)
{
    if (clip.IsEmpty())
        return;
    VTDisplayable::Render(clip, list, x, y, selectableContext);
    const bool pressed = IsPressed();
    const std::int32_t shift = pressed ? kPressedShift : 0;
    VTRect content(x + kContentInset, y + kContentInset + shift, GetWidth() - 2 * kContentInset,
                   GetHeight() - 2 * kContentInset);
    content.Intersect(clip);
    RenderChildren(content, list, x + kContentInset, y + kContentInset + shift, selectableContext);
    if (pressed && GetBackgroundColour() != kNoColour && !content.IsEmpty())
        AddBlendItem(content, list);
    if (!IsEnabled(0)) {
        VTRect whole(x, y, GetWidth(), GetHeight());
        whole.Intersect(clip);
        AddDitherItem(whole, list);
    }
}

void VTButton::Draw(VTGALWin32& surface, std::int32_t x, std::int32_t y)
{
    const std::int32_t width = GetWidth();
    const std::int32_t height = GetHeight();
    if (GetBackgroundColour() != kNoColour)
        surface.FillRect(GetBackgroundColour(), x + kFaceInset, y + kFaceInset, width - 2 * kFaceInset,
                         height - 2 * kFaceInset);
    const std::uint8_t border = GetBorderColour();
    if (border != kNoColour) {
        if (IsPressed())
            surface.ButtonBorderLatched(border, x, y, width, height);
        else
            surface.ButtonBorder(border, x, y, width, height);
    }
    if (!IsEnabled(0))
        surface.DitherRect(kDisabledColour, x, y, width, height);
}

// --- VTInputButton ---

std::uint32_t VTInputButton::Parse(const std::uint8_t*& cursor, std::uint32_t& remaining)
{
    VTRecordReader reader(cursor, remaining);
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint8_t background = 0;
    std::uint8_t keyCode = 0;
    std::uint8_t childCount = 0;
    std::uint8_t macroCount = 0;
    reader.Read(width);
    reader.Read(height);
    reader.Read(background);
    reader.Read(m_borderColour);
    reader.Read(keyCode);
    reader.Read(m_options);
    reader.Read(childCount);
    reader.Read(macroCount);
    SetSize(width, height);
    StoreBackgroundColour(background);
    SetKeyCode(keyCode);
    // "Latched but not latchable" means nothing; taken as a plain button
    // without an error entry.
    if (m_options == 2)
        m_options = 0;
    SetLatching((m_options & kOptionLatchable) != 0 && m_options < 4, m_options == kOptionsLatched);
    SetDeclaredChildCount(childCount);
    SetMacroCount(macroCount);
    if (reader.Failed())
        return reader.Result();
    const std::uint32_t result = ParseChildren(cursor, remaining);
    return result != 0 ? result : ParseMacros(cursor, remaining);
}

std::uint8_t VTInputButton::GetOptions() const
{
    if (!IsLatchable())
        return 0;
    return IsLatched() ? kOptionsLatched : kOptionLatchable;
}

std::uint32_t VTInputButton::GetSerializedSize() const
{
    return 11 + VTParent::GetSerializedSize() + VTObjectWithMacros::GetSerializedSize();
}

std::uint32_t VTInputButton::Emit(std::uint8_t* buffer)
{
    VTRecordWriter writer(buffer);
    writer.Write(GetWidth());
    writer.Write(GetHeight());
    writer.Write(GetBackgroundColour());
    writer.Write(m_borderColour);
    writer.Write(GetKeyCode());
    writer.Write(GetOptions());
    writer.Write(static_cast<std::uint8_t>(GetDeclaredChildCount()));
    writer.Write(GetMacroCount());
    writer.Skip(VTParent::Emit(writer.At()));
    writer.Skip(EmitMacros(writer.At()));
    return writer.Written();
}

std::uint32_t VTInputButton::CheckReferences()
{
    if (m_options < 4)
        return 0;
    if (VTObjectPool* pool = GetPool())
        pool->AddError(GetObjectId(), GetType(), kErrorButtonOptions);
    return VT_RESULT_INVALID_VALUE;
}

std::uint32_t VTInputButton::OnEnterPress()
{
    VTButton::OnEnterPress();
    if (IsLatchable())
        SetLatching(true, !IsLatched());
    return 0;
}

std::uint32_t VTInputButton::OnEnterRelease()
{
    if (IsLatchable() && IsLatched()) {
        SetPressedButton(kNoId, kNoId);
        VTPressedButtonState() = VT_BUTTON_RELEASED;
        return 0;
    }
    return VTButton::OnEnterRelease();
}

std::uint32_t VTInputButton::CheckAttribute(std::uint8_t attributeId, const VTMessage& message)
{
    const std::uint8_t value = message.GetUCHAR(4);
    switch (attributeId) {
    case kAttributeWidth:
    case kAttributeHeight:
    case kAttributeKeyCode:
        return VT_RESULT_SECOND_STAGE;
    case kAttributeBackground:
        return CheckColour(GetBackgroundColour(), value);
    case kAttributeBorder:
        return CheckColour(m_borderColour, value);
    case kAttributeOptions: {
        const VTObjectPool* pool = GetPool();
        if (pool == nullptr || !pool->IsProprietaryPool() || value == 2 || value > kOptionsLatched)
            return VT_RESULT_INVALID_ATTRIBUTE;
        return VT_RESULT_SECOND_STAGE;
    }
    default:
        return VTButton::CheckAttribute(attributeId, message);
    }
}

std::uint32_t VTInputButton::SetOptions(std::uint8_t options, bool& changed)
{
    const VTObjectPool* pool = GetPool();
    changed = false;
    if (pool == nullptr || !pool->IsProprietaryPool() || options == 2 || options > kOptionsLatched)
        return VT_RESULT_INVALID_ATTRIBUTE;
    changed = options != GetOptions();
    m_options = options;
    SetLatching((options & kOptionLatchable) != 0, options == kOptionsLatched);
    return 0;
}

std::uint32_t VTInputButton::SetAttribute(std::uint8_t attributeId, const VTMessage& message)
{
    const std::uint8_t value = message.GetUCHAR(4);
    bool changed = false;
    std::uint32_t result = 0;
    switch (attributeId) {
    case kAttributeWidth:
    case kAttributeHeight: {
        const std::uint16_t size = message.GetUSHRT(4);
        const std::uint16_t width = attributeId == kAttributeWidth ? size : GetWidth();
        const std::uint16_t height = attributeId == kAttributeHeight ? size : GetHeight();
        if (width != GetWidth() || height != GetHeight()) {
            OnChange(VT_CHANGE_OLD_AREA);
            SetSize(width, height);
            OnChange(VT_CHANGE_NEW_AREA);
        }
        return 0;
    }
    case kAttributeBackground: {
        std::uint8_t colour = GetBackgroundColour();
        result = SetColour(colour, value, changed);
        StoreBackgroundColour(colour);
        break;
    }
    case kAttributeBorder:
        result = SetColour(m_borderColour, value, changed);
        break;
    case kAttributeKeyCode:
        SetKeyCode(value);
        return 0;
    case kAttributeOptions:
        result = SetOptions(value, changed);
        break;
    default:
        return VTButton::SetAttribute(attributeId, message);
    }
    if (changed)
        OnChange(VT_CHANGE_NEW_AREA);
    return result;
}

// --- VTSoftKey ---

VTSoftKey::VTSoftKey() { SetSize(kSize, kSize); }

std::uint32_t VTSoftKey::Parse(const std::uint8_t*& cursor, std::uint32_t& remaining)
{
    VTRecordReader reader(cursor, remaining);
    std::uint8_t background = 0;
    std::uint8_t keyCode = 0;
    std::uint8_t childCount = 0;
    std::uint8_t macroCount = 0;
    reader.Read(background);
    reader.Read(keyCode);
    reader.Read(childCount);
    reader.Read(macroCount);
    StoreBackgroundColour(background);
    SetKeyCode(keyCode);
    SetDeclaredChildCount(childCount);
    SetMacroCount(macroCount);
    if (reader.Failed())
        return reader.Result();
    const std::uint32_t result = ParseChildren(cursor, remaining);
    return result != 0 ? result : ParseMacros(cursor, remaining);
}

std::uint32_t VTSoftKey::GetSerializedSize() const
{
    return 5 + VTParent::GetSerializedSize() + VTObjectWithMacros::GetSerializedSize();
}

std::uint32_t VTSoftKey::Emit(std::uint8_t* buffer)
{
    VTRecordWriter writer(buffer);
    writer.Write(GetBackgroundColour());
    writer.Write(GetKeyCode());
    writer.Write(static_cast<std::uint8_t>(GetDeclaredChildCount()));
    writer.Write(GetMacroCount());
    writer.Skip(VTParent::Emit(writer.At()));
    writer.Skip(EmitMacros(writer.At()));
    return writer.Written();
}

std::uint32_t VTSoftKey::WriteVTPCommands(std::uint8_t* buffer)
{
    const std::uint32_t written = VTButton::WriteVTPCommands(buffer);
    return written + VTWriteShortcutRecord(buffer + written, GetObjectId(), m_shortcut != 0);
}

std::uint32_t VTSoftKey::GetVTPCommandsSize() const
{
    return VTButton::GetVTPCommandsSize() + (m_shortcut != 0 ? kVTPCommandRecordSize : 0);
}

std::uint32_t VTSoftKey::CheckReferences()
{
    VTObjectPool* pool = GetPool();
    if (GetKeyCode() != 0 || pool == nullptr || pool->IsProprietaryPool())
        return 0;
    pool->AddError(GetObjectId(), GetType(), kErrorKeyCode);
    return VT_RESULT_TRIVIAL;
}

std::uint32_t VTSoftKey::CheckGraph(VTGraphPath& path, std::uint64_t allowed)
{
    // A soft key mask allows only keys and pointers below itself; narrowing
    // the key's content by that too would refuse every key with a label.
    // What a key may show is the key's own table.
    if (((allowed >> VT_TYPE_KEY) & 1) != 0)
        allowed |= GetAllowedChildTypes();
    return VTButton::CheckGraph(path, allowed);
}

std::uint32_t VTSoftKey::CheckSize(std::uint16_t, std::uint16_t) { return VT_RESULT_OTHER_ERROR; }
std::uint32_t VTSoftKey::ChangeSize(std::uint16_t, std::uint16_t) { return VT_RESULT_OTHER_ERROR; }

std::uint32_t VTSoftKey::CheckAttribute(std::uint8_t attributeId, const VTMessage& message)
{
    const std::uint8_t value = message.GetUCHAR(4);
    switch (attributeId) {
    case kAttributeBackground:
        return CheckColour(GetBackgroundColour(), value);
    case kAttributeKeyCode:
        return value == 0 ? VT_RESULT_INVALID_VALUE : VT_RESULT_SECOND_STAGE;
    case kAttributeShortcut:
        return VTCheckShortcutAttribute(*this, value);
    default:
        return VTButton::CheckAttribute(attributeId, message);
    }
}

std::uint32_t VTSoftKey::SetAttribute(std::uint8_t attributeId, const VTMessage& message)
{
    const std::uint8_t value = message.GetUCHAR(4);
    switch (attributeId) {
    case kAttributeBackground: {
        bool changed = false;
        std::uint8_t colour = GetBackgroundColour();
        const std::uint32_t result = SetColour(colour, value, changed);
        StoreBackgroundColour(colour);
        if (changed)
            OnChange(VT_CHANGE_NEW_AREA);
        return result;
    }
    case kAttributeKeyCode:
        if (value == 0)
            return VT_RESULT_INVALID_VALUE;
        SetKeyCode(value);
        return 0;
    case kAttributeShortcut: {
        const std::uint32_t check = VTCheckShortcutAttribute(*this, value);
        if (check != VT_RESULT_SECOND_STAGE)
            return check;
        SetShortcutFlag(value);
        return 0;
    }
    default:
        return VTButton::SetAttribute(attributeId, message);
    }
}

void VTSoftKey::SetShortcutFlag(std::uint8_t flag)
{
    VTObjectPool* pool = GetPool();
    if (pool == nullptr || flag == m_shortcut)
        return;
    m_shortcut = flag;
    if (flag != 0)
        pool->GetPanes().AddObject(*this);
    else
        pool->GetPanes().RemoveObject(*this);
    if (VTObjectServices* services = VTGetObjectServices())
        services->OnKeyShortcutChanged(VTPoolObjRef(GetPoolId(), GetObjectId()));
}
