/*
 * Draws a machine as boxes of quads and keeps that geometry in step with its hitch distance. New
 * offsets run through ApplyHitchDistance, which scales the shape, places the hitch bar and moves a
 * linked draw bar; a move of the icon needs only the last step. Draw asks IsDetailed once and
 * hands the answer to the part methods, which derived classes override where a plain or chamfered
 * box will not do. Scaling changes the stored sizes themselves, and m_scale records what they
 * already carry.
 */
#include "MappingEngine/MEMovingIconVehicle.hpp"

#include "MappingEngine/MEMovingIconDrawBar.hpp"
#include "MappingEngine/MEView.hpp"
#include "VTGAL/VTGALWin32.hpp"

#include <cmath>
#include <cstdlib>

namespace {

void ScaleBox(MEMovingIconVehicle::Box& box, float p)
{
    box.front *= p;
    box.rear *= p;
    box.min *= p;
    box.max *= p;
}

}  // namespace

void MEMovingIconVehicle::Move(const MapEngineRequest& request)
{
    MEMovingIcon::Move(request);
    UpdateDrawBarStart();
}

void MEMovingIconVehicle::SetOffsets(const MapEngineRequest& request)
{
    MEMovingIcon::SetOffsets(request);
    ApplyHitchDistance();
}

void MEMovingIconVehicle::ApplyHitchDistance()
{
    // The order matters: PlaceHitchBar reads the scaled hood and body and overwrites the bar's
    // ends, which scaling has also changed. The distance is negative for a rear hitch, but the
    // scale must be positive.
    SetScale(std::fabs(m_hitchDistance));
    PlaceHitchBar();
    UpdateDrawBarStart();
}

void MEMovingIconVehicle::SetScale(float hitch)
{
    if (m_referenceLength == 0.0f)
        return;
    // A hitch distance of zero selects the built-in size; a scale of zero would flatten the shape
    // for good and spoil the next division by m_scale.
    const float d = hitch == 0.0f ? 1.0f : hitch / m_referenceLength;
    if (d == m_scale)
        return;
    // The sizes already carry m_scale, so only the ratio is applied: going from scale 2 to 0.5
    // multiplies them by 0.25.
    const float p = d / m_scale;
    m_bodyFrontChamfer *= p;
    m_bodyRearChamfer *= p;
    ScaleBox(m_body, p);
    m_hoodFrontChamfer *= p;
    m_hoodRearChamfer *= p;
    ScaleBox(m_hood, p);
    m_frontWheelChamfer *= p;
    m_rearWheelChamfer *= p;
    for (Box& wheel : m_wheels)
        ScaleBox(wheel, p);
    m_hitchBarChamfer *= p;
    ScaleBox(m_hitchBar, p);
    for (float& value : m_extra)
        value *= p;
    m_scale = d;
}

void MEMovingIconVehicle::UpdateDrawBarStart()
{
    // The type check is what makes the cast below valid, since CreateIcon makes a
    // MEMovingIconDrawBar for that type.
    if (m_linked == nullptr || m_linked->GetType() != DRAW_BAR)
        return;
    const MEPoint d = Rotate(m_hitchDistance, 0.0);
    static_cast<MEMovingIconDrawBar*>(m_linked)->SetStart({m_x + d.x, m_y + d.y});
}

bool MEMovingIconVehicle::FarApart(MEView& view, const MEPoint& a, const MEPoint& b, std::int32_t axisLimit,
                                   bool axisInclusive, std::int32_t sumLimit) const
{
    VTPoint sa{}, sb{};
    view.WorldToScreen(a, sa);
    view.WorldToScreen(b, sb);
    const std::int64_t dx = std::llabs(static_cast<std::int64_t>(sa.x) - sb.x);
    const std::int64_t dy = std::llabs(static_cast<std::int64_t>(sa.y) - sb.y);
    const bool small = axisInclusive ? dx <= axisLimit && dy <= axisLimit : dx < axisLimit && dy < axisLimit;
    // The sum catches slanted gaps: with an inclusive axis limit of 12 and a sum limit of 18, 12
    // by 5 is small, while 12 by 6 and 13 by 0 are far enough.
    return !(small && dx + dy < sumLimit);
}

bool MEMovingIconVehicle::TractorIsDetailed(MEView& view) const
{
    const double along = static_cast<double>(m_hitchDistance) + m_offsetAlong + 0.09;
    return FarApart(view, LocalToWorld(along, -0.85), LocalToWorld(along, 0.85), 12, true, 18);
}

bool MEMovingIconVehicle::HoodIsDetailed(MEView& view) const
{
    return FarApart(view, LocalToWorld(m_hood.rear, m_hood.min), LocalToWorld(m_hood.rear, m_hood.max), 24, false,
                    33);
}

void MEMovingIconVehicle::Draw(MEView& view, VTGALWin32& surface)
{
    // Quad counts into this, so it restarts with each Draw; a back-axle tractor reaches 18 quads
    // in detail and 7 when plain.
    m_quadsDrawn = 0;
    const bool detailed = IsDetailed(view);
    for (int n = 1; n <= 4; ++n)
        DrawWheel(view, surface, detailed, n);
    DrawBody(view, surface, detailed);
    DrawHood(view, surface, detailed);
    DrawHitchBar(view, surface, detailed);
    DrawExtra(view, surface, detailed);
}

void MEMovingIconVehicle::Quad(MEView& view, VTGALWin32& surface, const double local[4][2], std::uint8_t colour,
                               int mode, std::uint32_t mask)
{
    DrawQuad(view, surface, local, colour, mode, mask);
    ++m_quadsDrawn;
}

void MEMovingIconVehicle::DrawBox(MEView& view, VTGALWin32& surface, const Box& b, float cf, float cr,
                                  bool chamfered, const Masks& masks, std::uint8_t colour, int mode)
{
    const double f = b.front, r = b.rear, n = b.min, x = b.max;
    if (!chamfered) {
        const double plain[4][2] = {{f, x}, {f, n}, {r, x}, {r, n}};
        Quad(view, surface, plain, colour, mode, masks[0]);
        return;
    }
    // The same chamfer comes off along and across, which gives the 45 degree cut. With front
    // 1.551, half width 0.9 and chamfer 0.224, the front edge is 0.676 either side and the full
    // width is reached at 1.327.
    const double q1[4][2] = {{f, x - cf}, {f, n + cf}, {f - cf, x}, {f - cf, n}};
    const double q2[4][2] = {{f - cf, x}, {f - cf, n}, {r + cr, x}, {r + cr, n}};
    const double q3[4][2] = {{r + cr, x}, {r + cr, n}, {r, x - cr}, {r, n + cr}};
    Quad(view, surface, q1, colour, mode, masks[1]);
    Quad(view, surface, q2, colour, mode, masks[2]);
    Quad(view, surface, q3, colour, mode, masks[3]);
}

void MEMovingIconVehicle::DrawWheel(MEView& view, VTGALWin32& surface, bool detailed, int n)
{
    const float chamfer = n <= 2 ? m_frontWheelChamfer : m_rearWheelChamfer;
    DrawBox(view, surface, GetWheel(n), chamfer, chamfer, detailed && chamfer > 0.0f, kNoOutline, m_colour2,
            FILL_SOLID);
}

void MEMovingIconVehicle::DrawBody(MEView& view, VTGALWin32& surface, bool detailed)
{
    DrawBox(view, surface, m_body, m_bodyFrontChamfer, m_bodyRearChamfer,
            detailed && (m_bodyFrontChamfer > 0.0f || m_bodyRearChamfer > 0.0f), kOutlined, m_colour1, FILL_BLEND);
}

void MEMovingIconVehicle::DrawHood(MEView& view, VTGALWin32& surface, bool detailed)
{
    DrawBox(view, surface, m_hood, m_hoodFrontChamfer, m_hoodRearChamfer,
            detailed && (m_hoodFrontChamfer > 0.0f || m_hoodRearChamfer > 0.0f), kOutlined, m_colour1, FILL_BLEND);
}

void MEMovingIconVehicle::DrawHitchBar(MEView& view, VTGALWin32& surface, bool detailed)
{
    DrawBox(view, surface, m_hitchBar, m_hitchBarChamfer, m_hitchBarChamfer, detailed && m_hitchBarChamfer > 0.0f,
            kOutlined, m_colour1, FILL_BLEND);
}
