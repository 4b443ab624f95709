#include "CAN_Messages/Type11Sequence_T.hpp"
#include "Frames.hpp"
#include "TestSupport/AssertionRecorder.hpp"

#include <gtest/gtest.h>
#include <numeric>

namespace {

// Frames of a structure with header: id 5 of the 0x60 set from 0xCC, data
// frame i carrying 4i, 4i+1, 4i+2, 4i+3.
CAN_MessageBase Header(std::uint8_t dataFrames, std::uint8_t source = 0xCC, std::uint8_t id = 5)
{
    return Frame(source, {0x4F, 11, id, 0, dataFrames, 0, 0, 0});
}

CAN_MessageBase Data(std::uint8_t n, std::uint8_t source = 0xCC, std::uint8_t id = 5)
{
    const auto b = static_cast<std::uint8_t>(4 * n);
    return Frame(source, {0x4F, 11, id, n, b, std::uint8_t(b + 1), std::uint8_t(b + 2), std::uint8_t(b + 3)});
}

CAN_MessageBase Closing(std::uint32_t sum, std::uint8_t source = 0xCC, std::uint8_t id = 5)
{
    return Frame(source, {0x4F, 11, id, 255, std::uint8_t(sum), std::uint8_t(sum >> 8),
                          std::uint8_t(sum >> 16), std::uint8_t(sum >> 24)});
}

std::uint32_t SumOfFrames(std::uint8_t dataFrames)
{
    std::uint32_t sum = 0;
    for (std::uint32_t i = 1; i <= dataFrames; ++i)
        sum += 4 * (4 * i) + 6;
    return sum;
}

TEST(Type11Sequence, FramesInAnyOrderCompleteWhenTheClosingFrameComes)
{
    Type11Sequence_T sequence;
    sequence.Begin(Header(3));
    ASSERT_TRUE(sequence.IsActive());
    EXPECT_EQ(sequence.GetFrameCount(), 5);
    EXPECT_EQ(sequence.GetStructId(), 5);
    for (std::uint8_t n : {1, 3, 2}) {
        EXPECT_TRUE(sequence.AddFrame(Data(n)));
        EXPECT_FALSE(sequence.IsComplete());
    }
    EXPECT_TRUE(sequence.AddFrame(Closing(SumOfFrames(3))));
    EXPECT_TRUE(sequence.IsComplete());
    EXPECT_TRUE(sequence.IsChecksumGood());
    EXPECT_EQ(sequence.GetDataLength(), 12u);
    for (std::uint32_t k = 0; k < 12; ++k)
        EXPECT_EQ(sequence.GetDataByte(k), 4 + k) << k;
    EXPECT_EQ(sequence.GetDataByte(12), 0) << "past the data frames";
}

TEST(Type11Sequence, AWrongSumStillCompletesButIsNotGood)
{
    Type11Sequence_T sequence;
    sequence.Begin(Header(2));
    sequence.AddFrame(Data(1));
    sequence.AddFrame(Data(2));
    EXPECT_TRUE(sequence.AddFrame(Closing(SumOfFrames(2) + 1)));
    EXPECT_TRUE(sequence.IsComplete());
    EXPECT_FALSE(sequence.IsChecksumGood());
}

TEST(Type11Sequence, TheClosingFrameFirstCompletesNothing)
{
    Type11Sequence_T sequence;
    sequence.Begin(Header(3));
    EXPECT_TRUE(sequence.AddFrame(Closing(SumOfFrames(3))));
    for (std::uint8_t n : {1, 3, 2})
        EXPECT_TRUE(sequence.AddFrame(Data(n)));
    EXPECT_FALSE(sequence.IsComplete()) << "completion is tested only when the closing frame arrives";
    EXPECT_TRUE(sequence.IsActive());
}

TEST(Type11Sequence, ARepeatedFrameDiscardsTheStructure)
{
    Type11Sequence_T sequence;
    sequence.Begin(Header(3));
    EXPECT_TRUE(sequence.AddFrame(Data(2)));
    EXPECT_FALSE(sequence.AddFrame(Data(2)));
    EXPECT_FALSE(sequence.IsActive());
    EXPECT_FALSE(sequence.AddFrame(Data(2))) << "nothing is gathered any more";
}

TEST(Type11Sequence, FramesOfAnotherStructureAreLeftForOthers)
{
    Type11Sequence_T sequence;
    sequence.Begin(Header(3));
    EXPECT_FALSE(sequence.AddFrame(Data(1, 0xC0)));
    EXPECT_FALSE(sequence.AddFrame(Data(1, 0xCC, 6)));
    EXPECT_FALSE(sequence.AddFrame(Frame(0xCC, {0x4B, 11, 5, 1, 0, 0, 0, 0})))
        << "the 0x61 set's structure 5";
    EXPECT_TRUE(sequence.IsActive());
    EXPECT_TRUE(sequence.AddFrame(Data(1)));
}

TEST(Type11Sequence, WhatHasNoPlaceInTheSlotsIsRefused)
{
    Type11Sequence_T tooMany;
    tooMany.Begin(Header(40));
    EXPECT_FALSE(tooMany.IsActive());

    Type11Sequence_T largest;
    largest.Begin(Header(33));
    EXPECT_TRUE(largest.IsActive());
    EXPECT_EQ(largest.GetFrameCount(), 35);

    Type11Sequence_T sequence;
    sequence.Begin(Header(3));
    EXPECT_FALSE(sequence.AddFrame(Data(4))) << "past the announced count";
    EXPECT_FALSE(sequence.AddFrame(Data(200)));
    EXPECT_FALSE(sequence.AddFrame(Frame(0xCC, {0x4F, 11, 5, 1, 4, 5}))) << "a data frame short of its bytes";
    EXPECT_TRUE(sequence.IsActive());

    // Other first frames do not start a structure.
    Type11Sequence_T notFirst;
    notFirst.Begin(Data(2));
    EXPECT_FALSE(notFirst.IsActive());
    notFirst.Begin(Data(1, 0xC0));
    EXPECT_FALSE(notFirst.IsActive()) << "only 0xE1 and 0xC3 send without header";
}

TEST(Type11Sequence, AHeaderlessStructureTakesItsLengthFromDataByteFour)
{
    for (std::uint8_t source : {0xE1, 0xC3}) {
        SCOPED_TRACE(int(source));
        Type11Sequence_T sequence;
        sequence.Begin(Frame(source, {0x4F, 11, 1, 1, 1, 1, 1, 0}));
        ASSERT_TRUE(sequence.IsActive());
        EXPECT_FALSE(sequence.HasHeader());
        // Data byte 4 (the record count) is the first byte of frame 2: 2
        // records, 26 data bytes, 7 data frames.
        EXPECT_TRUE(sequence.AddFrame(Frame(source, {0x4F, 11, 1, 2, 2, 0, 0, 0})));
        EXPECT_EQ(sequence.GetFrameCount(), 9);
        EXPECT_EQ(sequence.GetFrame(0).GetByte(4), 7);
        for (std::uint8_t n = 3; n <= 6; ++n) {
            EXPECT_TRUE(sequence.AddFrame(Frame(source, {0x4F, 11, 1, n, n, n, n, n})));
            EXPECT_FALSE(sequence.IsComplete());
        }
        EXPECT_FALSE(sequence.AddFrame(Frame(source, {0x4F, 11, 1, 8, 0, 0, 0, 0})));
        EXPECT_TRUE(sequence.AddFrame(Frame(source, {0x4F, 11, 1, 7, 7, 7, 7, 7})));
        EXPECT_TRUE(sequence.IsComplete());
        EXPECT_FALSE(sequence.IsChecksumGood()) << "no checksum without header";
        EXPECT_EQ(sequence.GetDataByte(4), 2);
        EXPECT_EQ(sequence.GetDataByte(27), 7);
    }
}

TEST(Type11Sequence, AHeaderlessCountTooLargeForTheSlotsIsRefused)
{
    Type11Sequence_T sequence;
    sequence.Begin(Frame(0xE1, {0x4F, 11, 1, 1, 1, 1, 1, 0}));
    // 13 records would need 34 data frames.
    EXPECT_FALSE(sequence.AddFrame(Frame(0xE1, {0x4F, 11, 1, 2, 13, 0, 0, 0})));
    EXPECT_FALSE(sequence.IsActive());

    Type11Sequence_T fits;
    fits.Begin(Frame(0xE1, {0x4F, 11, 1, 1, 1, 1, 1, 0}));
    EXPECT_TRUE(fits.AddFrame(Frame(0xE1, {0x4F, 11, 1, 2, 12, 0, 0, 0})));
    EXPECT_EQ(fits.GetFrameCount(), 34);
}

TEST(Type11Sequence, ABuiltStructureIsReadBackByAReceiver)
{
    Type11Sequence_T sent;
    ASSERT_TRUE(sent.Build(0xCC, CAN_60_ID, 5, 9, 1));
    EXPECT_TRUE(sent.IsActive());
    EXPECT_TRUE(sent.IsComplete());
    for (std::uint32_t k = 2; k < 12; ++k)
        sent.SetDataByte(k, static_cast<std::uint8_t>(0xF0 + k));
    sent.ComputeChecksum();

    const std::vector<std::vector<std::uint8_t>> expected = {
        {0x4F, 11, 9, 0, 3},
        {0x4F, 11, 9, 1, 9, 1, 0xF2, 0xF3},
        {0x4F, 11, 9, 2, 0xF4, 0xF5, 0xF6, 0xF7},
        {0x4F, 11, 9, 3, 0xF8, 0xF9, 0xFA, 0xFB},
        {0x4F, 11, 9, 255, 0xAB, 0x09, 0, 0},
    };
    Type11Sequence_T received;
    for (std::uint8_t i = 0; i < sent.GetFrameCount(); ++i) {
        const CAN_MessageBase& frame = sent.GetFrame(i);
        EXPECT_EQ(Bytes(frame), expected[i]) << int(i);
        EXPECT_EQ(frame.GetDestinationAddress(), 0xCC);
        EXPECT_EQ(frame.GetPDUSpecific(), 0xCC);
        EXPECT_EQ(frame.GetPGN(), 0xEF00u);
        // As the controller would see it, coming from the display.
        ImplementCANMessage record = Record(0xCC, {});
        record.SourceAddress = frame.GetSourceAddress();
        record.DataLength = frame.GetLength();
        std::copy(frame.Payload.begin(), frame.Payload.end(), record.Data);
        if (i == 0)
            received.Begin(CAN_MessageBase(record));
        else
            EXPECT_TRUE(received.AddFrame(CAN_MessageBase(record)));
    }
    EXPECT_TRUE(received.IsComplete());
    EXPECT_TRUE(received.IsChecksumGood());

    Type11Sequence_T tooLong;
    EXPECT_FALSE(tooLong.Build(0xCC, CAN_60_ID, 36, 3, 1));
    EXPECT_FALSE(tooLong.IsActive());
}

TEST(Type11Sequence, BeginIsForAnInactiveSequenceAndTypeElevenOnly)
{
    testsupport::AssertionRecorder assertions;
    Type11Sequence_T sequence;
    sequence.Begin(Frame(0xCC, {0x4F, 4, 5, 0, 3, 0, 0, 0}));
    EXPECT_TRUE(assertions.Saw("CAN_61_STRUCTURE_DATA == message->Payload[CAN_TYPE]"));
    EXPECT_FALSE(sequence.IsActive());
    assertions.Clear();
    sequence.Begin(Header(3));
    sequence.Begin(Header(2));
    EXPECT_TRUE(assertions.Saw("false == IsActive"));
    EXPECT_EQ(sequence.GetFrameCount(), 5) << "the structure under way is kept";
}

} // namespace
