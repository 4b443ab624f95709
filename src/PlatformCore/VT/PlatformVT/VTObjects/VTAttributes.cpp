#include "VTObjects/VTAttributes.hpp"

#include <algorithm>

#include "MessageLibrary/VTMessage.hpp"
#include "VTGAL/VTGALWin32.hpp"
#include "VTObjects/VTObjectPool.hpp"
#include "VTObjects/VTObjectServices.hpp"
#include "VTObjects/VTRecordFields.hpp"
#include "VTObjects/VTStringValue.hpp"

namespace {

constexpr std::uint8_t kErrorFillType = 18;
constexpr std::uint8_t kErrorFillPattern = 19;
constexpr std::uint8_t kErrorFontType = 20;
constexpr std::uint8_t kErrorFontStyle = 21;
constexpr std::uint8_t kErrorFontSize = 22;
constexpr std::uint8_t kErrorValidationType = 23;

constexpr std::uint8_t kMaxFontSize = 14;
constexpr std::uint8_t kMaxFillType = 3;
// Change Font Attributes reports each bad value with a flag of its own.
constexpr std::uint32_t kInvalidColour = VT_RESULT_INVALID_VALUE;
constexpr std::uint32_t kInvalidSize = VT_RESULT_INVALID_VALUE2;
constexpr std::uint32_t kInvalidType = VT_RESULT_INVALID_TYPE;
constexpr std::uint32_t kInvalidStyle = VT_RESULT_STORE_FAILED;
constexpr std::uint32_t kInvalidPattern = VT_RESULT_INVALID_ATTRIBUTE;

bool IsProprietaryPool(const VTObject& object)
{
    const VTObjectPool* pool = object.GetPool();
    return pool != nullptr && pool->IsProprietaryPool();
}

} // namespace

template <typename Self>
std::uint32_t VTGraphicAttributes::ParseRecord(Self& self, const std::uint8_t*& cursor, std::uint32_t& remaining)
{
    VTRecordReader reader(cursor, remaining);
    self.Fields([&reader](auto& field) { reader.Read(field); });
    std::uint8_t macroCount = 0;
    reader.Read(macroCount);
    if (reader.Failed())
        return reader.Result();
    SetMacroCount(macroCount);
    return ParseMacros(cursor, remaining);
}

template <typename Self> std::uint32_t VTGraphicAttributes::EmitRecord(Self& self, std::uint8_t* buffer)
{
    VTRecordWriter writer(buffer);
    self.Fields([&writer](auto& field) { writer.Write(field); });
    writer.Write(GetMacroCount());
    writer.Skip(EmitMacros(writer.At()));
    return writer.Written();
}

// --- VTFontAttribute ---

VTFontAttribute::~VTFontAttribute()
{
    VTObjectServices* services = VTGetObjectServices();
    if (m_flashing && services != nullptr)
        services->RemoveFlashingObject(GetPoolId(), GetObjectId());
}

bool VTFontAttribute::IsFontTypeAllowed(std::uint8_t type) const
{
    if (!VTGALWin32::IsSupportedFontType(type))
        return false;
    return type <= 1 || (type >= 250 && IsProprietaryPool(*this));
}

bool VTFontAttribute::StyleAllowed(std::uint8_t style)
{
    VTObjectServices* services = VTGetObjectServices();
    const std::uint8_t mask = services != nullptr ? services->GetFontStyleMask() : 0x7F;
    return (style & ~mask) == 0;
}

void VTFontAttribute::UpdateFlashing()
{
    VTObjectServices* services = VTGetObjectServices();
    if (services == nullptr)
        return;
    const bool flashing = (m_style & kFlashingStyles) != 0;
    if (flashing)
        services->AddFlashingObject(GetPoolId(), GetObjectId());
    else if (m_flashing)
        services->RemoveFlashingObject(GetPoolId(), GetObjectId());
    m_flashing = flashing;
}

std::uint32_t VTFontAttribute::Parse(const std::uint8_t*& cursor, std::uint32_t& remaining)
{
    const std::uint32_t result = ParseRecord(*this, cursor, remaining);
    UpdateFlashing();
    return result;
}

std::uint32_t VTFontAttribute::Emit(std::uint8_t* buffer) { return EmitRecord(*this, buffer); }

std::uint32_t VTFontAttribute::CheckReferences()
{
    VTObjectPool* pool = GetPool();
    std::uint32_t result = 0;
    auto fail = [&](std::uint8_t code) {
        if (pool != nullptr)
            pool->AddError(GetObjectId(), VT_TYPE_FONT_ATTRIBUTES, code);
        result |= VT_RESULT_INVALID_VALUE;
    };
    if (!IsFontTypeAllowed(m_fontType))
        fail(kErrorFontType);
    if ((m_style & 0x80) != 0)
        fail(kErrorFontStyle);
    if (m_size > kMaxFontSize)
        fail(kErrorFontSize);
    return result;
}

std::uint32_t VTFontAttribute::CheckAttribute(std::uint8_t attributeId, const VTMessage& message)
{
    const std::uint8_t value = message.GetUCHAR(4);
    switch (attributeId) {
    case 1:
        return CheckColour(m_colour, value);
    case 2:
        return CheckByteBound(m_size, value, kMaxFontSize);
    case 3:
        return value == m_fontType ? 0 : IsFontTypeAllowed(value) ? VT_RESULT_SECOND_STAGE : VT_RESULT_INVALID_VALUE;
    case 4:
        return StyleAllowed(value) ? VT_RESULT_SECOND_STAGE : VT_RESULT_INVALID_VALUE;
    default:
        return VTGraphicAttributes::CheckAttribute(attributeId, message);
    }
}

std::uint32_t VTFontAttribute::SetAttribute(std::uint8_t attributeId, const VTMessage& message)
{
    const std::uint8_t value = message.GetUCHAR(4);
    bool changed = false;
    std::uint32_t result = 0;
    switch (attributeId) {
    case 1:
        result = SetColour(m_colour, value, changed);
        break;
    case 2:
        result = SetByteBound(m_size, value, kMaxFontSize, changed);
        break;
    case 3:
        if (value != m_fontType && !IsFontTypeAllowed(value))
            return VT_RESULT_INVALID_VALUE;
        result = SetPlain(m_fontType, value, changed);
        break;
    case 4:
        if (!StyleAllowed(value))
            return VT_RESULT_INVALID_VALUE;
        m_style = value;
        UpdateFlashing();
        changed = true;
        break;
    default:
        return VTGraphicAttributes::SetAttribute(attributeId, message);
    }
    if (changed)
        OnChange(VT_CHANGE_USERS);
    return result;
}

std::uint32_t VTFontAttribute::ValueFlags(std::uint8_t colour, std::uint8_t size, std::uint8_t type,
                                          std::uint8_t style) const
{
    std::uint32_t flags = 0;
    if (!ColourFitsDepth(colour))
        flags |= kInvalidColour;
    if (size > kMaxFontSize)
        flags |= kInvalidSize;
    if (!IsFontTypeAllowed(type))
        flags |= kInvalidType;
    if (!StyleAllowed(style))
        flags |= kInvalidStyle;
    return flags;
}

std::uint32_t VTFontAttribute::CheckChangeFontAttributes(std::uint8_t colour, std::uint8_t size, std::uint8_t type,
                                                         std::uint8_t style)
{
    return VT_RESULT_SECOND_STAGE | ValueFlags(colour, size, type, style);
}

std::uint32_t VTFontAttribute::ChangeFontAttributes(std::uint8_t colour, std::uint8_t size, std::uint8_t type,
                                                    std::uint8_t style)
{
    const std::uint32_t flags = ValueFlags(colour, size, type, style);
    if (flags == 0 && (colour != m_colour || size != m_size || type != m_fontType || style != m_style)) {
        m_colour = colour;
        m_size = size;
        m_fontType = type;
        m_style = style;
        OnChange(VT_CHANGE_USERS);
    }
    UpdateFlashing();
    OnEvent(VT_EVENT_ON_CHANGE_FONT_ATTRIBUTES);
    return flags;
}

std::uint32_t VTFontAttribute::PreProcessMessage(const VTMessage& message)
{
    if (message.GetCommand() == VT_FUNC_CHANGE_FONT_ATTRIBUTES)
        return CheckChangeFontAttributes(message.GetUCHAR(3), message.GetUCHAR(4), message.GetUCHAR(5),
                                         message.GetUCHAR(6));
    return VTGraphicAttributes::PreProcessMessage(message);
}

std::uint32_t VTFontAttribute::ProcessMessage(const VTMessage& message)
{
    if (message.GetCommand() == VT_FUNC_CHANGE_FONT_ATTRIBUTES)
        return ChangeFontAttributes(message.GetUCHAR(3), message.GetUCHAR(4), message.GetUCHAR(5),
                                    message.GetUCHAR(6));
    return VTGraphicAttributes::ProcessMessage(message);
}

// --- VTLineAttribute ---

std::uint32_t VTLineAttribute::Parse(const std::uint8_t*& cursor, std::uint32_t& remaining)
{
    return ParseRecord(*this, cursor, remaining);
}

std::uint32_t VTLineAttribute::Emit(std::uint8_t* buffer) { return EmitRecord(*this, buffer); }

std::uint32_t VTLineAttribute::CheckAttribute(std::uint8_t attributeId, const VTMessage& message)
{
    switch (attributeId) {
    case 1:
        return CheckColour(m_colour, message.GetUCHAR(4));
    case 2:
    case 3:
        return VT_RESULT_SECOND_STAGE;
    default:
        return VTGraphicAttributes::CheckAttribute(attributeId, message);
    }
}

std::uint32_t VTLineAttribute::SetAttribute(std::uint8_t attributeId, const VTMessage& message)
{
    bool changed = false;
    std::uint32_t result = 0;
    switch (attributeId) {
    case 1:
        result = SetColour(m_colour, message.GetUCHAR(4), changed);
        break;
    case 2:
        result = SetPlain(m_width, message.GetUCHAR(4), changed);
        break;
    case 3:
        result = SetPlain(m_art, message.GetUSHRT(4), changed);
        break;
    default:
        return VTGraphicAttributes::SetAttribute(attributeId, message);
    }
    if (changed)
        OnChange(VT_CHANGE_USERS);
    return result;
}

std::uint32_t VTLineAttribute::CheckChangeLineAttributes(std::uint8_t colour, std::uint8_t, std::uint16_t)
{
    return VT_RESULT_SECOND_STAGE | (ColourFitsDepth(colour) ? 0 : VT_RESULT_INVALID_VALUE);
}

std::uint32_t VTLineAttribute::ChangeLineAttributes(std::uint8_t colour, std::uint8_t width, std::uint16_t art)
{
    std::uint32_t result = VT_RESULT_INVALID_VALUE;
    if (ColourFitsDepth(colour)) {
        m_colour = colour;
        m_width = width;
        m_art = art;
        OnChange(VT_CHANGE_USERS);
        result = 0;
    }
    OnEvent(VT_EVENT_ON_CHANGE_LINE_ATTRIBUTES);
    return result;
}

std::uint32_t VTLineAttribute::PreProcessMessage(const VTMessage& message)
{
    if (message.GetCommand() == VT_FUNC_CHANGE_LINE_ATTRIBUTES)
        return CheckChangeLineAttributes(message.GetUCHAR(3), message.GetUCHAR(4), message.GetUSHRT(5));
    return VTGraphicAttributes::PreProcessMessage(message);
}

std::uint32_t VTLineAttribute::ProcessMessage(const VTMessage& message)
{
    if (message.GetCommand() == VT_FUNC_CHANGE_LINE_ATTRIBUTES)
        return ChangeLineAttributes(message.GetUCHAR(3), message.GetUCHAR(4), message.GetUSHRT(5));
    return VTGraphicAttributes::ProcessMessage(message);
}

// --- VTFillAttribute ---

bool VTFillAttribute::PatternExists(std::uint16_t pattern) const
{
    const VTObjectPool* pool = GetPool();
    return pattern == kNoId || (pool != nullptr && pool->GetPictureGraphic(pattern) != nullptr);
}

std::uint32_t VTFillAttribute::Parse(const std::uint8_t*& cursor, std::uint32_t& remaining)
{
    return ParseRecord(*this, cursor, remaining);
}

std::uint32_t VTFillAttribute::Emit(std::uint8_t* buffer) { return EmitRecord(*this, buffer); }

std::uint32_t VTFillAttribute::CheckReferences()
{
    VTObjectPool* pool = GetPool();
    std::uint32_t result = 0;
    if (m_fillType > kMaxFillType) {
        if (pool != nullptr)
            pool->AddError(GetObjectId(), VT_TYPE_FILL_ATTRIBUTES, kErrorFillType);
        result |= VT_RESULT_INVALID_VALUE;
    }
    if (!PatternExists(m_pattern)) {
        if (pool != nullptr)
            pool->AddError(GetObjectId(), VT_TYPE_FILL_ATTRIBUTES, kErrorFillPattern);
        result |= VT_RESULT_BAD_REFERENCE;
    }
    return result;
}

std::uint32_t VTFillAttribute::CheckAttribute(std::uint8_t attributeId, const VTMessage& message)
{
    switch (attributeId) {
    case 1:
        return CheckByteBound(m_fillType, message.GetUCHAR(4), kMaxFillType);
    case 2:
        return CheckColour(m_colour, message.GetUCHAR(4));
    case 3:
        return CheckObjectReference(m_pattern, message.GetUSHRT(4), VT_TYPE_PICTURE_GRAPHIC, true);
    default:
        return VTGraphicAttributes::CheckAttribute(attributeId, message);
    }
}

std::uint32_t VTFillAttribute::SetAttribute(std::uint8_t attributeId, const VTMessage& message)
{
    bool changed = false;
    std::uint32_t result = 0;
    switch (attributeId) {
    case 1:
        result = SetByteBound(m_fillType, message.GetUCHAR(4), kMaxFillType, changed);
        break;
    case 2:
        result = SetColour(m_colour, message.GetUCHAR(4), changed);
        break;
    case 3:
        result = SetObjectReference(m_pattern, message.GetUSHRT(4), VT_TYPE_PICTURE_GRAPHIC, true, changed);
        break;
    default:
        return VTGraphicAttributes::SetAttribute(attributeId, message);
    }
    if (changed)
        OnChange(VT_CHANGE_USERS);
    return result;
}

std::uint32_t VTFillAttribute::CheckChangeFillAttributes(std::uint8_t, std::uint8_t, std::uint16_t)
{
    return VT_RESULT_SECOND_STAGE;
}

std::uint32_t VTFillAttribute::ChangeFillAttributes(std::uint8_t type, std::uint8_t colour, std::uint16_t pattern)
{
    std::uint32_t flags = 0;
    if (!PatternExists(pattern))
        flags |= kInvalidPattern;
    if (type > kMaxFillType)
        flags |= kInvalidType;
    if (!ColourFitsDepth(colour))
        flags |= kInvalidColour;
    if (flags == 0 && (type != m_fillType || colour != m_colour || pattern != m_pattern)) {
        m_fillType = type;
        m_colour = colour;
        m_pattern = pattern;
        OnChange(VT_CHANGE_USERS);
    }
    OnEvent(VT_EVENT_ON_CHANGE_FILL_ATTRIBUTES);
    return flags;
}

std::uint32_t VTFillAttribute::PreProcessMessage(const VTMessage& message)
{
    if (message.GetCommand() == VT_FUNC_CHANGE_FILL_ATTRIBUTES)
        return CheckChangeFillAttributes(message.GetUCHAR(3), message.GetUCHAR(4), message.GetUSHRT(5));
    return VTGraphicAttributes::PreProcessMessage(message);
}

std::uint32_t VTFillAttribute::ProcessMessage(const VTMessage& message)
{
    if (message.GetCommand() == VT_FUNC_CHANGE_FILL_ATTRIBUTES)
        return ChangeFillAttributes(message.GetUCHAR(3), message.GetUCHAR(4), message.GetUSHRT(5));
    return VTGraphicAttributes::ProcessMessage(message);
}

// --- VTInputAttribute ---

bool VTInputAttribute::IsProprietary() const { return IsProprietaryPool(*this); }

std::uint32_t VTInputAttribute::Parse(const std::uint8_t*& cursor, std::uint32_t& remaining)
{
    VTRecordReader reader(cursor, remaining);
    std::uint8_t length = 0;
    reader.Read(m_validationType);
    reader.Read(length);
    if (reader.Failed())
        return reader.Result();
    const std::uint32_t arrived = std::min<std::uint32_t>(length, remaining);
    m_characters.assign(reinterpret_cast<const char*>(cursor), arrived);
    cursor += arrived;
    remaining -= arrived;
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

std::uint32_t VTInputAttribute::Emit(std::uint8_t* buffer)
{
    VTRecordWriter writer(buffer);
    writer.Write(m_validationType);
    writer.Write(static_cast<std::uint8_t>(m_characters.size()));
    writer.WriteBytes(m_characters.data(), static_cast<std::uint32_t>(m_characters.size()));
    writer.Write(GetMacroCount());
    writer.Skip(EmitMacros(writer.At()));
    return writer.Written();
}

std::uint32_t VTInputAttribute::CheckReferences()
{
    if (m_validationType <= 1)
        return 0;
    if (VTObjectPool* pool = GetPool())
        pool->AddError(GetObjectId(), VT_TYPE_INPUT_ATTRIBUTES, kErrorValidationType);
    return VT_RESULT_INVALID_VALUE;
}

bool VTInputAttribute::IsValidCharacter(std::uint8_t c) const
{
    if (c == 0 || m_characters.empty())
        return false;
    const bool listed = m_characters.find(static_cast<char>(c)) != std::string::npos;
    return IsListValid() ? listed : !listed;
}

std::uint32_t VTInputAttribute::FilterString(std::uint32_t n, const std::uint8_t* source,
                                             std::uint8_t* destination) const
{
    std::uint32_t copied = 0;
    for (std::uint32_t i = 0; i < n && copied < 0xFFFF; ++i)
        if (IsValidCharacter(source[i]))
            destination[copied++] = source[i];
    destination[copied] = 0;
    return copied;
}

std::uint32_t VTInputAttribute::CheckChangeString(const std::uint8_t*, std::uint32_t length)
{
    const bool fits = length <= kMaxLength && (IsProprietary() || length <= m_characters.size());
    if (fits)
        return VT_RESULT_SECOND_STAGE;
    VTObjectServices* services = VTGetObjectServices();
    const bool keyboardOpen = services != nullptr && services->IsKeyboardOpen();
    return VT_RESULT_INVALID_VALUE | (keyboardOpen ? VT_RESULT_SECOND_STAGE : 0);
}

std::uint32_t VTInputAttribute::ChangeString(const std::uint8_t* text, std::uint32_t length)
{
    VTObjectServices* services = VTGetObjectServices();
    if (services != nullptr && services->IsKeyboardOpen())
        services->EndOperatorInput(0);
    if (length > kMaxLength || (!IsProprietary() && length > m_characters.size()))
        return VT_RESULT_INVALID_VALUE;
    const std::string incoming(reinterpret_cast<const char*>(text), length);
    std::string replaced = incoming;
    if (!IsProprietary()) {
        // The declared length stays: the rest is spaces.
        replaced.resize(m_characters.size(), ' ');
    }
    if (replaced != m_characters) {
        m_characters = std::move(replaced);
        OnChange(VT_CHANGE_USERS);
    }
    OnEvent(VT_EVENT_ON_CHANGE_VALUE);
    return 0;
}

std::uint32_t VTInputAttribute::PreProcessMessage(const VTMessage& message)
{
    if (message.GetCommand() != VT_FUNC_CHANGE_STRING_VALUE)
        return VTObjectWithMacros::PreProcessMessage(message);
    return VTWithStringValue(message, [this](const std::uint8_t* text, std::uint32_t length) {
        return CheckChangeString(text, length);
    });
}

std::uint32_t VTInputAttribute::ProcessMessage(const VTMessage& message)
{
    if (message.GetCommand() != VT_FUNC_CHANGE_STRING_VALUE)
        return VTObjectWithMacros::ProcessMessage(message);
    return VTWithStringValue(message, [this](const std::uint8_t* text, std::uint32_t length) {
        return ChangeString(text, length);
    });
}
