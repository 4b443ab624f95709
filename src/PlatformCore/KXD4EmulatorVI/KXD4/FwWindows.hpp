#pragma once

#include <array>
#include <cstdint>

// The run pages' value windows: setting them up on their key rows, the soft
// keys that switch area and distance counting, their captions and the
// periodic refresh of their values.

inline constexpr std::uint8_t kWindowWorkRate = 0;
inline constexpr std::uint8_t kWindowSpeed = 2;
inline constexpr std::uint8_t kWindowArea = 4;
inline constexpr std::uint8_t kWindowDistance = 12;
inline constexpr std::uint8_t kWindowFuel = 13;

inline constexpr std::uint8_t kWindowInitialising = 0x10;
inline constexpr std::uint8_t kWindowsPlaced = 0x80;

struct WindowState {
    std::uint8_t initIndex = 0;
    // The row (1-6) of a display soft key pressed on the shown run page,
    // left by the run page's key handling; 0 none.
    std::uint8_t pressedRow = 0;
    // The host's work input as the adaptation layer reads it (the host has
    // no such input: it stays 0) and the value last taken.
    std::uint8_t workInputReading = 0;
    std::uint8_t workInput = 0;
    // Per kind: redraw at the next refresh, the values last posted and the
    // decimal symbol setting they were drawn with.
    std::array<bool, 16> forced{};
    std::array<std::uint32_t, 16> shown{};
    std::array<std::uint32_t, 16> shown2{};
    std::array<std::uint8_t, 16> decimalSymbol{};
    // The value texts as drawing text records (first and second value).
    std::array<std::uint8_t, 16> value1{};
    std::array<std::uint8_t, 16> value2{};
    std::uint32_t valuePosts = 0;
    // The speed windows' source mark as last drawn: 0 none, 1 a measured
    // ground speed, 2 any other.
    std::uint8_t speedMark = 0;
};
WindowState& Windows();
// Also registers the kinds' set-up with the window placement.
void WindowsReset();

void WindowsClear();
// The table's kinds and positions kept in the settings image: loaded at
// start (as the display's own windows) and saved when they changed.
void WindowsLoad();
void WindowsSave();
void WorkInputPoll();
void WindowStep();
// The kind's value texts, posted to its windows when they changed.
void WindowValueRefresh(std::uint8_t kind);
void LabelDrawStep();

// The run page (1, 2) and the first and last key rows (1-6) of a slot.
std::uint8_t WindowPage(std::uint8_t slot);
bool WindowRows(std::uint8_t position, std::uint8_t& first, std::uint8_t& last);
// The screen areas a window asks for: 16 x row + key cell type.
void WindowAreas(std::uint8_t position, std::uint8_t& first, std::uint8_t& last);
