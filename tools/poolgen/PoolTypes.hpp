#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace poolgen {

// The source's element for each ISO 11783-6 object type the generator
// writes (0 to 28; the auxiliary objects have no element).
std::optional<std::uint8_t> TypeOfElement(std::string_view element);
const char* ElementOfType(std::uint8_t type);

// Objects whose children carry a position (masks, containers, keys, buttons).
bool HoldsPlacedChildren(std::uint8_t type);
// Objects with a list of object ids: a soft key mask's keys, a list's items.
bool HoldsListedChildren(std::uint8_t type);

} // namespace poolgen
