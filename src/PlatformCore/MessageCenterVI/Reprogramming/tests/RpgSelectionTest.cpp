// Which prepped file fits which controller: the headers as the card holds
// them, the data offset search, and the matching rules.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Reprogramming/PFRecordReader.hpp"
#include "Reprogramming/RpgCommon.hpp"
#include "Reprogramming/RpgSelection.hpp"
#include "TestSupport/TempDir.hpp"

#include "PreppedFile.hpp"

namespace {

using namespace rpg_test;

// Gives a file-reading test its own temporary folder. The header readers take a path rather than
// bytes, so Put() writes a header built in memory to that folder and returns the path to read. The
// RpgMatchTest cases below need none of this, as they fill the structs directly.
class RpgSelectionTest : public ::testing::Test {
protected:
    testsupport::TempDir dir{"rpgselect"};
    std::string Put(const std::string& name, const std::string& bytes)
    {
        testsupport::WriteFileBytes(dir.Path() / name, bytes);
        return (dir.Path() / name).string();
    }
};

TEST_F(RpgSelectionTest, AVersionEightHeaderGivesItsFieldsAndFindsItsData)
{
    const HeaderBytes h = AppHeader();
    RpgAppHeader header;
    ASSERT_EQ(RpgReadAppHeader(Put("app.prp", h.bytes), header), 0u);
    EXPECT_EQ(header.imageVersion, "02.10");
    EXPECT_EQ(header.lowestPart, "00010");
    EXPECT_EQ(header.highestPart, "00090");
    EXPECT_EQ(header.kind, 8);
    EXPECT_EQ(header.target, 0x1C);
    EXPECT_EQ(header.powerCycle, 1);
    EXPECT_EQ(header.displayName, "Combine controller");
    EXPECT_TRUE(header.extended);
    EXPECT_EQ(header.size, 4096u);
    EXPECT_EQ(header.sendSize, 1);
    EXPECT_EQ(header.eraseVariant, 1);
    EXPECT_EQ(header.nameClass, 5);
    EXPECT_EQ(header.nameFunction, 130);
    EXPECT_EQ(header.startFollowUps, 1);
    EXPECT_EQ(header.further[0], 0x26);
    // The data starts at the first record after the marker.
    EXPECT_EQ(header.dataOffset, 152 + 5);
    // The tail must equal the data exactly, so an offset wrong by one byte in either direction
    // fails here even if the sum above were changed along with it.
    EXPECT_EQ(h.bytes.substr(header.dataOffset), kData);
}

// Text fields that fill their width are read to the field's end, never
// into the next field.
TEST_F(RpgSelectionTest, UnterminatedTextStaysInsideItsField)
{
    HeaderBytes h = AppHeader();
    // Twenty characters from offset 18 reach up to 38, where the next field starts, so there is no
    // room for a terminator. A reader that looked for a zero byte would run on into "ABCDEF".
    h.Text(18, std::string(20, '9'));
    h.Text(38, "ABCDEF");
    h.Text(64, std::string(30, 'N'));
    RpgAppHeader header;
    ASSERT_EQ(RpgReadAppHeader(Put("full.prp", h.bytes), header), 0u);
    EXPECT_EQ(header.imageVersion, std::string(20, '9'));
    EXPECT_EQ(header.lowestPart, "ABCDEF");
    EXPECT_EQ(header.displayName, std::string(30, 'N'));
}

TEST_F(RpgSelectionTest, FaultyHeadersGiveTheirCodes)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::uint32_t code;
    };
    HeaderBytes wrongVersion = AppHeader();
    wrongVersion.U32(0, 977);
    HeaderBytes noMarker = AppHeader();
    // Keeps the 152 header bytes and puts the data straight behind them, without the five marker
    // bytes. The header itself is sound, so the search for the data is what fails, with 81.
    noMarker.bytes = noMarker.bytes.substr(0, 152) + kData;
    HeaderBytes version6 = AppHeader();
    // The extended version sits at offset 122. Changing it from 8 to 6 is no error: the read below
    // returns 0 and leaves out the extension's fields.
    version6.U16(122, 6);
    // Code 14 covers both cuts: 120 bytes end before the extended version at 122, while 140 bytes
    // include it but stop short of 152. Three bytes cannot fill the 32-bit version at offset 0,
    // and the application reader answers that with 45, the same code as for a wrong version.
    const std::vector<Case> cases = {
        {"wrong version", wrongVersion.bytes, 45},
        {"120 bytes", AppHeader().bytes.substr(0, 120), 14},
        {"extension cut", AppHeader().bytes.substr(0, 140), 14},
        {"no marker", noMarker.bytes, 81},
        {"three bytes", "abc", 45},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RpgAppHeader header;
        EXPECT_EQ(RpgReadAppHeader(Put("bad.prp", c.bytes), header), c.code);
    }
    RpgAppHeader header;
    // A path with no file behind it gives 12, which keeps it apart from a file that is cut short
    // (14) or has the wrong version (45).
    EXPECT_EQ(RpgReadAppHeader((dir.Path() / "missing.prp").string(), header), 12u);
    // Extended version 6 clears the sizes.
    ASSERT_EQ(RpgReadAppHeader(Put("v6.prp", version6.bytes), header), 0u);
    EXPECT_EQ(header.size, 0u);
    EXPECT_EQ(header.programSize, 0u);
    EXPECT_EQ(header.sendSize, 0);  // no extension without version 8
}

TEST_F(RpgSelectionTest, ALanguageHeaderIsReadWithinItsLength)
{
    RpgLanguageHeader header;
    const HeaderBytes full = LanguageHeader(108);
    ASSERT_EQ(RpgReadLanguageHeader(Put("de.prp", full.bytes), header), 0u);
    EXPECT_EQ(header.fileVersion, "02.15");
    EXPECT_EQ(header.language, 2);
    EXPECT_EQ(header.kind, 8);
    EXPECT_EQ(header.size, 35u);
    EXPECT_EQ(full.bytes.substr(header.dataOffset), kData);
    // A header of 84 bytes ends inside the highest part number: the text
    // stops there and the size reads 0.
    const HeaderBytes cut = LanguageHeader(84);
    ASSERT_EQ(RpgReadLanguageHeader(Put("cut.prp", cut.bytes), header), 0u);
    EXPECT_EQ(header.highestPart, "00090");
    // The same header object held 35 from the first read, so the 0 also shows that a short header
    // overwrites the old size instead of leaving it in place.
    EXPECT_EQ(header.size, 0u);
    HeaderBytes wrong = LanguageHeader(108);
    wrong.U32(0, 970);
    EXPECT_EQ(RpgReadLanguageHeader(Put("wrong.prp", wrong.bytes), header), 45u);
    // Two bytes give 14 here, whereas the application reader answers its three-byte file with 45:
    // the language reader reports the missing length first.
    EXPECT_EQ(RpgReadLanguageHeader(Put("tiny.prp", "\xCB\x03"), header), 14u);
    EXPECT_EQ(RpgReadLanguageHeader(Put("short.prp", full.bytes.substr(0, 60)), header), 14u);
}

// An unknown code gives 0 instead of an error, so 0 must stay free and not be given to a language.
TEST(RpgLanguageNumberTest, CodesMapToTheirNumbers)
{
    EXPECT_EQ(RpgLanguageNumber("en"), 1);
    EXPECT_EQ(RpgLanguageNumber("de"), 2);
    EXPECT_EQ(RpgLanguageNumber("zz"), 13);
    EXPECT_EQ(RpgLanguageNumber("sl"), 33);
    EXPECT_EQ(RpgLanguageNumber("xx"), 0);
}

// The device that CombineFile() fits on all counts: part 00042 lies within 00010 to 00090, boot
// 01.50 within 01.00 to 03.00, and version 02.00 is older than 02.10. A test then changes one
// value and can put a new result down to that change. Moving a value here past one of those limits
// would upset the cases built on it.
RpgDevice Combine()
{
    RpgDevice d;
    d.address = 0x1C;
    d.kind = 8;
    d.partNumber = "00042";
    d.applicationVersion = "02.00";
    d.bootVersion = "01.50";
    d.flags = RPG_INFO_ANY | RPG_INFO_APPLICATION_VERSION | RPG_INFO_BOOT_VERSION | RPG_INFO_PART_NUMBER;
    return d;
}

RpgAppHeader CombineFile()
{
    RpgAppHeader h;
    h.imageVersion = "02.10";
    h.lowestPart = "00010";
    h.highestPart = "00090";
    h.kind = 8;
    h.target = 0x1C;
    h.lowestBoot = "01.00";
    h.highestBoot = "03.00";
    // A second address the file serves besides its target 0x1C.
    h.further[0] = 0x26;
    return h;
}

TEST(RpgMatchTest, TheApplicationRulesInTheirOrder)
{
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing; each one alters
        // the fresh pair it is handed.
        void (*change)(RpgDevice&, RpgAppHeader&);
        std::uint32_t code;
    };
    // The codes tell the rules apart: 47 for the part range, 46 for the kind, 52 for the boot
    // range and 49 for nothing to update. Parts 00009 and 00091 lie one step outside the limits.
    // In "no version yet" the text still says 02.00, yet clearing the flag alone yields 49, so the
    // flag decides and not the string.
    const Case cases[] = {
        {"older version", [](RpgDevice&, RpgAppHeader&) {}, 0},
        {"part below", [](RpgDevice& d, RpgAppHeader&) { d.partNumber = "00009"; }, 47},
        {"part above", [](RpgDevice& d, RpgAppHeader&) { d.partNumber = "00091"; }, 47},
        {"other kind", [](RpgDevice& d, RpgAppHeader&) { d.kind = 9; }, 46},
        {"boot too old", [](RpgDevice& d, RpgAppHeader&) { d.bootVersion = "00.90"; }, 52},
        {"boot too new", [](RpgDevice& d, RpgAppHeader&) { d.bootVersion = "03.10"; }, 52},
        {"no boot limits",
         [](RpgDevice& d, RpgAppHeader& h) {
             // 09.99 is above the usual 03.00 and would give 52, so a result of 0 proves that
             // "NONE " switches the limits off.
             d.bootVersion = "09.99";
             h.lowestBoot = h.highestBoot = "NONE ";
         },
         0},
        {"up to date", [](RpgDevice& d, RpgAppHeader&) { d.applicationVersion = "02.10"; }, 49},
        {"no version yet", [](RpgDevice& d, RpgAppHeader&) { d.flags &= ~RPG_INFO_APPLICATION_VERSION; }, 49},
        // Boot mode takes any version: newer, equal or none at all.
        {"boot mode, newer",
         [](RpgDevice& d, RpgAppHeader&) {
             // Outside boot mode 09.00 would count as newer than the file's 02.10, and the empty
             // boot version would miss the 01.00 limit. Neither holds the file back here.
             d.bootMode = true;
             d.applicationVersion = "09.00";
             d.bootVersion = "";
         },
         0},
        {"boot mode, part below",
         [](RpgDevice& d, RpgAppHeader&) {
             // Boot mode lifts the version rules but not the part range: 00001 is still below
             // 00010.
             d.bootMode = true;
             d.partNumber = "00001";
         },
         47},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RpgDevice d = Combine();
        RpgAppHeader h = CombineFile();
        c.change(d, h);
        EXPECT_EQ(RpgMatchApplication(d, h), c.code);
    }
}

TEST(RpgMatchTest, AFileIsMeantForItsAddressesOrItsName)
{
    RpgDevice d = Combine();
    RpgAppHeader h = CombineFile();
    EXPECT_TRUE(RpgAppMeantFor(d, h));
    // 0x26 is not the target but stands in further[0], which counts just as much.
    d.address = 0x26;
    EXPECT_TRUE(RpgAppMeantFor(d, h));
    d.address = 0x30;
    EXPECT_FALSE(RpgAppMeantFor(d, h));
    // A file without NAME fields does not take every device without one.
    EXPECT_FALSE(RpgAppMeantFor(d, h));
    // The address is still 0x30, which the file does not list, so the matching class and function
    // alone make the difference.
    d.nameClass = 5;
    d.nameFunction = 130;
    h.nameClass = 5;
    h.nameFunction = 130;
    EXPECT_TRUE(RpgAppMeantFor(d, h));
}

RpgLanguageHeader GermanFile()
{
    RpgLanguageHeader h;
    h.fileVersion = "02.15";
    h.language = 2;
    h.kind = 8;
    h.target = 0x1C;
    h.lowestPart = "00010";
    h.highestPart = "00090";
    return h;
}

TEST(RpgMatchTest, AMissingLanguageGetsOnlyTheDisplaysLanguage)
{
    RpgDevice d = Combine();
    d.applicationVersion = "02.10";
    d.languages[0] = {1, {}, "02.10"};
    RpgLanguageHeader german = GermanFile();
    RpgLanguageHeader french = GermanFile();
    // All else equals the German file, so the two differ by language number alone.
    french.language = 4;
    // 34 says the language is not on the device, which holds English (1) in its first slot. It is
    // not a plain refusal: RpgLanguageNeeded() then lets the display's language, its last
    // argument, decide.
    EXPECT_EQ(RpgMatchLanguage(d, german), 34u);
    // The display speaks German: the German file goes, the French does not.
    EXPECT_TRUE(RpgLanguageNeeded(d, german, false, 2));
    EXPECT_FALSE(RpgLanguageNeeded(d, french, false, 2));
    // An older installed German is replaced whatever the display speaks.
    d.languages[1] = {2, {}, "02.10"};
    EXPECT_EQ(RpgMatchLanguage(d, german), 0u);
    EXPECT_TRUE(RpgLanguageNeeded(d, german, false, 1));
    // With 02.15 installed, equal to the file, there is nothing to do even though the display
    // speaks German.
    d.languages[1].installed = "02.15";
    EXPECT_EQ(RpgMatchLanguage(d, german), 49u);
    EXPECT_FALSE(RpgLanguageNeeded(d, german, false, 2));
    d.languages[1].installed = "02.10";
    // A controller update holds the language back unless the device waits
    // for its restart.
    EXPECT_FALSE(RpgLanguageNeeded(d, german, true, 2));
    d.waitForRestart = true;
    EXPECT_TRUE(RpgLanguageNeeded(d, german, true, 2));
    // The version family must fit, the new application's when it comes.
    d.applicationVersion = "03.00";
    EXPECT_EQ(RpgMatchLanguage(d, german), 47u);
    d.needsApplication = true;
    d.newVersion = "02.20";
    EXPECT_EQ(RpgMatchLanguage(d, german), 0u);
    d.bootMode = true;
    EXPECT_EQ(RpgMatchLanguage(d, german), 47u);
}

// Code 50 needs both devices present and is reported for either address of the pair, but not for a
// third one. On the device at 28, boot 2.00 with part 00049 clashes, while boot 2.01 or part 00050
// is enough to clear it.
TEST(RpgMatchTest, TheIncompatiblePairAt28And156)
{
    RpgDevice a = Combine();
    a.address = 28;
    a.bootVersion = "2.00";
    a.partNumber = "00049";
    RpgDevice b = Combine();
    b.address = 156;
    b.bootVersion = "3.00";
    b.partNumber = "00100";
    EXPECT_EQ(RpgIncompatiblePair({a, b}, 28), 50u);
    EXPECT_EQ(RpgIncompatiblePair({a, b}, 156), 50u);
    EXPECT_EQ(RpgIncompatiblePair({a, b}, 0x26), 0u);
    EXPECT_EQ(RpgIncompatiblePair({a}, 28), 0u);
    a.bootVersion = "2.01";
    EXPECT_EQ(RpgIncompatiblePair({a, b}, 28), 0u);
    // Puts the boot version back into the clashing range, so that the part number alone must clear
    // the pair.
    a.bootVersion = "1.00";
    a.partNumber = "00050";
    EXPECT_EQ(RpgIncompatiblePair({a, b}, 28), 0u);
}

}  // namespace
