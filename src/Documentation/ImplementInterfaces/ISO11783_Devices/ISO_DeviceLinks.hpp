#pragma once

#include <algorithm>
#include <vector>

// The device's objects point to each other by lists that hold each object
// once, known by its id (two objects with one id are one section or meter
// of the working set). True when the object was appended.
template <typename Object, typename Owner, typename Id>
bool AppendOnceById(std::vector<Object*>& list, Object* object, Id (Owner::*id)() const)
{
    if (object == nullptr)
        return false;
    const auto same = [object, id](const Object* listed) { return (listed->*id)() == (object->*id)(); };
    if (std::any_of(list.begin(), list.end(), same))
        return false;
    list.push_back(object);
    return true;
}
