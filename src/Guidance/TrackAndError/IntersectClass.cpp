/*
 * Keeps the crossings of guidance paths with boundaries in three sorted groups per path list:
 * ahead of the machine, outside the driven window of a straight pass, and already passed. Update
 * is the main entry: its first call after a Clear searches the paths, and later calls only repair
 * what changed around the active path. Each found record gets an id, is classified against the
 * machine's place on the active path and is inserted in order. The Get methods first shift newly
 * crossed records from ahead to passed, then return one record with its distance. Stored records
 * keep their own distance field, because distances are worked out on copies.
 */
#include "TrackAndError/IntersectClass.hpp"

#include <cmath>

#include "DebugHistory/DebugHistory.hpp"
#include "TrackAndError/PathBoundaryTurn.hpp"
#include "TrackAndError/PathManager.hpp"
#include "TrackAndError/PathStraight.hpp"
#include "TrackAndError/TrackAndErrorLogs.hpp"

namespace {

// Whether e stays in front of a new record r in the ahead and outside
// groups (travel order, equal records keep their arrival order); the passed
// group keeps the opposite.
bool StaysBefore(const PathIntersection& e, const PathIntersection& r, bool passed)
{
    // Path id is the first key, so the records of one path always form one run;
    // RemovePathIntersections depends on that.
    bool before = false;
    if (e.pathId != r.pathId)
        before = passed ? e.pathId > r.pathId : e.pathId < r.pathId;
    else if (e.segmentIndex != r.segmentIndex)
        before = passed ? e.segmentIndex > r.segmentIndex : e.segmentIndex < r.segmentIndex;
    else {
        // The direction comes from the record already stored. In the passed group, with e at 100
        // and r at 200 on a forward path, f is true and its negation lets r go in front, so the
        // latest crossing leads.
        const bool f = e.forward != 0 ? e.alongDistance <= r.alongDistance : e.alongDistance >= r.alongDistance;
        before = passed ? !f : f;
    }
    return before;
}

// The order the search results are numbered in. Not a strict weak ordering
// (all three conditions at once), which is why the sort below is written
// out rather than left to the library.
bool GoesBefore(const PathIntersection& a, const PathIntersection& b)
{
    // Two records can each fail to go before the other: segment 1 at 50 and segment 2 at 10 do,
    // and they stay in the order they were found. This affects the numbering and the order of
    // arrival; the order within a group comes from StaysBefore.
    return a.pathId <= b.pathId && a.segmentIndex <= b.segmentIndex && a.alongDistance < b.alongDistance;
}

// A stable merge sort: an element of the right run is taken first only when
// it goes before the left run's head.
void MergeSort(PathIntersectionList& records)
{
    if (records.size() < 2)
        return;
    // Both halves are copies, so the merge can write over records freely. Five records split into
    // two and three.
    const auto middle = records.begin() + std::ptrdiff_t(records.size() / 2);
    PathIntersectionList left(records.begin(), middle);
    PathIntersectionList right(middle, records.end());
    MergeSort(left);
    MergeSort(right);
    std::size_t i = 0, j = 0, k = 0;
    // The right head is tested against the left one, not the reverse, so a tie takes the left
    // record and the sort stays stable.
    while (i < left.size() && j < right.size())
        records[k++] = GoesBefore(right[j], left[i]) ? right[j++] : left[i++];
    while (i < left.size())
        records[k++] = left[i++];
    while (j < right.size())
        records[k++] = right[j++];
}

bool SamePlace(const PathIntersection& a, const PathIntersection& b)
{
    // The zeros matter if a getter leaves its output untouched: the comparison then still works on
    // defined values.
    double aLat = 0.0, aLon = 0.0, bLat = 0.0, bLon = 0.0;
    a.position.GetLatitude(aLat);
    a.position.GetLongitude(aLon);
    b.position.GetLatitude(bLat);
    b.position.GetLongitude(bLon);
    // The tolerance only absorbs rounding: near 1.0 doubles lie about 2.2e-16 apart, so 1e-14
    // spans a few dozen steps.
    return std::fabs(aLon - bLon) <= 1e-14 && std::fabs(aLat - bLat) <= 1e-14;
}

const PathStraight* AsStraight(const PathBase* path)
{
    // Null comes back for a null path, for another type tag and for a failed cast alike, so
    // callers use the result as both type test and null test.
    return path != nullptr && path->GetPathType() == PATH_STRAIGHT ? dynamic_cast<const PathStraight*>(path)
                                                                   : nullptr;
}

const PathBoundaryTurn* AsTurn(const PathBase* path)
{
    return path != nullptr && path->GetPathType() == PATH_BOUNDARY_TURN ? dynamic_cast<const PathBoundaryTurn*>(path)
                                                                        : nullptr;
}

// Travel along a pass since its start point, whichever way it is driven.
double DrivenSinceStart(const PathStraight& pass)
{
    // On a pass driven backwards the along distance falls: started at 900 and now at 650, d is
    // -250 and the result 250.
    const double d = pass.GetAlongDistance() - pass.GetStartDistance();
    return pass.IsForward() ? d : -d;
}

} // namespace

IntersectClass::IntersectClass() = default;

void IntersectClass::Initialize(PathManager* manager, int mode)
{
    // Dropping the records also resets the computed flags, so the next Update searches again with
    // the new manager and mode.
    Clear();
    m_pathManager = manager;
    m_mode = mode;
    m_intersectionFinder.Initialize();
    Clear();
}

void IntersectClass::SetBoundaries(const BR_MinimumBoundingRectangle* extent, const std::vector<BR_Boundary*>& list)
{
    // Stored crossings belong to the former boundaries and would otherwise survive, since Update
    // only searches again where a path has changed.
    Clear();
    m_intersectionFinder.SetBoundaries(extent != nullptr ? *extent : BR_MinimumBoundingRectangle{}, list);
}

void IntersectClass::Clear()
{
    for (int list = 0; list < LIST_COUNT; ++list) {
        // Indexing creates a missing entry, so after this each group has an entry, possibly empty,
        // for each list from 0 to LIST_COUNT - 1.
        for (auto& group : m_groups)
            group[list].clear();
        m_computed[std::size_t(list)] = false;
    }
}

void IntersectClass::EnsureEntries(int list)
{
    // The index expression is there for its side effect: it adds an empty entry if there is none
    // and leaves existing records alone. Without an entry FindGroup returns null and insertions
    // are refused.
    for (auto& group : m_groups)
        group[list];
}

IntersectClass::Group* IntersectClass::FindGroup(int list, int group)
{
    if (group < AHEAD || group > PASSED)
        return nullptr;
    auto it = m_groups[group].find(list);
    return it == m_groups[group].end() ? nullptr : &it->second;
}

bool IntersectClass::InsertIntersection(int list, const PathIntersection& record, int group)
{
    // Fails only when the group number is out of range or the list has no entry. A linear walk
    // finds the place, and the record goes before the first one that need not stay in front of it.
    Group* g = FindGroup(list, group);
    if (g == nullptr)
        return false;
    const bool passed = group == PASSED;
    auto at = g->begin();
    while (at != g->end() && StaysBefore(*at, record, passed))
        ++at;
    g->insert(at, record);
    return true;
}

void IntersectClass::RemoveIntersection(int list, std::int32_t id, int group)
{
    if (Group* g = FindGroup(list, group)) {
        for (auto it = g->begin(); it != g->end(); ++it) {
            if (it->id == id) {
                g->erase(it);
                // Leaves at once, because the erase invalidates the iterator the loop would
                // advance. An id that is not found changes nothing.
                return;
            }
        }
    }
}

void IntersectClass::RemovePathIntersections(int list, std::int32_t pathId, int group)
{
    Group* g = FindGroup(list, group);
    if (g == nullptr)
        return;
    // A path's records lie together: the first run is all of them.
    auto first = g->begin();
    while (first != g->end() && first->pathId != pathId)
        ++first;
    auto last = first;
    while (last != g->end() && last->pathId == pathId)
        ++last;
    // If the path has no records, both iterators are at the end and the erase does nothing.
    g->erase(first, last);
}

// Applies a change to the record with this id by taking it out and inserting it again, which keeps
// the group sorted even if the change touched a sort key. The outside group is not searched, so
// ids there are silently ignored.
template <typename Change>
void IntersectClass::Modify(int list, std::int32_t id, Change change)
{
    for (int group : {AHEAD, PASSED}) {
        Group* g = FindGroup(list, group);
        if (g == nullptr)
            continue;
        for (auto it = g->begin(); it != g->end(); ++it) {
            if (it->id != id)
                continue;
            PathIntersection record = *it;
            g->erase(it);
            change(record);
            InsertIntersection(list, record, group);
            return;
        }
    }
}

void IntersectClass::SetTransition(int list, std::int32_t id, bool ignored, std::uint16_t code, double offset)
{
    // The ignored flag makes GetNearestAhead and GetNearestPassed skip the record. It lives only
    // as long as the record: crossings found again by a new search get new ids and do not inherit
    // it.
    Modify(list, id, [&](PathIntersection& r) {
        r.ignored = ignored ? 1 : 0;
        r.transitionCode = code;
        r.transitionOffset = offset;
    });
}

void IntersectClass::SetReported(int list, std::int32_t id, bool reported)
{
    Modify(list, id, [&](PathIntersection& r) { r.reported = reported ? 1 : 0; });
}

bool IntersectClass::IsAhead(int list, const PathIntersection& record) const
{
    const PathBase* active = m_pathManager != nullptr ? m_pathManager->GetValidPath(list, 0) : nullptr;
    if (active == nullptr)
        return false;
    // Path ids rise in the direction of travel, so for records on other paths comparing ids is
    // enough.
    const auto activeId = std::int32_t(active->GetPathId());
    if (record.pathId != activeId)
        return record.pathId > activeId;
    // Equality counts as ahead: a crossing at the guided point is still to come.
    if (const PathStraight* pass = AsStraight(active)) {
        return pass->IsForward() ? pass->GetAlongDistance() <= record.alongDistance
                                 : pass->GetAlongDistance() >= record.alongDistance;
    }
    if (const PathBoundaryTurn* turn = AsTurn(active)) {
        CurvedTrackLineSegment current;
        if (!turn->GetCurrentSegment(current))
            return false;
        // Within the current segment the along distance decides, otherwise the segment number. At
        // 12 along segment 3, a crossing at 12 or beyond in segment 3 is ahead, as is one in
        // segment 5, but not one in segment 2.
        if (current.GetId() == record.segmentIndex)
            return turn->GetAlongDistance() <= record.alongDistance;
        return current.GetId() < record.segmentIndex;
    }
    return false;
}

bool IntersectClass::IsInsideWindow(const PathIntersection& record, const PathStraight& path)
{
    // Turns the comparison round for a backward record. With start 900 and end 100, a crossing at
    // 400 is inside because 900 >= 400 and 400 >= 100. Both limits belong to the window, and an
    // unset limit leaves that side open.
    const auto notAfter = [&](double a, double b) { return record.forward != 0 ? a <= b : a >= b; };
    const double start = path.GetStartDistance();
    const double end = path.GetEndDistance();
    return (IsUnsetDistance(start) || notAfter(start, record.alongDistance)) &&
           (IsUnsetDistance(end) || notAfter(record.alongDistance, end));
}

bool IntersectClass::ClassifyIntersection(int list, int offset, PathIntersection record)
{
    // The offset must lead to the path the record was found on, since the record is tied to
    // whatever path lies there. Without a valid path it is dropped.
    PathBase* path = m_pathManager != nullptr ? m_pathManager->GetValidPath(list, offset) : nullptr;
    if (path == nullptr)
        return false;
    record.path = path;
    const PathStraight* pass = AsStraight(path);
    // Only straight passes have a window; a crossing on any other path counts as inside and so
    // never lands in the outside group.
    const bool inside = pass == nullptr || IsInsideWindow(record, *pass);
    if (IsAhead(list, record))
        return InsertIntersection(list, record, inside ? AHEAD : OUTSIDE);
    // Outside the window of a path already passed: never driven over.
    if (!inside)
        return false;
    return InsertIntersection(list, record, PASSED);
}

bool IntersectClass::ComputePathIntersections(int list, const PathBase* path, int offset)
{
    PathIntersectionList found;
    if (!m_intersectionFinder.FindIntersections(path, found))
        return false;
    // Sorting comes before numbering so that ids follow the order along the path as far as
    // GoesBefore can tell it.
    MergeSort(found);
    bool classified = false;
    for (PathIntersection& record : found) {
        record.id = NextId();
        // The call stands on the left of the || so that it runs for each record; the other way
        // round, the first success would stop the rest from being stored.
        classified = ClassifyIntersection(list, offset, record) || classified;
    }
    return classified;
}

void IntersectClass::ComputeAll(int list)
{
    // Walks from the active path onward to the first offset without a valid path. The manager is
    // used unchecked, so the caller must have tested it.
    for (int offset = 0;; ++offset) {
        const PathBase* path = m_pathManager->GetValidPath(list, offset);
        if (path == nullptr)
            break;
        ComputePathIntersections(list, path, offset);
    }
    // Set even when nothing was found, so a list without crossings is not searched in full on each
    // Update.
    m_computed[std::size_t(list)] = true;
}

void IntersectClass::ComputePassedPaths(int list)
{
    // Runs backwards from the path before the active one. Those ids are lower than the active one,
    // so their crossings end in the passed group, or are dropped if outside the pass's window.
    for (int offset = -1;; --offset) {
        const PathBase* path = m_pathManager->GetValidPath(list, offset);
        if (path == nullptr)
            break;
        ComputePathIntersections(list, path, offset);
    }
}

bool IntersectClass::MoveIntersections(int list, const PathBase* path, int from, int to)
{
    Group* source = FindGroup(list, from);
    // Without a path to measure against nothing can be said to have moved.
    if (source == nullptr || FindGroup(list, to) == nullptr || path == nullptr)
        return false;
    const PathStraight* pass = AsStraight(path);
    const auto pathId = std::int32_t(path->GetPathId());
    bool moved = false;
    std::size_t i = 0;
    while (i < source->size()) {
        // A copy, because the record is inserted into the target before it is erased from the
        // source.
        const PathIntersection record = (*source)[i];
        bool move = false;
        if (from == AHEAD && to == PASSED)
            move = !IsAhead(list, record);
        else if (from == AHEAD && to == OUTSIDE)
            move = pass != nullptr && record.pathId == pathId && !IsInsideWindow(record, *pass);
        else if (from == OUTSIDE && to == AHEAD)
            move = pass != nullptr && record.pathId == pathId && IsInsideWindow(record, *pass);
        if (move) {
            InsertIntersection(list, record, to);
            source->erase(source->begin() + std::ptrdiff_t(i));
            moved = true;
            // The index stays put: after the erase the next record has slid into this place.
            continue;
        }
        // Ahead records run in travel order: the first one still ahead ends the walk.
        if ((from == AHEAD && to == PASSED) || moved)
            break;
        ++i;
    }
    return moved;
}

void IntersectClass::PruneOldPassed(int list)
{
    const PathBase* active = m_pathManager->GetValidPath(list, 0);
    if (active == nullptr)
        return;
    // Passed records are kept for the two paths before the active one, as far back as
    // ComputePastDistance can measure. With active path 7, paths 4 and 3 are cleared; taking two
    // ids per call also covers an advance of two paths between calls.
    const auto p = std::int32_t(active->GetPathId());
    if (p > 3)
        RemovePathIntersections(list, p - 3, PASSED);
    if (p > 4)
        RemovePathIntersections(list, p - 4, PASSED);
}

void IntersectClass::RefreshIntersections(int list, bool forceNew, bool forceModified)
{
    if (m_pathManager == nullptr)
        return;
    PruneOldPassed(list);
    for (int offset = 0; offset <= 2; ++offset) {
        // Fetched without the validity test, so that a new path which is not valid still loses its
        // old records; only the search further down needs a valid one.
        PathBase* path = m_pathManager->GetPath(list, offset);
        if (path == nullptr)
            continue;
        const auto id = std::int32_t(path->GetPathId());
        if (path->IsNew() || forceNew) {
            RemovePathIntersections(list, id, AHEAD);
            RemovePathIntersections(list, id, OUTSIDE);
            // The active path can have crossings on both sides of the machine, and the new search
            // stores the passed ones again, so the old ones must go too.
            if (offset == 0)
                RemovePathIntersections(list, id, PASSED);
            if (path->IsValid())
                ComputePathIntersections(list, path, offset);
        } else if (path->IsModified() || forceModified) {
            const PathStraight* pass = AsStraight(path);
            const PathBoundaryTurn* turn = AsTurn(path);
            // Here only the window has changed, not the crossings, so records change group instead
            // of being searched again and keep their ids and flags.
            if (pass != nullptr && (pass->IsEndModified() || forceModified)) {
                MoveIntersections(list, path, OUTSIDE, AHEAD);
                MoveIntersections(list, path, AHEAD, OUTSIDE);
            } else if (turn != nullptr && turn->GetAppendedCount() > 0) {
                // Appended segments can bring new crossings, so the turn is searched again; its
                // records still ahead are replaced under new ids.
                RemovePathIntersections(list, id, AHEAD);
                RemovePathIntersections(list, id, OUTSIDE);
                ComputePathIntersections(list, path, offset);
            }
            // From here on the later paths in this loop are treated as new and searched again. The
            // parameter is a copy, so the caller's flag is unaffected.
            if (forceModified)
                forceNew = true;
        }
    }
}

void IntersectClass::RemoveDuplicates(int list)
{
    for (int group : {AHEAD, PASSED}) {
        Group* g = FindGroup(list, group);
        if (g == nullptr)
            continue;
        std::size_t i = 0;
        while (i + 1 < g->size()) {
            // Compares only position, so neighbours from two different paths also merge. The index
            // moves on only when nothing was removed, which reduces three equal records in a row
            // to the first one. Crossings in different groups are not compared.
            if (SamePlace((*g)[i], (*g)[i + 1]))
                RemoveIntersection(list, (*g)[i + 1].id, group);
            else
                ++i;
        }
    }
}

PathIntersection IntersectClass::ComputeDistanceAhead(int list, const PathIntersection& record) const
{
    PathIntersection out = record;
    const PathBase* active = m_pathManager != nullptr ? m_pathManager->GetValidPath(list, 0) : nullptr;
    // Without a usable record or active path the copy goes back with its distance as it came in.
    if (record.valid == 0 || active == nullptr)
        return out;
    const auto id = std::int32_t(active->GetPathId());
    const PathBase* next = m_pathManager->GetValidPath(list, 1);
    const PathBase* afterNext = m_pathManager->GetValidPath(list, 2);
    if (record.pathId == id) {
        out.distance = std::fabs(active->GetDistanceFromStart(record.alongDistance, record.segmentIndex) -
                                 active->GetCurrentDistanceFromStart());
    } else if (next != nullptr && record.pathId == std::int32_t(next->GetPathId())) {
        // What is left of the active path plus the part of the next one up to the crossing: 40
        // left and 25 into the next give 65. On the path after that, the full length of the next
        // is added: with 100 for it, 40 + 100 + 25 = 165.
        out.distance = std::fabs(active->GetCurrentDistanceToEnd()) +
                       std::fabs(next->GetDistanceFromStart(record.alongDistance, record.segmentIndex));
    } else if (next != nullptr && afterNext != nullptr) {
        out.distance = std::fabs(active->GetCurrentDistanceToEnd()) +
                       std::fabs(next->GetDistanceToEnd(0.0, 0) - next->GetDistanceFromStart(0.0, 0)) +
                       std::fabs(afterNext->GetDistanceFromStart(record.alongDistance, record.segmentIndex));
    } else {
        out.distance = 0.0;
    }
    return out;
}

PathIntersection IntersectClass::ComputePastDistance(int list, const PathIntersection& record) const
{
    PathIntersection out = record;
    const PathBase* active = m_pathManager != nullptr ? m_pathManager->GetValidPath(list, 0) : nullptr;
    if (record.valid == 0 || active == nullptr)
        return out;
    // Stays 0 for combinations of path types that none of the cases below handles.
    out.distance = 0.0;
    const PathBase* p1 = m_pathManager->GetPath(list, -1);
    const PathBase* p2 = m_pathManager->GetPath(list, -2);
    const PathStraight* aPass = AsStraight(active);
    const PathBoundaryTurn* aTurn = AsTurn(active);
    if (aPass == nullptr && aTurn == nullptr) {
        DebugHistoryLog(TrackAndErrorLog(), "ComputePastDistance::Design Error. PathType = %d not supported yet",
                        int(active->GetPathType()));
        return out;
    }
    const double along = record.alongDistance;
    // A negative index counts as segment 0; cast directly it would become a huge unsigned number.
    const std::uint32_t segment = record.segmentIndex < 0 ? 0u : std::uint32_t(record.segmentIndex);
    if (record.pathId == std::int32_t(active->GetPathId())) {
        if (aPass != nullptr) {
            // Positive once the crossing is behind: forward at 500 past a crossing at 420 gives
            // 80, backward at 300 past the same crossing gives 120.
            const double d = aPass->GetAlongDistance() - along;
            out.distance = record.forward != 0 ? d : -d;
        } else {
            // Progress in the turn less the crossing's place in it: 30 along with 200 passed, and
            // a crossing 50 into a segment that begins at 120, give 230 - 170 = 60.
            out.distance = aTurn->GetAlongDistance() + aTurn->GetPassedLength() - aTurn->GetDistanceBetween(0, segment) -
                           along;
        }
        return out;
    }
    // Passes and turns alternate; the previous paths of any other kind give 0.
    if (p1 != nullptr && record.pathId == std::int32_t(p1->GetPathId())) {
        const PathBoundaryTurn* p1Turn = AsTurn(p1);
        const PathStraight* p1Pass = AsStraight(p1);
        // The rest of the previous path after the crossing plus the travel on the active one. A
        // turn of 300 crossed at 250, then 70 driven on the pass, gives 50 + 70 = 120.
        if (aPass != nullptr && p1Turn != nullptr)
            out.distance = (p1Turn->GetLength() - p1Turn->GetDistanceBetween(0, segment) - along) +
                           DrivenSinceStart(*aPass);
        else if (aTurn != nullptr && p1Pass != nullptr)
            out.distance = std::fabs(p1Pass->GetEndDistance() - along) + aTurn->GetAlongDistance() +
                           aTurn->GetPassedLength();
        return out;
    }
    if (p1 != nullptr && p2 != nullptr && record.pathId == std::int32_t(p2->GetPathId())) {
        const PathStraight* p1Pass = AsStraight(p1);
        const PathBoundaryTurn* p1Turn = AsTurn(p1);
        const PathBoundaryTurn* p2Turn = AsTurn(p2);
        const PathStraight* p2Pass = AsStraight(p2);
        // As before, with the whole path in between added: 50 left of the older turn, a pass of
        // 1000 and 40 into the active turn give 1090.
        if (aTurn != nullptr && p1Pass != nullptr && p2Turn != nullptr)
            out.distance = std::fabs(p1Pass->GetEndDistance() - p1Pass->GetStartDistance()) +
                           aTurn->GetAlongDistance() + p2Turn->GetLength() + aTurn->GetPassedLength() -
                           p2Turn->GetDistanceBetween(0, segment) - along;
        else if (aPass != nullptr && p1Turn != nullptr && p2Pass != nullptr)
            out.distance = std::fabs(p2Pass->GetEndDistance() - along) + p1Turn->GetLength() + DrivenSinceStart(*aPass);
    }
    return out;
}

bool IntersectClass::CollectWithDistances(int list, PathIntersectionList& out) const
{
    out.clear();
    const auto ahead = m_groups[AHEAD].find(list);
    if (ahead != m_groups[AHEAD].end())
        for (const PathIntersection& record : ahead->second)
            out.push_back(ComputeDistanceAhead(list, record));
    const auto passed = m_groups[PASSED].find(list);
    if (passed != m_groups[PASSED].end())
        for (const PathIntersection& record : passed->second)
            out.insert(out.begin(), ComputePastDistance(list, record));
    // True means that nothing was collected, and Update and AddCandidates pass this sense on.
    return out.empty();
}

bool IntersectClass::Update(int list, PathIntersectionList& out, bool forceNew, bool forceModified)
{
    out.clear();
    // The range test protects the index into the computed flags below. Such a call gives an empty
    // result and true.
    if (m_pathManager == nullptr || list < 0 || list >= LIST_COUNT)
        return true;
    EnsureEntries(list);
    if (m_computed[std::size_t(list)]) {
        RefreshIntersections(list, forceNew, forceModified);
    } else {
        ComputeAll(list);
        // Only in mode 1 does the first search also look back at paths driven before it; otherwise
        // the passed group starts with the active path's own crossings.
        if (m_mode == 1)
            ComputePassedPaths(list);
    }
    RemoveDuplicates(list);
    return CollectWithDistances(list, out);
}

bool IntersectClass::AddCandidates(int list, const PathIntersectionList& candidates, PathIntersectionList& out)
{
    out.clear();
    const PathBase* active = m_pathManager != nullptr ? m_pathManager->GetValidPath(list, 0) : nullptr;
    if (active == nullptr)
        return true;
    EnsureEntries(list);
    const auto activeId = std::int32_t(active->GetPathId());
    for (PathIntersection candidate : candidates) {
        // A 16-bit difference: earlier paths count as near too.
        const auto offset = std::int16_t(candidate.pathId - activeId);
        if (offset > 3)
            continue;
        candidate.id = NextId();
        ClassifyIntersection(list, offset, candidate);
    }
    return CollectWithDistances(list, out);
}

void IntersectClass::GetIntersection(int list, int group, int n, bool skipIgnored, PathIntersection& out)
{
    out = PathIntersection{};
    // The machine may have moved since the last Update, so crossings it has gone over change group
    // before anything is counted.
    if (m_pathManager != nullptr)
        MoveIntersections(list, m_pathManager->GetValidPath(list, 0), AHEAD, PASSED);
    const Group* g = FindGroup(list, group);
    if (g == nullptr || n < 0)
        return;
    for (const PathIntersection& record : *g) {
        if (skipIgnored && record.ignored != 0)
            continue;
        // Counts from 0, and ignored records that are skipped do not use up a number. Both the
        // ahead and the passed group start with the nearest crossing, so 0 is the nearest; too
        // high an n leaves the default record.
        if (n-- == 0) {
            out = group == PASSED ? ComputePastDistance(list, record) : ComputeDistanceAhead(list, record);
            return;
        }
    }
}

// The two "Nearest" forms skip ignored records, while GetAhead and GetPassed count them, so the
// same n can give different crossings.
void IntersectClass::GetNearestAhead(int list, int n, PathIntersection& out) { GetIntersection(list, AHEAD, n, true, out); }
void IntersectClass::GetAhead(int list, int n, PathIntersection& out) { GetIntersection(list, AHEAD, n, false, out); }
void IntersectClass::GetNearestPassed(int list, int n, PathIntersection& out) { GetIntersection(list, PASSED, n, true, out); }
void IntersectClass::GetPassed(int list, int n, PathIntersection& out) { GetIntersection(list, PASSED, n, false, out); }

void IntersectClass::GetNearestAheadAndPassed(int list, PathIntersection& ahead, PathIntersection& passed)
{
    GetNearestAhead(list, 0, ahead);
    GetNearestPassed(list, 0, passed);
}
