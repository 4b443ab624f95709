#pragma once

#include "CAN_Messages/CAN_MessageBase.hpp"

#include <array>
#include <cstdint>

// One type-11 structure of the implement message sets: a header frame
// (sequence number 0, byte 4 = N), data frames 1 to N with four data bytes
// each in payload bytes 4-7, and a closing frame (sequence number 255) with
// the sum of the data bytes as a little-endian u32. Frame i is kept in slot
// i, the closing frame in the last slot. The controllers at 0xE1 and 0xC3 send
// their structured data without header and closing frame; the length then
// follows from data byte 4.
//
// A received structure is gathered with Begin and AddFrame; one to send is
// built with Build, filled by its structure class and closed with
// ComputeChecksum. Structures that cannot fit the 35 slots (more than 33 data
// frames) are refused, never stored.
class Type11Sequence_T {
public:
    static constexpr std::uint8_t MAX_FRAMES = 35;
    static constexpr std::uint8_t MAX_DATA_FRAMES = MAX_FRAMES - 2;
    static constexpr std::uint8_t CLOSING_FRAME = 255;

    Type11Sequence_T();
    Type11Sequence_T(const Type11Sequence_T& other) = default;
    Type11Sequence_T& operator=(const Type11Sequence_T& other) = default;

    void Reset();
    // Starts gathering with the first frame of a structure: a header frame,
    // or data frame 1 of a headerless structure from 0xE1 or 0xC3. Any other
    // frame (and a header announcing more data frames than fit) leaves the
    // sequence inactive. The sequence must be inactive and the frame of type
    // 11: the owner checks both.
    void Begin(const CAN_MessageBase& frame);
    // True when the frame belongs to this structure and was stored. A frame
    // for a slot already filled discards the whole structure.
    bool AddFrame(const CAN_MessageBase& frame);
    // For sending: frameCount frames (header, data frames, closing frame) to
    // destination, data bytes 0 and 1 the id and the version. False (and the
    // sequence left inactive) when frameCount is below 3 or above 35.
    bool Build(std::uint8_t destination, std::uint8_t command, std::uint8_t frameCount,
               std::uint8_t structureId, std::uint8_t version);
    void ComputeChecksum();

    std::uint8_t GetStructId() const { return m_frames[0].Payload[CAN_DATA_2]; }
    std::uint8_t GetCommand() const { return m_frames[0].Payload[CAN_COMMAND]; }
    std::uint8_t GetSourceAddress() const { return m_frames[0].GetSourceAddress(); }
    bool IsActive() const { return m_active != 0; }
    bool IsComplete() const { return m_complete != 0; }
    bool IsChecksumGood() const { return m_checksumGood != 0; }
    bool HasHeader() const { return m_withHeader != 0; }
    std::uint8_t GetFrameCount() const { return m_frameCount; }
    // Data bytes of the data frames: 4 per data frame.
    std::uint32_t GetDataLength() const;
    const CAN_MessageBase& GetFrame(std::uint8_t slot) const
    {
        return m_frames[slot < MAX_FRAMES ? slot : 0];
    }

    // Data byte k: payload byte 4 + k mod 4 of data frame 1 + k div 4. Reading
    // outside the data frames gives 0; writing there does nothing.
    std::uint8_t GetDataByte(std::uint32_t k) const;
    void SetDataByte(std::uint32_t k, std::uint8_t value);
    std::uint16_t GetDataU16(std::uint32_t k) const;
    std::uint32_t GetDataU32(std::uint32_t k) const;
    void SetDataU16(std::uint32_t k, std::uint16_t value);
    void SetDataU32(std::uint32_t k, std::uint32_t value);

private:
    static std::uint8_t SequenceNumber(const CAN_MessageBase& frame) { return frame.Payload[CAN_DATA_3]; }
    bool IsFilled(std::uint8_t slot) const { return SequenceNumber(m_frames[slot]) != 0; }
    std::uint32_t SumOfData(std::uint8_t lastDataFrame) const;
    bool DataFramesInPlace(std::uint8_t lastDataFrame) const;

    std::array<CAN_MessageBase, MAX_FRAMES> m_frames;
    std::uint8_t m_complete = 0;
    std::uint8_t m_checksumGood = 0;
    std::uint8_t m_withHeader = 1;
    std::uint8_t m_active = 0;
    std::uint8_t m_frameCount = 0;
};
