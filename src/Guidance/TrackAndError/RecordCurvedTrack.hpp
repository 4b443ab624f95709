#pragma once

#include <cstdint>

#include "TrackAndError/ActiveRegressionLine.hpp"
#include "TrackAndError/PriorRegressionLine.hpp"

class CurvatureClass;
class CurvedTrackLineSegment;
class GuidanceRecordedDataInterface;

// Turns the positions of a machine driving a pass into the stored points of
// a curved track. Positions are fitted with regression lines; only the
// corners between consecutive lines are stored, with the start and end of
// each pass, end markers, and points along a straight gap driven while
// recording was paused. Millimetres of the track's local frame, stored as
// (east, north, roll-angle cosine).
//
// The stored-point count belongs to the caller: every operation that may
// store takes the count and gives back the new one. Track-and-error thread
// only; logs to "T&E CurvedTrack".
class RecordCurvedTrack {
public:
    enum RecordState : std::uint32_t { RECORD_OFF = 0, RECORD_PAUSED = 1, RECORD_ON = 2 };

    // 300 ft: the lead-in before the first pass and the extension beyond a
    // stored curve.
    static constexpr double kExtensionLength = 91440.0;

    RecordCurvedTrack() = default;
    virtual ~RecordCurvedTrack() = default;

    void SetRecordedData(GuidanceRecordedDataInterface* recordedData) { m_recordedData = recordedData; }
    // Back to a new pass: the point index and the recorded data stay.
    void Reset();
    std::uint32_t GetRecordState() const { return m_recordState; }
    std::uint32_t SetRecordState(std::uint32_t newState, std::uint32_t count, float rollCosine);
    // curvature (may be null) gives the point beside the vehicle on the
    // guided curve, taken in place of (east, north) while onLine is 1.
    std::uint32_t AddPoint(std::uint32_t count, double north, double east, std::uint8_t onLine, float rollCosine,
                           const CurvatureClass* curvature, std::uint8_t leadIn);
    // The straight extension of the segment from the first to the second
    // point: direction 1 ends at the segment's start, direction 0 begins at
    // its end. Its points are stored one piece apart; false when none were.
    bool AddStraightExtension(std::uint32_t& count, std::uint8_t direction, double fromNorth, double fromEast,
                              double toNorth, double toEast, float rollCosine);
    void GetLeadInResult(std::uint8_t& result, std::uint8_t& second) const
    {
        result = m_leadInResult;
        second = m_secondLeadIn;
    }
    double GetLastRawNorth() const { return m_lastRawNorth; }
    double GetLastRawEast() const { return m_lastRawEast; }

private:
    bool AppendPoint(double east, double north, float rollCosine, bool isMarker, std::uint32_t& count);
    void FinishLine(std::uint32_t& count, float rollCosine);
    bool BridgeGap(std::uint32_t& count, float rollCosine, bool storeEnd);
    bool Densify(std::uint32_t& count, const CurvedTrackLineSegment& segment, bool storeEnd, bool fromStart,
                 bool pastEnd);
    bool AddToActive(double east, double north, std::uint8_t onLine, const CurvatureClass* curvature);

    std::uint32_t m_lineActive = 0;
    ActiveRegressionLine m_active;
    PriorRegressionLine m_prior;
    std::uint32_t m_recordState = RECORD_OFF;
    double m_lastRawNorth = 0.0;
    double m_lastRawEast = 0.0;
    GuidanceRecordedDataInterface* m_recordedData = nullptr;
    std::uint32_t m_pointIndex = 0;
    double m_lastStoredEast = 0.0;
    double m_lastStoredNorth = 0.0;
    float m_lastStoredRoll = 0.0f;
    std::uint8_t m_leadInResult = 0;
    std::uint8_t m_secondLeadIn = 0;
};
