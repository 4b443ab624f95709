#include "TrackAndError/PathQueries.hpp"

#include <cmath>

#include "GuidanceData/GuidanceTypes.hpp"
#include "TrackAndError/PathBoundaryTurn.hpp"
#include "TrackAndError/PathStraight.hpp"

std::int32_t PathTypeToTrackingMode(PathType type)
{
    switch (type) {
    case PATH_STRAIGHT:
        return TRACKING_MODE_STRAIGHT_TRACK;
    case PATH_CURVED:
        return TRACKING_MODE_CURVED_TRACK;
    case PATH_BOUNDARY_TURN:
        return TRACKING_MODE_BOUNDARY_TURN;
    case PATH_CIRCLE:
        return TRACKING_MODE_CIRCLE_TRACK;
    default:
        return TRACKING_MODE_OFF;
    }
}

PathType TrackingModeToPathType(std::int32_t mode)
{
    switch (mode) {
    case TRACKING_MODE_STRAIGHT_TRACK:
        return PATH_STRAIGHT;
    case TRACKING_MODE_CURVED_TRACK:
        return PATH_CURVED;
    case TRACKING_MODE_CIRCLE_TRACK:
        return PATH_CIRCLE;
    case TRACKING_MODE_BOUNDARY_TURN:
        return PATH_BOUNDARY_TURN;
    default:
        return PATH_UNKNOWN;
    }
}

bool IsPathPassed(const PathBase& path)
{
    if (path.GetPathType() == PATH_STRAIGHT) {
        const auto* straight = dynamic_cast<const PathStraight*>(&path);
        if (straight == nullptr || IsUnsetDistance(straight->GetEndDistance()))
            return false;
        const double along = straight->GetAlongDistance();
        return straight->IsForward() ? along > straight->GetEndDistance() : along < straight->GetEndDistance();
    }
    if (path.GetPathType() == PATH_BOUNDARY_TURN) {
        const auto* turn = dynamic_cast<const PathBoundaryTurn*>(&path);
        return turn != nullptr &&
               std::fabs(turn->GetPassedLength() + turn->GetAlongDistance()) > std::fabs(turn->GetLength());
    }
    return false;
}

std::int32_t SelectTrackingMode(const ValidPathLookup& manager, std::int32_t currentMode, bool keepTurn)
{
    const PathBase* current = manager.GetValidPath(MACHINE_PATH_LIST, 0);
    if (current == nullptr)
        return currentMode;
    const PathBase* next = manager.GetValidPath(MACHINE_PATH_LIST, 1);
    const std::int32_t mode = PathTypeToTrackingMode(current->GetPathType());
    if (next != nullptr && ((mode == TRACKING_MODE_BOUNDARY_TURN && !keepTurn) || IsPathPassed(*current)))
        return PathTypeToTrackingMode(next->GetPathType());
    return mode;
}
