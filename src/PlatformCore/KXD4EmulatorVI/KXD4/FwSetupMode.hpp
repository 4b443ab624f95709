#pragma once

#include <array>
#include <cstdint>

// The SETUP mode: the list of setup entries (guidance setup, each controller
// that offers setup pages, the display's own menu, the Helmsure value), the
// controller pages it hands the screen to, and the display's own pages.
// Its state is Fw().setupState (0-9).

struct SetupModeState {
    std::uint8_t displaySetupStep = 0;
    std::uint8_t machineSetupStep = 0;
    std::uint8_t helmsureStep = 0;

    // The entry behind each of the rows A-F: a controller's address, 126,
    // 127, 128 or 255 none.
    std::array<std::uint8_t, 6> listRowAddress{};
    std::uint8_t listRow = 0;
    std::uint8_t listPage = 1;
    std::uint8_t listCursor = 0;
    std::uint8_t listMore = 0;
    std::uint32_t listDrawEnd = 0;
    std::uint8_t guidanceRowKey = 0;
    std::uint8_t ownRowKey = 0;
    std::uint8_t helmsureRowKey = 0;
    bool listReady = false;

    bool entryActive = false;
    bool entryAborted = false;
    bool rangeErrorShown = false;

    // The address chosen on the address page, kept until it is confirmed.
    std::uint8_t addressCandidate = 0;
    // The display page's choice waits to be redrawn.
    bool mirrorRedraw = false;
    // The unit or region settings changed (the language and region pages).
    bool settingsChanged = false;

    // The range of the Helmsure value the steering controller reported.
    bool helmsureRange = false;
    std::uint16_t helmsureMin = 0;
    std::uint16_t helmsureMax = 0;
};
SetupModeState& SetupMode();
void SetupModeReset();

void SetupModeStep();
void SetupModeKeys();
void HelmsureValueDraw(std::uint8_t highlight);
// Main-loop step: the mirror choice follows the remote select.
void RemoteSelectFollow();
// The unit or region settings changed; the main loop then tells the bus,
// unless the display page is open.
void SettingsMarkChanged();
void SettingsChangeApply();
