#pragma once

#include <array>
#include <cstdint>

// Numbers as the display's text and back, the one numeric entry field the
// setup pages share, and the bus addresses whose devices are the maker's.

// Display codes beside ASCII.
constexpr std::uint8_t kCodeBlank = 14;
constexpr std::uint8_t kCodePoint = 15;
constexpr std::uint8_t kCodeSeparator = 16;

// Format flags of NumToText.
constexpr std::uint8_t kNumOneDecimal = 0x01;
constexpr std::uint8_t kNumTwoDecimals = 0x02;
constexpr std::uint8_t kNumSeparator = 0x04;
constexpr std::uint8_t kNumThreeDecimals = 0x08;
constexpr std::uint8_t kNumFourDecimals = 0x10;

// Entry flags.
constexpr std::uint8_t kEntryRestart = 0x01;
constexpr std::uint8_t kEntryDecimalsAllowed = 0x02;
constexpr std::uint8_t kEntryPointTyped = 0x08;

// The manufacturer code (ISO 11783 NAME) of the maker's own devices.
constexpr std::uint16_t kMakerManufacturerCode = 33;

struct NumberState {
    // A drawing text record: 0x80, text length + 2, attribute, the text
    // (at most 13 characters) and its NUL.
    std::array<std::uint8_t, 20> entryField{0x80, 3, 0x14, '0', 0};
    std::uint8_t entryFlags = 0;
    std::int8_t entryCount = 0;
    std::uint8_t entryMaxDigits = 0;
    std::uint8_t entryMaxDecimals = 0;
    std::uint16_t entryLeadingZero = 0;
};
NumberState& Numbers();
void NumbersReset();

// Writes the text and its NUL; the count including the NUL.
std::uint8_t NumToText(std::uint32_t value, std::uint8_t* destination, std::uint8_t format);
void TextRightAlign(std::uint8_t* buffer, std::uint8_t count, std::uint8_t width);
std::uint32_t TextToNum(const std::uint8_t* text, std::uint16_t scale);
// The pass's key (Fw().keyIndex, Fw().keyCharacter) for the entry field;
// clearRecord is posted when the field starts over.
void NumEntryKey(const std::uint8_t* clearRecord);

bool MakerNodeTest(std::uint8_t address);
void MakerNodePut(std::uint8_t address, std::uint16_t manufacturerCode);
void MakerNodeSetAll();
