/*
 * Supplies the geometry of a tractor measured from its front axle and scales it to the hitch
 * distance. Sizes beyond the common boxes sit in m_extra, where the base class scales them with
 * the rest, and DrawHood and DrawExtra read them from there. SetScale picks the reference length
 * before the base class uses it, and PlaceHitchBar then works with the scaled shape.
 */
#include "MappingEngine/MEMovingIconTractorFrontAxle.hpp"

namespace {

enum Extra { HOOD_STEP, HOOD_REAR_HALF_WIDTH, CAB_REAR, LINK_REAR, LINK_HALF_WIDTH, BOX_HALF_WIDTH, BOX_REAR };

constexpr float kFrontHitchLength = 2.124f;
constexpr float kRearHitchLength = 4.736f;

}  // namespace

MEMovingIconTractorFrontAxle::MEMovingIconTractorFrontAxle(std::uint8_t visible, float x, float y,
                                                           const MEMovingIconParams& params)
    : MEMovingIconVehicle(visible, x, y, params)
{
    // The first two wheels are the front pair and the last two the rear pair; DrawWheel picks the
    // chamfer by that order.
    m_wheels[0] = {0.857f, -0.857f, 0.9415f, 1.9705f};
    m_wheels[1] = {0.857f, -0.857f, -1.9705f, -0.9415f};
    m_frontWheelChamfer = 0.04f;
    m_wheels[2] = {-2.645f, -4.359f, 0.9415f, 1.9705f};
    m_wheels[3] = {-2.645f, -4.359f, -1.9705f, -0.9415f};
    m_rearWheelChamfer = 0.04f;
    m_body = {-0.416f, -2.336f, -0.8915f, 0.8915f};
    m_bodyFrontChamfer = 0.18f;
    m_bodyRearChamfer = 0.18f;
    m_hood = {2.124f, -0.416f, -0.5485f, 0.5485f};
    m_hoodFrontChamfer = 0.09f;
    m_hoodRearChamfer = 0.0f;
    m_extra[HOOD_STEP] = 0.854f;
    m_extra[HOOD_REAR_HALF_WIDTH] = 0.3685f;
    m_extra[CAB_REAR] = -2.336f;
    m_extra[LINK_REAR] = -2.679f;
    m_extra[LINK_HALF_WIDTH] = 0.343f;
    m_extra[BOX_HALF_WIDTH] = 0.823f;
    m_extra[BOX_REAR] = -4.325f;
    m_hitchBar = {0.0f, 0.0f, -0.27f, 0.27f};
    m_referenceLength = kFrontHitchLength;
    ApplyHitchDistance();
}

bool MEMovingIconTractorFrontAxle::IsDetailed(MEView& view) const { return TractorIsDetailed(view); }

void MEMovingIconTractorFrontAxle::SetScale(float hitch)
{
    // The built-in shape fits a front hitch 2.124 m ahead or a rear one
    // 4.736 m behind.
    m_referenceLength = m_hitchDistance > 0.0f ? kFrontHitchLength : kRearHitchLength;
    MEMovingIconVehicle::SetScale(hitch);
}

void MEMovingIconTractorFrontAxle::PlaceHitchBar()
{
    m_hitchBar.rear = m_hitchDistance;
    // A front hitch at 4.248 has doubled the hood, whose front is then also 4.248, so equality has
    // to count as a front hitch; the bar has no length there. At -4.736 the bar runs from -4.325
    // to -4.736.
    m_hitchBar.front = m_hitchDistance >= m_hood.front ? m_hood.front : m_extra[BOX_REAR];
}

void MEMovingIconTractorFrontAxle::DrawHood(MEView& view, VTGALWin32& surface, bool detailed)
{
    const double f = m_hood.front, r = m_hood.rear, x = m_hood.max, n = m_hood.min;
    const double cf = m_hoodFrontChamfer, cr = m_hoodRearChamfer;
    const double step = m_extra[HOOD_STEP];
    const double rw = m_extra[HOOD_REAR_HALF_WIDTH];
    if (detailed && (cf > 0.0 || cr > 0.0)) {
        const double front[4][2] = {{f, x - cf}, {f, n + cf}, {f - cf, x}, {f - cf, n}};
        // The sides stay parallel from the front chamfer back to 0.854 and only then narrow to
        // 0.3685 either side at -0.416, where the body begins. The plain form narrows over its
        // full length instead.
        const double middle[4][2] = {{f - cf, x}, {f - cf, n}, {step, x}, {step, n}};
        const double taper[4][2] = {{step, x}, {step, n}, {r, rw}, {r, -rw}};
        Quad(view, surface, front, m_colour1, FILL_BLEND, 13);
        Quad(view, surface, middle, m_colour1, FILL_BLEND, 12);
        Quad(view, surface, taper, m_colour1, FILL_BLEND, 14);
        return;
    }
    const double plain[4][2] = {{f, x}, {f, n}, {r, rw}, {r, -rw}};
    Quad(view, surface, plain, m_colour1, FILL_BLEND, 15);
}

void MEMovingIconTractorFrontAxle::DrawExtra(MEView& view, VTGALWin32& surface, bool)
{
    const double cab = m_extra[CAB_REAR], link = m_extra[LINK_REAR], lw = m_extra[LINK_HALF_WIDTH];
    const double bw = m_extra[BOX_HALF_WIDTH], box = m_extra[BOX_REAR];
    // The linkage bridges the gap between the body's rear at -2.336 and the box at -2.679.
    const double linkage[4][2] = {{cab, lw}, {cab, -lw}, {link, lw}, {link, -lw}};
    const double rear[4][2] = {{link, bw}, {link, -bw}, {box, bw}, {box, -bw}};
    Quad(view, surface, linkage, m_colour1, FILL_BLEND, 12);
    Quad(view, surface, rear, m_colour1, FILL_BLEND, 15);
}
