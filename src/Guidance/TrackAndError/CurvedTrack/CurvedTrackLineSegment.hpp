#pragma once

#include <cstdint>

class ABLine;
class BaseNumber;
class GPSPosition;
class GuidanceRecordedDataRead;

// One straight piece of a curved track in the local millimetre frame (north
// and east from the track origin). Heading and length always match the four
// coordinates: every coordinate change recomputes them.
class CurvedTrackLineSegment {
public:
    static constexpr std::int32_t NoSegmentId = 999999;
    static constexpr std::int32_t NoSequenceNumber = INT32_MIN;

    CurvedTrackLineSegment() = default;
    CurvedTrackLineSegment(const CurvedTrackLineSegment& other);
    CurvedTrackLineSegment& operator=(const CurvedTrackLineSegment& other);
    virtual ~CurvedTrackLineSegment() = default;

    void Reset();

    std::int32_t GetId() const { return m_id; }
    std::int32_t GetSequenceNumber() const { return m_sequenceNumber; }
    double GetStartNorth() const { return m_startNorth; }
    double GetStartEast() const { return m_startEast; }
    double GetEndNorth() const { return m_endNorth; }
    double GetEndEast() const { return m_endEast; }
    float GetHeading() const { return m_heading; }
    double GetLength() const { return m_length; }
    float GetRollCosine() const { return m_rollCosine; }

    void SetId(std::int32_t id) { m_id = id; }
    void SetSequenceNumber(std::int32_t number) { m_sequenceNumber = number; }
    void SetRollCosine(float cosine) { m_rollCosine = cosine; }
    void SetStartNorth(double north);
    void SetStartEast(double east);
    void SetEndNorth(double north);
    void SetEndEast(double east);
    // From an (east, north) pair: east first.
    void SetStart(double east, double north);
    void SetEnd(double east, double north);

    void Recompute();
    // Along: from the start in the segment's direction; cross: positive to the
    // left of it. False, writing nothing, for a segment of no length. The
    // point's coordinates are taken in single precision.
    bool ProjectPoint(double north, double east, double& along, double& cross) const;
    // The segment as a line of positions around reference.
    bool ToABLine(ABLine& line, const GPSPosition& reference) const;
    // The crossing with other (tolerance 0.001 mm at the ends) as (east,
    // north); without one, this segment's end and false.
    bool IntersectWith(const CurvedTrackLineSegment& other, double& east, double& north) const;
    // Direction 1: start from point Id, end from Id + 1; else the other way.
    // Nothing changes unless both points are read and usable.
    bool LoadFromRecordedPoints(GuidanceRecordedDataRead* source, int direction);
    // out: source moved distance along its heading turned clockwise by angle
    // (degrees in [0, 360)): 90 is to the right, 270 to the left.
    static void MakeOffsetCopy(const CurvedTrackLineSegment& source, const BaseNumber& angle, double distance,
                               CurvedTrackLineSegment& out);

private:
    std::int32_t m_id = NoSegmentId;
    std::int32_t m_sequenceNumber = NoSequenceNumber;
    double m_startNorth = 0.0;
    double m_startEast = 0.0;
    double m_endNorth = 0.0;
    double m_endEast = 0.0;
    float m_heading = 0.0f;
    double m_length = 0.0;
    float m_rollCosine = 0.0f;
};
