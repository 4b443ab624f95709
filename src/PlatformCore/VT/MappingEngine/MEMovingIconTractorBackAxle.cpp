/*
 * Supplies the fixed geometry of a tractor measured from its rear axle and draws its tapered hood.
 * The vehicle base class draws the other parts. With a reference length of zero the shape keeps
 * its built-in size, and only the hitch bar follows the hitch distance.
 */
#include "MappingEngine/MEMovingIconTractorBackAxle.hpp"

namespace {

enum Extra { REAR_HALF_WIDTH };

}  // namespace

MEMovingIconTractorBackAxle::MEMovingIconTractorBackAxle(std::uint8_t visible, float x, float y,
                                                         const MEMovingIconParams& params)
    : MEMovingIconVehicle(visible, x, y, params)
{
    m_wheels[0] = {3.63f, 2.365f, 0.5565f, 0.9155f};
    m_wheels[1] = {3.63f, 2.365f, -0.9155f, -0.5565f};
    m_frontWheelChamfer = 0.034f;
    m_wheels[2] = {0.8965f, -0.8965f, 0.969f, 1.592f};
    m_wheels[3] = {0.8965f, -0.8965f, -1.592f, -0.969f};
    m_rearWheelChamfer = 0.069f;
    m_body = {1.551f, -0.379f, -0.9f, 0.9f};
    m_bodyFrontChamfer = 0.224f;
    m_bodyRearChamfer = 0.078f;
    m_hood = {3.742f, 1.551f, -0.4445f, 0.4445f};
    m_hoodFrontChamfer = 0.147f;
    m_hoodRearChamfer = 0.0f;
    m_extra[REAR_HALF_WIDTH] = 0.254f;
    m_hitchBar = {0.0f, 0.0f, -0.2665f, 0.2665f};
    m_referenceLength = 0.0f;
    // Comes last because it places the hitch bar from the hood and body set above. From here the
    // call reaches this class's PlaceHitchBar, which it would not do from the base constructor.
    ApplyHitchDistance();
}

bool MEMovingIconTractorBackAxle::IsDetailed(MEView& view) const { return TractorIsDetailed(view); }

void MEMovingIconTractorBackAxle::PlaceHitchBar()
{
    // From the front of the hood to a front hitch, or from the rear of the
    // body back to a rear one.
    m_hitchBar.rear = m_hitchDistance;
    // With the hitch at 4.5 the bar runs from 3.742 to 4.5, and at -1.2 from -0.379 to -1.2.
    m_hitchBar.front = m_hitchDistance > m_hood.front ? m_hood.front : m_body.rear;
}

void MEMovingIconTractorBackAxle::DrawHood(MEView& view, VTGALWin32& surface, bool detailed)
{
    const double f = m_hood.front, r = m_hood.rear, x = m_hood.max, n = m_hood.min;
    const double cf = m_hoodFrontChamfer, cr = m_hoodRearChamfer;
    const double rw = m_extra[REAR_HALF_WIDTH];
    if (detailed && (cf > 0.0 || cr > 0.0)) {
        const double front[4][2] = {{f, x - cf}, {f, n + cf}, {f - cf, x}, {f - cf, n}};
        // The hood narrows from 0.4445 to 0.254 either side where it meets the body at 1.551;
        // DrawBox has one width for the whole box and cannot do that.
        const double rest[4][2] = {{f - cf, x}, {f - cf, n}, {r + cr, rw}, {r + cr, -rw}};
        Quad(view, surface, front, m_colour1, FILL_BLEND, 13);
        Quad(view, surface, rest, m_colour1, FILL_BLEND, 12);
        return;
    }
    const double plain[4][2] = {{f, x}, {f, n}, {r, rw}, {r, -rw}};
    Quad(view, surface, plain, m_colour1, FILL_BLEND, 15);
}
