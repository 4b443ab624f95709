/*
 * Loads, checks, changes and draws a text field that the operator edits on the on-screen keyboard.
 * Parse and Emit walk one record in the same field order, so a field added to one has to be added
 * to the other and to the size computed in the header. Attribute changes come in two passes:
 * CheckAttribute judges a value without storing it, and SetAttribute judges it again, stores it
 * and asks for a repaint if it differs. Enter opens the keyboard while no edit runs and reports
 * the shown text while one does.
 */
#include "VTObjects/VTInputString.hpp"

#include <algorithm>

#include "MessageLibrary/VTMessage.hpp"
#include "VTGAL/VTGALWin32.hpp"
#include "VTObjects/VTObjectPool.hpp"
#include "VTObjects/VTObjectServices.hpp"
#include "VTObjects/VTRecordFields.hpp"

namespace {

constexpr std::uint8_t kErrorInputAttributes = 32;
constexpr std::uint8_t kErrorEnabled = 27;
constexpr std::uint8_t kMaxOptions = 3;
constexpr std::int32_t kProprietaryInset = 4;
// The report's length is one byte.
constexpr std::uint32_t kMaxReportedLength = 255;

VTPoolObjRef SelfOf(const VTObject& object) { return VTPoolObjRef(object.GetPoolId(), object.GetObjectId()); }

} // namespace

// An object destroyed in mid-edit takes the keyboard down with it. The services are asked whether
// the keyboard edits this very object, so that the edit of another field is left alone.
VTInputString::~VTInputString()
{
    VTObjectServices* services = VTGetObjectServices();
    if (m_editing != 0 && services != nullptr && services->IsKeyboardEditing(SelfOf(*this))) {
        services->HideKeyboard();
        services->Invalidate(VT_CHANGE_FULL_REDRAW);
    }
}

std::uint32_t VTInputString::Parse(const std::uint8_t*& cursor, std::uint32_t& remaining)
{
    VTRecordReader reader(cursor, remaining);
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint8_t background = 0;
    std::uint8_t length = 0;
    reader.Read(width);
    reader.Read(height);
    reader.Read(background);
    reader.Read(m_fontAttributes);
    reader.Read(m_inputAttributes);
    reader.Read(m_options);
    reader.Read(m_variableId);
    reader.Read(m_justification);
    reader.Read(length);
    SetSize(width, height);
    StoreBackgroundColour(background);
    // One test covers all the reads above. It has to come before the text is taken, because length
    // means nothing if the fixed part was cut.
    if (reader.Failed())
        return reader.Result();
    // Kept as sent; what did not arrive reads as NULs.
    const std::uint32_t arrived = std::min<std::uint32_t>(length, remaining);
    m_text.assign(length, '\0');
    std::copy(cursor, cursor + arrived, m_text.begin());
    cursor += arrived;
    remaining -= arrived;
    // With a length of 10 and 4 bytes left, the text holds those 4 bytes and 6 NULs, and the
    // record fails here before the enabled byte and the macros are looked for.
    if (arrived < length) {
        remaining = 0;
        return VT_RESULT_NO_MEMORY;
    }
    std::uint8_t enabled = 1;
    std::uint8_t macroCount = 0;
    VTRecordReader tail(cursor, remaining);
    tail.Read(enabled);
    tail.Read(macroCount);
    // Stored before the tail is tested, so a record that ends after the enabled byte still keeps
    // that byte. Values above 1 are kept too and are reported by CheckReferences.
    m_enabled = enabled;
    if (tail.Failed())
        return tail.Result();
    // ParseMacros reads as many pairs as the count says, so the count has to be set first.
    SetMacroCount(macroCount);
    return ParseMacros(cursor, remaining);
}

std::uint32_t VTInputString::Emit(std::uint8_t* buffer)
{
    VTRecordWriter writer(buffer);
    writer.Write(GetWidth());
    writer.Write(GetHeight());
    writer.Write(GetBackgroundColour());
    writer.Write(m_fontAttributes);
    writer.Write(m_inputAttributes);
    writer.Write(m_options);
    writer.Write(m_variableId);
    writer.Write(m_justification);
    // This length and the number of text bytes below must agree, or a reader would take text for
    // the enabled byte.
    writer.Write(static_cast<std::uint8_t>(GetLength()));
    writer.WriteBytes(m_text.data(), GetLength());
    writer.Write(static_cast<std::uint8_t>(m_enabled));
    writer.Write(GetMacroCount());
    writer.Skip(EmitMacros(writer.At()));
    return writer.Written();
}

bool VTInputString::IsSelectable() const { return const_cast<VTInputString*>(this)->IsEnabled(0); }

// Adds the input attributes to the references the base class knows. An empty reference is no use
// of an object, so asking for kNoId does not match here.
bool VTInputString::UsesObject(std::uint16_t objectId) const
{
    return VTOutputString::UsesObject(objectId) || (objectId != kNoId && objectId == m_inputAttributes);
}

// Collects errors instead of stopping at the first: a bad attributes reference and a bad enabled
// byte are both logged and both appear in the result. Without a pool nothing can be looked up, and
// the base result stands.
std::uint32_t VTInputString::CheckReferences()
{
    std::uint32_t result = VTOutputString::CheckReferences();
    VTObjectPool* pool = GetPool();
    if (pool == nullptr)
        return result;
    if (m_inputAttributes != kNoId) {
        const VTObject* attributes = pool->FindObject(m_inputAttributes);
        if (attributes == nullptr || attributes->GetType() != VT_TYPE_INPUT_ATTRIBUTES) {
            pool->AddError(GetObjectId(), VT_TYPE_INPUT_STRING, kErrorInputAttributes);
            result |= VT_RESULT_BAD_REFERENCE;
        }
    }
    if (m_enabled > 1) {
        pool->AddError(GetObjectId(), VT_TYPE_INPUT_STRING, kErrorEnabled);
        result |= VT_RESULT_INVALID_VALUE;
    }
    return result;
}

std::uint32_t VTInputString::CheckAttribute(std::uint8_t attributeId, const VTMessage& message)
{
    // Both reads start at the same payload byte; the attribute id decides which of the two widths
    // counts.
    const std::uint8_t byte = message.GetUCHAR(4);
    const std::uint16_t word = message.GetUSHRT(4);
    switch (attributeId) {
    case 1:
    case 2:
    case 3:
    case 4:
        return VTOutputString::CheckAttribute(attributeId, message);
    case 5:
        return CheckObjectReference(m_inputAttributes, word, VT_TYPE_INPUT_ATTRIBUTES, true);
    case 6:
        return CheckByteBound(m_options, byte, kMaxOptions);
    case 7:
        return CheckObjectReference(m_variableId, word, VT_TYPE_STRING_VARIABLE, true);
    case 8:
        return CheckByteBound(m_justification, byte, 2);
    case kAttributeVariablePool:
        return VTOutputString::CheckAttribute(attributeId, message);
    default:
        return VTTextField::CheckAttribute(attributeId, message);
    }
}

std::uint32_t VTInputString::SetAttribute(std::uint8_t attributeId, const VTMessage& message)
{
    const std::uint8_t byte = message.GetUCHAR(4);
    const std::uint16_t word = message.GetUSHRT(4);
    bool changed = false;
    std::uint32_t result = 0;
    switch (attributeId) {
    case 1:
    case 2:
    case 3:
    case 4:
    case kAttributeVariablePool:
        return VTOutputString::SetAttribute(attributeId, message);
    case 5:
        result = SetObjectReference(m_inputAttributes, word, VT_TYPE_INPUT_ATTRIBUTES, true, changed);
        break;
    case 6:
        result = SetByteBound(m_options, byte, kMaxOptions, changed);
        break;
    case 7:
        result = SetObjectReference(m_variableId, word, VT_TYPE_STRING_VARIABLE, true, changed);
        break;
    case 8:
        result = SetByteBound(m_justification, byte, 2, changed);
        break;
    default:
        return VTTextField::SetAttribute(attributeId, message);
    }
    // changed stays false for a rejected value and for one equal to the current value, so neither
    // causes a repaint. None of these attributes alters the size, so the area already covered is
    // enough.
    if (changed)
        OnChange(VT_CHANGE_OLD_AREA);
    return result;
}

void VTInputString::ReportText()
{
    const VTStringVariable* variable = GetStringVariable();
    // The report names the variable when the field has one, and otherwise the field itself.
    const std::uint16_t target = variable != nullptr ? variable->GetObjectId() : GetObjectId();
    const std::string& text = GetShownText();
    // A text of 300 bytes is cut to 255, giving a message of 259 bytes. The length byte and the
    // copied bytes both use this cut value.
    const auto length = static_cast<std::uint32_t>(std::min<std::size_t>(text.size(), kMaxReportedLength));
    VTLargeMessage report;
    if (!report.SetMessageLength(4 + length))
        return;
    report.SetKind(VT_MSG_KIND_VT_TO_ECU);
    report.SetUCHAR(0, VT_FUNC_CHANGE_STRING_VALUE_REPORT);
    report.SetUSHRT(1, target);
    report.SetUCHAR(3, static_cast<std::uint8_t>(length));
    report.WriteBytes(4, text.data(), length);
    SendMessage(report);
}

// A disabled field ignores Enter altogether, without reaching the base class. The editing flag is
// tested before the base handler runs, so that the handler cannot influence which branch is taken.
std::uint32_t VTInputString::OnEnterRelease()
{
    if (m_enabled == 0)
        return 0;
    if (m_editing == 0) {
        if (VTObjectServices* services = VTGetObjectServices())
            services->OpenKeyboard(SelfOf(*this));
    } else {
        ReportText();
    }
    return VTOutputString::OnEnterRelease();
}

void VTInputString::Draw(VTGALWin32& surface, std::int32_t x, std::int32_t y)
{
    const VTObjectPool* pool = GetPool();
    // The inset applies on all four sides: in a proprietary pool a field of 100 by 30 leaves 92 by
    // 22 for the text. The base drawing below still gets the field's full position.
    const std::int32_t inset = pool != nullptr && pool->IsProprietaryPool() ? kProprietaryInset : 0;
    DrawShownText(surface, x + inset, y + inset, GetWidth() - 2 * inset, GetHeight() - 2 * inset, false);
    VTInputOutputField::Draw(surface, x, y);
}
