#pragma once

#include <array>
#include <cstdint>

// The run pages' key areas: per run page 8 rows of a left and a right cell
// (rows 1-6 beside the keys A-F, rows 0 and 7 the display's), the routing of
// each row's key press, and the 24 value windows controllers place on them.

struct AreaCell {
    std::uint8_t owner = 255;
    std::uint8_t first = 0;
    std::uint8_t last = 0;
};

struct AreaWindow {
    std::uint8_t owner = 255;
    // Bit 7: run page 2.
    std::uint8_t kind = 0;
    std::uint8_t position = 0;
};

// The request registers while a request is worked on.
struct SoftkeyRequest {
    std::uint8_t owner = 255;
    std::uint8_t first = 0;
    std::uint8_t last = 0;
    std::uint8_t firstRow = 0;
    std::uint8_t lastRow = 0;
    // 1 full width, 2 left, 3 right.
    std::uint8_t type = 0;
    std::uint8_t runPage = 1;
    std::uint8_t mode = 0;
    // 255: none given.
    std::uint8_t mask = 255;
    std::uint8_t cells = 0;
};

struct AreaState {
    // [run page 1, 2][row 0-7][left, right]
    std::array<std::array<std::array<AreaCell, 2>, 8>, 2> cells{};
    std::array<std::array<std::uint8_t, 8>, 2> routing{};
    std::array<AreaWindow, 24> windows{};
    std::uint8_t windowFlags = 0;
    // The window kinds' set-up (entry index, position); none for unset kinds.
    std::array<void (*)(std::uint8_t, std::uint8_t), 256> windowSetup{};
    SoftkeyRequest request;
};
AreaState& Areas();
// Cells, routing and windows as at start.
// The rows a position byte names: the lowest set bit of bits 0-5 and the
// run of set bits above it (bit 0 row 1); false without row bits.
bool PositionRows(std::uint8_t position, std::uint8_t& first, std::uint8_t& last);
void AreasResetAll();
void WindowsFreeAll();

// The row base y of rows 1-6 (row 1 highest).
std::int16_t SoftkeyRowBase(std::uint8_t row);

// 0 refused or invalid (or a release), else the result of the reply 0x21.
std::uint8_t SoftkeyCheck(SoftkeyRequest& request);
void SoftkeyAssign(const SoftkeyRequest& request);
void SoftkeyRelease(const SoftkeyRequest& request);
void SoftkeyReleaseAll(std::uint8_t address);
void SoftkeyRouting(const SoftkeyRequest& request, std::uint8_t mask);
bool SoftkeyOwnsArea(std::uint8_t address, std::uint8_t runPage, std::uint8_t parameter);
int SoftkeyPlaceFullWidth(SoftkeyRequest& request, std::uint8_t runPage);
int SoftkeyPlaceSingle(SoftkeyRequest& request, std::uint8_t runPage);
int SoftkeyPlaceRight(SoftkeyRequest& request, std::uint8_t runPage);
std::uint8_t SoftkeyFreeCount(std::uint8_t runPage);
// Whether a window of the run page sits at the position byte.
bool WindowAt(std::uint8_t runPage, std::uint8_t position);

void HandleAreaRequest();
void HandleWindowPlacement();
