#pragma once

#include <cstdint>

#include "GPSDataObject/GPSPosition.hpp"

// Defines a circle track from a drive along part of it: once the machine
// moves steadily it takes a reference point, sums the positions driven in a
// local east/north plane around it, fits a circle by least squares and gives
// the centre as latitude and longitude with a radius offset that brings the
// radius down to a whole number of track spacings. Millimetres, millimetres
// per second, compass degrees. Track-and-error thread only; logs go to
// "T&E CircleTrack".
class CircleTrackDefinition {
public:
    enum State : std::int32_t {
        Idle = 0,
        StartRequested = 1,
        WaitingForMotion = 2,
        Recording = 3,
        EndRequested = 4,
    };

    CircleTrackDefinition();
    virtual ~CircleTrackDefinition() = default;

    // The circle mode sets 1 when the operator starts a definition and 4 when
    // the operator ends it.
    void SetState(std::int32_t newState) { state = newState; }
    std::int32_t GetState() const { return state; }

    // One fix; true exactly when a definition completed on it.
    bool Update(const GPSPosition& position, double speed, double trackSpacing);
    // Whether enough of the circle was driven to let the operator stop: the
    // heading turned by more than 40 degrees (plain difference, not wrapped)
    // over at least 4 positions.
    bool IsArcSufficient(const GPSPosition& position) const;

    double GetCenterLatitude() const { return centerLatitude; }
    double GetCenterLongitude() const { return centerLongitude; }
    double GetRadiusOffset() const { return radiusOffset; }
    GPSPosition GetReferencePosition() const { return reference; }
    std::uint16_t GetPointCount() const { return pointCount; }

private:
    void Reset();
    void WaitForMotion(const GPSPosition& position, double speed);
    void AddPoint(const GPSPosition& position);
    void SolveCenter();
    void ComputeCenter();
    void ComputeRadiusOffset(double spacing);

    std::int32_t state = Idle;
    std::int32_t reserved1 = 0;
    std::int32_t reserved2 = 0;
    std::uint16_t pointCount = 0;
    double centerLatitude = 0.0;
    double centerLongitude = 0.0;
    GPSPosition reference{GPSPosition::UNITS_MILLIMETRES};
    double referenceLatitude = 0.0;
    double referenceLongitude = 0.0;
    double longitudeScale = 0.0;
    double latitudeScale = 0.0;
    float referenceHeading = 0.0f;
    double radiusOffset = 0.0;
    std::uint8_t movingFixCount = 0;
    // x east, y north from the reference point.
    double sumY = 0.0;
    double sumX = 0.0;
    double sumY2 = 0.0;
    double sumX2 = 0.0;
    double sumY3 = 0.0;
    double sumX3 = 0.0;
    double sumXY = 0.0;
    double sumX2Y = 0.0;
    double sumXY2 = 0.0;
    double centerEast = 0.0;
    double centerNorth = 0.0;
    // The longitude scale the east sums were brought to by the fit.
    double fittedLongitudeScale = 0.0;
};
