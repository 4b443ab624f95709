#include "KXD4/FwRowEnd.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "KXD4/Eeprom.hpp"
#include "KXD4/FwGeo.hpp"
#include "KXD4/FwGps.hpp"
#include "KXD4/FwGuidance.hpp"
#include "KXD4/FwLightbar.hpp"
#include "KXD4/FwMain.hpp"
#include "KXD4/FwSpeed.hpp"
#include "KXD4/IO_NRV.hpp"

namespace {

constexpr std::size_t kEeAlertSetting = 496;
constexpr std::size_t kEeShiftUse = 472;
// The shift use that waits for a re-centre without a time limit.
constexpr std::uint8_t kShiftNoLimit = 5;
// Positions a re-centre may wait for the cycle that makes it.
constexpr std::uint16_t kShiftWait = 25;

constexpr std::int32_t kMovingSpeed = 9;      // inches per second
constexpr std::int32_t kOnRowOffset = 38;     // inches
constexpr std::uint8_t kArmPositions = 50;
constexpr std::uint8_t kRunInPositions = 25;
constexpr std::int32_t kTurnHeading = 5760;   // 45 degrees
constexpr std::int32_t kStraightHeading = 640;  // 5 degrees
constexpr std::int32_t kNearTracks = 8;
// How far the third row end may lie off the line of the two nearer ones
// before the field edge is taken as bent.
constexpr std::int32_t kBentEdge = 393;
constexpr std::int32_t kAlertSeconds = 10;
constexpr std::uint8_t kFirstCountdown = 50;
constexpr std::uint8_t kSecondCountdown = 25;

RowEndState g_rowEnd;
GuidanceShiftState g_shift;
std::int32_t g_antennaForeAft = 0;

bool Circle() { return (Fw().machineType >> 4) == 0x9; }

std::int32_t Wrap(std::int32_t value, std::int32_t half)
{
    const std::int32_t full = 2 * half;
    while (value > half)
        value -= full;
    while (value <= -half)
        value += full;
    return value;
}

// The heading the machine travels on the circle's tangent.
std::int32_t CircleTravelHeading()
{
    const GuidanceState& g = Guidance();
    std::int32_t h = g.gDesiredHeading + (g.gReverse ? kGeoHalfTurn : 0);
    return ((h % kGeoFullTurn) + kGeoFullTurn) % kGeoFullTurn;
}

std::int64_t RoundDiv(std::int64_t num, std::int64_t den)
{
    if (den < 0) {
        num = -num;
        den = -den;
    }
    return num >= 0 ? (num + den / 2) / den : -((-num + den / 2) / den);
}

// Remaining distance to the row end, positive while it lies ahead.
std::int32_t RemainingDistance()
{
    const GuidanceState& g = Guidance();
    const RowEndState& r = g_rowEnd;
    if (!Circle())
        return g.gReverse ? g.alongDistance - r.rowEndRef : r.rowEndRef - g.alongDistance;
    // The tangent's heading falls while the machine goes round against the
    // clock (along the tangent) and rises the other way.
    const std::int32_t now = CircleTravelHeading();
    const std::int32_t angle = Wrap(g.gReverse ? r.rowEndRef - now : now - r.rowEndRef, kGeoHalfTurn);
    const double radius = std::abs(static_cast<double>(g.trackNumberSigned)) * g.widthInches;
    return static_cast<std::int32_t>(std::lround(angle * radius * 2.0 * M_PI / kGeoFullTurn));
}

// Setting 1 sounds the first pattern of a pair, setting 2 the second.
void Alert(std::uint8_t one, std::uint8_t two)
{
    SndPlay(eeImage[kEeAlertSetting] == 2 ? two : one, 0);
}

void TrackChanged()
{
    RowEndState& r = g_rowEnd;
    if (r.rowEndArmed != 0) {
        RowEndRecord(2, r.lastTrack);
        r.rowEndArmed = 0;
    }
    r.armCount = 0;
    r.rowEndState = 0;
    r.approachCount = 0;
    r.refValid = false;
    r.rowEndWarned1 = false;
    r.rowEndWarned2 = false;
    GuidanceResetEngagement(false, 3);
    Lightbar().gShownTrackNo = 1000;
}

void ShiftEnd(bool done, std::int32_t shift)
{
    LightbarInputs& in = Lightbar().in;
    const std::uint8_t state = g_shift.state;
    g_shift.counter = 0;
    if (!done) {
        SndPlay(4, 0);
        g_shift.state = 0;
        in.shiftState = 0;
        return;
    }
    SndPlay(3, 0);
    if (state == 5) {
        g_shift.state = 6;
        g_shift.measured = 0;
        in.shiftState = 1;
    } else {
        g_shift.state = 1;
        g_shift.measured = shift;
        in.shiftState = 2;
    }
    in.measuredShift = g_shift.measured;
}

} // namespace

RowEndState& RowEnd() { return g_rowEnd; }

void RowEndReset()
{
    g_rowEnd = RowEndState{};
    g_shift = GuidanceShiftState{};
    g_antennaForeAft = 0;
}

void RowEndRecord(std::uint8_t mode, std::int32_t track)
{
    const GuidanceState& g = Guidance();
    RowEndState& r = g_rowEnd;
    std::int32_t position = 0;
    RowEndEntry* entry = &r.entries[0];
    if (Circle()) {
        position = CircleTravelHeading();
    } else {
        entry = nullptr;
        for (RowEndEntry& e : r.entries)
            if (e.position != 0 && e.track == track) {
                entry = &e;
                break;
            }
        for (RowEndEntry& e : r.entries)
            if (entry == nullptr && e.position == 0)
                entry = &e;
        if (entry == nullptr) {
            entry = &r.entries[0];
            for (RowEndEntry& e : r.entries)
                if (std::abs(e.track - track) > std::abs(entry->track - track))
                    entry = &e;
        }
        position = g.alongDistance;
        if (mode != 1) {
            // The implement's end lies ahead of where the turn is noticed.
            const std::int32_t ahead = static_cast<std::int32_t>(g.widthInches * 6 / 16);
            position += g.gReverse ? -ahead : ahead;
        }
    }
    entry->position = position == 0 ? 1 : position;
    entry->track = track;
    r.shownTrack = track;
}

bool RowEndPredict(std::int32_t track, std::int32_t& position)
{
    const RowEndState& r = g_rowEnd;
    if (Circle()) {
        const RowEndEntry& e = r.entries[0];
        if (e.position == 0 || std::abs(e.track - track) > kNearTracks)
            return false;
        position = e.position;
        return true;
    }
    // Passes in turn up and down the field leave the ends of both headlands
    // in the memory; only those ahead belong to the row end being approached.
    const GuidanceState& g = Guidance();
    const auto ahead = [&g](const RowEndEntry& e) {
        return g.gReverse ? e.position < g.alongDistance : e.position > g.alongDistance;
    };
    std::array<const RowEndEntry*, 15> near{};
    std::size_t count = 0;
    for (const RowEndEntry& e : r.entries)
        if (e.position != 0 && std::abs(e.track - track) <= kNearTracks && ahead(e))
            near[count++] = &e;
    if (count == 0)
        return false;
    std::stable_sort(near.begin(), near.begin() + static_cast<std::ptrdiff_t>(count),
                     [track](const RowEndEntry* a, const RowEndEntry* b) {
                         return std::abs(a->track - track) < std::abs(b->track - track);
                     });
    const std::int64_t t = track;
    const std::int64_t t1 = near[0]->track;
    const std::int64_t p1 = near[0]->position;
    if (count == 1) {
        position = static_cast<std::int32_t>(p1);
        return true;
    }
    const std::int64_t t2 = near[1]->track;
    const std::int64_t p2 = near[1]->position;
    const auto linearAt = [&](std::int64_t at) { return p1 + RoundDiv((p2 - p1) * (at - t1), t2 - t1); };
    if (count >= 3) {
        const std::int64_t t3 = near[2]->track;
        const std::int64_t p3 = near[2]->position;
        if (std::llabs(p3 - linearAt(t3)) > kBentEdge) {
            // A bent edge: the parabola through the three row ends.
            const double a = static_cast<double>(t);
            const double x1 = static_cast<double>(t1), x2 = static_cast<double>(t2), x3 = static_cast<double>(t3);
            const double v = static_cast<double>(p1) * (a - x2) * (a - x3) / ((x1 - x2) * (x1 - x3)) +
                             static_cast<double>(p2) * (a - x1) * (a - x3) / ((x2 - x1) * (x2 - x3)) +
                             static_cast<double>(p3) * (a - x1) * (a - x2) / ((x3 - x1) * (x3 - x2));
            position = static_cast<std::int32_t>(std::lround(v));
            return true;
        }
    }
    position = static_cast<std::int32_t>(linearAt(t));
    return true;
}

void RowEndWatch()
{
    const GuidanceState& g = Guidance();
    RowEndState& r = g_rowEnd;
    const std::int32_t track = g.trackNumberSigned;
    if (r.rowEndCountdown != 0)
        --r.rowEndCountdown;
    if (r.trackKnown && track != r.lastTrack)
        TrackChanged();
    r.trackKnown = true;
    r.lastTrack = track;

    const bool moving = g.gSpeed > kMovingSpeed;
    if (r.rowEndArmed != 0 && std::abs(g.headingError) > kTurnHeading) {
        RowEndRecord(0, track);
        GuidanceResetEngagement(false, 1);
        r.rowEndArmed = 0;
        r.armCount = 0;
    } else if (r.rowEndArmed == 0) {
        if (moving && std::abs(g.gOffset) <= kOnRowOffset) {
            if (++r.armCount > kArmPositions)
                r.rowEndArmed = 1;
        } else {
            r.armCount = 0;
        }
    }

    if (r.rowEndState == 0) {
        if (moving && std::abs(g.headingError) <= kStraightHeading)
            ++r.approachCount;
        else
            r.approachCount = 0;
        if (r.approachCount > kRunInPositions)
            r.rowEndState = 1;
        else
            return;
    }
    if (r.rowEndState == 1) {
        r.refValid = RowEndPredict(track, r.rowEndRef);
        if (!r.refValid)
            GuidanceResetEngagement(false, 2);
        r.rowEndWarned1 = false;
        r.rowEndWarned2 = false;
        r.rowEndState = 2;
    }
    if (!r.refValid)
        return;
    r.rowEndDistance = RemainingDistance();
    if (!r.rowEndWarned1) {
        if (r.rowEndDistance < 1) {
            r.rowEndWarned1 = true;
            r.rowEndWarned2 = true;
        } else if (g.gSpeed > 0 && r.rowEndDistance / g.gSpeed < kAlertSeconds) {
            Alert(11, 13);
            r.rowEndWarned1 = true;
            r.rowEndCountdown = kFirstCountdown;
        }
    } else if (!r.rowEndWarned2 && r.rowEndDistance < 1) {
        Alert(12, 14);
        r.rowEndWarned2 = true;
        r.rowEndCountdown = kSecondCountdown;
    }
}

GuidanceShiftState& GuidanceShift() { return g_shift; }

void GuidanceShiftRequest()
{
    Guidance().recentreRequest = true;
    if (eeImage[kEeShiftUse] == 0)
        return;
    switch (g_shift.state) {
    case 5:
    case 7:
        return;
    case 6:
        g_shift.state = 7;
        break;
    default:
        g_shift.state = 5;
        break;
    }
    g_shift.counter = 0;
}

void GuidanceShiftCount()
{
    if (eeImage[kEeShiftUse] != kShiftNoLimit && g_shift.counter < 0xFFFF)
        ++g_shift.counter;
}

void GuidanceShiftStep()
{
    if ((g_shift.state == 5 || g_shift.state == 7) && g_shift.counter >= kShiftWait) {
        Guidance().recentreRequest = false;
        ShiftEnd(false, 0);
    }
}

void GuidanceShiftClear()
{
    g_shift.state = 0;
    g_shift.counter = 0;
    Lightbar().in.shiftState = 0;
}

void GuidanceRecentre(bool usableFix)
{
    GuidanceState& g = Guidance();
    g.recentreRequest = false;
    const std::int32_t shift = -g.gOffset;
    if (usableFix && shift != 0) {
        GuidanceShiftLine(static_cast<float>(shift), false);
        g.steerHoldOff = 5;
        Spd().recentreApplied = true;
    }
    if (g_shift.state == 5 || g_shift.state == 7)
        ShiftEnd(usableFix, shift);
}

std::int32_t& AntennaForeAft() { return g_antennaForeAft; }

GuidedPoint AntennaCorrected()
{
    const GpsState& gps = Gps();
    GuidedPoint p{gps.north, gps.east, gps.north8, gps.east8};
    if (g_antennaForeAft == 0)
        return p;
    const std::int32_t tenths = static_cast<std::int32_t>(std::lround(gps.smoothedHeading * 10.0F));
    const std::int64_t s = GeoSinCos(tenths, 0);
    const std::int64_t c = GeoSinCos(tenths, 1);
    const std::int64_t off = g_antennaForeAft;
    // Rounded to the nearest unit, halves up, as the fixed-point shift does.
    const auto scaled = [](std::int64_t v) { return static_cast<std::int32_t>((v + 512) >> 10); };
    p.north += scaled(c * off);
    p.east += scaled(s * off);
    p.north8 += scaled(c * off * 8);
    p.east8 += scaled(s * off * 8);
    return p;
}
