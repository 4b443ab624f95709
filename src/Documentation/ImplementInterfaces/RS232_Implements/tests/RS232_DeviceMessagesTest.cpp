#include "RS232_Implements/RS232_DeviceMessages.hpp"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes BytesOf(const RS232_MessageBase& message)
{
    return Bytes(message.GetData(), message.GetData() + message.GetLength());
}

template <typename Message>
Message Received(const Bytes& bytes)
{
    RS232_MessageBase raw;
    for (std::uint8_t b : bytes)
        raw.Append(b);
    return Message(raw);
}

// The Bogballe frame as its manual draws it, the checksum worked out here.
Bytes BogballeFrame(const std::string& body)
{
    Bytes frame{'{'};
    std::uint8_t x = 0;
    for (char c : body) {
        frame.push_back(static_cast<std::uint8_t>(c));
        x ^= static_cast<std::uint8_t>(c);
    }
    frame.push_back(x == 0 || x == '{' || x == '}' ? 0x55 : x);
    frame.push_back('}');
    return frame;
}

std::uint32_t Bits(float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

// An Amatron frame from its unstuffed payload (code, n, data), checksum and
// stuffing worked out here.
Bytes AmatronFrame(Bytes payload)
{
    std::uint8_t sum = 0;
    for (std::uint8_t b : payload)
        sum = static_cast<std::uint8_t>(sum + b);
    payload.push_back(static_cast<std::uint8_t>(-sum));
    Bytes frame{0x02};
    for (std::uint8_t b : payload) {
        if (b == 0x02 || b == 0x04 || b == 0x10)
            frame.push_back(0x10);
        frame.push_back(b);
    }
    frame.push_back(0x04);
    return frame;
}

Bytes WithFloat(Bytes head, float value)
{
    const std::uint32_t bits = Bits(value);
    for (int i = 0; i < 4; ++i)
        head.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
    return head;
}

TEST(BogballeMessage, SetRatesGoOutTruncatedInThreeOrFourCharacters)
{
    const struct {
        double rate;
        std::string body;
    } cases[] = {
        {250.7, "SD250"}, {12.7, "SD 12"}, {999.0, "SD999"}, {1200.0, "SD1200"}, {12000.0, "SD9999"}, {-5.0, "SD  0"},
    };
    for (const auto& c : cases) {
        RS232_BogballeMessage_T message;
        message.ComposeSetRate(c.rate);
        EXPECT_EQ(BytesOf(message), BogballeFrame(c.body)) << c.rate;
    }
    RS232_BogballeMessage_T request;
    request.ComposeRequestB();
    EXPECT_EQ(BytesOf(request), BogballeFrame("RB"));
    request.ComposeRequestS();
    EXPECT_EQ(BytesOf(request), BogballeFrame("RS"));
    request.ComposeRequestA();
    EXPECT_EQ(BytesOf(request), BogballeFrame("RA"));
}

TEST(BogballeMessage, AChecksumThatWouldFrameIsSentAs0x55)
{
    const struct {
        Bytes bytes;
        std::uint8_t checksum;
    } cases[] = {
        {{'W', 0x2A}, 0x55}, // 0x7D, the closing brace
        {{'W', 0x2C}, 0x55}, // 0x7B, the opening brace
        {{'R', 'R'}, 0x55},  // 0
        {{'W', 'A', '1'}, 0x57 ^ 0x41 ^ 0x31},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RS232_BogballeMessage_T::Checksum(c.bytes.data(), c.bytes.size()), c.checksum);
}

TEST(BogballeMessage, RepliesAreReadWhenTheirChecksumHolds)
{
    auto wrong = BogballeFrame("WA250");
    wrong[wrong.size() - 2] ^= 1;
    const struct {
        const char* what;
        Bytes frame;
        bool valid;
        char second;
        double rate;
        std::uint16_t width;
        bool state;
    } cases[] = {
        {"actual rate", BogballeFrame("WA250"), true, 'A', 250, 0, false},
        {"width", BogballeFrame("WB123"), true, 'B', 0, 1230, false},
        {"working", BogballeFrame("WP001"), true, 'P', 0, 0, true},
        {"not working", BogballeFrame("WP100"), true, 'P', 0, 0, false},
        {"working state too short", BogballeFrame("WP1"), false, 0, 0, 0, false},
        {"acknowledgement", {'{', 'A', 'D', '}'}, true, 'D', 0, 0, false},
        {"wrong checksum", wrong, false, 0, 0, 0, false},
        {"unknown letters", BogballeFrame("WX1"), false, 0, 0, 0, false},
        {"no closing brace", Bytes{'{', 'W', 'A', '1', 0x27}, false, 0, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto message = Received<RS232_BogballeMessage_T>(c.frame);
        ASSERT_EQ(message.Parse(), c.valid);
        if (!c.valid)
            continue;
        EXPECT_EQ(message.GetSecondLetter(), c.second);
        EXPECT_DOUBLE_EQ(message.GetActualRate(), c.rate);
        EXPECT_EQ(message.GetWorkingWidth(), c.width);
        EXPECT_EQ(message.GetWorkState(), c.state);
    }
}

TEST(AmatronMessage, PayloadBytesThatFrameAreStuffed)
{
    // 0x10 inside the rate (and 0x02 and 0x04 in the rest) each get a DLE.
    RS232_AmatronMessage_T setRate;
    const std::uint32_t rateBits = 0x04021000;
    setRate.ComposeSetRate(6, rateBits);
    EXPECT_EQ(BytesOf(setRate), AmatronFrame({0x00, 0x01, 0x07, 6, 0, 0, 0x00, 0x10, 0x02, 0x04}));
    const Bytes sent = BytesOf(setRate);
    EXPECT_EQ(Bytes(sent.begin() + 8, sent.begin() + 14), (Bytes{0x10, 0x10, 0x10, 0x02, 0x10, 0x04}));

    RS232_AmatronMessage_T command;
    command.ComposeCommand0220(5);
    EXPECT_EQ(BytesOf(command), AmatronFrame({0x20, 0x02, 0x03, 5, 0, 0}));
    command.ComposeCommand0240(4);
    EXPECT_EQ(BytesOf(command), AmatronFrame({0x40, 0x02, 0x03, 4, 0, 0}));
    command.ComposeRequest0301();
    EXPECT_EQ(BytesOf(command), AmatronFrame({0x01, 0x03, 0x00}));
}

TEST(AmatronMessage, RepliesAreReadByCodeLengthAndChecksum)
{
    Bytes badSum = AmatronFrame(WithFloat({0x20, 0x01, 0x07, 0, 0, 0}, 12.5F));
    badSum[badSum.size() - 2] ^= 0x01;
    Bytes badEscape = AmatronFrame(WithFloat({0x20, 0x01, 0x07, 0, 0, 0}, 12.5F));
    badEscape.insert(badEscape.begin() + 4, {0x10, 0x41});
    const struct {
        const char* what;
        Bytes frame;
        bool valid;
        std::uint16_t code;
        double rate;
        std::uint16_t width;
        bool state;
    } cases[] = {
        {"actual rate", AmatronFrame(WithFloat({0x20, 0x01, 0x07, 0, 0, 0}, 12.5F)), true, 0x0120, 12.5, 0, false},
        {"width", AmatronFrame(WithFloat({0x40, 0x01, 0x07, 0, 0, 0}, 24.0F)), true, 0x0140, 0, 2400, true},
        {"width 0 m", AmatronFrame(WithFloat({0x40, 0x01, 0x07, 0, 0, 0}, 0.0F)), true, 0x0140, 0, 10, false},
        {"width not a number", AmatronFrame(WithFloat({0x40, 0x01, 0x07, 0, 0, 0}, -1.0F)), true, 0x0140, 0, 10, false},
        {"start-up reply", AmatronFrame({0x00, 0x03, 0x02, 3, 2}), true, 0x0300, 0, 0, false},
        {"wrong data length", AmatronFrame(WithFloat({0x20, 0x01, 0x06, 0, 0}, 1.0F)), false, 0, 0, 0, false},
        {"wrong checksum", badSum, false, 0, 0, 0, false},
        {"a DLE before 0x41", badEscape, false, 0, 0, 0, false},
        {"unknown code", AmatronFrame({0x30, 0x01, 0x00}), false, 0, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto message = Received<RS232_AmatronMessage_T>(c.frame);
        ASSERT_EQ(message.Parse(), c.valid);
        if (!c.valid)
            continue;
        EXPECT_EQ(message.GetCode(), c.code);
        EXPECT_DOUBLE_EQ(message.GetActualRate(), c.rate);
        EXPECT_EQ(message.GetWorkingWidth(), c.width);
        EXPECT_EQ(message.GetWorkState(), c.state);
    }
    EXPECT_EQ(Received<RS232_AmatronMessage_T>(AmatronFrame({0x00, 0x03, 0x02, 3, 2})).Parse(), true);
    auto startup = Received<RS232_AmatronMessage_T>(AmatronFrame({0x00, 0x03, 0x02, 3, 2}));
    ASSERT_TRUE(startup.Parse());
    EXPECT_EQ(startup.GetStartupValue(), 203);
}

TEST(LHTechMessage, RequestsAndTheRateCommandCarryTheirSum)
{
    RS232_LHTechMessage_T message;
    message.ComposeSetRate(12345678);
    EXPECT_EQ(BytesOf(message), (Bytes{0xD2, 0x00, 0x04, 0x4E, 0x61, 0xBC, 0x00,
                                       static_cast<std::uint8_t>(0xD2 + 0x04 + 0x4E + 0x61 + 0xBC)}));
    message.ComposeKeepAlive();
    EXPECT_EQ(BytesOf(message), (Bytes{0x5C, 0x00, 0x00, 0x5C}));
    message.ComposeRequest1E();
    EXPECT_EQ(BytesOf(message), (Bytes{0x1E, 0x01, 0x00, 0x1F}));
    message.ComposeRequest1F();
    EXPECT_EQ(BytesOf(message), (Bytes{0x1F, 0x01, 0x00, 0x20}));
    message.ComposeRequest21();
    EXPECT_EQ(BytesOf(message), (Bytes{0x21, 0x01, 0x00, 0x22}));
}

TEST(LHTechMessage, RepliesAreReadHighByteFirst)
{
    auto rate = Received<RS232_LHTechMessage_T>({0x01, 0x1F, 0x04, 0x00, 0x00, 0x30, 0x39, 0});
    ASSERT_TRUE(rate.Parse());
    EXPECT_EQ(rate.GetCode(), 287);
    EXPECT_DOUBLE_EQ(rate.GetActualRate(), 12.345);
    EXPECT_FALSE(rate.IsChecksumValid());
    auto width = Received<RS232_LHTechMessage_T>({0x01, 0x1E, 0x02, 0x04, 0xB0, 0xD5});
    ASSERT_TRUE(width.Parse());
    EXPECT_EQ(width.GetWorkingWidth(), 1200);
    EXPECT_TRUE(width.IsChecksumValid());
    auto state = Received<RS232_LHTechMessage_T>({0x01, 0x21, 0x01, 0x00, 0x23});
    ASSERT_TRUE(state.Parse());
    EXPECT_FALSE(state.GetWorkState());
    EXPECT_TRUE(Received<RS232_LHTechMessage_T>({0x00}).Parse()) << "the acknowledgement";
    EXPECT_EQ(Received<RS232_LHTechMessage_T>({0x00}).GetCode(), 0);
    EXPECT_FALSE(Received<RS232_LHTechMessage_T>({0x01, 0x1F, 0x04, 0x00}).Parse()) << "incomplete";
    EXPECT_FALSE(Received<RS232_LHTechMessage_T>({0x07, 0x07, 0x00, 0x0E}).Parse()) << "unknown code";
}

TEST(RawsonMessage, OneByteEachWay)
{
    RS232_RawsonMessage_T received(0b1110'0011);
    ASSERT_TRUE(received.Parse());
    EXPECT_EQ(received.GetChannel(), 2);
    EXPECT_TRUE(received.IsRateValid());
    EXPECT_TRUE(received.IsDriveOff());
    EXPECT_EQ(received.GetRateIndex(), 3);
    RS232_RawsonMessage_T command;
    command.ComposeRateIndex(2, 14);
    EXPECT_EQ(BytesOf(command), Bytes{0xCE});
    command.ComposeRateIndex(1, 31);
    EXPECT_EQ(BytesOf(command), Bytes{0x5F});
}

TEST(VariraRadediMessage, ALineIsValidOnlyWithDigitsInTheirRanges)
{
    const struct {
        const char* line;
        bool valid;
        std::uint8_t switchValue;
        std::uint8_t level;
        std::uint16_t rate;
    } cases[] = {
        {"1,12,345\r\n", true, 1, 12, 345},
        {"1,5,34\r", true, 1, 5, 34},
        {"0,5,999", true, 0, 5, 999},
        {"1,50,1000\r", true, 1, 50, 100}, // read no further than the eighth character
        {"0,0,\r\n", true, 0, 0, 0},
        {"1,5,1000", false, 0, 0, 0},
        {"1,5,1234\r", false, 0, 0, 0},
        {"2,5,10\r", false, 0, 0, 0},
        {"1;5,10\r", false, 0, 0, 0},
        {"1,x5,34\r", false, 0, 0, 0},
        {"1,5,3x\r", false, 0, 0, 0},
        {"1,123,4\r", false, 0, 0, 0},
        {"1,,34\r", false, 0, 0, 0},
        {"1,5,34\n", false, 0, 0, 0},
        {"1", false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const std::string text = c.line;
        auto message = Received<RS232_VariraRadediMessage_T>(Bytes(text.begin(), text.end()));
        ASSERT_EQ(message.Parse(), c.valid);
        EXPECT_EQ(message.GetSwitchValue(), c.switchValue);
        EXPECT_EQ(message.GetLevelValue(), c.level);
        EXPECT_EQ(message.GetDosingRate(), c.rate);
    }
}

TEST(VariraRadediMessage, TheStatusLineCapsThroughputAndMoisture)
{
    RS232_VariraRadediMessage_T line;
    line.FormatStatusLine(1, 255, 0, 1, 12000, 1, 1500);
    const Bytes bytes = BytesOf(line);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "1,255,0,1,9999,1,999\r\n");
    line.FormatTestStatusLine();
    const Bytes test = BytesOf(line);
    EXPECT_EQ(std::string(test.begin(), test.end()), "1,12,1,1,1515,1,485\r\n");
}

} // namespace
