#include "VTObjects/VTInputBoolean.hpp"

#include "MessageLibrary/VTMessage.hpp"
#include "VTGAL/VTGALWin32.hpp"
#include "VTObjects/VTAttributes.hpp"
#include "VTObjects/VTObjectPool.hpp"
#include "VTObjects/VTRecordFields.hpp"

namespace {

constexpr std::uint8_t kErrorVariable = 5;
constexpr std::uint8_t kErrorValue = 26;
constexpr std::uint8_t kErrorEnabled = 27;
constexpr std::int32_t kInset = 4;
constexpr std::uint32_t kSolid = 0xFFFFFFFFu;

} // namespace

std::uint32_t VTInputBoolean::Parse(const std::uint8_t*& cursor, std::uint32_t& remaining)
{
    VTRecordReader reader(cursor, remaining);
    std::uint8_t background = 0;
    std::uint16_t width = 0;
    std::uint8_t value = 0;
    std::uint8_t enabled = 1;
    std::uint8_t macroCount = 0;
    reader.Read(background);
    reader.Read(width);
    reader.Read(m_fontAttributes);
    reader.Read(m_variableId);
    reader.Read(value);
    reader.Read(enabled);
    reader.Read(macroCount);
    StoreBackgroundColour(background);
    SetSize(width, width);
    m_value = value;
    m_enabled = enabled;
    if (reader.Failed())
        return reader.Result();
    SetMacroCount(macroCount);
    return ParseMacros(cursor, remaining);
}

std::uint32_t VTInputBoolean::Emit(std::uint8_t* buffer)
{
    VTRecordWriter writer(buffer);
    writer.Write(GetBackgroundColour());
    writer.Write(GetWidth());
    writer.Write(m_fontAttributes);
    writer.Write(m_variableId);
    writer.Write(static_cast<std::uint8_t>(m_value));
    writer.Write(static_cast<std::uint8_t>(m_enabled));
    writer.Write(GetMacroCount());
    writer.Skip(EmitMacros(writer.At()));
    return writer.Written();
}

bool VTInputBoolean::IsSelectable() const { return const_cast<VTInputBoolean*>(this)->IsEnabled(0); }

bool VTInputBoolean::UsesObject(std::uint16_t objectId) const
{
    return objectId != kNoId && (objectId == m_fontAttributes || objectId == m_variableId);
}

std::uint32_t VTInputBoolean::CheckReferences()
{
    VTObjectPool* pool = GetPool();
    if (pool == nullptr)
        return VT_RESULT_OTHER_ERROR;
    std::uint32_t result = 0;
    auto fail = [&](std::uint8_t code, std::uint32_t bits) {
        pool->AddError(GetObjectId(), VT_TYPE_INPUT_BOOLEAN, code);
        result |= bits;
    };
    result |= CheckFontReference(*pool, m_fontAttributes);
    if (m_variableId != kNoId && pool->GetNumberVariable(m_variableId) == nullptr)
        fail(kErrorVariable, VT_RESULT_BAD_REFERENCE);
    if (m_value > 1)
        fail(kErrorValue, VT_RESULT_INVALID_VALUE);
    if (m_enabled > 1)
        fail(kErrorEnabled, VT_RESULT_INVALID_VALUE);
    return result;
}

std::uint32_t VTInputBoolean::CheckAttribute(std::uint8_t attributeId, const VTMessage& message)
{
    switch (attributeId) {
    case 1:
        return CheckColour(GetBackgroundColour(), message.GetUCHAR(4));
    case 2:
        return VT_RESULT_SECOND_STAGE;
    case 3:
        return CheckObjectReference(m_fontAttributes, message.GetUSHRT(4), VT_TYPE_FONT_ATTRIBUTES, false);
    case 4:
        return CheckObjectReference(m_variableId, message.GetUSHRT(4), VT_TYPE_NUMBER_VARIABLE, true);
    default:
        return VTNumberField::CheckAttribute(attributeId, message);
    }
}

std::uint32_t VTInputBoolean::SetAttribute(std::uint8_t attributeId, const VTMessage& message)
{
    bool changed = false;
    std::uint32_t result = 0;
    switch (attributeId) {
    case 1: {
        std::uint8_t colour = GetBackgroundColour();
        result = SetColour(colour, message.GetUCHAR(4), changed);
        StoreBackgroundColour(colour);
        break;
    }
    case 2: {
        const std::uint16_t width = message.GetUSHRT(4);
        if (width != GetWidth()) {
            OnChange(VT_CHANGE_OLD_AREA);
            SetSize(width, width);
            OnChange(VT_CHANGE_NEW_AREA);
        }
        return 0;
    }
    case 3:
        result = SetObjectReference(m_fontAttributes, message.GetUSHRT(4), VT_TYPE_FONT_ATTRIBUTES, false, changed);
        break;
    case 4:
        result = SetObjectReference(m_variableId, message.GetUSHRT(4), VT_TYPE_NUMBER_VARIABLE, true, changed);
        break;
    default:
        return VTNumberField::SetAttribute(attributeId, message);
    }
    if (changed)
        OnChange(VT_CHANGE_OLD_AREA);
    return result;
}

std::uint32_t VTInputBoolean::CheckSize(std::uint16_t, std::uint16_t) { return VT_RESULT_SECOND_STAGE; }

std::uint32_t VTInputBoolean::ChangeSize(std::uint16_t width, std::uint16_t)
{
    // Always square.
    return VTNumberField::ChangeSize(width, width);
}

std::uint32_t VTInputBoolean::OnEnterRelease()
{
    if (m_enabled == 0)
        return 0;
    const std::uint32_t value = GetValue() != 0 ? 0 : 1;
    ChangeValue(value, true);
    OnEvent(VT_EVENT_ON_INPUT_FIELD_SELECTION);
    OnEvent(VT_EVENT_ON_ENTRY_OF_A_VALUE);
    OnEvent(VT_EVENT_ON_ENTRY_OF_A_NEW_VALUE);
    OnEvent(VT_EVENT_ON_INPUT_FIELD_DESELECTION);
    SendSelection(true);
    const std::uint16_t target = m_variableId != kNoId ? m_variableId : GetObjectId();
    const std::uint8_t bytes[8] = {VT_FUNC_CHANGE_NUMERIC_VALUE, static_cast<std::uint8_t>(target),
                                   static_cast<std::uint8_t>(target >> 8), 0xFF, static_cast<std::uint8_t>(value),
                                   0, 0, 0};
    VTSmallMessage change;
    change.SetData(bytes, sizeof bytes, VT_MSG_KIND_VT_TO_ECU);
    SendMessage(change);
    SendSelection(false);
    return 0;
}

void VTInputBoolean::Draw(VTGALWin32& surface, std::int32_t x, std::int32_t y)
{
    const std::int32_t w = GetWidth();
    const std::int32_t h = GetHeight();
    VTObjectPool* pool = GetPool();
    if (pool != nullptr && pool->IsProprietaryPool())
        surface.FillRect(GetBackgroundColour(), x + kInset, y + kInset, w - 2 * kInset, h - 2 * kInset);
    else
        surface.FillRect(GetBackgroundColour(), x, y, w, h);
    if (GetValue() != 0) {
        const auto* font = pool != nullptr ? dynamic_cast<const VTFontAttribute*>(pool->GetFontAttributes(m_fontAttributes))
                                           : nullptr;
        const std::uint8_t colour = font != nullptr ? font->GetColour() : 0;
        const std::int32_t mid = y + h / 2;
        const std::int32_t l = x + (w - 6) / 4;
        if (w <= 14) {
            surface.FillRect(colour, x + 4, y + 4, w - 8, h - 8);
        } else {
            std::int32_t o = 6;
            if (w <= 20) {
                o = 4;
                surface.Line(colour, x + 4, mid, l + 5, y + h - 4, 1, kSolid);
            } else if (w <= 24) {
                o = 5;
                surface.Line(colour, x + 5, mid, l + 5, y + h - 5, 2, kSolid);
            } else {
                surface.Line(colour, x + 6, mid, l + 6, y + h - 6, 3, kSolid);
            }
            surface.Line(colour, l + o, y + h - o, x + w - o, y + o, o - 3, kSolid);
        }
    }
    VTInputOutputField::Draw(surface, x, y);
}
