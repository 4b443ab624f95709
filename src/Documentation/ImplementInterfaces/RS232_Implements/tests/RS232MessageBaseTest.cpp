#include "DebugHistory/DebugHistory.hpp"
#include "RS232_Implements/RS232_MessageBase.hpp"
#include "TestSupport/HistoryText.hpp"

#include <gtest/gtest.h>
#include <memory>

namespace {

class RS232MessageBaseTest : public ::testing::Test {
protected:
    void SetUp() override { DebugHistorySevereLog().ResetAndStart(); }
};

TEST_F(RS232MessageBaseTest, ADataMessageGivesPortLengthAndBytes)
{
    auto data = std::make_unique<RS232DataMessage>();
    *data = IPCMakeMessage<RS232DataMessage>(MT_RS232_DATA);
    data->PortNumber = 2;
    for (int i = 0; i < 256; ++i)
        data->Data[i] = std::uint8_t(255 - i);
    struct Case {
        std::uint16_t announced;
        std::uint16_t length;
    };
    for (const Case c : {Case{5, 5}, Case{256, 256}, Case{300, 256}, Case{0xFFFF, 256}}) {
        SCOPED_TRACE(c.announced);
        data->ByteCount = c.announced;
        const RS232_MessageBase message(*data);
        EXPECT_EQ(message.GetPort(), 2u);
        EXPECT_EQ(message.GetLength(), c.length);
        EXPECT_EQ(message.GetByte(c.length - 1), std::uint8_t(256 - c.length));
    }
    EXPECT_EQ(testsupport::HistoryText(DebugHistorySevereLog()), "");
}

TEST_F(RS232MessageBaseTest, ReadingPastTheLengthGives255WithALine)
{
    RS232_MessageBase message;
    message.Append(7);
    message.Append(8);
    EXPECT_EQ(message.GetByte(1), 8);
    EXPECT_EQ(message.GetByte(2), 255);
    EXPECT_NE(
        testsupport::HistoryText(DebugHistorySevereLog())
            .find(
                "RS232_MessageBase attempt to access byte index (2) which exceeds the message length (2)\n"),
        std::string::npos);
}

TEST_F(RS232MessageBaseTest, AFullBufferTakesNoMoreAndClearEmptiesIt)
{
    RS232_MessageBase message;
    for (int i = 0; i < 256; ++i)
        ASSERT_TRUE(message.Append(1));
    EXPECT_FALSE(message.Append(2));
    EXPECT_EQ(message.GetLength(), 256);
    EXPECT_EQ(message.GetByte(255), 1);
    const RS232_MessageBase copy = message;
    message.Clear();
    EXPECT_EQ(message.GetLength(), 0);
    EXPECT_EQ(message.Data[0], 0);
    EXPECT_EQ(copy.GetLength(), 256) << "a copy keeps its own bytes";
}

} // namespace
