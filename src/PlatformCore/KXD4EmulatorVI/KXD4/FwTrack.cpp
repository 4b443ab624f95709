#include "KXD4/FwTrack.hpp"

#include <cmath>
#include <cstring>

#include "KXD4/Eeprom.hpp"
#include "KXD4/FwGeo.hpp"
#include "KXD4/FwGps.hpp"
#include "KXD4/FwGuidance.hpp"
#include "KXD4/FwGuidancePage.hpp"
#include "KXD4/FwMain.hpp"
#include "KXD4/FwNumbers.hpp"
#include "KXD4/FwRunQueue.hpp"
#include "KXD4/FwSetupEntry.hpp"
#include "KXD4/FwSteps.hpp"
#include "KXD4/IO_NRV.hpp"

namespace {

constexpr std::size_t kEeFirstSlot = 72;
constexpr std::uint8_t kCircleIndex = 4;

constexpr EntryField kTrackNumberField{145, 171, 50, 20};
constexpr EntryField kHeadingField{100, 45, 95, 20};
constexpr EntryField kCentreFields[2] = {{90, 129, 105, 20}, {90, 87, 105, 20}};
constexpr double kCentreLimits[2] = {90.0, 180.0};
constexpr std::uint16_t kCentreErrors[2] = {kTextLatitudeRange, kTextLongitudeRange};
constexpr std::uint8_t kCentreStartKeys[2] = {kKeyD, kKeyE};

constexpr std::uint8_t kStateHeading = 5;
constexpr std::uint8_t kStateTrackNumber = 17;
constexpr std::uint8_t kStateCentre = 18;
constexpr std::uint8_t kStatePage = 2;

TrackState g_track;

bool HaveFix()
{
    return Gps().fix.quality >= '2';
}

bool Shared()
{
    return g_track.sharingLevel > kShareLevel;
}

std::uint32_t WidthSetting()
{
    return EeGet32(EE_IMPLEMENT_WIDTH);
}

void TrackNumberStart()
{
    EntryStart(kTrackNumberField, 3, 0, kStateTrackNumber);
}

void CentreStart(std::uint8_t field)
{
    g_track.centreField = field;
    EntryStart(kCentreFields[field], 3, 8, kStateCentre);
}

// The shift brought into [-W/2, W/2].
float ShiftInRange(float shift, float width)
{
    if (width <= 0.0F)
        return shift;
    while (shift > width / 2)
        shift -= width;
    while (shift < -width / 2)
        shift += width;
    return shift;
}

}  // namespace

TrackState& Track()
{
    return g_track;
}

void TrackReset()
{
    g_track = TrackState{};
}

ReferenceRecord ReferenceRead(std::size_t offset)
{
    ReferenceRecord record;
    std::memcpy(&record.latitude, eeImage.data() + offset, 8);
    std::memcpy(&record.longitude, eeImage.data() + offset + 8, 8);
    std::memcpy(&record.a, eeImage.data() + offset + 16, 4);
    std::memcpy(&record.b, eeImage.data() + offset + 20, 4);
    return record;
}

void ReferenceWrite(std::size_t offset, const ReferenceRecord& record)
{
    std::memcpy(eeImage.data() + offset, &record.latitude, 8);
    std::memcpy(eeImage.data() + offset + 8, &record.longitude, 8);
    std::memcpy(eeImage.data() + offset + 16, &record.a, 4);
    std::memcpy(eeImage.data() + offset + 20, &record.b, 4);
}

bool TrackCircleMode()
{
    return (eeImage[kEeGuidanceMode] >> 5) == kCircleIndex;
}

std::size_t ReferenceOffset()
{
    if (TrackCircleMode())
        return kEeCircleRecord;
    std::uint8_t slot = eeImage[kEeTrackSlot];
    if (slot < 1 || slot > 5)
        slot = 1;
    return kEeFirstSlot + 24u * slot;
}

bool ReferenceShared()
{
    const std::uint8_t track = eeImage[kEeTrackNumber];
    return Shared() && (TrackCircleMode() || track == 0 || track > 5);
}

ReferenceRecord CurrentReference()
{
    return ReferenceShared() ? g_track.sharedReference : ReferenceRead(ReferenceOffset());
}

void CurrentReferenceSet(const ReferenceRecord& record)
{
    if (ReferenceShared())
        g_track.sharedReference = record;
    else
        ReferenceWrite(ReferenceOffset(), record);
}

void StraightKey(std::uint8_t key)
{
    if (key == kKeyC) {
        if (Shared()) {
            TrackNumberStart();
            return;
        }
        std::uint8_t slot = static_cast<std::uint8_t>(eeImage[kEeTrackSlot] + 1);
        if (slot > 5)
            slot = 1;
        eeImage[kEeTrackSlot] = slot;
        EeMarkDirty(kEeTrackSlot, 1);
        Guidance().trackSlot = slot;
        g_track.defineState = 0;
        GuidanceReference();
        ModeRows(true);
        if (CurrentReference().a != 0.0F || CurrentReference().b != 0.0F)
            DrawLineInfo();
        if (eeImage[kEeTrackNumber] < 6) {
            eeImage[kEeTrackNumber] = slot;
            EeMarkDirty(kEeTrackNumber, 1);
        }
        GuidanceStateReset();
        return;
    }
    if (key == kKeyF && g_track.defineState == 0) {
        if (!HaveFix()) {
            EntryError(kTextNoFix);
            return;
        }
        SndPlay(4, 0);
        g_track.aLatitude = Gps().fix.latitude;
        g_track.aLongitude = Gps().fix.longitude;
        g_track.defineState = 1;
        g_track.lineBeingDefined = true;
        ModeRows(true);
        return;
    }
    if (key == kKeyF && g_track.defineState == 1) {
        EntryStart(kHeadingField, 3, 4, kStateHeading);
        return;
    }
    if (key == kKeyD && g_track.defineState == 1) {
        ModeApply();
        GeoSetLatitudeScales(g_track.aLatitude);
        const float north = static_cast<float>((Gps().fix.latitude - g_track.aLatitude) * gInchesPerDegLat);
        const float east = static_cast<float>((Gps().fix.longitude - g_track.aLongitude) * gInchesPerDegLon);
        if (!(std::fabs(north) > 120.0F || std::fabs(east) > 120.0F)) {
            EntryError(kTextPointsTooClose);
            return;
        }
        SndPlay(4, 0);
        CurrentReferenceSet({g_track.aLatitude, g_track.aLongitude, north, east});
        GuidanceReference();
        ApplyOffsets();
        ReferenceSave();
        g_track.defineState = 0;
        g_track.lineBeingDefined = false;
        ModeRows(true);
        DrawLineInfo();
    }
}

void HeadingKey()
{
    const std::uint8_t key = Fw().keyIndex;
    if (key == kKeyE || EntryTyping(kHeadingField, 135, 55, {}))
        return;
    const float heading = static_cast<float>(TextToNum(EntryText(), 4)) * 0.0001F;
    if (heading > 360.0F) {
        EntryError(kTextHeadingRange);
        return;
    }
    g_track.typedHeading = heading;
    const double radians = static_cast<double>(heading) * M_PI / 180.0;
    CurrentReferenceSet({g_track.aLatitude, g_track.aLongitude, static_cast<float>(std::cos(radians) * 1000000.0),
                         static_cast<float>(std::sin(radians) * 1000000.0)});
    GuidanceReference();
    ApplyOffsets();
    ReferenceSave();
    g_track.defineState = 0;
    g_track.lineBeingDefined = false;
    EntryAccepted(kHeadingField);
    if (!EntryFinish(kStatePage, kKeyF)) {
        ModeRows(true);
        DrawLineInfo();
    }
}

void TrackNumberKey()
{
    if (EntryTyping(kTrackNumberField, 160, 181, {}))
        return;
    const std::uint32_t number = TextToNum(EntryText(), 1);
    if (number < 1 || number > 250) {
        EntryError(kTextTrackRange);
        return;
    }
    const auto track = static_cast<std::uint8_t>(number);
    EntryAccepted(kTrackNumberField);
    if (track != eeImage[kEeTrackNumber]) {
        GuidanceStateReset();
        eeImage[kEeTrackNumber] = track;
        EeMarkDirty(kEeTrackNumber, 1);
        DefinitionAbort();
    }
    const bool shown = !EntryFinish(kStatePage, kKeyC);
    if (!TrackCircleMode() && track <= 5) {
        eeImage[kEeTrackSlot] = track;
        EeMarkDirty(kEeTrackSlot, 1);
        Guidance().trackSlot = track;
        GuidanceReference();
        if (shown) {
            ModeRows(true);
            DrawLineInfo();
        }
    } else {
        // The other display keeps tracks above 5; nothing is stored here.
        g_track.requestedTrack = track;
        ShareTrackRequest(track, TrackCircleMode());
    }
}

void CircleKey(std::uint8_t key)
{
    if (key == kKeyC) {
        if (Shared())
            TrackNumberStart();
        return;
    }
    if (key == kKeyE && g_track.defineState == 0) {
        if (!HaveFix()) {
            EntryError(kTextNoFix);
            return;
        }
        SndPlay(4, 0);
        g_track.defineState = 1;
        g_track.definePending = 1;
        g_track.circleBeingDefined = true;
        g_track.circleLost = false;
        g_track.fitState = 0;
        ModeRows(true);
        return;
    }
    if (key == kKeyE && g_track.defineState == 2) {
        CentreStart(1);
        return;
    }
    if (key == kKeyD && g_track.defineState == 2) {
        CentreStart(0);
        return;
    }
    if (key == kKeyF && g_track.defineState == 0) {
        SndPlay(4, 0);
        g_track.defineState = 2;
        g_track.definePending = 2;
        CurrentReferenceSet({});
        ModeRows(true);
        GuidanceStateReset();
        g_track.circleBeingDefined = false;
        return;
    }
    if (key == kKeyF && g_track.defineState == 1 && g_track.fitTurned) {
        if (CircleFitStep(true) == 1) {
            SndPlay(4, 0);
            ApplyOffsets();
            CircleComplete();
        }
        GuidanceStateReset();
    }
}

void CentreKey()
{
    const std::uint8_t field = g_track.centreField > 1 ? 1 : g_track.centreField;
    const std::uint8_t key = Fw().keyIndex;
    if (key == kKeyF) {
        g_track.centreNegative = !g_track.centreNegative;
        return;
    }
    if (EntryTyping(kCentreFields[field], kCentreFields[field].x + 45, kCentreFields[field].y + 2, {}))
        return;
    double whole = 0.0;
    double fraction = 0.0;
    double divisor = 1.0;
    int wholeCount = 0;
    int fractionCount = 0;
    bool afterMark = false;
    for (const std::uint8_t* c = EntryText(); *c != 0; ++c) {
        if (*c == kCodePoint) {
            afterMark = true;
        } else if (*c >= '0' && *c <= '9') {
            if (!afterMark && wholeCount < 12) {
                whole = whole * 10.0 + (*c - '0');
                ++wholeCount;
            } else if (afterMark && fractionCount < 12) {
                fraction = fraction * 10.0 + (*c - '0');
                divisor *= 10.0;
                ++fractionCount;
            }
        }
    }
    const double value = whole + fraction / divisor;
    if (value == 0.0 || value > kCentreLimits[field]) {
        EntryError(kCentreErrors[field]);
        return;
    }
    EntryAccepted(kCentreFields[field]);
    ReferenceRecord circle = CurrentReference();
    (field == 0 ? circle.latitude : circle.longitude) = g_track.centreNegative ? -value : value;
    CurrentReferenceSet(circle);
    g_track.centreNegative = false;
    EntryFinish(kStatePage, kCentreStartKeys[field]);
    if (circle.latitude != 0.0 && circle.longitude != 0.0)
        CircleComplete();
}

int CircleFitStep(bool finish)
{
    TrackState& t = g_track;
    if (finish)
        t.fitState = 3;
    const GpsState& gps = Gps();
    switch (t.fitState) {
    case 0:
        t.originLatitude = 0.0;
        t.originLongitude = 0.0;
        t.fitTurned = false;
        t.fitSpeedCount = 0;
        t.fitState = 1;
        return 0;
    case 1:
        t.fitSpeedCount = gps.fix.speed > 2.0F ? static_cast<std::uint8_t>(t.fitSpeedCount + 1) : 0;
        if (t.fitSpeedCount > 10) {
            t.originLatitude = gps.fix.latitude;
            t.originLongitude = gps.fix.longitude;
            GeoSetLatitudeScales(t.originLatitude);
            t.startHeading = static_cast<std::int16_t>(gps.fix.heading);
            t.n = t.se = t.se2 = t.se3 = t.sn = t.sn2 = t.sn3 = t.sen = t.sen2 = t.se2n = 0.0;
            t.fitDistance = 0.0F;
            t.fitState = 2;
        }
        return 0;
    case 2: {
        if (!t.fitTurned) {
            const int change = GeoWrapDiff(gps.fix.heading, t.startHeading, 1800);
            if (std::abs(change) > 400 && t.n > 15) {
                t.fitTurned = true;
                ModeRows(true);
            }
        }
        t.fitDistance += gps.filteredSpeed * 0.2933F;
        if (t.fitDistance > 5.0F) {
            t.fitDistance = 0.0F;
            const double e = (gps.fix.longitude - t.originLongitude) * gInchesPerDegLon;
            const double n = (gps.fix.latitude - t.originLatitude) * gInchesPerDegLat;
            t.n += 1.0;
            t.se += e;
            t.se2 += e * e;
            t.se3 += e * e * e;
            t.sn += n;
            t.sn2 += n * n;
            t.sn3 += n * n * n;
            t.sen += e * n;
            t.sen2 += e * n * n;
            t.se2n += e * e * n;
        }
        return 0;
    }
    default:
        break;
    }

    t.fitState = 0;
    t.definePending = 0;
    const double n = t.n;
    GeoSetLatitudeScales(t.originLatitude);
    const double lonScaleOrigin = gInchesPerDegLon;
    double se = t.se;
    double se2 = t.se2;
    const double sn = t.sn;
    const double sn2 = t.sn2;
    double a11 = n * t.se2 - t.se * t.se;
    double a12 = n * t.sen - t.se * t.sn;
    const double a22 = n * t.sn2 - t.sn * t.sn;
    double e3 = n * t.se3 - t.se2 * t.se;
    double en2 = n * t.sen2 - t.sn2 * t.se;
    double e2n = n * t.se2n - t.sn * t.se2;
    const double n3 = n * t.sn3 - t.sn * t.sn2;
    double b1 = (e3 + en2) / 2;
    double b2 = (e2n + n3) / 2;
    double det = a11 * a22 - a12 * a12;

    // Points on one line (or all equal) leave no circle: det vanishes
    // against the spread of the points, and the centre would be unusable.
    const auto degenerate = [&]() { return !(std::fabs(det) > 1e-9 * std::fabs(a11 * a22)) || !std::isfinite(det); };
    if (n < 3 || degenerate()) {
        EntryError(kTextPointsTooClose);
        return 0;
    }
    const double firstNorth = (b2 * a11 - b1 * a12) / det;
    const double centreLatitude = t.originLatitude + firstNorth / gInchesPerDegLat;
    GeoSetLatitudeScales(centreLatitude);
    const double r = lonScaleOrigin > 0.0 ? gInchesPerDegLon / lonScaleOrigin : 1.0;
    se *= r;
    se2 *= r * r;
    en2 *= r;
    e3 *= r * r * r;
    e2n *= r * r;
    a11 *= r * r;
    a12 *= r;
    b1 = (e3 + en2) / 2;
    b2 = (e2n + n3) / 2;
    det = a11 * a22 - a12 * a12;
    if (degenerate()) {
        EntryError(kTextPointsTooClose);
        return 0;
    }
    const double ec = (b1 * a22 - b2 * a12) / det;
    const double nc = (b2 * a11 - b1 * a12) / det;
    const double latitude = t.originLatitude + nc / gInchesPerDegLat;
    const double longitude = t.originLongitude + ec / gInchesPerDegLon;
    const double radius2 = ec * ec + nc * nc + (sn2 + se2) / n - 2 * (se * ec + sn * nc) / n;
    if (!std::isfinite(latitude) || !std::isfinite(longitude) || !(radius2 > 0.0) || !std::isfinite(radius2)) {
        EntryError(kTextPointsTooClose);
        return 0;
    }
    const double radius = std::sqrt(radius2);
    const double width = WidthSetting() / 1270.0;
    float shift = 0.0F;
    if (width > 0.0) {
        const auto k = static_cast<std::int16_t>(radius / width);
        double s = k * width - radius;
        if (s < -width / 2)
            s += width;
        shift = static_cast<float>(s);
    }
    CurrentReferenceSet({latitude, longitude, shift, 0.0F});
    t.circleBeingDefined = false;
    return 1;
}

void ApplyOffsets()
{
    const auto d1 = static_cast<std::int32_t>(EeGet32(kEeOffset2) / 100);
    const auto d2 = static_cast<std::int32_t>(EeGet32(kEeOffset1) / 100);
    const std::uint8_t side2 = eeImage[kEeOffset2Side];
    const std::uint8_t side1 = eeImage[kEeOffset1Side];
    ReferenceRecord record = CurrentReference();
    if (!TrackCircleMode()) {
        const double north = record.a;
        const double east = record.b;
        const auto length = static_cast<std::int64_t>(std::sqrt(north * north + east * east));
        if (length == 0)
            return;
        GeoSetLatitudeScales(record.latitude);
        const double len = static_cast<double>(length);
        // Offset 2 moves A to the left of the direction for side 1, offset 1
        // to the right.
        const int sign2 = side2 == 1 ? 1 : side2 == 2 ? -1 : 0;
        const int sign1 = side1 == 1 ? -1 : side1 == 2 ? 1 : 0;
        for (const auto& [sign, d] : {std::pair{sign2, d1}, std::pair{sign1, d2}}) {
            record.latitude += sign * east * d / len / gInchesPerDegLat;
            record.longitude -= sign * north * d / len / gInchesPerDegLon;
        }
        CurrentReferenceSet(record);
        return;
    }
    GeoSetLatitudeScales(record.latitude);
    const double towardsNorth = (record.latitude - Gps().fix.latitude) * gInchesPerDegLat;
    const double towardsEast = (record.longitude - Gps().fix.longitude) * gInchesPerDegLon;
    int tangent = static_cast<int>(std::atan2(towardsEast, towardsNorth) * 1800.0 / M_PI) - 900;
    tangent = ((tangent % 3600) + 3600) % 3600;
    const int reverse = std::abs(GeoWrapDiff(Gps().fix.heading, tangent, 1800)) > 900 ? -1 : 1;
    const float width = static_cast<float>(WidthSetting() / 1270);
    float shift = record.a;
    if (side2 == 1)
        shift -= static_cast<float>(reverse * d1);
    else if (side2 == 2)
        shift += static_cast<float>(reverse * d1);
    shift = ShiftInRange(shift, width);
    if (side1 == 1)
        shift += static_cast<float>(reverse * d2);
    else if (side1 == 2)
        shift -= static_cast<float>(reverse * d2);
    record.a = ShiftInRange(shift, width);
    CurrentReferenceSet(record);
}
