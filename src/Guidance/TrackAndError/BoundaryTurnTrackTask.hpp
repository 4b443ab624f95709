#pragma once

#include <climits>
#include <cstdint>

#include "CurvedTrack/CurvatureClass.hpp"
#include "CurvedTrack/CurveTrackSegmentContainer.hpp"
#include "CurvedTrack/CurvedTrackLineSegment.hpp"
#include "GPSDataObject/GPSPosition.hpp"
#include "TrackAndError/GenerateTurnInterface.hpp"
#include "TrackAndError/TrackingModeTask.hpp"

class DebugHistory;
class PathBoundaryTurn;

// The mode's history, "T&E BoundaryTurn" (512 entries).
DebugHistory& BoundaryTurnLog();

// Mode 6: drives the headland turn segment by segment. Each fix keeps the
// turn path's current segment in step with the vehicle and makes it the
// guidance line, with the curvature of the chain ahead as the steering's
// feed-forward. It also generates the turn chain for the turn creator from
// the turn radii the automation sends. Runs on the track-and-error thread.
class BoundaryTurnTrackTask : public TrackingModeTask {
public:
    static constexpr double NO_RADIUS = -1.0;
    // The generator's point spacing: at least 2 ft, at most the half width,
    // which is never below 5 ft.
    static constexpr double MIN_POINT_SPACING = 609.6;
    static constexpr double MIN_HALF_WIDTH = 1524.0;
    static constexpr int MAX_TURN_POINTS = 101;

    // A generator of the test's own may stand in for the built one; it is
    // not owned.
    explicit BoundaryTurnTrackTask(GenerateTurnInterface* generator = nullptr);
    ~BoundaryTurnTrackTask() override;

    void Exit() override;
    void Enter(std::uint32_t mode) override;
    std::uint8_t GetSteeringCapability() override { return SteeringCapability; }
    bool DetermineTrack() override;
    bool CheckTrack() override;

    void SetImplementTurnRadius(double radius) { m_implementTurnRadius = radius; }
    void SetMachineTurnRadius(double radius) { m_machineTurnRadius = radius; }
    void SetTrackNumber(std::int32_t track) { m_trackNumber = track; }
    std::int32_t GetTrackNumber() const { return m_trackNumber; }
    bool IsTrackValid() const { return m_trackValid != 0; }
    const GPSPosition& GetReferencePosition() const { return m_referencePosition; }

    // The turn from start (leaving along heading, degrees) to end, as
    // segments in the north/east frame of reference, appended to out. The
    // two lengths go to the generator unchanged; width is the implement's.
    // False, with out untouched, when no turn can be made.
    bool GenerateBoundaryTurnPath(CurveTrackSegmentContainer& out, const GPSPosition& start, float heading,
                                  double entryLength, double exitLength, const GPSPosition& end,
                                  const GPSPosition& reference, std::int32_t tracks, double width);

private:
    PathBoundaryTurn* GetTurnPath();
    bool GetLocalOffsets(const GPSPosition& position, double& north, double& east) const;
    bool GetRelativeDirection(const PathBoundaryTurn& path, int& direction) const;
    bool TrackCurrentSegment(PathBoundaryTurn& path, int direction, bool& advanced);
    bool UpdateCurrentSegment(PathBoundaryTurn& path, int direction, double along1, double len1, double along2,
                              double len2);
    bool GetNextSegment(const PathBoundaryTurn& path, int direction, CurvedTrackLineSegment& out, bool extend) const;
    bool SetTrackLineFromSegment(const CurvedTrackLineSegment& segment);
    bool CheckOffTrack(const PathBoundaryTurn& path, int direction) const;
    void ComputeTrackInfo(const PathBoundaryTurn& path, int direction, bool advanced);
    void UpdatePathProgress();

    GenerateTurnInterface m_ownGenerator;
    GenerateTurnInterface* m_turnGenerator;
    CurvatureClass m_curvature;
    std::uint8_t m_trackValid = 0;
    GPSPosition m_referencePosition{GPSPosition::UNITS_MILLIMETRES};
    double m_implementTurnRadius = NO_RADIUS;
    double m_machineTurnRadius = NO_RADIUS;
    std::int32_t m_trackNumber = INT_MAX;
    std::uint8_t m_firstFix = 0;
};
