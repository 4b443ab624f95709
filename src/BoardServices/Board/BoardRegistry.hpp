#pragma once

#include <cstdint>
#include <initializer_list>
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

struct BoardRegDword {
    std::string_view name;
    std::uint32_t value;
};
// Several values of one key, stored together with one write of the file: a
// crash leaves all of them or none. False, and nothing stored, when a name
// cannot be a value's; false after storing when the file cannot be written.
bool BoardRegSetDwords(std::string_view key, std::initializer_list<BoardRegDword> values);
