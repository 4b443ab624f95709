#include "PageFixture.hpp"

#include "KXD4/Eeprom.hpp"
#include "KXD4/FwDiag.hpp"
#include "KXD4/FwGuidance.hpp"
#include "KXD4/FwInfo.hpp"
#include "KXD4/FwLinePage.hpp"
#include "KXD4/FwRunQueue.hpp"
#include "KXD4/FwModes.hpp"
#include "KXD4/FwNodes.hpp"
#include "KXD4/FwNumbers.hpp"

#include <gtest/gtest.h>

namespace {

class InfoTest : public PageFixture {
protected:
    void SetUp() override
    {
        PageFixture::SetUp();
        InfoReset();
        ModesResetAll();
        LoadShipped();
        Fw().mode = 1;
        Fw().modePrevious = 1;
    }
    // One pass of the INFO mode with the key, then the local queue drained.
    static void Step(char key = 0)
    {
        Press(InfoModeStep, key);
        Fw().modePrevious = 1;
        queued.push_back(QueuedTexts());
        Drain();
    }
    // Passes until the list waits for keys.
    static void DrawList()
    {
        for (int i = 0; i < 20 && Nodes().infoState != 2; ++i) {
            Press(InfoModeStep, 0);
            Fw().modePrevious = 1;
            queued.push_back(QueuedTexts());
            Drain();
        }
        ASSERT_EQ(Nodes().infoState, 2);
    }
    static bool WasQueued(const std::string& text)
    {
        for (const auto& pass : queued)
            for (const std::string& t : pass)
                if (t == text)
                    return true;
        return false;
    }
    static inline std::vector<std::vector<std::string>> queued;
    void TearDown() override
    {
        queued.clear();
        PageFixture::TearDown();
    }
};

TEST_F(InfoTest, SevenListedClientsFillTwoListPages)
{
    // Addresses registered out of order: the list follows the node table.
    const std::uint8_t addresses[7] = {40, 41, 42, 43, 44, 45, 46};
    for (std::uint8_t a : addresses)
        Register(a, "Node " + std::to_string(a), 0x04);
    Register(50, "Unlisted", 0x02);
    Sent();
    Fw().modePrevious = 3;
    Step();
    EXPECT_EQ(Nodes().infoState, 1);
    const auto status = SentWith(0x04);
    ASSERT_EQ(status.size(), 1u);
    EXPECT_EQ(status[0].data, (std::vector<std::uint8_t>{0x04, 6, 0}));
    EXPECT_EQ(status[0].destination, 255);
    DrawList();
    EXPECT_EQ(Info().listPage, 1);
    EXPECT_TRUE(Info().moreEntries);
    EXPECT_TRUE(WasQueued(" PAGE 1"));
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(Info().slots[i], addresses[i]);
        EXPECT_TRUE(WasQueued("Node " + std::to_string(addresses[i])));
    }
    EXPECT_FALSE(WasQueued("Node 46"));
    EXPECT_FALSE(WasQueued("Unlisted"));
    // The names are drawn on the list's layer, one per row.
    for (int row = 0; row < 6; ++row) {
        int set = 0;
        for (int x = 1; x < 120; ++x)
            for (int y = 252 - 42 * row + 3; y < 294 - 42 * row - 3; ++y)
                set += Pixel(x, y, 13) ? 1 : 0;
        EXPECT_GT(set, 20) << "row " << row;
    }

    queued.clear();
    Step('P');
    EXPECT_EQ(Info().listPage, 2);
    DrawList();
    EXPECT_TRUE(WasQueued(" PAGE 2"));
    EXPECT_TRUE(WasQueued("Node 46"));
    EXPECT_EQ(Info().slots[0], 46);
    EXPECT_EQ(Info().slots[1], kNoAddress);
    EXPECT_FALSE(WasQueued("Unlisted"));

    // A key on an empty row does nothing; the seventh client's key opens its page.
    Sent();
    Step('B');
    EXPECT_EQ(Nodes().infoState, 2);
    Step('A');
    EXPECT_EQ(Nodes().infoState, 3);
    EXPECT_EQ(Nodes().pageOwner, 46);
    const auto opened = SentWith(0x04);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].data, (std::vector<std::uint8_t>{0x04, 7, 0}));
    EXPECT_EQ(opened[0].destination, 46);

    // 'P' on page 2 starts again at page 1.
    Nodes().infoState = 2;
    queued.clear();
    Step('P');
    DrawList();
    EXPECT_EQ(Info().slots[0], 40);
    EXPECT_TRUE(WasQueued(" PAGE 1"));
}

TEST_F(InfoTest, AClientThatAskedForInfoGetsItsPageWithoutTheList)
{
    Register(60, "Sprayer", 0x04);
    Register(61, "Seeder", 0x04);
    Fw().mode = 3;
    Send(1, 61, {0x04, 13});
    EXPECT_EQ(Fw().modeRequest, 1);
    Fw().mode = 1;
    Fw().modePrevious = 3;
    Sent();
    Step();
    EXPECT_EQ(Nodes().infoState, 3);
    EXPECT_EQ(Nodes().pageOwner, 61);
    const auto status = SentWith(0x04);
    ASSERT_EQ(status.size(), 2u);
    EXPECT_EQ(status[0].data, (std::vector<std::uint8_t>{0x04, 6, 0}));
    EXPECT_EQ(status[1].data, (std::vector<std::uint8_t>{0x04, 7, 0}));
    EXPECT_EQ(status[1].destination, 61);
    for (std::uint8_t slot : Info().slots)
        EXPECT_EQ(slot, kNoAddress) << "no list";

    // Its page takes the keys; 'I' asks for the screen back and, once given,
    // returns to the list.
    Step('5');
    const auto keys = SentWith(0x03);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].data, (std::vector<std::uint8_t>{0x03, '5'}));
    Step('I');
    const auto release = SentWith(0x05);
    ASSERT_EQ(release.size(), 1u);
    EXPECT_EQ(release[0].data, (std::vector<std::uint8_t>{0x05, 2}));
    Send(1, 61, {0x06, 1});
    Step();
    EXPECT_EQ(Nodes().infoState, 0);
    EXPECT_EQ(Nodes().pageOwner, kNoAddress);
}

TEST_F(InfoTest, TheIdentityPageShowsTheStoredChoice)
{
    struct Case {
        std::uint8_t choice;
        const char* shown;
    };
    for (const Case& c : {Case{0, "4/5"}, Case{1, "4/5"}, Case{2, "2.5"}}) {
        InfoChoiceStore(c.choice);
        EXPECT_EQ(InfoChoiceLoad(), c.choice);
        Nodes().infoState = 4;
        Info().page = 0;
        Fw().modePrevious = 1;
        Press(InfoModeStep, 0);
        EXPECT_TRUE(Shows(c.shown)) << int(c.choice);
        EXPECT_FALSE(Shows(c.choice == 2 ? "4/5" : "2.5")) << int(c.choice);
        EXPECT_TRUE(Shows("ZT716820B"));
        EXPECT_EQ(Info().page, 2);
        Drain();
    }
    EXPECT_EQ(eeImage[52], 0);
    EXPECT_EQ(eeImage[48], 1);
}

TEST_F(InfoTest, TheStoredCodesPageListsTheDisplaysOwnCodesNewestFirstAndClearsOnlyThose)
{
    // Class and age per entry: 44 and 62 are bus devices' classes.
    const std::uint8_t entries[][2] = {{5, 1}, {44, 7}, {120, 3}, {62, 1}, {7, 15}};
    for (std::size_t i = 0; i < kDiagEntries; ++i) {
        eeImage[EE_DIAG_LIST + 2 * i] = i < std::size(entries) ? entries[i][0] : 0;
        eeImage[EE_DIAG_LIST + 2 * i + 1] = i < std::size(entries) ? entries[i][1] : 0;
    }
    auto page = [] {
        Nodes().infoState = 4;
        Info().page = 4;
        Fw().modePrevious = 1;
        Press(InfoModeStep, 0);
        std::vector<std::string> codes;
        for (const std::string& t : Texts())
            if (t.size() >= 5 && t.compare(3, 2, "  ") == 0)
                codes.push_back(t.substr(0, 3));
        return codes;
    };
    EXPECT_EQ(page(), (std::vector<std::string>{"007", "120", "005"}));
    EXPECT_FALSE(Shows("No codes stored"));
    Drain();
    Step('F');
    for (std::size_t i = 0; i < std::size(entries); ++i) {
        const bool device = entries[i][0] == 44 || entries[i][0] == 62;
        EXPECT_EQ(eeImage[EE_DIAG_LIST + 2 * i], device ? entries[i][0] : 0) << int(entries[i][0]);
    }
    EXPECT_TRUE(page().empty());
    EXPECT_TRUE(Shows("No codes stored"));
    Drain();
}

// Types an entry into the open field and ends it with `end`.
class EditTest : public InfoTest {
protected:
    void Open(std::uint8_t page)
    {
        Nodes().infoState = 5;
        Info().edit = page;
        Step();
    }
    static void Type(const std::string& keys, char end)
    {
        for (char k : keys)
            Step(k);
        Step(end);
    }
    static std::uint32_t Ee32(std::size_t at)
    {
        return std::uint32_t(eeImage[at]) | std::uint32_t(eeImage[at + 1]) << 8 | std::uint32_t(eeImage[at + 2]) << 16 |
               std::uint32_t(eeImage[at + 3]) << 24;
    }
};

TEST_F(EditTest, AreaEntriesAreStoredInSquareMetresOfTheUnitsInUse)
{
    struct Case {
        std::uint8_t metric;
        char field;
        std::size_t offset;
        std::uint32_t stored;
    };
    const Case cases[] = {
        {1, 'A', 64, 125000},
        {0, 'A', 64, 50587},
        {1, 'B', 68, 125000},
        {0, 'B', 68, 50587},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.field) + (c.metric ? " metric" : " imperial"));
        eeImage[443] = c.metric;
        eeImage[64] = eeImage[68] = 0;
        Open(2);
        EXPECT_EQ(Info().edit, 3);
        Step(c.field);
        EXPECT_EQ(Info().edit, c.field == 'A' ? 4 : 5);
        Type("12.5", c.field);
        EXPECT_EQ(Ee32(c.offset), c.stored);
        EXPECT_EQ(Info().edit, 3) << "its own key only closes the field";
        EXPECT_EQ(Fw().postedKey, 0);
    }

    // Another field's key ends the entry and is taken again on the next pass.
    Open(2);
    Step('A');
    Type("3", 'B');
    EXPECT_EQ(Ee32(64), 12141u) << "3.0 ac";
    EXPECT_EQ(Fw().postedKey, KeyIndexOf('B'));
    Fw().postedKey = 0;
    // The length is kept in memory in millimetres.
    eeImage[443] = 0;
    Step('C');
    Type("10", 'G');
    EXPECT_EQ(Info().lengthMm, 3048u);
    EXPECT_EQ(Info().edit, 0) << "G leaves the page";
}

TEST_F(EditTest, ACounterEntryAboveTheRunningTotalStoresABaseOfZero)
{
    struct Case {
        std::uint32_t total;
        const char* typed;
        std::uint32_t base;
    };
    const Case cases[] = {{5000, "100", 4000}, {500, "100", 0}, {999, "99", 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Info().runningTotal = c.total;
        eeImage[444] = eeImage[445] = eeImage[446] = 0xAA;
        Open(7);
        EXPECT_EQ(Info().edit, 8);
        Step('A');
        EXPECT_EQ(Info().edit, 9);
        Type(c.typed, 'A');
        EXPECT_EQ(std::uint32_t(eeImage[444]) << 16 | std::uint32_t(eeImage[445]) << 8 | eeImage[446], c.base);
    }
    // Limits are stored as typed.
    Step('E');
    Type("250", 'E');
    EXPECT_EQ(eeImage[72] | eeImage[73] << 8, 250);
}

TEST_F(InfoTest, TheDistancePageSwitchesUnitsAt157)
{
    struct Case {
        std::uint32_t d3;
        const char* value;
        const char* unit;
    };
    for (const Case& c : {Case{156, "998.4         ", "m"}, Case{157, "1.0         ", "km"}}) {
        Info().raw[2] = c.d3;
        Nodes().infoState = 4;
        Info().page = 14;
        Fw().modePrevious = 1;
        Press(InfoModeStep, 0);
        const auto texts = Texts();
        // The last value row is row 126, followed by its unit.
        ASSERT_GE(texts.size(), 2u);
        bool found = false;
        for (std::size_t i = 0; i + 1 < texts.size(); ++i)
            if (texts[i] == c.value && texts[i + 1] == c.unit)
                found = true;
        std::string all;
        for (const std::string& t : texts)
            all += "[" + t + "]";
        EXPECT_TRUE(found) << c.d3 << " " << all;
        Drain();
    }
}

TEST_F(InfoTest, SourceCountingKeepsTwelveAddresses)
{
    SourceCount(28);
    EXPECT_EQ(Info().sources[0].address, 28);
    EXPECT_EQ(Info().sources[0].count, 1);
    SourceCount(28);
    EXPECT_EQ(Info().sources[0].count, 2);
    for (std::uint8_t a = 100; a < 111; ++a)
        SourceCount(a);
    SourceCount(200);
    for (const InfoSource& s : Info().sources)
        EXPECT_NE(s.address, 200) << "the 13th address is not listed";
    EXPECT_EQ(Info().framesTotal, 14u);
}

TEST_F(InfoTest, TheGuidanceMapEntryOpensTheLinePageOnTheCurrentTrackAndGReturnsToTheList)
{
    LinePageReset();
    eeImage[kEeGuidanceMode] = 0x31;
    for (std::uint8_t line = 1; line <= 5; ++line)
        LineSlotStore(line, {45.0 + line, -93.0, 1.0F, 0.0F});
    Guidance().trackSlot = 3;
    LinePageOfferInInfo();
    Register(40, "Node 40", 0x04);
    Sent();
    Fw().modePrevious = 3;
    Step();
    DrawList();
    EXPECT_TRUE(WasQueued("Guidance map"));
    EXPECT_EQ(Info().slots[1], 40) << "the clients follow the map entry";

    for (int visit = 0; visit < 2; ++visit) {
        SCOPED_TRACE(visit);
        Step('A');
        ASSERT_EQ(Nodes().infoState, 6);
        Step();
        EXPECT_EQ(LinePage().state, 2) << "the line page waits for its keys";
        EXPECT_EQ(LinePage().lineSel, 3);
        Step('A');
        EXPECT_EQ(LinePage().lineSel, 4);
        EXPECT_EQ(Nodes().infoState, 6);
        Step('G');
        EXPECT_EQ(Nodes().infoState, 0);
        Step();
        DrawList();
    }
}

} // namespace
