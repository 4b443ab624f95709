#include "ControllerFixture.hpp"
#include "TestSupport/ScriptedKxd4Controller.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// A registered client with an open page on layer 12, its cursor at (x, y).
class CommandsTest : public ControllerFixture {
protected:
    void SetUp() override
    {
        ControllerFixture::SetUp();
        Register(kClient, "Sprayer");
        client = NodeFind(kClient);
        client->pageKind = 12;
        client->pageState = 255;
        Sent();
    }
    void Run(const Bytes& body)
    {
        std::vector<std::uint8_t> record = {kClient, static_cast<std::uint8_t>(body.size())};
        record.insert(record.end(), body.begin(), body.end());
        gCurMsg = record.data();
        gCurNode = client;
        gCurRing = 1;
        CmdDispatch();
    }
    void At(int x, int y)
    {
        client->cursorX = static_cast<std::int16_t>(x);
        client->cursorY = static_cast<std::int16_t>(y);
    }

    static constexpr std::uint8_t kClient = 40;
    NodeEntry* client = nullptr;
};

TEST_F(CommandsTest, DrawingCommandsAsGoldenMiniBitmaps)
{
    struct Case {
        const char* what;
        Bytes record;
        int endX, endY;
        const char* picture; // x 0..7, y 0..5, top row first
    };
    const Case cases[] = {
        {"line by 0, 0 draws nothing", Cmd(0x15, XY(0, 0), {0x01}), 2, 1,
         "........\n........\n........\n........\n........\n........\n"},
        {"line of thickness 0 neither draws nor moves", Cmd(0x15, XY(3, 0), {0x00}), 2, 1,
         "........\n........\n........\n........\n........\n........\n"},
        {"horizontal line by 4", Cmd(0x15, XY(4, 0), {0x01}), 6, 1,
         "........\n........\n........\n........\n..####..\n........\n"},
        {"negative horizontal line starts back", Cmd(0x15, XY(-2, 0), {0x01}), 0, 1,
         "........\n........\n........\n........\n##......\n........\n"},
        {"vertical line by 3", Cmd(0x15, XY(0, 3), {0x01}), 2, 4,
         "........\n........\n..#.....\n..#.....\n..#.....\n........\n"},
        {"frame 5 x 5 thickness 2", Cmd(0x16, XY(5, 5), {0x02}), 2, 1,
         "..#####.\n..#####.\n..##.##.\n..#####.\n..#####.\n........\n"},
        {"frame 4 x 4 thickness 1 with negative width", Cmd(0x16, XY(-2, 4), {0x01}), 2, 1,
         "........\n##......\n##......\n##......\n##......\n........\n"},
        {"fill 3 x 2", Cmd(0x18, XY(3, 2)), 2, 1,
         "........\n........\n........\n..###...\n..###...\n........\n"},
        {"fill with zero height", Cmd(0x18, XY(3, 0)), 2, 1,
         "........\n........\n........\n........\n........\n........\n"},
        {"pixel by (3, 2)", Cmd(0x20, XY(3, 2), {0x00}), 5, 3,
         "........\n........\n.....#..\n........\n........\n........\n"},
        {"move to", Cmd(0x12, XY(7, 5)), 7, 5,
         "........\n........\n........\n........\n........\n........\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HalClearPage(12, false);
        At(2, 1);
        Run(c.record);
        EXPECT_EQ(Picture(0, 0, 8, 6, 12), c.picture);
        EXPECT_EQ(client->cursorX, c.endX);
        EXPECT_EQ(client->cursorY, c.endY);
    }
}

TEST_F(CommandsTest, FrameOfThicknessTwoHasEdgesHMinusTwoLongTwoAboveTheBottom)
{
    At(10, 20);
    Run(Cmd(0x16, XY(10, 12), {0x02}));
    // The left edge's columns: set from y 20 to 31 (bottom edge 20-21, side 22-31, top edge 30-31).
    for (int y = 18; y < 34; ++y)
        EXPECT_EQ(Pixel(10, y, 12), y >= 20 && y <= 31) << y;
    // Inside the frame nothing.
    EXPECT_FALSE(Pixel(12, 25, 12));
    EXPECT_EQ(SetPixels(12), 10 * 2 * 2 + 8 * 2 * 2);
}

TEST_F(CommandsTest, ClearRectangleWhitensAndColourNibbleSelectsWhiteLines)
{
    At(0, 0);
    Run(Cmd(0x18, XY(6, 6)));
    At(1, 1);
    Run(Cmd(0x17, XY(4, 4)));
    EXPECT_EQ(SetPixels(12), 36 - 16);
    At(0, 0);
    Run(Cmd(0x15, XY(6, 0), {0x11}));
    EXPECT_EQ(SetPixels(12), 36 - 16 - 6);
}

TEST_F(CommandsTest, FontAndAttributeAreCheckedWithAlarmSeven)
{
    Run({0x11, 13, 0});
    EXPECT_EQ(client->font, 12);
    EXPECT_TRUE(HasAlarm(7));
    RingsResetAll();
    Run({0x11, 46, 1});
    EXPECT_EQ(client->font, 46);
    EXPECT_EQ(client->attribute, 1);
    EXPECT_TRUE(Alarms().empty());
    Run({0x11, 14, 2});
    EXPECT_EQ(client->attribute, 0);
    EXPECT_TRUE(HasAlarm(7));
}

TEST_F(CommandsTest, TextInFontThirteenDrawsAsFontTwelveAndAdvancesTheCursor)
{
    Run({0x11, 13, 0});
    At(0, 10);
    Run({0x14, 'H', 'i'});
    const int width = GfxTextWidth("Hi", 12);
    EXPECT_EQ(client->cursorX, width);
    const std::string asTwelve = Picture(0, 10, width, 14, 12);
    HalClearPage(12, false);
    Run({0x11, 12, 0});
    At(0, 10);
    Run({0x14, 'H', 'i'});
    EXPECT_EQ(Picture(0, 10, width, 14, 12), asTwelve);
    EXPECT_GT(SetPixels(12), 0);
}

TEST_F(CommandsTest, OversizeAndMalformedRecordsStayInsideTheirLayer)
{
    const Bytes records[] = {
        Cmd(0x18, XY(2047, 2047)),
        Cmd(0x18, XY(-2048, -2048)),
        Cmd(0x17, XY(2047, 2047)),
        Cmd(0x16, XY(2047, 2047), {0x0F}),
        Cmd(0x15, XY(2047, 0), {0x0F}),
        Cmd(0x15, XY(0, -2047), {0x0F}),
        Cmd(0x15, XY(2047, 2047), {0x0F}),
        Cmd(0x20, XY(2047, 2047), {0x00}),
        {0x1A, 0, 255, 37, 1},
        {0x1A, 0, 255, 255, 0},
    };
    for (std::uint8_t layer = 0; layer < kKXD4Pages; ++layer) {
        std::fill(Video(), Video() + kKXD4VideoBytes, 0);
        client->pageKind = layer;
        for (const Bytes& record : records)
            for (int start : {-2000, 0, 199, 2000}) {
                At(start, start);
                Run(record);
            }
        const std::uint32_t begin = HalPageOffset(layer) + kKXD4PageHead;
        const std::uint32_t end = begin + kKXD4PageColumns;
        for (std::uint32_t i = 0; i < kKXD4VideoBytes; ++i) {
            if (i < begin || i >= end) {
                ASSERT_EQ(Video()[i], 0) << "layer " << int(layer) << " byte " << i;
            }
        }
        EXPECT_GT(SetPixels(layer), 0);
    }
    // Records of length 0, 1 and 255 with every command byte.
    for (unsigned command = 0; command < 256; ++command)
        for (unsigned length : {0u, 1u, 255u}) {
            std::vector<std::uint8_t> record(length + 2, 0x7F);
            record[0] = kClient;
            record[1] = static_cast<std::uint8_t>(length);
            if (length > 0)
                record[2] = static_cast<std::uint8_t>(command);
            gCurMsg = record.data();
            gCurNode = client;
            gCurRing = 2;
            CmdDispatch();
        }
}

TEST_F(CommandsTest, PageControlPlacesTheOriginOnTheOwnedArea)
{
    Send(1, kClient, {0x22, 0x33, 0, 1, 1});
    Run({0x10, 1, 0x44});
    EXPECT_EQ(client->pageKind, 1);
    EXPECT_EQ(client->pageState, 0x44);
    EXPECT_EQ(client->cursorX, 100);
    EXPECT_EQ(client->cursorY, 168);
    EXPECT_FALSE(HasAlarm(165));
    // Not owned: refused with alarm 165 and the page state 0.
    Run({0x10, 0});
    Run({0x10, 1, 0x48});
    EXPECT_TRUE(HasAlarm(165));
    EXPECT_EQ(client->pageState, 0);
    // Rows from bit 5 down give the row base; 11 in the top bits x 0.
    Run({0x10, 12, 0xE0});
    EXPECT_EQ(client->cursorX, 0);
    EXPECT_EQ(client->cursorY, 42);
}

TEST_F(CommandsTest, PageControlCloseAndRefusedTakeOver)
{
    Run({0x10, 0});
    Fw().mode = 3;
    Nodes().pageOwner = 77;
    Run({0x10, 8, 1});
    EXPECT_EQ(client->pageState, 0);
    EXPECT_EQ(SentWith(0x05).at(0).data, (Bytes{0x05, 1}));
    Nodes().pageOwner = kNoAddress;
    Run({0x10, 8, 9});
    EXPECT_EQ(client->pageState, 9);
    EXPECT_EQ(Nodes().pageOwner, kClient);
    EXPECT_EQ(Fw().modeRequest, 4);
    Run({0x10, 3});
    EXPECT_TRUE(HasAlarm(69));
    EXPECT_TRUE(HasAlarm(41));
    Run({0x10, 0});
    EXPECT_EQ(client->pageState, 0);
    EXPECT_EQ(client->pageKind, 0);
}

Bytes MemoryRecord(std::uint8_t operation, std::uint32_t address, std::uint8_t a = 0, std::uint8_t b = 0)
{
    return {0x44,
            operation,
            static_cast<std::uint8_t>(address >> 24),
            static_cast<std::uint8_t>(address >> 16),
            static_cast<std::uint8_t>(address >> 8),
            static_cast<std::uint8_t>(address),
            a,
            b};
}

TEST_F(CommandsTest, MemoryAccessReadsAndWritesOnlyTheEepromImage)
{
    eeImage[EE_LANGUAGE] = 3;
    eeImage[EE_LANGUAGE + 1] = 0;
    Run(MemoryRecord(0, 0xF600 + 406));
    auto replies = SentWith(0x44);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].data, (Bytes{0x44, 2, 0, 0, 0xF7, 0x96, 3, 0}));
    EXPECT_EQ(replies[0].priority, 7);
    EXPECT_EQ(replies[0].destination, kClient);

    Run(MemoryRecord(0x81, 0xF600 + 406, 5, 1));
    EXPECT_EQ(eeImage[EE_LANGUAGE], 5);
    EXPECT_EQ(eeImage[EE_LANGUAGE + 1], 1);
    EXPECT_TRUE(EeIsMarked());
    EXPECT_TRUE(SentWith(0x44).empty());

    // The window's last byte: the second byte lies outside and is dropped.
    eeImage[512] = 0x5A;
    Run(MemoryRecord(0x81, 0xF7FF, 9, 9));
    EXPECT_EQ(eeImage[511], 9);
    EXPECT_EQ(eeImage[512], 0x5A);
    Run(MemoryRecord(0, 0xF7FF));
    EXPECT_EQ(SentWith(0x44).at(0).data, (Bytes{0x44, 2, 0, 0, 0xF7, 0xFF, 9, 0}));

    // Accepted addresses without memory read 0; other writes get code 3.
    Run(MemoryRecord(0, 0x120000));
    EXPECT_EQ(SentWith(0x44).at(0).data, (Bytes{0x44, 2, 0, 0x12, 0, 0, 0, 0}));
    Run(MemoryRecord(1, 0x5000, 1));
    EXPECT_EQ(SentWith(0x44).at(0).data, (Bytes{0x44, 3, 0, 0, 0x50, 0}));
    Run(MemoryRecord(1, 0x100000, 1));
    EXPECT_TRUE(SentWith(0x44).empty());
    for (std::uint32_t address : {0x108000u, 0x110010u, 0x140000u, 0xFFFFFFFFu}) {
        Run(MemoryRecord(0, address));
        const auto sent = SentWith(0x44);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].data,
                  (Bytes{0x44, 3, static_cast<std::uint8_t>(address >> 24),
                         static_cast<std::uint8_t>(address >> 16), static_cast<std::uint8_t>(address >> 8),
                         static_cast<std::uint8_t>(address)}));
    }
}

// Runs 0x90 records until the dump ends; the decoded bytes and the emitted stream.
struct DumpResult {
    std::vector<std::uint8_t> emitted;
    int messages = 0;
    int records = 0;
};

class DumpTest : public CommandsTest {
protected:
    DumpResult RunDump(std::uint8_t layer)
    {
        DumpResult out;
        do {
            Run({0x90, 0, layer});
            ++out.records;
            for (const auto& frame : SentWith(0x90)) {
                EXPECT_EQ(frame.data.size(), 8u);
                EXPECT_EQ(frame.data[1], out.messages % 5 + 1);
                out.emitted.insert(out.emitted.end(), frame.data.begin() + 2, frame.data.end());
                ++out.messages;
            }
        } while (Dump().running && out.records < 1000);
        return out;
    }
};

TEST_F(DumpTest, AllZeroLayerEmitsRunsOf255ThenNinetyFiveAndTheClosingZero)
{
    const DumpResult result = RunDump(3);
    std::vector<std::uint8_t> expected;
    for (int i = 0; i < 31; ++i) {
        expected.push_back(0);
        expected.push_back(255);
    }
    expected.insert(expected.end(), {0, 95, 0});
    ASSERT_GE(result.emitted.size(), expected.size());
    EXPECT_EQ(std::vector<std::uint8_t>(result.emitted.begin(), result.emitted.begin() + expected.size()),
              expected);
    EXPECT_EQ(result.messages, 11);
    // Five messages per 0x90 record.
    EXPECT_EQ(result.records, 3);
}

TEST_F(DumpTest, ADumpDecodesToTheLayerItWasTakenFrom)
{
    At(3, 7);
    Run(Cmd(0x16, XY(60, 40), {0x03}));
    At(120, 200);
    Run(Cmd(0x18, XY(30, 17)));
    At(10, 300);
    Run({0x14, 'K', 'X'});
    const DumpResult result = RunDump(12);
    const std::uint8_t* layer = Video() + HalPageOffset(12) + kKXD4PageHead;
    EXPECT_EQ(testsupport::ScriptedKxd4Controller::DecodeRuns(result.emitted),
              std::vector<std::uint8_t>(layer, layer + kDumpBytes));
    EXPECT_FALSE(Dump().running);
}

TEST_F(DumpTest, LayerAboveThirteenIsRefusedWithAlarmFive)
{
    Run({0x90, 0, 200});
    EXPECT_TRUE(HasAlarm(5));
    EXPECT_TRUE(SentWith(0x90).empty());
    EXPECT_FALSE(Dump().running);
    Run({0x90, 0, 14});
    EXPECT_TRUE(SentWith(0x90).empty());
}

TEST_F(CommandsTest, UserSymbolsAreDefinedInChunksAndDrawnAtTheCursor)
{
    // A symbol of one byte per column and two columns.
    Run({0x4C, 0, 0, 96, 1, 2});
    EXPECT_EQ(SentWith(0x4C).at(0).data, (Bytes{0x4C, 0, 1}));
    Run({0x4C, 1, 0xC0, 0x80, 0, 0, 0, 0});
    Run({0x4C, 255});
    At(4, 4);
    Run({0x4D, 0, 96, 0});
    EXPECT_EQ(Picture(4, 4, 2, 2, 12), "#.\n##\n");
    EXPECT_TRUE(Alarms().empty());

    Run({0x4D, 0, 97, 0});
    EXPECT_TRUE(HasAlarm(198));
    for (std::uint8_t code : {std::uint8_t(22), std::uint8_t(95), std::uint8_t(128), std::uint8_t(200)}) {
        RingsResetAll();
        Rings().addressClaimed = true;
        Run({0x4D, 0, code, 0});
        EXPECT_TRUE(HasAlarm(197)) << int(code);
    }
    Run({0x4D, 0, 96});
    EXPECT_TRUE(HasAlarm(195));
    // A pattern larger than the free storage is refused.
    Run({0x4C, 0, 0, 97, 40, 13});
    EXPECT_EQ(SentWith(0x4C).at(0).data, (Bytes{0x4C, 0, 2}));
    // Chunks beyond the storage end are dropped, not written past it.
    Run({0x4C, 0, 0, 98, 1, 1});
    for (int n = 1; n < 120; ++n)
        Run({0x4C, static_cast<std::uint8_t>(n), 1, 2, 3, 4, 5, 6});
    EXPECT_EQ(client->symbolWrite, kSymbolMemoryBytes);
}

TEST_F(CommandsTest, SoundsAndTheirAlarm)
{
    Run({0x01, 7});
    EXPECT_TRUE(HasAlarm(6));
}

} // namespace
