#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KXD4/FwMain.hpp"
#include "KXD4/FwNumbers.hpp"
#include "KXD4/FwRings.hpp"
#include "KXD4/IO_NRV.hpp"

namespace {

// Display text as a readable string: '.' for the point, ',' for the group
// separator, '_' for a padding blank.
std::string Readable(const std::uint8_t* text)
{
    std::string out;
    for (; *text != 0; ++text)
        out += *text == kCodePoint ? '.' : *text == kCodeSeparator ? ',' : *text == kCodeBlank ? '_' : char(*text);
    return out;
}

std::vector<std::uint8_t> DisplayText(const std::string& readable)
{
    std::vector<std::uint8_t> text;
    for (const char c : readable)
        text.push_back(c == '.' ? kCodePoint : c == ',' ? kCodeSeparator : static_cast<std::uint8_t>(c));
    text.push_back(0);
    return text;
}

TEST(FwNumbersText, NumbersBecomeDisplayTextAndReadBackAtTheirScale)
{
    struct Case {
        std::uint32_t value;
        std::uint8_t format;
        const char* text;
        std::uint16_t scale;  // reads the text back to value
    };
    static const Case kCases[] = {
        {0, 0, "0", 1},
        {7, 0, "7", 1},
        {0, kNumOneDecimal, "0.0", 10},
        {5, kNumOneDecimal, "0.5", 10},
        {5, kNumTwoDecimals, "0.05", 100},
        {12, kNumTwoDecimals, "0.12", 100},
        {25, kNumThreeDecimals, "0.025", 3},
        {7, kNumFourDecimals, "0.0007", 4},
        {1000, kNumThreeDecimals, "1.000", 3},
        {1234, kNumSeparator | kNumOneDecimal, "123.4", 10},
        {12345, kNumSeparator | kNumOneDecimal, "1,234.5", 10},
        {1234567, kNumSeparator, "1234,567", 1},
        {999, kNumSeparator, "999", 1},
        {123456, kNumSeparator | kNumTwoDecimals, "1,234.56", 100},
        {12345678, kNumSeparator | kNumThreeDecimals, "12,345.678", 3},
        {123456789, kNumSeparator | kNumFourDecimals, "12,345.6789", 4},
        {4294967295u, 0, "4294967295", 1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        std::uint8_t text[24];
        std::fill(std::begin(text), std::end(text), 0xEE);
        const std::uint8_t count = NumToText(c.value, text, c.format);
        EXPECT_EQ(Readable(text), c.text);
        EXPECT_EQ(count, std::string(c.text).size() + 1);
        EXPECT_EQ(text[count], 0xEE) << "nothing written past the NUL";
        EXPECT_EQ(TextToNum(text, c.scale), c.value);
    }
}

TEST(FwNumbersText, TypedTextScalesByItsDecimals)
{
    struct Case {
        const char* text;
        std::uint16_t scale;
        std::uint32_t value;
    };
    static const Case kCases[] = {
        {"2.5", 100, 250}, {"2.5", 1, 2},      {"2.55", 10, 25},     {"2", 10, 20},      {"2.", 100, 200},
        {"2.5", 3, 2500},  {"2.555", 3, 2555}, {"2.5555", 3, 25555}, {"1.5", 4, 15000},  {"1.23456", 4, 123456},
        {"12.34", 7, 12},  {"1,234.5", 10, 12345},
        // Only the point code marks decimals; ASCII '.' and ',' are skipped.
        {"", 100, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.scale));
        EXPECT_EQ(TextToNum(DisplayText(c.text).data(), c.scale), c.value);
    }
    const std::uint8_t ascii[] = {'2', ',', '5', 0};
    EXPECT_EQ(TextToNum(ascii, 100), 2500u);
}

TEST(FwNumbersText, RightAlignPadsWithBlanks)
{
    std::uint8_t field[10] = {'7', '5', 0, 9, 9, 9, 9, 9, 9, 9};
    TextRightAlign(field, 3, 8);
    EXPECT_EQ(Readable(field), "_____75");
    EXPECT_EQ(field[7], 0);
    EXPECT_EQ(field[8], 9) << "nothing beyond the width";

    std::uint8_t same[4] = {'1', '2', 0, 5};
    for (const auto& [count, width] : std::initializer_list<std::pair<int, int>>{{3, 2}, {0, 4}, {3, 0}}) {
        TextRightAlign(same, static_cast<std::uint8_t>(count), static_cast<std::uint8_t>(width));
        EXPECT_EQ((std::vector<std::uint8_t>(same, same + 4)), (std::vector<std::uint8_t>{'1', '2', 0, 5}));
    }
}

class FwNumericEntry : public ::testing::Test {
protected:
    void SetUp() override
    {
        NRVReset();
        FwReset();
        RingsResetAll();
        NumbersReset();
        Open(3, 2, true);
    }
    void TearDown() override
    {
        NRVReset();
        FwReset();
        RingsResetAll();
        NumbersReset();
    }
    static void Open(std::uint8_t digits, std::uint8_t decimals, bool decimalsAllowed)
    {
        Numbers().entryMaxDigits = digits;
        Numbers().entryMaxDecimals = decimals;
        Numbers().entryFlags = kEntryRestart | (decimalsAllowed ? kEntryDecimalsAllowed : 0);
    }
    // The key as the pass takes it; true when it clicked.
    static bool Key(char key)
    {
        static constexpr char kCharacters[] = "PSIRABCDEFG.X0123456789";
        const std::string all(kCharacters);
        Fw().keyIndex = static_cast<std::uint8_t>(all.find(key) + 1);
        Fw().keyCharacter = key;
        NRV().soundPattern = 0;
        NumEntryKey(kClear);
        return NRV().soundPattern == 3;
    }
    static std::string Typed(const std::string& keys)
    {
        for (const char key : keys)
            Key(key);
        return Text();
    }
    static std::string Text()
    {
        const auto& field = Numbers().entryField;
        EXPECT_EQ(field[0], 0x80);
        const std::string text = Readable(field.data() + 3);
        EXPECT_EQ(field[1], text.size() + 2) << "the record's length follows the text";
        return text;
    }
    // One record, then the end of its chain.
    static inline const std::uint8_t kClear[] = {128, 1, 0x40, 0, 0};
};

TEST_F(FwNumericEntry, DigitsPointAndClearBuildTheFieldWithinItsLimits)
{
    struct Case {
        const char* keys;
        std::uint8_t digits;
        std::uint8_t decimals;
        bool decimalsAllowed;
        const char* text;
    };
    static const Case kCases[] = {
        {"007", 3, 2, true, "7"},
        {"12.5", 3, 2, true, "12.5"},
        {"1.2.3", 3, 2, true, "1.23"},       // a second point is refused
        {"12345", 3, 2, true, "123"},        // digits beyond the field are not taken
        {"1.2345", 3, 2, true, "1.23"},      // nor decimals
        {".5", 3, 2, true, "0.5"},
        {"1.5", 3, 0, false, "15"},          // no decimals allowed
        {"98X4", 3, 2, true, "4"},           // X starts over
        {"X", 3, 2, true, "0"},
        {"1234567890123456", 20, 2, true, "1234567890123"},  // 13 characters at most
        {"123456789012.345", 20, 9, true, "123456789012."},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.keys);
        NumbersReset();
        Open(c.digits, c.decimals, c.decimalsAllowed);
        EXPECT_EQ(Typed(c.keys), c.text);
    }
}

TEST_F(FwNumericEntry, ARestartClearsItsFlagsPostsTheClearRecordAndKeepsTheRest)
{
    Numbers().entryFlags = 0xFF;
    Numbers().entryMaxDigits = 3;
    EXPECT_TRUE(Key('4'));
    EXPECT_EQ(Numbers().entryFlags, 0xFF & ~(0x01 | 0x08 | 0x10));
    EXPECT_EQ(CmdLocalPeek(), kClear);
    CmdLocalConsume();
    EXPECT_EQ(Text(), "4");
    EXPECT_EQ(Numbers().entryCount, 1);
    EXPECT_EQ(CmdLocalPeek(), nullptr) << "posted only when the field starts over";
    EXPECT_TRUE(Key('X'));
    EXPECT_EQ(CmdLocalPeek(), kClear);
    EXPECT_EQ(Text(), "0");
    EXPECT_EQ(Numbers().entryCount, 0);
}

TEST_F(FwNumericEntry, ALeadingZeroIsKeptOnlyWhenAllowedAndStillClicks)
{
    EXPECT_TRUE(Key('0'));
    EXPECT_EQ(Text(), "0");
    EXPECT_EQ(Numbers().entryCount, 0);
    NumbersReset();
    Open(3, 2, true);
    Numbers().entryLeadingZero = 1;
    EXPECT_EQ(Typed("007"), "007");
    EXPECT_FALSE(Key('1')) << "a refused digit does not click";
    EXPECT_FALSE(Key('A'));
    EXPECT_EQ(Text(), "007");
}

TEST(FwMakerNodes, OnlyTheMakersCodeSetsAnAddress)
{
    NRVReset();
    for (int address = 0; address < 256; ++address)
        ASSERT_TRUE(MakerNodeTest(static_cast<std::uint8_t>(address))) << "all set at load";
    MakerNodePut(0x26, kMakerManufacturerCode);
    MakerNodePut(0x27, 69);
    MakerNodePut(0x28, kMakerManufacturerCode + 2048);
    EXPECT_TRUE(MakerNodeTest(0x26));
    EXPECT_FALSE(MakerNodeTest(0x27));
    EXPECT_FALSE(MakerNodeTest(0x28));
    EXPECT_TRUE(MakerNodeTest(0x29));
    MakerNodeSetAll();
    EXPECT_TRUE(MakerNodeTest(0x27));
}

}  // namespace
