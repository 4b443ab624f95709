/*
 * Works out where the vehicle stands relative to the guidance line, or to a circle around its
 * point A. The steps run in a fixed order because each reads fields left by earlier ones: offsets
 * from A, direction, heading error, cross distance, track number and finally cross-track error.
 * Cross distance is positive to the left of the line's direction, while the cross-track error is
 * turned into the view of a vehicle that may face the other way. A valid line and a position must
 * be set first, and one shared instance serves the whole program.
 */
#include "TrackAndError/TrackAndErrorData.hpp"

#include <cmath>

#include "DebugHistory/DebugHistory.hpp"
#include "DebugHistory/LogNumbers.hpp"
#include "NRVUtilities/NumericHelpers.hpp"
#include "NRVUtilities/RangeHelpers.hpp"
#include "TrackAndError/TrackAndErrorLogs.hpp"

namespace {

constexpr double kDegreesPerRadian = 57.29577951307855;

}  // namespace

TrackAndErrorData::TrackAndErrorData()
    : CurrentPosition(GPSPosition::UNITS_MILLIMETRES), TrackPoint(GPSPosition::UNITS_MILLIMETRES)
{
}

// Clears the line, position, corrections and results. TrackSpacing is not among them and carries
// over to the next line.
void TrackAndErrorData::Reset()
{
    GuidanceLine.Reset();
    CurrentPosition.Invalidate();
    TrackingMode = NO_TRACKING_MODE;
    Reverse = 0;
    NorthOffset = EastOffset = AlongTrackDistance = CrossDistance = 0.0;
    CrossTrackError = 0.0;
    OnLine = 0;
    HeadingError = 0.0;
    Curvature = 0.0f;
    CurvatureValid = 0;
    HeadingCorrection = LateralCorrection = 0.0;
    TrackNumber = NO_TRACK;
    FixedTrackNumber = NO_TRACK;
}

bool TrackAndErrorData::SetTrackSpacing(double spacing)
{
    // Written as a negated comparison so that NaN is refused along with negative values. Zero is
    // accepted; CalculateTrackNumber handles it.
    if (!(spacing >= 0.0))
        return false;
    TrackSpacing = spacing;
    return true;
}

bool TrackAndErrorData::SetCurrentPosition(const GPSPosition& position)
{
    // A position without latitude and longitude is refused and the previous one stays in use.
    if (!position.IsLatLonSet())
        return false;
    CurrentPosition = position;
    return true;
}

void TrackAndErrorData::UpdateOnLine(double factor)
{
    // The limit itself is outside the band, so a spacing of 0 never counts as on line. At 6000 and
    // a factor of 0.4, errors below 2400 qualify.
    OnLine = std::fabs(CrossTrackError) < TrackSpacing * factor ? 1 : 0;
}

bool TrackAndErrorData::CanCalculate() const { return IsLineValid() && CurrentPosition.IsLatLonSet(); }

double TrackAndErrorData::LineHeadingRadians() const
{
    return static_cast<double>(GuidanceLine.heading) / kDegreesPerRadian;
}

// Stops at the first step that fails, with the fields of the earlier steps already updated; the
// results belong together only when it returns true.
bool TrackAndErrorData::CalculateTrackData()
{
    if (!CanCalculate())
        return false;
    return CalculateOffsets() && CalculateReverse() && CalculateHeadingError() && CalculateCrossDistance() &&
           CalculateAlongTrack() && CalculateTrackNumber() && CalculateCrossTrackError();
}

// Takes the distance from A as the cross distance in place of the distance from a line; the
// remaining steps are shared. There is no along-track projection here: AlongTrackDistance receives
// the line's heading in degrees.
bool TrackAndErrorData::CalculateCircleTrackData(double radialOffset)
{
    if (!CanCalculate())
        return false;
    const float lineHeading = GuidanceLine.heading;
    if (!(CalculateOffsets() && CalculateReverse() && CalculateHeadingError() &&
          CalculateRadialDistance(radialOffset) && CalculateTrackNumber() && CalculateCrossTrackError()))
        return false;
    AlongTrackDistance = static_cast<double>(lineHeading);
    return true;
}

bool TrackAndErrorData::CalculateOffsets()
{
    const GPSPosition& a = GuidanceLine.aPoint;
    double latitudeA = 0.0, longitudeA = 0.0, perLatitude = 0.0, perLongitude = 0.0;
    double latitude = 0.0, longitude = 0.0;
    if (!a.GetLatitude(latitudeA) || !a.GetLongitude(longitudeA) || !a.GetDistancePerDegreeLatitude(perLatitude) ||
        !a.GetDistancePerDegreeLongitude(perLongitude))
        return false;
    if (!CurrentPosition.GetLatitude(latitude) || !CurrentPosition.GetLongitude(longitude))
        return false;
    // Treats the ground around A as flat, using A's own distance per degree. At 111000000 per
    // degree of latitude, 0.00001 degrees north gives an offset of 1110.
    NorthOffset = (latitude - latitudeA) * perLatitude;
    EastOffset = (longitude - longitudeA) * perLongitude;
    return true;
}

bool TrackAndErrorData::CalculateReverse()
{
    float vehicleHeading = 0.0f;
    if (!CurrentPosition.GetHeading(vehicleHeading))
        return false;
    double d = static_cast<double>(vehicleHeading - GuidanceLine.heading);
    // Without the wrap, a vehicle at 350 on a line at 10 would differ by 340 and count as
    // reversed; wrapped it is -20. Exactly 90 degrees either way still counts as along the line.
    WrapDoubleIntoRange(d, -180.0, 180.0);
    Reverse = (d > 90.0 || d < -90.0) ? 1 : 0;
    DebugHistoryLog(TrackAndErrorPeriodicLog(), "DSGTE012, %d, %d, %d", DoubleIntegerPart(vehicleHeading),
                    DoubleIntegerPart(GuidanceLine.heading), DoubleIntegerPart(d));
    return true;
}

bool TrackAndErrorData::CalculateHeadingError()
{
    float vehicleHeading = 0.0f;
    if (!CurrentPosition.GetHeading(vehicleHeading))
        return false;
    double u = static_cast<double>(GuidanceLine.heading) + HeadingCorrection;
    if (Reverse == 1) {
        u += 180.0;
        WrapDoubleIntoRange(u, 0.0, 360.0);
    }
    HeadingError = u - static_cast<double>(vehicleHeading);
    WrapDoubleIntoRange(HeadingError, -180.0, 180.0);
    DebugHistoryLog(TrackAndErrorPeriodicLog(), "DSGTE013, %u, %d, %d, %d", static_cast<std::uint32_t>(Reverse),
                    DoubleIntegerPart(u), DoubleIntegerPart(vehicleHeading), DoubleIntegerPart(HeadingError));
    return true;
}

bool TrackAndErrorData::CalculateCrossDistance()
{
    const double h = LineHeadingRadians();
    // Positive to the left: on a line heading north, a vehicle 5000 to the east gets -5000. The
    // lateral correction is meant in the vehicle's view, so its sign flips when the vehicle is
    // reversed.
    const double c = NorthOffset * std::sin(h) - EastOffset * std::cos(h);
    CrossDistance = Reverse == 1 ? c - LateralCorrection : c + LateralCorrection;
    return true;
}

bool TrackAndErrorData::CalculateRadialDistance(double radialOffset)
{
    // Distance from A plus the offset. Unlike on a straight line, LateralCorrection plays no part.
    CrossDistance = std::sqrt(NorthOffset * NorthOffset + EastOffset * EastOffset) + radialOffset;
    DebugHistoryLog(TrackAndErrorPeriodicLog(), "DSGTE015, %d.%07u", DoubleIntegerPart(CrossDistance),
                    DoubleFractionE7(CrossDistance));
    return true;
}

bool TrackAndErrorData::CalculateAlongTrack()
{
    const double h = LineHeadingRadians();
    // Projection onto the line: 0 level with A, positive beyond it in the line's direction,
    // negative before it.
    AlongTrackDistance = EastOffset * std::sin(h) + NorthOffset * std::cos(h);
    DebugHistoryLog(TrackAndErrorPeriodicLog(), "DSGTE014, %d, %d, %d, %d", DoubleIntegerPart(NorthOffset),
                    DoubleIntegerPart(EastOffset), DoubleIntegerPart(GuidanceLine.heading),
                    DoubleIntegerPart(AlongTrackDistance));
    return true;
}

bool TrackAndErrorData::CalculateTrackNumber()
{
    // No spacing, no division: every position is on track 0.
    const double q = TrackSpacing > 0.0 ? CrossDistance / TrackSpacing : 0.0;
    // An infinite or huge offset gives the outermost track, not an undefined one.
    TrackNumber = SaturatedInt32(RoundDouble(q));
    // A fixed track replaces the nearest one, so the cross-track error can then exceed half a
    // spacing.
    if (FixedTrackNumber != NO_TRACK)
        TrackNumber = FixedTrackNumber;
    return true;
}

bool TrackAndErrorData::CalculateCrossTrackError()
{
    // A cross distance of 16000 at a spacing of 6000 rounds to track 3, which leaves -2000, or
    // 2000 for a reversed vehicle.
    const double e = CrossDistance - static_cast<double>(TrackNumber) * TrackSpacing;
    CrossTrackError = Reverse == 1 ? -e : e;
    CalculateTrackPoint(CurrentPosition, CrossTrackError, TrackPoint, true);
    DebugHistoryLog(TrackAndErrorPeriodicLog(), "DSGTE016, %d, %d, %d, %d", TrackNumber, DoubleIntegerPart(CrossDistance),
                    DoubleIntegerPart(TrackSpacing), DoubleIntegerPart(CrossTrackError));
    return true;
}

bool TrackAndErrorData::CalculateTrackPoint(const GPSPosition& position, double error, GPSPosition& out,
                                            bool useLineHeading)
{
    const GPSPosition& a = GuidanceLine.aPoint;
    double perLatitude = 0.0, perLongitude = 0.0, latitude = 0.0, longitude = 0.0;
    if (!a.IsLatLonSet() || !a.GetDistancePerDegreeLatitude(perLatitude) ||
        !a.GetDistancePerDegreeLongitude(perLongitude) || !position.GetLatitude(latitude) ||
        !position.GetLongitude(longitude))
        return false;
    // w: the distance left of the track in the line's direction; moving the
    // position w to the right lands on the track.
    const double w = Reverse == 0 ? error : -error;
    // On a line heading north the sine is 0 and the move is purely eastward, which is to the
    // right. Dividing by the distances per degree turns the move back into degrees.
    const double h = LineHeadingRadians();
    const double trackLatitude = latitude - std::sin(h) * w / perLatitude;
    const double trackLongitude = longitude + std::cos(h) * w / perLongitude;
    const float heading = Reverse == 1 ? static_cast<float>(std::fmod(static_cast<double>(GuidanceLine.heading) + 180.0, 360.0))
                                       : GuidanceLine.heading;
    if (!out.SetLatitude(trackLatitude) || !out.SetLongitude(trackLongitude))
        return false;
    // When the line's heading is not wanted or not accepted, the position's own heading is used.
    if (useLineHeading && out.SetHeading(heading))
        return true;
    float own = 0.0f;
    position.GetHeading(own);
    return out.SetHeading(own);
}

// Created on the first call and returned by reference, so callers share one state and see each
// other's changes.
TrackAndErrorData& GetSystemTrackAndErrorData()
{
    static TrackAndErrorData s_data;
    return s_data;
}

bool IsSystemTrackLineValid() { return GetSystemTrackAndErrorData().IsLineValid(); }

// Gives NO_TRACK after a Reset until a calculation has assigned a number.
std::int32_t GetSystemTrackNumber() { return GetSystemTrackAndErrorData().GetTrackNumber(); }
