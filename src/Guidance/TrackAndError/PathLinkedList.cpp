#include "TrackAndError/PathLinkedList.hpp"

#include <new>

#include "TrackAndError/PathBoundaryTurn.hpp"
#include "TrackAndError/PathStraight.hpp"

PathNode* PathLinkedList::Append(PathType type)
{
    if (!IsSupportedPathType(type))
        return nullptr;
    auto* node = new PathNode;
    if (first == nullptr) {
        first = current = node;
    } else {
        PathNode* last = first;
        while (last->next != nullptr)
            last = last->next;
        last->next = node;
        node->previous = last;
    }
    if (type == PATH_STRAIGHT)
        node->path.reset(new (std::nothrow) PathStraight);
    else
        node->path.reset(new (std::nothrow) PathBoundaryTurn);
    return node;
}

bool PathLinkedList::RemoveFirst()
{
    if (first == nullptr || first == current)
        return false;
    PathNode* removed = first;
    first = removed->next;
    if (first != nullptr)
        first->previous = nullptr;
    delete removed;
    return true;
}

void PathLinkedList::Clear()
{
    current = nullptr;
    while (RemoveFirst()) {
    }
}

PathNode* PathLinkedList::MoveToNext()
{
    if (current != nullptr && current->next != nullptr)
        current = current->next;
    return current;
}
