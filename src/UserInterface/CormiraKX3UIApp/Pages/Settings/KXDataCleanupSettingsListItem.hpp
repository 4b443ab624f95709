#pragma once

#include <cstdint>

// One category of the clean-up settings page: its code is the object id of
// its text.
struct KXDataCleanupSettingsListItem {
    std::uint8_t index = 0;
    std::uint8_t visible = 0;
    std::uint16_t category = 0;
};
