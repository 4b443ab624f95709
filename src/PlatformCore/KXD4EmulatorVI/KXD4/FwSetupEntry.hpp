#pragma once

#include <cstdint>
#include <cstddef>
#include <initializer_list>

#include "KXD4/FwModes.hpp"

// What every number entry of the setup pages shares: the field's boxes, the
// typing, the error pop-up on the bottom row, and how an entry ends.

// Key indexes of the pass (Fw().keyIndex) beside the mode keys.
constexpr std::uint8_t kKeyB = 6;
constexpr std::uint8_t kKeyC = 7;
constexpr std::uint8_t kKeyD = 8;
constexpr std::uint8_t kKeyE = 9;
constexpr std::uint8_t kKeyTyping = 12;  // '.', 'X' and the digits from here on

constexpr std::uint16_t kNoEntryError = 0xFFFF;

struct SetupEntryState {
    // The text of the error pop-up on the bottom row (kNoEntryError none).
    std::uint16_t errorText = kNoEntryError;
    // The range text drawn after it, empty for none.
    char rangeText[16] = {};
};
SetupEntryState& SetupEntry();
void SetupEntryReset();

struct EntryField {
    std::int16_t x;
    std::int16_t y;
    std::int16_t width;
    std::int16_t height;
};

// The field's white box, an empty text of digits and decimals, and the
// screen state that takes the keys.
void EntryStart(const EntryField& field, std::uint8_t digits, std::uint8_t decimals, std::uint8_t state);
// True when the key was typing (or one to ignore) and has been handled;
// the typed text is redrawn at (x, y).
bool EntryTyping(const EntryField& field, std::int16_t x, std::int16_t y, std::initializer_list<std::uint8_t> ignored);
// The text of the entry as typed.
const std::uint8_t* EntryText();

// The bottom row cleared, error sound 5, the text at row 0 (and the range
// text after it at (0, 2)); the field stays open and setup is asked again.
void EntryError(std::uint16_t text, const char* rangeText = nullptr);
// The SETUP frame of the bottom row as a list of its own.
void SetupFramePost();
// The click, an open error removed, the field's end box.
void EntryAccepted(const EntryField& field);
// G ends the setup mode, P goes to screen pState, any other key to
// pageState; a key other than startKey is handed in again on the next pass.
// False when the page's own state follows (its value is to be redrawn).
bool EntryFinish(std::uint8_t pageState, std::uint8_t startKey, std::uint8_t pState = 1);

// Settings read and written in the image.
bool SetupDecimalComma();
