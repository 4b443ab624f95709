#pragma once

#include "CAN_Messages/T11_HarvestStructure_T.hpp"

#include <cstdint>

// The controller's totals (structure 10 of the 0x60 set): four accumulators,
// each a block of 32-bit values by value code. Value n of the layout straddles
// two frames: its low half is in payload bytes 6-7 of data frame n, its high
// half in payload bytes 4-5 of data frame n + 1, that is data bytes 4n - 2 to
// 4n + 1. Version 131 adds four codes and longer blocks; accumulator 3 keeps
// only the five codes of version 1.
class T11_ID0x0A_HarvestAccumulation_T : public T11_HarvestStructure_T {
public:
    static constexpr std::uint8_t VERSION_1 = 1;
    static constexpr std::uint8_t VERSION_131 = 131;
    static constexpr std::uint8_t FRAME_COUNT_VERSION_1 = 23;
    static constexpr std::uint8_t FRAME_COUNT_VERSION_131 = 35;
    static constexpr std::uint32_t NOWHERE = 0xFFFFFFFF;

    // Built with a version other than 1 or 131 it is reported and has no
    // frames.
    T11_ID0x0A_HarvestAccumulation_T(std::uint8_t destination, std::uint8_t version);
    explicit T11_ID0x0A_HarvestAccumulation_T(const Type11Sequence_T& sequence);

    // A code or accumulator without a place is reported, reads 0 and is not
    // written.
    std::uint32_t GetAccumulatedValue(std::uint32_t code, std::uint32_t accumulator) const;
    void SetAccumulatedValue(std::uint32_t code, std::uint32_t accumulator, std::uint32_t value);
    std::uint32_t GetRequiredLength() const override { return DataBytesOf(FrameCountOf(GetVersion())); }

    static constexpr std::uint8_t FrameCountOf(std::uint8_t version)
    {
        return version == VERSION_131 ? FRAME_COUNT_VERSION_131 : FRAME_COUNT_VERSION_1;
    }
    // Block start of an accumulator, 0 for an accumulator or version the
    // layout does not have.
    static constexpr std::uint32_t BlockStart(std::uint32_t accumulator, std::uint8_t version)
    {
        constexpr std::uint32_t version1[] = {6, 11, 1, 16};
        constexpr std::uint32_t version131[] = {6, 15, 1, 24};
        if (accumulator < 1 || accumulator > 4)
            return 0;
        if (version == VERSION_1)
            return version1[accumulator - 1];
        if (version == VERSION_131)
            return version131[accumulator - 1];
        return 0;
    }
    // Position of a code in a block, -1 for a code the version lacks.
    static constexpr int Position(std::uint32_t code, std::uint8_t version)
    {
        struct Entry {
            std::uint32_t code;
            bool version131Only;
        };
        constexpr Entry entries[] = {{5, false}, {1, false}, {6, false}, {7, false}, {0, false},
                                     {8, true},  {9, true},  {16, true}, {17, true}};
        for (int i = 0; i < static_cast<int>(sizeof(entries) / sizeof(entries[0])); ++i) {
            if (entries[i].code == code)
                return entries[i].version131Only && version != VERSION_131 ? -1 : i;
        }
        return -1;
    }
    // First data byte of a value, NOWHERE where the layout has none.
    static constexpr std::uint32_t DataByteOf(std::uint32_t code, std::uint32_t accumulator, std::uint8_t version)
    {
        const std::uint32_t start = BlockStart(accumulator, version);
        const int position = Position(code, version);
        constexpr int accumulator3Codes = 5;
        if (start == 0 || position < 0 || (accumulator == 3 && position >= accumulator3Codes))
            return NOWHERE;
        return 4 * (start + static_cast<std::uint32_t>(position)) - 2;
    }

private:
    std::uint32_t CheckedDataByte(std::uint32_t code, std::uint32_t accumulator) const;
};

static_assert(T11_ID0x0A_HarvestAccumulation_T::DataByteOf(5, 3, 1) == 2);
static_assert(T11_ID0x0A_HarvestAccumulation_T::DataByteOf(0, 1, 1) == 38);
static_assert(T11_ID0x0A_HarvestAccumulation_T::DataByteOf(0, 4, 1) + 4 <= 4 * (23 - 2));
static_assert(T11_ID0x0A_HarvestAccumulation_T::DataByteOf(17, 4, 131) == 126);
static_assert(T11_ID0x0A_HarvestAccumulation_T::DataByteOf(17, 4, 131) + 4 <= 4 * (35 - 2));
static_assert(T11_ID0x0A_HarvestAccumulation_T::DataByteOf(17, 2, 131) + 4 ==
              T11_ID0x0A_HarvestAccumulation_T::DataByteOf(5, 4, 131));
static_assert(T11_ID0x0A_HarvestAccumulation_T::DataByteOf(17, 1, 1) == T11_ID0x0A_HarvestAccumulation_T::NOWHERE);
