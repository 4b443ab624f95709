#include "CormiraKX3UIApp/Controls/KXSwathControlWidgets.hpp"

#include <cstdio>

#include "UISupport/UIAllocateObjectId.hpp"
#include "UISupport/UIItemPool.hpp"
#include "UISupport/UIManager.hpp"
#include "VTPoolWriter/VTPoolWriter.hpp"
#include "VTPoolWriter/VTPoolWriterGraphics.hpp"

namespace {

namespace pw = vtpoolwriter;
using kx3::VTType;
using OutputString = kx3::PoolObject<VTType::OutputString>;
using Rectangle = kx3::PoolObject<VTType::Rectangle>;

constexpr std::uint16_t kNone = 0xFFFF;

// Fills and fonts of the pool.
constexpr std::uint16_t kSectionFill = 3769;
constexpr std::uint16_t kArmedCellFill = 2375;
constexpr std::uint16_t kZoneOffFill = 3699;
constexpr std::uint16_t kLabelFont = 4303;
constexpr std::uint16_t kArmedLabelFont = 5865;
constexpr std::uint16_t kZoneOffFont = 1644;
constexpr std::uint16_t kZoneOnFont = 1963;

// Output String attributes.
constexpr std::uint8_t kStringVariable = 6;
constexpr std::uint8_t kTransparent = 1;
constexpr std::uint8_t kOpaque = 0;
constexpr std::uint8_t kCentred = 1;
constexpr std::uint16_t kLabelHeight = 16;

// Rectangle line suppression: every side drawn, or none.
constexpr std::uint8_t kAllSides = 0;
constexpr std::uint8_t kNoSides = 15;

// The row of a sprayer or planter.
constexpr std::int32_t kRowWidth = 324;
constexpr std::int32_t kRowGaps = 30;
constexpr std::uint16_t kContainerWidth = 362;
constexpr std::uint16_t kContainerHeight = 68;
constexpr std::int16_t kRowLeft = 2;
constexpr std::int16_t kLabelTop = 3;
constexpr std::int16_t kShapeTop = 25;
constexpr std::int32_t kShapeHeight = 40;

constexpr std::uint16_t kSprayerContainer = 4247;
constexpr std::uint16_t kPlanterContainer = 4248;
constexpr std::uint16_t kSpreaderContainer = 4249;
constexpr std::uint16_t kAirCartContainer = 4250;

// The sprayer's labels for the places -8 to +8 around the boom's centre.
constexpr std::array<std::uint16_t, 17> kPlaceLabels = {4255, 4254, 4253, 4252, 4251, 1513, 1527, 1541, 1555,
                                                        1569, 1583, 1597, 4256, 4257, 4258, 4259, 4260};

// The air cart's grid.
constexpr std::int32_t kGridWidth = 329;
constexpr std::uint16_t kGridContainerWidth = 333;
constexpr std::uint16_t kGridContainerHeight = 60;
constexpr std::int32_t kGridLeft = 3;
constexpr std::int32_t kGridTop = 3;
constexpr std::int32_t kGridGap = 2;

// The spreader's objects on the run page.
constexpr std::uint16_t kSpreaderApplying = 1658;
constexpr std::uint16_t kSpreaderOneSection = 1640;
constexpr std::uint16_t kSpreaderLeftSection = 1646;
constexpr std::uint16_t kSpreaderRightSection = 1652;

// The off widget's image and caption.
constexpr std::uint16_t kOffImage = 2284;
constexpr std::uint16_t kOffCaption = 2415;
constexpr std::uint16_t kOffCaptionText = 2417;

std::uint16_t Id16(std::int32_t value) { return static_cast<std::uint16_t>(value); }

void Append(swathcontrol::Stream& stream, const pw::Bytes& record)
{
    stream.insert(stream.end(), record.begin(), record.end());
}

std::array<std::uint16_t, swathcontrol::kMaxSections> AllocateIds()
{
    std::array<std::uint16_t, swathcontrol::kMaxSections> ids{};
    for (std::uint16_t& id : ids)
        id = UIAllocateObjectId();
    return ids;
}

bool Bit(std::uint32_t bits, std::size_t index) { return index < 32 && ((bits >> index) & 1u) != 0; }

// Hide/Show Object only when the widget's shown flag changes.
void ShowOnChange(bool& shown, std::uint16_t id, bool show)
{
    if (shown == show)
        return;
    shown = show;
    UIManager::ShowHideObject(id, show);
}

}  // namespace

void swathcontrol::SendObjects(const Stream& stream)
{
    if (stream.empty())
        return;
    UIManager::TransferObjects(stream.data(), static_cast<std::uint32_t>(stream.size()));
    UIManager::EndOfObjectPool();
}

// --- Shapes and labels ---

void KXSwathControlShape::AppendRectangle(swathcontrol::Stream& stream, std::uint16_t id, std::int32_t width,
                                          std::int32_t height, std::uint16_t fill, bool border)
{
    if (m_form == kRectangleSent && m_id == id && m_width == width && m_height == height && m_fill == fill &&
        m_border == border) {
        Lit(false);
        return;
    }
    Append(stream, pw::OutputRectangle(id)
                       .Size(Id16(width), Id16(height))
                       .Suppression(border ? kAllSides : kNoSides)
                       .FillAttributes(kNoFill));
    m_id = id;
    m_width = width;
    m_height = height;
    m_fill = fill;
    m_border = border;
    m_form = kRectangleSent;
    m_lit = false;
}

void KXSwathControlShape::AppendTriangle(swathcontrol::Stream& stream, std::uint16_t id, std::int32_t width,
                                         std::int32_t height, std::uint16_t fill)
{
    const auto w = Id16(width);
    const auto h = Id16(height);
    Append(stream, pw::OutputPolygon(id).Size(w, h).FillAttributes(kNoFill).Type(0).Points(
                       {{Id16(width / 2), 0}, {Id16(width - 1), Id16(height - 1)}, {0, Id16(height - 1)}}));
    m_id = id;
    m_width = width;
    m_height = height;
    m_fill = fill;
    m_form = kNotSent;
    m_lit = false;
}

void KXSwathControlShape::Lit(bool on)
{
    if (on == m_lit)
        return;
    m_lit = on;
    const std::uint16_t fill = on ? m_fill : kNoFill;
    if (m_form == kRectangleSent) {
        const auto rectangle = UIRunTimeObject<VTType::Rectangle>(m_id);
        UIManager::ChangeRectangleFillAttributes(rectangle, fill);
        UIManager::ChangeRectangleLineSuppression(rectangle, on || m_border ? kAllSides : kNoSides);
    } else {
        UIManager::ChangePolygonFillAttributes(UIRunTimeObject<VTType::Polygon>(m_id), fill);
    }
}

void KXSwathControlLabel::Append(swathcontrol::Stream& stream, std::uint16_t id, std::int32_t width,
                                 std::uint16_t variable)
{
    if (m_id == id && m_width == width) {
        if (m_variable != variable) {
            m_variable = variable;
            UIManager::ChangeAttribute(id, kStringVariable, variable);
            Highlight(false);
        }
        return;
    }
    ::Append(stream, pw::OutputString(id)
                         .Size(Id16(width), kLabelHeight)
                         .Background(0)
                         .Font(kLabelFont)
                         .Options(kTransparent)
                         .Variable(variable)
                         .Justification(kCentred));
    m_id = id;
    m_width = width;
    m_variable = variable;
    m_highlighted = false;
}

void KXSwathControlLabel::Highlight(bool on)
{
    if (on == m_highlighted)
        return;
    m_highlighted = on;
    const auto label = UIRunTimeObject<VTType::OutputString>(m_id);
    UIManager::ChangeOutputStringOptions(label, on ? kOpaque : kTransparent);
    UIManager::ChangeOutputStringFontAttributes(label, on ? kArmedLabelFont : kLabelFont);
}

// --- Off ---

KXSwathControlOff::KXSwathControlOff()
{
    Show();
    UIManager::ChangeVariableReference(OutputString{kOffCaption}, UIManager::StringVariable{kOffCaptionText});
    m_captionSet = true;
}

void KXSwathControlOff::Hide() { ShowOnChange(m_imageShown, kOffImage, false); }

void KXSwathControlOff::Show() { ShowOnChange(m_imageShown, kOffImage, true); }

// --- Spreader ---

bool KXSpreaderControl::Configure(std::int32_t a, std::int32_t, const swathcontrol::Edges*)
{
    const bool valid = a == 1 || a == 2;
    m_mode = valid ? a : 0;
    SetFlag(kTwoSections, m_mode == 2);
    return valid;
}

void KXSpreaderControl::SetApplyingSections(std::uint32_t bits) { SetFlag(kApplying, bits != 0); }

void KXSpreaderControl::SetArmedSections(std::uint32_t bits)
{
    bool zone1 = false, zone2 = false, zone4 = false;
    if (m_mode == 1) {
        zone1 = zone2 = zone4 = (bits & 0b111u) != 0;
    } else if (m_mode == 2) {
        zone1 = Bit(bits, 0);
        zone4 = Bit(bits, 1) || Bit(bits, 2);
    }
    SetFlag(kZone1, zone1);
    SetFlag(kZone2, zone2);
    SetFlag(kZone4, zone4);
}

void KXSpreaderControl::SetFlag(Flag flag, bool set)
{
    if (((m_flags & flag) != 0) == set)
        return;
    m_flags = set ? (m_flags | flag) : (m_flags & ~flag);
    switch (flag) {
    case kShown:
        UIManager::ShowHideObject(kSpreaderContainer, set);
        break;
    case kApplying:
        UIManager::ShowHideObject(kSpreaderApplying, set);
        break;
    case kTwoSections:
        UIManager::ShowHideObject(kSpreaderOneSection, !set);
        UIManager::ShowHideObject(kSpreaderLeftSection, set);
        UIManager::ShowHideObject(kSpreaderRightSection, set);
        break;
    case kZone1:
        DrawZone(7025, 1649, set);
        break;
    case kZone2:
        DrawZone(6831, 1643, set);
        break;
    case kZone4:
        DrawZone(7026, 1655, set);
        break;
    }
}

void KXSpreaderControl::DrawZone(std::uint16_t rectangle, std::uint16_t text, bool on)
{
    UIManager::ChangeRectangleFillAttributes(Rectangle{rectangle}, on ? kArmedCellFill : kZoneOffFill);
    UIManager::ChangeOutputStringFontAttributes(OutputString{text}, on ? kZoneOnFont : kZoneOffFont);
}

// --- Sprayer and planter ---

KXSwathControlContainer::KXSwathControlContainer(std::uint16_t container) : m_container(container) { Hide(); }

bool KXSwathControlContainer::Configure(std::int32_t a, std::int32_t, const swathcontrol::Edges*) { return Build(a); }

bool KXSwathControlContainer::Build(std::int32_t count)
{
    if (count < 1 || count > static_cast<std::int32_t>(swathcontrol::kMaxSections))
        return false;
    m_count = count;
    m_width = kRowWidth / count;
    swathcontrol::Stream stream;
    for (std::int32_t i = 0; i < count; ++i) {
        AppendLabel(stream, i);
        AppendShape(stream, i);
    }
    const std::int32_t gap = count >= 2 ? kRowGaps / (count - 1) : 0;
    std::vector<pw::Child> children;
    for (std::int32_t i = 0; i < count; ++i) {
        const auto x = static_cast<std::int16_t>(kRowLeft + i * (m_width + gap));
        children.push_back({m_labelIds[std::size_t(i)], x, kLabelTop});
        children.push_back({m_shapeIds[std::size_t(i)], x, kShapeTop});
    }
    Append(stream, pw::Container(m_container).Size(kContainerWidth, kContainerHeight).Hidden(0).Children(children));
    m_shown = true;
    swathcontrol::SendObjects(stream);
    return true;
}

void KXSwathControlContainer::Hide() { ShowOnChange(m_shown, m_container, false); }

void KXSwathControlContainer::Show() { ShowOnChange(m_shown, m_container, true); }

void KXSwathControlContainer::SetApplyingSections(std::uint32_t bits)
{
    for (std::int32_t i = 0; i < m_count; ++i)
        m_shapes[std::size_t(i)].Lit(Bit(bits, std::size_t(i)));
}

void KXSwathControlContainer::SetArmedSections(std::uint32_t bits)
{
    for (std::int32_t i = 0; i < m_count; ++i)
        m_labels[std::size_t(i)].Highlight(Bit(bits, std::size_t(i)));
}

KXSprayerControl::KXSprayerControl() : KXSwathControlContainer(kSprayerContainer)
{
    m_labelIds = AllocateIds();
    m_shapeIds = AllocateIds();
}

std::uint16_t KXSprayerControl::GetLabelVariable(std::int32_t index) const
{
    // The centre has a label only when a section sits on it (odd counts).
    const std::int32_t centre = m_count / 2;
    std::int32_t place = index - centre;
    if (m_count % 2 == 0 && index >= centre)
        ++place;
    if (place < -8 || place > 8)
        return kNone;
    return kPlaceLabels[std::size_t(place + 8)];
}


void KXSprayerControl::AppendLabel(swathcontrol::Stream& stream, std::int32_t index)
{
    m_labels[std::size_t(index)].Append(stream, m_labelIds[std::size_t(index)], m_width, GetLabelVariable(index));
}

void KXSprayerControl::AppendShape(swathcontrol::Stream& stream, std::int32_t index)
{
    m_shapes[std::size_t(index)].AppendTriangle(stream, m_shapeIds[std::size_t(index)], m_width, kShapeHeight,
                                                kSectionFill);
}

KXPlanterControl::KXPlanterControl() : KXSwathControlContainer(kPlanterContainer)
{
    m_labelIds = AllocateIds();
    for (UIStringVariable& text : m_texts)
        text.SetObjectId(UIStringVariablePool::GetNextObject());
    m_shapeIds = AllocateIds();
}

KXPlanterControl::~KXPlanterControl()
{
    for (UIStringVariable& text : m_texts)
        UIStringVariablePool::ReturnObject(text.GetObjectId());
}

bool KXPlanterControl::Configure(std::int32_t a, std::int32_t b, const swathcontrol::Edges* edges)
{
    // The row is drawn with the texts it had; they change below.
    if (!Build(a))
        return false;
    if (b <= 0 || edges == nullptr) {
        m_total = 0;
        return false;
    }
    m_total = b;
    for (std::int32_t i = 0; i < a; ++i) {
        // Cut to the label's length whatever the edge: never past the buffer.
        char text[kMaxLabelLength + 1];
        std::snprintf(text, sizeof text, "~%d", int((*edges)[std::size_t(i)]));
        m_texts[std::size_t(i)].SetValue(text);
    }
    return true;
}

std::uint16_t KXPlanterControl::GetLabelVariable(std::int32_t index) const
{
    return index >= 0 && index < m_count ? m_texts[std::size_t(index)].GetObjectId() : kNone;
}


void KXPlanterControl::AppendLabel(swathcontrol::Stream& stream, std::int32_t index)
{
    m_labels[std::size_t(index)].Append(stream, m_labelIds[std::size_t(index)], m_width, GetLabelVariable(index));
}

void KXPlanterControl::AppendShape(swathcontrol::Stream& stream, std::int32_t index)
{
    m_shapes[std::size_t(index)].AppendRectangle(stream, m_shapeIds[std::size_t(index)], m_width, kShapeHeight,
                                                 kSectionFill, true);
}

// --- Air cart ---

KXAirCartControl::KXAirCartControl()
{
    for (std::uint16_t& id : m_cellIds)
        id = UIAllocateObjectId();
    for (std::uint16_t& id : m_bottomIds)
        id = UIAllocateObjectId();
}

bool KXAirCartControl::Configure(std::int32_t a, std::int32_t b, const swathcontrol::Edges*)
{
    const std::int32_t perTank = b != 0 ? a / b : 0;
    if (b == m_tanks) {
        if (perTank == m_perTank)
            return true;
    } else if (b >= 1 && b <= static_cast<std::int32_t>(kMaxTanks)) {
        m_tanks = static_cast<std::uint8_t>(b);
    } else {
        return true;
    }
    if (Rebuild(perTank))
        return true;
    m_perTank = 0;
    Hide();
    return false;
}

bool KXAirCartControl::Rebuild(std::int32_t perTank)
{
    // One tank has no grid to draw.
    if (perTank < 1 || perTank > static_cast<std::int32_t>(kMaxSectionsPerTank) || m_tanks < 2)
        return false;
    m_perTank = static_cast<std::uint8_t>(perTank);
    m_width = (kGridWidth - 2 * perTank) / perTank;
    m_bottomRowHeight = m_tanks == 2 ? 26 : 12;
    const std::size_t tanks = m_tanks;
    const std::size_t sections = m_perTank;
    swathcontrol::Stream stream;
    std::vector<pw::Child> children;
    for (std::size_t i = 0; i < tanks; ++i)
        for (std::size_t j = 0; j < sections; ++j) {
            const std::size_t cell = i * kMaxSectionsPerTank + j;
            m_cells[cell].AppendRectangle(stream, m_cellIds[cell], m_width, m_tankRowHeight, kArmedCellFill, true);
            children.push_back({m_cellIds[cell],
                                static_cast<std::int16_t>(kGridLeft + std::int32_t(j) * (m_width + kGridGap)),
                                static_cast<std::int16_t>(kGridTop + 14 * std::int32_t(i))});
        }
    for (std::size_t j = 0; j < sections; ++j) {
        m_bottoms[j].AppendRectangle(stream, m_bottomIds[j], m_width, m_bottomRowHeight, kSectionFill, false);
        children.push_back({m_bottomIds[j],
                            static_cast<std::int16_t>(kGridLeft + std::int32_t(j) * (m_width + kGridGap)),
                            static_cast<std::int16_t>(kGridTop + 14 * std::int32_t(tanks))});
    }
    Append(stream, pw::Container(kAirCartContainer)
                       .Size(kGridContainerWidth, kGridContainerHeight)
                       .Hidden(m_shown ? 0 : 1)
                       .Children(children));
    swathcontrol::SendObjects(stream);
    return true;
}

void KXAirCartControl::SetArmedSections(std::uint32_t bits)
{
    for (std::size_t i = 0; i < m_tanks; ++i)
        for (std::size_t j = 0; j < m_perTank; ++j)
            m_cells[i * kMaxSectionsPerTank + j].Lit(Bit(bits, i * m_perTank + j));
}

void KXAirCartControl::SetApplyingSections(std::uint32_t bits)
{
    std::uint32_t combined = 0;
    for (std::size_t i = 0; i < m_tanks && m_perTank > 0; ++i)
        combined |= (i * m_perTank < 32 ? bits >> (i * m_perTank) : 0u) & ((1u << m_perTank) - 1u);
    for (std::size_t j = 0; j < m_perTank; ++j)
        m_bottoms[j].Lit(Bit(combined & 0xFFu, j));
}

void KXAirCartControl::Hide() { ShowOnChange(m_shown, kAirCartContainer, false); }

void KXAirCartControl::Show()
{
    // A refused grid stays hidden: what the container holds is another
    // implement's.
    if (m_perTank != 0)
        ShowOnChange(m_shown, kAirCartContainer, true);
}
