#pragma once

#include <cstdint>

// The names of silent controllers listed in the display's own pop-ups 200
// (up to four) and 233 (up to five).

extern char gSilentNames200[4][20];
extern std::uint8_t gSilentCount200;
extern char gSilentNames233[5][20];
extern std::uint8_t gSilentCount233;
// Set when a list changed while its pop-up shows.
extern bool gSilentNamesRedraw;

void SilentNamesReset();
void ShareNamesDraw200();
void ShareNamesDraw233();
