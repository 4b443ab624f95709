#pragma once

#include <cstdint>
#include <string_view>

// The few registry values the program uses ("ControlPanel\BackLight" ...),
// kept in the text file "Registry.ini" of the system folder:
//   [ControlPanel\BackLight]
//   ACBacklightLevel=dword:000000ff
// Key and value names compare case-insensitively, as in the device's registry.

// False when the value does not exist.
bool BoardRegQueryDword(std::string_view key, std::string_view valueName, std::uint32_t* value);
// Stores the value and writes the file (replaced whole through a temporary
// file so that a failed write loses nothing). False when the file cannot be
// written; the value is kept in memory all the same.
bool BoardRegSetDword(std::string_view key, std::string_view valueName, std::uint32_t value);
