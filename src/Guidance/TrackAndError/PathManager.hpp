#pragma once

#include <array>
#include <cstdint>

#include "TrackAndError/PathLinkedList.hpp"
#include "TrackAndError/PathQueries.hpp"

class PathBoundaryTurn;

// The twelve path lists (1 the machine's path, 0 the implement's, 2 to 11 the
// extent paths) and the tracking mode they follow. Only the straight and the
// boundary-turn modes use paths: entering straight track fills every list
// with pass, turn, pass; switching between straight track and its turns keeps
// the lists and steps every list on by one path.
class PathManager : public ValidPathLookup {
public:
    static constexpr int LIST_COUNT = 12;
    static constexpr std::uint32_t NO_MODE = 7;

    PathManager() = default;
    PathManager(const PathManager&) = delete;
    PathManager& operator=(const PathManager&) = delete;
    virtual ~PathManager() = default;

    static PathType GetPathType(std::uint32_t mode);
    static bool UsesPaths(std::uint32_t mode);

    void Reset();
    void SetTrackingMode(std::uint32_t mode);
    std::uint32_t GetTrackingMode() const { return m_trackingMode; }

    PathNode* GetCurrentNode(int list) const;
    // The path k nodes after the list's current node (before it for k < 0).
    PathBase* GetPath(int list, int k) const;
    PathBase* GetValidPath(int list, int k) const override;
    // The first boundary turn one or two paths ahead; offset 0 and null when
    // there is none.
    PathBoundaryTurn* FindBoundaryTurnAhead(int list, int& offset) const;
    // Every path but the lists' current ones goes back to its created state,
    // acknowledged.
    void ResetOtherPaths();
    void ClearPending();
    // True once any path is new or modified, until ClearPending.
    bool CheckPending();

    // Appends a path numbered after the list's last one.
    PathNode* AppendPath(int list, PathType type);

private:
    PathLinkedList* List(int list);
    const PathLinkedList* List(int list) const;
    PathNode* Walk(int list, int k) const;
    void StepListsOn(std::uint32_t previousMode, std::uint32_t newMode);
    void StoreMode(std::uint32_t mode);

    std::array<PathLinkedList, LIST_COUNT> m_lists;
    std::uint32_t m_trackingMode = NO_MODE;
    std::uint32_t m_lastPathMode = NO_MODE;
    bool m_pending = false;
};
