#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Encodings of the XML files and the 8-bit code page the display language
// shows its texts in.

// Encoding / code-page groups of the pattern reader.
enum XMLEncodingGroup : std::int32_t {
    XML_ENC_UTF8 = 0,
    XML_ENC_ISO_8859_1 = 1,
    XML_ENC_ISO_8859_2 = 2,
    XML_ENC_ISO_8859_4 = 3,
    XML_ENC_ISO_8859_5 = 4,
    XML_ENC_ISO_8859_7 = 5,
    XML_ENC_ISO_8859_9 = 6,
    XML_ENC_ISO_8859_15 = 7,
};

// Reads one UTF-8 sequence at *cursor, moves the cursor past it and returns
// its value. An overlong form or a missing continuation byte gives 0xFFFF; in
// the second case the cursor stops at the offending byte, which is then read
// again as a lead byte. A byte that cannot lead a sequence gives 0xFFFF and is
// skipped. The caller stops at the terminating zero byte.
std::uint32_t XMLDecodeUTF8(const char** cursor);

// Converts a terminated UTF-8 text of length bytes without NUL into the
// 8-bit code page, in place, and returns its new length. Each character
// becomes one byte ('?' for one the page cannot show or a value above
// U+FFFF); the result keeps at most kXMLMaxConvertedUnits characters, so it
// is never longer than the text. An unknown code page leaves the text as it
// is.
constexpr std::size_t kXMLMaxConvertedUnits = 1000;
std::size_t XMLConvertUTF8ToCodePage(char* text, std::size_t length, std::uint32_t codePage);

// The code-page group of a two-letter language code (null: group 1).
std::int32_t XMLCodePageGroupForLanguage(const char* languageCode);
// The Windows code page of a group (28591 for any unknown group).
std::uint32_t XMLCodePageForGroup(std::int32_t group);
// The name a document of that group declares ("UTF-8", "ISO-8859-2" ...);
// "ISO-8859-1" for any unknown group.
const char* XMLEncodingName(std::int32_t group);

// The display language, one for the whole program.
void XMLSetLanguage(const char* languageCode);
std::string XMLGetLanguage();
