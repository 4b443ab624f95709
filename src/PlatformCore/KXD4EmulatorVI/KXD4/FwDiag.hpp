#pragma once

#include <array>
#include <cstdint>

// What the operator sees of the firmware's alarms: a code maps to a class;
// a class below 100 opens a full-screen pop-up, 100 and above a one-line
// warning, each once until cleared. The classes seen are kept in an 8-entry
// list in the EEPROM image that ages with every power-up on which the
// machine moves.

constexpr std::size_t EE_DIAG_LIST = 324;
constexpr std::size_t EE_DIAG_START = 440;
constexpr std::uint8_t kDiagEntries = 8;
constexpr std::uint8_t kDiagHoldTicks = 10;

struct DiagState {
    std::array<std::uint8_t, 256> timers{};
    // Bit 0 aged, bit 1 start index advanced, since power-up.
    std::uint8_t runFlags = 0;
    std::uint32_t popupShown = 0;
    std::uint16_t warnShown = 0;
    std::array<std::uint8_t, 12> popupQueue{};
    std::uint8_t popupWrite = 0;
    std::uint8_t popupRead = 0;
    std::array<std::uint8_t, 12> warnQueue{};
    std::uint8_t warnWrite = 0;
    std::uint8_t warnRead = 0;
    // The display's own run page holds the screen (page control 8).
    bool ownPageHoldsScreen = false;
};
DiagState& Diag();
void DiagResetAll();

// 0: the code is neither shown nor stored.
std::uint8_t DiagClassOf(std::uint8_t code);
void DiagCodeNote(std::uint8_t code);
void DiagTick();
void DiagListAge();
// The stored classes of one group (0: the display's own, 1: the bus
// devices') into the current record list, most recently stored first.
void DiagListDraw(std::uint8_t selection);
void PopupRaise(std::uint8_t diagClass);
void WarnRaise(std::uint8_t diagClass);
void WarnPush(std::uint8_t code);
// Queues a pop-up again whose class bit is already cleared.
void PopupQueue(std::uint8_t id);
// A warning's bit is dropped once its page is taken into a stream.
void WarnShownClear(std::uint8_t code);
// The pop-up's shown bit is dropped once the message centre holds it.
void PopupShownClear(std::uint8_t id);
void AlarmShowNext();
void WarnShowNext();
