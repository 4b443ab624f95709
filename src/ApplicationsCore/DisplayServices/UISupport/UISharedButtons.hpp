#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>

#include "DisplayServices/CormiraKX3Pool.hpp"

// Whether one of a page's buttons is one of the given ids (the shared
// buttons of the display services pool have the same role on every page).
template <std::size_t N> bool UIAnyOf(const std::uint16_t (&buttons)[N], std::initializer_list<std::uint16_t> ids)
{
    return std::any_of(std::begin(buttons), std::end(buttons),
                       [&](std::uint16_t b) { return std::find(ids.begin(), ids.end(), b) != ids.end(); });
}
