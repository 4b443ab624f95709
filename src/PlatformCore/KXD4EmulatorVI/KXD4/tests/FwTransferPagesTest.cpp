#include <gtest/gtest.h>

#include "KXD4/FwOffsetPages.hpp"
#include "KXD4/FwSpeed.hpp"
#include "KXD4/FwTransfer.hpp"
#include "KXD4/FwTransferPages.hpp"
#include "SetupKeys.hpp"

namespace {

class TransferPagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetupPagesReset();
        TransferPagesReset();
        XferReset();
        Spd().groundSpeed = 0;
        Fw().mode = 2;
        Fw().setupState = 7;
    }
    // The running pop-up starts a real exchange; none may outlive the test.
    void TearDown() override { XferReset(); }

    static void Screen(std::uint8_t screen, std::uint8_t key)
    {
        SetupScreens().screen = screen;
        KeyIs(key);
        SetupScreenStep();
    }
};

TEST_F(TransferPagesTest, ConfirmingATransferNeedsTheDataDeviceAndAStandingMachine)
{
    struct Case {
        std::uint8_t choice;
        std::uint8_t level;
        std::uint16_t speed;
        std::uint8_t screen, result, direction, step;
    };
    static const Case kCases[] = {
        {0, 15, 0, 23, 0, 0, 0},     // no data device
        {1, 16, 501, 23, 7, 0, 0},   // moving
        {0, 16, 500, 27, 0, 1, 0},   // receive
        {1, 16, 0, 27, 0, 2, 0},     // send
        {2, 16, 0, 27, 0, 0, 5},     // asked by the exchange
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << int(c.choice) << " " << int(c.level) << " " << c.speed);
        SetUp();
        RunQueue().in.curveOption = true;
        TransferPages().choice = c.choice;
        Track().sharingLevel = c.level;
        Spd().groundSpeed = c.speed;
        Screen(25, 0);
        ASSERT_EQ(SetupScreens().screen, 26);
        Screen(26, kKeyC);
        EXPECT_EQ(SetupScreens().screen, c.screen);
        EXPECT_EQ(TransferPages().result, c.result);
        EXPECT_EQ(TransferPages().direction, c.direction);
        EXPECT_EQ(TransferPages().step, c.step);
        EXPECT_FALSE(RunQueue().in.curveOption);
    }
}

TEST_F(TransferPagesTest, TheTransferPagesLeadFromChoiceToResultAndBack)
{
    Screen(20, 0);
    EXPECT_EQ(SetupScreens().screen, 21);
    Screen(21, kKeyC);
    EXPECT_EQ(TransferPages().choice, 1);
    EXPECT_EQ(SetupScreens().screen, 25);
    TransferPages().direction = 2;
    Screen(27, 0);
    EXPECT_EQ(TransferPages().step, 2);  // the exchange starts sending
    // Results 2 and 7 lead back to the transfer page, the others to the
    // guidance page; an unknown result shows nothing.
    for (const auto& [result, next] : {std::pair{2, 20}, std::pair{7, 20}, std::pair{0, 0}, std::pair{8, 0}}) {
        TransferPages().result = static_cast<std::uint8_t>(result);
        Screen(23, 0);
        ASSERT_EQ(SetupScreens().screen, 24);
        Screen(24, kKeyA);
        EXPECT_EQ(SetupScreens().screen, 24);
        Screen(24, kKeyG);
        EXPECT_EQ(SetupScreens().screen, next);
    }
    TransferPages().result = 9;
    Screen(23, 0);
    EXPECT_EQ(SetupScreens().screen, 0);
}

TEST_F(TransferPagesTest, TheScreenTableRunsEachPageAndItsEntries)
{
    struct Case {
        std::uint8_t screen;
        std::uint8_t key;
        std::uint8_t next;
    };
    static const Case kCases[] = {
        {1, 0, 3}, {7, 0, 8}, {13, 0, 14}, {14, kKeyA, 16}, {14, kKeyC, 19}, {20, 0, 21},
        {21, kKeyA, 22}, {28, 0, 29}, {21, kKeyG, 0}, {14, kKeyG, 1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << int(c.screen) << " key " << int(c.key));
        SetUp();
        Screen(c.screen, c.key);
        EXPECT_EQ(SetupScreens().screen, c.next);
    }
    // The data set entry: typed on screen 22, ended by A.
    SetUp();
    Screen(21, kKeyA);
    Type("12", DataSetEntry);
    Screen(22, kKeyA);
    EXPECT_EQ(eeImage[kEeDataSet], 12);
    EXPECT_EQ(SetupScreens().screen, 21);
}

}  // namespace
