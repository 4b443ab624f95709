/*
 * Supplies the harvester's dimensions and draws the parts whose outline is not a plain box. The
 * constructor fills the inherited boxes and extra slots, which the drawing methods read back. Hood
 * and feeder are split into three strips when detailed and drawn as one quad otherwise, while the
 * tank is a chamfered box at either level.
 */
#include "MappingEngine/MEMovingIconHarvester.hpp"

namespace {

// Slots of the inherited m_extra array; the constructor and the drawing methods must use the same
// names for the same values.
enum Extra {
    HOOD_STEP,
    HOOD_INNER_HALF_WIDTH,
    HOOD_REAR_HALF_WIDTH,
    PIECE_INNER_HALF_WIDTH,
    PIECE_OUTER_REAR,
    TANK_CHAMFER,
    TANK_FRONT,
    TANK_REAR,
    TANK_MIN,
    TANK_MAX,
};

}  // namespace

MEMovingIconHarvester::MEMovingIconHarvester(std::uint8_t visible, float x, float y,
                                             const MEMovingIconParams& params)
    : MEMovingIconVehicle(visible, x, y, params)
{
    m_wheels[0] = {0.9144f, -0.9144f, 1.524f, 2.1336f};
    m_wheels[1] = {0.9144f, -0.9144f, -2.1336f, -1.524f};
    m_frontWheelChamfer = 0.02f;
    m_wheels[2] = {-2.7432f, -3.9624f, 1.524f, 1.8288f};
    m_wheels[3] = {-2.7432f, -3.9624f, -1.8288f, -1.524f};
    m_rearWheelChamfer = 0.0f;
    m_body = {2.5908f, 1.0668f, -0.762f, 0.762f};
    m_bodyFrontChamfer = 0.4572f;
    m_bodyRearChamfer = 0.0f;
    m_hood = {-1.524f, -4.572f, -1.3716f, 1.3716f};
    m_hoodFrontChamfer = 0.0f;
    m_hoodRearChamfer = 0.3048f;
    // These values fit the tank's below: the step equals the tank's rear, and 0.9144 is the tank's
    // half width 1.524 less its chamfer 0.6096. Change them together.
    m_extra[HOOD_STEP] = -1.9812f;
    m_extra[HOOD_INNER_HALF_WIDTH] = 0.9144f;
    m_extra[HOOD_REAR_HALF_WIDTH] = 0.6096f;
    m_hitchBar = {3.048f, 2.5908f, -0.6096f, 0.6096f};
    m_hitchBarChamfer = 0.0f;
    m_extra[PIECE_INNER_HALF_WIDTH] = 0.3048f;
    // The feeder's outer rear lies 0.3048 behind its inner rear at 2.5908, which is also the
    // body's front.
    m_extra[PIECE_OUTER_REAR] = 2.286f;
    m_extra[TANK_CHAMFER] = 0.6096f;
    m_extra[TANK_FRONT] = 1.0668f;
    m_extra[TANK_REAR] = -1.9812f;
    m_extra[TANK_MIN] = -1.524f;
    m_extra[TANK_MAX] = 1.524f;
    m_referenceLength = 3.048f;
    ApplyHitchDistance();
}

bool MEMovingIconHarvester::IsDetailed(MEView& view) const { return HoodIsDetailed(view); }

void MEMovingIconHarvester::DrawHood(MEView& view, VTGALWin32& surface, bool detailed)
{
    const double f = m_hood.front, r = m_hood.rear, x = m_hood.max, n = m_hood.min;
    const double cr = m_hoodRearChamfer;
    const double step = m_extra[HOOD_STEP];
    const double inner = m_extra[HOOD_INNER_HALF_WIDTH];
    const double rear = m_extra[HOOD_REAR_HALF_WIDTH];
    if (!detailed) {
        const double plain[4][2] = {{step, x}, {step, n}, {r, x}, {r, n}};
        // Mask 14 omits the front edge, where the hood meets the tank.
        Quad(view, surface, plain, m_colour1, FILL_BLEND, 14);
        return;
    }
    // The outer strips start further forward than the middle one and have their rear corners cut.
    // With the constructor's numbers, the cut runs from -4.2672 along, 1.3716 across to -4.572
    // along, 0.6096 across. The masks keep the outer sides, the cuts and the rear, and omit the
    // front and the seams between strips.
    const double right[4][2] = {{step, -inner}, {f, n}, {r, -rear}, {r + cr, n}};
    const double middle[4][2] = {{step, inner}, {step, -inner}, {r, rear}, {r, -rear}};
    const double left[4][2] = {{f, x}, {step, inner}, {r + cr, x}, {r, rear}};
    Quad(view, surface, right, m_colour1, FILL_BLEND, 10);
    Quad(view, surface, middle, m_colour1, FILL_BLEND, 2);
    Quad(view, surface, left, m_colour1, FILL_BLEND, 6);
}

void MEMovingIconHarvester::DrawHitchBar(MEView& view, VTGALWin32& surface, bool detailed)
{
    // The header's feeder in front of the cab.
    const double f = m_hitchBar.front, r = m_hitchBar.rear, x = m_hitchBar.max, n = m_hitchBar.min;
    const double inner = m_extra[PIECE_INNER_HALF_WIDTH];
    const double outerRear = m_extra[PIECE_OUTER_REAR];
    if (!detailed) {
        const double plain[4][2] = {{f, x}, {f, n}, {r, x}, {r, n}};
        // Mask 13 omits the rear edge, where the feeder meets the body.
        Quad(view, surface, plain, m_colour1, FILL_BLEND, 13);
        return;
    }
    // The outer strips reach back to outerRear, so their rear edges slant from there to the middle
    // strip. The masks draw the front and the outer sides, but neither the rear nor the seams.
    const double right[4][2] = {{f, -inner}, {f, n}, {r, -inner}, {outerRear, n}};
    const double middle[4][2] = {{f, inner}, {f, -inner}, {r, inner}, {r, -inner}};
    const double left[4][2] = {{f, x}, {f, inner}, {outerRear, x}, {r, inner}};
    Quad(view, surface, right, m_colour1, FILL_BLEND, 9);
    Quad(view, surface, middle, m_colour1, FILL_BLEND, 1);
    Quad(view, surface, left, m_colour1, FILL_BLEND, 5);
}

// The detail flag is ignored, so the same box and chamfers are passed at either level.
void MEMovingIconHarvester::DrawExtra(MEView& view, VTGALWin32& surface, bool)
{
    const float chamfer = m_extra[TANK_CHAMFER];
    const Box tank{m_extra[TANK_FRONT], m_extra[TANK_REAR], m_extra[TANK_MIN], m_extra[TANK_MAX]};
    DrawBox(view, surface, tank, chamfer, chamfer, true, kOutlined, m_colour1, FILL_BLEND);
}
