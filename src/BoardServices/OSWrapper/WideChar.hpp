#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Conversion between the program's 8-bit strings and UTF-16 ("wide") strings.
//
// The device's interfaces take UTF-16; the program keeps names, paths and texts
// as 8-bit strings in the system's ANSI code page (Windows-1252 on the device)
// or, for XML texts, in the ISO 8859 code page of the display language.
// Wide units are char16_t in host byte order.

using WideChar = char16_t;

// Code pages understood by the *CP functions.
constexpr std::uint32_t CP_ACP = 0;          // the system's ANSI code page (1252)
constexpr std::uint32_t CP_WINDOWS_1252 = 1252;
constexpr std::uint32_t CP_ISO_8859_FIRST = 28591;  // ISO 8859-1
constexpr std::uint32_t CP_ISO_8859_LAST = 28605;   // ISO 8859-15
constexpr std::uint32_t CP_UTF8 = 65001;

// Size of the buffer every wrapper converts one string argument into.
constexpr std::size_t kWideBufferUnits = 256;

// Converts the whole terminated text, terminator included, with the ANSI code
// page. Returns the buffer, or null when the text or the buffer is null or the
// converted string with its terminator needs more than capacity units.
WideChar* NarrowToWide(const char* text, WideChar* buffer, std::size_t capacity);

// The reverse: at most capacity bytes, terminator included; same null results.
// A character the code page cannot show becomes '?'.
char* WideToNarrow(const WideChar* text, char* buffer, std::size_t capacity);

// The same with an explicit code page and a source length in bytes or units
// (-1 for a terminated string, whose terminator is then converted too). With an
// explicit length the result is terminated as well, so room for one more unit
// is needed. Null for an unknown code page, a null text or buffer, or too small
// a buffer. When written is given it receives the number of units (bytes)
// stored, not counting the terminator.
WideChar* NarrowToWideCP(std::uint32_t codePage, const char* text, int length, WideChar* buffer,
                         std::size_t capacity, std::size_t* written = nullptr);
char* WideToNarrowCP(std::uint32_t codePage, const WideChar* text, int length, char* buffer,
                     std::size_t capacity, std::size_t* written = nullptr);

// True for the code pages above (0, 1252, the ISO 8859 pages glibc knows, 65001).
bool IsSupportedCodePage(std::uint32_t codePage);

// Unbounded forms for texts of any length. They return false (and leave out
// empty) only for an unknown code page; bytes that are not valid in the source
// code page become U+FFFD, characters the target cannot show become '?'.
bool NarrowToWideString(std::uint32_t codePage, std::string_view text, std::u16string& out);
bool WideToNarrowString(std::uint32_t codePage, std::u16string_view text, std::string& out);

// Re-encodes an 8-bit text from one code page to another (for instance a UTF-8
// document into the display language's ISO 8859 page).
bool ConvertCodePage(std::uint32_t fromCodePage, std::uint32_t toCodePage, std::string_view text,
                     std::string& out);
