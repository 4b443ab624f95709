#include "KXD4/FwRegion.hpp"

#include "KXD4/Eeprom.hpp"
#include "KXD4/FwCmdBuf.hpp"
#include "KXD4/FwFrame.hpp"
#include "KXD4/FwLang.hpp"
#include "KXD4/FwMain.hpp"
#include "KXD4/FwModes.hpp"
#include "KXD4/FwNodes.hpp"
#include "KXD4/FwRings.hpp"
#include "KXD4/FwSteps.hpp"
#include "KXD4/IO_NRV.hpp"

#include <cctype>
#include <cstring>

// Latin-1 for the Latin names, ISO 8859-7 for Greek, Windows-1251 for Cyrillic.
const RegionRecord kRegionTable[kRegionCount] = {
    {1, 1, "N. America", 0},
    {2, 1, "UK", 9},
    {3, 2, "Deutschland", 15},
    {4, 3, "Espa\xF1" "a", 15},
    {5, 4, "France", 15},
    {6, 5, "Danmark", 15},
    {7, 6, "Suomi", 15},
    {8, 7, "Italia", 15},
    {9, 8, "Portugal", 15},
    {10, 9, "Sverige", 15},
    {11, 10, "Holland", 15},
    {12, 11, "Magyarorsz\xE1g", 15},
    {13, 12, "Polska", 15},
    {14, 14, "Cesk\xE1 Republika", 15},
    {15, 15, "Norge", 15},
    {16, 2, "Schweiz", 15},
    {17, 2, "\xD6sterreich", 15},
    {18, 10, "Belgium", 15},
    {19, 8, "Brasil", 15},
    {20, 31, "Estonia", 15},
    {21, 21, "Lithuania", 15},
    {22, 22, "Latvia", 15},
    {23, 20, "\xC5\xEB\xEB\xDC\xE4\xE1", 15},
    {24, 29, "Iceland", 15},
    {25, 23, "Croatia", 15},
    {26, 32, "Slovakia", 15},
    {27, 33, "Slovenia", 15},
    {28, 27, "Serbia", 15},
    {29, 16, "\xD0\xEE\xF1\xF1\xE8\xFF", 15},
    {30, 18, "Turkey", 15},
};

namespace {

const char* const kLanguageNames[] = {
    "",
    "English",
    "Deutsch",
    "Espa\xF1ol",
    ("Fran\xE7" "ais"),
    "Dansk",
    "Suomi",
    "Italiano",
    "Portugu\xEAs",
    "Svenska",
    "Hollandisch",
    "Magyar",
    "Polski",
    "Slovencina",
    "Cesky",
    "Norsk",
    "\xD0\xF3\xF1\xF1\xEA\xE8\xE9",
    "Japanese",
    "Turkish",
    "Hebrew",
    "\xC5\xEB\xEB\xE7\xED\xE9\xEA\xDC",
    "Lithuanian",
    "Latvian",
    "Croatian",
    "Bulgarian",
    "Romanian",
    "Korean",
    "Serbian",
    "Simplified_Chinese",
    "Icelandic",
    "Arabic",
    "Estonian",
    "Slovak",
    "Slovenian",
};

// Page texts.
constexpr std::uint16_t kTxtRegionTitle = 0;
constexpr std::uint16_t kTxtRegionLabel = 1;
constexpr std::uint16_t kTxtLanguageLabel = 2;
constexpr std::uint16_t kTxtRegionList = 3;
constexpr std::uint16_t kTxtLanguageList = 4;
constexpr std::uint16_t kTxtMetricOption = 12;
constexpr std::uint16_t kTxtDayFirstOption = 13;
constexpr std::uint16_t kTxt24HourOption = 14;
constexpr std::uint16_t kTxtCommaOption = 15;
constexpr std::uint16_t kTxtListPageKey = 314;

constexpr std::uint8_t kPageKind = 12;
constexpr std::uint8_t kClick = 4;
constexpr std::size_t kEeLegacyLanguage = 450;
constexpr std::size_t kEeDayFirst = 489;
constexpr std::size_t kEe24Hour = 490;
constexpr std::size_t kEeComma = 491;
constexpr std::int16_t kRows[6] = {252, 210, 168, 126, 84, 42};

struct Option {
    std::uint16_t text;
    std::size_t offset;
    std::uint16_t flag;
    std::int16_t y;
};
// In the order of the rows C to F.
constexpr Option kOptions[4] = {
    {kTxtMetricOption, EE_METRIC, kRegionMetric, 168},
    {kTxtDayFirstOption, kEeDayFirst, kRegionDayFirst, 126},
    {kTxt24HourOption, kEe24Hour, kRegion24Hour, 84},
    {kTxtCommaOption, kEeComma, kRegionDecimalComma, 42},
};

RegionState g_region;

void Click() { SndPlay(kClick, 0); }

void Put8(std::size_t at, std::uint8_t value)
{
    eeImage[at] = value;
    EeMarkDirty(at, 1);
}

const RegionRecord& RegionAt(std::uint8_t index) { return kRegionTable[g_region.regions[index]]; }

// A region's name in the glyph set of its language, else a language's name.
void DrawName(const char* name, std::uint16_t language, std::int16_t row, std::int16_t x, bool selected)
{
    char text[kRegionNameBytes + 1] = {};
    std::strncpy(text, name, kRegionNameBytes);
    gTxtRow = row;
    gTxtVAlign = 1;
    gTxtFont = 16;
    gTxtInverse = 0;
    gTxtX = x;
    gTxtCharSet = language;
    if (selected) {
        TxtUpper(text);
        const std::int16_t width = static_cast<std::int16_t>(TxtWidth(text, 0, 16));
        const std::int16_t left = x < 0 ? static_cast<std::int16_t>(-x - width) : x;
        CmdFrame(static_cast<std::int16_t>(left - 2), static_cast<std::int16_t>(TxtRowOffset(16, row, 1) + 2),
                 static_cast<std::int16_t>(width + 4), 16, 1, 0);
    }
    CmdText80(text);
    gTxtCharSet = 0;
}

// A choice record draws itself; a plain item list shows its label and, on
// the right, item 1 for off and item 2 for on.
void DrawOption(const Option& option)
{
    const std::uint8_t value = eeImage[option.offset] != 0 ? 1 : 0;
    if (ChoiceField(option.y, value, 0, option.text) != 0)
        return;
    gTxtRow = option.y;
    gTxtVAlign = 1;
    gTxtFont = 16;
    gTxtInverse = 0;
    if (const char* label = LangTextAt(option.text, 0); label != nullptr) {
        gTxtX = 1;
        CmdText80(label);
    }
    if (const char* shown = LangTextAt(option.text, static_cast<std::uint16_t>(1 + value)); shown != nullptr) {
        gTxtRow = option.y;
        gTxtVAlign = 1;
        gTxtFont = 16;
        gTxtX = -176;
        CmdText80(shown);
    }
}

void Post()
{
    CmdEnd();
    CmdPostLocal(gCmdBuf);
    HalShowPage(kPageKind);
}

void DrawMainPage()
{
    Click();
    PageHeader(0, 0x7F, kTxtRegionTitle, kPageKind, kPageKind);
    gTxtRow = 252;
    gTxtX = 1;
    ItemDrawRow(kTxtRegionLabel);
    if (g_region.regionCount != 0) {
        const RegionRecord& region = RegionAt(g_region.selectedRegion);
        DrawName(region.name, region.language, 252, -176, false);
    }
    gTxtRow = 210;
    gTxtX = 1;
    ItemDrawRow(kTxtLanguageLabel);
    if (g_region.languageCount != 0) {
        const std::uint16_t language = g_region.languages[g_region.selectedLanguage];
        if (const char* name = LanguageName(language))
            DrawName(name, language, 210, -176, false);
    }
    for (const Option& option : kOptions)
        DrawOption(option);
    Post();
    g_region.step = 1;
}

void RedrawOption(const Option& option)
{
    CmdReset();
    CmdBegin(kPageKind);
    CmdClearBand(option.y);
    CmdRule(option.y);
    DrawOption(option);
    Post();
}

bool MessageHandling() { return NRV().messageHandling.load(); }

void DrawList(bool regions)
{
    const std::uint8_t count = regions ? g_region.regionCount : g_region.languageCount;
    const std::uint8_t first = g_region.firstShown;
    std::uint8_t shown = 0;
    while (shown < 6 && first + shown < count)
        ++shown;
    static constexpr std::uint8_t kMasks[7] = {0, 67, 71, 79, 95, 127, 127};
    const std::int16_t number = count > 6 ? static_cast<std::int16_t>(first / 6 + 1) : 0;
    PageHeader(number, kMasks[shown], kNoText, kPageKind, kPageKind);
    const char* title = LangText(regions ? kTxtRegionList : kTxtLanguageList);
    if (title != nullptr) {
        std::uint8_t font = 16;
        if (TxtWidth(title, 80, 16) > 178)
            font = TxtWidth(title, 80, 14) > 178 ? 12 : 14;
        gTxtRow = 294;
        gTxtVAlign = 0;
        gTxtFont = font;
        gTxtInverse = 0;
        gTxtX = 10089;
        CmdText80(title);
    }
    gTxtRow = 0;
    gTxtX = 1;
    ItemDrawRow(kTxtListPageKey);
    for (std::uint8_t i = 0; i < shown; ++i) {
        const std::uint8_t index = static_cast<std::uint8_t>(first + i);
        if (regions) {
            const RegionRecord& region = RegionAt(index);
            DrawName(region.name, region.language, kRows[i], 10, index == g_region.selectedRegion);
        } else {
            const std::uint16_t language = g_region.languages[index];
            if (const char* name = LanguageName(language))
                DrawName(name, language, kRows[i], 10, index == g_region.selectedLanguage);
        }
    }
    Post();
    g_region.step = regions ? 3 : 5;
}

void ListKeys(bool regions)
{
    const std::uint8_t count = regions ? g_region.regionCount : g_region.languageCount;
    const std::uint8_t key = Fw().keyIndex;
    if (key == kKeyP && count > 6) {
        Click();
        g_region.firstShown = static_cast<std::uint8_t>(g_region.firstShown + 6 >= count ? 0 : g_region.firstShown + 6);
        g_region.step = regions ? 2 : 4;
    } else if (key >= kKeyA && key <= kKeyF) {
        const unsigned index = g_region.firstShown + (key - kKeyA);
        if (index >= count)
            return;
        Click();
        if (regions)
            RegionApply(static_cast<std::uint8_t>(index));
        else
            LanguageApply(static_cast<std::uint8_t>(index));
    } else if (key == kKeyG) {
        Click();
        g_region.step = 0;
    }
}

void MainKeys()
{
    const std::uint8_t key = Fw().keyIndex;
    if (key == kKeyA || key == kKeyA + 1) {
        Click();
        g_region.firstShown = 0;
        g_region.step = key == kKeyA ? 2 : 4;
    } else if (key >= kKeyA + 2 && key <= kKeyF) {
        Click();
        const Option& option = kOptions[key - kKeyA - 2];
        Put8(option.offset, eeImage[option.offset] != 0 ? 0 : 1);
        if (option.offset == EE_METRIC)
            g_region.unitsRedraw = true;
        RedrawOption(option);
        if (option.offset == EE_METRIC)
            LangUnitsRedraw();
        else
            SendDisplayStatus();
    } else if (key == kKeyG) {
        Click();
        Fw().setupState = 0;
        g_region.step = 0;
    }
}

std::uint8_t LanguageIndexOf(std::uint16_t language)
{
    for (std::uint8_t i = 0; i < g_region.languageCount; ++i)
        if (g_region.languages[i] == language)
            return i;
    return 0;
}

// The language 1-4 handling shared by both choices.
void SelectLanguage(std::uint16_t language)
{
    LangSelect(language);
    if (language >= 1 && language <= 4) {
        Put8(kEeLegacyLanguage, static_cast<std::uint8_t>(language - 1));
        g_region.guidanceTextsRedraw = true;
    } else {
        SendDisplayStatus();
        g_region.nodeListRedraw = true;
    }
    g_region.selectedLanguage = LanguageIndexOf(language);
}

void RequestRefresh()
{
    if (Fw().transferOpen)
        g_region.redrawAfterTransfer = true;
    else
        g_region.refreshRequested = true;
}

} // namespace

const char* LanguageName(std::uint16_t language)
{
    return language != 0 && language < sizeof kLanguageNames / sizeof kLanguageNames[0] ? kLanguageNames[language]
                                                                                         : nullptr;
}

RegionState& Region() { return g_region; }

void RegionReset() { g_region = RegionState{}; }

void LangRegionInit()
{
    const LangState& lang = Lang();
    g_region.languageCount = 0;
    g_region.regionCount = 0;
    const std::uint16_t available = lang.langCount == 0 ? 1 : lang.langCount;
    for (std::uint16_t i = 0; i < available && g_region.languageCount < g_region.languages.size(); ++i) {
        const std::uint16_t language = lang.langCount == 0 ? 1 : lang.langList[i];
        g_region.languages[g_region.languageCount++] = language;
        for (std::uint8_t r = 0; r < kRegionCount && g_region.regionCount < kRegionCount; ++r)
            if (kRegionTable[r].language == language)
                g_region.regions[g_region.regionCount++] = r;
    }
    const std::uint16_t stored = EeGet16(EE_REGION);
    bool found = false;
    for (std::uint8_t i = 0; i < g_region.regionCount; ++i)
        if (RegionAt(i).region == stored) {
            g_region.selectedRegion = i;
            found = true;
        }
    if (!found && g_region.regionCount != 0) {
        RegionApply(0);
        g_region.step = 0;
    }
    g_region.selectedLanguage = LanguageIndexOf(EeGet16(EE_LANGUAGE));
}

void LangListsBuild() { LangRegionInit(); }

void LangRegionPage()
{
    switch (g_region.step) {
    case 0: DrawMainPage(); break;
    case 1: MainKeys(); break;
    case 2: DrawList(true); break;
    case 3: ListKeys(true); break;
    case 4: DrawList(false); break;
    case 5: ListKeys(false); break;
    default: g_region.step = 0; break;
    }
}

void RegionApply(std::uint8_t index)
{
    if (index >= g_region.regionCount)
        return;
    g_region.selectedRegion = index;
    const RegionRecord& region = RegionAt(index);
    EePut16(EE_REGION, region.region);
    EePut16(EE_LANGUAGE, region.language);
    SelectLanguage(region.language);
    for (const Option& option : kOptions)
        Put8(option.offset, (region.flags & option.flag) != 0 ? 1 : 0);
    RequestRefresh();
    g_region.step = 0;
}

void LanguageApply(std::uint8_t index)
{
    if (index >= g_region.languageCount)
        return;
    const std::uint16_t language = g_region.languages[index];
    EePut16(EE_LANGUAGE, language);
    SelectLanguage(language);
    g_region.step = 0;
}

void LangSelectNumber(std::uint16_t number)
{
    if (!MessageHandling()) {
        EePut16(EE_LANGUAGE, number);
        return;
    }
    LanguageApply(LanguageIndexOf(number));
    if (number > 4)
        g_region.settingsPending = false;
}
