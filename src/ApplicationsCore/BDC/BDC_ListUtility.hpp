#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "BDC/BDC_NameIDPair.hpp"
#include "BDC/BDC_Types.hpp"

// Helpers over the entity lists of the setup data.

// Erases the entity itself from a list; other entries (a twin with the same
// ERID included) keep their place. True when it was there.
template <class T, class U>
bool BDC_EraseFromList(std::vector<T*>& list, const U* entity)
{
    auto it = std::find(list.begin(), list.end(), entity);
    if (it == list.end())
        return false;
    list.erase(it);
    return true;
}

// Destroys every entity of an owned list, always the first: each destructor
// takes its entity out of the list. One whose destructor does not (an entity
// of an unexpected class) is dropped here, so the loop always ends.
template <class T>
void BDC_DestroyAll(std::vector<T*>& list)
{
    while (!list.empty()) {
        T* first = list.front();
        delete first;
        // Compares the address only; the entity is gone.
        if (!list.empty() && list.front() == first)
            list.erase(list.begin());
    }
    std::vector<T*>().swap(list);
}

// Inserts before the first pair whose name is greater byte by byte (strcmp),
// so equal names keep the order in which they were met.
inline void BDC_InsertSortedNameIDPair(std::vector<BDC_NameIDPair>& list, const BDC_NameIDPair& pair)
{
    auto it = std::find_if(list.begin(), list.end(), [&](const BDC_NameIDPair& present) {
        return std::strcmp(present.GetName().c_str(), pair.GetName().c_str()) > 0;
    });
    list.insert(it, pair);
}

// The sorted name list of a list of named entities.
template <class T>
void BDC_AppendSortedNames(std::vector<BDC_NameIDPair>& list, const std::vector<T*>& entities)
{
    for (const T* entity : entities)
        BDC_InsertSortedNameIDPair(list, BDC_NameIDPair(entity->Name(), entity->ERID()));
}

// The name list of a list of named entities, in list order.
template <class T>
void BDC_AppendNames(std::vector<BDC_NameIDPair>& list, const std::vector<T*>& entities)
{
    for (const T* entity : entities)
        list.emplace_back(entity->Name(), entity->ERID());
}

// The indexed access of owned component lists: 4 when the list is empty, 2
// when the index is past its end.
template <class T>
OperationResult BDC_CheckListIndex(const std::vector<T*>& list, std::size_t index)
{
    if (list.empty())
        return BDC_NO_DATA_FOUND;
    return index < list.size() ? BDC_SUCCESS : BDC_READ_ERROR;
}

// Appends every element to the caller's list; 4 when there is none.
template <class T>
OperationResult BDC_AppendAll(const std::vector<T*>& list, std::vector<T*>& out)
{
    if (list.empty())
        return BDC_NO_DATA_FOUND;
    out.insert(out.end(), list.begin(), list.end());
    return BDC_SUCCESS;
}

template <class T>
OperationResult BDC_GetAt(const std::vector<T*>& list, std::size_t index, T*& out)
{
    const OperationResult result = BDC_CheckListIndex(list, index);
    if (result == BDC_SUCCESS)
        out = list[index];
    return result;
}

// Destroys the element at the index and closes the gap.
template <class T>
OperationResult BDC_DestroyAt(std::vector<T*>& list, std::size_t index)
{
    const OperationResult result = BDC_CheckListIndex(list, index);
    if (result != BDC_SUCCESS)
        return result;
    T* element = list[index];
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
    delete element;
    return BDC_SUCCESS;
}
