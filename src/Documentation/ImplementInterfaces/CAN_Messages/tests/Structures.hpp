#pragma once

#include "CAN_Messages/Type11Sequence_T.hpp"
#include "Frames.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using ByteVector = std::vector<std::uint8_t>;

// A received structure with header from source, its data bytes as given
// (padded with zeros to whole frames) and the right checksum.
inline Type11Sequence_T Received(std::uint8_t source, std::uint8_t command, std::uint8_t id, ByteVector data)
{
    data.resize((data.size() + 3) / 4 * 4, 0);
    const auto frames = static_cast<std::uint8_t>(data.size() / 4);
    Type11Sequence_T sequence;
    sequence.Begin(Frame(source, {command, 11, id, 0, frames, 0, 0, 0}));
    std::uint32_t sum = 0;
    for (std::uint8_t f = 1; f <= frames; ++f) {
        const std::uint8_t* d = &data[4u * (f - 1)];
        sum += d[0] + d[1] + d[2] + d[3];
        EXPECT_TRUE(sequence.AddFrame(Frame(source, {command, 11, id, f, d[0], d[1], d[2], d[3]})));
    }
    EXPECT_TRUE(
        sequence.AddFrame(Frame(source, {command, 11, id, 255, std::uint8_t(sum), std::uint8_t(sum >> 8),
                                         std::uint8_t(sum >> 16), std::uint8_t(sum >> 24)})));
    EXPECT_TRUE(sequence.IsComplete());
    EXPECT_TRUE(sequence.IsChecksumGood());
    return sequence;
}

// The data bytes of a structure, frame by frame.
inline ByteVector DataBytes(const Type11Sequence_T& sequence)
{
    ByteVector bytes;
    for (std::uint32_t k = 0; k < sequence.GetDataLength(); ++k)
        bytes.push_back(sequence.GetDataByte(k));
    return bytes;
}
