#include "VTObjects/VTOutputString.hpp"

#include <algorithm>

#include "MessageLibrary/VTMessage.hpp"
#include "VTGAL/VTGALWin32.hpp"
#include "VTObjects/VTAttributes.hpp"
#include "VTObjects/VTObjectPool.hpp"
#include "VTObjects/VTObjectServices.hpp"
#include "VTObjects/VTRecordFields.hpp"
#include "VTObjects/VTStringValue.hpp"

namespace {

constexpr std::uint8_t kErrorVariable = 33;
constexpr std::uint8_t kErrorOptions = 6;
constexpr std::uint8_t kErrorJustification = 30;
constexpr std::uint8_t kMaxOptions = 3;
constexpr std::uint8_t kStyleInverted = 0x10;
constexpr std::uint8_t kStyleFlashInverted = 0x20;
constexpr std::uint8_t kStyleFlashHidden = 0x40;
constexpr std::uint32_t kStyleTransparent = 0x80;

} // namespace

std::uint32_t VTOutputString::Parse(const std::uint8_t*& cursor, std::uint32_t& remaining)
{
    VTRecordReader reader(cursor, remaining);
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint8_t background = 0;
    std::uint16_t length = 0;
    reader.Read(width);
    reader.Read(height);
    reader.Read(background);
    reader.Read(m_fontAttributes);
    reader.Read(m_options);
    reader.Read(m_variableId);
    reader.Read(m_justification);
    reader.Read(length);
    SetSize(width, height);
    StoreBackgroundColour(background);
    if (reader.Failed())
        return reader.Result();
    // The declared length stays; what did not arrive reads as NULs.
    const std::uint32_t arrived = std::min<std::uint32_t>(length, remaining);
    m_text.assign(length, '\0');
    std::copy(cursor, cursor + arrived, m_text.begin());
    cursor += arrived;
    remaining -= arrived;
    VTCutTrailingSpaces(m_text);
    if (arrived < length) {
        remaining = 0;
        return VT_RESULT_NO_MEMORY;
    }
    std::uint8_t macroCount = 0;
    VTRecordReader macros(cursor, remaining);
    macros.Read(macroCount);
    if (macros.Failed())
        return macros.Result();
    SetMacroCount(macroCount);
    return ParseMacros(cursor, remaining);
}

std::uint32_t VTOutputString::Emit(std::uint8_t* buffer)
{
    VTRecordWriter writer(buffer);
    writer.Write(GetWidth());
    writer.Write(GetHeight());
    writer.Write(GetBackgroundColour());
    writer.Write(m_fontAttributes);
    writer.Write(m_options);
    writer.Write(m_variableId);
    writer.Write(m_justification);
    writer.Write(GetLength());
    writer.WriteBytes(m_text.data(), GetLength());
    writer.Write(GetMacroCount());
    writer.Skip(EmitMacros(writer.At()));
    return writer.Written();
}

const std::string& VTOutputString::GetShownText() const
{
    const VTStringVariable* variable = GetStringVariable();
    return variable != nullptr ? variable->GetValue() : m_text;
}

std::uint16_t VTOutputString::GetShownTextLength() const { return static_cast<std::uint16_t>(GetShownText().size()); }

bool VTOutputString::UsesObject(std::uint16_t objectId) const
{
    return objectId != kNoId && (objectId == m_fontAttributes || objectId == m_variableId);
}

std::uint32_t VTOutputString::CheckReferences()
{
    VTObjectPool* pool = GetPool();
    if (pool == nullptr)
        return VT_RESULT_OTHER_ERROR;
    std::uint32_t result = 0;
    auto fail = [&](std::uint8_t code, std::uint32_t bits) {
        pool->AddError(GetObjectId(), GetType(), code);
        result |= bits;
    };
    result |= CheckFontReference(*pool, m_fontAttributes);
    if (m_variableId != kNoId && m_variablePoolId == kNoId && pool->GetStringVariable(m_variableId) == nullptr)
        fail(kErrorVariable, VT_RESULT_BAD_REFERENCE);
    if (m_options > kMaxOptions)
        fail(kErrorOptions, VT_RESULT_INVALID_VALUE);
    if (m_justification > 2)
        fail(kErrorJustification, VT_RESULT_INVALID_VALUE);
    return result;
}

std::uint32_t VTOutputString::CheckAttribute(std::uint8_t attributeId, const VTMessage& message)
{
    const std::uint8_t byte = message.GetUCHAR(4);
    const std::uint16_t word = message.GetUSHRT(4);
    VTObjectPool* pool = GetPool();
    switch (attributeId) {
    case 1:
    case 2:
        return VT_RESULT_SECOND_STAGE;
    case 3:
        return CheckColour(GetBackgroundColour(), byte);
    case 4:
        return CheckObjectReference(m_fontAttributes, word, VT_TYPE_FONT_ATTRIBUTES, false);
    case 5:
        return CheckByteBound(m_options, byte, kMaxOptions);
    case 6:
        // Any existing object; in another pool the id is taken unchecked.
        if (word == kNoId || m_variablePoolId != kNoId)
            return VT_RESULT_SECOND_STAGE;
        return pool != nullptr && pool->FindObject(word) != nullptr ? VT_RESULT_SECOND_STAGE : VT_RESULT_INVALID_VALUE;
    case 7:
        return CheckByteBound(m_justification, byte, 2);
    case kAttributeVariablePool:
        return VT_RESULT_SECOND_STAGE;
    default:
        return VTTextField::CheckAttribute(attributeId, message);
    }
}

std::uint32_t VTOutputString::SetAttribute(std::uint8_t attributeId, const VTMessage& message)
{
    const std::uint8_t byte = message.GetUCHAR(4);
    const std::uint16_t word = message.GetUSHRT(4);
    bool changed = false;
    std::uint32_t result = 0;
    switch (attributeId) {
    case 1:
    case 2:
        if (word != (attributeId == 1 ? GetWidth() : GetHeight())) {
            OnChange(VT_CHANGE_OLD_AREA);
            SetSize(attributeId == 1 ? word : GetWidth(), attributeId == 2 ? word : GetHeight());
            OnChange(VT_CHANGE_NEW_AREA);
        }
        return 0;
    case 3: {
        std::uint8_t colour = GetBackgroundColour();
        result = SetColour(colour, byte, changed);
        StoreBackgroundColour(colour);
        break;
    }
    case 4:
        result = SetObjectReference(m_fontAttributes, word, VT_TYPE_FONT_ATTRIBUTES, false, changed);
        break;
    case 5:
        result = SetByteBound(m_options, byte, kMaxOptions, changed);
        break;
    case 6:
        if (CheckAttribute(attributeId, message) != VT_RESULT_SECOND_STAGE)
            return VT_RESULT_INVALID_VALUE;
        result = SetPlain(m_variableId, word, changed);
        break;
    case 7:
        result = SetByteBound(m_justification, byte, 2, changed);
        break;
    case kAttributeVariablePool: {
        VTObjectPool* pool = GetPool();
        // Other pools: answered without error, nothing changes.
        if (pool == nullptr || !pool->IsProprietaryPool())
            return 0;
        SetVariablePool(byte);
        return VT_RESULT_RESPOND;
    }
    default:
        return VTTextField::SetAttribute(attributeId, message);
    }
    if (changed)
        OnChange(VT_CHANGE_OLD_AREA);
    return result;
}

std::uint32_t VTOutputString::CheckChangeStringValue(const std::uint8_t* text, std::uint32_t length, bool toVariable)
{
    VTStringVariable* variable = toVariable ? GetStringVariable() : nullptr;
    return variable != nullptr ? variable->CheckChangeString(text, length) : CheckChangeString(text, length);
}

std::uint32_t VTOutputString::ChangeStringValue(const std::uint8_t* text, std::uint32_t length, bool toVariable)
{
    VTStringVariable* variable = toVariable ? GetStringVariable() : nullptr;
    if (variable != nullptr)
        return variable->ChangeString(text, length);
    const std::uint32_t result = ChangeString(text, length);
    VTCutTrailingSpaces(m_text);
    return result;
}

std::uint32_t VTOutputString::PreProcessMessage(const VTMessage& message)
{
    switch (message.GetCommand()) {
    case VT_FUNC_CHANGE_STRING_VALUE:
        return VTWithStringValue(message, [this](const std::uint8_t* text, std::uint32_t length) {
            return CheckChangeStringValue(text, length, false);
        });
    case VT_PROP_GET_STRING_VALUE: {
        const VTObjectPool* pool = GetPool();
        return pool != nullptr && pool->IsProprietaryPool() ? VT_RESULT_DEFER : VT_RESULT_OTHER_ERROR;
    }
    default:
        return VTTextField::PreProcessMessage(message);
    }
}

std::uint32_t VTOutputString::ProcessMessage(const VTMessage& message)
{
    switch (message.GetCommand()) {
    case VT_FUNC_CHANGE_STRING_VALUE: {
        const std::uint32_t result =
            VTWithStringValue(message, [this](const std::uint8_t* text, std::uint32_t length) {
                return ChangeStringValue(text, length, false);
            });
        if (result == 0)
            OnEvent(VT_EVENT_ON_CHANGE_VALUE);
        return result;
    }
    case VT_PROP_GET_STRING_VALUE:
        return VTSendStringValue(*this, GetShownText());
    default:
        return VTTextField::ProcessMessage(message);
    }
}

void VTOutputString::Draw(VTGALWin32& surface, std::int32_t x, std::int32_t y)
{
    DrawShownText(surface, x, y, GetWidth(), GetHeight(), true);
}

void VTOutputString::DrawShownText(VTGALWin32& surface, std::int32_t x, std::int32_t y, std::int32_t width,
                                   std::int32_t height, bool keepBackspace)
{
    VTObjectPool* pool = GetPool();
    const auto* font = pool != nullptr ? dynamic_cast<const VTFontAttribute*>(pool->GetFontAttributes(m_fontAttributes))
                                       : nullptr;
    const bool transparent = (m_options & kOptionTransparent) != 0;
    std::uint8_t background = transparent ? 255 : GetBackgroundColour();
    std::uint8_t fontColour = font != nullptr ? font->GetColour() : 0;
    std::uint8_t style = font != nullptr ? font->GetStyle() : 0;
    VTObjectServices* services = VTGetObjectServices();
    const bool phase = services != nullptr && services->IsFlashPhaseOn();
    if ((style & kStyleFlashInverted) != 0)
        style = phase ? (style | kStyleInverted) : (style & ~kStyleInverted);
    if ((style & kStyleFlashHidden) != 0 && !phase)
        return;
    if ((style & kStyleInverted) != 0)
        std::swap(fontColour, background);
    const std::string& text = GetShownText();
    surface.DrawText(text.c_str(), x, y, width, height, font != nullptr ? font->GetSize() : 0,
                     font != nullptr ? font->GetFontType() : 0, fontColour, background,
                     style | (transparent ? kStyleTransparent : 0), m_justification, (m_options & kOptionWrap) != 0,
                     keepBackspace);
}
