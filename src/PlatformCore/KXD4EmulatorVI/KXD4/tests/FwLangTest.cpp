#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "KXD4/FwLang.hpp"
#include "KXD4/FwTexts.hpp"
#include "LanguageFolder.hpp"
#include "TestSupport/OutputCapture.hpp"

namespace {

using lan::Get16;
using lan::Get32;
using lan::Put16;
using lan::Put32;

std::uint32_t RecordOffset(const std::vector<std::uint8_t>& b, std::size_t number)
{
    return Get32(b, Get16(b, 4) + 4 * number);
}

class FwLangTest : public LanguageFolder {};

TEST_F(FwLangTest, TheShippedEnglishFileAloneGivesOneLanguageAndItsTexts)
{
    InstallShipped();
    Write(Numbered(255, 3, "never "));
    testsupport::OutputCapture out;
    ASSERT_EQ(LangInit(), 0) << out.Text();
    EXPECT_EQ(LangCountFiles(), 0) << "LANG255.LAN is never probed";
    EXPECT_EQ(Lang().langCount, 1);
    EXPECT_EQ(Lang().langList[0], 1);
    EXPECT_EQ(LangNextHeader(Lang().langPrimary), nullptr);
    EXPECT_EQ(LangCurrentNumber(), 1);
    EXPECT_EQ(std::memcmp(Lang().langHeaders[0].data(), Lang().langPrimary, kLangHeaderBytes), 0);

    std::uint8_t item[10];
    const char* text = LangGetItem(kTxtCalibrationDone, 0, item);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "Calibration done");
    EXPECT_TRUE(Within(text, Lang().langPrimary));
    EXPECT_EQ(item[4] | item[5] << 8, 16) << "drawn in font 16";
    // The item keeps the string's place in its file.
    EXPECT_EQ(Lang().langPrimary + (item[0] | item[1] << 8 | item[2] << 16 | item[3] << 24),
              reinterpret_cast<const std::uint8_t*>(text));
    EXPECT_STREQ(LangText(kTxtSecondaryDisplay131), "Secondary display 131");
    EXPECT_EQ(LangText(7), nullptr) << "a number without a text of its own draws nothing";
    EXPECT_EQ(LangText(60000), nullptr);
}

TEST_F(FwLangTest, AFileUpTo32768BytesLoadsAndOneByteMoreIsTooBig)
{
    struct Case {
        std::uint32_t size;
        int result;
    };
    for (const Case c : {Case{32768, 0}, Case{32769, 5}}) {
        SCOPED_TRACE(c.size);
        Bytes file = Build(Numbered(1, 4, "t"));
        file.resize(c.size, 0);
        Put32(file, 0, c.size);
        Write(1, file);
        std::vector<std::uint8_t> buffer(kLangHalfBytes, 0xAA);
        std::uint32_t size = 0;
        testsupport::OutputCapture out;
        EXPECT_EQ(LangLoadFile(1, buffer.data(), true, &size), c.result) << out.Text();
        EXPECT_EQ(out.Contains("is too big\n"), c.result == 5);
        if (c.result == 0) {
            EXPECT_EQ(size, c.size);
            EXPECT_EQ(std::memcmp(buffer.data(), file.data(), c.size), 0);
        } else {
            EXPECT_EQ(buffer[0], 0xAA) << "nothing read";
        }
    }
}

TEST_F(FwLangTest, AnotherLanguageTakesWhatItLacksFromLanguageOneAndAFailedSelectionKeepsTheCurrentOne)
{
    Write(Numbered(1, 6, "one "));
    Write(Numbered(2, 3, "two "));
    ASSERT_EQ(LangInit(), 0);
    EXPECT_EQ(LangCountFiles(), 1);
    ASSERT_EQ(LangSelect(2), 1);
    EXPECT_EQ(LangCurrentNumber(), 2);
    EXPECT_STREQ(LangText(1), "two 1");
    EXPECT_TRUE(Within(LangText(1), Lang().langSecondary));
    // Beyond language 2's three texts: language 1's text and its string.
    const std::uint8_t* file = nullptr;
    const std::uint8_t* record = LangGetRecord(4, &file);
    EXPECT_EQ(file, Lang().langPrimary);
    EXPECT_TRUE(Within(record, Lang().langPrimary));
    EXPECT_STREQ(LangText(4), "one 4");
    EXPECT_TRUE(Within(LangText(4), Lang().langPrimary));
    EXPECT_EQ(LangText(6), nullptr) << "beyond language 1 too";

    // A language without a file is shown in English, with one quiet line.
    testsupport::OutputCapture out;
    EXPECT_EQ(LangSelect(9), 0);
    EXPECT_EQ(out.Text().find("ERROR"), std::string::npos) << out.Text();
    EXPECT_EQ(out.Count("KXD4E: No file for language 9 ('"), 1u) << out.Text();
    EXPECT_TRUE(out.Contains("LANGUAGE\\LANG09.LAN'); showing English.\n"));
    EXPECT_EQ(LangCurrentNumber(), 1);
    EXPECT_STREQ(LangText(1), "one 1");
    ASSERT_EQ(LangSelect(2), 1);

    // Language 1 is only pointed at: language 2 stays loaded behind it.
    ASSERT_EQ(LangSelect(1), 1);
    EXPECT_EQ(LangCurrentNumber(), 1);
    EXPECT_STREQ(LangText(1), "one 1");
    EXPECT_EQ(std::memcmp(Lang().langSecondary, Build(Numbered(2, 3, "two ")).data(), 68), 0);
}

TEST_F(FwLangTest, ItemListsEndAtTheirCountAndOtherKindsReadTheirValues)
{
    lan::Language language = Numbered(1, 2, "x");
    language.records.push_back({5, 1, {{12, 0, 0, "Off"}, {14, 0, 0, "On"}}});
    language.records.push_back({7, 3, {{16, 1, 2, "Metric"}, {16, 3, 4, "Imperial"}}});
    Write(language);
    ASSERT_EQ(LangInit(), 0);

    struct Case {
        std::uint16_t number;
        std::uint16_t index;
        const char* text;
        std::uint16_t code;
        std::uint16_t first;
        std::uint16_t second;
    };
    static const Case kCases[] = {
        {5, 0, "Off", 12, 0, 0},      {5, 1, "On", 14, 0, 0},          {5, 2, nullptr, 0, 0, 0},
        {7, 0, "Metric", 16, 1, 2},   {7, 1, "Imperial", 16, 3, 4},    {6, 0, nullptr, 0, 0, 0},
        // Past the end of the file: never read, an empty item.
        {7, 2000, nullptr, 0, 0, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::to_string(c.number) + "/" + std::to_string(c.index));
        std::uint8_t item[10];
        std::memset(item, 0x55, sizeof item);
        const char* text = LangGetItem(c.number, c.index, item);
        if (c.text == nullptr) {
            EXPECT_EQ(text, nullptr);
            EXPECT_EQ(std::count(item, item + 10, 0), 10);
            continue;
        }
        ASSERT_NE(text, nullptr);
        EXPECT_STREQ(text, c.text);
        EXPECT_EQ(item[4] | item[5] << 8, c.code);
        EXPECT_EQ(item[6] | item[7] << 8, c.first);
        EXPECT_EQ(item[8] | item[9] << 8, c.second);
        EXPECT_STREQ(LangTextAt(c.number, c.index), c.text);
    }
}

// Each damage is refused when the file is loaded, with its reason; ASan
// shows that nothing outside the file is read on the way.
TEST_F(FwLangTest, DamagedFilesAreRefusedWithTheirReason)
{
    struct Case {
        const char* name;
        std::function<void(Bytes&)> damage;
        const char* reason;
    };
    const Case kCases[] = {
        {"table offset past the end", [](Bytes& b) { Put16(b, 4, static_cast<std::uint32_t>(b.size() - 2)); },
         "its record table lies outside the file"},
        {"a record offset past the end",
         [](Bytes& b) { Put32(b, Get16(b, 4) + 4, static_cast<std::uint32_t>(b.size() + 40)); },
         "a text lies outside the file"},
        {"a record too near the end for its item",
         [](Bytes& b) { Put32(b, Get16(b, 4) + 4, static_cast<std::uint32_t>(b.size() - 12)); },
         "a text lies outside the file"},
        {"a string offset past the end",
         [](Bytes& b) { Put32(b, RecordOffset(b, 0) + 10, static_cast<std::uint32_t>(b.size())); },
         "a text's string does not end inside the file"},
        {"a string without NUL",
         [](Bytes& b) {
             b.back() = 'A';
             Put32(b, RecordOffset(b, 0) + 10, static_cast<std::uint32_t>(b.size() - 1));
         },
         "a text's string does not end inside the file"},
        {"marker 0x0000", [](Bytes& b) { Put16(b, 14, 0); }, "its header is not a language file's"},
        {"odd size", [](Bytes& b) { Put32(b, 0, static_cast<std::uint32_t>(b.size() - 1)); },
         "its header is not a language file's"},
        {"a size beyond the file", [](Bytes& b) { Put32(b, 0, static_cast<std::uint32_t>(b.size() + 2)); },
         "its header is not a language file's"},
        {"shorter than a header", [](Bytes& b) { b.resize(40); }, "its header is not a language file's"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Bytes damaged = Build(Numbered(1, 3, "t"));
        c.damage(damaged);

        LangReset();
        Write(1, damaged);
        testsupport::OutputCapture out;
        EXPECT_EQ(LangInit(), 2);
        EXPECT_TRUE(out.Contains(std::string("LANG01.LAN' is damaged: ") + c.reason)) << out.Text();
        EXPECT_EQ(LangText(0), nullptr);
        LangFree();

        // As another language: refused, the current one stays.
        LangReset();
        Write(Numbered(1, 3, "one "));
        Write(2, damaged);
        if (damaged.size() < kLangHeaderBytes) {
            // Even its header cannot be listed.
            EXPECT_EQ(LangInit(), 3);
            LangFree();
            continue;
        }
        ASSERT_EQ(LangInit(), 0);
        ASSERT_EQ(LangSelect(1), 1);
        out.Clear();
        EXPECT_EQ(LangSelect(2), 0);
        EXPECT_TRUE(out.Contains(std::string("LANG02.LAN' is damaged: ") + c.reason)) << out.Text();
        EXPECT_EQ(LangCurrentNumber(), 1);
        EXPECT_STREQ(LangText(2), "one 2");
        LangFree();
    }
}

// A failed load while another language is current leaves that language's
// texts as they were.
TEST_F(FwLangTest, AFailedLoadKeepsTheCurrentOtherLanguageIntact)
{
    Write(Numbered(1, 3, "one "));
    Write(Numbered(2, 3, "two "));
    Bytes damaged = Build(Numbered(3, 3, "three "));
    Put16(damaged, 4, static_cast<std::uint32_t>(damaged.size()));
    Write(3, damaged);
    ASSERT_EQ(LangInit(), 0);
    ASSERT_EQ(LangSelect(2), 1);
    testsupport::OutputCapture quiet;
    EXPECT_EQ(LangSelect(3), 0);
    EXPECT_EQ(LangCurrentNumber(), 2);
    EXPECT_STREQ(LangText(0), "two 0");
}

TEST_F(FwLangTest, TheHeaderWalkOffersListedLanguagesUpToTheFirstBadHeader)
{
    Write(Numbered(1, 2, "a"));
    lan::Language second = Numbered(2, 2, "b");
    second.code = static_cast<std::uint16_t>('d' << 8 | 'e');
    second.name = "Deutsch";
    Write(second);
    Bytes third = Build(Numbered(3, 2, "c"));
    Put16(third, 14, 0);
    Write(3, third);
    Write(Numbered(4, 2, "d"));
    ASSERT_EQ(LangInit(), 0);
    ASSERT_EQ(Lang().langCount, 4);
    EXPECT_EQ((std::vector<std::uint16_t>(Lang().langList.begin(), Lang().langList.begin() + 4)),
              (std::vector<std::uint16_t>{1, 2, 3, 4}));

    const std::uint8_t* header = LangNextHeader(Lang().langPrimary);
    ASSERT_EQ(header, Lang().langHeaders[1].data());
    EXPECT_EQ(header[12] | header[13] << 8, 'd' << 8 | 'e');
    EXPECT_STREQ(reinterpret_cast<const char*>(header + 28), "Deutsch");
    EXPECT_EQ(LangNextHeader(header), nullptr) << "language 3's marker ends the walk";
    EXPECT_EQ(LangNextHeader(Lang().langHeaders[3].data()), nullptr) << "after the last listed";

    struct Case {
        const char* name;
        std::function<void(std::uint8_t*)> damage;
        bool offered;
    };
    const Case kCases[] = {
        {"as built", [](std::uint8_t*) {}, true},
        {"odd size", [](std::uint8_t* h) { h[0] |= 1; }, false},
        {"size 32768", [](std::uint8_t* h) { h[0] = 0, h[1] = 0x80, h[2] = 0, h[3] = 0; }, false},
        {"version 2.0", [](std::uint8_t* h) { h[16] = '2'; }, false},
        {"version 1.8", [](std::uint8_t* h) { h[18] = '8'; }, false},
        {"language code 0", [](std::uint8_t* h) { h[12] = h[13] = 0; }, false},
    };
    const auto saved = Lang().langHeaders[1];
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Lang().langHeaders[1] = saved;
        c.damage(Lang().langHeaders[1].data());
        EXPECT_EQ(LangNextHeader(Lang().langPrimary) != nullptr, c.offered);
    }
}

TEST_F(FwLangTest, AtMost34FurtherLanguagesAreListedAndTheRestLogged)
{
    const Bytes small = Build(Numbered(1, 1, "x"));
    for (unsigned n = 1; n <= 40; ++n)
        Write(n, small);
    testsupport::OutputCapture out;
    ASSERT_EQ(LangInit(), 0);
    EXPECT_EQ(LangCountFiles(), 34);
    EXPECT_EQ(Lang().langCount, 35);
    EXPECT_EQ(Lang().langList[34], 35);
    EXPECT_EQ(out.Count("not listed: at most 34 further languages\n"), 5u);
    EXPECT_TRUE(out.Contains("LANG36.LAN' not listed"));
    EXPECT_TRUE(out.Contains("LANG40.LAN' not listed"));
    // Every listed header was read, the last into the table's last entry.
    EXPECT_EQ(std::memcmp(Lang().langHeaders[34].data(), small.data(), kLangHeaderBytes), 0);
}

TEST_F(FwLangTest, WithoutLanguageOneNothingIsSelectedAndNothingDrawn)
{
    testsupport::OutputCapture out;
    EXPECT_EQ(LangInit(), 2);
    EXPECT_TRUE(out.Contains("KXD4E: ERROR - Can't open language file '"));
    EXPECT_EQ(LangSelect(1), 0);
    EXPECT_EQ(LangText(1), nullptr);
    // A listed header that cannot be read.
    LangReset();
    Write(Numbered(1, 1, "x"));
    Write(2, Bytes(20, 1));
    EXPECT_EQ(LangInit(), 3);
}

TEST(FwMemoryHelpers, CopyFillAndHexDigits)
{
    std::uint8_t source[6] = {1, 2, 3, 4, 5, 6};
    std::uint8_t destination[8] = {};
    EXPECT_EQ(MemCopy(destination, source, 6), destination + 6);
    EXPECT_EQ(std::memcmp(destination, source, 6), 0);
    EXPECT_EQ(destination[6], 0);
    EXPECT_EQ(MemFill(destination + 1, 9, 3), destination + 4);
    EXPECT_EQ((std::vector<std::uint8_t>(destination, destination + 6)), (std::vector<std::uint8_t>{1, 9, 9, 9, 5, 6}));
    EXPECT_EQ(MemCopy(destination, source, 0), destination);

    struct Copy {
        std::size_t length;
        std::size_t copied;
        bool terminated;
    };
    for (const Copy c : {Copy{0, 1, true}, Copy{79, 80, true}, Copy{80, 80, false}, Copy{120, 80, false}}) {
        SCOPED_TRACE(c.length);
        const std::string text(c.length, 'k');
        char buffer[100];
        std::memset(buffer, '#', sizeof buffer);
        EXPECT_EQ(StrCopy80(buffer, text.c_str()), buffer);
        EXPECT_EQ(std::count(buffer, buffer + 100, '#'), static_cast<long>(100 - c.copied));
        EXPECT_EQ(buffer[c.copied - 1] == '\0', c.terminated);
    }

    for (const auto& [character, value] : std::initializer_list<std::pair<char, int>>{
             {'0', 0}, {'7', 7}, {'9', 9}, {'A', 10}, {'F', 15}})
        EXPECT_EQ(HexDigitValue(character), value) << character;
}

}  // namespace
