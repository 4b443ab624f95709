#pragma once

#include <cstdint>
#include <vector>

#include "GPSDataObject/GPSPosition.hpp"

class ExtentPathCreator;
class PathManager;
class TrackingModeTask;
class TransitionMonitor;

// The headland turn is not built yet: confirming one builds nothing.

// Builds the headland turn the operator confirmed.
class BoundaryTurnCreator {
public:
    void Initialize(PathManager* manager, ExtentPathCreator* creator, TransitionMonitor* headland,
                    TrackingModeTask* turnMode);
    void SetCurrentMode(TrackingModeTask* mode) { m_currentMode = mode; }
    void CreateTurn(std::int32_t tracks, std::int32_t direction, double startOffset, double endOffset);

private:
    PathManager* m_pathManager = nullptr;
    ExtentPathCreator* m_extentCreator = nullptr;
    TransitionMonitor* m_headlandMonitor = nullptr;
    TrackingModeTask* m_boundaryTurnMode = nullptr;
    TrackingModeTask* m_currentMode = nullptr;
};
