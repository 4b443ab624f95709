#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "TrackAndError/BoundaryIntersectionFinder.hpp"
#include "TrackAndError/PathIntersection.hpp"

class PathBase;
class PathManager;
class PathStraight;

// The crossings of each path list's paths with a set of boundaries, kept in
// three groups: ahead of the guided point, ahead but outside the driven
// window of a straight pass, and passed (most recent first). Crossings are
// searched once per path and then moved between the groups as the guided
// point and the passes' windows move; only new paths, passes whose end
// moved and turns that grew are searched again.
//
// Mode 0 keeps the current and following paths only; mode 1 also the paths
// already passed.
class IntersectClass {
public:
    static constexpr int AHEAD = 0;
    static constexpr int OUTSIDE = 1;
    static constexpr int PASSED = 2;
    static constexpr int LIST_COUNT = 12;

    IntersectClass();
    IntersectClass(const IntersectClass&) = delete;
    IntersectClass& operator=(const IntersectClass&) = delete;

    void Initialize(PathManager* manager, int mode);
    // The boundaries are kept, not owned, until the next call.
    void SetBoundaries(const BR_MinimumBoundingRectangle* extent, const std::vector<BR_Boundary*>& list);
    // Forgets every crossing; ids keep counting.
    void Clear();

    // Ahead and outside records in travel order (nearest first), passed
    // records most recent first; a record equal in order goes after (ahead,
    // outside) or before (passed) the records already there.
    bool InsertIntersection(int list, const PathIntersection& record, int group);

    // Brings the list's crossings up to date and reports every ahead and
    // passed one with its distance, oldest passed first; true when none.
    bool Update(int list, PathIntersectionList& out, bool forceNew, bool forceModified);
    // Takes the candidates whose path lies at most three paths past the
    // active one, under new ids, then reports like Update.
    bool AddCandidates(int list, const PathIntersectionList& candidates, PathIntersectionList& out);
    void SetTransition(int list, std::int32_t id, bool ignored, std::uint16_t code, double offset);
    void SetReported(int list, std::int32_t id, bool reported);

    // The n-th record (or the n-th not ignored) ahead with the distance still
    // to go, or passed with the distance driven since; a fresh record when
    // there is none.
    void GetNearestAhead(int list, int n, PathIntersection& out);
    void GetAhead(int list, int n, PathIntersection& out);
    void GetNearestPassed(int list, int n, PathIntersection& out);
    void GetPassed(int list, int n, PathIntersection& out);
    void GetNearestAheadAndPassed(int list, PathIntersection& ahead, PathIntersection& passed);

    std::int32_t NextId() { return m_nextIntersectionId++; }

private:
    using Group = std::vector<PathIntersection>;
    Group* FindGroup(int list, int group);
    void EnsureEntries(int list);
    void GetIntersection(int list, int group, int n, bool skipIgnored, PathIntersection& out);
    template <typename Change>
    void Modify(int list, std::int32_t id, Change change);
    void RemoveIntersection(int list, std::int32_t id, int group);
    void RemovePathIntersections(int list, std::int32_t pathId, int group);

    bool IsAhead(int list, const PathIntersection& record) const;
    static bool IsInsideWindow(const PathIntersection& record, const PathStraight& path);
    bool ClassifyIntersection(int list, int offset, PathIntersection record);
    bool ComputePathIntersections(int list, const PathBase* path, int offset);
    void ComputeAll(int list);
    void ComputePassedPaths(int list);
    bool MoveIntersections(int list, const PathBase* path, int from, int to);
    void RefreshIntersections(int list, bool forceNew, bool forceModified);
    void PruneOldPassed(int list);
    void RemoveDuplicates(int list);
    bool CollectWithDistances(int list, PathIntersectionList& out) const;
    PathIntersection ComputeDistanceAhead(int list, const PathIntersection& record) const;
    PathIntersection ComputePastDistance(int list, const PathIntersection& record) const;

    PathManager* m_pathManager = nullptr;
    BoundaryIntersectionFinder m_intersectionFinder;
    int m_mode = 0;
    std::int32_t m_nextIntersectionId = 1;
    std::map<int, Group> m_groups[3];
    std::array<bool, LIST_COUNT> m_computed{};
};
