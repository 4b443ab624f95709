#pragma once

#include "TrackAndError/PathBase.hpp"

// A pass along a guidance track: the line through A and B, and optionally the
// points where the pass starts and ends. Along distances are measured from A
// in the direction of the line's heading; forward tells whether travel runs
// that way, which decides on which side of the end the path is passed.
class PathStraight : public PathBase {
public:
    PathStraight() : PathBase(PATH_STRAIGHT) {}

    void Reset() override;
    void ClearChangeFlags() override;
    // -1.0 unless both the start and the end are set.
    double GetLength() const override;
    bool IsValid() const override;
    double GetDistanceFromStart(double distance, int segmentIndex) const override;
    double GetDistanceToEnd(double distance, int segmentIndex) const override;
    double GetCurrentDistanceFromStart() const override;
    double GetCurrentDistanceToEnd() const override;

    bool SetLine(const GPSPosition& a, const GPSPosition& b, bool forward, float heading, std::int32_t trackNumber);
    // 0.0 when the point, A or the reference's factors are not available.
    double GetAlongDistanceOf(const GPSPosition& position) const;
    // The start must stay before the end in the direction of travel (and the
    // end after the start); equal distances are refused.
    bool SetStart(const GPSPosition& position);
    bool SetEnd(const GPSPosition& position);
    void ClearEnd();

    const GPSPosition& GetPointA() const { return m_pointA; }
    const GPSPosition& GetPointB() const { return m_pointB; }
    const GPSPosition& GetStartPosition() const { return m_startPosition; }
    const GPSPosition& GetEndPosition() const { return m_endPosition; }
    double GetStartDistance() const { return m_startDistance; }
    double GetEndDistance() const { return m_endDistance; }
    bool IsForward() const { return m_forward; }
    bool IsStartModified() const { return m_startModified; }
    bool IsEndModified() const { return m_endModified; }
    float GetHeading() const { return m_heading; }

    // Offsets from the reference position, for the path logs.
    bool GetPointAOffset(double* east, double* north) const;
    bool GetPointBOffset(double* east, double* north) const;
    bool GetStartOffset(double* east, double* north) const;
    bool GetEndOffset(double* east, double* north) const;

private:
    bool GetOffset(const GPSPosition& position, double* east, double* north) const;

    float m_heading = 0.0f;
    GPSPosition m_pointA{GPSPosition::UNITS_MILLIMETRES};
    GPSPosition m_pointB{GPSPosition::UNITS_MILLIMETRES};
    bool m_forward = true;
    GPSPosition m_startPosition{GPSPosition::UNITS_MILLIMETRES};
    double m_startDistance = PATH_UNSET_DISTANCE;
    bool m_startModified = true;
    GPSPosition m_endPosition{GPSPosition::UNITS_MILLIMETRES};
    double m_endDistance = PATH_UNSET_DISTANCE;
    bool m_endModified = true;
};
