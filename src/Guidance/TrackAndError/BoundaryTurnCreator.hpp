#pragma once

#include <cstdint>

#include "CurvedTrack/CurveTrackSegmentContainer.hpp"
#include "GPSDataObject/GPSPosition.hpp"
#include "SpatialLibrary/GeographicProjection.hpp"
#include "SpatialLibrary/LineSegment.hpp"
#include "TrackAndError/BoundaryIntersection.hpp"

class BR_Boundary;
class BoundaryTurnTrackTask;
class DebugHistory;
class ExtentPathCreator;
class IPoint;
class ImplementGuidanceTask;
class PathBase;
class PathBoundaryTurn;
class PathManager;
class PathMapHelper;
class TrackingModeTask;
class TransitionMonitor;

// The creator's history, "BR Turn Creator" (1024 entries).
DebugHistory& BoundaryTurnCreatorLog();

// Builds the headland turn the operator confirmed: where the machine's pass
// meets the headland, the next pass the given number of tracks over, where
// the turn starts and ends for the machine and for the implement, and the
// two segment chains between them, stored in the turn paths that follow the
// current pass. Whatever fails takes back what the attempt changed on the
// paths. Lengths are millimetres, headings compass degrees. Runs on the
// track-and-error thread only, as do all its collaborators.
class BoundaryTurnCreator {
public:
    // Effective offset = this minus the offset the operator gives.
    static constexpr double OFFSET_ORIGIN = 5.5;
    // Extension pieces: at least 2 ft, steps of at most 10 ft.
    static constexpr double MIN_EXTENSION_SEGMENT = 609.6;
    static constexpr double MAX_EXTENSION_STEP = 3048.0;

    BoundaryTurnCreator();
    ~BoundaryTurnCreator();
    BoundaryTurnCreator(const BoundaryTurnCreator&) = delete;
    BoundaryTurnCreator& operator=(const BoundaryTurnCreator&) = delete;

    // Needs the spatial library: the scratch points are made in it.
    void Initialize(PathManager* pathManager, ExtentPathCreator* extentPathCreator,
                    TransitionMonitor* boundaryCrossingTracker, BoundaryTurnTrackTask* turnGenerator,
                    ImplementGuidanceTask* implementGuidance, PathMapHelper* pathMapHelper);
    void SetTrackingMode(TrackingModeTask* trackingMode);

    // Direction 1 or 2 is the side of the next pass; 0 tracks or direction 0
    // take away a turn built before. False when no turn was (re)built.
    bool CreateBoundaryTurn(std::int32_t tracks, std::int32_t direction, double startOffset, double endOffset);

    // Where the next pass (the machine's path after the turn) meets the
    // headland boundary, walking its ring from edgeIndex the way the turn
    // goes; an unset position when it does not.
    GPSPosition FindNextPathIntersection(const BR_Boundary* boundary, std::int32_t edgeIndex, std::int32_t direction);

    // How many pieces an extension of length gets: none below minimum, else
    // steps of step, or of minimum when step is shorter than that.
    static unsigned CountExtensionSegments(double length, double minimum, double step);
    // The chain followed distance behind along source, one segment per
    // source segment; false when it could not give as many.
    static bool ShiftSegmentsBack(const CurveTrackSegmentContainer& source, double distance,
                                  CurveTrackSegmentContainer& out);

private:
    struct LocalPoint {
        double north = 0.0;
        double east = 0.0;
    };

    bool BuildTurn(std::int32_t tracks, std::int32_t direction, double start, double end);
    bool GetTurnPaths();
    void DiscardTurn();
    void GetTravelHeadings();
    BoundaryIntersection GetBoundaryIntersection();
    bool ReuseStoredIntersection();
    bool SetTurnStartPoints(GPSPosition position, float heading, double distance);
    bool FindStartPoints(double start);
    bool CreateNextPath(std::int32_t tracks, std::int32_t direction);
    bool FindEndPoints(std::int32_t direction, const BoundaryIntersection& intersection, double end);
    bool CreateTurn(std::int32_t tracks);
    bool MoveEndPoints(float heading, double length);
    void AddExtension(CurveTrackSegmentContainer& chain, bool atFront, float heading, double length, double step);
    bool BuildTurnSegmentLists(const CurveTrackSegmentContainer& generated, double trail,
                               CurveTrackSegmentContainer& machineList, CurveTrackSegmentContainer& implementList);
    static bool TrimSegmentStarts(CurveTrackSegmentContainer& implementList, CurveTrackSegmentContainer& machineList,
                                  const LocalPoint& implementPoint, const LocalPoint& machinePoint);
    static bool TrimSegmentEnds(CurveTrackSegmentContainer& implementList, CurveTrackSegmentContainer& machineList,
                                const LocalPoint& implementPoint, const LocalPoint& machinePoint);
    bool ToLocal(const PathBoundaryTurn& path, const GPSPosition& position, LocalPoint& out) const;

    PathManager* m_pathManager = nullptr;
    ExtentPathCreator* m_extentPathCreator = nullptr;
    TransitionMonitor* m_boundaryCrossingTracker = nullptr;
    TrackingModeTask* m_trackingMode = nullptr;
    BoundaryTurnTrackTask* m_turnGenerator = nullptr;
    ImplementGuidanceTask* m_implementGuidance = nullptr;
    PathMapHelper* m_pathMapHelper = nullptr;
    GeographicProjection m_projection;
    IPoint* m_pointA = nullptr;
    IPoint* m_pointB = nullptr;
    IPoint* m_crossingPoint = nullptr;
    LineSegment m_pathSegment;

    // The turn under construction.
    int m_offset = 0;
    PathBoundaryTurn* m_machineTurn = nullptr;
    PathBoundaryTurn* m_implementTurn = nullptr;
    PathBase* m_machinePrevious = nullptr;
    PathBase* m_implementPrevious = nullptr;
    PathBase* m_machineNext = nullptr;
    PathBase* m_implementNext = nullptr;
    BoundaryIntersection m_intersection;
    GPSPosition m_machineStart{GPSPosition::UNITS_MILLIMETRES};
    GPSPosition m_implementStart{GPSPosition::UNITS_MILLIMETRES};
    GPSPosition m_machineEnd{GPSPosition::UNITS_MILLIMETRES};
    GPSPosition m_implementEnd{GPSPosition::UNITS_MILLIMETRES};
    float m_travelHeading = 0.0f;
    float m_returnHeading = 0.0f;
};
