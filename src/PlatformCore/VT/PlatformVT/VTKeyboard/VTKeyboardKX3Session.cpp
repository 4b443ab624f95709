#include "VTKeyboard/VTKeyboardKX3Session.hpp"

#include <algorithm>

#include "VTKeyboard/VTPoolCommands.hpp"
#include "VTObjects/VTAttributes.hpp"
#include "VTObjects/VTFields.hpp"
#include "VTObjects/VTInputString.hpp"
#include "VTObjects/VTObjectPool.hpp"
#include "VTObjects/VTObjectServices.hpp"
#include "VTObjects/VTObjectTypes.hpp"

namespace {

bool IsLineEndOrBlank(char c) { return c == '\r' || c == '\n' || c == ' '; }

} // namespace

VTInputString* VTKeyboardKX3Session::GetEditedInputString() const
{
    VTObjectServices* services = VTGetObjectServices();
    VTObjectPool* pool = services != nullptr && m_poolId != kNoId ? services->GetObjectPool(m_poolId) : nullptr;
    return pool != nullptr ? dynamic_cast<VTInputString*>(pool->GetInputString(m_objectId)) : nullptr;
}

const VTInputAttribute* VTKeyboardKX3Session::GetAttributes() const
{
    VTInputString* string = GetEditedInputString();
    VTObjectPool* pool = string != nullptr ? string->GetPool() : nullptr;
    return pool != nullptr && m_attributesId != kNoId
               ? dynamic_cast<const VTInputAttribute*>(pool->GetInputAttributes(m_attributesId))
               : nullptr;
}

void VTKeyboardKX3Session::Open(std::uint16_t poolId, std::uint16_t objectId)
{
    m_length = 0;
    m_maximum = 0;
    m_attributesId = kNoId;
    m_poolId = poolId;
    m_objectId = objectId;
    VTInputString* string = GetEditedInputString();
    if (string == nullptr)
        return;
    m_attributesId = string->GetInputAttributesId();
    m_maximum = std::min<std::uint16_t>(string->GetLength(), kMaxLength);
    const std::string& text = string->GetShownText();
    std::size_t end = std::min(text.find('\0'), text.size());
    while (end > 0 && IsLineEndOrBlank(text[end - 1]))
        --end;
    for (std::size_t i = 0; i < end; ++i)
        if (IsCharAllowed(static_cast<std::uint8_t>(text[i])))
            Append(static_cast<std::uint8_t>(text[i]));
}

void VTKeyboardKX3Session::Append(std::uint8_t character)
{
    if (m_length >= m_maximum) {
        if (VTObjectServices* services = VTGetObjectServices())
            services->PlayToneForNode(1, kFullFrequency, kFullOnTime, 0, kFullNode);
        return;
    }
    m_text[m_length++] = static_cast<char>(character);
}

void VTKeyboardKX3Session::Backspace()
{
    if (m_length == 0)
        return;
    const char removed = m_text[--m_length];
    if ((removed == '\r' || removed == '\n') && m_length > 0 &&
        (m_text[m_length - 1] == '\r' || m_text[m_length - 1] == '\n'))
        --m_length;
}

void VTKeyboardKX3Session::Commit()
{
    VTInputString* string = GetEditedInputString();
    if (string == nullptr)
        return;
    std::string padded = GetText();
    padded.resize(std::max<std::size_t>(padded.size(), m_maximum), ' ');
    const std::string& current = string->GetShownText();
    const bool changed = current.size() != padded.size() || current != padded;
    VTObjectPool* pool = string->GetPool();
    VTStringVariable* variable = string->GetStringVariable();
    if (pool != nullptr)
        VTPoolSetText(*pool, variable != nullptr ? variable->GetObjectId() : string->GetObjectId(), padded);
    string->OnEnterRelease();
    string->OnEvent(VT_EVENT_ON_ENTRY_OF_A_VALUE);
    if (changed)
        string->OnEvent(VT_EVENT_ON_ENTRY_OF_A_NEW_VALUE);
}

void VTKeyboardKX3Session::Cancel()
{
    if (VTInputString* string = GetEditedInputString())
        string->OnEsc();
}

std::string VTKeyboardKX3Session::GetDisplayText() const
{
    return m_length == 0 ? std::string() : GetText() + '_';
}

bool VTKeyboardKX3Session::IsCharAllowed(std::uint8_t character) const
{
    const VTInputAttribute* attributes = GetAttributes();
    return attributes == nullptr || attributes->IsValidCharacter(character);
}

bool VTKeyboardKX3Session::GetValidCharacters(std::string& text) const
{
    text.clear();
    const VTInputAttribute* attributes = GetAttributes();
    if (attributes == nullptr || !attributes->IsListValid())
        return false;
    text = attributes->GetCharacters();
    return true;
}

std::string VTKeyboardKX3Session::GetCaption() const
{
    VTInputString* string = GetEditedInputString();
    const auto* label = string != nullptr ? dynamic_cast<const VTStringVariable*>(string->GetLabelVariable()) : nullptr;
    if (label == nullptr)
        return std::string();
    const std::string& value = label->GetValue();
    return value.substr(0, value.find('\0'));
}
