/*
 * Keeps one path list per guided line and moves them all in step with the tracking mode. A change
 * of mode either rebuilds the lists as a pass, a turn and a pass, or steps each list on to its
 * next path, adding a new turn and pass when a pass is left for its turn. Lookups count from the
 * current path of a list, and the change flags of the paths feed one shared pending mark.
 */
#include "TrackAndError/PathManager.hpp"

#include "DebugHistory/DebugHistory.hpp"
#include "GuidanceData/GuidanceTypes.hpp"
#include "TrackAndError/PathBoundaryTurn.hpp"
#include "TrackAndError/TrackAndErrorLogs.hpp"

PathType PathManager::GetPathType(std::uint32_t mode)
{
    return TrackingModeToPathType(static_cast<std::int32_t>(mode));
}

bool PathManager::UsesPaths(std::uint32_t mode)
{
    return mode == TRACKING_MODE_STRAIGHT_TRACK || mode == TRACKING_MODE_BOUNDARY_TURN;
}

PathLinkedList* PathManager::List(int list)
{
    return list >= 0 && list < LIST_COUNT ? &m_lists[static_cast<std::size_t>(list)] : nullptr;
}

const PathLinkedList* PathManager::List(int list) const
{
    return list >= 0 && list < LIST_COUNT ? &m_lists[static_cast<std::size_t>(list)] : nullptr;
}

PathNode* PathManager::AppendPath(int list, PathType type)
{
    PathLinkedList* paths = List(list);
    if (paths == nullptr)
        return nullptr;
    PathNode* node = paths->Append(type);
    if (node == nullptr || node->path == nullptr)
        return node;
    // Nodes without a path carry no number and are skipped: after path 3 and an empty node the new
    // path gets 4. The first path in a list gets 1.
    const PathNode* previous = node->previous;
    while (previous != nullptr && previous->path == nullptr)
        previous = previous->previous;
    node->path->SetPathId(previous == nullptr ? 1u : previous->path->GetPathId() + 1u);
    return node;
}

void PathManager::Reset()
{
    for (auto& list : m_lists)
        list.Clear();
    // The paths are made for the stored mode, so callers must store the new mode before they
    // reset.
    const PathType type = GetPathType(m_trackingMode);
    DebugHistoryLog(PathHandlingLog(), "PathManager::Reset - Tracking mode is %u, Path type is %u", m_trackingMode,
                    static_cast<std::uint32_t>(type));
    if (type == PATH_UNKNOWN || !UsesPaths(m_trackingMode))
        return;
    for (int list = 0; list < LIST_COUNT; ++list) {
        AppendPath(list, type);
        AppendPath(list, PATH_BOUNDARY_TURN);
        AppendPath(list, type);
    }
}

void PathManager::StoreMode(std::uint32_t mode)
{
    m_trackingMode = mode;
    DebugHistoryLog(PathHandlingLog(), "New Tracking mode: %d", static_cast<std::int32_t>(mode));
}

void PathManager::SetTrackingMode(std::uint32_t mode)
{
    const std::uint32_t current = m_trackingMode;
    if (!UsesPaths(current)) {
        StoreMode(mode);
        // Entering a turn from a mode without paths keeps whatever the lists hold.
        if (mode != TRACKING_MODE_BOUNDARY_TURN && UsesPaths(mode)) {
            m_lastPathMode = mode;
            Reset();
        }
        return;
    }
    // Leaving the path modes empties the lists. Going to a straight track when the last path mode
    // noted was a different one rebuilds them, since their passes were not made for it.
    if (!UsesPaths(mode) || (mode == TRACKING_MODE_STRAIGHT_TRACK && mode != m_lastPathMode)) {
        StoreMode(mode);
        Reset();
        if (UsesPaths(mode))
            m_lastPathMode = mode;
        return;
    }
    // A repeated mode must not step the lists, or each such call would move guidance one path
    // further.
    if (mode == current)
        return;
    StepListsOn(current, mode);
    StoreMode(mode);
}

void PathManager::StepListsOn(std::uint32_t previousMode, std::uint32_t newMode)
{
    // List 0 decides for all the lists: without a current node there, none of them is stepped.
    PathNode* machineCurrent = m_lists[0].GetCurrent();
    if (machineCurrent == nullptr)
        return;
    // Leaving a pass for its turn: every list gets the turn and the pass after it.
    if (machineCurrent->path != nullptr && machineCurrent->path->GetPathType() != PATH_BOUNDARY_TURN &&
        newMode == TRACKING_MODE_BOUNDARY_TURN) {
        // Appending comes before the move, so paths lie ahead when the turn begins: from pass,
        // turn, pass with the first current, the lists grow to five paths and the turn becomes
        // current with three after it.
        for (int list = 0; list < LIST_COUNT; ++list) {
            AppendPath(list, PATH_BOUNDARY_TURN);
            AppendPath(list, GetPathType(previousMode));
        }
    }
    // Each list keeps at most two paths behind its current one.
    for (auto& list : m_lists) {
        PathNode* current = list.MoveToNext();
        if (current == nullptr)
            continue;
        // With paths 1 to 6 and 4 current, keep is 2, so only 1 is removed and 2 and 3 remain
        // behind.
        PathNode* keep = current->previous != nullptr ? current->previous->previous : nullptr;
        if (keep == nullptr || keep->previous == nullptr)
            continue;
        while (list.GetFirst() != keep && list.RemoveFirst()) {
        }
    }
}

PathNode* PathManager::GetCurrentNode(int list) const
{
    const PathLinkedList* paths = List(list);
    return paths != nullptr ? paths->GetCurrent() : nullptr;
}

// Positive k goes ahead, negative k back, and 0 is the current node. Running off either end gives
// null.
PathNode* PathManager::Walk(int list, int k) const
{
    PathNode* node = GetCurrentNode(list);
    for (; node != nullptr && k > 0; --k)
        node = node->next;
    for (; node != nullptr && k < 0; ++k)
        node = node->previous;
    return node;
}

PathBase* PathManager::GetPath(int list, int k) const
{
    PathNode* node = Walk(list, k);
    return node != nullptr ? node->path.get() : nullptr;
}

PathBase* PathManager::GetValidPath(int list, int k) const
{
    PathBase* path = GetPath(list, k);
    return path != nullptr && path->IsValid() ? path : nullptr;
}

PathBoundaryTurn* PathManager::FindBoundaryTurnAhead(int list, int& offset) const
{
    // Only the next two paths are looked at, so a turn that is itself current is not found. An
    // offset of 0 goes with the null result.
    for (int k = 1; k <= 2; ++k) {
        PathBase* path = GetPath(list, k);
        if (path != nullptr && path->GetPathType() == PATH_BOUNDARY_TURN) {
            offset = k;
            return static_cast<PathBoundaryTurn*>(path);
        }
    }
    offset = 0;
    return nullptr;
}

void PathManager::ResetOtherPaths()
{
    for (const auto& list : m_lists) {
        const PathNode* current = list.GetCurrent();
        for (PathNode* node = list.GetFirst(); node != nullptr; node = node->next) {
            if (node == current || node->path == nullptr)
                continue;
            // Reset marks a path new and modified, so the flags are cleared after it; otherwise
            // these emptied paths would count as pending changes.
            node->path->Reset();
            node->path->ClearChangeFlags();
        }
    }
}

// Acknowledges the changes of the current path and those after it, along with the mark itself.
void PathManager::ClearPending()
{
    m_pending = false;
    for (const auto& list : m_lists)
        for (PathNode* node = list.GetCurrent(); node != nullptr; node = node->next)
            if (node->path != nullptr)
                node->path->ClearChangeFlags();
}

// A mark that is already set is returned without looking at the paths, and nothing here lowers it.
// Otherwise the first new or modified path in any list, passed ones included, raises it.
bool PathManager::CheckPending()
{
    for (const auto& list : m_lists) {
        for (PathNode* node = list.GetFirst(); node != nullptr && !m_pending; node = node->next)
            if (node->path != nullptr && (node->path->IsNew() || node->path->IsModified()))
                m_pending = true;
        if (m_pending)
            break;
    }
    return m_pending;
}
