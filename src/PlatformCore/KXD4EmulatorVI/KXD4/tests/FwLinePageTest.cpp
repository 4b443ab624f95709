/*
 * Feeds the line page's handler one simulated key at a time and checks the state number, texts,
 * stored bytes and outgoing frame that result. The page state, key input and byte image outlive a
 * single call, so each test starts from a reset and every press builds on the one before. A call
 * without a key matters too: it moves the page on to the state in which the next key acts, so the
 * tests mix such calls with real keys.
 */
#include "RasterFixture.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "KXD4/FwLinePage.hpp"
#include "KXD4/FwNumbers.hpp"
#include "KXD4/FwRunQueue.hpp"
#include "KXD4/FwTransfer.hpp"

namespace {

class LinePageTest : public RasterFixture {
protected:
    void SetUp() override
    {
        RasterFixture::SetUp();
        LinePageReset();
        RunQueueReset();
        NumbersReset();
        Rings().addressClaimed = true;
        eeImage[kEeGuidanceMode] = 0x31;
    }
    void TearDown() override
    {
        LinePageReset();
        RasterFixture::TearDown();
    }
    // Key 0 means no key: after a reset such a call leads to state 2, and later from 1 to 3 or
    // from 4 to 5. Keys 1 to 23 index kChars from one, so 5 is A, 9 is E, 10 is F and 11 is G.
    static void Press(std::uint8_t key)
    {
        static constexpr char kChars[] = "PSIRABCDEFG.X0123456789";
        Fw().keyIndex = key;
        Fw().keyCharacter = key >= 1 && key <= 23 ? kChars[key - 1] : 0;
        LinePageHandler();
        Fw().keyIndex = 0;
        Fw().keyCharacter = 0;
    }
    // Thirteen other characters come before the digits, so '0' is key 14 and '9' is key 23.
    static void Type(const std::string& digits)
    {
        for (char c : digits)
            Press(static_cast<std::uint8_t>(14 + (c - '0')));
    }
    // The codes must end in a 0, which stops the loop.
    static std::string Text(const std::uint8_t* codes)
    {
        std::string s;
        for (; *codes != 0; ++codes)
            s += *codes == kCodePoint ? '.' : *codes == 23 ? '\xB0' : static_cast<char>(*codes);
        return s;
    }
};

TEST_F(LinePageTest, KeyAStepsThroughTheFiveStoredLines)
{
    LineSlotStore(1, {48.0, 11.0, 1.0F, 0.0F});
    LineSlotStore(3, {48.0, 11.0, 0.0F, 1.0F});
    // Starting on the last line makes the first A wrap round to 1.
    LinePage().lineSel = 5;
    Press(0);  // show
    ASSERT_EQ(LinePage().state, 2);
    Press(5);
    EXPECT_EQ(LinePage().lineSel, 1);
    EXPECT_EQ(LineIsSet(), 1);
    Press(5);
    EXPECT_EQ(LinePage().lineSel, 2);
    EXPECT_EQ(LineIsSet(), 0);
    EXPECT_EQ(LinePage().message, kLineNotSetText);
    Press(5);
    EXPECT_EQ(LinePage().lineSel, 3);
    EXPECT_EQ(Text(LinePage().headingText.data()), "90.0000\xB0");
}

TEST_F(LinePageTest, TheHeadingComesFromTheDirectionComponents)
{
    struct Case {
        float first, second;
        std::uint32_t heading;
    };
    // Headings count ten-thousandths of a degree, so 900000 reads 90.0000. The last pair lies
    // about 0.000006 degrees below 360, which rounds to 3600000 and has to come out as 0.
    const Case cases[] = {
        {1.0F, 0.0F, 0},
        {0.0F, 1.0F, 900000},
        {-1.0F, 0.0F, 1800000},
        {0.0F, -1.0F, 2700000},
        {1.0F, 1.0F, 450000},
        {1.0F, -0.0000001F, 0},  // within rounding below a whole turn
    };
    for (const Case& c : cases)
        EXPECT_EQ(LineHeading(c.first, c.second), c.heading) << c.first << " " << c.second;
}

TEST_F(LinePageTest, ALineNumberOutsideOneTo250KeepsTheEntryOpen)
{
    LinePage().remoteSource = true;
    LineSlotStore(4, {48.0, 11.0, 0.0F, 1.0F});
    Press(0);
    Press(5);  // opens the entry while another display shares lines
    ASSERT_EQ(LinePage().state, 6);
    for (const std::string number : {"0", "251"}) {
        Numbers().entryFlags |= kEntryRestart;
        Type(number);
        // Cleared on each round so that the message raised by 0 cannot pass for the one 251 must
        // raise.
        LinePage().message = 0;
        Press(10);  // F ends the entry
        EXPECT_EQ(LinePage().message, kLineRangeText) << number;
        EXPECT_EQ(LinePage().state, 6) << number;
        EXPECT_TRUE(LinePage().entryOpen) << number;
    }
    Numbers().entryFlags |= kEntryRestart;
    Type("4");
    Press(10);
    EXPECT_EQ(LinePage().state, 2);
    EXPECT_EQ(LinePage().lineSel, 4);
    EXPECT_TRUE(LinePage().editPending);
    EXPECT_EQ(Text(LinePage().headingText.data()), "90.0000\xB0");
    EXPECT_EQ(TxPeek(), nullptr) << "a stored line is not asked of the device";

    // Line 17 is asked of the data device.
    Press(5);
    Numbers().entryFlags |= kEntryRestart;
    Type("17");
    Press(10);
    EXPECT_EQ(LinePage().lineSel, 17);
    const std::uint8_t* frame = TxPeek();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame[5] >> 4, 4);
    EXPECT_EQ(std::vector<std::uint8_t>(frame + 6, frame + 10), (std::vector<std::uint8_t>{0x4F, 15, 17, 0}));
}

TEST_F(LinePageTest, TheResetPageClearsOnlyTheListedDeviceEntries)
{
    // 0x27 and 0x51 sit just outside the cleared values, 0x2F between two of them. The second byte
    // is nonzero so that an entry counts as cleared only when both its bytes are wiped.
    const std::uint8_t firsts[8] = {0x28, 0x2E, 0x2F, 0x32, 0x3C, 0x50, 0x51, 0x27};
    for (int i = 0; i < 8; ++i) {
        eeImage[324 + 2 * i] = firsts[i];
        eeImage[325 + 2 * i] = 0x99;
    }
    Press(0);
    Press(10);
    ASSERT_EQ(LinePage().state, 1);
    Press(0);
    ASSERT_EQ(LinePage().state, 3);
    Press(10);
    const bool cleared[8] = {true, true, false, true, true, true, false, false};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(eeImage[324 + 2 * i] == 0 && eeImage[325 + 2 * i] == 0, cleared[i]) << i;
    EXPECT_EQ(LinePage().state, 1);
    Press(0);
    Press(11);
    EXPECT_EQ(LinePage().state, 0);
}

TEST_F(LinePageTest, InCurveModeKeyEOpensTheSegmentNumberOption)
{
    eeImage[kEeGuidanceMode] = 0x71;
    Press(0);
    ASSERT_EQ(LinePage().state, 2);
    Press(9);
    ASSERT_EQ(LinePage().state, 4);
    Press(0);
    ASSERT_EQ(LinePage().state, 5);
    std::uint32_t option = 0;
    Press(5);
    // The option fills four bytes of the image, so a stray value in any of them fails the check.
    std::memcpy(&option, eeImage.data() + kEeShowSegNumber, 4);
    EXPECT_EQ(option, 1u);
    Press(5);
    std::memcpy(&option, eeImage.data() + kEeShowSegNumber, 4);
    EXPECT_EQ(option, 0u);
    Press(11);
    EXPECT_EQ(LinePage().state, 0);
    LinePage().state = 9;
    Press(0);
    EXPECT_EQ(LinePage().state, 2) << "an unknown state starts the page again";
}

}  // namespace
