/*
 * Loads, emits, checks, changes and draws lines, rectangles, ellipses and polygons. The common
 * base holds the reference to the line attributes, and the closed shapes add one to the fill
 * attributes; both are looked up in the pool anew at each draw, so no style is cached here. An
 * attribute change has two steps: CheckAttribute judges the message without altering the object,
 * and SetAttribute stores the value and announces the change. Handling of the shared attributes
 * goes through CommonField, which tells the base code where a given shape keeps a reference.
 */
#include "VTObjects/VTOutputShapes.hpp"

#include <algorithm>

#include "MessageLibrary/VTMessage.hpp"
#include "VTObjects/VTAttributes.hpp"
#include "VTObjects/VTObjectPool.hpp"
#include "VTObjects/VTPictureGraphic.hpp"
#include "VTObjects/VTRecordFields.hpp"

namespace {

// Reported for a shape without line attributes; VTLine also uses it for an id that leads to none.
constexpr std::uint8_t kErrorLineAttributesNone = 14;
constexpr std::uint8_t kErrorLineAttributes = 15;
constexpr std::uint8_t kErrorFillAttributes = 16;
constexpr std::uint8_t kErrorShapeType = 17;
constexpr std::uint8_t kErrorStartAngle = 7;
constexpr std::uint8_t kErrorEndAngle = 8;
constexpr std::uint8_t kErrorDirection = 34;
constexpr std::uint8_t kErrorPoints = 36;
constexpr std::uint8_t kErrorSuppression = 37;

// The fill types that paint something; GetFillStyle treats other values as no fill.
constexpr std::uint8_t kFillLineColour = 1;
constexpr std::uint8_t kFillColour = 2;
constexpr std::uint8_t kFillPattern = 3;
constexpr std::uint8_t kEllipseOpen = 1;
constexpr std::uint8_t kPolygonOpen = 3;
// Bits of the mode passed to the surface's Ellipse; they can be combined.
constexpr std::uint32_t kOutline = 1;
constexpr std::uint32_t kFill = 2;


} // namespace

// --- VTOutputShape ---

VTLineStyle VTOutputShape::GetLineStyle() const
{
    // The default style is the answer whenever the reference is unset, there is no pool or the id
    // leads to no line attributes, so callers need no null check.
    VTLineStyle style;
    VTObjectPool* pool = GetPool();
    if (m_lineAttributes == kNoId || pool == nullptr)
        return style;
    if (auto* attributes = dynamic_cast<VTLineAttribute*>(pool->GetLineAttributes(m_lineAttributes))) {
        style.colour = attributes->GetColour();
        style.width = attributes->GetWidth();
        const std::uint32_t art = attributes->GetLineArt();
        // The 16-bit pattern is repeated in both halves of the 32-bit one, so it runs on without a
        // break: 0x00FF becomes 0x00FF00FF.
        style.art = (art << 16) | art;
    }
    return style;
}

bool VTOutputShape::UsesObject(std::uint16_t objectId) const
{
    // An unset reference also holds kNoId, so that id must be ruled out first or it would count as
    // a used object.
    return objectId != kNoId && objectId == m_lineAttributes;
}

void VTOutputShape::AddError(std::uint8_t code) const
{
    // Without a pool there is nowhere to record the error; the caller's result bits still tell of
    // the failure.
    if (VTObjectPool* pool = GetPool())
        pool->AddError(GetObjectId(), GetType(), code);
}

// The caller chooses the code for an id that cannot be resolved, because VTLine reports it
// differently from the other shapes. A missing reference has a fixed code.
std::uint32_t VTOutputShape::CheckLineAttributes(std::uint8_t wrongIdCode) const
{
    VTObjectPool* pool = GetPool();
    if (m_lineAttributes == kNoId) {
        // Only the terminal's own pools may leave the line to the defaults.
        if (pool != nullptr && pool->IsProprietaryPool())
            return 0;
        AddError(kErrorLineAttributesNone);
        return VT_RESULT_BAD_REFERENCE;
    }
    // A reference that is set but has no pool to resolve it counts as bad too.
    if (pool == nullptr || pool->GetLineAttributes(m_lineAttributes) == nullptr) {
        AddError(wrongIdCode);
        return VT_RESULT_BAD_REFERENCE;
    }
    return 0;
}

std::uint32_t VTOutputShape::CheckReferences() { return CheckLineAttributes(kErrorLineAttributes); }

std::uint16_t* VTOutputShape::CommonField(Common field)
{
    // Answers the address of the field so that checking and setting work on the same storage. Null
    // means that this shape has no such reference, as with the fill of a plain line.
    return field == Common::kLineAttributes ? &m_lineAttributes : nullptr;
}

std::uint32_t VTOutputShape::CheckCommon(Common field, const VTMessage& message)
{
    const std::uint16_t value = message.GetUSHRT(4);
    switch (field) {
    case Common::kLineAttributes:
        return CheckObjectReference(m_lineAttributes, value, VT_TYPE_LINE_ATTRIBUTES, true);
    case Common::kFillAttributes: {
        // Null here means a shape without a fill, and the attribute is refused instead of
        // followed.
        const std::uint16_t* current = CommonField(field);
        return current == nullptr ? VT_RESULT_INVALID_ATTRIBUTE
                                  : CheckObjectReference(*current, value, VT_TYPE_FILL_ATTRIBUTES, true);
    }
    default:
        // Width and height take any 16-bit value, so there is nothing to refuse.
        return VT_RESULT_SECOND_STAGE;
    }
}

std::uint32_t VTOutputShape::SetCommon(Common field, const VTMessage& message)
{
    const std::uint16_t value = message.GetUSHRT(4);
    // Sizes must be handled first: CommonField knows only references and would answer null for
    // them, which would be refused as an invalid attribute.
    if (field == Common::kWidth || field == Common::kHeight)
        return SetSizeField(field == Common::kWidth, value);
    std::uint16_t* current = CommonField(field);
    if (current == nullptr)
        return VT_RESULT_INVALID_ATTRIBUTE;
    const std::uint8_t type = field == Common::kLineAttributes ? VT_TYPE_LINE_ATTRIBUTES : VT_TYPE_FILL_ATTRIBUTES;
    bool changed = false;
    // Writes through the pointer into the shape's own field and sets changed for the notice below.
    const std::uint32_t result = SetObjectReference(*current, value, type, true, changed);
    if (changed)
        OnChange(VT_CHANGE_OLD_AREA);
    return result;
}

std::uint32_t VTOutputShape::SetSizeField(bool width, std::uint16_t value)
{
    // Only one dimension comes with the message; the other keeps its present value, since SetSize
    // takes both.
    const std::uint16_t newWidth = width ? value : GetWidth();
    const std::uint16_t newHeight = width ? GetHeight() : value;
    if (newWidth != GetWidth() || newHeight != GetHeight()) {
        // The old area has to be announced before SetSize and the new one after it, as each notice
        // concerns the size valid at that moment. An unchanged size causes no notice at all.
        OnChange(VT_CHANGE_OLD_AREA);
        SetSize(newWidth, newHeight);
        OnChange(VT_CHANGE_NEW_AREA);
    }
    return 0;
}

// For byte fields that affect only the look within the same area, so one notice after the change
// is enough.
std::uint32_t VTOutputShape::SetBounded(std::uint8_t& field, std::uint8_t value, std::uint8_t bound)
{
    bool changed = false;
    const std::uint32_t result = SetByteBound(field, value, bound, changed);
    if (changed)
        OnChange(VT_CHANGE_OLD_AREA);
    return result;
}

// --- VTShape ---

std::uint16_t* VTShape::CommonField(Common field)
{
    // Adds the fill reference and leaves the other fields to the base, which is what makes
    // CheckCommon and SetCommon accept a fill for closed shapes.
    return field == Common::kFillAttributes ? &m_fillAttributes : VTOutputShape::CommonField(field);
}

bool VTShape::UsesObject(std::uint16_t objectId) const
{
    return VTOutputShape::UsesObject(objectId) || (objectId != kNoId && objectId == m_fillAttributes);
}

std::uint32_t VTShape::CheckReferences()
{
    std::uint32_t result = CheckLineAttributes(kErrorLineAttributes);
    VTObjectPool* pool = GetPool();
    // Unlike the line attributes, the fill may be left unset in any pool; only an id that leads to
    // no fill attributes is an error.
    if (m_fillAttributes != kNoId && (pool == nullptr || pool->GetFillAttributes(m_fillAttributes) == nullptr)) {
        AddError(kErrorFillAttributes);
        // Added to the line's result, so a shape with both references wrong reports both.
        result |= VT_RESULT_BAD_REFERENCE;
    }
    return result;
}

// The line style is passed in because one fill type borrows its colour. Each early return gives
// the default style.
VTFillStyle VTShape::GetFillStyle(const VTLineStyle& line) const
{
    VTFillStyle style;
    VTObjectPool* pool = GetPool();
    if (m_fillAttributes == kNoId || pool == nullptr)
        return style;
    auto* attributes = dynamic_cast<VTFillAttribute*>(pool->GetFillAttributes(m_fillAttributes));
    if (attributes == nullptr)
        return style;
    switch (attributes->GetFillType()) {
    case kFillLineColour:
        style.fill = true;
        // When the shape has no usable line attributes, this is the default line colour from
        // GetLineStyle.
        style.colour = line.colour;
        break;
    case kFillColour:
        style.fill = true;
        style.colour = attributes->GetColour();
        break;
    case kFillPattern:
        if (auto* picture = dynamic_cast<VTPictureGraphic*>(pool->GetPictureGraphic(attributes->GetPatternId()))) {
            style.pattern = picture->GetPattern();
            // A picture without a pattern leaves the shape unfilled, as does a pattern id that
            // leads to no picture graphic.
            style.fill = style.pattern != nullptr;
        }
        break;
    default:
        break;
    }
    return style;
}

// --- VTLine ---

std::uint32_t VTLine::Parse(const std::uint8_t*& cursor, std::uint32_t& remaining)
{
    // The order of the reads is the record layout and must stay the same as in Emit. Size and
    // fields are stored even if the record is too short; the macros are parsed only after a
    // complete read.
    VTRecordReader reader(cursor, remaining);
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint8_t macroCount = 0;
    reader.Read(m_lineAttributes);
    reader.Read(width);
    reader.Read(height);
    reader.Read(m_direction);
    reader.Read(macroCount);
    SetSize(width, height);
    SetMacroCount(macroCount);
    return reader.Failed() ? reader.Result() : ParseMacros(cursor, remaining);
}

std::uint32_t VTLine::Emit(std::uint8_t* buffer)
{
    // The writer is given no buffer size, so the caller must provide room for the whole record
    // with its macros.
    VTRecordWriter writer(buffer);
    writer.Write(m_lineAttributes);
    writer.Write(GetWidth());
    writer.Write(GetHeight());
    writer.Write(m_direction);
    writer.Write(GetMacroCount());
    writer.Skip(EmitMacros(writer.At()));
    return writer.Written();
}

std::uint32_t VTLine::CheckReferences()
{
    // Passing the code for missing attributes means that a line reports the same code whether the
    // reference is unset or wrong.
    std::uint32_t result = CheckLineAttributes(kErrorLineAttributesNone);
    if (m_direction > 1) {
        AddError(kErrorDirection);
        result |= VT_RESULT_INVALID_VALUE;
    }
    return result;
}

std::uint32_t VTLine::CheckAttribute(std::uint8_t attributeId, const VTMessage& message)
{
    switch (attributeId) {
    case 1:
        return CheckCommon(Common::kLineAttributes, message);
    case 2:
    case 3:
        // Both dimensions accept any value, so only SetAttribute has work to do.
        return VT_RESULT_SECOND_STAGE;
    case 4:
        return CheckByteBound(m_direction, message.GetUCHAR(4), 1);
    default:
        return VTOutputShape::CheckAttribute(attributeId, message);
    }
}

std::uint32_t VTLine::SetAttribute(std::uint8_t attributeId, const VTMessage& message)
{
    switch (attributeId) {
    case 1:
        return SetCommon(Common::kLineAttributes, message);
    case 2:
        return SetCommon(Common::kWidth, message);
    case 3:
        return SetCommon(Common::kHeight, message);
    case 4:
        return SetBounded(m_direction, message.GetUCHAR(4), 1);
    default:
        return VTOutputShape::SetAttribute(attributeId, message);
    }
}

std::uint32_t VTLine::PreProcessMessage(const VTMessage& message)
{
    // The end point command has a layout of its own: width at byte 3, height at 5 and direction at
    // 7. ProcessMessage must read the same positions, or the values checked would not be the
    // values applied.
    if (message.GetCommand() == kChangeEndPoint)
        return CheckChangeEndPoint(message.GetUSHRT(3), message.GetUSHRT(5), message.GetUCHAR(7));
    return VTOutputShape::PreProcessMessage(message);
}

std::uint32_t VTLine::ProcessMessage(const VTMessage& message)
{
    if (message.GetCommand() == kChangeEndPoint)
        return ChangeEndPoint(message.GetUSHRT(3), message.GetUSHRT(5), message.GetUCHAR(7));
    return VTOutputShape::ProcessMessage(message);
}

std::uint32_t VTLine::CheckChangeEndPoint(std::uint16_t, std::uint16_t, std::uint8_t direction)
{
    return direction > 1 ? VT_RESULT_INVALID_VALUE : VT_RESULT_SECOND_STAGE;
}

std::uint32_t VTLine::ChangeEndPoint(std::uint16_t width, std::uint16_t height, std::uint8_t direction)
{
    // Repeats the check of the first stage, so a direct call cannot store a direction that
    // CheckReferences would reject.
    if (direction > 1)
        return VT_RESULT_INVALID_VALUE;
    if (width != GetWidth() || height != GetHeight() || direction != m_direction) {
        OnChange(VT_CHANGE_OLD_AREA);
        // Direction and size change together between the two notices, so no notice sees a
        // half-changed line.
        m_direction = direction;
        SetSize(width, height);
        OnChange(VT_CHANGE_NEW_AREA);
    }
    // The event is raised even when the end point stays the same; only the redraw notices depend
    // on a real change.
    OnEvent(kEventOnChangeEndPoint);
    return 0;
}

void VTLine::GetEndPoints(std::int32_t x, std::int32_t y, std::int32_t lineWidth, VTPoint& from, VTPoint& to) const
{
    // A thick line grows right and down from its centre line: the far ends
    // are pulled in by the width so that it stays inside the object.
    const std::int32_t width = GetWidth();
    const std::int32_t height = GetHeight();
    // With x 10, width 100 and line width 3 the right end is 107, so the stroke covers 107 to 109,
    // the object's last column. If the line is thicker than the object, the end falls back to x
    // instead of moving left of it.
    const std::int32_t right = width < lineWidth ? x : x + width - lineWidth;
    const std::int32_t bottom = height < lineWidth ? y : y + height - lineWidth;
    // Direction 0 runs from the top left to the bottom right, any other from the bottom left to
    // the top right.
    from = VTPoint{x, m_direction == 0 ? y : bottom};
    to = VTPoint{right, m_direction == 0 ? bottom : y};
}

void VTLine::Draw(VTGALWin32& surface, std::int32_t x, std::int32_t y)
{
    const VTLineStyle line = GetLineStyle();
    VTPoint from{};
    VTPoint to{};
    // The end points depend on the line width, so the style has to be resolved first.
    GetEndPoints(x, y, line.width, from, to);
    surface.Line(line.colour, from.x, from.y, to.x, to.y, line.width, line.art);
}

// --- VTRectangle ---

std::uint32_t VTRectangle::Parse(const std::uint8_t*& cursor, std::uint32_t& remaining)
{
    VTRecordReader reader(cursor, remaining);
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint8_t macroCount = 0;
    // In this record the suppression byte stands between the size and the fill reference; Emit
    // writes the same order.
    reader.Read(m_lineAttributes);
    reader.Read(width);
    reader.Read(height);
    reader.Read(m_suppression);
    reader.Read(m_fillAttributes);
    reader.Read(macroCount);
    SetSize(width, height);
    SetMacroCount(macroCount);
    return reader.Failed() ? reader.Result() : ParseMacros(cursor, remaining);
}

std::uint32_t VTRectangle::Emit(std::uint8_t* buffer)
{
    VTRecordWriter writer(buffer);
    writer.Write(m_lineAttributes);
    writer.Write(GetWidth());
    writer.Write(GetHeight());
    writer.Write(m_suppression);
    writer.Write(m_fillAttributes);
    writer.Write(GetMacroCount());
    writer.Skip(EmitMacros(writer.At()));
    return writer.Written();
}

std::uint32_t VTRectangle::CheckReferences()
{
    std::uint32_t result = VTShape::CheckReferences();
    // The value is a set of four bits, so 15 is the highest that uses no others. The attribute
    // checks below use the same limit.
    if (m_suppression > 15) {
        AddError(kErrorSuppression);
        result |= VT_RESULT_INVALID_VALUE;
    }
    return result;
}

std::uint32_t VTRectangle::CheckAttribute(std::uint8_t attributeId, const VTMessage& message)
{
    switch (attributeId) {
    case 1:
        return CheckCommon(Common::kLineAttributes, message);
    case 2:
    case 3:
        return VT_RESULT_SECOND_STAGE;
    case 4:
        return CheckByteBound(m_suppression, message.GetUCHAR(4), 15);
    case 5:
        return CheckCommon(Common::kFillAttributes, message);
    default:
        return VTShape::CheckAttribute(attributeId, message);
    }
}

std::uint32_t VTRectangle::SetAttribute(std::uint8_t attributeId, const VTMessage& message)
{
    switch (attributeId) {
    case 1:
        return SetCommon(Common::kLineAttributes, message);
    case 2:
        return SetCommon(Common::kWidth, message);
    case 3:
        return SetCommon(Common::kHeight, message);
    case 4:
        return SetBounded(m_suppression, message.GetUCHAR(4), 15);
    case 5:
        return SetCommon(Common::kFillAttributes, message);
    default:
        return VTShape::SetAttribute(attributeId, message);
    }
}

void VTRectangle::Draw(VTGALWin32& surface, std::int32_t x, std::int32_t y)
{
    const VTLineStyle line = GetLineStyle();
    // Needs the line style already resolved, as the fill may take the line's colour.
    const VTFillStyle fill = GetFillStyle(line);
    const std::int32_t width = GetWidth();
    const std::int32_t height = GetHeight();
    if (fill.fill) {
        // The fill starts inside the outline on all four sides, suppressed ones included. A 20 by
        // 10 rectangle with line width 2 gets a fill of 16 by 6 at an offset of 2.
        const std::int32_t inset = line.width;
        const std::int32_t innerWidth = width - 2 * inset;
        const std::int32_t innerHeight = height - 2 * inset;
        // A thick line can use up the whole inside, which would make the inner size zero or
        // negative.
        if (innerWidth > 0 && innerHeight > 0)
            surface.FillRect(fill.colour, x + inset, y + inset, innerWidth, innerHeight, fill.pattern);
    }
    // A line width of 0 leaves just the fill.
    if (line.width > 0)
        surface.Rect(line.colour, x, y, width, height, line.width, line.art, m_suppression);
}

// --- VTEllipse ---

std::uint32_t VTEllipse::Parse(const std::uint8_t*& cursor, std::uint32_t& remaining)
{
    VTRecordReader reader(cursor, remaining);
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    // The record holds each angle in one byte while the fields hold degrees, so Parse and Emit
    // convert in opposite directions. The bytes start from the present angles.
    std::uint8_t start = VTAngleByte(m_startAngle);
    std::uint8_t end = VTAngleByte(m_endAngle);
    std::uint8_t macroCount = 0;
    reader.Read(m_lineAttributes);
    reader.Read(width);
    reader.Read(height);
    reader.Read(m_ellipseType);
    reader.Read(start);
    reader.Read(end);
    reader.Read(m_fillAttributes);
    reader.Read(macroCount);
    SetSize(width, height);
    m_startAngle = VTAngleDegrees(start);
    m_endAngle = VTAngleDegrees(end);
    SetMacroCount(macroCount);
    return reader.Failed() ? reader.Result() : ParseMacros(cursor, remaining);
}

std::uint32_t VTEllipse::Emit(std::uint8_t* buffer)
{
    VTRecordWriter writer(buffer);
    writer.Write(m_lineAttributes);
    writer.Write(GetWidth());
    writer.Write(GetHeight());
    writer.Write(m_ellipseType);
    writer.Write(VTAngleByte(m_startAngle));
    writer.Write(VTAngleByte(m_endAngle));
    writer.Write(m_fillAttributes);
    writer.Write(GetMacroCount());
    writer.Skip(EmitMacros(writer.At()));
    return writer.Written();
}

std::uint32_t VTEllipse::CheckReferences()
{
    std::uint32_t result = VTShape::CheckReferences();
    // Here the limit is in degrees, as the fields are; messages are checked against 180 because
    // they carry the byte form.
    if (m_startAngle > 360) {
        AddError(kErrorStartAngle);
        result |= VT_RESULT_INVALID_VALUE;
    }
    if (m_endAngle > 360) {
        AddError(kErrorEndAngle);
        result |= VT_RESULT_INVALID_VALUE;
    }
    if (m_ellipseType > 3) {
        AddError(kErrorShapeType);
        result |= VT_RESULT_INVALID_VALUE;
    }
    return result;
}

std::uint32_t VTEllipse::CheckAttribute(std::uint8_t attributeId, const VTMessage& message)
{
    // Read for every id, but used only by the attributes that are one byte long; CheckCommon reads
    // its own word from the message.
    const std::uint8_t value = message.GetUCHAR(4);
    switch (attributeId) {
    case 1:
        return CheckCommon(Common::kLineAttributes, message);
    case 2:
    case 3:
        return VT_RESULT_SECOND_STAGE;
    case 4:
        return CheckByteBound(m_ellipseType, value, 3);
    case 5:
    case 6:
        return value > 180 ? VT_RESULT_INVALID_VALUE : VT_RESULT_SECOND_STAGE;
    case 7:
        return CheckCommon(Common::kFillAttributes, message);
    default:
        return VTShape::CheckAttribute(attributeId, message);
    }
}

std::uint32_t VTEllipse::SetAngle(std::uint16_t& field, std::uint8_t value)
{
    if (value > 180)
        return VT_RESULT_INVALID_VALUE;
    // The byte is converted before the comparison, since the field is in degrees; comparing them
    // directly would see changes where there are none. The angles do not alter the object's size,
    // so a single notice is enough.
    if (VTAngleDegrees(value) != field) {
        field = VTAngleDegrees(value);
        OnChange(VT_CHANGE_OLD_AREA);
    }
    return 0;
}

std::uint32_t VTEllipse::SetAttribute(std::uint8_t attributeId, const VTMessage& message)
{
    const std::uint8_t value = message.GetUCHAR(4);
    switch (attributeId) {
    case 1:
        return SetCommon(Common::kLineAttributes, message);
    case 2:
        return SetCommon(Common::kWidth, message);
    case 3:
        return SetCommon(Common::kHeight, message);
    case 4:
        return SetBounded(m_ellipseType, value, 3);
    case 5:
        return SetAngle(m_startAngle, value);
    case 6:
        return SetAngle(m_endAngle, value);
    case 7:
        return SetCommon(Common::kFillAttributes, message);
    default:
        return VTShape::SetAttribute(attributeId, message);
    }
}

void VTEllipse::Draw(VTGALWin32& surface, std::int32_t x, std::int32_t y)
{
    const VTLineStyle line = GetLineStyle();
    VTFillStyle fill = GetFillStyle(line);
    // An open ellipse has no closed area, so its fill is dropped even if fill attributes are set.
    if (m_ellipseType == kEllipseOpen)
        fill = VTFillStyle{};
    // An outline alone gives 1, a fill alone 2 and both together 3. With neither there is nothing
    // to draw.
    const std::uint32_t mode = (line.width != 0 ? kOutline : 0) | (fill.fill ? kFill : 0);
    if (mode == 0)
        return;
    surface.Ellipse(line.colour, fill.colour, x, y, GetWidth(), GetHeight(), m_startAngle, m_endAngle, m_ellipseType,
                    mode, line.width, line.art, fill.pattern);
}

// --- VTPolygon ---

std::uint32_t VTPolygon::Parse(const std::uint8_t*& cursor, std::uint32_t& remaining)
{
    VTRecordReader reader(cursor, remaining);
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint8_t pointCount = 0;
    std::uint8_t macroCount = 0;
    // A polygon's record begins with the size, ahead of the two references, unlike the other
    // shapes here.
    reader.Read(width);
    reader.Read(height);
    reader.Read(m_lineAttributes);
    reader.Read(m_fillAttributes);
    reader.Read(m_polygonType);
    reader.Read(pointCount);
    reader.Read(macroCount);
    SetSize(width, height);
    SetMacroCount(macroCount);
    // The points lie between the macro count and the macros, so they must be read before
    // ParseMacros. The loop ends at the first failed read, and a point is kept only when both
    // coordinates arrived. Points are appended, so the list should be empty beforehand.
    for (std::uint32_t i = 0; i < pointCount && !reader.Failed(); ++i) {
        std::uint16_t px = 0;
        std::uint16_t py = 0;
        reader.Read(px);
        reader.Read(py);
        if (!reader.Failed())
            m_points.push_back(VTPoint{px, py});
    }
    return reader.Failed() ? reader.Result() : ParseMacros(cursor, remaining);
}

std::uint32_t VTPolygon::Emit(std::uint8_t* buffer)
{
    VTRecordWriter writer(buffer);
    writer.Write(GetWidth());
    writer.Write(GetHeight());
    writer.Write(m_lineAttributes);
    writer.Write(m_fillAttributes);
    writer.Write(m_polygonType);
    // The count has one byte in the record, so the list must not hold more than 255 points; a
    // longer one would be emitted with a wrong count.
    writer.Write(static_cast<std::uint8_t>(m_points.size()));
    writer.Write(GetMacroCount());
    for (const VTPoint& point : m_points) {
        writer.Write(static_cast<std::uint16_t>(point.x));
        writer.Write(static_cast<std::uint16_t>(point.y));
    }
    writer.Skip(EmitMacros(writer.At()));
    return writer.Written();
}

std::uint32_t VTPolygon::CheckReferences()
{
    std::uint32_t result = VTShape::CheckReferences();
    if (m_polygonType > 3) {
        AddError(kErrorShapeType);
        result |= VT_RESULT_INVALID_VALUE;
    }
    // Two points enclose no area, so at least three are required, for the open type as well. The
    // number is judged here and not in Parse, so a polygon with too few still loads and is then
    // reported.
    if (m_points.size() < 3) {
        AddError(kErrorPoints);
        result |= VT_RESULT_INVALID_VALUE;
    }
    return result;
}

std::uint32_t VTPolygon::CheckAttribute(std::uint8_t attributeId, const VTMessage& message)
{
    // The numbering follows the polygon's record order: size first, then line and fill. In the
    // other shapes attribute 1 is the line, so their cases cannot be copied here.
    switch (attributeId) {
    case 1:
    case 2:
        return VT_RESULT_SECOND_STAGE;
    case 3:
        return CheckCommon(Common::kLineAttributes, message);
    case 4:
        return CheckCommon(Common::kFillAttributes, message);
    case 5:
        return CheckByteBound(m_polygonType, message.GetUCHAR(4), 3);
    default:
        return VTShape::CheckAttribute(attributeId, message);
    }
}

std::uint32_t VTPolygon::SetAttribute(std::uint8_t attributeId, const VTMessage& message)
{
    switch (attributeId) {
    case 1:
        return SetCommon(Common::kWidth, message);
    case 2:
        return SetCommon(Common::kHeight, message);
    case 3:
        return SetCommon(Common::kLineAttributes, message);
    case 4:
        return SetCommon(Common::kFillAttributes, message);
    case 5:
        // The limit must equal the one in CheckAttribute and CheckReferences, or the stages would
        // disagree about type 3.
        return SetBounded(m_polygonType, message.GetUCHAR(4), 3);
    default:
        return VTShape::SetAttribute(attributeId, message);
    }
}

void VTPolygon::Draw(VTGALWin32& surface, std::int32_t x, std::int32_t y)
{
    // Keeps an empty list away from the surface, since data() may then be null.
    if (m_points.empty())
        return;
    const VTLineStyle line = GetLineStyle();
    const VTFillStyle fill = GetFillStyle(line);
    const auto count = static_cast<std::int32_t>(m_points.size());
    const bool open = m_polygonType == kPolygonOpen;
    // The fill comes before the outline so that the line stays visible on top. The points are
    // passed as stored, with x and y given separately as the polygon's position.
    if (fill.fill && !open)
        surface.FillPolygon(fill.colour, x, y, static_cast<std::int16_t>(count), m_points.data(), 0, fill.pattern);
    // Only the open type leaves out the closing edge from the last point to the first; the others
    // draw it although the list does not repeat the first point.
    surface.Polyline(line.colour, x, y, count, m_points.data(), !open, line.width, line.art);
}
