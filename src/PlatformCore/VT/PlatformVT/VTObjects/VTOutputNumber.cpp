/*
 * Shows a raw 32-bit value as scaled decimal text, and loads, emits, checks and changes the object
 * that holds it. A drawn value runs from the raw number through ToDisplay to FormatDisplayValue
 * and on to the surface; FromDisplay is the way back. The scale is kept twice, as the float of the
 * record and as the double used for calculation, and SetScale must set both. The cached maximum
 * text length depends on offset, scale, decimals and the raw limits, so a change to one of these
 * has to be followed by UpdateMaximumTextLength.
 */
#include "VTObjects/VTOutputNumber.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "MessageLibrary/VTMessage.hpp"
#include "NRVUtilities/ScopedRoundToNearest.hpp"
#include "VTCommon/VTMetrics.hpp"
#include "VTGAL/VTGALWin32.hpp"
#include "VTObjects/VTAttributes.hpp"
#include "VTObjects/VTObjectPool.hpp"
#include "VTObjects/VTObjectServices.hpp"
#include "VTObjects/VTRecordFields.hpp"

namespace {

constexpr std::uint8_t kErrorVariable = 5;
constexpr std::uint8_t kErrorDecimals = 29;
constexpr std::uint8_t kErrorJustification = 30;
constexpr std::uint8_t kErrorFormat = 31;
constexpr std::uint8_t kErrorOptions = 6;
// CheckReferences holds a loaded object to this limit; a change of attribute 9 is held to
// kMaxDecimals instead.
constexpr std::uint8_t kMaxLoadedDecimals = 7;
constexpr std::uint8_t kMaxDecimals = 15;
constexpr std::uint8_t kStyleInverted = 0x10;
constexpr std::uint8_t kStyleFlashInverted = 0x20;
constexpr std::uint8_t kStyleFlashHidden = 0x40;
// Wider than the style byte because Draw adds it to the font's style only in the call to DrawText.
constexpr std::uint32_t kStyleTransparent = 0x80;
constexpr std::uint8_t kTransparent = 255;

// Copying the bytes avoids the undefined behaviour of reading an integer through a float pointer.
float FloatOf(std::uint32_t bits)
{
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Comparing these bits is stricter than comparing floats: 0.0 and -0.0 differ, and a NaN equals
// itself.
std::uint32_t BitsOf(float value)
{
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Number texts never follow the host's locale: the decimal symbol is the
// terminal's own.
int PrintFixed(char* text, std::size_t size, std::uint8_t decimals, double value)
{
    // With a null text and size 0 nothing is written and only the needed length comes back, which
    // UpdateMaximumTextLength relies on.
    return std::snprintf(text, size, "%.*f", static_cast<int>(decimals), value);
}

} // namespace

void VTOutputNumber::SetScale(float scale)
{
    m_scale = scale;
    // Through its printed form: a float 0.1 becomes the double nearest 0.1.
    ScopedRoundToNearest nearest;
    char printed[18] = {};
    // Six digits follow the point, so 0.1f prints as 1.000000e-01 and reads back as the double
    // 0.1; a plain cast would carry on the float's error, about 0.1000000015.
    std::snprintf(printed, sizeof printed, "%7e", static_cast<double>(scale));
    printed[sizeof printed - 1] = '\0';
    m_scaleAsDouble = std::strtod(printed, nullptr);
}

double VTOutputNumber::ToDisplay(std::uint32_t raw) const
{
    // Both terms become doubles before the sum, so a negative offset cannot wrap around. Offset
    // -100, raw 150 and scale 0.5 give 50 * 0.5 = 25.
    return (static_cast<double>(m_offset) + static_cast<double>(raw)) * m_scaleAsDouble;
}

int VTOutputNumber::FromDisplay(double display, std::uint32_t& raw) const
{
    // Undoes ToDisplay: 25 / 0.5 + 100 gives raw 150 again for an offset of -100.
    const double r = display / m_scaleAsDouble - static_cast<double>(m_offset);
    // Below zero (or no number): raw 0, not rounded; a negative double
    // converted to unsigned would be undefined.
    if (!(r >= 0)) {
        raw = 0;
        return 0;
    }
    // Adding 0.5 and truncating rounds halves up, so 2.5 becomes 3. Results at or past the top of
    // the range, infinity included, are held at 0xFFFFFFFF, since converting them would be
    // undefined.
    raw = r + 0.5 >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(r + 0.5);
    return 1;
}

void VTOutputNumber::UpdateMaximumTextLength()
{
    // The display value is linear in the raw value, so its largest magnitude lies at one end of
    // the raw range. The sign is left out here; FormatDisplayValue allows one more character for
    // it. With offset 0, scale 1, no decimals and the full range the text is 4294967295, so the
    // length is 10.
    const double widest = std::max(std::fabs(ToDisplay(GetRawLow())), std::fabs(ToDisplay(GetRawHigh())));
    ScopedRoundToNearest nearest;
    m_maxTextLength = std::max(0, PrintFixed(nullptr, 0, m_decimals, widest));
}

std::size_t VTOutputNumber::FormatDisplayValue(double display, std::int32_t fontSize, char* text) const
{
    // Printed as people read numbers, whatever the thread's rounding mode.
    ScopedRoundToNearest nearest;
    double value = display;
    int length = 0;
    // Exponential form: the value is brought to a magnitude from 1 to below 10 while the exponent
    // counts the steps. With two decimals 1234 becomes 1.234 with exponent 3 and prints as
    // 1.23E+3, and 0.05 prints as 5.00E-2. Zero enters neither branch and keeps exponent 0;
    // without the finite check infinity would loop forever.
    if (m_format == 1 && std::isfinite(value)) {
        int exponent = 0;
        if (value > 0) {
            for (; value < 1.0; value *= 10)
                --exponent;
            for (; value * 0.1 >= 1.0; value *= 0.1)
                ++exponent;
        } else if (value < 0) {
            for (; value > -1.0; value *= 10)
                --exponent;
            for (; value * 0.1 <= -1.0; value *= 0.1)
                ++exponent;
        }
        // A negative exponent prints its own minus sign; the others need the plus from the format
        // string.
        length = std::snprintf(text, kTextSize, exponent < 0 ? "%.*fE%d" : "%.*fE+%d", static_cast<int>(m_decimals),
                               value, exponent);
    } else {
        // Infinity never normalises: it prints as the fixed form does.
        length = PrintFixed(text, kTextSize, m_decimals, value);
    }
    // snprintf answers the length it wanted, which can exceed the buffer, or a negative number on
    // failure. The steps below use the length as an index, so it must stay inside the text.
    length = std::clamp(length, 0, static_cast<int>(kTextSize) - 1);

    const std::int32_t charWidth = VTGALWin32::GetFontWidth(fontSize);
    if ((m_options & kOptionLeadingZeros) != 0 && charWidth > 0) {
        // Whole characters that fit between the borders: a width of 100 without border and
        // characters 8 wide give 12.
        const std::int32_t fit = (GetWidth() - 2 * GetBorderWidth()) / charWidth;
        const bool negative = text[0] == '-';
        // Pads to the widest value's length, but never past what fits. For 42 with a maximum of 10
        // and room for 12, 8 zeros are added. A text already too long gives a negative count and
        // stays as it is.
        std::int32_t zeros = std::min(fit, m_maxTextLength + (negative ? 1 : 0)) - length;
        // Keeps one byte of the buffer for the terminating NUL.
        zeros = std::min(zeros, static_cast<std::int32_t>(kTextSize) - 1 - length);
        if (zeros > 0) {
            const int at = negative ? 1 : 0;
            // The ranges overlap, hence memmove; the extra byte carries the NUL along. Starting
            // after a minus sign keeps it in front of the zeros, so -42 becomes -0042 and not
            // 00-42.
            std::memmove(text + at + zeros, text + at, static_cast<std::size_t>(length - at) + 1);
            std::memset(text + at, '0', static_cast<std::size_t>(zeros));
            length += zeros;
        }
    }
    VTObjectServices* services = VTGetObjectServices();
    // Format 0 selects the decimal comma and other values keep the point. The metrics setting
    // stands in when there are no services.
    const std::int32_t decimalFormat = services != nullptr ? services->GetDecimalFormat() : VTMetricsGetDecimalFormat();
    if (decimalFormat == 0)
        if (char* point = std::strchr(text, '.'))
            *point = ',';
    return static_cast<std::size_t>(length);
}

std::uint32_t VTOutputNumber::Parse(const std::uint8_t*& cursor, std::uint32_t& remaining)
{
    // The 32-bit fields arrive as two 16-bit halves, low half first. The fields are stored even
    // when the record turns out too short, but the macros are then not read. The order of the
    // reads is the record layout and must match Emit.
    VTRecordReader reader(cursor, remaining);
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint8_t background = 0;
    std::uint16_t offsetLow = 0;
    std::uint16_t offsetHigh = 0;
    std::uint16_t valueLow = 0;
    std::uint16_t valueHigh = 0;
    // Together the two starting halves are 0x3F800000, the bits of 1.0f.
    std::uint16_t scaleLow = 0x0000;
    std::uint16_t scaleHigh = 0x3F80;
    std::uint8_t macroCount = 0;
    reader.Read(width);
    reader.Read(height);
    reader.Read(background);
    reader.Read(m_fontAttributes);
    reader.Read(m_options);
    reader.Read(m_variableId);
    reader.Read(valueLow);
    reader.Read(valueHigh);
    ParseLimits(reader);
    reader.Read(offsetLow);
    reader.Read(offsetHigh);
    reader.Read(scaleLow);
    reader.Read(scaleHigh);
    reader.Read(m_decimals);
    reader.Read(m_format);
    reader.Read(m_justification);
    ParseOptions2(reader);
    reader.Read(macroCount);
    SetSize(width, height);
    StoreBackgroundColour(background);
    m_value = valueLow | (std::uint32_t{valueHigh} << 16);
    m_offset = static_cast<std::int32_t>(offsetLow | (std::uint32_t{offsetHigh} << 16));
    SetScale(FloatOf(scaleLow | (std::uint32_t{scaleHigh} << 16)));
    // Has to come after offset, scale and decimals are set, as it measures with all three.
    UpdateMaximumTextLength();
    if (reader.Failed())
        return reader.Result();
    SetMacroCount(macroCount);
    return ParseMacros(cursor, remaining);
}

std::uint32_t VTOutputNumber::Emit(std::uint8_t* buffer)
{
    VTRecordWriter writer(buffer);
    const std::uint32_t offset = static_cast<std::uint32_t>(m_offset);
    // The float's own bits are written, not the calculation double, so a loaded scale is emitted
    // unchanged.
    const std::uint32_t scale = BitsOf(m_scale);
    writer.Write(GetWidth());
    writer.Write(GetHeight());
    writer.Write(GetBackgroundColour());
    writer.Write(m_fontAttributes);
    writer.Write(m_options);
    writer.Write(m_variableId);
    writer.Write(static_cast<std::uint16_t>(m_value));
    writer.Write(static_cast<std::uint16_t>(m_value >> 16));
    WriteLimits(writer);
    writer.Write(static_cast<std::uint16_t>(offset));
    writer.Write(static_cast<std::uint16_t>(offset >> 16));
    writer.Write(static_cast<std::uint16_t>(scale));
    writer.Write(static_cast<std::uint16_t>(scale >> 16));
    writer.Write(m_decimals);
    writer.Write(m_format);
    writer.Write(m_justification);
    // WriteOptions writes in place and answers its byte count, which the writer then steps over;
    // for a plain output number that is 0.
    writer.Skip(WriteOptions(writer.At()));
    writer.Write(GetMacroCount());
    writer.Skip(EmitMacros(writer.At()));
    return writer.Written();
}

bool VTOutputNumber::UsesObject(std::uint16_t objectId) const
{
    // Without the first test, asking for kNoId would match an unset reference.
    return objectId != kNoId && (objectId == m_variableId || objectId == m_fontAttributes);
}

std::uint32_t VTOutputNumber::CheckReferences()
{
    VTObjectPool* pool = GetPool();
    if (pool == nullptr)
        return VT_RESULT_OTHER_ERROR;
    std::uint32_t result = 0;
    // Errors are collected rather than ending the check at the first, so one pass reports each bad
    // field to the pool.
    auto fail = [&](std::uint8_t code, std::uint32_t bits) {
        pool->AddError(GetObjectId(), GetType(), code);
        result |= bits;
    };
    result |= CheckFontReference(*pool, m_fontAttributes);
    if (m_variableId != kNoId && pool->GetNumberVariable(m_variableId) == nullptr)
        fail(kErrorVariable, VT_RESULT_BAD_REFERENCE);
    if (m_decimals > kMaxLoadedDecimals)
        fail(kErrorDecimals, VT_RESULT_INVALID_VALUE);
    if (m_justification > 2)
        fail(kErrorJustification, VT_RESULT_INVALID_VALUE);
    if (m_format > 1)
        fail(kErrorFormat, VT_RESULT_INVALID_VALUE);
    if ((m_options & ~GetValidOptions()) != 0)
        fail(kErrorOptions, VT_RESULT_INVALID_VALUE);
    return result;
}

std::uint32_t VTOutputNumber::CheckAttribute(std::uint8_t attributeId, const VTMessage& message)
{
    // The new value starts at byte 4 of the message, whether it is read as a byte, a word or a
    // wider type.
    const std::uint8_t byte = message.GetUCHAR(4);
    switch (attributeId) {
    case 1:
    case 2:
        // Any size is acceptable; this result leaves the change itself to SetAttribute.
        return VT_RESULT_SECOND_STAGE;
    case 3:
        return CheckColour(GetBackgroundColour(), byte);
    case 4:
        return CheckObjectReference(m_fontAttributes, message.GetUSHRT(4), VT_TYPE_FONT_ATTRIBUTES, false);
    case 5:
        return (byte & ~GetValidOptions()) != 0 ? VT_RESULT_INVALID_VALUE : VT_RESULT_SECOND_STAGE;
    case 6:
        return CheckObjectReference(m_variableId, message.GetUSHRT(4), VT_TYPE_NUMBER_VARIABLE, true);
    case 7:
    case 8:
        return VT_RESULT_SECOND_STAGE;
    case 9:
        return CheckByteBound(m_decimals, byte, kMaxDecimals);
    case 10:
        return CheckByteBound(m_format, byte, 1);
    case 11:
        return CheckByteBound(m_justification, byte, 2);
    default:
        return VTNumberField::CheckAttribute(attributeId, message);
    }
}

std::uint32_t VTOutputNumber::SetAttribute(std::uint8_t attributeId, const VTMessage& message)
{
    const std::uint8_t byte = message.GetUCHAR(4);
    bool changed = false;
    std::uint32_t result = 0;
    switch (attributeId) {
    case 1:
    case 2: {
        const std::uint16_t size = message.GetUSHRT(4);
        if (size != (attributeId == 1 ? GetWidth() : GetHeight())) {
            // The old area must be announced while the old size still holds, and the new one after
            // SetSize; otherwise part of the screen would keep stale content.
            OnChange(VT_CHANGE_OLD_AREA);
            SetSize(attributeId == 1 ? size : GetWidth(), attributeId == 2 ? size : GetHeight());
            OnChange(VT_CHANGE_NEW_AREA);
        }
        return 0;
    }
    case 3: {
        // SetColour works on a reference, so it gets a copy that is then stored back through the
        // base class.
        std::uint8_t colour = GetBackgroundColour();
        result = SetColour(colour, byte, changed);
        StoreBackgroundColour(colour);
        break;
    }
    case 4:
        result = SetObjectReference(m_fontAttributes, message.GetUSHRT(4), VT_TYPE_FONT_ATTRIBUTES, false, changed);
        break;
    case 5:
        if ((byte & ~GetValidOptions()) != 0)
            return VT_RESULT_INVALID_VALUE;
        result = SetPlain(m_options, byte, changed);
        break;
    case 6:
        result = SetObjectReference(m_variableId, message.GetUSHRT(4), VT_TYPE_NUMBER_VARIABLE, true, changed);
        break;
    case 7:
        result = SetPlain(m_offset, message.GetLONG(4), changed);
        UpdateMaximumTextLength();
        break;
    case 8: {
        const float scale = message.GetFLOAT(4);
        // Compared by bits, so a repeated NaN does not count as a change.
        changed = BitsOf(scale) != BitsOf(m_scale);
        if (changed) {
            SetScale(scale);
            UpdateMaximumTextLength();
        }
        break;
    }
    case 9:
        result = SetByteBound(m_decimals, byte, kMaxDecimals, changed);
        UpdateMaximumTextLength();
        break;
    case 10:
        result = SetByteBound(m_format, byte, 1, changed);
        break;
    case 11:
        result = SetByteBound(m_justification, byte, 2, changed);
        break;
    default:
        return VTNumberField::SetAttribute(attributeId, message);
    }
    // These attributes leave the object's size alone, so one notice after the change covers the
    // whole area.
    if (changed)
        OnChange(VT_CHANGE_OLD_AREA);
    return result;
}

void VTOutputNumber::Draw(VTGALWin32& surface, std::int32_t x, std::int32_t y)
{
    VTObjectPool* pool = GetPool();
    const auto* font = pool != nullptr ? dynamic_cast<const VTFontAttribute*>(pool->GetFontAttributes(m_fontAttributes))
                                       : nullptr;
    bool transparent = (m_options & kOptionTransparent) != 0;
    std::uint8_t background = transparent ? kTransparent : GetBackgroundColour();
    std::uint8_t fontColour = font != nullptr ? font->GetColour() : 0;
    const std::int32_t size = font != nullptr ? font->GetSize() : 0;
    const std::int32_t type = font != nullptr ? font->GetFontType() : 0;
    std::uint8_t style = font != nullptr ? font->GetStyle() : 0;
    VTObjectServices* services = VTGetObjectServices();
    const bool phase = services != nullptr && services->IsFlashPhaseOn();
    // When flashing, the phase alone decides the inversion and overrides the font's fixed inverted
    // bit. Without services the phase counts as off, so text that flashes hidden is not drawn.
    if ((style & kStyleFlashInverted) != 0)
        style = phase ? (style | kStyleInverted) : (style & ~kStyleInverted);
    if ((style & kStyleFlashHidden) != 0 && !phase)
        return;
    if ((style & kStyleInverted) != 0)
        std::swap(fontColour, background);
    // Must follow the swap above, so that neither inversion nor transparency alters the editing
    // colours.
    if (IsEditing()) {
        background = 0;
        fontColour = 1;
        transparent = false;
    }
    const std::int32_t border = GetBorderWidth();
    const std::int32_t innerX = x + border;
    const std::int32_t innerY = y + border;
    const std::int32_t innerWidth = GetWidth() - 2 * border;
    const std::int32_t innerHeight = GetHeight() - 2 * border;
    const double display = ToDisplay(GetValue());
    // The displayed value is tested, not the raw one: raw 100 with offset -100 is blank. While
    // editing, a zero stays visible.
    if ((m_options & kOptionZeroAsBlank) != 0 && display == 0.0 && !IsEditing()) {
        if (!transparent)
            surface.FillRect(background, innerX, innerY, innerWidth, innerHeight);
    } else {
        char text[kTextSize];
        FormatDisplayValue(display, size, text);
        surface.DrawText(text, innerX, innerY, innerWidth, innerHeight, size, type, fontColour, background,
                         style | (transparent ? kStyleTransparent : 0), m_justification, false, false);
    }
    // Drawn last so that the frame lies over the text; the base version draws nothing.
    DrawEditFrame(surface, x, y);
}
