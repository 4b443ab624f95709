#pragma once

#include <cstdint>

// The drawing, page and service commands of the command table. Each works on
// gCurMsg and gCurNode (FwNodes.hpp) and loads the raster's pen registers
// from the node.

// The EEPROM window of the memory access command.
constexpr std::uint32_t kEeWindowStart = 0xF600;
constexpr std::uint32_t kEeWindowEnd = 0xF800;
constexpr std::uint16_t kDumpBytes = 8000;

struct DumpState {
    bool running = false;
    const std::uint8_t* read = nullptr;
    std::uint16_t count = 0;
    std::uint16_t zeroRun = 0;
    bool inRun = false;
    std::uint8_t position = 3;
    std::uint8_t sequence = 1;
    std::uint8_t message[9] = {8, 0x90};
};
DumpState& Dump();
void CommandsResetAll();

// A packed pair of signed 12-bit values from three record bytes.
void CmdUnpackXY(const std::uint8_t* bytes, std::int16_t& x, std::int16_t& y);

void HandleSound();
void HandlePageControl();
void HandleFont();
void HandleMoveTo();
void HandleMoveBy();
void HandleText();
void HandleLineBy();
void HandleFrame();
void HandleClearRect();
void HandleFillRect();
void HandleTab();
void HandleClearPage();
void HandlePixelBy();
void HandleMemoryAccess();
void HandleDefineSymbol();
void HandleDrawSymbol();
void HandlePageDump();
