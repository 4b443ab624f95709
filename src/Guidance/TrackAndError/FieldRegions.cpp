#include "TrackAndError/FieldRegions.hpp"

#include "BoundaryRecording/BR_Boundary.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "TrackAndError/TrackAndErrorLogs.hpp"

void RegionTransitionFinder::Initialize()
{
    DebugHistoryLog(TrackAndErrorLog(), "Region Finder successfully initialized");
}

void RegionTransitionFinder::SetBoundaryCollection(const std::vector<BR_Boundary*>& list)
{
    bool exterior = false;
    for (const BR_Boundary* boundary : list)
        exterior = exterior || (boundary != nullptr && boundary->GetBoundaryType() == BR_Boundary::EXTERIOR);
    DebugHistoryLog(TrackAndErrorLog(), exterior ? "Region Finder: exterior boundary found"
                                                 : "Region Finder: no exterior boundary");
}

void CollisionDetection::Initialize(PathManager* manager, RegionTransitionFinder* finder)
{
    m_pathManager = manager;
    m_regionFinder = finder;
}

void CollisionDetection::SetBoundaries(const BR_MinimumBoundingRectangle*, const std::vector<BR_Boundary*>& list)
{
    DebugHistoryLog(TrackAndErrorLog(), "Boundaries Set (Size: %d)", int(list.size()));
}

void BoundaryTurnCreator::Initialize(PathManager* manager, ExtentPathCreator* creator, TransitionMonitor* headland,
                                     TrackingModeTask* turnMode)
{
    m_pathManager = manager;
    m_extentCreator = creator;
    m_headlandMonitor = headland;
    m_boundaryTurnMode = turnMode;
}

void BoundaryTurnCreator::CreateTurn(std::int32_t tracks, std::int32_t direction, double, double)
{
    DebugHistoryLog(TrackAndErrorLog(), "Settings (tracks, direction): %d,%d", tracks, direction);
}
