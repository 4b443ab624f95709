#pragma once

#include <array>
#include <cstdint>

#include "ContextData/ComponentContextData.hpp"
#include "ContextData/PowerDownContextKey.hpp"
#include "GuidanceData/ABLineMaster.hpp"
#include "TurnPredictor/TPContextData.hpp"
#include "TurnPredictor/TPModeBase.hpp"
#include "TurnPredictor/TurnPoint.hpp"

// The prediction mode, current in straight and circle track guidance while
// the turn predictor is enabled. It learns where the operator leaves each
// track (armed after 10 s of steady driving near the track, recorded when the
// track changes, the heading turns away by more than 45 degrees or the
// steering lets go) and, after 5 s of steady driving, predicts the current
// track's turn from the points of the nearest tracks: the distance still to
// go, then a ten-seconds warning, the turn point and the completed turn.
//
// The learned points belong to one AB line, field, spacing and circle; any
// change of those empties them. They are kept in "CD_GDTP.BIN".
class TPMode : public TPModeBase {
public:
    static constexpr std::uint32_t ARM_MS = 10000;
    static constexpr std::uint32_t STEADY_MS = 5000;
    // 0.5 mph in mm/s: the double just below 223.52.
    static constexpr double SLOWEST_SPEED = 223.51999999999998;
    static constexpr double NEAR_TRACK_MM = 1000.0;
    static constexpr double TURN_HEADING_ERROR = 45.0;
    static constexpr double STEADY_HEADING_STRAIGHT = 30.0;
    static constexpr double STEADY_HEADING_CIRCLE = 5.0;
    // Tracks this far or farther from the current one are not used.
    static constexpr std::int32_t NEAREST_TRACK_RANGE = 8;
    // Three points further off one line than this (mm) are not extrapolated.
    static constexpr double LINE_TOLERANCE = 10000.0;
    static constexpr double DEGREES_PER_RADIAN = 57.29577951307855;
    static constexpr std::int32_t TRACKING_MODE_STRAIGHT = 2;
    static constexpr std::int32_t TRACKING_MODE_CIRCLE = 5;
    static constexpr std::uint32_t TONE_TURN_IMMEDIATE = 6;
    static constexpr std::uint32_t TONE_TURN_ADVANCE = 7;

    TPMode(TurnPredictorTask& owner, TPTrackState& state);
    ~TPMode() override;

    void ResetTurnPoints() override;
    bool LoadContext() override;
    bool SaveContext() override;
    void HandleABLineTag(const BDC_ERID& tag) override;
    void HandleABLineData(const IPCMessage& message) override;
    void HandleCircleCenterSave(const IPCMessage& message) override;
    void HandleRadiusOffset(double offset) override;
    void HandleSteeringStatus(std::int32_t status) override;
    void HandleTrackData(const IPCMessage& message) override;
    void HandleTrackSpacing(double spacing) override;

    // The steps of recording and prediction (on the task's thread).
    TurnPointList* SelectTurnPointList();
    void CheckToRecordATurnPoint(std::uint32_t now);
    void UpdateTurnPrediction(std::uint32_t now);
    std::uint32_t FindNearestTurnPoints();
    double CalculateDistanceFromTurn(std::uint32_t count);
    void ResetRecordPointAndPredictTurnStates();

    const TurnPointSet& GetTurnPoints() const { return m_turnPoints; }
    void SetTurnPoints(const TurnPointSet& set) { m_turnPoints = set; }
    const std::array<TurnPoint, 3>& GetNearest() const { return m_nearest; }
    std::int32_t GetRecordState() const { return m_recordState; }
    std::int32_t GetPredictState() const { return m_predictState; }
    double GetPredictedTurnDistance() const { return m_predictedTurnDistance; }
    std::int32_t GetLastRecordedTrack() const { return m_lastRecordedTrack; }
    void SetLastRecordedTrack(std::int32_t track) { m_lastRecordedTrack = track; }

private:
    enum RecordState : std::int32_t { RECORD_WAITING = 1, RECORD_ARMED = 2 };
    enum PredictState : std::int32_t { PREDICT_WAITING = 1, PREDICT_FIND = 2, PREDICT_APPROACHING = 3 };

    bool IsWithLine(const TurnPointList* list) const { return list == &m_turnPoints.withLine; }
    void RecordTurnPoint(TurnPointList& list, std::int32_t track);
    void SetTurnPoint(TurnPointList& list, std::size_t index, std::int32_t track);
    void ReplaceFarthestTurnPoint(TurnPointList& list, std::int32_t track);
    void InsertNearestTurnPoint(const TurnPointList& list, std::size_t index);
    void Approach();
    void SendTurnCompleted();

    PowerDownContextKey m_contextFileKey{POWER_DOWN_KEY_GUIDANCE};
    PowerDownContextKey m_contextQueryKey{POWER_DOWN_KEY_GUIDANCE};
    TPContextData m_contextRecord;
    ComponentContextData m_contextStore{CONTEXT_DATA_GDTP, &m_contextQueryKey, &m_contextFileKey, &m_contextRecord};
    std::int32_t m_recordState = RECORD_WAITING;
    double m_predictedTurnDistance = 0.0;
    double m_remainingAngle = 0.0;
    double m_circleRadius = 0.0;
    std::uint32_t m_armTimerStart = 0;
    std::uint32_t m_steadyTimerStart = 0;
    std::int32_t m_predictState = PREDICT_WAITING;
    bool m_tenSecondsSent = false;
    bool m_turnPointReached = false;
    bool m_recordAtCurrentPosition = false;
    std::int32_t m_trackAtPrediction = TurnPoint::NO_TRACK;
    std::array<TurnPoint, 3> m_nearest{};
    TurnPointSet m_turnPoints;
    std::int32_t m_lastArmedTrack = TurnPoint::NO_TRACK;
    ABLineMaster m_abLine;
    double m_circleCenterLatitude = 0.0;
    double m_circleCenterLongitude = 0.0;
    double m_radiusOffset = 0.0;
    float m_radialHeading = 0.0f;
    std::int32_t m_lastRecordedTrack = TurnPoint::NO_TRACK;
};
