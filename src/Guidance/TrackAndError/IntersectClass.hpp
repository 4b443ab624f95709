#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "GPSDataObject/GPSPosition.hpp"

class PathBase;
class PathManager;
class BR_Boundary;
struct BR_MinimumBoundingRectangle;

// One crossing of a path with a boundary, as the transition monitors and the
// intersection store exchange it. Copied by value.
struct PathIntersection {
    std::uint8_t valid = 0;
    PathBase* path = nullptr;
    GPSPosition position{GPSPosition::UNITS_MILLIMETRES};
    double distance = 0.0;  // ahead of the guided point, or back to it when passed
    std::int32_t boundaryIndex = -1;
    std::int32_t pathId = 0;
    std::int32_t segmentIndex = -1;
    std::int32_t id = 0;
    double pathHeading = 0.0;
    std::uint8_t forward = 1;
    std::uint8_t offsetDone = 0;
    std::uint16_t transitionCode = 0;
    double transitionOffset = 0.0;
    double alongDistance = 0.0;
    double boundaryEdgeHeading = 0.0;
    std::uint8_t reported = 0;
    std::uint8_t ignored = 0;
};

using PathIntersectionList = std::vector<PathIntersection>;

// The crossings of each path list with a set of boundaries, kept in three
// groups: ahead of the guided point, ahead but outside the driven window of
// a straight pass, and passed (most recent first). The crossing search that
// fills the groups from the paths is not part of this store yet: without it
// a field shows no crossings, as a field without boundaries does.
class IntersectClass {
public:
    static constexpr int AHEAD = 0;
    static constexpr int OUTSIDE = 1;
    static constexpr int PASSED = 2;

    void Initialize(PathManager* manager, int /*mode*/) { m_pathManager = manager; }
    void SetBoundaries(const BR_MinimumBoundingRectangle* /*extent*/, const std::vector<BR_Boundary*>& list)
    {
        m_boundaries = list;
        Clear();
    }
    void Clear()
    {
        for (auto& group : m_groups)
            group.clear();
    }

    // Ahead records in travel order (nearest first), passed records most
    // recent first; a record equal in order goes after (ahead) or before
    // (passed) the records already there.
    bool InsertIntersection(int list, const PathIntersection& record, int group);

    // Every ahead and passed record, oldest passed first; true when none.
    bool Update(int list, PathIntersectionList& out, bool forceNew, bool forceModified);
    // Takes the candidates whose path lies at most three paths past the
    // active one, under new ids, then reports like Update.
    bool AddCandidates(int list, const PathIntersectionList& candidates, PathIntersectionList& out);
    // The n-th record of a group; its valid byte 0 when there is none.
    void GetAhead(int list, int n, PathIntersection& out) const { GetIntersection(list, AHEAD, n, out); }
    void GetPassed(int list, int n, PathIntersection& out) const { GetIntersection(list, PASSED, n, out); }
    void SetTransition(int list, std::int32_t id, bool ignored, std::uint16_t code, double offset);
    void SetReported(int list, std::int32_t id, bool reported);

    std::int32_t NextId() { return m_nextId++; }

private:
    using Group = std::vector<PathIntersection>;
    Group* FindGroup(int list, int group);
    const Group* FindGroup(int list, int group) const;
    void GetIntersection(int list, int group, int n, PathIntersection& out) const;
    template <typename Change>
    void Modify(int list, std::int32_t id, Change change);
    bool Collect(int list, PathIntersectionList& out) const;

    PathManager* m_pathManager = nullptr;
    std::vector<BR_Boundary*> m_boundaries;
    std::map<int, Group> m_groups[3];
    std::int32_t m_nextId = 0;
};
