#include "ControllerFixture.hpp"

#include <gtest/gtest.h>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

class AreasTest : public ControllerFixture {
protected:
    void SetUp() override
    {
        ControllerFixture::SetUp();
        Register(kA, "Seeder");
        Register(kB, "Baler");
        Sent();
    }
    // The request's reply 0x21 (result last).
    Bytes Request(std::uint8_t source, Bytes params)
    {
        Bytes body = {0x22};
        body.insert(body.end(), params.begin(), params.end());
        Send(1, source, body);
        const auto replies = SentWith(0x21);
        EXPECT_EQ(replies.size(), 1u);
        return replies.empty() ? Bytes{} : replies[0].data;
    }
    static const AreaCell& Cell(int runPage, int row, int column)
    {
        return Areas().cells[runPage - 1][row][column];
    }
    static void Blacken(int layer) { std::fill(Column(0, layer), Column(0, layer) + kKXD4PageColumns, 0xFF); }

    static constexpr std::uint8_t kA = 40;
    static constexpr std::uint8_t kB = 41;
};

TEST_F(AreasTest, FullWidthRequestOverTwoRowsTakesFourCellsAndDrawsOneArea85High)
{
    Blacken(1);
    EXPECT_EQ(Request(kA, {0x11, 0x21, 1, 1}), (Bytes{0x21, 0x11, 0x21, 1, 1}));
    for (int row : {1, 2})
        for (int column : {0, 1}) {
            EXPECT_EQ(Cell(1, row, column).owner, kA);
            EXPECT_EQ(Cell(1, row, column).first, 0x11);
            EXPECT_EQ(Cell(1, row, column).last, 0x21);
        }
    EXPECT_EQ(SoftkeyFreeCount(1), 8);
    // The area: y 210 (base of row 2) to 294, rules at both ends.
    for (int x : {0, 99, 100, 199}) {
        EXPECT_TRUE(Pixel(x, 209, 1));
        EXPECT_TRUE(Pixel(x, 210, 1));
        EXPECT_FALSE(Pixel(x, 211, 1));
        EXPECT_FALSE(Pixel(x, 293, 1));
        EXPECT_TRUE(Pixel(x, 294, 1));
        EXPECT_TRUE(Pixel(x, 295, 1));
    }
    // Run page 2 is untouched.
    EXPECT_EQ(SetPixels(2), 0);
}

TEST_F(AreasTest, SingleCellsGetTheirHalfAndTheColumnDivider)
{
    Blacken(1);
    EXPECT_EQ(Request(kA, {0x32, 0, 1, 1}).back(), 1);
    EXPECT_EQ(Request(kB, {0x33, 0, 1, 2}).back(), 2);
    // Left: x 0-99 cleared 43 high from the row base 168, rules and the divider black.
    EXPECT_FALSE(Pixel(0, 169, 1));
    EXPECT_FALSE(Pixel(98, 209, 1));
    EXPECT_TRUE(Pixel(99, 190, 1));
    EXPECT_FALSE(Pixel(150, 190, 1));
    EXPECT_TRUE(Pixel(50, 168, 1));
    EXPECT_TRUE(Pixel(150, 210, 1));

    // Releasing the left cell while the right stays owned clears x 0..98 only.
    Blacken(1);
    EXPECT_EQ(Request(kA, {0x32, 0, 1, 0}).back(), 0);
    EXPECT_EQ(Cell(1, 3, 0).owner, kNoAddress);
    EXPECT_EQ(Cell(1, 3, 1).owner, kB);
    for (int y = 165; y < 213; ++y)
        for (int x : {0, 50, 98, 99, 100, 150})
            EXPECT_EQ(Pixel(x, y, 1), !(x <= 98 && y >= 169 && y <= 209)) << x << "," << y;
}

TEST_F(AreasTest, ReleasingRowsKeepsTheRulesOfOwnedNeighbours)
{
    EXPECT_EQ(Request(kA, {0x21, 0x31, 1, 1}).back(), 1);
    EXPECT_EQ(Request(kB, {0x41, 0, 1, 1}).back(), 1);
    Blacken(1);
    EXPECT_EQ(Request(kA, {0x21, 0x31, 1, 0}).back(), 0);
    // Rows 2-3: y 168 to 252; the rule below (row 4 owned) stays, the one above goes.
    EXPECT_TRUE(Pixel(10, 168, 1));
    EXPECT_FALSE(Pixel(10, 169, 1));
    EXPECT_FALSE(Pixel(10, 252, 1));
    EXPECT_TRUE(Pixel(10, 253, 1));
    EXPECT_TRUE(Pixel(10, 167, 1));
}

TEST_F(AreasTest, ConflictsRaise180Or181AndTestRequestsChangeNothing)
{
    struct Case {
        std::uint8_t runPage;
        std::uint8_t mode;
        int alarm;
    };
    for (const Case& c : {Case{1, 1, 180}, Case{2, 1, 181}, Case{1, 2, 0}}) {
        SCOPED_TRACE(int(c.runPage) * 10 + c.mode);
        AreasResetAll();
        RingsResetAll();
        Rings().addressClaimed = true;
        ASSERT_EQ(Request(kA, {0x21, 0, c.runPage, 1}).back(), 1);
        EXPECT_EQ(Request(kB, {0x21, 0x31, c.runPage, c.mode}), (Bytes{0x21, 0x21, 0x31, c.runPage, 0}));
        EXPECT_EQ(Cell(c.runPage, 3, 0).owner, kNoAddress);
        EXPECT_EQ(HasAlarm(180), c.alarm == 180);
        EXPECT_EQ(HasAlarm(181), c.alarm == 181);
        EXPECT_EQ(Request(kB, {0x21, 0, c.runPage, 3}).back(), 4);
        EXPECT_EQ(Request(kB, {0x51, 0, c.runPage, 3}).back(), 3);
        EXPECT_EQ(Cell(c.runPage, 5, 0).owner, kNoAddress);
        EXPECT_EQ(Cell(c.runPage, 2, 0).owner, kA);
    }
    // Releasing someone else's cells changes nothing.
    Request(kB, {0x21, 0, 1, 0});
    EXPECT_EQ(Cell(1, 2, 0).owner, kA);
}

TEST_F(AreasTest, CellsOfTheDisplayAreTakenOver)
{
    SoftkeyRequest own;
    own.owner = kOwnSource;
    own.first = 0x41;
    own.runPage = 1;
    own.mode = 1;
    EXPECT_EQ(SoftkeyCheck(own), 1);
    EXPECT_EQ(Cell(1, 4, 1).owner, kOwnSource);
    EXPECT_EQ(Request(kA, {0x41, 0, 1, 1}).back(), 1);
    EXPECT_EQ(Cell(1, 4, 0).owner, kA);
    EXPECT_EQ(Cell(1, 4, 1).owner, kA);
    EXPECT_TRUE(Alarms().empty());
    // Rows 0 and 7 stay the display's.
    EXPECT_EQ(Cell(1, 0, 0).owner, kOwnSource);
    EXPECT_EQ(Cell(2, 7, 1).first, 0x71);
}

TEST_F(AreasTest, InvalidRequestsAreAnsweredWithResultZero)
{
    for (const Bytes& params : {Bytes{0x0F, 0, 1, 1}, Bytes{0x71, 0, 1, 1}, Bytes{0x14, 0, 1, 1},
                                Bytes{0x31, 0x21, 1, 1}, Bytes{0x11, 0x81, 1, 1}}) {
        RingsResetAll();
        Rings().addressClaimed = true;
        EXPECT_EQ(Request(kA, params).back(), 0);
        EXPECT_TRUE(HasAlarm(18));
    }
    RingsResetAll();
    Rings().addressClaimed = true;
    EXPECT_EQ(Request(kA, {0x11, 0, 3, 1}).back(), 0);
    EXPECT_TRUE(HasAlarm(178));
    EXPECT_EQ(Request(kA, {0x11, 0, 1, 4}).back(), 0);
    EXPECT_TRUE(HasAlarm(177));
    EXPECT_EQ(SoftkeyFreeCount(1), 12);
}

TEST_F(AreasTest, RowMaskRoutesTheSelectedRows)
{
    // Rows 1-3 full width, mask bits 6 and 4: rows 1 and 3.
    Request(kA, {0x11, 0x31, 2, 1, 0x50});
    EXPECT_EQ(Areas().routing[1][1], kA);
    EXPECT_EQ(Areas().routing[1][2], kNoAddress);
    EXPECT_EQ(Areas().routing[1][3], kA);
    // Without a mask nobody.
    Request(kB, {0x51, 0, 2, 1});
    EXPECT_EQ(Areas().routing[1][5], kNoAddress);
    // A left-column request never routes.
    Request(kB, {0x62, 0, 2, 1, 0x02});
    EXPECT_EQ(Areas().routing[1][6], kNoAddress);
}

TEST_F(AreasTest, LeavingReleasesCellsAndWindowsAndThePage)
{
    Request(kA, {0x21, 0x31, 1, 1, 0x30});
    Send(1, kA, {0x49, 2, 1, 0xC6, 7});
    EXPECT_EQ(Areas().windows[0].owner, kA);
    EXPECT_EQ(Areas().windows[0].position, 0xC6);
    EXPECT_NE(Areas().windowFlags & 0x80, 0);
    Nodes().pageOwner = kA;
    Send(1, kA, {0x1F, 7});
    EXPECT_EQ(Cell(1, 2, 0).owner, kNoAddress);
    EXPECT_EQ(Cell(1, 3, 1).owner, kNoAddress);
    EXPECT_EQ(Areas().routing[0][2], kNoAddress);
    EXPECT_EQ(Areas().windows[0].owner, kNoAddress);
    EXPECT_EQ(Nodes().pageOwner, kNoAddress);
}

TEST_F(AreasTest, WindowsArePlacedOnlyOnOwnedAreasAndRemovedByTheirOwner)
{
    static int calls = 0;
    static int lastIndex = -1;
    calls = 0;
    Areas().windowSetup[9] = [](std::uint8_t index, std::uint8_t) {
        ++calls;
        lastIndex = index;
    };
    Send(1, kA, {0x49, 2, 2, 0x44, 9});
    EXPECT_EQ(calls, 0);
    Request(kA, {0x33, 0, 2, 1});
    Send(1, kA, {0x49, 2, 2, 0x44, 9});
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(lastIndex, 0);
    EXPECT_EQ(Areas().windows[0].kind, 0x89);
    EXPECT_TRUE(WindowAt(2, 0x44));
    Send(1, kB, {0x49, 3, 2, 0x44, 9});
    EXPECT_TRUE(WindowAt(2, 0x44));
    Send(1, kA, {0x49, 3, 2, 0x44, 9});
    EXPECT_FALSE(WindowAt(2, 0x44));
    // Assigning cells removes the windows on the request's rows.
    Request(kA, {0x43, 0, 1, 1});
    Send(1, kA, {0x49, 2, 1, 0x48, 9});
    EXPECT_TRUE(WindowAt(1, 0x48));
    Request(kA, {0x42, 0, 1, 1});
    EXPECT_FALSE(WindowAt(1, 0x48));
    Send(1, kA, {0x49, 1});
    EXPECT_EQ(Nodes().table[kMenuEntry].capability, 7);
}

TEST_F(AreasTest, AutomaticPlacementFindsTheFirstFreeRows)
{
    Request(kA, {0x11, 0, 1, 1});
    Request(kB, {0x22, 0, 1, 1});
    SoftkeyRequest full;
    full.owner = kB;
    full.first = 0x11;
    full.last = 0x21;
    full.mask = 0x60;
    full.runPage = 1;
    full.mode = 1;
    ASSERT_EQ(SoftkeyCheck(full), 0);
    ASSERT_EQ(SoftkeyPlaceFullWidth(full, 1), 1);
    EXPECT_EQ(full.first, 0x31);
    EXPECT_EQ(full.last, 0x41);
    EXPECT_EQ(full.mask, 0x18);

    SoftkeyRequest single;
    single.first = 0x13;
    single.type = 3;
    ASSERT_EQ(SoftkeyPlaceSingle(single, 1), 1);
    EXPECT_EQ(single.first, 0x23);
    SoftkeyRequest right;
    right.first = 0x13;
    right.type = 3;
    right.firstRow = 1;
    right.mask = 0x40;
    ASSERT_EQ(SoftkeyPlaceRight(right, 1), 1);
    EXPECT_EQ(right.first, 0x23);
    EXPECT_EQ(right.mask, 0x20);
}

} // namespace
