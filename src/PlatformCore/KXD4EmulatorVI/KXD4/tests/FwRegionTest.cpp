#include "PageFixture.hpp"

#include "KXD4/Eeprom.hpp"
#include "KXD4/FwModes.hpp"
#include "KXD4/FwRegion.hpp"

#include <gtest/gtest.h>

namespace {

class RegionTest : public PageFixture {
protected:
    void SetUp() override
    {
        PageFixture::SetUp();
        RegionReset();
    }
    void Start(bool withGerman, std::uint16_t storedRegion = 1)
    {
        InstallShipped();
        if (withGerman)
            Write(Numbered(2, 20, "de"));
        ASSERT_EQ(LangInit(), 0);
        ASSERT_EQ(LangSelect(1), 1);
        eeImage[EE_REGION] = static_cast<std::uint8_t>(storedRegion);
        LangRegionInit();
    }
    static std::vector<std::string> RegionNames()
    {
        std::vector<std::string> out;
        for (std::uint8_t i = 0; i < Region().regionCount; ++i)
            out.emplace_back(kRegionTable[Region().regions[i]].name);
        return out;
    }
    static void Step(char key = 0) { Press(LangRegionPage, key); }
    static std::uint16_t Ee16(std::size_t at) { return static_cast<std::uint16_t>(eeImage[at] | eeImage[at + 1] << 8); }
};

TEST_F(RegionTest, TheListsHoldOnlyTheRegionsAndLanguagesWhoseFilesExist)
{
    struct Case {
        bool german;
        std::vector<std::string> regions;
        std::vector<std::uint16_t> languages;
    };
    const Case cases[] = {
        {false, {"N. America", "UK"}, {1}},
        {true, {"N. America", "UK", "Deutschland", "Schweiz", "\xD6sterreich"}, {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.german ? "with LANG02" : "LANG01 alone");
        LangFree();
        LangReset();
        RegionReset();
        std::filesystem::remove(PathOf(2));
        Start(c.german);
        EXPECT_EQ(RegionNames(), c.regions);
        ASSERT_EQ(Region().languageCount, c.languages.size());
        for (std::size_t i = 0; i < c.languages.size(); ++i)
            EXPECT_EQ(Region().languages[i], c.languages[i]);

        // The region list page shows every listed region, the selected one
        // (N. America) upper-cased, and no page number for five or fewer.
        Region().step = 2;
        Step();
        EXPECT_EQ(Region().step, 3);
        for (std::size_t i = 0; i < c.regions.size(); ++i)
            EXPECT_TRUE(Shows(i == 0 ? "N. AMERICA" : c.regions[i])) << c.regions[i];
        EXPECT_FALSE(Shows("PAGE 1"));
        EXPECT_FALSE(Shows("Espa\xF1" "a")) << "no Spanish file";
        Drain();
    }
}

TEST_F(RegionTest, ChoosingUkSetsItsLanguageAndFourOptions)
{
    Start(true);
    // The opposite of what UK brings, so every option must be written.
    eeImage[443] = 0;
    eeImage[489] = 0;
    eeImage[490] = 1;
    eeImage[491] = 1;
    eeImage[450] = 3;
    Step();
    EXPECT_EQ(Region().step, 1);
    Drain();
    Step('A');
    EXPECT_EQ(Region().step, 2);
    Step();
    Drain();
    Step('B');
    EXPECT_EQ(Ee16(EE_REGION), 2);
    EXPECT_EQ(Ee16(EE_LANGUAGE), 1);
    EXPECT_EQ(eeImage[450], 0);
    EXPECT_EQ(eeImage[443], 1) << "metric";
    EXPECT_EQ(eeImage[489], 1) << "day first";
    EXPECT_EQ(eeImage[490], 0) << "12-hour clock";
    EXPECT_EQ(eeImage[491], 0) << "decimal point";
    EXPECT_TRUE(EeIsMarked());
    EXPECT_EQ(Region().step, 0) << "back to the main page";
    Step();
    EXPECT_TRUE(Shows("UK"));
    EXPECT_TRUE(Shows("Metric"));
    EXPECT_TRUE(Shows("Day first"));
    EXPECT_TRUE(Shows("12 hour"));
    EXPECT_TRUE(Shows("Point"));
    Drain();

    // Schweiz brings German, its options, and the German texts.
    Step('A');
    Step();
    Drain();
    Step('D');
    EXPECT_EQ(Ee16(EE_REGION), 16);
    EXPECT_EQ(Ee16(EE_LANGUAGE), 2);
    EXPECT_EQ(eeImage[450], 1);
    EXPECT_EQ(LangCurrentNumber(), 2);
    EXPECT_EQ(eeImage[490], 1);
    EXPECT_EQ(eeImage[491], 1);
}

TEST_F(RegionTest, ALanguageChoiceKeepsTheRegionAndOptionKeysToggleOneSetting)
{
    Start(true, 2);
    EXPECT_EQ(Region().selectedRegion, 1);
    eeImage[443] = 1;
    Step();
    Drain();
    Step('B');
    Step();
    EXPECT_TRUE(Shows("ENGLISH"));
    EXPECT_TRUE(Shows("Deutsch"));
    Drain();
    Step('F');
    EXPECT_EQ(Region().step, 5) << "no language on row F";
    Step('B');
    EXPECT_EQ(Ee16(EE_LANGUAGE), 2);
    EXPECT_EQ(Ee16(EE_REGION), 2);
    EXPECT_EQ(eeImage[443], 1);
    EXPECT_EQ(LangCurrentNumber(), 2);

    struct Toggle {
        char key;
        std::size_t offset;
    };
    for (const Toggle& t : {Toggle{'C', 443}, Toggle{'D', 489}, Toggle{'E', 490}, Toggle{'F', 491}}) {
        Step();
        Drain();
        const std::uint8_t before = eeImage[t.offset];
        Step(t.key);
        EXPECT_EQ(eeImage[t.offset], before == 0 ? 1 : 0) << t.key;
        Region().step = 0;
    }
    Step();
    Drain();
    Step('G');
    EXPECT_EQ(Fw().setupState, 0);
}

TEST_F(RegionTest, AStoredRegionThatIsNoLongerListedIsReplacedByTheFirst)
{
    eeImage[443] = 1;
    eeImage[489] = 1;
    eeImage[406] = 2;
    Start(false, 17);
    EXPECT_EQ(Ee16(EE_REGION), 1);
    EXPECT_EQ(Ee16(EE_LANGUAGE), 1);
    EXPECT_EQ(eeImage[443], 0);
    EXPECT_EQ(eeImage[489], 0);
    EXPECT_EQ(Region().selectedRegion, 0);
}

} // namespace
