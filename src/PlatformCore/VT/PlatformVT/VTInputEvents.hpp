#pragma once

#include <cstdint>

struct CANFrame;

// Operator input posted to the terminal's first stage as proprietary events
// of the active pool, and the external input module (UIM): a keypad or
// keyboard node on the bus that sends keyboard scan codes (set 2).

// Terminal key codes.
enum VTKeyCode : std::uint32_t {
    VT_KEY_RIGHT = 1,
    VT_KEY_LEFT = 2,
    VT_KEY_ESCAPE = 3,
    VT_KEY_ENTER = 4,
    VT_KEY_HOME = 5,
    VT_KEY_RELEASED = 6,
    VT_KEY_F1 = 7,  // ... VT_KEY_F1 + 11 is F12
    VT_KEY_ALT_F1 = 19,
    VT_KEY_SYSTEM = 45,
    VT_KEY_PRINT_SCREEN = 46,
    VT_KEY_TOUCH_STUCK = 47,
    VT_KEY_BEZEL_STUCK = 48,
};

// Nothing before the first render; button feedback while the display is
// neither dimmed nor off, then the key event (0x14) with parameter in byte 5.
void VTPostKeyEvent(std::uint32_t keyCode, std::uint8_t parameter);
// Key event carrying the bus (byte 6) and the requester's source address
// (byte 7), as a print-screen request from the bus needs.
void VTPostKeyEventFor(std::uint32_t keyCode, std::uint8_t bus, std::uint8_t sourceAddress);
// Button feedback, the test trace in automated test mode, then the pointing
// event (0x13). State 1 is a press, anything else a release.
void VTPostPointerEvent(std::uint8_t state, std::uint16_t x, std::uint16_t y);
// Dim mode asked for from outside the terminal's threads (the menu key
// held): carried out by the second stage under the terminal's lock.
void VTBrightnessSetDimMode(bool on, bool immediate);

// --- External input module ---

constexpr std::uint8_t UIM_NO_MODULE = 254;
constexpr std::uint32_t UIM_MAX_MODULES = 20;
// The selected module counts as lost after this long without key data.
constexpr std::uint32_t UIM_ALIVE_TIMEOUT_MS = 6000;
// How long the terminal listens for modules before it settles on one.
constexpr std::uint32_t UIM_LISTEN_MS = 4000;

enum UIMMode : std::uint32_t {
    UIM_MODE_AUTOMATIC = 0,
    UIM_MODE_OFF = 1,
    UIM_MODE_LISTED = 2,
};

// The 200 ms selection logic; powerState 0 is normal operation.
void UIMTick(std::uint32_t powerState);
// The operator's choice from the settings pages.
void UIMSetMode(std::uint32_t mode, std::uint32_t listIndex);
void UIMSelectModule(std::uint32_t listIndex);
// Node handle of a listed module; UIM_NO_MODULE beyond the list.
std::uint8_t UIMGetListedModule(std::uint32_t index);
std::uint32_t UIMGetListedModuleCount();
std::uint8_t UIMGetSelectedModule();
std::uint8_t UIMGetLastKeySource();
// Read-and-clear notices for the settings pages: several modules are heard
// and one should be chosen; the selected module fell silent.
bool UIMTakeChooseRequest();
bool UIMTakeLostNotice();
// Forgets every module, the selection and what was heard from them (sequence
// numbers, the alive flag, pending notices); the stored choice is found again
// once the start-up listening is over. Called on wake-up.
void UIMReset();
