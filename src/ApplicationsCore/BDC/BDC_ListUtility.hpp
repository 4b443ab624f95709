#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "BDC/BDC_NameIDPair.hpp"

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
