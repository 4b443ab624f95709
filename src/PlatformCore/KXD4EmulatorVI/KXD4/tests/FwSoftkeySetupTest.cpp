/*
 * Steps the soft-key set-up page through its states while simulated clients send requests, and
 * checks the cycle broadcasts, the replies and the owners of the cells. Begin brings the page to
 * the waiting state 3, a quiet bus starts the first cycle in state 4, and the end gives the result
 * in state 5. Requests collected during a cycle are placed together when its window closes, and
 * those that do not fit the cycle raise alarm 179.
 */
#include "PageFixture.hpp"

#include "KXD4/FwAreas.hpp"
#include "KXD4/FwNodes.hpp"
#include "KXD4/FwSoftkeySetup.hpp"

#include <gtest/gtest.h>

namespace {

class SoftkeySetupTest : public PageFixture {
protected:
    void SetUp() override
    {
        PageFixture::SetUp();
        SoftkeySetupReset();
        ModesResetAll();
        LoadShipped();
    }
    // Clients registered out of address order; 50 does not take part.
    void Join()
    {
        // Bit 1 of the last argument decides who takes part: 0x02 and 0x06 do, 0x00 does not. The
        // mode and set-up state put the display on the soft-key page, and Sent drops the
        // registration frames.
        Register(90, "Ninety", 0x02);
        Register(70, "Seventy", 0x02);
        Register(50, "Fifty", 0x00);
        Register(80, "Eighty", 0x06);
        Fw().mode = 2;
        Fw().setupState = 6;
        Sent();
    }
    static void Step(char key = 0)
    {
        Press(SoftkeySetupStep, key);
        Drain();
    }
    // Intro page, 'A', the start: the set-up then waits for quiet.
    static void Begin()
    {
        Step();
        Step('A');
        Step();
        ASSERT_EQ(SoftkeySetup().state, 3);
    }
    // Steps until the next cycle starts; the cycle numbers broadcast.
    static std::vector<int> StepsUntilCycle(int most, int& steps)
    {
        std::vector<int> cycles;
        for (steps = 0; steps < most && cycles.empty(); ++steps) {
            Step();
            for (const Frame& f : SentWith(0x28))
                cycles.push_back(f.data[1]);
        }
        return cycles;
    }
    // The first two bytes name a range of cells, with the row in the high nibble and the part of
    // the row in the low one: 1 is the whole row, 2 the left cell and 3 the right cell. A last of
    // 0 asks for the first cell alone.
    static void Request(std::uint8_t source, std::uint8_t first, std::uint8_t last, std::uint8_t runPage,
                        std::uint8_t cycle, std::uint8_t mode = 2)
    {
        Send(1, source, {0x22, first, last, runPage, mode, 255, cycle});
    }
    static std::size_t AlarmCount(int code)
    {
        std::size_t n = 0;
        for (int a : Alarms())
            n += a == code ? 1 : 0;
        return n;
    }
};

TEST_F(SoftkeySetupTest, ParticipantsAreSortedAndEachCycleStartsAfterSixteenQuietSteps)
{
    Join();
    Step();
    Step('A');
    Step();
    const SoftkeySetupState& setup = SoftkeySetup();
    ASSERT_EQ(setup.count, 3);
    EXPECT_EQ(setup.participants[0], 70);
    EXPECT_EQ(setup.participants[1], 80);
    EXPECT_EQ(setup.participants[2], 90);
    // One bit stands for each participant, so three of them give 0x07.
    EXPECT_EQ(setup.expected, 0x07);
    EXPECT_TRUE(Nodes().setupCollecting);
    // The soft-key reset for both run pages went out first.
    std::vector<std::vector<std::uint8_t>> resets;
    for (const Frame& f : Sent())
        if (f.data[0] == 0x21 && f.destination == 255)
            resets.push_back(f.data);
    EXPECT_EQ(resets, (std::vector<std::vector<std::uint8_t>>{{0x21, 0, 0, 1, 0}, {0x21, 0, 0, 2, 0}}));

    // A client's page control restarts the quiet count.
    for (int i = 0; i < 10; ++i)
        Step();
    EXPECT_TRUE(SentWith(0x28).empty());
    // Ten quiet steps have already passed. The full 16 counted after this frame show that the
    // count began again from zero.
    Send(1, 70, {0x10, 0});
    int steps = 0;
    std::vector<int> cycles = StepsUntilCycle(40, steps);
    EXPECT_EQ(steps, 16);
    EXPECT_EQ(cycles, std::vector<int>{1});

    // Each later cycle follows its 8-step collection window.
    cycles = StepsUntilCycle(40, steps);
    EXPECT_EQ(steps, 8);
    EXPECT_EQ(cycles, std::vector<int>{2});
}

TEST_F(SoftkeySetupTest, RequestsOfACycleArePlacedInAddressOrderAndStrayOnesRaiseAlarm179)
{
    Join();
    Begin();
    int steps = 0;
    ASSERT_EQ(StepsUntilCycle(40, steps), std::vector<int>{1});
    // 90 asks first, 70 then asks for the same cell: 70 is handled first.
    Request(90, 0x12, 0, 1, 1);
    Request(70, 0x12, 0, 1, 1);
    // Run page 0 asks for no cell but still counts as an answer, and without it outstanding would
    // stay above 0.
    Request(80, 0x12, 0, 0, 1);
    EXPECT_EQ(SoftkeySetup().outstanding, 0) << "every participant answered";
    EXPECT_EQ(AlarmCount(179), 0u);
    // Client 50 names the right cycle but does not take part; client 90 takes part but names cycle
    // 2 while cycle 1 is collecting. Each one raises the alarm once.
    Request(50, 0x22, 0, 1, 1);
    Request(90, 0x22, 0, 1, 2);
    EXPECT_EQ(AlarmCount(179), 2u) << "a non-participant and another cycle";
    ASSERT_EQ(StepsUntilCycle(40, steps), std::vector<int>{2});
    const AreaState& areas = Areas();
    EXPECT_EQ(areas.cells[0][1][0].owner, 70) << "70 got row 1 left as asked";
    EXPECT_EQ(areas.cells[0][1][1].owner, 90) << "90 was placed beside it";
    EXPECT_EQ(areas.cells[0][2][0].owner, kNoAddress) << "the stray requests placed nothing";
    for (std::uint8_t row = 1; row <= 6; ++row)
        for (int c = 0; c < 2; ++c)
            EXPECT_NE(areas.cells[0][row][c].owner, 80) << "run page 0 asks for nothing";
}

TEST_F(SoftkeySetupTest, RepliesSayHowEachRequestWasPlaced)
{
    Join();
    Begin();
    int steps = 0;
    ASSERT_EQ(StepsUntilCycle(40, steps), std::vector<int>{1});
    Request(90, 0x12, 0, 1, 1);
    Request(70, 0x12, 0, 1, 1);
    Sent();
    // The replies come only when the 8-step window closes. They follow the address order, so 70 is
    // answered before 90 although 90 asked first.
    for (int i = 0; i < 8; ++i)
        Step();
    std::vector<Frame> replies;
    for (const Frame& f : Sent())
        if (f.data[0] == 0x21)
            replies.push_back(f);
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(replies[0].destination, 70);
    // The last byte tells how the cell was given: 2 for 70, which got 0x12 as asked, and 1 for 90,
    // which was moved to 0x13.
    EXPECT_EQ(replies[0].data, (std::vector<std::uint8_t>{0x21, 0x12, 0, 1, 2}));
    EXPECT_EQ(replies[1].destination, 90);
    EXPECT_EQ(replies[1].data, (std::vector<std::uint8_t>{0x21, 0x13, 0, 1, 1})) << "placed automatically";
}

TEST_F(SoftkeySetupTest, TheSetUpEndsAfter32CyclesOrWhenNoCellIsFree)
{
    struct Case {
        bool fill;
        std::size_t cycles;
    };
    for (const Case& c : {Case{false, 32}, Case{true, 1}}) {
        SCOPED_TRACE(c.fill ? "cells filled" : "nobody asks");
        // Both rounds share one fixture object, so clients, cells and page state are reset by hand
        // before the second.
        NodesResetAll();
        AreasResetAll();
        NodeInitOwn();
        SoftkeySetupReset();
        CmdLocalReset();
        Sent();
        Join();
        Begin();
        std::size_t starts = 0;
        // The page is still in state 3 while it waits for quiet, so the first 17 steps run
        // whatever the state is. The longest round needs about 16 + 32 * 8 = 272 steps, well under
        // the limit of 400.
        for (int i = 0; i < 400 && (SoftkeySetup().state == 4 || i < 17); ++i) {
            Step();
            const auto started = SentWith(0x28);
            starts += started.size();
            if (c.fill && !started.empty() && started[0].data[1] == 1) {
                // Each request spans rows 1 to 6, which is the 12 cells of one run page. Both name
                // page 1, yet both pages end up full, so the second client is moved to page 2 and
                // no cell is left for another cycle.
                Request(70, 0x11, 0x61, 1, 1);
                Request(80, 0x11, 0x61, 1, 1);
            }
        }
        EXPECT_EQ(starts, c.cycles);
        EXPECT_EQ(SoftkeySetup().state, 5);
        EXPECT_NE(Areas().windowFlags & 0x08, 0);
        EXPECT_FALSE(Nodes().setupCollecting);
        EXPECT_EQ(SoftkeyFreeCount(1) + SoftkeyFreeCount(2), c.fill ? 0 : 24);
        // The set-up is over, so the cycle number no longer matters and no alarm comes. With free
        // cells the whole row 1 is given, and 12 becomes 10.
        Request(70, 0x11, 0, 1, 1);
        EXPECT_EQ(SoftkeyFreeCount(1), c.fill ? 0 : 10) << "after the end a request is an ordinary one";
        EXPECT_EQ(AlarmCount(179), 0u);
        Step();
        EXPECT_EQ(SoftkeySetup().state, 6);
        Step('F');
        EXPECT_EQ(Fw().setupState, 0);
        Areas().windowFlags = 0;
    }
}

// The only client has 0x04, which lacks the bit for taking part. The page then goes straight to
// state 5 and broadcasts no cycle.
TEST_F(SoftkeySetupTest, WithoutParticipantsTheResultComesAtOnce)
{
    Register(50, "Fifty", 0x04);
    Fw().mode = 2;
    Fw().setupState = 6;
    Step();
    Step('A');
    Step();
    EXPECT_EQ(SoftkeySetup().state, 5);
    EXPECT_NE(Areas().windowFlags & 0x08, 0);
    EXPECT_FALSE(Nodes().setupCollecting);
    EXPECT_TRUE(SentWith(0x28).empty());
    // A request without the collecting permission raises alarm 179.
    SoftkeySetupReset();
    Nodes().setupCollecting = true;
    Request(50, 0x11, 0, 1, 0);
    EXPECT_EQ(AlarmCount(179), 1u);
}

} // namespace
