#pragma once

#include <cstdint>

#include "BDC/BDC_ERID.hpp"

class GuidanceCurvedPredictedSegments;
class PathBoundaryTurn;
class PathManager;

// What the map helper needs of the task that owns it: the predicted-segments
// copy being written and the queue of a client by its index.
class PathMapHost {
public:
    virtual GuidanceCurvedPredictedSegments* GetCurvedPredictedSegmentsObject() const = 0;
    virtual std::uint32_t GetClientQueue(std::uint32_t client) const = 0;

protected:
    ~PathMapHost() = default;
};

// Shows the headland turn the machine is about to drive on the guidance map,
// in the predicted segments the curved modes use for their path ahead, and
// takes it away again. Runs on the track-and-error thread.
class PathMapHelper {
public:
    static constexpr std::uint32_t CLIENT_MAP_SUPPORT = 1;

    virtual ~PathMapHelper() = default;

    void SetTask(PathMapHost* task) { m_task = task; }
    void SetFieldId(const BDC_ERID& id) { m_fieldId = id; }
    const BDC_ERID& GetFieldId() const { return m_fieldId; }

    // Publishes the turn's segments ahead, or none without a path.
    void DrawBoundaryPath(const PathBoundaryTurn* path);
    void ShowBoundaryPath(const PathBoundaryTurn* path) { DrawBoundaryPath(path); }
    void ClearBoundaryPath();
    // A machine path that was laid anew leaves no turn to show.
    void OnPathsChanged(PathManager& manager);

private:
    PathMapHost* m_task = nullptr;
    BDC_ERID m_fieldId{};
};
