#pragma once

#include <cstdint>

#include "TrackAndError/PathBase.hpp"

// The one path-manager lookup the mode selection needs: the path at a
// position relative to a list's current node (0 the current one, +1 the
// next), only when it is valid.
class ValidPathLookup {
public:
    virtual PathBase* GetValidPath(int list, int position) const = 0;

protected:
    ~ValidPathLookup() = default;
};

// The list that holds the machine's own path.
constexpr int MACHINE_PATH_LIST = 1;

std::int32_t PathTypeToTrackingMode(PathType type);
PathType TrackingModeToPathType(std::int32_t mode);
// Whether the guided point has gone beyond the path's end.
bool IsPathPassed(const PathBase& path);
// The mode the machine's current and next paths call for; keepTurn holds a
// boundary turn until it is passed.
std::int32_t SelectTrackingMode(const ValidPathLookup& manager, std::int32_t currentMode, bool keepTurn);
