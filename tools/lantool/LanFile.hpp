#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// Language files of the emulated older display, as the build makes them from
// one readable source per language and as tests read them back.
//
// The source, line by line ('#' starts a comment outside a string):
//   language 1               the file's number (LANG01.LAN)
//   code en                  two letters (first letter in the high byte) or a number
//   version 1.93A            at most 12 characters
//   name English             at most 39 characters
//   text 204 kind 2          a record: its text number and kind (1 an item list)
//   text 43 kind 2 choices 1 0
//                            a choice list: its label lines (0-3) and choice
//                            type; the items are the labels, then the choices
//   item 16 "Calibrated"     an item: drawing code, optionally two more values, the string
//   item 16 0 3 "On"
// Strings take \" \\ and \xNN (the display's codes 14-16 are \x0E-\x10).
namespace lan {

struct Item {
    std::uint16_t code = 0;
    std::uint16_t first = 0;
    std::uint16_t second = 0;
    std::string text;
    bool operator==(const Item&) const = default;
};

// The header a choice list's drawing reads: without it a record of kind 2
// has no choices and draws nothing.
struct Choices {
    std::uint8_t labels = 0;
    std::uint8_t type = 0;
    bool operator==(const Choices&) const = default;
};

struct Record {
    std::uint16_t number = 0;
    std::uint16_t kind = 1;
    std::vector<Item> items;
    bool operator==(const Record&) const = default;
};

struct Language {
    std::uint16_t number = 1;
    std::uint16_t code = 0;
    std::string version = "1.93A";
    std::string name;
    // Rising text numbers; a number between them has no record of its own.
    std::vector<Record> records;
    // The records of kind 2 that are choice lists, by text number.
    std::map<std::uint16_t, Choices> choiceLists;
    bool operator==(const Language&) const = default;
};

constexpr std::size_t kHeaderBytes = 68;
constexpr std::size_t kItemBytes = 10;
// A file must fit one half of the firmware's 64 KiB language block.
constexpr std::size_t kSizeLimit = 32768;

// false with a message naming the line on the first error.
bool ParseSource(std::string_view source, Language& language, std::string& error);
// The file's bytes; false when the texts do not fit below kSizeLimit.
bool BuildFile(const Language& language, std::vector<std::uint8_t>& file, std::string& error);
// Reads a file back; false with the reason when a field points outside it.
// A number without a record of its own (an item list with no items) is left out.
bool ReadFile(const std::vector<std::uint8_t>& file, Language& language, std::string& error);
// The source form of a language (ParseSource reads it back unchanged).
std::string WriteSource(const Language& language);

// Little-endian fields of a file, as the firmware reads them.
std::uint16_t Get16(const std::vector<std::uint8_t>& bytes, std::size_t at);
std::uint32_t Get32(const std::vector<std::uint8_t>& bytes, std::size_t at);
void Put16(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value);
void Put32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value);

// The file name of a language number: LANG01.LAN, LANG100.LAN.
std::string FileName(unsigned number);

// Text numbers the firmware's code names: a constant kTxt... = N, or a
// number written as the first argument of LangText, LangTextAt, LangGetItem
// or LangGetRecord. Each with the place it was found.
struct TextUse {
    std::uint16_t number = 0;
    std::string where;
};
std::vector<TextUse> FindTextUses(std::string_view code, const std::string& fileName);

} // namespace lan
