/*
 * Holds the value, range and angle arithmetic shared by three round or straight gauges, along with
 * their record formats, attribute changes and drawing. Parse fills the fields from a pool record
 * and Emit writes them back in the same order. Attribute changes go through FieldOf, which maps an
 * attribute number to a field and a kind, so the base class can check and set it without knowing
 * the gauge. Draw converts the current value to an angle or pixel offset within the range from
 * minimum to maximum. Values may come from a number variable in the pool, so drawing reads them
 * through GetValue and GetTargetValue.
 */
#include "VTObjects/VTOutputGraphics.hpp"

#include <algorithm>
#include <cmath>

#include "MessageLibrary/VTMessage.hpp"
#include "VTGAL/VTGALWin32.hpp"
#include "VTObjects/VTNumberVariable.hpp"
#include "VTObjects/VTObjectPool.hpp"
#include "VTObjects/VTRecordFields.hpp"

namespace {

// Codes handed to the pool's error list together with the object's id and type. The two bar graphs
// share them, and the angle codes apply to the arched one alone.
constexpr std::uint8_t kErrorVariable = 5;
constexpr std::uint8_t kErrorOptions = 6;
constexpr std::uint8_t kErrorStartAngle = 7;
constexpr std::uint8_t kErrorEndAngle = 8;
constexpr std::uint8_t kErrorTargetVariable = 12;
constexpr std::uint32_t kSolid = 0xFFFFFFFF;
// Must equal what WriteVTPCommands of the linear bar graph appends: a four-byte head and an
// eight-byte message. GetVTPCommandsSize reports this number, so a change to one needs the same
// change to the other.
constexpr std::uint32_t kVTPRecordSize = 12;


} // namespace

// --- VTOutputGraphic ---

std::uint16_t VTOutputGraphic::ValueOf(std::uint16_t variableId, std::uint16_t own) const
{
    // The own value is the fallback whenever the variable can't be used: no id, no pool, no such
    // object, or an object of another class, for which the cast gives null. A variable's value is
    // cut to its low 16 bits, so 65537 reads as 1.
    VTObjectPool* pool = GetPool();
    if (variableId == kNoId || pool == nullptr)
        return own;
    auto* variable = dynamic_cast<VTNumberVariable*>(pool->GetNumberVariable(variableId));
    return variable != nullptr ? static_cast<std::uint16_t>(variable->GetValue()) : own;
}

std::uint16_t VTOutputGraphic::GetValue() const { return ValueOf(m_variable, m_value); }
std::uint16_t VTOutputGraphic::GetTargetValue() const { return ValueOf(m_targetVariable, m_targetValue); }

// With writeThrough and a usable variable, only the variable is changed: the own value stays as it
// was and no OnChange is raised here. In other cases the own value is set, and a repeated value
// raises no OnChange.
void VTOutputGraphic::SetValue(std::uint16_t value, bool writeThrough)
{
    VTObjectPool* pool = GetPool();
    if (writeThrough && m_variable != kNoId && pool != nullptr) {
        if (auto* variable = dynamic_cast<VTNumberVariable*>(pool->GetNumberVariable(m_variable))) {
            variable->SetValue(value);
            return;
        }
    }
    if (value != m_value) {
        m_value = value;
        OnChange(VT_CHANGE_OLD_AREA);
    }
}

// Sets the own value even when a variable is referenced, so GetValue may still return the
// variable's value afterwards. The event is raised even if the value did not change.
std::uint32_t VTOutputGraphic::ChangeValue(std::uint16_t value)
{
    SetValue(value, false);
    OnEvent(kEventOnChangeValue);
    return 0;
}

std::uint32_t VTOutputGraphic::PreProcessMessage(const VTMessage& message)
{
    if (message.GetCommand() == VT_FUNC_ECU_CHANGE_NUMERIC_VALUE)
        return CheckChangeValue(message.GetUSHRT(4));
    return VTDisplayable::PreProcessMessage(message);
}

// Takes the value from the same message position that PreProcessMessage handed to the check, so
// the two must be kept in step.
std::uint32_t VTOutputGraphic::ProcessMessage(const VTMessage& message)
{
    if (message.GetCommand() == VT_FUNC_ECU_CHANGE_NUMERIC_VALUE)
        return ChangeValue(message.GetUSHRT(4));
    return VTDisplayable::ProcessMessage(message);
}

// An unset reference is stored as kNoId, so without the first test kNoId would count as used by
// each graphic that lacks a variable.
bool VTOutputGraphic::UsesObject(std::uint16_t objectId) const
{
    return objectId != kNoId && (objectId == m_variable || objectId == m_targetVariable);
}

// Degrees from start to end, at least 1 whatever the order of the angles. Start 270 and end 90
// give 450 - 270 = 180; equal angles give a full 360.
std::uint32_t VTOutputGraphic::GetSweep() const
{
    std::int32_t end = m_endAngle;
    while (end <= m_startAngle)
        end += 360;
    return static_cast<std::uint32_t>(end - m_startAngle);
}

// Deflection from the zero end in whole degrees, not an absolute direction. With a range of 0 to
// 100 and a sweep of 180, a value of 25 gives 45. Values outside the range are clamped, and an
// empty or reversed range gives 0, which also avoids dividing by zero.
std::int32_t VTOutputGraphic::AngleOf(std::uint16_t value) const
{
    if (m_minimum >= m_maximum)
        return 0;
    const std::uint16_t v = std::clamp(value, m_minimum, m_maximum);
    const double sweep = m_startAngle == m_endAngle ? 360.0 : static_cast<double>(GetSweep());
    const double deflection = sweep / (m_maximum - m_minimum) * (v - m_minimum);
    std::int32_t result = static_cast<std::int32_t>(deflection + 0.5);
    // A full circle at maximum must stay 360; the modulo below would turn it into 0 and show the
    // maximum as the minimum.
    if (result == 360)
        return 360;
    result %= 360;
    return result < 0 ? result + 360 : result;
}

// Pixel offset from the left or top edge, whichever way the bar grows. With height 100, range 0 to
// 200 and value 50, the result is 25 when growing down and 75 when growing up.
std::int32_t VTOutputGraphic::PositionOf(std::uint16_t value, bool target) const
{
    if (m_minimum >= m_maximum)
        return 0;
    const std::int64_t length = IsHorizontal() ? GetWidth() : GetHeight();
    const std::uint16_t v = std::clamp(value, m_minimum, m_maximum);
    // 64-bit: two 16-bit spans multiplied overflow 32 signed bits.
    std::int64_t position = length * (v - m_minimum) / (m_maximum - m_minimum);
    // Offsets count from the left or top, so the two cases that grow from the opposite edge, left
    // and up, are mirrored.
    if (IsHorizontal() != GrowsRightOrUp())
        position = length - position;
    // A target is drawn as a mark at the offset, so it is held to the last pixel. A bar's offset
    // bounds a filled area and may equal the full length.
    const std::int64_t limit = target ? length - 1 : length;
    return static_cast<std::int32_t>(std::min(position, limit));
}

std::int32_t VTOutputGraphic::GetBarPosition() const { return PositionOf(GetValue(), false); }
std::int32_t VTOutputGraphic::GetTargetPosition() const { return PositionOf(GetTargetValue(), true); }

// Gives the arc with a below b, so a may be negative and b may pass 360. Start 270 and end 90 give
// -90 to 90 when clockwise and 270 to 450 otherwise. The end that carries the zero mark keeps its
// stored angle.
void VTOutputGraphic::GetArc(double& a, double& b) const
{
    const double sweep = GetSweep();
    if (IsClockwise()) {
        a = m_endAngle - sweep;
        b = m_endAngle;
    } else {
        a = m_startAngle;
        b = m_startAngle + sweep;
    }
}

void VTOutputGraphic::AddError(std::uint8_t code) const
{
    if (VTObjectPool* pool = GetPool())
        pool->AddError(GetObjectId(), GetType(), code);
}

// No variable at all is valid. An id that can't be resolved is reported, but without a pool there
// is nowhere to record the error and only the result bit tells of it.
std::uint32_t VTOutputGraphic::CheckVariable(std::uint16_t variableId, std::uint8_t code) const
{
    VTObjectPool* pool = GetPool();
    if (variableId == kNoId || (pool != nullptr && pool->GetNumberVariable(variableId) != nullptr))
        return 0;
    AddError(code);
    return VT_RESULT_BAD_REFERENCE;
}

// Writes the count byte followed by the macros and returns the size of both, so callers can skip
// the writer past them.
std::uint32_t VTOutputGraphic::EmitMacroList(std::uint8_t* buffer) const
{
    buffer[0] = GetMacroCount();
    return 1 + EmitMacros(buffer + 1);
}

// Takes the angle in units of two degrees, so 180 stands for 360. It raises OnChange itself, and
// callers need not do so.
std::uint32_t VTOutputGraphic::SetMeterAngle(bool start, std::uint8_t value)
{
    if (value > 180)
        return VT_RESULT_INVALID_VALUE;
    std::uint16_t& own = start ? m_startAngle : m_endAngle;
    std::uint16_t& other = start ? m_endAngle : m_startAngle;
    if (value == own / 2)
        return 0;
    // Both angles are brought into [0, 360); a change that makes them equal
    // keeps a full circle a full circle.
    const std::uint16_t degrees = VTAngleDegrees(value);
    // Kept before the other angle is reduced, because afterwards 0 and 360 look the same and a
    // full circle could not be told from two equal angles.
    const std::uint16_t former = other;
    own = degrees % 360;
    other = other % 360;
    // For start 90 and end 360, setting the start to 0 reduces both to 0, though they were 0 and
    // 360. The larger one, here the end, gets its 360 back and the sweep stays a full circle. Two
    // angles that were truly equal are left alone.
    if (own == other && degrees != former) {
        const bool startGrows = start ? former < degrees : degrees < former;
        (startGrows ? m_startAngle : m_endAngle) += 360;
    }
    OnChange(VT_CHANGE_OLD_AREA);
    return 0;
}

// Validates without changing anything. A byte or angle within its bound answers with the
// second-stage bit, while sizes and plain words have no limit here and get that bit at once.
std::uint32_t VTOutputGraphic::CheckAttribute(std::uint8_t attributeId, const VTMessage& message)
{
    const Field field = FieldOf(attributeId);
    // The first payload byte serves the one-byte kinds; two-byte kinds read a word from the same
    // position.
    const std::uint8_t byte = message.GetUCHAR(4);
    switch (field.kind) {
    case Kind::kNone:
        return VTDisplayable::CheckAttribute(attributeId, message);
    case Kind::kColour:
        return CheckColour(*static_cast<std::uint8_t*>(field.field), byte);
    case Kind::kByte:
    case Kind::kAngle:
    case Kind::kMeterStartAngle:
    case Kind::kMeterEndAngle:
        return byte > field.bound ? VT_RESULT_INVALID_VALUE : VT_RESULT_SECOND_STAGE;
    case Kind::kVariable:
        return CheckObjectReference(*static_cast<std::uint16_t*>(field.field), message.GetUSHRT(4),
                                    VT_TYPE_NUMBER_VARIABLE, true);
    default:
        return VT_RESULT_SECOND_STAGE;
    }
}

std::uint32_t VTOutputGraphic::SetAttribute(std::uint8_t attributeId, const VTMessage& message)
{
    // The kind decides the type the field pointer is cast to. FieldOf must therefore pair kColour
    // and kByte with one-byte members, and kWord, kVariable and kAngle with two-byte ones.
    const Field field = FieldOf(attributeId);
    const std::uint8_t byte = message.GetUCHAR(4);
    const std::uint16_t word = message.GetUSHRT(4);
    bool changed = false;
    std::uint32_t result = 0;
    switch (field.kind) {
    case Kind::kNone:
        return VTDisplayable::SetAttribute(attributeId, message);
    case Kind::kWidth:
    case Kind::kHeight:
    case Kind::kWidthAndHeight: {
        const std::uint16_t width = field.kind == Kind::kHeight ? GetWidth() : word;
        const std::uint16_t height = field.kind == Kind::kWidth ? GetHeight() : word;
        if (width != GetWidth() || height != GetHeight()) {
            // The order matters: the old area has to be reported while the old size is still set,
            // and the new area only after SetSize. Otherwise one of the two areas would be
            // computed from the wrong size.
            OnChange(VT_CHANGE_OLD_AREA);
            SetSize(width, height);
            OnChange(VT_CHANGE_NEW_AREA);
        }
        return 0;
    }
    case Kind::kColour:
        result = SetColour(*static_cast<std::uint8_t*>(field.field), byte, changed);
        break;
    case Kind::kByte:
        result = SetByteBound(*static_cast<std::uint8_t*>(field.field), byte, field.bound, changed);
        break;
    case Kind::kWord:
        result = SetPlain(*static_cast<std::uint16_t*>(field.field), word, changed);
        break;
    case Kind::kVariable:
        result = SetObjectReference(*static_cast<std::uint16_t*>(field.field), word, VT_TYPE_NUMBER_VARIABLE, true,
                                    changed);
        break;
    case Kind::kAngle:
        if (byte > field.bound)
            return VT_RESULT_INVALID_VALUE;
        result = SetPlain(*static_cast<std::uint16_t*>(field.field), VTAngleDegrees(byte), changed);
        break;
    case Kind::kMeterStartAngle:
    case Kind::kMeterEndAngle:
        // Returns directly because SetMeterAngle has already raised OnChange.
        return SetMeterAngle(field.kind == Kind::kMeterStartAngle, byte);
    }
    if (changed)
        OnChange(VT_CHANGE_OLD_AREA);
    return result;
}

// --- VTMeter ---

std::uint32_t VTMeter::Parse(const std::uint8_t*& cursor, std::uint32_t& remaining)
{
    VTRecordReader reader(cursor, remaining);
    std::uint16_t width = 0;
    // The record holds angles as bytes while the members hold degrees, so they pass through locals
    // and are converted after reading.
    std::uint8_t start = VTAngleByte(m_startAngle);
    std::uint8_t end = VTAngleByte(m_endAngle);
    std::uint8_t macroCount = 0;
    reader.Read(width);
    reader.Read(m_secondColour);
    reader.Read(m_colour);
    reader.Read(m_arcColour);
    reader.Read(m_options);
    reader.Read(m_ticks);
    reader.Read(start);
    reader.Read(end);
    reader.Read(m_minimum);
    reader.Read(m_maximum);
    reader.Read(m_variable);
    reader.Read(m_value);
    reader.Read(macroCount);
    // The record has a single size, which makes the meter as high as it is wide.
    SetSize(width, width);
    m_startAngle = VTAngleDegrees(start);
    m_endAngle = VTAngleDegrees(end);
    SetMacroCount(macroCount);
    // Macros follow the fixed fields, so they are parsed only if those were read in full. The
    // macro count is set first because ParseMacros is not given it.
    return reader.Failed() ? reader.Result() : ParseMacros(cursor, remaining);
}

std::uint32_t VTMeter::Emit(std::uint8_t* buffer)
{
    VTRecordWriter writer(buffer);
    writer.Write(GetWidth());
    writer.Write(m_secondColour);
    writer.Write(m_colour);
    writer.Write(m_arcColour);
    writer.Write(m_options);
    writer.Write(m_ticks);
    writer.Write(VTAngleByte(m_startAngle));
    writer.Write(VTAngleByte(m_endAngle));
    writer.Write(m_minimum);
    writer.Write(m_maximum);
    writer.Write(m_variable);
    // Writes the own value, not the one GetValue would take from the variable, so the reference
    // and the fallback both survive a round trip through Parse.
    writer.Write(m_value);
    writer.Skip(EmitMacroList(writer.At()));
    return writer.Written();
}

VTOutputGraphic::Field VTMeter::FieldOf(std::uint8_t attributeId)
{
    switch (attributeId) {
    case 1:
        return {Kind::kWidthAndHeight};
    case 2:
        return {Kind::kColour, &m_secondColour};
    case 3:
        return {Kind::kColour, &m_colour};
    case 4:
        return {Kind::kColour, &m_arcColour};
    case 5:
        return {Kind::kByte, &m_options, 15};
    case 6:
        return {Kind::kByte, &m_ticks};
    case 7:
        // No field pointer, since changing one meter angle may alter the other too; SetMeterAngle
        // handles the pair. The bound of 180 is 360 degrees.
        return {Kind::kMeterStartAngle, nullptr, 180};
    case 8:
        return {Kind::kMeterEndAngle, nullptr, 180};
    case 9:
        return {Kind::kWord, &m_minimum};
    case 10:
        return {Kind::kWord, &m_maximum};
    case 11:
        return {Kind::kVariable, &m_variable};
    default:
        return {};
    }
}

std::uint32_t VTMeter::ChangeSize(std::uint16_t width, std::uint16_t height)
{
    VTObjectPool* pool = GetPool();
    // A meter is round: only the terminal's own pools may make it oval.
    if (pool == nullptr || !pool->IsProprietaryPool())
        height = width;
    return VTDisplayable::ChangeSize(width, height);
}

// The zero end is the start angle, or the end angle when clockwise, and the needle moves from
// there into the arc. For angles 0 and 180 and a deflection of 45, it points to 45, or to 135 when
// clockwise. An empty range rests it at the zero end.
std::int32_t VTMeter::GetNeedleAngle() const
{
    if (m_minimum < m_maximum)
        return IsClockwise() ? m_endAngle - GetValueAngle() : m_startAngle + GetValueAngle();
    return IsClockwise() ? m_endAngle : m_startAngle;
}

// Option bits switch the border, arc and ticks on separately. The needle is drawn regardless and
// last, so it lies on top.
void VTMeter::Draw(VTGALWin32& surface, std::int32_t x, std::int32_t y)
{
    const std::int32_t width = GetWidth();
    const std::int32_t height = GetHeight();
    if ((m_options & 2) != 0)
        surface.Rect(m_colour, x, y, width, height, 1, kSolid, 0);
    double a = 0;
    double b = 0;
    GetArc(a, b);
    if ((m_options & 1) != 0)
        surface.Ellipse(m_arcColour, 255, x, y, width, height, a, b, 1, 1, 1, kSolid);
    if ((m_options & 4) != 0)
        surface.RadialTicks(m_arcColour, x, y, width, height, m_ticks, width / 8, a, b);
    const std::int32_t cx = x + width / 2;
    const std::int32_t cy = y + height / 2;
    const VTPoint tip = VTGALWin32::GetEllipsePointAtAngle(cx, cy, width, height, GetNeedleAngle());
    surface.Line(m_secondColour, cx, cy, tip.x, tip.y, 2, kSolid);
}

// --- VTLinearBarGraph ---

std::uint32_t VTLinearBarGraph::Parse(const std::uint8_t*& cursor, std::uint32_t& remaining)
{
    VTRecordReader reader(cursor, remaining);
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint8_t macroCount = 0;
    reader.Read(width);
    reader.Read(height);
    reader.Read(m_colour);
    reader.Read(m_secondColour);
    reader.Read(m_options);
    reader.Read(m_ticks);
    reader.Read(m_minimum);
    reader.Read(m_maximum);
    reader.Read(m_variable);
    reader.Read(m_value);
    reader.Read(m_targetVariable);
    reader.Read(m_targetValue);
    reader.Read(macroCount);
    SetSize(width, height);
    SetMacroCount(macroCount);
    return reader.Failed() ? reader.Result() : ParseMacros(cursor, remaining);
}

std::uint32_t VTLinearBarGraph::Emit(std::uint8_t* buffer)
{
    VTRecordWriter writer(buffer);
    writer.Write(GetWidth());
    writer.Write(GetHeight());
    writer.Write(m_colour);
    writer.Write(m_secondColour);
    writer.Write(m_options);
    writer.Write(m_ticks);
    writer.Write(m_minimum);
    writer.Write(m_maximum);
    writer.Write(m_variable);
    writer.Write(m_value);
    writer.Write(m_targetVariable);
    writer.Write(m_targetValue);
    writer.Skip(EmitMacroList(writer.At()));
    return writer.Written();
}

// The pointer style has no place in the record that Emit writes, so a non-zero style is carried as
// a change-attribute command after the base class's commands. Style 0 needs none.
std::uint32_t VTLinearBarGraph::WriteVTPCommands(std::uint8_t* buffer)
{
    const std::uint32_t written = VTOutputGraphic::WriteVTPCommands(buffer);
    if (m_pointerStyle == 0)
        return written;
    VTRecordWriter writer(buffer + written);
    // The 8 is the length of the message after the four-byte head: function, two-byte object id,
    // attribute, style and three filler bytes. The explicit integer types fix the width of each
    // field.
    writer.Write(std::uint16_t{8});
    writer.Write(std::uint16_t{0});
    writer.Write(std::uint8_t{VT_FUNC_CHANGE_ATTRIBUTE});
    writer.Write(GetObjectId());
    writer.Write(kAttributePointerStyle);
    writer.Write(m_pointerStyle);
    writer.Write(std::uint16_t{0xFFFF});
    writer.Write(std::uint8_t{0xFF});
    return written + writer.Written();
}

std::uint32_t VTLinearBarGraph::GetVTPCommandsSize() const
{
    return VTOutputGraphic::GetVTPCommandsSize() + (m_pointerStyle != 0 ? kVTPRecordSize : 0);
}

// Results are combined rather than returned at the first failure, so one pass records each problem
// found.
std::uint32_t VTLinearBarGraph::CheckReferences()
{
    std::uint32_t result = CheckVariable(m_variable, kErrorVariable);
    result |= CheckVariable(m_targetVariable, kErrorTargetVariable);
    if (m_options >= 64) {
        AddError(kErrorOptions);
        result |= VT_RESULT_BAD_REFERENCE;
    }
    return result;
}

// The own value has no attribute number here; it changes through the numeric value command
// instead. The bound of 63 admits six option bits, matching the limit in CheckReferences.
VTOutputGraphic::Field VTLinearBarGraph::FieldOf(std::uint8_t attributeId)
{
    switch (attributeId) {
    case 1:
        return {Kind::kWidth};
    case 2:
        return {Kind::kHeight};
    case 3:
        return {Kind::kColour, &m_colour};
    case 4:
        return {Kind::kColour, &m_secondColour};
    case 5:
        return {Kind::kByte, &m_options, 63};
    case 6:
        return {Kind::kByte, &m_ticks};
    case 7:
        return {Kind::kWord, &m_minimum};
    case 8:
        return {Kind::kWord, &m_maximum};
    case 9:
        return {Kind::kVariable, &m_variable};
    case 10:
        return {Kind::kVariable, &m_targetVariable};
    case 11:
        return {Kind::kWord, &m_targetValue};
    case kAttributePointerStyle:
        return {Kind::kByte, &m_pointerStyle, 1};
    default:
        return {};
    }
}

void VTLinearBarGraph::DrawTicks(VTGALWin32& surface, std::int32_t x, std::int32_t y) const
{
    const std::int32_t width = GetWidth();
    const std::int32_t height = GetHeight();
    if (m_ticks == 0 || width == 0 || height == 0)
        return;
    const bool horizontal = IsHorizontal();
    const std::int32_t length = horizontal ? width : height;
    const std::int32_t tick = horizontal ? height / 4 : width / 4;
    const std::int32_t first = horizontal ? x : y;
    auto draw = [&](std::int32_t at) {
        if (horizontal)
            surface.Line(m_colour, at, y, at, y + tick, 1, kSolid);
        else
            surface.Line(m_colour, x, at, x + tick, at, 1, kSolid);
    };
    // One tick goes in the middle. It also has to leave before the spacing is computed, which
    // would divide by zero.
    if (m_ticks == 1) {
        draw(first + length / 2);
        return;
    }
    draw(first);
    draw(first + length - 1);
    // The two end ticks are already drawn, the last one a pixel inside the edge. Length 100 with 5
    // ticks gives a spacing of 25, so the ticks stand at 0, 25, 50, 75 and 99. The fraction is
    // kept in the running position and cut only for drawing.
    const float spacing = static_cast<float>(length) / static_cast<float>(m_ticks - 1);
    double position = first;
    for (std::int32_t k = 1; k <= m_ticks - 2; ++k) {
        position += spacing;
        draw(static_cast<std::int32_t>(position));
    }
}

void VTLinearBarGraph::DrawTarget(VTGALWin32& surface, std::int32_t x, std::int32_t y) const
{
    const std::int32_t width = GetWidth();
    const std::int32_t height = GetHeight();
    const std::int32_t c = GetTargetPosition();
    const bool horizontal = IsHorizontal();
    if (m_pointerStyle == 0) {
        if (horizontal)
            surface.Line(m_secondColour, x + c, y, x + c, y + height, 1, kSolid);
        else
            surface.Line(m_secondColour, x, y + c, x + width, y + c, 1, kSolid);
        return;
    }
    if (horizontal) {
        // Half the triangle's base, an eighth of the height rounded up: 20 gives 3. Rounding up
        // keeps it at least 1 for any non-zero height. The tip touches the top edge, and the
        // vertical case below puts it on the left edge.
        const std::int32_t k = (height + 7) / 8;
        surface.FillOrAlphaBlendTriangle(m_secondColour, VTPoint{x + c - k, y + height}, VTPoint{x + c, y},
                                         VTPoint{x + c + k, y + height});
    } else {
        const std::int32_t k = (width + 7) / 8;
        surface.FillOrAlphaBlendTriangle(m_secondColour, VTPoint{x + width, y + c - k}, VTPoint{x, y + c},
                                         VTPoint{x + width, y + c + k});
    }
}

void VTLinearBarGraph::Draw(VTGALWin32& surface, std::int32_t x, std::int32_t y)
{
    const std::int32_t width = GetWidth();
    const std::int32_t height = GetHeight();
    const bool horizontal = IsHorizontal();
    const bool grows = GrowsRightOrUp();
    const bool pointer = m_pointerStyle != 0;
    if ((m_options & 1) != 0)
        surface.Rect(m_colour, x, y, width, height, 1, kSolid, 0);
    if (m_minimum >= m_maximum) {
        // The zero edge alone.
        if (!horizontal && !grows)
            surface.Line(m_colour, x, y, x + width, y, 1, kSolid);
        else if (!horizontal)
            surface.Line(m_colour, x, y + height - 1, x + width - 1, y + height - 1, 1, kSolid);
        else if (!grows)
            surface.Line(m_colour, x + width - 1, y, x + width - 1, y + height, 1, kSolid);
        else
            surface.Line(m_colour, x, y, x, y + height, 1, kSolid);
    } else if ((m_options & 8) != 0) {
        // This mode marks the value with a single line instead of a filled bar.
        const std::int32_t c = GetBarPosition();
        std::int32_t length = horizontal ? height : width;
        if (pointer)
            length = 2 * length / 3;
        const std::int32_t lineWidth = pointer ? 2 : 1;
        if (horizontal)
            surface.Line(m_colour, x + c, y, x + c, y + length, lineWidth, kSolid);
        else
            surface.Line(m_colour, x, y + c, x + length, y + c, lineWidth, kSolid);
    } else {
        const std::int32_t c = GetBarPosition();
        // With a pointer style set, the bar fills only the top or left half, which leaves the side
        // with the base of the target triangle uncovered.
        std::int32_t thickness = horizontal ? height : width;
        if (pointer)
            thickness /= 2;
        // The offset counts from the top or left, so bars growing up or left fill from it to the
        // far edge. With height 100 and offset 75, a bar growing up is 25 high and starts at y +
        // 75.
        if (!horizontal && !grows)
            surface.FillRect(m_colour, x, y, thickness, c);
        else if (!horizontal)
            surface.FillRect(m_colour, x, y + c, thickness, height - c);
        else if (!grows)
            surface.FillRect(m_colour, x + c, y, width - c, thickness);
        else
            surface.FillRect(m_colour, x, y, c, thickness);
    }
    if ((m_options & 4) != 0)
        DrawTicks(surface, x, y);
    // Drawn after the bar and ticks so that it stays visible over them. An empty range has no
    // meaningful target position and shows none, though ticks are still drawn.
    if ((m_options & 2) != 0 && m_minimum < m_maximum)
        DrawTarget(surface, x, y);
}

// --- VTArchedBarGraph ---

std::uint32_t VTArchedBarGraph::Parse(const std::uint8_t*& cursor, std::uint32_t& remaining)
{
    VTRecordReader reader(cursor, remaining);
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint8_t start = VTAngleByte(m_startAngle);
    std::uint8_t end = VTAngleByte(m_endAngle);
    std::uint8_t macroCount = 0;
    reader.Read(width);
    reader.Read(height);
    reader.Read(m_colour);
    reader.Read(m_secondColour);
    reader.Read(m_options);
    reader.Read(start);
    reader.Read(end);
    reader.Read(m_barWidth);
    reader.Read(m_minimum);
    reader.Read(m_maximum);
    reader.Read(m_variable);
    reader.Read(m_value);
    reader.Read(m_targetVariable);
    reader.Read(m_targetValue);
    reader.Read(macroCount);
    SetSize(width, height);
    m_startAngle = VTAngleDegrees(start);
    m_endAngle = VTAngleDegrees(end);
    SetMacroCount(macroCount);
    return reader.Failed() ? reader.Result() : ParseMacros(cursor, remaining);
}

std::uint32_t VTArchedBarGraph::Emit(std::uint8_t* buffer)
{
    VTRecordWriter writer(buffer);
    writer.Write(GetWidth());
    writer.Write(GetHeight());
    writer.Write(m_colour);
    writer.Write(m_secondColour);
    writer.Write(m_options);
    writer.Write(VTAngleByte(m_startAngle));
    writer.Write(VTAngleByte(m_endAngle));
    writer.Write(m_barWidth);
    writer.Write(m_minimum);
    writer.Write(m_maximum);
    writer.Write(m_variable);
    writer.Write(m_value);
    writer.Write(m_targetVariable);
    writer.Write(m_targetValue);
    writer.Skip(EmitMacroList(writer.At()));
    return writer.Written();
}

std::uint32_t VTArchedBarGraph::CheckReferences()
{
    std::uint32_t result = CheckVariable(m_variable, kErrorVariable);
    result |= CheckVariable(m_targetVariable, kErrorTargetVariable);
    if (m_options >= 32) {
        AddError(kErrorOptions);
        result |= VT_RESULT_BAD_REFERENCE;
    }
    // Parse stores the angles unchecked, so a byte above 180, such as 181 for 362 degrees, is
    // caught here.
    if (m_startAngle > 360) {
        AddError(kErrorStartAngle);
        result |= VT_RESULT_INVALID_VALUE;
    }
    if (m_endAngle > 360) {
        AddError(kErrorEndAngle);
        result |= VT_RESULT_INVALID_VALUE;
    }
    return result;
}

VTOutputGraphic::Field VTArchedBarGraph::FieldOf(std::uint8_t attributeId)
{
    switch (attributeId) {
    case 1:
        return {Kind::kWidth};
    case 2:
        return {Kind::kHeight};
    case 3:
        return {Kind::kColour, &m_colour};
    case 4:
        return {Kind::kColour, &m_secondColour};
    case 5:
        return {Kind::kByte, &m_options, 31};
    case 6:
        // Unlike the meter's, these angles are set independently, with no adjustment of the other
        // one.
        return {Kind::kAngle, &m_startAngle, 180};
    case 7:
        return {Kind::kAngle, &m_endAngle, 180};
    case 8:
        return {Kind::kWord, &m_barWidth};
    case 9:
        return {Kind::kWord, &m_minimum};
    case 10:
        return {Kind::kWord, &m_maximum};
    case 11:
        return {Kind::kVariable, &m_variable};
    case 12:
        return {Kind::kVariable, &m_targetVariable};
    case 13:
        return {Kind::kWord, &m_targetValue};
    default:
        return {};
    }
}

// Caps the band at half the width, so it can't reach past the centre: a bar width of 80 on a graph
// 100 wide gives 50.
std::int32_t VTArchedBarGraph::GetBandWidth() const
{
    return std::min<std::int32_t>(m_barWidth, GetWidth() / 2);
}

void VTArchedBarGraph::Draw(VTGALWin32& surface, std::int32_t x, std::int32_t y)
{
    const std::int32_t width = GetWidth();
    const std::int32_t height = GetHeight();
    const std::int32_t band = GetBandWidth();
    const bool clockwise = IsClockwise();
    const double zeroEnd = clockwise ? m_endAngle : m_startAngle;
    if ((m_options & 1) != 0) {
        double a = 0;
        double b = 0;
        GetArc(a, b);
        surface.ArchedBarGraphBorder(m_colour, x, y, width, height, a, b, band);
    }
    if (m_minimum >= m_maximum) {
        // With an empty range only the zero end is marked, in the target's colour rather than the
        // bar's, and neither bar nor target follows.
        surface.ArcEndLine(m_secondColour, x, y, width, height, zeroEnd, band);
        return;
    }
    const std::int32_t deflection = GetValueAngle();
    const double valueAngle = clockwise ? m_endAngle - deflection : m_startAngle + deflection;
    if ((m_options & 8) != 0) {
        surface.ArcEndLine(m_colour, x, y, width, height, valueAngle, band);
    } else if (GetValue() >= m_minimum) {
        // The lower angle goes first, as in GetArc. For angles 0 and 180 and a deflection of 45,
        // the band runs from 0 to 45, or from 135 to 180 when clockwise. With no deflection both
        // are equal and nothing is filled.
        const double from = clockwise ? valueAngle : zeroEnd;
        const double to = clockwise ? zeroEnd : valueAngle;
        if (from != to)
            surface.Ellipse(m_colour, 255, x, y, width, height, from, to, 1, 1, band, kSolid);
    }
    if ((m_options & 2) != 0) {
        // A target at or below the minimum stays at the zero end and one at or above the maximum
        // takes the opposite end's stored angle, so only values in between need a computed
        // deflection.
        double target = zeroEnd;
        const std::uint16_t value = GetTargetValue();
        if (value > m_minimum) {
            if (value < m_maximum)
                target = clockwise ? m_endAngle - GetTargetAngle() : m_startAngle + GetTargetAngle();
            else
                target = clockwise ? m_startAngle : m_endAngle;
        }
        surface.ArcEndLine(m_secondColour, x, y, width, height, target, band);
    }
}
