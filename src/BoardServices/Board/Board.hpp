#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>

// The simulated board. Its devices keep their state in memory, except the NOR
// flash, which is the image file "NRF1.img" in the system folder (created with
// the factory content when missing), and the registry values, kept in
// "Registry.ini" in the same folder.

// Brings the board to its power-on state and attaches the system folder.
// False (with a message) when the folder or the flash image cannot be used;
// the devices other than "NRF1:" work all the same.
bool BoardInit(const std::filesystem::path& systemFolder);
// Detaches the system folder: "NRF1:" is absent and registry values are kept
// in memory only until the next BoardInit.
void BoardRelease();

// Size of the simulated NOR flash device and its erase sector.
constexpr std::uint32_t BOARD_NOR_SIZE = 0x200000;
constexpr std::uint32_t BOARD_NOR_SECTOR_SIZE = 0x10000;
constexpr const char* BOARD_NOR_IMAGE_NAME = "NRF1.img";
constexpr const char* BOARD_REGISTRY_FILE_NAME = "Registry.ini";

// Blocks while the board is suspended: returns the wake reason when a wake
// source set through "IGN1:" fires (the ignition switched on) or a wake is
// forced (BoardSimWake). Used by the program's power management in place of
// the device's suspend.
std::uint32_t BoardSuspendUntilWake();

// The program is quitting: a suspend under way ends at once, and so does every
// later one until the next BoardInit, so a quit never waits for the ignition.
void BoardWakeForQuit();

// What the panel shows of the backlight: dark while its power is off, else
// lit at level 0..255. Until the driver is first told a level, the level the
// registry keeps ("ControlPanel\BackLight", "ACBacklightLevel", full when
// none) is the one the panel starts with.
struct BoardPanelLight {
    bool on = true;
    std::uint32_t level = 255;
};
BoardPanelLight BoardGetPanelLight();
// Called with the new light after every change of the backlight's power or
// level, on the thread that changed it; an empty function stops the calls.
// The observer must not call back into the board.
void BoardSetPanelObserver(std::function<void(BoardPanelLight)> observer);
