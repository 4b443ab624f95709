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
    void SetState(std::int32_t newState) { m_state = newState; }
    std::int32_t GetState() const { return m_state; }

    // One fix; true exactly when a definition completed on it.
    bool Update(const GPSPosition& position, double speed, double trackSpacing);
    // Whether enough of the circle was driven to let the operator stop: the
    // heading turned by more than 40 degrees (plain difference, not wrapped)
    // over at least 4 positions.
    bool IsArcSufficient(const GPSPosition& position) const;

    double GetCenterLatitude() const { return m_centerLatitude; }
    double GetCenterLongitude() const { return m_centerLongitude; }
    double GetRadiusOffset() const { return m_radiusOffset; }
    GPSPosition GetReferencePosition() const { return m_reference; }
    std::uint16_t GetPointCount() const { return m_pointCount; }

    // Forgets the definition under way and everything it collected.
    void Reset();

private:
    void WaitForMotion(const GPSPosition& position, double speed);
    void AddPoint(const GPSPosition& position);
    void SolveCenter();
    void ComputeCenter();
    void ComputeRadiusOffset(double spacing);

    std::int32_t m_state = Idle;
    std::int32_t m_reserved1 = 0;
    std::int32_t m_reserved2 = 0;
    std::uint16_t m_pointCount = 0;
    double m_centerLatitude = 0.0;
    double m_centerLongitude = 0.0;
    GPSPosition m_reference{GPSPosition::UNITS_MILLIMETRES};
    double m_referenceLatitude = 0.0;
    double m_referenceLongitude = 0.0;
    double m_longitudeScale = 0.0;
    double m_latitudeScale = 0.0;
    float m_referenceHeading = 0.0f;
    double m_radiusOffset = 0.0;
    std::uint8_t m_movingFixCount = 0;
    // x east, y north from the reference point.
    double m_sumY = 0.0;
    double m_sumX = 0.0;
    double m_sumY2 = 0.0;
    double m_sumX2 = 0.0;
    double m_sumY3 = 0.0;
    double m_sumX3 = 0.0;
    double m_sumXY = 0.0;
    double m_sumX2Y = 0.0;
    double m_sumXY2 = 0.0;
    double m_centerEast = 0.0;
    double m_centerNorth = 0.0;
    // The longitude scale the east sums were brought to by the fit.
    double m_fittedLongitudeScale = 0.0;
};
