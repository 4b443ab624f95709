#pragma once

#include <cstdint>
#include <new>
#include <stdexcept>
#include <vector>

// Sizes of grids and arrays come from requests and files; one that the heap
// cannot give leaves the owner unmade instead of ending the program.
template <typename T>
bool MEAssign(std::vector<T>& array, std::int64_t size, const T& fill)
{
    if (size < 0)
        return false;
    try {
        array.assign(static_cast<std::size_t>(size), fill);
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    return true;
}

// Room for `size` elements taken one by one later: the pages are not touched
// before the elements are, so a large pool costs nothing until it fills.
template <typename T>
bool MEReserve(std::vector<T>& array, std::int64_t size)
{
    if (size < 0)
        return false;
    try {
        array.clear();
        array.reserve(static_cast<std::size_t>(size));
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    return true;
}
