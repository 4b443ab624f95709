#pragma once

#include <array>
#include <cstdint>
#include <memory>

// The firmware's language files: language 1 always in memory as the
// fall-back, at most one other language beside it, and the lookup of a text
// record by its number; the text items the screens draw from them; and the
// small memory helpers that take 16-bit counts.

constexpr std::uint32_t kLangHalfBytes = 32768;
constexpr std::uint32_t kLangHeaderBytes = 68;
constexpr std::uint32_t kLangItemBytes = 10;
// Language 1 and at most this many others are listed.
constexpr std::uint8_t kLangMaxExtra = 34;

struct LangState {
    // The 64 KiB block: language 1's file, then the selected other one.
    std::unique_ptr<std::uint8_t[]> block;
    std::uint8_t* langPrimary = nullptr;
    std::uint8_t* langSecondary = nullptr;
    // Bytes loaded into each half: nothing is read beyond them.
    std::uint32_t primarySize = 0;
    std::uint32_t secondarySize = 0;
    std::array<std::uint16_t, kLangMaxExtra + 1> langList{};
    std::uint16_t langCount = 0;
    std::uint8_t langExtraCount = 0;
    std::array<std::array<std::uint8_t, kLangHeaderBytes>, kLangMaxExtra + 1> langHeaders{};
    std::uint16_t currentLanguage = 1;
    const std::uint8_t* langCurrent = nullptr;
    const std::uint8_t* langCurrentTable = nullptr;
};
LangState& Lang();
// A fresh state (the block released).
void LangReset();

// 0 done; 1 no block; 2 language 1 not loaded; 3 a listed header not read.
int LangInit();
void LangFree();
// 0 read; 1 not opened, 2-4 no size, 5 too big, 6 short read, 7 a whole file
// whose header, record table, records or strings do not lie inside it.
// size (may be null) receives the bytes read.
int LangLoadFile(std::uint16_t number, std::uint8_t* buffer, bool whole, std::uint32_t* size = nullptr);
// Language 1 into langPrimary, any other into langSecondary; null when it
// fails (the half keeps what it held).
std::uint8_t* LangLoad(std::uint16_t number);
std::uint8_t LangCountFiles();
const std::uint8_t* LangNextHeader(const std::uint8_t* header);
// The record of a text number in the current language, else in language 1;
// null when neither has it. file (may be null) receives the file holding it.
const std::uint8_t* LangGetRecord(std::uint16_t number, const std::uint8_t** file = nullptr);
// The NUL-terminated string at offset in a loaded file; null when it does
// not end inside the file.
const char* LangStringAt(const std::uint8_t* file, std::uint32_t offset);

// 1 selected, 0 not (nothing changes).
int LangSelect(std::uint16_t number);
// Fills item (10 bytes: the string's offset in its file, the drawing code,
// two values) and returns the string; all zero and null when there is none.
const char* LangGetItem(std::uint16_t number, std::uint16_t index, std::uint8_t item[10]);
const char* LangText(std::uint16_t number);
const char* LangTextAt(std::uint16_t number, std::uint16_t index);
std::uint16_t LangCurrentNumber();
int LangRefreshList();

std::uint8_t* MemCopy(std::uint8_t* destination, const std::uint8_t* source, std::uint16_t count);
std::uint8_t* MemFill(std::uint8_t* destination, std::uint8_t value, std::uint16_t count);
char* StrCopy80(char* destination, const char* source);
std::uint8_t HexDigitValue(char character);
