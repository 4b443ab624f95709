#include "VTObjects/VTFields.hpp"

#include <algorithm>
#include <cstring>

#include "MessageLibrary/VTMessage.hpp"
#include "VTGAL/VTGALWin32.hpp"
#include "VTObjects/VTNumberVariable.hpp"
#include "VTObjects/VTObjectPool.hpp"
#include "VTObjects/VTObjectServices.hpp"
#include "VTObjects/VTRecordFields.hpp"
#include "VTObjects/VTStringValue.hpp"

namespace {

constexpr std::uint8_t kSelectForFocus = 0xFF;
constexpr std::uint8_t kSelectForInput = 0;
constexpr std::uint8_t kDisabledGrey = 8;
constexpr std::uint8_t kFrameColour = 230;

bool IsProprietaryPoolOf(const VTObject& object)
{
    const VTObjectPool* pool = object.GetPool();
    return pool != nullptr && pool->IsProprietaryPool();
}

VTPoolObjRef SelfOf(const VTObject& object) { return VTPoolObjRef(object.GetPoolId(), object.GetObjectId()); }

} // namespace

bool VTSetTextValue(std::string& buffer, const std::uint8_t* text, std::uint32_t length, bool proprietary)
{
    const std::string incoming = text != nullptr ? std::string(reinterpret_cast<const char*>(text), length) : std::string();
    // Only proprietary pools grow a text.
    if (proprietary && incoming.size() > buffer.size()) {
        buffer = incoming;
        return true;
    }
    // The declared length stays: a longer text is cut, the rest is NULs (in
    // proprietary pools too, so that writing the value back or sending it
    // shows no bytes of the old text).
    std::string replaced(buffer.size(), '\0');
    const std::size_t copied = std::min(incoming.size(), buffer.size());
    replaced.replace(0, copied, incoming, 0, copied);
    if (replaced == buffer)
        return false;
    buffer = std::move(replaced);
    return true;
}

void VTCutTrailingSpaces(std::string& buffer)
{
    for (std::size_t i = buffer.size(); i > 0 && (buffer[i - 1] == ' ' || buffer[i - 1] == '\0'); --i)
        buffer[i - 1] = '\0';
}

std::uint32_t VTSendStringValue(VTObject& object, const std::string& text)
{
    if (!IsProprietaryPoolOf(object))
        return VT_RESULT_RESPOND;
    VTLargeMessage answer;
    if (!answer.SetMessageLength(static_cast<std::uint32_t>(text.size()) + 5))
        return VT_RESULT_RESPOND;
    answer.SetKind(VT_MSG_KIND_VT_TO_ECU);
    answer.SetUCHAR(0, VT_PROP_GET_STRING_VALUE);
    answer.SetUSHRT(1, object.GetObjectId());
    answer.SetUSHRT(3, static_cast<std::uint16_t>(text.size()));
    answer.WriteBytes(5, text.data(), static_cast<std::uint32_t>(text.size()));
    object.SendMessage(answer);
    return VT_RESULT_RESPOND;
}

// --- VTInputOutputField ---

VTObject* VTInputOutputField::FindVariable(std::uint8_t type) const
{
    VTObjectPool* pool = GetPool();
    if (m_variableId == kNoId || pool == nullptr)
        return nullptr;
    if (m_variablePoolId != kNoId) {
        VTObjectServices* services = VTGetObjectServices();
        pool = services != nullptr ? services->GetObjectPool(m_variablePoolId) : nullptr;
        VTObject* object = pool != nullptr ? pool->FindObject(m_variableId) : nullptr;
        return object != nullptr && object->GetType() == type ? object : nullptr;
    }
    return pool->GetObject(m_variableId, type);
}

VTStringVariable* VTInputOutputField::GetStringVariable() const
{
    return dynamic_cast<VTStringVariable*>(FindVariable(VT_TYPE_STRING_VARIABLE));
}

VTNumberVariable* VTInputOutputField::GetNumberVariable() const
{
    return dynamic_cast<VTNumberVariable*>(FindVariable(VT_TYPE_NUMBER_VARIABLE));
}

void VTInputOutputField::SetVariableReference(std::uint16_t id)
{
    m_variableId = id;
    OnChange(VT_CHANGE_OLD_AREA);
}

void VTInputOutputField::SetVariablePool(std::uint16_t poolId)
{
    m_variablePoolId = poolId;
    OnChange(VT_CHANGE_OLD_AREA);
}

bool VTInputOutputField::IsEnabled(std::uint32_t region)
{
    if (!IsInputType(GetType()))
        return true;
    const VTObjectPool* pool = GetPool();
    return m_enabled != 0 && (pool == nullptr || pool->IsInputAllowed(region));
}

bool VTInputOutputField::IsInputInProgress() const
{
    const VTPoolObjRef self = SelfOf(*this);
    const VTObjectPool* pool = GetPool();
    VTObjectServices* services = VTGetObjectServices();
    return VTOpenDropDownRecord() == self || VTNumberEditRecord() == self ||
           (pool != nullptr && pool->GetNumberEditObjectId() == GetObjectId()) ||
           (services != nullptr && services->IsKeyboardEditing(self));
}

std::uint32_t VTInputOutputField::CheckEnable(bool enable)
{
    if (!enable && IsInputInProgress())
        return VT_RESULT_INPUT_ACTIVE;
    return (m_enabled != 0) == enable ? 0 : VT_RESULT_SECOND_STAGE;
}

std::uint32_t VTInputOutputField::SetEnable(bool enable)
{
    if (!enable && IsInputInProgress())
        return VT_RESULT_INPUT_ACTIVE;
    if ((m_enabled != 0) == enable)
        return 0;
    OnChange(VT_CHANGE_OLD_AREA);
    m_enabled = enable ? 1 : 0;
    OnEvent(enable ? VT_EVENT_ON_ENABLE : VT_EVENT_ON_DISABLE);
    OnChange(VT_CHANGE_NEW_AREA);
    return 0;
}

std::uint32_t VTInputOutputField::SelectionBlocked() const
{
    if (VTIsOperatorInputActive())
        return VT_RESULT_INPUT_ACTIVE | (m_enabled == 0 ? VT_RESULT_DISABLED : 0);
    return m_enabled == 0 ? VT_RESULT_DISABLED : 0;
}

std::uint32_t VTInputOutputField::CheckSelect(bool forFocus)
{
    const VTObjectPool* pool = GetPool();
    if (pool == nullptr || pool->GetWorkingSet() == nullptr)
        return VT_RESULT_OTHER_ERROR;
    if (GetType() == VT_TYPE_INPUT_BOOLEAN && !forFocus)
        return VT_RESULT_OTHER_ERROR;
    const std::uint32_t blocked = SelectionBlocked();
    return blocked != 0 ? blocked : VT_RESULT_SECOND_STAGE;
}

std::uint32_t VTInputOutputField::Select(bool forFocus)
{
    const VTObjectPool* pool = GetPool();
    if (pool == nullptr || pool->GetWorkingSet() == nullptr)
        return VT_RESULT_OTHER_ERROR;
    if (const std::uint32_t blocked = SelectionBlocked())
        return blocked;
    const std::uint8_t type = GetType();
    if (pool->IsProprietaryPool() && type == VT_TYPE_INPUT_STRING && !forFocus) {
        OnEnterPress();
        OnEnterRelease();
        OnChange(VT_CHANGE_OLD_AREA);
        return 0;
    }
    VTObjectServices* services = VTGetObjectServices();
    const VTPoolObjRef self = SelfOf(*this);
    // Only a focus request counts the mask just made active: an activation
    // for data input would open its input over a page that is being shown.
    if (services == nullptr || !(forFocus ? services->IsObjectShownAfterChanges(self) : services->IsObjectShown(self)))
        return VT_RESULT_NOT_SHOWN;
    services->ReleaseHeldButton();
    services->ForceFocus(self);
    OnChange(VT_CHANGE_OLD_AREA);
    if (!forFocus) {
        if (type == VT_TYPE_INPUT_BOOLEAN)
            return VT_RESULT_OTHER_ERROR;
        if (type == VT_TYPE_INPUT_STRING || type == VT_TYPE_INPUT_NUMBER || type == VT_TYPE_INPUT_LIST) {
            OnEnterPress();
            OnEnterRelease();
        }
    }
    OnChange(VT_CHANGE_OLD_AREA);
    return 0;
}

std::uint32_t VTInputOutputField::CheckFontReference(VTObjectPool& pool, std::uint16_t fontId) const
{
    constexpr std::uint8_t kErrorNoFont = 24;
    constexpr std::uint8_t kErrorFont = 25;
    std::uint8_t code = 0;
    if (fontId == kNoId) {
        if (!pool.IsProprietaryPool())
            code = kErrorNoFont;
    } else if (pool.GetFontAttributes(fontId) == nullptr) {
        code = kErrorFont;
    }
    if (code == 0)
        return 0;
    pool.AddError(GetObjectId(), GetType(), code);
    return VT_RESULT_BAD_REFERENCE;
}

void VTInputOutputField::SendSelection(bool open)
{
    VTSmallMessage selection;
    const std::uint8_t bytes[8] = {VT_FUNC_SELECT_INPUT_OBJECT,
                                   static_cast<std::uint8_t>(GetObjectId()),
                                   static_cast<std::uint8_t>(GetObjectId() >> 8),
                                   static_cast<std::uint8_t>(open ? 1 : 0),
                                   0xFF,
                                   0xFF,
                                   0xFF,
                                   0xFF};
    selection.SetData(bytes, sizeof bytes, VT_MSG_KIND_VT_TO_ECU);
    SendMessage(selection);
}

std::uint32_t VTInputOutputField::OnEnterRelease()
{
    if (m_enabled == 0)
        return 0;
    m_editing ^= 1;
    OnChange(VT_CHANGE_OLD_AREA);
    SendSelection(m_editing != 0);
    OnEvent(m_editing != 0 ? VT_EVENT_ON_INPUT_FIELD_SELECTION : VT_EVENT_ON_INPUT_FIELD_DESELECTION);
    return 0;
}

std::uint32_t VTInputOutputField::OnEsc()
{
    if (m_editing == 0)
        return VT_RESULT_INPUT_ACTIVE;
    m_editing = 0;
    OnChange(VT_CHANGE_OLD_AREA);
    SendSelection(false);
    OnEvent(VT_EVENT_ON_ESC);
    OnEvent(VT_EVENT_ON_INPUT_FIELD_DESELECTION);
    return 0;
}

std::uint32_t VTInputOutputField::WriteOptions(std::uint8_t* out)
{
    *out = static_cast<std::uint8_t>(m_enabled);
    return 1;
}

void VTInputOutputField::Draw(VTGALWin32& surface, std::int32_t x, std::int32_t y)
{
    const std::int32_t width = GetWidth();
    const std::int32_t height = GetHeight();
    if (m_enabled == 0) {
        surface.DitherRect(kDisabledGrey, x, y, width, height);
    } else if (IsProprietaryPoolOf(*this)) {
        surface.BevelFrame(kFrameColour, x, y, width, height);
        surface.Rect(0, x, y, width, height, 1, 0xFFFFFFFFu, 0);
    }
}

std::uint32_t VTInputOutputField::PreProcessMessage(const VTMessage& message)
{
    switch (message.GetCommand()) {
    case VT_FUNC_ENABLE_DISABLE: {
        const std::uint8_t flag = message.GetUCHAR(3);
        return flag > 1 ? VT_RESULT_INVALID_VALUE : CheckEnable(flag != 0);
    }
    case VT_FUNC_ECU_SELECT_INPUT_OBJECT: {
        const std::uint8_t option = message.GetUCHAR(3);
        if (option != kSelectForFocus && option != kSelectForInput)
            return VT_RESULT_OTHER_ERROR;
        return CheckSelect(option == kSelectForFocus);
    }
    case VT_FUNC_ESC:
        return VT_RESULT_RESPOND;
    default:
        return VTDisplayable::PreProcessMessage(message);
    }
}

std::uint32_t VTInputOutputField::ProcessMessage(const VTMessage& message)
{
    switch (message.GetCommand()) {
    case VT_FUNC_ENABLE_DISABLE: {
        const std::uint8_t flag = message.GetUCHAR(3);
        return flag > 1 ? VT_RESULT_INVALID_VALUE : SetEnable(flag != 0);
    }
    case VT_FUNC_ECU_SELECT_INPUT_OBJECT: {
        const std::uint8_t option = message.GetUCHAR(3);
        if (option != kSelectForFocus && option != kSelectForInput)
            return VT_RESULT_OTHER_ERROR;
        return Select(option == kSelectForFocus);
    }
    case VT_FUNC_ESC: {
        const std::uint32_t result = OnEsc();
        // The server answers on this same message.
        const_cast<VTMessage&>(message).SetUSHRT(1, GetObjectId());
        return result;
    }
    default:
        return VTDisplayable::ProcessMessage(message);
    }
}

// --- VTTextField ---

bool VTTextField::IsProprietary() const { return IsProprietaryPoolOf(*this); }

void VTTextField::SetTextBuffer(const std::uint8_t* text, std::uint32_t length)
{
    if (VTSetTextValue(m_text, text, length, IsProprietary()))
        OnChange(VT_CHANGE_OLD_AREA);
}

std::uint32_t VTTextField::CheckChangeString(const std::uint8_t*, std::uint32_t length)
{
    return IsProprietary() || length <= m_text.size() ? VT_RESULT_SECOND_STAGE : VT_RESULT_INVALID_VALUE;
}

std::uint32_t VTTextField::ChangeString(const std::uint8_t* text, std::uint32_t length)
{
    if (!IsProprietary() && length > m_text.size())
        return VT_RESULT_INVALID_VALUE;
    SetTextBuffer(text, length);
    return 0;
}

std::uint32_t VTTextField::PreProcessMessage(const VTMessage& message)
{
    if (message.GetCommand() != VT_FUNC_CHANGE_STRING_VALUE)
        return VTInputOutputField::PreProcessMessage(message);
    return VTWithStringValue(message, [this](const std::uint8_t* text, std::uint32_t length) {
        return CheckChangeString(text, length);
    });
}

std::uint32_t VTTextField::ProcessMessage(const VTMessage& message)
{
    if (message.GetCommand() != VT_FUNC_CHANGE_STRING_VALUE)
        return VTInputOutputField::ProcessMessage(message);
    return VTWithStringValue(message, [this](const std::uint8_t* text, std::uint32_t length) {
        return ChangeString(text, length);
    });
}

// --- VTNumberField ---

std::uint32_t VTNumberField::GetValue() const
{
    const VTNumberVariable* variable = GetNumberVariable();
    return variable != nullptr ? variable->GetValue() : m_value;
}

void VTNumberField::SetValue(std::uint32_t value, bool toVariable)
{
    VTNumberVariable* variable = toVariable ? GetNumberVariable() : nullptr;
    if (variable != nullptr)
        variable->SetValue(value);
    else
        m_value = value;
}

std::uint32_t VTNumberField::ChangeValue(std::uint32_t value, bool toVariable)
{
    if (value != GetValue()) {
        SetValue(value, toVariable);
        OnChange(VT_CHANGE_OLD_AREA);
    }
    if (VTObjectPool* pool = GetPool())
        pool->OnNumericValueChanged(GetObjectId());
    return 0;
}

std::uint32_t VTNumberField::PreProcessMessage(const VTMessage& message)
{
    if (message.GetCommand() != VT_FUNC_ECU_CHANGE_NUMERIC_VALUE)
        return VTTextField::PreProcessMessage(message);
    if (GetType() == VT_TYPE_INPUT_NUMBER && m_editing != 0)
        return VT_RESULT_INPUT_ACTIVE;
    return CheckChangeValue(message.GetULONG(4));
}

std::uint32_t VTNumberField::ProcessMessage(const VTMessage& message)
{
    if (message.GetCommand() != VT_FUNC_ECU_CHANGE_NUMERIC_VALUE)
        return VTTextField::ProcessMessage(message);
    const std::uint32_t result = ChangeValue(message.GetULONG(4), false);
    if (result == 0)
        OnEvent(VT_EVENT_ON_CHANGE_VALUE);
    return result;
}

// --- VTStringVariable ---

bool VTStringVariable::IsProprietary() const { return IsProprietaryPoolOf(*this); }

std::uint32_t VTStringVariable::Parse(const std::uint8_t*& cursor, std::uint32_t& remaining)
{
    std::uint16_t length = 0;
    VTRecordReader reader(cursor, remaining);
    reader.Read(length);
    if (reader.Failed())
        return reader.Result();
    const std::uint32_t arrived = std::min<std::uint32_t>(length, remaining);
    // The declared length stays; what did not arrive reads as NULs.
    m_value.assign(length, '\0');
    std::memcpy(m_value.data(), cursor, arrived);
    cursor += arrived;
    remaining -= arrived;
    VTCutTrailingSpaces(m_value);
    if (arrived < length) {
        remaining = 0;
        return VT_RESULT_NO_MEMORY;
    }
    return 0;
}

std::uint32_t VTStringVariable::Emit(std::uint8_t* buffer)
{
    VTRecordWriter writer(buffer);
    writer.Write(GetLength());
    writer.WriteBytes(m_value.data(), GetLength());
    return writer.Written();
}

void VTStringVariable::SetValue(const std::uint8_t* text, std::uint32_t length)
{
    if (VTSetTextValue(m_value, text, length, IsProprietary()))
        OnChange(VT_CHANGE_USERS);
}

std::uint32_t VTStringVariable::CheckChangeString(const std::uint8_t*, std::uint32_t length)
{
    return IsProprietary() || length <= m_value.size() ? VT_RESULT_SECOND_STAGE
                                                       : VT_RESULT_SECOND_STAGE | VT_RESULT_INVALID_VALUE;
}

std::uint32_t VTStringVariable::ChangeString(const std::uint8_t* text, std::uint32_t length)
{
    if (!IsProprietary() && length > m_value.size()) {
        VTCutTrailingSpaces(m_value);
        return VT_RESULT_INVALID_VALUE;
    }
    SetValue(text, length);
    VTCutTrailingSpaces(m_value);
    return 0;
}

std::uint32_t VTStringVariable::PreProcessMessage(const VTMessage& message)
{
    switch (message.GetCommand()) {
    case VT_FUNC_CHANGE_STRING_VALUE: {
        return VTWithStringValue(message, [this](const std::uint8_t* text, std::uint32_t length) {
            return CheckChangeString(text, length);
        });
    }
    case VT_PROP_GET_STRING_VALUE:
        return IsProprietary() ? VT_RESULT_DEFER : VT_RESULT_OTHER_ERROR;
    default:
        return VTObject::PreProcessMessage(message);
    }
}

std::uint32_t VTStringVariable::ProcessMessage(const VTMessage& message)
{
    switch (message.GetCommand()) {
    case VT_FUNC_CHANGE_STRING_VALUE: {
        return VTWithStringValue(message, [this](const std::uint8_t* text, std::uint32_t length) {
            return ChangeString(text, length);
        });
    }
    case VT_PROP_GET_STRING_VALUE:
        return VTSendStringValue(*this, m_value);
    default:
        return VTObject::ProcessMessage(message);
    }
}
