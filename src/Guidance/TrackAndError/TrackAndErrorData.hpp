#pragma once

#include <climits>
#include <cstdint>

#include "GPSDataObject/GPSPosition.hpp"
#include "GuidanceData/ABLine.hpp"

// Where the vehicle stands in the family of tracks parallel to a guidance
// line: offsets from point A, distance along and across the line, the nearest
// track, cross-track and heading error, the reverse flag and the track point
// abeam of the vehicle. Millimetres and compass degrees; left and right as
// seen from A towards B. Used on the track-and-error task's thread only.
class TrackAndErrorData {
public:
    static constexpr std::int32_t NO_TRACK = INT_MAX;
    static constexpr std::int32_t NO_TRACKING_MODE = 7;

    TrackAndErrorData();
    virtual ~TrackAndErrorData() = default;
    TrackAndErrorData(const TrackAndErrorData&) = default;
    TrackAndErrorData& operator=(const TrackAndErrorData&) = default;

    // Back to the defaults, except the spacing and the track point.
    void Reset();

    void SetLine(const ABLine& line) { GuidanceLine = line; }
    bool SetTrackSpacing(double spacing);
    // Only a set position (non-zero latitude and longitude) is taken.
    bool SetCurrentPosition(const GPSPosition& position);
    void InvalidatePosition() { CurrentPosition.Invalidate(); }
    void SetCurvature(float curvature) { Curvature = curvature; }
    void SetCurvatureValid(std::uint8_t valid) { CurvatureValid = valid; }
    void SetOnLine(std::uint8_t onLine) { OnLine = onLine; }
    // On the track when the cross-track error is strictly below the spacing
    // times factor.
    void UpdateOnLine(double factor);
    void SetHeadingCorrection(double degrees) { HeadingCorrection = degrees; }
    void SetLateralCorrection(double mm) { LateralCorrection = mm; }
    void SetTrackNumber(std::int32_t track) { TrackNumber = track; }
    void ClearTrackNumber() { TrackNumber = NO_TRACK; }
    void SetFixedTrackNumber(std::int32_t track) { FixedTrackNumber = track; }
    void ClearFixedTrackNumber() { FixedTrackNumber = NO_TRACK; }
    void SetCrossTrackError(double mm) { CrossTrackError = mm; }
    // What the line's geometry gives, set directly by a producer that has it
    // from elsewhere (a recorded drive, a consumer's test).
    void SetAlongTrackDistance(double value) { AlongTrackDistance = value; }
    void SetHeadingError(double degrees) { HeadingError = degrees; }
    void SetReverse(std::int32_t reverse) { Reverse = reverse; }
    void SetTrackingMode(std::int32_t mode) { TrackingMode = mode; }

    bool IsLineValid() const { return GuidanceLine.IsValid(); }
    const ABLine* GetLine() const { return &GuidanceLine; }
    const GPSPosition* GetCurrentPosition() const { return &CurrentPosition; }
    void GetTrackPoint(GPSPosition& out) const { out = TrackPoint; }
    double GetTrackSpacing() const { return TrackSpacing; }
    std::int32_t GetReverse() const { return Reverse; }
    double GetNorthOffset() const { return NorthOffset; }
    double GetEastOffset() const { return EastOffset; }
    double GetAlongTrackDistance() const { return AlongTrackDistance; }
    double GetCrossDistance() const { return CrossDistance; }
    std::int32_t GetTrackNumber() const { return TrackNumber; }
    double GetCrossTrackError() const { return CrossTrackError; }
    std::uint8_t GetOnLine() const { return OnLine; }
    double GetHeadingError() const { return HeadingError; }
    float GetCurvature() const { return Curvature; }
    std::uint8_t GetCurvatureValid() const { return CurvatureValid; }
    std::int32_t GetTrackingMode() const { return TrackingMode; }
    // Negated in reverse gear (1).
    double GetSignedCrossTrackError(std::int32_t gear) const { return gear == 1 ? -CrossTrackError : CrossTrackError; }

    // A straight or segment line: false, changing nothing, without a valid
    // line and a set position; else false at the first step that fails.
    bool CalculateTrackData();
    // The circle mode puts the centre in point A and the tangent heading in
    // the line heading; the along-track distance then holds that heading.
    bool CalculateCircleTrackData(double radialOffset);

private:
    bool CalculateOffsets();
    bool CalculateReverse();
    bool CalculateHeadingError();
    bool CalculateCrossDistance();
    bool CalculateRadialDistance(double radialOffset);
    bool CalculateAlongTrack();
    bool CalculateTrackNumber();
    bool CalculateCrossTrackError();
    bool CalculateTrackPoint(const GPSPosition& position, double error, GPSPosition& out, bool useLineHeading);
    bool CanCalculate() const;
    double LineHeadingRadians() const;

    ABLine GuidanceLine;
    double TrackSpacing = 0.0;
    GPSPosition CurrentPosition;
    std::int32_t Reverse = 0;
    double NorthOffset = 0.0;
    double EastOffset = 0.0;
    double AlongTrackDistance = 0.0;
    double CrossDistance = 0.0;
    std::int32_t TrackNumber = NO_TRACK;
    double CrossTrackError = 0.0;
    std::uint8_t OnLine = 0;
    double HeadingError = 0.0;
    float Curvature = 0.0f;
    std::uint8_t CurvatureValid = 0;
    double HeadingCorrection = 0.0;
    double LateralCorrection = 0.0;
    GPSPosition TrackPoint;
    std::int32_t FixedTrackNumber = NO_TRACK;
    std::int32_t TrackingMode = NO_TRACKING_MODE;
};

// The system-wide object that every tracking mode shares, built before the
// tasks start.
TrackAndErrorData& GetSystemTrackAndErrorData();
bool IsSystemTrackLineValid();
std::int32_t GetSystemTrackNumber();
