#pragma once

#include <cstdint>

// The set-up screens the SETUP mode runs one by one (gSetupScreen 0-29):
// the screens of this module and the value fields the set-up pages share.
// Screens of the guidance, offset and transfer pages join the table as
// those pages are built; until then their states do nothing.

struct SetupScreenState {
    std::uint8_t screen = 0;
    // The guidance mode in use (low two bits) and the fix-up request that
    // saves it.
    std::uint8_t liveMode = 0;
    bool fixUp = false;
};
SetupScreenState& SetupScreens();
void SetupScreensReset();

// State 7 of the SETUP mode: the handler of the current screen.
void SetupScreenStep();
// The guidance-mode screen's keys, called by its set-up page with the key.
void GuidanceModeKeys(std::uint8_t key);

// The SETUP frame of the bottom row, appended to the list being built.
void SetupBottomRow();

void SetupValueDraw322(std::uint8_t highlight);
void SetupValueDraw498(std::uint8_t highlight);
void SetupValueDraw436(std::uint8_t highlight);
void SetupValueDrawFloat(double value, std::uint8_t highlight);
