#include "PoolTypes.hpp"

#include <array>

namespace poolgen {
namespace {

constexpr std::array<const char*, 29> kElements = {
    "WorkingSet",     "DataMask",       "AlarmMask",       "Container",      "SoftKeyMask",    "Key",
    "Button",         "InputBoolean",   "InputString",     "InputNumber",    "InputList",      "OutputString",
    "OutputNumber",   "Line",           "Rectangle",       "Ellipse",        "Polygon",        "Meter",
    "LinearBarGraph", "ArchedBarGraph", "PictureGraphic",  "NumberVariable", "StringVariable", "FontAttributes",
    "LineAttributes", "FillAttributes", "InputAttributes", "ObjectPointer",  "Macro",
};

} // namespace

std::optional<std::uint8_t> TypeOfElement(std::string_view element)
{
    for (std::size_t type = 0; type < kElements.size(); ++type)
        if (element == kElements[type])
            return static_cast<std::uint8_t>(type);
    return std::nullopt;
}

const char* ElementOfType(std::uint8_t type) { return type < kElements.size() ? kElements[type] : "?"; }

bool HoldsPlacedChildren(std::uint8_t type) { return type <= 3 || type == 5 || type == 6; }

bool HoldsListedChildren(std::uint8_t type) { return type == 4 || type == 10; }

} // namespace poolgen
