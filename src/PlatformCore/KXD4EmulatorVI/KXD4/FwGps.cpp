#include "KXD4/FwGps.hpp"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "KXD4/Eeprom.hpp"
#include "KXD4/FwCurve.hpp"
#include "KXD4/FwGeo.hpp"
#include "KXD4/FwGuidance.hpp"
#include "KXD4/FwLightbar.hpp"
#include "KXD4/FwLinePage.hpp"
#include "KXD4/FwMain.hpp"
#include "KXD4/FwPathStore.hpp"
#include "KXD4/FwRunQueue.hpp"
#include "KXD4/FwSpeed.hpp"
#include "KXD4/FwTrack.hpp"
#include "KXD4/IO_NRV.hpp"
#include "NRVUtilities/NumericHelpers.hpp"

namespace {

GpsState g_gps;

constexpr std::size_t kEeCurveLatitude = 408;
constexpr std::size_t kEeCurveLongitude = 416;
constexpr std::size_t kEeImplementOffset = 424;
constexpr std::size_t kEeWarnings = 476;
constexpr std::size_t kEeOffsetSide = 508;
constexpr std::size_t kEeOutputSetting = 322;
constexpr std::size_t kEePointA = 216;
constexpr std::size_t kEePointB = 224;
constexpr std::size_t kEeLookAhead = 498;
constexpr float kRawToMph = 0.0024272313F;
constexpr std::uint8_t kClickSound = 3;

std::uint32_t Le32(const std::uint8_t* b)
{
    return static_cast<std::uint32_t>(b[0]) | b[1] << 8 | b[2] << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}

double EeDouble(std::size_t offset)
{
    double value = 0.0;
    std::memcpy(&value, eeImage.data() + offset, sizeof value);
    return value;
}

// A position far from the reference (none set yet, or erased memory read as
// one, a NaN) leaves the 32-bit range.
std::int32_t RoundHalfAway(double value) { return SaturatedInt32(value < 0 ? value - 0.5 : value + 0.5); }

void EeDoubleWrite(std::size_t offset, double value)
{
    std::memcpy(eeImage.data() + offset, &value, sizeof value);
}

float EeFloat(std::size_t offset)
{
    float value = 0.0F;
    std::memcpy(&value, eeImage.data() + offset, sizeof value);
    return value;
}

std::uint8_t Family()
{
    return static_cast<std::uint8_t>(Fw().machineType >> 4);
}

// Moving a point by -shift along the left normal of a direction (north,
// east) raises every position's signed cross-track by the shift.
void MovePoint(double& latitude, double& longitude, double north, double east, double length, double shift)
{
    if (length <= 0.0 || gInchesPerDegLat <= 0.0 || gInchesPerDegLon <= 0.0)
        return;
    latitude -= shift * (east / length) / gInchesPerDegLat;
    longitude += shift * (north / length) / gInchesPerDegLon;
}

std::int32_t WrapHalfTurn(std::int32_t value)
{
    while (value > kGeoHalfTurn)
        value -= kGeoFullTurn;
    while (value < -kGeoHalfTurn)
        value += kGeoFullTurn;
    return value;
}

// How far the look-ahead point lies beside the current segment, found on
// the stored path beyond it; 0 while it lies on the segment or the path
// ends first.
std::int32_t LookAheadCross(std::int32_t overshoot, bool againstOrder)
{
    PathSegment walk = gCurveSeg;
    std::int32_t d = overshoot;
    for (std::uint32_t steps = 0; d > 0 && steps < kPathRecords; ++steps) {
        PathSegment next;
        if (againstOrder ? walk.index <= 1 : walk.index + 1u >= kPathRecords)
            return 0;
        next.index = static_cast<std::uint16_t>(againstOrder ? walk.index - 1 : walk.index + 1);
        if (PathReadSegment(next) == 0)
            return 0;
        if (d < next.length) {
            const double t = static_cast<double>(d) / next.length;
            const std::int32_t fromN = againstOrder ? next.north2 : next.north1;
            const std::int32_t fromE = againstOrder ? next.east2 : next.east1;
            const std::int32_t toN = againstOrder ? next.north1 : next.north2;
            const std::int32_t toE = againstOrder ? next.east1 : next.east2;
            const auto north = static_cast<std::int32_t>(fromN + (toN - fromN) * t);
            const auto east = static_cast<std::int32_t>(fromE + (toE - fromE) * t);
            PathSegment current = gCurveSeg;
            PathProjectOnSegment(current, north, east);
            return current.cross;
        }
        d -= next.length;
        walk = next;
    }
    return 0;
}

void NoFix()
{
    GpsFix& fix = g_gps.fix;
    fix.seconds = 0;
    fix.latitude = 99.0;
    fix.longitude = 199.0;
    fix.heading = 0;
    fix.speed = 0.0F;
    if (g_gps.speedSource == 6)
        fix.speed = static_cast<float>(g_gps.ownSpeed * 0.000621371);
    GpsSpeedFrameRequest(255, 255);
}

}  // namespace

GpsState& Gps()
{
    return g_gps;
}

void GpsReset()
{
    g_gps = GpsState{};
}

bool GpsCurveMode()
{
    // Circles (0x9x) lie above the curve types but keep their own centre.
    return Fw().machineType >= 112 && Fw().machineType <= 127;
}

void GpsDecodeFix(const GpsMessages& m)
{
    GpsFix& fix = g_gps.fix;
    const std::uint8_t q = m.extension[9];
    if (q <= 1 && fix.quality >= '2' && !g_gps.holdFlag) {
        g_gps.holdFlag = true;
        Fw().immediateRecording = false;
        return;
    }
    fix.quality = static_cast<char>('0' + q);
    if (m.time[3] == 0 || m.time[4] == 0)
        fix.quality = '0';
    if (fix.quality > '1')
        g_gps.holdFlag = false;
    fix.differential = fix.quality < '1' ? '0' : static_cast<char>('0' + m.extension[10]);
    if (fix.quality < '2') {
        NoFix();
        return;
    }
    fix.seconds = static_cast<std::uint8_t>(m.time[0] / 4);
    fix.latitude = (Le32(m.position.data()) + m.extension[21] / 256.0) * 1e-7 - 210.0;
    if (fix.latitude < -90.0 || fix.latitude > 90.0) {
        fix.latitude = 99.0;
        fix.quality = '1';
    }
    fix.longitude = (Le32(m.position.data() + 4) + m.extension[22] / 256.0) * 1e-7 - 210.0;
    if (fix.longitude < -180.0 || fix.longitude > 180.0) {
        fix.longitude = 199.0;
        fix.quality = '1';
    }

    GpsSpeedFrameRequest(m.direction[3], m.direction[2]);
    const std::int32_t raw = m.direction[2] | m.direction[3] << 8;
    g_gps.filteredRaw += (raw - g_gps.filteredRaw) / 4;
    g_gps.filteredSpeed = static_cast<float>(g_gps.filteredRaw) * kRawToMph;
    fix.speed = static_cast<float>(raw) * kRawToMph;

    if (g_gps.filteredSpeed > 0.31F) {
        const std::uint32_t compass = m.direction[0] | m.direction[1] << 8;
        std::uint16_t heading = static_cast<std::uint16_t>(compass * 0.078125);
        if (heading > 3599)
            heading = 0;
        fix.heading = heading;
        g_gps.headingValid = true;
        if (!g_gps.headingStarted) {
            g_gps.headingStarted = true;
            g_gps.watchHeading = heading;
            g_gps.startHeading = heading;
        }
    } else {
        g_gps.headingValid = false;
    }

    float difference = fix.heading / 10.0F - g_gps.smoothedHeading;
    if (difference > 180.0F)
        difference -= 360.0F;
    else if (difference < -180.0F)
        difference += 360.0F;
    g_gps.smoothedHeading += 0.2F * difference;
    if (g_gps.smoothedHeading < 0.0F)
        g_gps.smoothedHeading += 360.0F;
    else if (g_gps.smoothedHeading >= 360.0F)
        g_gps.smoothedHeading -= 360.0F;

    if (!g_gps.slopeFrozen)
        g_gps.slope = static_cast<std::uint16_t>(m.direction[4] | m.direction[5] << 8);
}

void GpsRelativePosition()
{
    const bool curve = GpsCurveMode();
    const double refLat = curve ? EeDouble(kEeCurveLatitude) : g_gps.referenceLatitude;
    const double refLon = curve ? EeDouble(kEeCurveLongitude) : g_gps.referenceLongitude;
    const double north = (g_gps.fix.latitude - refLat) * gInchesPerDegLat;
    const double east = (g_gps.fix.longitude - refLon) * gInchesPerDegLon;
    g_gps.north = RoundHalfAway(north);
    g_gps.east = RoundHalfAway(east);
    if (!curve) {
        g_gps.north8 = SaturatedInt32(north * 8.0);
        g_gps.east8 = SaturatedInt32(east * 8.0);
    }
}

bool TravelDirectionWatch()
{
    if (!g_gps.headingValid) {
        if (g_gps.requestedDirection != 0)
            g_gps.requestPending = true;
        return false;
    }
    bool changed = false;
    const std::uint8_t request = g_gps.requestedDirection;
    if (request != 0 && ((!g_gps.requestTaken || g_gps.requestPending) || g_gps.directionCounter % 50 == 0) &&
        request != g_gps.travelDirection) {
        g_gps.travelDirection = request;
        changed = true;
    }
    if (request != 0) {
        g_gps.requestTaken = true;
        g_gps.requestPending = false;
    }
    const std::int16_t step = GeoWrapDiff(g_gps.fix.heading, g_gps.watchHeading, 1800);
    g_gps.watchHeading = g_gps.fix.heading;
    if (std::abs(step) > 900) {
        g_gps.travelDirection = g_gps.travelDirection == 1 ? 2 : 1;
        g_gps.directionCounter = 0;
        changed = true;
    } else {
        ++g_gps.directionCounter;
    }
    return changed;
}

CrossTrack CrossTrackNormalise(std::int32_t e, std::int32_t x)
{
    const bool forward = g_gps.travelDirection != 2;
    std::int32_t shown = ((e > 0 && forward) || (e < 0 && !forward)) ? x : -x;
    bool folded = false;
    if (e <= -900) {
        e += 1800;
        folded = true;
    } else if (e > 900) {
        e -= 1800;
        folded = true;
    }
    if (forward == folded)
        x = -x;
    const std::int16_t hundredths = static_cast<std::int16_t>(eeImage[kEeImplementOffset] | eeImage[kEeImplementOffset + 1] << 8);
    const std::int32_t offset = (hundredths >= 0 ? hundredths + 50 : hundredths - 50) / 100;
    const std::uint8_t side = eeImage[kEeOffsetSide];
    const std::int32_t signedOffset = side == 1 ? -offset : side == 2 ? offset : 0;
    x += signedOffset;
    shown += e >= 0 ? signedOffset : -signedOffset;
    const std::int32_t magnitude = std::abs(e);
    if (magnitude < 100) {
        g_gps.offLineLatch = false;
    } else if (magnitude > 450 && (eeImage[kEeWarnings] & 0x01) && !g_gps.offLineLatch &&
               g_gps.fix.differential == '2' && !g_gps.curveTransfer &&
               (!GpsCurveMode() || g_gps.curveOffLineChecks)) {
        g_gps.offLineFlag = true;
        g_gps.offLineLatch = true;
    }
    return {x, shown, e};
}

std::uint32_t ImplementWidthUpdate()
{
    const std::uint32_t w = Le32(eeImage.data() + EE_IMPLEMENT_WIDTH);
    const std::uint32_t rounded = (w + 635) / 1270;
    const std::uint32_t s = g_gps.slope * 10000u / 65536;
    const std::uint32_t f = g_gps.segmentFactor * 10000u / 65536;
    std::uint32_t inches = rounded;
    if (!GpsCurveMode()) {
        // Straight lines and circles use the width as set.
    } else if (!g_gps.curveTransfer || g_gps.currentSegment != 0) {
        if (f != 0)
            inches = (w / 2540 * (s != 0 ? s + f : f + 10000) + 5000) / 10000;
        else if (s != 0)
            inches = (w / 2540 * (s + 10000) + 5000) / 10000;
    } else if (s != 0) {
        inches = (rounded * s + 5000) / 10000;
    }
    Fw().implementWidthInches = inches;
    return inches;
}

bool GuidanceActive(bool guidanceFlag)
{
    const std::uint8_t type = Fw().machineType;
    if (type >= 48 && type <= 63)
        return true;
    if ((type >> 4) == 0x9 || type >= 112)
        return guidanceFlag;
    return false;
}

void OutputPercent(std::uint8_t steerStatus)
{
    const bool moving = Spd().groundSpeed >= 1609;
    const bool circle = (Fw().machineType >> 4) == 0x9;
    const bool status = (steerStatus & 0x01) || !(steerStatus & 0x02) || !(steerStatus & 0x08);
    g_gps.outputPercent =
        moving && !circle && status ? static_cast<std::uint8_t>((eeImage[kEeOutputSetting] * 100u + 127) / 254) : 0;
}

void GuidanceShiftLine(float shift, bool click)
{
    if (click)
        SndPlay(kClickSound, 0);
    GuidanceState& g = Guidance();
    const std::int32_t shiftTenths = static_cast<std::int32_t>(shift * 10.0F);
    g.gCrossTrack = RoundHalfAway((g.gCrossTrack * 10.0 + shiftTenths) / 10.0);
    double move = shiftTenths / 10.0;
    if (g.gReverse)
        move = -move;

    const std::uint8_t family = Family();
    bool offsetChanged = false;
    if (family == 0x9) {
        ReferenceRecord circle = ReferenceRead(kEeCircleRecord);
        float offset = circle.b + static_cast<float>(move);
        const auto width = static_cast<float>(Fw().implementWidthInches);
        if (!g_gps.freeOffset && width > 0.0F) {
            while (offset > width / 2.0F)
                offset -= width;
            while (offset < -width / 2.0F)
                offset += width;
        }
        if (offset != circle.b) {
            circle.b = offset;
            ReferenceWrite(kEeCircleRecord, circle);
            offsetChanged = true;
            Lightbar().fullRedrawTop = true;
            Lightbar().fullRedrawPage = true;
        }
    } else if (GpsCurveMode()) {
        const double north = gCurveSeg.north2 - gCurveSeg.north1;
        const double east = gCurveSeg.east2 - gCurveSeg.east1;
        double latitude = EeDouble(kEeCurveLatitude);
        double longitude = EeDouble(kEeCurveLongitude);
        MovePoint(latitude, longitude, north, east, std::sqrt(north * north + east * east), move);
        EeDoubleWrite(kEeCurveLatitude, latitude);
        EeDoubleWrite(kEeCurveLongitude, longitude);
        EeMarkDirty(kEeCurveLatitude, 8);
        EeMarkDirty(kEeCurveLongitude, 8);
    } else {
        // Point B lies at a fixed direction from point A, so moving A moves both.
        const std::size_t record = GuidanceLineRecord();
        const double north = EeFloat(record + 16);
        const double east = EeFloat(record + 20);
        double latitude = EeDouble(record);
        double longitude = EeDouble(record + 8);
        MovePoint(latitude, longitude, north, east, std::sqrt(north * north + east * east), move);
        EeDoubleWrite(record, latitude);
        EeDoubleWrite(record + 8, longitude);
        g_gps.referenceLatitude = latitude;
        g_gps.referenceLongitude = longitude;
    }

    Lightbar().in.crossTrack = g.gCrossTrack * 4;
    if (family == 0x5) {
        EeMarkDirty(kEePointA, 8);
        EeMarkDirty(kEePointB, 8);
    }
    const std::uint8_t type = Fw().machineType;
    if ((type >= 48 && type <= 63) || (type >= 144 && type <= 159 && offsetChanged))
        LinePage().redo = true;
}

std::int32_t CurveSteerValue()
{
    const std::int32_t v = Guidance().gSpeed;
    const std::int32_t k = eeImage[kEeLookAhead];
    const bool againstOrder = gReverse != 0;
    const std::int32_t error = WrapHalfTurn(gHeadingError);
    const std::int32_t s = GeoSinCos(error * 10 / 128, 0);

    const auto look = static_cast<std::uint16_t>(v * k);
    const std::int32_t left = againstOrder ? gCurveSeg.along : gCurveSeg.length - gCurveSeg.along;
    std::int32_t d = look > left ? look - left : 0;
    if (d != 0)
        d = LookAheadCross(d, againstOrder);

    // Standing still or without a look-ahead there is nothing to steer by.
    std::int32_t h = 0;
    if (v != 0 && k != 0) {
        const std::int32_t g = error * k * v / 7333;
        const std::int32_t aside = againstOrder ? -d - g : d + g;
        h = (s * v / 1024 - aside / k) * 100 / v;
    }
    std::int32_t filtered = g_gps.curveSteer + (h * 100 - g_gps.curveSteer) / 5;
    filtered = filtered > 10000 ? 10000 : filtered < -10000 ? -10000 : filtered;
    g_gps.curveSteer = filtered;
    return filtered;
}

void GuidanceResetEngagement(bool clearHistory, std::uint8_t groups)
{
    if (groups & 0x02)
        g_gps.engageCount[0] = 0;
    if (groups & 0x01)
        g_gps.engageCount[1] = 0;
    if (!clearHistory)
        return;
    for (auto& history : g_gps.engageHistory)
        history.fill(0);
    g_gps.engageHistoryCount.fill(0);
    Lightbar().gShownTrackNo = 1000;
}

void GuidanceMarkChanged()
{
    LightbarState& lb = Lightbar();
    lb.gShownTrackNo = static_cast<std::int16_t>(lb.in.trackNumber + 1);
    lb.countdownTop = 0;
    lb.countdownPage = 0;
    lb.shiftShown = lb.in.measuredShift + 1;
    GpsStatusUpdate(true, true);
    lb.fullRedrawTop = true;
    lb.fullRedrawPage = true;
    lb.refreshDue = true;
}
