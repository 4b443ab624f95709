#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

// Lists of records placed in a partition and copied by key: an entry whose
// key the source still has keeps its record (and so its address), a missing
// one is made by `create` (which appends it), and one the source no longer
// has is released. Readers of another copy hold pointers into these lists
// only under that copy's lock, so reusing records is what keeps copies cheap.
template <typename T, typename KeyOf>
T* FDSRFindByKey(const std::vector<T*>& list, const decltype(std::declval<KeyOf>()(std::declval<const T&>()))& key,
                 KeyOf keyOf)
{
    auto it = std::find_if(list.begin(), list.end(), [&](const T* entry) { return keyOf(*entry) == key; });
    return it != list.end() ? *it : nullptr;
}

template <typename T, typename KeyOf, typename Create, typename Release>
void FDSRAssignByKey(std::vector<T*>& target, const std::vector<T*>& source, KeyOf keyOf, Create create,
                     Release release)
{
    // Copies of an unchanged list meet every key at its own position; the
    // searches are for lists that changed.
    bool inStep = true;
    for (std::size_t i = 0; i < source.size(); ++i) {
        const T* from = source[i];
        T* to = inStep && i < target.size() && keyOf(*target[i]) == keyOf(*from) ? target[i] : nullptr;
        if (to == nullptr) {
            inStep = false;
            to = FDSRFindByKey(target, keyOf(*from), keyOf);
        }
        if (to == nullptr)
            to = create(keyOf(*from));
        if (to != nullptr && to != from)
            *to = *from;
    }
    if (inStep && target.size() == source.size())
        return;
    for (auto it = target.begin(); it != target.end();) {
        if (FDSRFindByKey(source, keyOf(**it), keyOf) == nullptr) {
            release(*it);
            it = target.erase(it);
        } else {
            ++it;
        }
    }
}
