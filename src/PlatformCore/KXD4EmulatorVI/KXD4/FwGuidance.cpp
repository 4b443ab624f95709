#include "KXD4/FwGuidance.hpp"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <algorithm>

#include "KXD4/Eeprom.hpp"
#include "KXD4/FwCurve.hpp"
#include "KXD4/FwDiag.hpp"
#include "KXD4/FwGeo.hpp"
#include "KXD4/FwGuidancePage.hpp"
#include "KXD4/FwGuidanceView.hpp"
#include "KXD4/FwNav.hpp"
#include "KXD4/FwPathStore.hpp"
#include "KXD4/FwLightbar.hpp"
#include "KXD4/FwMain.hpp"
#include "KXD4/FwRings.hpp"
#include "KXD4/FwRowEnd.hpp"
#include "KXD4/FwRunQueue.hpp"
#include "KXD4/FwSpeed.hpp"
#include "KXD4/FwStatus.hpp"
#include "KXD4/FwSteps.hpp"
#include "KXD4/FwTrack.hpp"
#include "KXD4/IO_NRV.hpp"

namespace {

constexpr std::size_t kEeSlotRecords = 72;
constexpr std::size_t kEePointRecord = 216;
constexpr std::size_t kEeCurveLatitude = 408;
constexpr std::size_t kEeSavedMachineType = 468;
constexpr std::size_t kEeWarnings = 476;
constexpr std::size_t kEePivotOption = 492;
constexpr std::size_t kEeMissingAlarmOff = 497;
constexpr std::size_t kEeSteeringEnabled = 504;
constexpr std::size_t kEeSideOffset = 432;
constexpr std::size_t kEeSideOffsetSide = 509;
constexpr std::size_t kEeRowEndAlert = 496;
constexpr std::uint8_t kPrimaryAddress = 128;
// Off line from 40 inches or 10 degrees of heading error on.
constexpr std::int32_t kOffLineInches = 40;
constexpr std::int32_t kOffLineHeading = 1280;
// The radial distance at which circle guidance gives up.
constexpr std::int32_t kCircleLimit = 380161;

GuidanceState g_guidance;

double EeDouble(std::size_t offset)
{
    double value = 0.0;
    std::memcpy(&value, eeImage.data() + offset, sizeof value);
    return value;
}

std::uint8_t Family() { return static_cast<std::uint8_t>(Fw().machineType >> 4); }
bool CurveType() { return Fw().machineType >= 0x70 && Fw().machineType <= 0x7F; }
bool GuidanceBit() { return (Fw().machineType & 0x10) != 0; }
bool Differential() { return Gps().fix.differential >= '2'; }
bool UsableFix() { return Gps().fix.quality >= '2' && Gps().fix.differential >= '2'; }

std::int32_t Clamp(std::int32_t v, std::int32_t lo, std::int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

std::int32_t Q31(double fraction)
{
    const double scaled = fraction * 2147483648.0;
    if (scaled >= 2147483647.0)
        return 2147483647;
    if (scaled <= -2147483647.0)
        return -2147483647;
    return static_cast<std::int32_t>(scaled);
}

// Nearest track and the offset from it; a tie at half the width stays.
void NearestTrack(std::int32_t value, std::int32_t width, std::int32_t& track, std::int32_t& offset)
{
    track = value / width;
    offset = value - track * width;
    if (std::abs(offset) * 2 > width) {
        track += offset > 0 ? 1 : -1;
        offset -= offset > 0 ? width : -width;
    }
}

std::int32_t TravelHeading()
{
    const std::int32_t h = static_cast<std::int32_t>(std::lround(Gps().smoothedHeading * 128.0F));
    return ((h % kGeoFullTurn) + kGeoFullTurn) % kGeoFullTurn;
}

std::int32_t Wrap(std::int32_t value, std::int32_t half)
{
    const std::int32_t full = 2 * half;
    while (value > half)
        value -= full;
    while (value < -half)
        value += full;
    return value;
}

bool DataTimerExpired()
{
    const std::uint16_t elapsed = static_cast<std::uint16_t>(HalTimeLow16() - g_guidance.dataTimerStart);
    return elapsed >= g_guidance.dataTimerLength;
}

void DataTimerStart(std::uint32_t ms)
{
    g_guidance.dataTimerStart = HalTimeLow16();
    g_guidance.dataTimerLength = ms;
}

// Without a guidance controller's report over the bus, a further display
// watches the receiver itself.
bool ReceiverTalksToPrimary()
{
    return Fw().ownAddress != kPrimaryAddress && CanIn().receiverToPrimary.load();
}

bool SteerCommandMark()
{
    if (!GuidanceBit() || eeImage[kEeSteeringEnabled] == 0 || (SteerState() & 0x04) == 0)
        return false;
    Spd().steerShortDue = false;
    Spd().steerCommandDue = true;
    return true;
}

// The curve guidance works on its own program-wide inputs and outputs.
void CurveFrame()
{
    GuidanceState& g = g_guidance;
    const GpsState& gps = Gps();
    const GuidedPoint guided = AntennaCorrected();
    gCtrlNorth = guided.north;
    gCtrlEast = guided.east;
    gAntNorth = gps.north;
    gAntEast = gps.east;
    gVehHeading = TravelHeading();
    gVehHeadingTenths = static_cast<std::int16_t>(gps.smoothedHeading * 10.0F);
    ::gSpeed = g.gSpeed;
    gTrackSpacing = static_cast<std::int32_t>(g.widthInches);
    gSteerStatus = SteerState();
    CurveGuidanceStep();
    g.gCrossTrack = ::gCrossTrack;
    g.gCrossTrack8 = ::gCrossTrack8;
    g.gDesiredHeading = static_cast<std::uint16_t>(::gDesiredHeading);
    g.gDesiredHeadingTenths = static_cast<std::uint16_t>(::gDesiredHeadingTenths);
    g.headingError = gHeadingError;
    g.gCurvatureByte = ::gCurvatureByte;
    g.gReverse = ::gReverse != 0;
    g.pivotLost = gTrackLost != 0;
    g.trackNumberSigned = 0;
    g.gOffset = g.gCrossTrack;
    ::gOffset = g.gOffset;
    SteerCrossTrack();
}

void FillLightbar()
{
    LightbarInputs& in = Lightbar().in;
    in.crossTrack = g_guidance.gCrossTrack * 4;
    in.headingError = g_guidance.headingError;
    in.trackNumber = static_cast<std::int16_t>(Clamp(g_guidance.trackNumberSigned, -999, 999));
    in.referenceHeading = g_guidance.gDesiredHeadingTenths;
    in.trackDefined = g_guidance.lineValid;
    in.guidanceLost = !g_guidance.lineUsable || g_guidance.pivotLost;
    in.curveValue = CurveType() ? static_cast<std::int16_t>(gCurSegIndex) : 0;
}

} // namespace

GuidanceState& Guidance() { return g_guidance; }

void GuidanceReset()
{
    g_guidance = GuidanceState{};
    RowEndReset();
}

std::uint8_t& SteerState() { return RunQueue().in.steerStatus; }

bool GuidancePositionIntake()
{
    CanInputs& in = CanIn();
    if (!Status().setComplete)
        return false;
    Status().setComplete = false;
    GpsMessages m;
    std::memcpy(m.extension.data(), Status().part51.data(), 8);
    std::memcpy(m.extension.data() + 8, Status().part52.data(), 8);
    for (unsigned i = 0; i < 8; ++i) {
        m.position[i] = in.gps[0][i].load();
        m.time[i] = in.gps[1][i].load();
        m.direction[i] = in.gps[2][i].load();
    }
    in.gpsReceived.store(0, std::memory_order_release);
    g_guidance.pendingMessages = m;
    g_guidance.newPositionFlag = true;
    return true;
}

std::size_t GuidanceLineRecord()
{
    const GuidanceState& g = g_guidance;
    if (Family() == 0x5)
        return kEePointRecord;
    if (Family() == 0x9)
        return kEeCircleRecord;
    std::uint8_t slot = g.trackSlot;
    if (Track().sharingLevel > kShareLevel && eeImage[kEeTrackNumber] >= 1 && eeImage[kEeTrackNumber] <= 5)
        slot = eeImage[kEeTrackNumber];
    return kEeSlotRecords + 24u * (slot >= 1 && slot <= 5 ? slot : 1);
}

bool GuidanceLineShared()
{
    if (Track().sharingLevel <= kShareLevel || Family() == 0x5)
        return false;
    const std::uint8_t track = eeImage[kEeTrackNumber];
    return Family() == 0x9 || track == 0 || track > 5;
}

ReferenceRecord GuidanceLine()
{
    return GuidanceLineShared() ? Track().sharedReference : ReferenceRead(GuidanceLineRecord());
}

void GuidanceReference()
{
    GuidanceState& g = g_guidance;
    GpsState& gps = Gps();
    if (CurveType()) {
        GeoSetLatitudeScales(EeDouble(kEeCurveLatitude));
        GpsRelativePosition();
        g.lineValid = true;
        g.lineUsable = true;
        g.gCurvatureByte = 128;
        return;
    }
    const ReferenceRecord line = GuidanceLine();
    const double latitude = line.latitude;
    const double longitude = line.longitude;
    gps.referenceLatitude = latitude;
    gps.referenceLongitude = longitude;
    GeoSetLatitudeScales(latitude);
    GpsRelativePosition();
    if (Family() == 0x9) {
        g.lineValid = latitude != 0.0 && longitude != 0.0;
        g.lineUsable = g.lineValid;
        g.pivotLost = false;
        return;
    }
    const double north = line.a;
    const double east = line.b;
    if (north == 0.0 && east == 0.0) {
        g.vectorNorth = g.vectorEast = 0;
        g.lineLength = 0.0;
        g.gDesiredHeading = g.gDesiredHeadingTenths = 0;
        g.lineValid = g.lineUsable = false;
        return;
    }
    g.lineLength = std::sqrt(north * north + east * east);
    g.vectorNorth = Q31(north / g.lineLength);
    g.vectorEast = Q31(east / g.lineLength);
    const double heading = std::atan2(east, north);
    std::int32_t tenths = static_cast<std::int32_t>(heading * 572.958);
    tenths = tenths > 3600 ? 0 : tenths < 0 ? tenths + 3600 : tenths;
    g.gDesiredHeadingTenths = static_cast<std::uint16_t>(tenths);
    g.shownHeadingTenths = g.gDesiredHeadingTenths;
    std::int32_t fine = static_cast<std::int32_t>(heading * 7333.86);
    fine = fine > 46079 ? 0 : fine < 0 ? fine + kGeoFullTurn : fine;
    g.gDesiredHeading = static_cast<std::uint16_t>(fine);
    g.lineValid = true;
    g.lineUsable = true;
    g.pivotLost = false;
}

void LineFrame()
{
    GuidanceState& g = g_guidance;
    if (!g.lineUsable)
        return;
    const GuidedPoint gps = AntennaCorrected();
    const std::int32_t travel = TravelHeading();
    if (Family() == 0x9) {
        const std::int32_t radial = static_cast<std::int32_t>(GeoDistance(0, 0, gps.north, gps.east));
        g.gCrossTrack = radial;
        g.gCrossTrack8 = radial * 8;
        if (radial >= kCircleLimit)
            g.pivotLost = true;
        std::int32_t tangent = GeoHeading(0, 0, gps.north, gps.east) - 11520;
        tangent = (tangent % kGeoFullTurn + kGeoFullTurn) % kGeoFullTurn;
        g.gDesiredHeading = static_cast<std::uint16_t>(tangent);
        g.gDesiredHeadingTenths = static_cast<std::uint16_t>((tangent * 10 + 64) / 128 % 3600);
        const std::int32_t bend = radial > 0 ? Clamp(static_cast<std::int32_t>(122000 / (radial / 12 + 1)), 0, 122) : 122;
        g.gCurvatureByte = static_cast<std::uint8_t>(128 + (Wrap(travel - tangent, kGeoHalfTurn) > 0 ? bend : -bend));
        g.gReverse = std::abs(Wrap(travel - tangent, kGeoHalfTurn)) > 11520;
    } else {
        g.gCrossTrack = -GeoMulQ31(gps.east, g.vectorNorth) + GeoMulQ31(gps.north, g.vectorEast);
        g.alongDistance = GeoMulQ31(gps.east, g.vectorEast) + GeoMulQ31(gps.north, g.vectorNorth);
        g.gCrossTrack8 = -GeoMulQ31(gps.east8, g.vectorNorth) + GeoMulQ31(gps.north8, g.vectorEast);
        const std::int32_t shownTenths = static_cast<std::int32_t>(Gps().smoothedHeading * 10.0F);
        const std::int32_t diff = Wrap(shownTenths - g.gDesiredHeadingTenths, 1800);
        g.gReverse = std::abs(diff) > 900;
    }
    g.headingError = Wrap(g.gDesiredHeading + (g.gReverse ? kGeoHalfTurn : 0) - travel, kGeoHalfTurn);
}

void TrackFromOffset()
{
    GuidanceState& g = g_guidance;
    const std::int32_t width = g.widthInches == 0 ? 1 : static_cast<std::int32_t>(g.widthInches);
    std::int32_t track = 0;
    std::int32_t offset = 0;
    NearestTrack(g.gCrossTrack, width, track, offset);
    g.trackNumberSigned = track;
    g.gSegCounter = static_cast<std::uint16_t>(std::min<std::int32_t>(std::abs(track), 999));
    g.gOffset = g.lineUsable ? offset : 0;
    if (track != g.filterTrack || Gps().filteredSpeed < 9.0F)
        g.trackOffsetFiltered = 4 * g.gOffset;
    else
        g.trackOffsetFiltered = g.trackOffsetFiltered + g.gOffset - g.trackOffsetFiltered / 4;
    g.filterTrack = track;
}

std::int32_t GuidanceOffsetApply(std::int32_t value, std::int32_t amount)
{
    const std::uint8_t side = eeImage[kEeSideOffsetSide];
    if (side != 1 && side != 2)
        return value;
    // Side 1 moves the line to the left of its direction, where the
    // cross-track is positive; driving backwards or against the line turns
    // the sides over.
    bool left = side == 1;
    if (Gps().travelDirection == 2)
        left = !left;
    if (g_guidance.gReverse)
        left = !left;
    return left ? value - amount : value + amount;
}

void SteerCrossTrack()
{
    GuidanceState& g = g_guidance;
    const std::int32_t width8 = 8 * (g.widthInches == 0 ? 1 : static_cast<std::int32_t>(g.widthInches));
    std::int32_t track = 0;
    std::int32_t offset = 0;
    NearestTrack(g.gCrossTrack8, width8, track, offset);
    track = Clamp(track, -999, 999);
    offset = GuidanceOffsetApply(offset, static_cast<std::int32_t>(EeGet32(kEeSideOffset) / 100) * 8);
    g.steerCross = offset;
    const std::int32_t sign = offset > 0 ? 1 : offset < 0 ? -1 : 0;
    g.steerCrossWord = static_cast<std::uint16_t>((offset * 254 + 200 * sign) / 400 + 32000);
    if (track != g.steerTrack) {
        g.steerTrack = track;
        g.gGuidanceEvents |= 0x10;
    }
}

void SteerStatusFlags()
{
    GuidanceState& g = g_guidance;
    std::uint8_t flags = 0x02;
    if (GuidanceActive(true) && g.lineValid && g.lineUsable) {
        if (g.steerHoldOff != 0)
            --g.steerHoldOff;
        else
            flags |= 0x01;
    }
    if (Gps().fix.differential == '2' && RunQueue().receiver.diffType >= 4)
        flags |= 0x04;
    const std::int32_t limit = static_cast<std::int32_t>(g.widthInches) * 32 / 10;
    if (std::abs(g.steerCross) > limit && !g.pivotLost)
        flags |= 0x20;
    // Bits 4 and 6 stay until the transmitter has sent them five times.
    const std::uint8_t events = static_cast<std::uint8_t>(g.gGuidanceEvents & 0x50);
    g.gGuidanceEvents = static_cast<std::uint8_t>(flags | events);
    Spd().steerStatus = static_cast<std::uint8_t>(flags | (Spd().steerStatus & 0x50) | events);
    g.gGuidanceEvents = static_cast<std::uint8_t>(g.gGuidanceEvents & ~0x50);
    Spd().crossTrackWord = g.steerCrossWord;
    Spd().headingError = g.headingError;
    Spd().curvature = g.gCurvatureByte;
    Spd().gpsOutage = g.gpsOutage;
}

void GuidanceStatusWarnings()
{
    GuidanceState& g = g_guidance;
    std::uint8_t state = 0;
    if (Gps().fix.quality < '2')
        state = 1;
    else if (!Differential())
        state = 2;
    if (eeImage[kEeWarnings] == 0 || GuidanceOffLine() != 0 || state == g.warningState)
        return;
    if (g.warningState != 0) {
        const std::uint8_t clear[] = {kOwnSource, 2, 0x07, static_cast<std::uint8_t>(g.warningState == 1 ? 20 : 21)};
        CmdPostLocalCopy(clear, clear + 3);
    }
    g.warningState = state;
    if (state != 0)
        WarnPush(state == 1 ? 20 : 21);
}

int GuidanceOffLine()
{
    const GuidanceState& g = g_guidance;
    if ((SteerState() & 0x02) != 0)
        return 0;
    if (!CurveType() && (!g.lineUsable || g.pivotLost))
        return 1;
    return (std::abs(g.savedOffset) >= kOffLineInches || std::abs(g.savedHeadingError) > kOffLineHeading) ? 1 : 0;
}

void GuidanceStatusBroadcast(std::uint8_t state)
{
    const std::uint8_t msg[] = {8, 2, 36, static_cast<std::uint8_t>(state | 0xFC), 255, 255, 255, 255, 255};
    CanQueueMessage(5, 0xFF, Fw().ownAddress, 0xFA, msg);
}

void GuidanceStatusBroadcast() { GuidanceStatusBroadcast(Fw().guidanceView ? 1 : 0); }

void GpsWatch()
{
    GuidanceState& g = g_guidance;
    if (g.newPositionFlag && !g.decoded) {
        g.decoded = true;
        GpsDecodeFix(g.pendingMessages);
        ++g.positions;
        DataTimerStart(1500);
        g.gpsMissingCount = 0;
        g.gpsOutage = false;
        if (UsableFix()) {
            if (g.gpsBadCount == 8)
                SndPlay(3, 0);
            g.gpsBadCount = 0;
        } else if (g.gpsBadCount < 8 && ++g.gpsBadCount == 8) {
            if (eeImage[kEeWarnings] != 0 && GuidanceBit() && !ReceiverTalksToPrimary())
                AlarmRaise(Gps().fix.quality < '2' ? 214 : 209, 0, 0);
        }
        return;
    }
    if (g.newPositionFlag || !DataTimerExpired())
        return;
    DataTimerStart(1000);
    g.gpsOutage = true;
    Gps().fix.seconds = static_cast<std::uint8_t>(Gps().fix.seconds >= 59 ? 0 : Gps().fix.seconds + 1);
    // Without data only the 2-byte command keeps the controller informed.
    if (SteerCommandMark())
        Spd().steerShortDue = true;
    if (Spd().speedType == 6)
        Gps().fix.speed = static_cast<float>(Spd().groundSpeed * 0.000621371);
    if (g.gpsMissingCount < 40) {
        ++g.gpsMissingCount;
        if (g.gpsMissingCount == 39 && GuidanceBit() && (eeImage[kEeMissingAlarmOff] & 1) == 0)
            AlarmRaise(208, 0, 0);
    }
    if (g.gpsMissingCount == 8) {
        Gps().fix.quality = '0';
        Gps().fix.differential = '0';
        Gps().fix.latitude = 99.0;
        Gps().fix.longitude = 199.0;
        Lightbar().gShownTrackNo = 1000;
    }
}

void GuidanceCycle()
{
    GuidanceState& g = g_guidance;
    if (!g.started) {
        g.started = true;
        DataTimerStart(1500);
        g.widthInches = ImplementWidthUpdate();
    }
    GpsWatch();
    if (!GuidanceBit()) {
        g.newPositionFlag = false;
        g.decoded = false;
        return;
    }
    if (!Differential()) {
        g.savedOffset = g.gOffset;
        g.savedHeadingError = g.headingError;
        g.gpsSecondMark = 'F';
    } else if (g.gpsSecondMark == 'F') {
        GuidanceReference();
        NavSelectPoint();
        OutputPercent(SteerState());
        g.gpsSecondMark = static_cast<std::uint8_t>(Gps().fix.seconds + 1);
    }
    if (Gps().fix.seconds != g.gpsSecondMark && Differential()) {
        g.gpsSecondMark = Gps().fix.seconds;
        if (!CurveType() && Gps().referenceLatitude < 90.0)
            GeoSetLatitudeScales(Gps().referenceLatitude);
        GpsRelativePosition();
    }
    g.gSpeed = Differential() ? static_cast<std::int32_t>(Gps().fix.speed * 17.6F) : 0;
    if (g.newPositionFlag) {
        g.steerCross = 0;
        g.gOffset = 0;
        GuidanceShiftCount();
        g.widthInches = ImplementWidthUpdate();
        // A position the decoder could not place (latitude 99 or longitude 199
        // with the differential state still '2') is no position: measured from
        // the line it gives cross-tracks of hundreds of millions of inches.
        if (g.lineValid && g.gpsSecondMark != 'F' && Fw().machineType == eeImage[kEeSavedMachineType] &&
            Gps().fix.quality >= '2') {
            if (CurveType()) {
                CurveFrame();
            } else {
                LineFrame();
                TrackSideText();
                TrackFromOffset();
                SteerCrossTrack();
            }
            if (g.recentreRequest)
                GuidanceRecentre(UsableFix());
            g.savedOffset = g.gOffset;
            g.savedHeadingError = g.headingError;
            const std::uint8_t family = Family();
            const std::uint8_t alert = eeImage[kEeRowEndAlert];
            if ((alert == 1 || alert == 2) && (family == 0x3 || family == 0x5 || family == 0x9))
                RowEndWatch();
        }
        GuidanceStatusWarnings();
        SteerCommandMark();
        Fw().refreshMark = true;
        g.newPositionFlag = false;
        g.decoded = false;
    }
    if (Family() == 0x9 && !UsableFix() && Track().circleBeingDefined) {
        DefinitionAbort();
        PeerGroupSend(15, 4);
    }
    if (Gps().fix.differential != '2') {
        g.gSegCounter = 0;
        GuidanceShiftClear();
        g.trackOffsetFiltered = 0;
        GuidanceResetEngagement(false, 3);
    }
    if (Nav().pageActive && Nav().pointValid)
        NavDrawDistance();
    FillLightbar();
}

void PivotLostCheck()
{
    GuidanceState& g = g_guidance;
    const std::int32_t width = static_cast<std::int32_t>(g.widthInches);
    const std::int32_t along = std::abs(g.alongDistance);
    if (along > 4 * width && !g.pivotLost) {
        g.gOffset = 0;
        g.trackOffsetFiltered = 0;
        Gps().offLineFlag = false;
        g.pivotLost = true;
        if (Fw().guidanceView)
            GuidanceViewClose();
    } else if (along < 4 * width - width / 2 && g.pivotLost) {
        g.pivotLost = false;
        Lightbar().fullRedrawTop = true;
        Lightbar().fullRedrawPage = true;
    }
}

void GuidanceStep()
{
    GuidanceTopClearStep();
    GuidancePositionIntake();
    GuidanceCycle();
    SteerStatusFlags();
    if (!GuidanceBit()) {
        GuidanceView().key = 0;
        return;
    }
    if (Family() == 0x5 && eeImage[kEePivotOption] != 0)
        PivotLostCheck();
    if (CurveType() && GpsCurveMode()) {
        PathInputs& in = Path().in;
        // The run page's recording switch is the operator's: the recorder
        // and the curve guidance's acceptance band follow it.
        const bool recording = RunQueue().in.curveOption;
        if (recording != gRecording)
            CurveSetRecording(recording);
        in.recording = recording;
        in.steeringEngaged = (SteerState() & 0x02) != 0;
        in.followed = gCurveSeg.index != 0 ? &gCurveSeg : nullptr;
        in.offset = g_guidance.gOffset;
        in.directionSense = ::gReverse != 0 ? 2 : 1;
        in.trackSpacing = g_guidance.widthInches;
        in.speedValue = static_cast<std::uint16_t>(Clamp(g_guidance.gSpeed, 0, 65535));
        if (in.recording && g_guidance.gSpeed > 5)
            g_guidance.curveDistance += static_cast<std::uint32_t>(g_guidance.gSpeed);
        PathRecorder(2);
        g_guidance.lineValid = true;
        g_guidance.lineUsable = true;
    }
    if (g_guidance.areaSetUp) {
        if (Fw().mode == 3 || Fw().mode == 4)
            GuidanceKeyStep();
        GuidanceShiftStep();
        const std::uint8_t layout = static_cast<std::uint8_t>(Fw().machineType & 0x03);
        if (layout != 3 && !RunQueue().in.curveMapActive)
            LightbarStepTop(layout);
    } else {
        g_guidance.areaSetUp = true;
        if ((Fw().machineType & 0x03) != 3)
            RunQueuePost(5);
        Lightbar().fullRedrawTop = true;
    }
    GuidanceView().key = 0;
}
