#pragma once

#include <cstdint>
#include <string>

// One candidate of the clean-up popup's list.
struct KXDataCleanupListItem {
    std::uint8_t index = 0;
    std::uint8_t visible = 0;
    std::uint8_t selected = 0;
    // Only display-made elements not in use, and none while recording.
    std::uint8_t selectable = 0;
    std::string name;
    std::int32_t id = 0;
};
