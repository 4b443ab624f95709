#include "KXD4/FwCurve.hpp"

#include <algorithm>
#include <cstdlib>

#include "KXD4/FwDiag.hpp"
#include "KXD4/FwGeo.hpp"
#include "KXD4/FwMain.hpp"
#include "KXD4/FwRings.hpp"
#include "KXD4/FwRunQueue.hpp"
#include "KXD4/FwSteps.hpp"

std::int32_t gCtrlNorth = 0;
std::int32_t gCtrlEast = 0;
std::int32_t gAntNorth = 0;
std::int32_t gAntEast = 0;
std::int32_t gVehHeading = 0;
std::int16_t gVehHeadingTenths = 0;
std::int32_t gSpeed = 0;
std::int32_t gTrackSpacing = 0;
std::int32_t gSpacingCopy = 0;
bool gRecording = false;
std::int32_t gBandInner = 0;
std::int32_t gBandOuter = 1;
std::uint16_t gSteerStatus = 0;
std::int32_t gOffset = 0;
bool gEngageShown = false;
bool gWarnRedraw = false;

PathSegment gCurveSeg;
PathSegment gCurveNext;
PathSegment gCurvePrev;
PathSegment gCurveProbe;
PathSegment gCurveOffsetSeg;

std::int16_t gCornerStart = 0;
std::int16_t gCornerEnd = 0;
std::int16_t gCornerNext = 0;

std::int32_t gCrossTrack = 0;
std::int32_t gCrossTrack8 = 0;
std::int32_t gDesiredHeading = 0;
std::int16_t gDesiredHeadingTenths = 0;
std::int16_t gHeadingError = 0;
std::uint8_t gCurvatureByte = 128;
std::uint8_t gReverse = 0;
std::uint8_t gTrackLost = 1;
std::uint16_t gCurSegIndex = 0;
std::uint16_t gMapSegIndex = 0;
std::uint8_t gMapReverse = 0;
std::uint16_t gSegCounter = 0;

std::uint8_t gPassSwitched = 0;
std::uint8_t gPassSwitchArmed = 0;
std::uint16_t gSwitchIndex = 0;
std::uint8_t gJumpedSeparator = 0;
std::int8_t gSideSign = 0;
std::int16_t gHeldCurvature = 0;
std::int16_t gHeldHeadingCorr = 0;
std::int16_t gHeldCrossCorr = 0;
std::uint8_t gSearchCycle = 0;
std::uint16_t gSearchPos = 0;
std::uint16_t gLastLostIndex = 0;
std::uint8_t gWarnEndOn = 0;
std::uint16_t gWarnEndIndex = 0;
std::uint8_t gWarnTurnOn = 0;
std::uint16_t gWarnTurnIndex = 0;
std::uint16_t gWarnCheckIndex = 0;
std::int32_t gWarnCheckSpeed = 0;
bool gSteerEngaged = false;
std::uint16_t gGuidanceEvents = 0;
std::int32_t gLookNorth = 0;
std::int32_t gLookEast = 0;

namespace {

constexpr std::int32_t kQuarterTurn = 11520;
constexpr std::int32_t kEighthTurn = 5760;
constexpr std::int32_t kMinSpan = 60;
constexpr std::int32_t kMaxCornerHalf = 10239;
constexpr std::uint16_t kTrackLostEvent = 0x10;

std::int32_t Count() { return Path().count; }

std::int32_t Wrap(std::int32_t d)
{
    if (d > kGeoHalfTurn)
        return d - kGeoFullTurn;
    if (d < -kGeoHalfTurn)
        return d + kGeoFullTurn;
    return d;
}

std::int32_t Wrap3600(std::int32_t d)
{
    if (d > 1800)
        return d - 3600;
    if (d < -1800)
        return d + 3600;
    return d;
}

std::int16_t Tenths(std::int32_t heading) { return static_cast<std::int16_t>(heading / 8 * 10 / 16); }

std::int16_t Clamp16(std::int64_t v)
{
    return static_cast<std::int16_t>(std::clamp<std::int64_t>(v, INT16_MIN, INT16_MAX));
}

std::int64_t Nearest(std::int64_t x, std::int64_t n) { return x >= 0 ? (x + n / 2) / n : (x - n / 2) / n; }

int Direction() { return gReverse != 0 ? -1 : 1; }

bool Readable(PathSegment& segment, std::int32_t index)
{
    if (index <= 0 || index >= static_cast<std::int32_t>(kPathRecords))
        return false;
    segment.index = static_cast<std::uint16_t>(index);
    return PathReadSegment(segment) == 1;
}

bool IsPoint(std::int32_t index)
{
    if (index <= 0 || index >= static_cast<std::int32_t>(kPathRecords))
        return false;
    std::uint8_t word[2] = {};
    return PathStoreRead(word, 2, static_cast<std::uint32_t>(index) * 8u) == 0 && (word[0] != 0xFF || word[1] != 0xFF);
}

// The segment after `from` in the direction of travel. Two equal points in a
// row are no segment but no gap either: they are stepped over. A gap (a
// separator between passes) is jumped by three records.
bool FindNext(PathSegment& next, std::int32_t from, int dir, bool fromAcquire)
{
    gJumpedSeparator = 0;
    if (dir > 0 || from >= 3) {
        std::int32_t index = from + dir;
        for (int step = 0; step < 8; ++step, index += dir) {
            if (Readable(next, index))
                return true;
            if (!IsPoint(index) || !IsPoint(index + 1))
                break;
        }
    }
    gJumpedSeparator = 1;
    const std::int32_t jump = from + 3 * dir;
    const std::int32_t last = fromAcquire && dir > 0 ? Count() - 1 : Count() - 2;
    if (jump > 0 && jump <= last && Readable(next, jump))
        return true;
    next.index = 0;
    next.span = 0;
    return false;
}

bool LeftOfPath()
{
    return gReverse != 0 ? gCurveSeg.cross < 0 : gCurveSeg.cross > 0;
}

// w · tan(δ) for the half change δ at the vertex from A to B; kept as it was
// for a half change beyond 80 degrees, where the tangent grows without bound.
void Corner(std::int32_t headingA, std::int32_t headingB, std::int16_t& correction)
{
    const std::int32_t delta = Wrap(headingA - headingB) / 2;
    if (std::abs(delta) > kMaxCornerHalf)
        return;
    const std::int32_t a = (delta * 10 + 64) / 128;
    const std::int64_t c = static_cast<std::int64_t>(GeoSinCos(a, 0)) * gTrackSpacing / GeoSinCos(a, 1);
    correction = Clamp16(LeftOfPath() ? -c : c);
}

// The end vertex's corrections and the spans of current and next segment.
void CornersAndSpans()
{
    if (!gRecording) {
        gCornerStart = gCornerEnd = gCornerNext = 0;
        gCurveSeg.span = Clamp16(gCurveSeg.length);
        gCurveNext.span = Clamp16(gCurveNext.length);
        return;
    }
    Corner(gCurveSeg.heading, gCurveNext.heading, gCornerEnd);
    gCornerNext = gCornerEnd;
    gCurveSeg.span = Clamp16(static_cast<std::int32_t>(gCurveSeg.length) + gCornerStart + gCornerEnd);
    PathSegment after;
    std::int16_t far = gCornerEnd;
    if (Readable(after, gCurveNext.index + Direction())) {
        far = 0;
        Corner(gCurveNext.heading, after.heading, far);
    }
    gCurveNext.span = Clamp16(static_cast<std::int32_t>(gCurveNext.length) + gCornerEnd + far);
}

void ReleaseSteering()
{
    if (gSteerEngaged)
        GuidanceSteerRelease();
    gSteerEngaged = false;
}

int OutputsReset()
{
    gCrossTrack8 = 0;
    gDesiredHeadingTenths = 0;
    gCrossTrack = 0;
    gCurvatureByte = 128;
    gSegCounter = 0;
    gCurSegIndex = 0;
    gCurveSeg.index = 0;
    return 0;
}

// The next segment after a fresh current one (found, or turned round), with
// the checks at its vertex; false when the track cannot be followed.
bool NextFromCurrent(bool fromAcquire)
{
    if (!FindNext(gCurveNext, gCurveSeg.index, Direction(), fromAcquire))
        return false;
    CurveOffsetSegment();
    const std::int32_t turn = std::abs(Wrap(gCurveSeg.heading - gCurveNext.heading));
    if (gJumpedSeparator != 0 && turn > kEighthTurn)
        return false;
    if (turn > kQuarterTurn)
        return false;
    CornersAndSpans();
    return gCurveSeg.span >= kMinSpan;
}

bool Test(std::int32_t index, PathSegment& found)
{
    if (index <= 0 || index >= static_cast<std::int32_t>(kPathRecords))
        return false;
    PathSegment probe;
    probe.index = static_cast<std::uint16_t>(index);
    if (CurveCandidate(probe, 1) != 3)
        return false;
    found = probe;
    return true;
}

bool Search(PathSegment& found)
{
    const std::int32_t count = Count();
    const std::int32_t r = gSearchCycle;
    const std::int32_t e = gLastLostIndex;
    for (std::int32_t i = 1; i <= 9; ++i)
        if (Test(i, found))
            return true;
    if (count > 20 * r + 10) {
        const std::int32_t start = count - 20 * r - 2;
        for (std::int32_t k = 0; k < 20 && start - k >= 10; ++k)
            if (Test(start - k, found))
                return true;
    }
    if (e != 0 && count > 110) {
        const std::int32_t start = std::max(e + 20 * r, 10);
        if (start < count - 100)
            for (std::int32_t k = 0; k < 20 && start + k <= count - 2; ++k)
                if (Test(start + k, found))
                    return true;
    }
    if (20 * r < e && count > 110) {
        std::int32_t start = e - 20 * r;
        bool skip = false;
        if (start > count - 100) {
            if (start > count - 100 + 20)
                start = count - 100;
            else
                skip = true;
        }
        if (start <= 10)
            skip = true;
        for (std::int32_t k = 0; !skip && k < 20 && start - k >= 10; ++k)
            if (Test(start - k, found))
                return true;
    }
    if (count > 20 * r + 110) {
        std::int32_t pos = gSearchPos != 0 ? gSearchPos : count - 100;
        if (e != 0 && e <= 100 && pos > 10 && pos < e + 100)
            pos = 10;
        else if (e > 100 && std::abs(pos - e) < 100)
            pos = e - 100;
        for (int k = 0; k < 50; ++k) {
            const bool hit = Test(pos, found);
            pos = pos - 1 < 10 ? count - 100 : pos - 1;
            if (hit) {
                gSearchPos = static_cast<std::uint16_t>(pos);
                return true;
            }
        }
        gSearchPos = static_cast<std::uint16_t>(pos);
    }
    return false;
}

std::int32_t TravelHeading(std::int32_t heading)
{
    if (gReverse == 0)
        return heading;
    const std::int32_t turned = heading + kGeoHalfTurn;
    return turned >= kGeoFullTurn ? turned - kGeoFullTurn : turned;
}

bool Beyond(std::int32_t index, std::int32_t mark) { return gReverse != 0 ? index < mark : index > mark; }

// The local queue plays records by pointer: they must outlive the call.
constexpr std::uint8_t kCancelPathEnd[] = {kOwnSource, 2, 0x07, kWarnPathEnd, 0, 255};
constexpr std::uint8_t kCancelSharpTurn[] = {kOwnSource, 2, 0x07, kWarnSharpTurn, 0, 255};

void Rebuild(PathSegment& segment)
{
    segment.length = static_cast<std::uint16_t>(
        std::min<std::uint32_t>(GeoDistance(segment.north1, segment.east1, segment.north2, segment.east2), 65535));
    segment.heading = GeoHeading(segment.north1, segment.east1, segment.north2, segment.east2);
    if (segment.length == 0)
        segment.index = 0;
}

}  // namespace

void CurveSetRecording(bool on)
{
    gRecording = on;
    gBandInner = on ? 1 : 0;
    gBandOuter = on ? 3 : 1;
}

void CurveStateReset()
{
    gCtrlNorth = gCtrlEast = gAntNorth = gAntEast = 0;
    gVehHeading = 0;
    gVehHeadingTenths = 0;
    gSpeed = 0;
    gTrackSpacing = gSpacingCopy = 0;
    CurveSetRecording(false);
    gSteerStatus = 0;
    gOffset = 0;
    gEngageShown = false;
    gWarnRedraw = false;
    gCurveSeg = gCurveNext = gCurvePrev = gCurveProbe = gCurveOffsetSeg = PathSegment{};
    gCornerStart = gCornerEnd = gCornerNext = 0;
    gCrossTrack = gCrossTrack8 = 0;
    gDesiredHeading = 0;
    gDesiredHeadingTenths = 0;
    gHeadingError = 0;
    gCurvatureByte = 128;
    gReverse = 0;
    gTrackLost = 1;
    gCurSegIndex = gMapSegIndex = 0;
    gMapReverse = 0;
    gSegCounter = 0;
    gPassSwitched = gPassSwitchArmed = 0;
    gSwitchIndex = 0;
    gJumpedSeparator = 0;
    gSideSign = 0;
    gHeldCurvature = gHeldHeadingCorr = gHeldCrossCorr = 0;
    gSearchCycle = 0;
    gSearchPos = 0;
    gLastLostIndex = 0;
    gWarnEndOn = gWarnTurnOn = 0;
    gWarnEndIndex = gWarnTurnIndex = gWarnCheckIndex = 0;
    gWarnCheckSpeed = 0;
    gSteerEngaged = false;
    gGuidanceEvents = 0;
    gLookNorth = gLookEast = 0;
}

int CurveCandidate(PathSegment& segment, int point)
{
    if (PathReadSegment(segment) != 1)
        return 0;
    const std::int64_t north = point == 2 ? gLookNorth : gCtrlNorth;
    const std::int64_t east = point == 2 ? gLookEast : gCtrlEast;
    const std::int64_t dN = static_cast<std::int64_t>(segment.north2) - segment.north1;
    const std::int64_t dE = static_cast<std::int64_t>(segment.east2) - segment.east1;
    const std::int64_t pN = north - segment.north1;
    const std::int64_t pE = east - segment.east1;
    const std::int64_t length = segment.length;
    const std::int64_t along = (dN * pN + dE * pE) / length;
    const std::int64_t cross = (pN * dE - dN * pE) / length;
    if (along < 0 || along > length)
        return 1;
    segment.along = Clamp16(along);
    segment.cross = Clamp16(cross);
    const std::int64_t m = std::llabs(cross);
    if (m < gBandInner * static_cast<std::int64_t>(gTrackSpacing) / 2 ||
        m >= gBandOuter * static_cast<std::int64_t>(gTrackSpacing) / 2)
        return 2;
    // A pass may be followed either way.
    std::int32_t d = Wrap(gVehHeading - segment.heading);
    if (d > kQuarterTurn)
        d -= kGeoHalfTurn;
    else if (d < -kQuarterTurn)
        d += kGeoHalfTurn;
    return std::abs(d) <= kEighthTurn ? 3 : 2;
}

int CurveAcquire()
{
    if (gCurveSeg.index != 0)
        return 1;
    gCornerStart = gCornerEnd = gCornerNext = 0;
    gJumpedSeparator = 0;
    gCurveNext = PathSegment{};
    gCurvePrev = PathSegment{};
    gTrackLost = 1;
    ReleaseSteering();

    PathSegment found;
    if (!Search(found)) {
        gCurveSeg.index = 0;
        ReleaseSteering();
        const std::int32_t r = gSearchCycle;
        gSearchCycle = static_cast<std::uint8_t>(r + 1);
        if (r + 1 > 4 || Count() < 20 * (r + 2) + 10)
            gSearchCycle = 0;
        return OutputsReset();
    }
    ++gSegCounter;
    gSearchPos = 0;
    gSearchCycle = 0;
    gTrackLost = 0;
    gCurveSeg = found;
    PathReadSegment(gCurveSeg);
    gCurveSeg.span = Clamp16(gCurveSeg.length);
    gCurvePrev = gCurveSeg;
    gDesiredHeadingTenths = Tenths(gCurveSeg.heading);
    gReverse = std::abs(Wrap3600(gVehHeadingTenths - gDesiredHeadingTenths)) > 900 ? 1 : 0;
    if (!NextFromCurrent(true)) {
        gTrackLost = 1;
        return OutputsReset();
    }
    gCurvePrev.span = gCurveSeg.span;
    return 1;
}

int CurveAdvance(PathSegment& current, PathSegment& next)
{
    const bool reverse = gReverse != 0;
    const bool haveNext = next.index != 0;
    const std::int32_t length = current.length;
    int code = 0;
    if (haveNext) {
        const std::int32_t margin = gPassSwitched != 0 ? gTrackSpacing + gSpacingCopy : 50;
        const bool behind = reverse ? current.along > length + gCornerStart + margin
                                    : current.along + gCornerStart < -margin;
        const bool before = reverse ? next.along > next.length + gCornerNext : next.along + gCornerNext < 0;
        const bool passed = reverse ? current.along + gCornerEnd < 0 : current.along > length + gCornerEnd;
        code = behind ? 17 : (reverse ? 1 : 0) | (gJumpedSeparator != 0 ? 2 : 0) | (before ? 4 : 0) | (passed ? 8 : 0);
    } else {
        const bool passed = reverse ? current.along + gCornerEnd < 0 : current.along > length + gCornerEnd;
        code = passed ? 17 : (reverse ? 5 : 4);
    }
    if (code == 17)
        return 0;
    const int bits = code >> 1;
    switch (bits) {
    case 0b000:
    case 0b010:
    case 0b011: return 1;
    case 0b110:
        return std::abs(Wrap(current.heading - next.heading)) <= kQuarterTurn ? 1 : 0;
    default: break;
    }

    ++gSegCounter;
    const int dir = Direction();
    for (int moved = 0; moved < 10; ++moved) {
        gCurvePrev = current;
        const std::int32_t h0 = current.heading;
        current = next;
        gCornerStart = 0;
        if (gRecording)
            Corner(h0, current.heading, gCornerStart);
        if (!FindNext(next, current.index, dir, false)) {
            CurveOffsetSegment();
            break;
        }
        CurveOffsetSegment();
        PathProjectOnSegment(next, gCtrlNorth, gCtrlEast);
        bool stop;
        if (gRecording) {
            std::int16_t o = 0;
            Corner(current.heading, next.heading, o);
            stop = reverse ? (o + current.along >= 0 || next.along >= next.length - o)
                           : (o + current.length >= current.along + gCornerStart || o >= next.along);
        } else {
            stop = reverse ? (current.along >= 0 || next.along >= next.length)
                           : (current.length >= current.along || next.along <= 0);
        }
        if (stop)
            break;
    }

    if (next.index != 0) {
        const std::int32_t turn = Wrap(next.heading - current.heading);
        PathSegment a;
        if (gJumpedSeparator != 0 && std::abs(turn) > kEighthTurn) {
            next.index = 0;
        } else if (Readable(a, next.index + dir)) {
            if (std::abs(turn) > kQuarterTurn) {
                gCurveProbe.index = static_cast<std::uint16_t>(next.index + dir);
                CurveBridge(gCurveProbe, current, next, dir);
            } else {
                // A zig-zag of the recorded points is smoothed out.
                const std::int32_t turnA = Wrap(a.heading - next.heading);
                PathSegment b;
                if (turn != 0 && turnA != 0 && (turn > 0) != (turnA > 0) && std::abs(turnA) < kQuarterTurn &&
                    Readable(b, a.index + dir)) {
                    const std::int32_t turnB = Wrap(b.heading - a.heading);
                    if (turnB != 0 && (turnB > 0) == (turn > 0)) {
                        const std::uint16_t keep = next.index;
                        if (dir > 0) {
                            next.north2 = a.north2;
                            next.east2 = a.east2;
                        } else {
                            next.north1 = a.north1;
                            next.east1 = a.east1;
                        }
                        next.index = a.index;
                        Rebuild(next);
                        if (next.index == 0) {
                            next.index = keep;
                            PathReadSegment(next);
                        }
                        PathProjectOnSegment(next, gCtrlNorth, gCtrlEast);
                    }
                }
            }
        }
    }
    if (next.index == 0)
        next.span = 0;
    CornersAndSpans();
    return 1;
}

void CurveBridge(PathSegment& probe, PathSegment& current, PathSegment& next, int step)
{
    const std::int32_t endNorth = step > 0 ? current.north2 : current.north1;
    const std::int32_t endEast = step > 0 ? current.east2 : current.east1;
    std::int32_t index = probe.index;
    std::int32_t travelled = 0;
    bool found = false;
    while (index >= 3 && index <= Count() - 2 && travelled <= 1000) {
        if (!Readable(probe, index))
            break;
        if (std::abs(Wrap(probe.heading - current.heading)) <= kEighthTurn) {
            PathProjectOnSegment(probe, endNorth, endEast);
            if (probe.along > 0 && probe.along < probe.length && std::abs(probe.cross) < 40) {
                found = true;
                break;
            }
        }
        travelled += probe.length;
        index += step;
    }
    if (!found) {
        next.index = 0;
        return;
    }
    const auto bridgeTo = [&](const PathSegment& far) {
        PathSegment built = next;
        if (step > 0) {
            built.north2 = far.north2;
            built.east2 = far.east2;
        } else {
            built.north1 = far.north1;
            built.east1 = far.east1;
        }
        built.index = far.index;
        Rebuild(built);
        return built;
    };
    PathSegment built = bridgeTo(probe);
    if (built.index == 0 || std::abs(Wrap(built.heading - current.heading)) > kEighthTurn) {
        PathSegment after;
        if (!Readable(after, probe.index + step)) {
            next.index = 0;
            return;
        }
        built = bridgeTo(after);
    }
    next = built;
    if (next.index != 0)
        PathProjectOnSegment(next, gCtrlNorth, gCtrlEast);
}

void CurveOffsetSegment()
{
    const bool negative = gCurveSeg.cross < 0;
    gSideSign = negative ? -1 : 1;
    const std::int32_t d = gCurveSeg.heading + (negative ? 11520 : 34560);
    const std::int32_t tenths = ((d % kGeoFullTurn) * 10 + 64) / 128;
    const std::int32_t shiftNorth = GeoSinCos(tenths, 1) * gTrackSpacing / 1024;
    const std::int32_t shiftEast = GeoSinCos(tenths, 0) * gTrackSpacing / 1024;
    gCurveOffsetSeg = gCurveSeg;
    gCurveOffsetSeg.north1 += shiftNorth;
    gCurveOffsetSeg.east1 += shiftEast;
    gCurveOffsetSeg.north2 += shiftNorth;
    gCurveOffsetSeg.east2 += shiftEast;
    const std::uint16_t index = gCurveOffsetSeg.index;
    Rebuild(gCurveOffsetSeg);
    gCurveOffsetSeg.index = index;
}

int CurveOnDirectionChange()
{
    gCornerStart = gCornerEnd;
    gCurvePrev = gCurveNext;
    gCurveSeg.span = Clamp16(static_cast<std::int32_t>(gCurveSeg.length) + 2 * gCornerEnd);
    gDesiredHeadingTenths = Tenths(gCurveSeg.heading);
    gReverse = std::abs(Wrap3600(gVehHeadingTenths - gDesiredHeadingTenths)) > 900 ? 1 : 0;
    if (!NextFromCurrent(false))
        return 0;
    return 1;
}

void CurveLoseTrack()
{
    gGuidanceEvents |= kTrackLostEvent;
    gWarnCheckIndex = 0;
    gWarnCheckSpeed = 0;
    gSegCounter = 0;
    gPassSwitched = gPassSwitchArmed = 0;
    gLastLostIndex = gCurveSeg.index;
    gCurveSeg.index = 0;
    gCurvePrev.index = 0;
    gTrackLost = 1;
    if (gWarnEndOn != 0)
        CurveClearWarning(0);
    if (gWarnTurnOn != 0)
        CurveClearWarning(1);
}

void CurveReset()
{
    gTrackLost = 1;
    GuidanceSpacingRecompute();
    ReleaseSteering();
    gDesiredHeadingTenths = 0;
    gCrossTrack = 0;
    gCrossTrack8 = 0;
    gCurSegIndex = 0;
    gSteerEngaged = false;
}

int CurveGuidanceStep()
{
    if (CurveAcquire() == 0) {
        gHeldCrossCorr = 0;
        gReverse = std::abs(Wrap(gVehHeading - gDesiredHeading)) > kQuarterTurn ? 1 : 0;
        gHeldCurvature = gHeldHeadingCorr = 0;
        return 0;
    }
    PathProjectOnSegment(gCurveSeg, gCtrlNorth, gCtrlEast);
    if (gRecording) {
        const std::int8_t sign = gCurveSeg.cross < 0 ? -1 : 1;
        if (sign != gSideSign)
            CurveOffsetSegment();
        PathProjectOnSegment(gCurveOffsetSeg, gCtrlNorth, gCtrlEast);
    }
    if (gCurveNext.index != 0)
        PathProjectOnSegment(gCurveNext, gCtrlNorth, gCtrlEast);

    GuidanceSpacingRecompute();
    if (CurveAdvance(gCurveSeg, gCurveNext) == 0)
        CurveLoseTrack();
    else if (gRecording)
        CurvePassSwitch();

    const std::int32_t spacing = gTrackSpacing;
    const std::int32_t m = std::abs(gCurveSeg.cross);
    if (gCurveSeg.index != 0) {
        const bool both = gPassSwitched != 0 && gPassSwitchArmed != 0;
        const std::int32_t limit = both ? gSpacingCopy + spacing * (gBandInner + 1) : gBandOuter * spacing / 2;
        if ((gPassSwitched != 0 && gCurveNext.index == 0) || m > limit)
            CurveLoseTrack();
    }
    gCurSegIndex = gCurveSeg.index;
    if (gCurSegIndex == 0) {
        CurveReset();
        gHeldCurvature = gHeldHeadingCorr = gHeldCrossCorr = 0;
        return 0;
    }

    std::int32_t offset = gCurveSeg.cross;
    std::int32_t heading = gCurveSeg.heading;
    if (gRecording) {
        PathProjectOnSegment(gCurveOffsetSeg, gCtrlNorth, gCtrlEast);
        offset = gCurveOffsetSeg.cross;
        heading = gCurveOffsetSeg.heading;
    }
    if (gCurvePrev.span < kMinSpan || gCurveSeg.span < kMinSpan || gCurveNext.span < kMinSpan) {
        // Dense points: their headings are too coarse for a curve.
    } else {
        CurveShape(gHeldCurvature, gHeldHeadingCorr, gHeldCrossCorr);
    }
    const std::int32_t curvature = gHeldCurvature;
    gCurvatureByte = static_cast<std::uint8_t>(curvature > 121 ? 250 : curvature < -128 ? 0 : curvature + 128);
    std::int32_t desired = heading + gHeldHeadingCorr;
    if (desired < 0)
        desired += kGeoFullTurn;
    else if (desired >= kGeoFullTurn)
        desired -= kGeoFullTurn;
    gDesiredHeading = desired;
    const std::int32_t cross = gReverse != 0 ? offset - gHeldCrossCorr : offset + gHeldCrossCorr;

    gDesiredHeadingTenths = Tenths(desired);
    gCrossTrack = cross;
    gCrossTrack8 = cross * 8;
    gHeadingError = static_cast<std::int16_t>(Wrap3600(gVehHeadingTenths - gDesiredHeadingTenths));

    if (gPassSwitched != 0) {
        if (gPassSwitchArmed != 0 &&
            !(spacing * gBandOuter / 2 < m && m < gSpacingCopy + spacing * (gBandInner + 1)))
            gPassSwitchArmed = 0;
    } else {
        gReverse = std::abs(gHeadingError) > 900 ? 1 : 0;
    }

    gMapSegIndex = gCurSegIndex;
    gMapReverse = gReverse;
    if (gCurSegIndex != gWarnCheckIndex || std::abs(gSpeed - gWarnCheckSpeed) >= 19) {
        CurveApproachWarnings();
        gWarnCheckIndex = gCurSegIndex;
        gWarnCheckSpeed = gSpeed;
    }
    return 1;
}

void CurveShape(std::int16_t& curvature, std::int16_t& headingCorr, std::int16_t& crossCorr)
{
    curvature = headingCorr = crossCorr = 0;
    if (gCurvePrev.index == 0 || gCurveSeg.index == 0 || gCurveNext.index == 0)
        return;
    const std::int64_t span = gCurveSeg.span;
    if (span <= 0)
        return;
    const std::int64_t s = gReverse != 0 ? gCurveSeg.length - gCurveSeg.along : gCurveSeg.along;
    const std::int64_t t = std::clamp<std::int64_t>(s + gCornerStart, 0, span);
    const std::int32_t hp = TravelHeading(gCurvePrev.heading);
    const std::int32_t hc = TravelHeading(gCurveSeg.heading);
    const std::int32_t hn = TravelHeading(gCurveNext.heading);

    std::int32_t into = 0, out = 0;
    GeoHeadingChange(hp, hc, &into);
    GeoHeadingChange(hc, hn, &out);
    const std::int64_t k1 =
        static_cast<std::int64_t>(static_cast<double>(into) * 1260.0 / static_cast<double>(span + gCurvePrev.span));
    const std::int64_t k2 =
        static_cast<std::int64_t>(static_cast<double>(out) * 1260.0 / static_cast<double>(gCurveNext.span + span));
    const std::int64_t k = k1 + Nearest(t * (k2 - k1), span);
    curvature = static_cast<std::int16_t>(std::clamp<std::int64_t>(-Nearest(k, 256), -40, 40));

    std::int32_t back = 0;
    GeoHeadingChange(hc, hp, &back);
    const std::int64_t a = back / 2;
    const std::int64_t b = out / 2;
    // The cubic's coefficients 3 (a + b) / span² and (-2b - 4a) / span stay
    // unrounded inside the products: rounded on their own (to 1/10000 and
    // 1/100) they move the end vertex's heading by up to 40 units on
    // ordinary 600-inch segments, off the bisector the curve must meet.
    const std::int64_t span2 = span * span;
    const std::int64_t heading = a + Nearest(3 * (a + b) * t * t, span2) + Nearest((-2 * b - 4 * a) * t, span);
    headingCorr = static_cast<std::int16_t>(std::clamp<std::int64_t>(heading, -3840, 3840));
    const std::int64_t p = a + Nearest((a + b) * t * t, span2) + Nearest((-b - 2 * a) * t, span);
    const std::int64_t pt = p * t;
    const std::int64_t cross = (pt + (pt < 0 ? -3667 : 3667)) * 599679099 / (std::int64_t{1} << 42);
    crossCorr = static_cast<std::int16_t>(std::clamp<std::int64_t>(cross, -10, 10));
}

void CurvePassSwitch()
{
    if (gCurveSeg.index == 0 || gCurveNext.index == 0) {
        gPassSwitched = gPassSwitchArmed = 0;
        return;
    }
    const int dir = Direction();
    const std::int32_t spacing = gTrackSpacing;
    std::int32_t d = Tenths(gCurveSeg.heading);
    if (gReverse != 0)
        d = d < 1800 ? d + 1800 : d - 1800;
    const std::int32_t reach = gSpacingCopy + spacing;
    gLookNorth = gAntNorth + GeoSinCos(d, 1) * reach / 1024;
    gLookEast = gAntEast + GeoSinCos(d, 0) * reach / 1024;

    std::int32_t remaining = gSpacingCopy + 2 * spacing;
    const std::int32_t most = remaining / 60 + 1;
    const std::int32_t ahead = gReverse != 0 ? gCurveSeg.along : gCurveSeg.length - gCurveSeg.along;
    remaining -= std::max(ahead, 0);
    bool found = false;
    std::int32_t index = gCurveSeg.index;
    for (std::int32_t k = 0; k < most && remaining >= 0; ++k) {
        index += dir;
        if (index < 1 || index > Count() - 2)
            break;
        gCurveProbe.index = static_cast<std::uint16_t>(index);
        const int r = CurveCandidate(gCurveProbe, 2);
        if (r == 0)
            break;
        if (r >= 2) {
            found = true;
            break;
        }
        if (remaining < gCurveProbe.length)
            break;
        remaining -= gCurveProbe.length;
    }
    if (!found)
        return;

    const bool across = (gCurveProbe.cross < 0) != (gCurveSeg.cross < 0);
    if (gPassSwitched != 0 && !across) {
        if (std::abs(gHeadingError) < 300 && Beyond(gCurveSeg.index, gSwitchIndex))
            gPassSwitched = 0;
        return;
    }
    if (!across || std::abs(Wrap(gCurveProbe.heading - gCurveSeg.heading)) > kQuarterTurn)
        return;
    if (gPassSwitched != 0)
        return;
    const bool offsetOk = std::abs(gOffset) <= 2 * spacing / 5;
    const bool headingOk = std::abs(Wrap(TravelHeading(gCurveProbe.heading) - gVehHeading)) <= kEighthTurn;
    if (!offsetOk || !headingOk) {
        gPassSwitched = gPassSwitchArmed = 0;
        return;
    }
    const std::int32_t oldHeading = gCurveSeg.heading;
    gPassSwitched = gPassSwitchArmed = 1;
    gCurveSeg = gCurveProbe;
    PathReadSegment(gCurveSeg);
    PathProjectOnSegment(gCurveSeg, gCtrlNorth, gCtrlEast);
    gCurvePrev = gCurveSeg;
    CurveOffsetSegment();
    gSwitchIndex = gCurveSeg.index;
    gCornerStart = gCornerEnd = gCornerNext = 0;
    if (FindNext(gCurveNext, gCurveSeg.index, dir, false))
        PathProjectOnSegment(gCurveNext, gCtrlNorth, gCtrlEast);
    CornersAndSpans();
    gCurvePrev.span = gCurveSeg.span;
    if (gWarnTurnOn == 0 && gJumpedSeparator == 0 && std::abs(Wrap(oldHeading - gCurveProbe.heading)) > 3840 &&
        Fw().mode >= 3 && (gSteerStatus & 0x02) != 0 && std::abs(gCurveSeg.cross) < gSpacingCopy + 2 * spacing) {
        gWarnTurnOn = 1;
        gWarnTurnIndex = gCurveProbe.index;
        WarnPush(kWarnSharpTurn);
    }
}

void CurveApproachWarnings()
{
    const bool endWas = gWarnEndOn != 0;
    const bool turnWas = gWarnTurnOn != 0;
    const std::int32_t current = gCurveSeg.index;
    if (gWarnEndOn != 0 && Beyond(current, gWarnEndIndex))
        gWarnEndOn = 0;
    if (gWarnTurnOn != 0 && Beyond(current, gWarnTurnIndex))
        gWarnTurnOn = 0;
    if (gSpeed > 0 && (gWarnEndOn == 0 || gWarnTurnOn == 0)) {
        const int dir = Direction();
        const bool turnsWatched = Fw().mode > 2 && (gSteerStatus & 0x02) != 0;
        const std::int64_t reach = 5 * static_cast<std::int64_t>(gSpeed);
        std::int64_t travelled = 0;
        std::int32_t index = current;
        for (std::int32_t k = 0; k < static_cast<std::int32_t>(kPathRecords) && travelled < reach; ++k) {
            index += dir;
            PathSegment probe;
            if (!Readable(probe, index)) {
                if (gWarnEndOn == 0) {
                    gWarnEndOn = 1;
                    gWarnEndIndex = static_cast<std::uint16_t>(std::max(index, 0));
                    if (!endWas)
                        WarnPush(kWarnPathEnd);
                }
                break;
            }
            const std::int32_t turn = std::abs(Wrap(probe.heading - gCurveSeg.heading));
            if (turnsWatched && gWarnTurnOn == 0 && turn > 3840 && turn < kQuarterTurn) {
                gWarnTurnOn = 1;
                gWarnTurnIndex = probe.index;
                if (!turnWas)
                    WarnPush(kWarnSharpTurn);
            }
            travelled += probe.length;
        }
    }
    if (endWas && gWarnEndOn == 0)
        CurveClearWarning(0);
    if (turnWas && gWarnTurnOn == 0)
        CurveClearWarning(1);
}

void CurveClearWarning(int which)
{
    if (which == 0) {
        CmdPostLocal(kCancelPathEnd);
        gWarnEndOn = 0;
    } else {
        CmdPostLocal(kCancelSharpTurn);
        gWarnTurnOn = 0;
    }
    if (gWarnRedraw)
        RunQueuePost(23);
}
