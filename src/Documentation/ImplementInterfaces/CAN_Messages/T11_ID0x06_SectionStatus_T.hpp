#pragma once

#include "CAN_Messages/T11_Structure_T.hpp"

#include <cstdint>

// The section states a controller reports (structure 6 of the 0x60 set):
// data byte 2 the meter number, 3 the section count, then 2 bits per section
// (1 on, 0 off, 3 fault), 16 sections per data frame from data byte 4.
class T11_ID0x06_SectionStatus_T : public T11_Structure_T {
public:
    static constexpr std::uint8_t STATUS_OFF = 0;
    static constexpr std::uint8_t STATUS_ON = 1;
    static constexpr std::uint8_t STATUS_FAULT = 3;
    static constexpr std::uint8_t STATUS_NONE = 0xFF;

    explicit T11_ID0x06_SectionStatus_T(const Type11Sequence_T& sequence);

    std::uint8_t GetMeterNumber() const { return Sequence.GetDataByte(2); }
    std::uint8_t GetSectionCount() const { return Sequence.GetDataByte(3); }
    // Section s from 1; STATUS_NONE outside 1..count.
    std::uint8_t GetSectionStatus(std::uint32_t section) const;
    std::uint32_t GetRequiredLength() const override { return DataByteOfSection(GetSectionCount()) + 1; }

    // Where section s (from 1) is: its data byte, the frame and payload byte
    // holding it, and its bit position there.
    static constexpr std::uint32_t DataByteOfSection(std::uint32_t section)
    {
        return section == 0 ? 3 : 4 * ((section - 1) / 16 + 1) + ((section - 1) % 16) / 4;
    }
    static constexpr std::uint32_t FrameOfSection(std::uint32_t section) { return (section - 1) / 16 + 2; }
    static constexpr std::uint32_t PayloadByteOfSection(std::uint32_t section)
    {
        return 4 + ((section - 1) % 16) / 4;
    }
    static constexpr std::uint32_t BitOfSection(std::uint32_t section) { return 2 * ((section - 1) % 4); }
};
