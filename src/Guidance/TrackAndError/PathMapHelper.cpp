#include "TrackAndError/PathMapHelper.hpp"

#include <cstring>

#include "CurvedTrack/CurveTrackSegmentContainer.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "IPC/IPCMessage.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "TrackAndError/GuidanceCurvedPredictedSegmentsWriter.hpp"
#include "TrackAndError/PathBoundaryTurn.hpp"
#include "TrackAndError/PathManager.hpp"
#include "TrackAndError/TrackAndErrorLogs.hpp"

void PathMapHelper::DrawBoundaryPath(const PathBoundaryTurn* path)
{
    if (m_task == nullptr)
        return;
    GuidanceCurvedPredictedSegments* object = m_task->GetCurvedPredictedSegmentsObject();
    if (object == nullptr)
        return;
    {
        GuidanceCurvedPredictedSegmentsWriter writer(object);
        writer.SetFieldTag(m_fieldId);
        std::uint32_t count = 0;
        CurveTrackSegmentContainer segments;
        if (path != nullptr && path->GetMergedAheadSegments(segments))
            for (const CurvedTrackLineSegment& segment : segments.Items())
                if (writer.SetPredictedSegment(count, &segment))
                    ++count;
        writer.SetNumPredictedSegments(count);
        if (path != nullptr)
            writer.SetCurvedOrigin(path->GetReferencePosition());
        writer.SetCurvedTrackRecordedData(nullptr);
        writer.SetRefreshRecordedPath(0);
        writer.SetNumRecordedPoints(0);
    }
    // Taken once the writer has let the copy go: publishing locks it.
    IPCDataObjectUpdateMessage update;
    std::memcpy(&update, object->GetUpdateMessage(), sizeof update);
    const std::uint32_t queue = m_task->GetClientQueue(CLIENT_MAP_SUPPORT);
    if (queue != 0)
        MsgQSend(queue, &update, sizeof update, 0, 0);
}

void PathMapHelper::ClearBoundaryPath()
{
    DebugHistoryLog(TrackAndErrorLog(), "PathMapHelper::ClearBoundaryPath!!!!!");
    const PathBoundaryTurn empty;
    DrawBoundaryPath(&empty);
}

void PathMapHelper::OnPathsChanged(PathManager& manager)
{
    if (!manager.CheckPending())
        return;
    const PathBase* current = manager.GetPath(1, 0);
    if (current != nullptr && current->IsNew())
        ClearBoundaryPath();
}
