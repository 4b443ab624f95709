/*
 * Puts a screen number into the set-up state, steps it with one key, and reads the outcome back
 * from the EEPROM image, the live settings and the next screen number. A second group writes raw
 * EEPROM values, calls the drawing functions directly and looks for the converted text in the
 * queue. Step drains after each press, so a check does not see output left by an earlier step.
 */
#include "PageFixture.hpp"

#include "KXD4/Eeprom.hpp"
#include "KXD4/FwNumbers.hpp"
#include "KXD4/FwSetupScreens.hpp"

#include <gtest/gtest.h>

namespace {

class SetupScreensTest : public PageFixture {
protected:
    void SetUp() override
    {
        PageFixture::SetUp();
        SetupScreensReset();
        LoadShipped();
        Fw().mode = 2;
        Fw().setupState = 7;
    }
    static void Step(char key = 0)
    {
        Press(SetupScreenStep, key);
        Drain();
    }
    static std::uint32_t Ee32(std::size_t at)
    {
        return std::uint32_t(eeImage[at]) | std::uint32_t(eeImage[at + 1]) << 8 | std::uint32_t(eeImage[at + 2]) << 16 |
               std::uint32_t(eeImage[at + 3]) << 24;
    }
};

TEST_F(SetupScreensTest, ChoicesToggleAndTheConfirmationKeepsOnlyItsFlag)
{
    struct Case {
        std::uint32_t before;
        std::uint32_t after;
    };
    // Only bit 0 toggles: 2 becomes 3 and 3 becomes 2, so bit 1 survives both ways.
    for (const Case& c : {Case{0, 1}, Case{1, 0}, Case{2, 3}, Case{3, 2}}) {
        eeImage[476] = static_cast<std::uint8_t>(c.before);
        eeImage[548] = static_cast<std::uint8_t>(c.before);
        SetupScreens().screen = 3;
        Step('A');
        EXPECT_EQ(Ee32(476), c.after) << c.before;
        SetupScreens().screen = 29;
        Step('A');
        EXPECT_EQ(Ee32(548), c.after) << c.before;
    }
    // The live guidance mode steps through its four values.
    SetupScreens().screen = 3;
    for (std::uint8_t expected : {1, 2, 3, 0}) {
        Step('D');
        EXPECT_EQ(SetupScreens().liveMode & 3, expected);
    }
    Step('C');
    EXPECT_EQ(SetupScreens().screen, 6) << "the value entry opens";
    EXPECT_EQ(Numbers().entryMaxDigits, 3);

    // Key F on screen 8 adds 0x10 and keeps the rest, 0x05 to 0x15; G on screen 10 then strips the
    // others and leaves 0x10.
    eeImage[497] = 0x05;
    SetupScreens().screen = 8;
    Step('F');
    EXPECT_EQ(eeImage[497], 0x15);
    EXPECT_EQ(SetupScreens().screen, 9);
    Step();
    EXPECT_EQ(SetupScreens().screen, 10);
    Step('G');
    EXPECT_EQ(eeImage[497], 0x10);
    EXPECT_EQ(SetupScreens().screen, 0);

    SetupScreens().screen = 200;
    Step();
    // Reset to 0, the guidance setup page, which is built and waits for its
    // keys at 2.
    EXPECT_EQ(SetupScreens().screen, 2);
    SetupScreens().screen = 3;
    Step('G');
    EXPECT_EQ(Fw().setupState, 0);
}

TEST_F(SetupScreensTest, ValueFieldsConvertToTheUnitsInUse)
{
    struct Case {
        std::uint8_t metric;
        void (*draw)(std::uint8_t);
        std::string shown;
    };
    eeImage[322] = 127;
    eeImage[436] = static_cast<std::uint8_t>(457200 & 0xFF);
    eeImage[437] = static_cast<std::uint8_t>(457200 >> 8);
    eeImage[438] = static_cast<std::uint8_t>(457200 >> 16);
    // The raw 127 is 50 after division by 2.54. The raw 457200 is 9.1440 when divided by 50000,
    // and 9.144 m is 30 ft. The literals are split after \x0F because the hex escape would
    // otherwise take in the digits that follow.
    const Case cases[] = {
        {1, SetupValueDraw322, "127"},
        {0, SetupValueDraw322, "50"},
        {1, SetupValueDraw436, "9\x0F" "1440"},
        {0, SetupValueDraw436, "30\x0F" "000"},
    };
    for (const Case& c : cases) {
        eeImage[443] = c.metric;
        c.draw(0);
        EXPECT_TRUE(Queued(c.shown)) << c.shown;
        Drain();
    }
    SetupValueDrawFloat(0.0, 0);
    EXPECT_TRUE(Queued("0\x0F" "0000"));
    Drain();
}

} // namespace
