#include "KXD4/FwGuidanceSetup.hpp"

#include "KXD4/Eeprom.hpp"
#include "KXD4/FwCurve.hpp"
#include "KXD4/FwGps.hpp"
#include "KXD4/FwGuidance.hpp"
#include "KXD4/FwLightbar.hpp"
#include "KXD4/FwMain.hpp"
#include "KXD4/FwRings.hpp"
#include "KXD4/FwRunQueue.hpp"
#include "KXD4/FwTrack.hpp"

namespace {

constexpr std::uint8_t kPivotIndex = 2;
constexpr std::uint8_t kCurveIndex = 3;
constexpr std::uint8_t kPartnerAddress = 252;

std::uint8_t AppliedIndex() { return static_cast<std::uint8_t>(eeImage[EE_MACHINE_TYPE] >> 5); }

} // namespace

void GuidanceStateReset()
{
    RunQueueState& run = RunQueue();
    run.in.curveMapActive = false;
    run.in.curveAlarm0 = false;
    run.in.curveAlarm1 = false;

    GuidanceState& g = Guidance();
    g.recentreRequest = false;
    g.shiftRequest = false;
    g.gOffset = 0;
    g.trackOffsetFiltered = 0;
    g.filterTrack = 0;
    g.steerCross = 0;
    g.gSegCounter = 0;
    CurveReset();

    const std::uint8_t index = AppliedIndex();
    // Straight lines carry no curvature; curves and circles start level.
    g.gCurvatureByte = index < kCurveIndex ? 255 : 128;
    Track().circleLost = false;
    if (index != kPivotIndex && index != kCurveIndex)
        Lightbar().in.guidanceLost = false;
    GuidanceReference();
    g.widthInches = ImplementWidthUpdate();
}

void GuidanceWidthRefresh()
{
    GuidanceState& g = Guidance();
    g.widthInches = ImplementWidthUpdate();
    if (!g.lineValid || (Fw().machineType >= 0x70 && Fw().machineType <= 0x7F))
        return;
    // The tracks are as wide as the implement: the machine's track and its
    // offset from it follow at once, not only with the next position.
    LineFrame();
    TrackFromOffset();
}

void ShareTrackRequest(std::uint8_t track, bool circle)
{
    const std::uint8_t msg[] = {4, 0x4F, 15, track, static_cast<std::uint8_t>(circle ? 1 : 0)};
    CanQueueMessage(4, 0xEF, Fw().ownAddress, kPartnerAddress, msg);
}
