#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "VTKeyboard/VTKeyboardKX3PageOrvel.hpp"
#include "VTKeyboard/VTKeyboardKX3PageStd.hpp"

namespace {

// The extended characters of the 47-key page (layout 3): set, shift, then
// the codes of keys 0 to 46 in the set's code page.
const char* const kExtendedRows = R"(
0 0 B4 B0 A2 A3 A4 A5 A6 A7 A8 B7 B8 AC AF E0 E1 E2 E3 E4 E5 E6 E7 E8 E9 EA EB EC ED EE EF F1 F2 F3 F4 F5 F6 F8 F9 FA FB FC FD FF FE F0 DF A1 BF
0 1 AA BA B9 B2 B3 BC BD BE D7 F7 B1 B5 B6 C0 C1 C2 C3 C4 C5 C6 C7 C8 C9 CA CB CC CD CE CF D1 D2 D3 D4 D5 D6 D8 D9 DA DB DC DD A9 DE D0 AE AB BB
1 0 E1 E2 E3 E4 B1 E5 B3 B5 E6 E7 E8 B4 A8 E9 EA EB EC ED EE EF F0 F1 F2 A2 B7 F3 F4 F5 F6 F8 E0 B6 B9 BA BB FE F9 FA FB FC FD BB BE BF DF B2 B8
1 1 C1 C2 C3 C4 A1 C5 A3 A5 C6 C7 C8 A4 FF C9 CA CB CC CD CE CF D0 D1 D2 A7 B0 D3 D4 D5 D6 D8 C0 A6 A9 AA AB DE D9 DA DB DC DD AB AE AF BD D7 F7
2 0 E0 E1 E2 E3 E4 E5 B1 E6 E8 F0 B4 B7 A8 E9 EA EB EC BA BB ED EE EF E7 B5 AF F3 A2 B6 F1 BF F2 F4 F5 F6 F8 B3 B9 BC F9 FA FB FC FD FE BE B2 B8
2 1 C0 C1 C2 C3 C4 C5 A1 C6 C8 D0 A4 B0 FF C9 CA CB CC AA AB CD CE CF C7 A5 A7 D3 A2 A6 D1 BD D2 D4 D5 D6 D8 A3 A9 AC D9 DA DB DC DD DE AE D7 F7
3 0 D0 D1 D2 D3 D4 D5 D6 D7 D8 D9 DA DB DC DD DE DF E0 E1 E2 E3 E4 E5 E6 E7 E8 E9 EA EB EC ED EE EF F1 F2 F3 F4 F5 F6 F7 F8 F9 FA FB FC FE FF FD
3 1 B0 B1 B2 B3 B4 B5 B6 B7 B8 B9 BA BB BC BD BE BF C0 C1 C2 C3 C4 C5 C6 C7 C8 C9 CA CB CC CD CE CF A1 A2 A3 A4 A5 A6 A7 A8 A9 AA AB AC AE AF F0
4 0 E1 DC E2 E3 E4 E5 DD E6 E7 DE E8 00 00 E9 DF FA C0 EA EB EC ED EE EF FC F0 F1 F2 F3 F4 F5 FD FB E0 F6 F7 F8 F9 FE A6 B0 B7 A8 B4 B5 AC AF 00
4 1 C1 B6 C2 C3 C4 C5 B8 C6 C7 B9 C8 AB BB C9 BA DA A9 CA CB CC CD CE CF BC D0 D1 A7 D3 D4 D5 BE DB A3 D6 D7 D8 D9 BF B1 B2 B3 BD 00 00 00 00 00
5 0 B4 B0 A2 A3 A4 A5 A6 A7 A8 B7 B8 AC AF E0 E1 E2 E3 E4 E5 E6 E7 E8 E9 EA EB F0 EC ED EE EF FD F1 F2 F3 F4 F5 F6 F8 FE F9 FA FB FC FF DF A1 BF
5 1 AA BA B9 B2 B3 BC BD BE D7 F7 B1 B5 B6 C0 C1 C2 C3 C4 C5 C6 C7 C8 C9 CA CB D0 CC CD CE CF DD D1 D2 D3 D4 D5 D6 D8 DE D9 DA DB DC A9 AE AB BB
6 0 DF B0 A2 A3 A4 A5 A7 A9 A1 BF B7 AC AF E0 E1 E2 E3 E4 E5 E6 E7 E8 E9 EA EB EC ED EE EF F1 F2 F3 F4 F5 F6 F8 BD A8 F9 FA FB FC FD FF B8 FE F0
6 1 AA BA B9 B2 B3 AB BB AE D7 F7 B1 B5 B6 C0 C1 C2 C3 C4 C5 C6 C7 C8 C9 CA CB CC CD CE CF D1 D2 D3 D4 D5 D6 D8 BC A6 D9 DA DB DC DD BE B4 DE D0
)";

// A row as written: characters, 0 for blank keys.
std::vector<std::uint8_t> RowOf(const std::string& text, std::size_t keys, std::size_t at = 0)
{
    std::vector<std::uint8_t> row(keys, 0);
    for (std::size_t i = 0; i < text.size(); ++i)
        row[at + i] = static_cast<std::uint8_t>(text[i]);
    return row;
}

std::vector<std::uint8_t> RowOfPage(const VTKeyboardKX3Page& page, int set, int layout, int shift)
{
    std::vector<std::uint8_t> row;
    for (int key = 0; key < page.GetKeyCount(); ++key)
        row.push_back(page.GetCharacter(set, layout, shift, key));
    return row;
}

TEST(KeyboardPages, EveryRowOfTheTypewriterPageIsTheListedOne)
{
    VTKeyboardKX3PageStd page;
    page.Build();
    ASSERT_TRUE(page.IsBuilt());
    const std::string typewriter[2] = {"`1234567890-=qwertyuiop[]asdfghjkl;'zxcvbnm,./\\",
                                       "~!@#$%^&*()_+QWERTYUIOP{}ASDFGHJKL:\"ZXCVBNM<>?|"};
    const std::string alphabetical[2] = {"`1234567890-=abcdefghij[]klmnopqrs;'tuvwxyz,./\\",
                                         "~!@#$%^&*()_+ABCDEFGHIJ{}KLMNOPQRS:'TUVWXYZ<>?|"};
    std::istringstream extended(kExtendedRows);
    std::vector<std::vector<std::uint8_t>> extendedRows(14);
    for (int line = 0; line < 14; ++line) {
        int set = 0;
        int shift = 0;
        extended >> set >> shift;
        for (int key = 0; key < 47; ++key) {
            unsigned code = 0;
            extended >> std::hex >> code >> std::dec;
            extendedRows[set * 2 + shift].push_back(static_cast<std::uint8_t>(code));
        }
    }
    for (int set = 0; set < 7; ++set) {
        for (int shift = 0; shift < 2; ++shift) {
            SCOPED_TRACE(testing::Message() << "set " << set << " shift " << shift);
            EXPECT_EQ(RowOfPage(page, set, 0, shift), RowOf(typewriter[shift], 47));
            EXPECT_EQ(RowOfPage(page, set, 1, shift), RowOf(typewriter[shift], 47));
            EXPECT_EQ(RowOfPage(page, set, 2, shift), RowOf(alphabetical[shift], 47));
            EXPECT_EQ(RowOfPage(page, set, 3, shift), extendedRows[set * 2 + shift]);
            for (int layout = 4; layout < 7; ++layout)
                EXPECT_EQ(RowOfPage(page, set, layout, shift), RowOf("1234567890-.", 47, 1)) << layout;
        }
    }
}

TEST(KeyboardPages, EveryRowOfTheAlphabeticalPageIsTheListedOne)
{
    VTKeyboardKX3PageOrvel page;
    page.Build();
    const std::string letters[2] = {"abcdefghijklmnopqrstuvwxyz0123456789", "ABCDEFGHIJKLMNOPQRSTUVWXYZ!\"',-./:;?"};
    for (int set = 0; set < 7; ++set) {
        for (int shift = 0; shift < 2; ++shift) {
            SCOPED_TRACE(testing::Message() << "set " << set << " shift " << shift);
            for (int layout = 0; layout < 4; ++layout)
                EXPECT_EQ(RowOfPage(page, set, layout, shift), RowOf(letters[shift], 36)) << layout;
            EXPECT_EQ(RowOfPage(page, set, 4, shift), RowOf("0123456789#$%&()*+<=>@[]^`|_{}~/\\-,.", 36));
            EXPECT_EQ(RowOfPage(page, set, 5, shift), RowOf("0123456789-.", 36));
            EXPECT_EQ(RowOfPage(page, set, 6, shift), RowOf("0123456789-.", 36));
        }
    }
}

TEST(KeyboardPages, KeysAndIndexesOutOfRangeGiveNothing)
{
    VTKeyboardKX3PageStd wide;
    VTKeyboardKX3PageOrvel narrow;
    wide.Build();
    narrow.Build();
    struct Case {
        int set, layout, shift, key;
    };
    for (const Case& c : {Case{7, 0, 0, 0}, Case{-1, 0, 0, 0}, Case{0, 7, 0, 0}, Case{0, 0, 2, 0}, Case{0, 0, -1, 0},
                          Case{0, 0, 0, -1}, Case{0, 0, 0, 47}}) {
        EXPECT_EQ(wide.GetCharacter(c.set, c.layout, c.shift, c.key), 0) << c.set << c.layout << c.shift << c.key;
        EXPECT_EQ(narrow.GetCharacter(c.set, c.layout, c.shift, c.key == 47 ? 36 : c.key), 0);
    }
    // Buttons and labels in key order, and back.
    const std::vector<std::pair<int, std::uint16_t>> wideKeys = {{0, 1352}, {11, 1374}, {12, 1376}, {13, 1379},
                                                                {23, 1399}, {24, 1401}, {25, 1404}, {34, 1422},
                                                                {35, 1424}, {36, 1429}, {45, 1447}, {46, 1449}};
    for (auto [key, button] : wideKeys) {
        EXPECT_EQ(wide.GetKeyButton(key), button) << key;
        EXPECT_EQ(wide.GetKeyLabel(key), button + 1) << key;
        EXPECT_EQ(wide.GetKeyIndex(button), key);
    }
    for (int key : {0, 35}) {
        EXPECT_EQ(narrow.GetKeyButton(key), 1001 + key);
        EXPECT_EQ(narrow.GetKeyLabel(key), 1106 + key);
        EXPECT_EQ(narrow.GetKeyIndex(static_cast<std::uint16_t>(1001 + key)), key);
    }
    EXPECT_EQ(wide.GetKeyButton(47), 0xFFFF);
    EXPECT_EQ(narrow.GetKeyLabel(-1), 0xFFFF);
    EXPECT_EQ(wide.GetKeyIndex(1426), -1);
    EXPECT_EQ(narrow.GetKeyIndex(1037), -1);
}

} // namespace
