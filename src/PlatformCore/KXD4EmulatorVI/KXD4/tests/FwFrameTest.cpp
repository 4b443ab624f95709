#include "ControllerFixture.hpp"
#include "LanguageFolder.hpp"

#include "BuildPaths.hpp"
#include "KXD4/FwCmdBuf.hpp"
#include "KXD4/FwFrame.hpp"
#include "KXD4/FwLang.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <vector>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace {

constexpr int kOwnLayer = 12;

// The display's own page frame drawn through its local queue into layer 12,
// compared with committed pictures ('#' set, '.' clear, top row first).
class FrameTest : public ControllerFixture, protected LanguageFiles {
protected:
    void SetUp() override
    {
        ControllerFixture::SetUp();
        CmdLocalReset();
        CmdReset();
    }
    static void Run()
    {
        for (int guard = 0; guard < 1000; ++guard)
            if (LocalCmdPoll() == 1)
                return;
        FAIL() << "the local queue does not drain";
    }
    static void Finish()
    {
        CmdEnd();
        CmdPostLocal(gCmdBuf);
        Run();
    }
    static std::string Golden(const std::string& name)
    {
        std::ifstream in(std::string(KXD4_GOLDEN_DIR) + "/" + name);
        std::ostringstream out;
        std::string line;
        while (std::getline(in, line))
            if (!line.empty() && line[0] != '#')
                out << line << '\n';
        return out.str();
    }
    static void ExpectPicture(const std::string& name, int x, int y, int w, int h)
    {
        const std::string picture = Picture(x, y, w, h, kOwnLayer);
        if (std::getenv("KXD4_WRITE_GOLDEN") != nullptr)
            std::ofstream(std::string(KXD4_GOLDEN_DIR) + "/" + name) << picture;
        EXPECT_EQ(picture, Golden(name)) << name << ":\n" << picture;
    }
};

TEST_F(FrameTest, ThePageIndicatorShowsNumbersMenuAndPage)
{
    struct Case {
        std::int16_t number;
        const char* golden;
    };
    const Case cases[] = {
        {7, "page_number_7.txt"},
        {12, "page_number_12.txt"},
        {99, "page_number_99.txt"},
        {-1, "page_number_menu.txt"},
    };
    for (const Case& c : cases) {
        HalClearPage(kOwnLayer, false);
        CmdBegin(kOwnLayer);
        PageNumber(c.number);
        Finish();
        ExpectPicture(c.golden, 130, 294, 70, 26);
    }
    for (std::int16_t number : {0, 1000}) {
        HalClearPage(kOwnLayer, false);
        CmdBegin(kOwnLayer);
        PageNumber(number);
        Finish();
        EXPECT_EQ(SetPixels(kOwnLayer), 0) << number;
    }
}

TEST_F(FrameTest, ATooWideTitleShrinksAndIsCentredInTheRoomBetweenTabAndIndicator)
{
    lan::Language language = Numbered(1, 4, "T");
    // About 150 pixels in font 16.
    language.records[2] = {2, 2, {{16, 0, 0, "Guidance line settings"}}};
    Write(language);
    ASSERT_EQ(LangInit(), 0);
    ASSERT_EQ(LangSelect(1), 1);
    const char* title = LangText(2);
    ASSERT_NE(title, nullptr);
    ASSERT_GT(TxtWidth(title, 80, 16), 140);
    ASSERT_LT(TxtWidth(title, 80, 16), 160);

    PageHeader(3, 0x01, 2, kOwnLayer, 7);
    // The title is the list's last text record: its font record and its
    // move (the left edge) come before it. Read from the records, as the
    // title in font 12 overlaps the black tab and indicator boxes.
    int font = 0;
    int x = -1;
    std::string text;
    for (const std::uint8_t* at = gCmdBuf; at[0] != 0; at += at[1] + 2) {
        if (at[2] == 0x11)
            font = at[3];
        else if (at[2] == 0x12)
            x = (at[3] >> 4) << 8 | at[4];
        else if (at[2] == 0x14)
            text.assign(reinterpret_cast<const char*>(at + 3), at[1] - 1u);
    }
    ASSERT_EQ(text, title);
    ASSERT_TRUE(font == 14 || font == 12) << font;
    // Too wide in font 14 for the room of 73 pixels as well.
    EXPECT_EQ(font, TxtWidth(title, 80, 14) > 73 ? 12 : 14);
    EXPECT_NEAR(x + TxtWidth(title, 80, static_cast<std::uint8_t>(font)) / 2.0, 96.0, 1.0);

    Finish();
    // The tab and the rule under the title row.
    EXPECT_TRUE(Pixel(10, 314, kOwnLayer));
    EXPECT_TRUE(Pixel(100, 294, kOwnLayer));
}

// A choice list as the language file holds it: the lantool writes the kind
// and items, the header bytes (label lines, type, choices) are set here.
class ChoiceTest : public FrameTest {
protected:
    static constexpr std::uint16_t kText = 3;
    void Install(std::uint8_t type, std::uint16_t kind = 2)
    {
        lan::Language language = Numbered(1, 4, "T");
        language.records[kText] = {kText, kind, {{16, 0, 0, "Mode"}, {14, 0, 0, "Off"}, {14, 0, 0, "Straight"},
                                                 {14, 0, 0, "Curve"}}};
        Bytes file = Build(language);
        const std::size_t record = lan::Get32(file, lan::Get16(file, 4) + 4u * kText);
        if (kind == 2) {
            file[record + 2] = 1;
            file[record + 3] = type;
            file[record + 4] = type == 5 || type == 6 ? 2 : 3;
        }
        Write(1, file);
        ASSERT_EQ(LangInit(), 0);
        ASSERT_EQ(LangSelect(1), 1);
    }
    // The texts of the text records of the posted list.
    static std::vector<std::string> Texts()
    {
        std::vector<std::string> out;
        for (const std::uint8_t* at = gCmdBuf; at[0] != 0; at += at[1] + 2)
            if (at[2] == 0x14)
                out.emplace_back(reinterpret_cast<const char*>(at + 3), at[1] - 1u);
        return out;
    }
    // (x, y, width) of the white boxes of the posted list.
    static std::vector<std::array<int, 3>> Erased()
    {
        std::vector<std::array<int, 3>> out;
        int x = 0;
        int y = 0;
        auto signed12 = [](int v) { return v >= 2048 ? v - 4096 : v; };
        for (const std::uint8_t* at = gCmdBuf; at[0] != 0; at += at[1] + 2) {
            if (at[2] == 0x12) {
                x = signed12((at[3] >> 4) << 8 | at[4]);
                y = signed12((at[3] & 15) << 8 | at[5]);
            } else if (at[2] == 0x17) {
                out.push_back({x, y, signed12((at[3] >> 4) << 8 | at[4])});
            }
        }
        return out;
    }
};

TEST_F(ChoiceTest, AValueChoiceStepsAndWrapsAndItsFieldShowsTheNewValueOverThePrevious)
{
    Install(0);
    std::uint8_t selection = 0;
    std::vector<int> seen;
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(ChoiceNext(selection, kText), 1);
        seen.push_back(selection);
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 0}));

    // Back at the first choice: the last one ("Curve") is erased, "Off" framed.
    CmdBegin(kOwnLayer);
    ASSERT_EQ(ChoiceField(168, selection, 2, kText), 1);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"OFF"})) << "mode 2 draws no label";
    const std::vector<std::array<int, 3>> erased = Erased();
    ASSERT_EQ(erased.size(), 1u);
    EXPECT_EQ(erased[0][0], 171 - TxtWidthUpper("Curve", 14));
    EXPECT_EQ(erased[0][2], TxtWidthUpper("Curve", 14) + 4);

    CmdReset();
    CmdBegin(kOwnLayer);
    ASSERT_EQ(ChoiceField(168, 1, 0, kText), 1);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Mode", "STRAIGHT"}));
    EXPECT_EQ(ChoiceField(168, 1, 1, kText), 1) << "other modes draw nothing";
}

TEST_F(ChoiceTest, ListsThatCannotStepLeaveTheSelection)
{
    struct Case {
        std::uint8_t type;
        std::uint16_t kind;
        int field;
    };
    const Case cases[] = {{5, 2, 0}, {6, 2, 0}, {0, 1, 0}};
    for (const Case& c : cases) {
        LangFree();
        LangReset();
        Install(c.type, c.kind);
        std::uint8_t selection = 1;
        EXPECT_EQ(ChoiceNext(selection, kText), 0) << int(c.type) << " " << c.kind;
        EXPECT_EQ(selection, 1);
        CmdReset();
        CmdBegin(kOwnLayer);
        EXPECT_EQ(ChoiceField(168, 1, 0, kText), c.field);
        EXPECT_TRUE(Texts().empty());
    }
}

} // namespace
