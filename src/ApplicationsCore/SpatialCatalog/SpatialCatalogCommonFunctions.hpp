#pragma once

#include <cstdint>
#include <string>

#include "BDC/BDC_ERID.hpp"

class DateTime;

// The text forms of values in catalog files. Every writer and reader of the
// catalog goes through these, so one file reads back what another wrote.
// Texts compare exactly (case-sensitive).

// "%.8f". A value too large for the usual 19 characters is written in full
// rather than cut: a cut number would read back as a different value.
std::string NumberToText(double value);
// The leading decimal number of the text (blanks and a sign allowed before
// it); 0.0 when there is none.
double NumberFromText(const char* text);
std::string UIntToText(std::uint32_t value);
// The leading decimal integer of the text; 0 when there is none.
std::uint32_t UIntFromText(const char* text);
const char* BoolToText(bool value);
// True only for "true".
bool BoolFromText(const char* text);
// "point", "line", "polygon", "rasterGrid" for 0 to 3; any other value is a
// programming error and gives "".
const char* GeometryTypeToText(std::int32_t geometry);
// Any text other than the four gives 0 (point).
std::int32_t GeometryTypeFromText(const char* text);
// "point", "line", "area" for 0 to 2; any other value is a programming error
// and gives "".
const char* FlagModeToText(std::int32_t mode);
// Any text other than the three gives 2 (area).
std::int32_t FlagModeFromText(const char* text);
std::string ERIDToText(const BDC_ERID& erid, bool braces);
// With or without braces; the all-zero id when the text is no id.
BDC_ERID ERIDFromText(const char* text);
// Local time, written with a "Z" all the same: the files have always been
// written so, and readers take the time as local.
std::string DateTimeToText(const DateTime& time);
// "%u-%u-%uT%u:%u:%u" as local date and time; whatever follows (a zone such
// as "-05:00" or "Z") is ignored. False, with the time unchanged, when the
// text is not such a date and time.
bool DateTimeFromText(const char* text, DateTime& time);

// Longest layer file stem taken from a catalog file. The display's own stems
// are a type prefix and a 36-character id; files made elsewhere get room for
// longer names, yet a stem can never push a layer path past the device limit.
constexpr std::size_t kMaxLayerFileStem = 100;
// Whether a layer file stem from a catalog file is a bare name that may be
// joined into a path: not empty, at most kMaxLayerFileStem characters, and no
// "\", "/", ":", "..", "*", "?" or control character.
bool IsLayerFileStem(const std::string& stem);
