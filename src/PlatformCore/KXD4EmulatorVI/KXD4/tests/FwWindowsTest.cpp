#include "ControllerFixture.hpp"
#include "LanguageFolder.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "KXD4/FwFuel.hpp"
#include "KXD4/FwSpeed.hpp"
#include "KXD4/FwWindows.hpp"
#include "KXD4/FwWork.hpp"
#include "TestSupport/TempDir.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

class WindowsTest : public ControllerFixture, protected LanguageFiles {
protected:
    void SetUp() override
    {
        ControllerFixture::SetUp();
        SpeedReset();
        WorkReset();
        FuelReset();
        WindowsReset();
        // The image file of this test alone, so the saves it triggers land here.
        m_image = (m_dir.Path() / "KXD4EEPROM.dat").string();
        EeSetPath(m_image.c_str());
        ASSERT_EQ(EeBulkErase(), 0);
        eeImage[443] = 1;  // metric
    }
    testsupport::TempDir m_dir;
    std::string m_image;
    // The window step until every slot was set up.
    static void SetUpAll()
    {
        for (int i = 0; i < 30 && (Areas().windowFlags & (kWindowReinit | kWindowInitialising)); ++i)
            WindowStep();
        ASSERT_EQ(Areas().windowFlags & kWindowInitialising, 0);
    }
    static void Place(std::uint8_t slot, std::uint8_t kind, std::uint8_t page, std::uint8_t position)
    {
        Areas().windows[slot] = AreaWindow{kOwnSource, static_cast<std::uint8_t>(kind | (page == 2 ? 0x80 : 0)),
                                           position};
    }
    static void SetUpPlaced()
    {
        Areas().windowFlags |= kWindowInitialising;
        Windows().initIndex = 0;
        SetUpAll();
    }
    struct Caption {
        std::uint8_t label, page, position;
        bool operator==(const Caption&) const = default;
    };
    static std::vector<Caption> Captions()
    {
        std::vector<Caption> out;
        LabelItem item;
        while (LabelQueueTake(item))
            out.push_back({item.label, item.page, item.position});
        return out;
    }
    // The text records waiting in the local queue, each as its characters;
    // the queue is left as it was.
    static std::vector<Bytes> PostedTexts()
    {
        std::vector<Bytes> out;
        const RingState& r = Rings();
        for (std::size_t i = r.localRead; i != r.localWrite; i = (i + 1) % r.local.size()) {
            const std::uint8_t* record = r.local[i];
            if (record[2] == 0x14)
                out.emplace_back(record + 3, record + 2 + record[1]);
        }
        return out;
    }
    static void Interpret()
    {
        for (int i = 0; i < 200 && LocalCmdPoll() != 1; ++i) {
        }
    }
    static int Ink(int layer, int x0, int x1, int y0, int y1)
    {
        int n = 0;
        for (int x = x0; x <= x1; ++x)
            for (int y = y0; y <= y1; ++y)
                n += Pixel(x, y, layer) ? 1 : 0;
        return n;
    }
    static Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }
};

TEST_F(WindowsTest, TheDisplaysOwnWindowsGoOnRowDOfBothRunPages)
{
    Register(40, "Seeder", 0x02);
    Fw().machineType = 0x10;
    Areas().windowFlags |= kWindowReinit;
    SetUpAll();
    EXPECT_EQ(Areas().windows[0].kind, kWindowSpeed);
    EXPECT_EQ(Areas().windows[0].position, 200);
    EXPECT_EQ(Areas().windows[1].kind, 0x80 | kWindowWorkRate) << "machine type bit 4: work rate on page 2";
    for (int page : {1, 2})
        for (int column : {0, 1}) {
            const AreaCell& cell = Areas().cells[page - 1][4][column];
            EXPECT_EQ(cell.owner, kOwnSource);
            EXPECT_EQ(cell.first, 0x41);
        }
    EXPECT_EQ(Captions(), (std::vector<Caption>{{3, 1, 200}, {5, 1, 200}, {0, 2, 200}, {2, 2, 200}}));
    // Kept in the image, and loaded as the display's own at the next start.
    EXPECT_EQ(Bytes(eeImage.begin() + 340, eeImage.begin() + 346), (Bytes{2, 200, 0x80, 200, 0, 0}));
    EXPECT_TRUE(EeIsMarked());
    WindowsFreeAll();
    WindowsLoad();
    EXPECT_EQ(Areas().windows[1].owner, kOwnSource);
    EXPECT_EQ(Areas().windows[1].kind, 0x80 | kWindowWorkRate);
    EXPECT_EQ(Areas().windows[2].owner, kNoAddress);

    // Own windows off: the table is emptied and nothing placed.
    eeImage[456] = 1;
    Areas().windowFlags |= kWindowReinit;
    SetUpAll();
    EXPECT_EQ(Areas().windows[0].owner, kNoAddress);
    EXPECT_TRUE(Captions().empty());

    // A controller placed windows: they stay, nothing is set up again.
    eeImage[456] = 0;
    Areas().windows[3] = AreaWindow{40, kWindowArea, 0xC1};
    Areas().windowFlags |= kWindowReinit | kWindowsPlaced;
    WindowStep();
    EXPECT_EQ(Areas().windowFlags & (kWindowReinit | kWindowInitialising), 0);
    EXPECT_EQ(Areas().windows[3].owner, 40);
    EXPECT_TRUE(Captions().empty());
}

TEST_F(WindowsTest, AreasFromThePositionByteAndARefusedAreaEmptiesTheSlot)
{
    struct Case {
        std::uint8_t position, first, last;
    };
    const Case cases[] = {{0x83, 18, 34}, {0xC8, 0x41, 0x41}, {0x01, 19, 19}, {0x60, 99, 99}, {0xC0, 0, 0}};
    for (const Case& c : cases) {
        std::uint8_t first = 1;
        std::uint8_t last = 1;
        WindowAreas(c.position, first, last);
        EXPECT_EQ(first, c.first) << int(c.position);
        EXPECT_EQ(last, c.last) << int(c.position);
    }

    // A controller holds the left cell of row D: the display's full-width
    // window there is refused and its slot emptied, the right-hand one kept.
    SoftkeyRequest held;
    held.owner = 40;
    held.first = 0x42;
    held.last = 0x42;
    held.runPage = 1;
    held.mode = 2;
    ASSERT_NE(SoftkeyCheck(held), 0);
    Place(0, kWindowSpeed, 1, 200);
    Place(1, kWindowDistance, 1, 0x08);  // row D right
    SetUpPlaced();
    EXPECT_EQ(Areas().windows[0].owner, kNoAddress);
    EXPECT_EQ(Areas().windows[1].owner, kOwnSource);
    EXPECT_EQ(Captions(), (std::vector<Caption>{{21, 1, 0x08}, {23, 1, 0x08}, {25, 1, 0x08}}));
}

TEST_F(WindowsTest, TheAreaWindowsKeyAndTheWorkInputsSwitchCounting)
{
    eeImage[441] = 1;  // counting by the window's key
    Place(0, kWindowArea, 1, 0x82);  // row B, left
    SetUpPlaced();
    EXPECT_EQ(Captions(), (std::vector<Caption>{{9, 1, 0x82}, {11, 1, 0x82}, {15, 1, 0x82}}));
    EXPECT_EQ(Areas().routing[0][2], kOwnSource) << "row B's key comes to the display";
    EXPECT_EQ(Areas().routing[0][3], kNoAddress);
    EXPECT_FALSE(EeFlush());

    Windows().pressedRow = 3;  // another row
    WindowStep();
    EXPECT_EQ(Areas().windowFlags & kWindowCountingOn, 0);
    Windows().pressedRow = 2;
    WindowStep();
    EXPECT_NE(Areas().windowFlags & kWindowCountingOn, 0);
    EXPECT_EQ(NRV().soundPattern, 4) << "key click";
    EXPECT_EQ(Captions(), (std::vector<Caption>{{14, 1, 0x82}}));
    EXPECT_EQ(Windows().pressedRow, 0);
    EXPECT_FALSE(EeFlush());
    ASSERT_FALSE(EeIsMarked()) << "switching on saves nothing";
    Windows().pressedRow = 2;
    WindowStep();
    EXPECT_EQ(Areas().windowFlags & kWindowCountingOn, 0);
    EXPECT_TRUE(EeIsMarked()) << "switching off saves the counters";
    EXPECT_EQ(Captions(), (std::vector<Caption>{{15, 1, 0x82}}));

    // On run page 2 the same row is not this window's.
    Nodes().runPage = 2;
    Windows().pressedRow = 2;
    WindowStep();
    EXPECT_EQ(Areas().windowFlags & kWindowCountingOn, 0);
    Nodes().runPage = 1;

    // The host's work input toggles it too.
    Windows().workInputReading = 1;
    WorkInputPoll();
    EXPECT_TRUE(Spd().statusChanged);
    WindowStep();
    EXPECT_NE(Areas().windowFlags & kWindowCountingOn, 0);
    EXPECT_EQ(Areas().windowFlags & kWindowWorkInputChanged, 0);

    // Counting by the work switch: the tractor's switch frame tells the window.
    eeImage[441] = 0;
    Captions();
    const std::uint8_t on[] = {0xB1, 0x23};
    CcdHandle(on, sizeof on);
    WindowStep();
    EXPECT_EQ(Areas().windowFlags & kWindowWorkSwitchChanged, 0);
    EXPECT_EQ(Captions(), (std::vector<Caption>{{12, 1, 0x82}}));
}

TEST_F(WindowsTest, TheDistanceWindowStartsItsTripAndItsKeySwitchesCounting)
{
    Work().tripDistance = 5000;
    Place(0, kWindowDistance, 2, 0xC4);  // page 2, row C
    SetUpPlaced();
    EXPECT_EQ(Work().tripDistance, 0u);
    EXPECT_EQ(Areas().routing[1][3], kOwnSource);
    Captions();
    Spd().groundSpeed = 10000;
    DistanceCount();
    EXPECT_EQ(Work().tripDistance, 0u);
    Nodes().runPage = 2;
    Windows().pressedRow = 3;
    WindowStep();
    EXPECT_EQ(Captions(), (std::vector<Caption>{{24, 2, 0xC4}}));
    DistanceCount();
    EXPECT_EQ(Work().tripDistance, 728u);
}

TEST_F(WindowsTest, ValuesArePostedInRunModeWhenTheyChangeAndDrawnInTheirWindow)
{
    Place(0, kWindowSpeed, 1, 200);
    SetUpPlaced();
    Interpret();  // the window's area
    const int frame = Ink(1, 20, 180, 130, 164);
    Spd().groundSpeed = 10000;
    WindowValueRefresh(kWindowSpeed);
    EXPECT_TRUE(PostedTexts().empty()) << "only in RUN mode";

    Fw().mode = 3;
    WindowValueRefresh(kWindowSpeed);
    // " 10.0" in display codes: a blank and the decimal point.
    EXPECT_EQ(PostedTexts(), (std::vector<Bytes>{{14, '1', '0', 15, '0'}}));
    Interpret();
    EXPECT_GT(Ink(1, 60, 140, 130, 164), frame) << "drawn in row D";
    EXPECT_EQ(Ink(2, 0, 199, 0, 300), 0) << "nothing on run page 2";

    WindowValueRefresh(kWindowSpeed);
    EXPECT_TRUE(PostedTexts().empty()) << "unchanged";
    eeImage[491] = 1;
    WindowValueRefresh(kWindowSpeed);
    EXPECT_EQ(PostedTexts().size(), 1u) << "the decimal symbol changed";
    Interpret();

    // The source mark: a frame while no measured ground speed is chosen, a
    // filled square once the ISO ground speed is.
    const int frameMark = Ink(1, 4, 10, 154, 160);
    EXPECT_GT(frameMark, 0);
    EXPECT_FALSE(Pixel(7, 157, 1)) << "hollow";
    Spd().speedSources = kSrcIsoGround;
    Spd().speedType = 4;
    WindowValueRefresh(kWindowSpeed);
    Interpret();
    EXPECT_TRUE(Pixel(7, 157, 1));
    EXPECT_EQ(Ink(1, 4, 10, 154, 160), 49);
    WindowValueRefresh(kWindowSpeed);
    EXPECT_TRUE(PostedTexts().empty() && CmdLocalPeek() == nullptr) << "posted only on a change";

    // Two area counters side by side in a one-row window.
    eeImage[64] = 0x10;
    eeImage[65] = 0x27;  // 10000 m2: 1.0 ha
    Place(1, kWindowArea, 1, 0xC1);
    SetUpPlaced();
    Interpret();
    WindowValueRefresh(kWindowArea);
    EXPECT_EQ(PostedTexts(), (std::vector<Bytes>{{14, 14, 14, 14, 14, '1', 15, '0'}, {14, 14, 14, 14, 14, '0', 15, '0'}}));
}

TEST_F(WindowsTest, CaptionsDrawTheirShippedTexts)
{
    InstallShipped();
    ASSERT_EQ(LangInit(), 0);
    ASSERT_EQ(LangSelect(1), 1);
    LabelQueuePut(3, 1, 200);
    LabelDrawStep();
    EXPECT_EQ(PostedTexts(), (std::vector<Bytes>{Text("Speed")}));
    Interpret();
    EXPECT_GT(Ink(1, 100, 165, 126, 167), 0);
    EXPECT_EQ(Ink(1, 166, 199, 0, 319), 0) << "right edge at x 165";
    EXPECT_EQ(Ink(1, 0, 199, 168, 319), 0) << "inside row D";

    LabelQueuePut(14, 2, 0x01);  // two texts, the second inverse
    LabelDrawStep();
    EXPECT_EQ(PostedTexts(), (std::vector<Bytes>{Text("Count"), Text("ON")}));
    LabelQueuePut(6, 1, 200);
    LabelDrawStep();
    EXPECT_TRUE(PostedTexts().size() == 2u) << "label 6 draws nothing";
}

}  // namespace
