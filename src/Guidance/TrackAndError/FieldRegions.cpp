#include "TrackAndError/FieldRegions.hpp"

#include "DebugHistory/DebugHistory.hpp"
#include "TrackAndError/TrackAndErrorLogs.hpp"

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
