/*
 * Checks the basic CAN frame class: how it splits a received record into address fields and
 * payload, which defaults it starts with, and how it treats lengths and indexes out of range. The
 * cases build a frame from a record or from the defaults, then compare its fields, its bytes and
 * the text of the severe log, which the fixture restarts before each test.
 */
#include "CAN_Messages/CAN_MessageBase.hpp"

#include "Frames.hpp"

#include <gtest/gtest.h>

namespace {

class CANMessageBaseTest : public ::testing::Test {
protected:
    // The log outlives a single test, so without the restart the checks for an empty text could
    // see lines from an earlier one.
    void SetUp() override { DebugHistorySevereLog().ResetAndStart(); }
};

TEST_F(CANMessageBaseTest, ARecordTakesItsFieldsAndDestinationFromPS)
{
    const CAN_MessageBase message(Record(0xC4, {0x4B, 1, 10, 2, 3, 4, 5, 6}));
    EXPECT_EQ(message.GetPriority(), 6);
    EXPECT_EQ(message.GetPDUFormat(), 0xEF);
    EXPECT_EQ(message.GetPDUSpecific(), 0xD2);
    EXPECT_EQ(message.GetDestinationAddress(), 0xD2);
    EXPECT_EQ(message.GetSourceAddress(), 0xC4);
    // PF 0xEF is below 240, so PS is a destination and is left out of the PGN: 0xEF00, not 0xEFD2.
    EXPECT_EQ(message.GetPGN(), 0xEF00u);
    EXPECT_EQ(Bytes(message), (std::vector<std::uint8_t>{0x4B, 1, 10, 2, 3, 4, 5, 6}));

    // From PF 240 on, PS is a group extension, not an address.
    const CAN_MessageBase broadcast(Record(0xC4, {1, 2}, 0xFE, 0xD2));
    EXPECT_EQ(broadcast.GetDestinationAddress(), 255);
    EXPECT_EQ(broadcast.GetLength(), 2);
    EXPECT_EQ(broadcast.Payload[2], 0) << "past the length the payload is zero";
    EXPECT_EQ(SevereText(), "");
}

TEST_F(CANMessageBaseTest, AnOverlongRecordIsCutToEightBytesWithALine)
{
    const CAN_MessageBase message(Record(0xC0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    EXPECT_EQ(message.GetLength(), 8);
    EXPECT_EQ(Bytes(message), (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_NE(SevereText().find(
                  "CAN_MessageBase received a message of size (12) which exceeds the payload size (8)\n"),
              std::string::npos)
        << SevereText();
}

TEST_F(CANMessageBaseTest, ReadingPastTheLengthGives255WithALine)
{
    const CAN_MessageBase full(Record(0xC0, {1, 2, 3, 4, 5, 6, 7, 8}));
    // Index 7 is the last one inside a full frame and must not log; index 8 is the first one
    // outside.
    EXPECT_EQ(full.GetByte(7), 8);
    EXPECT_EQ(SevereText(), "");
    EXPECT_EQ(full.GetByte(8), 255);
    EXPECT_NE(SevereText().find("CAN_MessageBase attempt to access byte index (8) which exceeds the message "
                                "array size (8)\n"),
              std::string::npos)
        << SevereText();

    const CAN_MessageBase shorter(Record(0xC0, {0x4F, 8, 1}));
    // The limit is the message length, not the eight-byte payload: index 3 exists in the array but
    // lies past the three received bytes.
    EXPECT_EQ(shorter.GetByte(3), 255);
    EXPECT_NE(SevereText().find("byte index (3) which exceeds the message array size (3)\n"),
              std::string::npos);
}

TEST_F(CANMessageBaseTest, DefaultsForReceivingAndForSending)
{
    const CAN_MessageBase empty;
    EXPECT_EQ(empty.GetPriority(), 7);
    EXPECT_EQ(empty.GetPDUFormat(), 255);
    EXPECT_EQ(empty.GetPDUSpecific(), 255);
    EXPECT_EQ(empty.GetSourceAddress(), 255);
    EXPECT_EQ(empty.GetDestinationAddress(), 255);
    // With PF 255 the PS byte belongs to the PGN, which gives 0xFFFF here against 0xEF00 for the
    // outgoing defaults.
    EXPECT_EQ(empty.GetPGN(), 0xFFFFu);
    EXPECT_EQ(empty.GetLength(), 8);

    CAN_MessageBase outgoing(CAN_MessageDirection::Outgoing);
    EXPECT_EQ(outgoing.GetPriority(), 4);
    EXPECT_EQ(outgoing.GetPDUFormat(), 0xEF);
    EXPECT_EQ(outgoing.GetSourceAddress(), 0xD2);
    EXPECT_EQ(outgoing.GetPGN(), 0xEF00u);
    EXPECT_EQ(outgoing.GetDestinationAddress(), 255);
    EXPECT_EQ(outgoing.GetLength(), 8);
    outgoing.SetDestinationAddress(0xCC);
    EXPECT_EQ(outgoing.GetDestinationAddress(), 0xCC);
    EXPECT_EQ(outgoing.GetPDUSpecific(), 0xCC);

    // Re-applying the outgoing defaults turns a received frame into one to send.
    CAN_MessageBase reused(Record(0xC0, {1, 2, 3}));
    reused.SetOutgoingDefaults();
    EXPECT_EQ(reused.GetSourceAddress(), 0xD2);
    // The three received bytes are gone and the length is back at 8, so nothing of the old frame
    // would be sent.
    EXPECT_EQ(Bytes(reused), std::vector<std::uint8_t>(8, 0));
}

TEST_F(CANMessageBaseTest, ALengthAboveEightIsSetAsEightWithALine)
{
    CAN_MessageBase message(CAN_MessageDirection::Outgoing);
    message.SetLength(3);
    EXPECT_EQ(message.GetLength(), 3);
    message.SetLength(9);
    EXPECT_EQ(message.GetLength(), 8);
    EXPECT_NE(SevereText().find(
                  "CAN_MessageBase attempt to set message length (9) which exceeds the payload size (8)\n"),
              std::string::npos);
}

TEST_F(CANMessageBaseTest, NumbersAreLittleEndian)
{
    CAN_MessageBase message(CAN_MessageDirection::Outgoing);
    message.SetU24(3, 0x123456);
    message.SetU16(6, 0xABCD);
    EXPECT_EQ(Bytes(message), (std::vector<std::uint8_t>{0, 0, 0, 0x56, 0x34, 0x12, 0xCD, 0xAB}));
    EXPECT_EQ(message.GetU24(3), 0x123456u);
    EXPECT_EQ(message.GetU16(6), 0xABCD);
    // The read starts one byte before the 24-bit number: bytes 00 56 34 12 give 0x12345600.
    EXPECT_EQ(message.GetU32(2), 0x12345600u);
}

} // namespace
