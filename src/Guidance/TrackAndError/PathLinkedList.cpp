/*
 * Builds a doubly linked chain of paths that grows at the end and is trimmed at the front, with a
 * current mark that only moves forward until the list is cleared.
 */
#include "TrackAndError/PathLinkedList.hpp"

#include <new>

#include "TrackAndError/PathBoundaryTurn.hpp"
#include "TrackAndError/PathStraight.hpp"

PathNode* PathLinkedList::Append(PathType type)
{
    if (!IsSupportedPathType(type))
        return nullptr;
    auto* node = new PathNode;
    if (m_first == nullptr) {
        m_first = m_current = node;
    } else {
        PathNode* last = m_first;
        while (last->next != nullptr)
            last = last->next;
        last->next = node;
        node->previous = last;
    }
    // A failed allocation leaves the node linked with a null path, so positions in the list still
    // hold.
    if (type == PATH_STRAIGHT)
        node->path.reset(new (std::nothrow) PathStraight);
    else
        node->path.reset(new (std::nothrow) PathBoundaryTurn);
    return node;
}

bool PathLinkedList::RemoveFirst()
{
    if (m_first == nullptr || m_first == m_current)
        return false;
    PathNode* removed = m_first;
    m_first = removed->next;
    if (m_first != nullptr)
        m_first->previous = nullptr;
    delete removed;
    return true;
}

void PathLinkedList::Clear()
{
    // RemoveFirst refuses the current node, so the mark has to go first or the loop would stop
    // there.
    m_current = nullptr;
    while (RemoveFirst()) {
    }
}

PathNode* PathLinkedList::MoveToNext()
{
    if (m_current != nullptr && m_current->next != nullptr)
        m_current = m_current->next;
    return m_current;
}
