/*
 * Supplies the cane harvester's dimensions and the drawing steps that differ from the general
 * vehicle. The constructor fills the inherited boxes and extra slots, and DrawExtra reads those
 * slots back to draw the elevator.
 */
#include "MappingEngine/MEMovingIconCaneHarvester.hpp"

namespace {

enum Extra { FRONT, REAR, MIN, MAX, CHAMFER };

}  // namespace

MEMovingIconCaneHarvester::MEMovingIconCaneHarvester(std::uint8_t visible, float x, float y,
                                                     const MEMovingIconParams& params)
    : MEMovingIconVehicle(visible, x, y, params)
{
    // Boxes list front, rear, min and max: the first two along the heading, the others across it.
    m_wheels[0] = {1.9558f, -0.3302f, 0.5715f, 0.9779f};
    m_wheels[1] = {1.9558f, -0.3302f, -0.9779f, -0.5715f};
    m_frontWheelChamfer = 0.0f;
    m_body = {2.4638f, -0.1016f, -0.5715f, 0.5715f};
    m_bodyFrontChamfer = 0.224f;
    m_bodyRearChamfer = 0.0f;
    m_hood = {-0.1016f, -0.6858f, -0.508f, 0.508f};
    m_hitchBar = {2.4638f, 2.4638f, 0.0f, 0.0f};
    m_extra[FRONT] = -0.6858f;
    m_extra[REAR] = -1.3716f;
    m_extra[MIN] = -3.3274f;
    m_extra[MAX] = 0.508f;
    m_extra[CHAMFER] = 0.448f;
    m_referenceLength = 1.397f;
    // Stays last, after the dimensions and the reference length are set.
    ApplyHitchDistance();
}

bool MEMovingIconCaneHarvester::IsDetailed(MEView& view) const { return HoodIsDetailed(view); }

void MEMovingIconCaneHarvester::DrawWheel(MEView& view, VTGALWin32& surface, bool detailed, int n)
{
    // Higher numbers are dropped; the constructor sizes just the first two wheels.
    if (n <= 2)
        MEMovingIconVehicle::DrawWheel(view, surface, detailed, n);
}

void MEMovingIconCaneHarvester::DrawExtra(MEView& view, VTGALWin32& surface, bool detailed)
{
    // The elevator, its outer front corner cut.
    const double f = m_extra[FRONT], r = m_extra[REAR], n = m_extra[MIN], x = m_extra[MAX];
    const double c = m_extra[CHAMFER];
    // The cut runs from (r + c, x) to (r, x - c). Mask 11 omits the body's edge at x - c and mask
    // 7 the corner's matching edge, so their seam stays unlined.
    if (detailed && c > 0.0) {
        const double body[4][2] = {{f, x - c}, {f, n}, {r, x - c}, {r, n}};
        const double corner[4][2] = {{f, x}, {f, x - c}, {r + c, x}, {r, x - c}};
        Quad(view, surface, body, m_colour1, FILL_BLEND, 11);
        Quad(view, surface, corner, m_colour1, FILL_BLEND, 7);
        return;
    }
    const double plain[4][2] = {{f, x}, {f, n}, {r, x}, {r, n}};
    Quad(view, surface, plain, m_colour1, FILL_BLEND, 15);
}
