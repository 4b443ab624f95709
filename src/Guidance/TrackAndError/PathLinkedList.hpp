#pragma once

#include <memory>

#include "TrackAndError/PathBase.hpp"

// A path may be null when it could not be made; users skip such nodes.
struct PathNode {
    std::unique_ptr<PathBase> path;
    PathNode* next = nullptr;
    PathNode* previous = nullptr;
};

// The paths of one list in travel order with the one being followed marked
// current. The list owns its nodes and their paths; the nodes behind the
// current one are kept until the owner drops them.
class PathLinkedList {
public:
    PathLinkedList() = default;
    PathLinkedList(const PathLinkedList&) = delete;
    PathLinkedList& operator=(const PathLinkedList&) = delete;
    ~PathLinkedList() { Clear(); }

    static bool IsSupportedPathType(PathType type) { return type == PATH_STRAIGHT || type == PATH_BOUNDARY_TURN; }

    // Null for a kind the list does not make. The caller numbers the path.
    PathNode* Append(PathType type);
    // Never the current node.
    bool RemoveFirst();
    void Clear();
    PathNode* MoveToNext();
    PathNode* GetCurrent() const { return m_current; }
    PathNode* GetFirst() const { return m_first; }

private:
    PathNode* m_first = nullptr;
    PathNode* m_current = nullptr;
};
