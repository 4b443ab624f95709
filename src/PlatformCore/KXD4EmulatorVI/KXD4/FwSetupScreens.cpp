#include "KXD4/FwSetupScreens.hpp"

#include "KXD4/Eeprom.hpp"
#include "KXD4/FwCmdBuf.hpp"
#include "KXD4/FwFrame.hpp"
#include "KXD4/FwGuidance.hpp"
#include "KXD4/FwGuidancePage.hpp"
#include "KXD4/FwMain.hpp"
#include "KXD4/FwModes.hpp"
#include "KXD4/FwNumbers.hpp"
#include "KXD4/FwOffsetPages.hpp"
#include "KXD4/FwRings.hpp"
#include "KXD4/FwTrack.hpp"
#include "KXD4/FwTransferPages.hpp"
#include "KXD4/IO_NRV.hpp"

#include <cmath>
#include <cstdio>

namespace {

constexpr std::uint16_t kTxtChoice476 = 63;
constexpr std::uint16_t kTxtChoice472Metric = 338;
constexpr std::uint16_t kTxtChoice472Imperial = 64;
constexpr std::uint16_t kTxtLiveMode = 332;
constexpr std::uint16_t kTxtChoice496 = 459;
constexpr std::uint16_t kTxtConfirmTitle = 343;
constexpr std::uint16_t kTxtConfirmDone = 357;
constexpr std::uint16_t kTxtConfirmWait = 358;
constexpr std::uint16_t kTxtConfirmKey = 345;
constexpr std::uint16_t kTxtConfirmYes = 359;
constexpr std::uint16_t kTxtConfirmBottom = 306;
constexpr std::uint16_t kTxtChoice548 = 528;

constexpr std::uint8_t kSetupKind = 12;
constexpr std::uint8_t kClick = 4;
constexpr std::size_t kEeChoice472 = 472;
constexpr std::size_t kEeChoice476 = 476;
constexpr std::size_t kEeChoice496 = 496;
constexpr std::size_t kEeChoice548 = 548;
constexpr std::size_t kEeValue322 = 322;
constexpr std::size_t kEeValue436 = 436;
constexpr std::size_t kEeValue498 = 498;
constexpr std::size_t kEeGuidanceMode = 468;
constexpr std::size_t kEeSetupFlags = 497;

SetupScreenState g_screens;

void Click() { SndPlay(kClick, 0); }
std::uint8_t Key() { return Fw().keyIndex; }

void Post()
{
    CmdEnd();
    CmdPostLocal(gCmdBuf);
}

void Field(std::int16_t y, std::uint8_t selection, std::uint16_t text)
{
    CmdReset();
    CmdBegin(kSetupKind);
    ChoiceField(y, selection, 2, text);
    Post();
}

// Clear when clear: bit 0 set; else only bit 1 kept.
void ToggleChoice(std::size_t at, std::int16_t y, std::uint16_t text)
{
    const std::uint32_t v = EeGet32(at);
    const std::uint32_t next = (v & 1) == 0 ? v | 1 : v & 2;
    EePut32(at, next);
    Field(y, static_cast<std::uint8_t>(next & 1), text);
}

void EntryOpen(std::int16_t x, std::int16_t y, std::uint8_t digits)
{
    CmdReset();
    CmdBegin(kSetupKind);
    CmdFillRect(x, y, 35, 16, true);
    Post();
    NumberState& numbers = Numbers();
    numbers.entryMaxDigits = digits;
    numbers.entryMaxDecimals = 0;
    numbers.entryFlags = kEntryRestart;
    NumEntryKey(nullptr);
}

void Screen3()
{
    const std::uint8_t key = Key();
    switch (key) {
    case kKeyP: Click(); g_screens.screen = 28; return;
    case kKeyA:
        Click();
        ToggleChoice(kEeChoice476, 252, kTxtChoice476);
        return;
    case kKeyA + 1: {
        Click();
        const std::uint16_t text = EeMetric() ? kTxtChoice472Metric : kTxtChoice472Imperial;
        std::uint8_t selection = eeImage[kEeChoice472];
        ChoiceNext(selection, text);
        EePut32(kEeChoice472, selection);
        Field(210, selection, text);
        return;
    }
    case kKeyA + 2:
        Click();
        EntryOpen(154, 189, 3);
        g_screens.screen = 6;
        return;
    case kKeyA + 3:
        Click();
        g_screens.liveMode = static_cast<std::uint8_t>((g_screens.liveMode & ~3u) | ((g_screens.liveMode + 1) & 3));
        Field(126, g_screens.liveMode & 3, kTxtLiveMode);
        if ((g_screens.liveMode & 0x10) != 0)
            g_screens.fixUp = true;
        return;
    case kKeyA + 4: Click(); g_screens.screen = 13; return;
    case kKeyF: {
        Click();
        std::uint8_t selection = eeImage[kEeChoice496];
        ChoiceNext(selection, kTxtChoice496);
        eeImage[kEeChoice496] = selection;
        EeMarkDirty(kEeChoice496, 1);
        Field(42, selection, kTxtChoice496);
        return;
    }
    case kKeyG: Click(); Fw().setupState = 0; return;
    default: return;
    }
}

void Screen8()
{
    if (Key() == kKeyF) {
        const std::uint8_t s = SteerState();
        SndPlay((s & 0x0A) == 0x0A && (s & 1) == 0 ? 10 : kClick, 0);
        eeImage[kEeSetupFlags] = static_cast<std::uint8_t>(eeImage[kEeSetupFlags] | 0x10);
        EeMarkDirty(kEeSetupFlags, 1);
        g_screens.screen = 9;
    } else if (Key() == kKeyG) {
        Click();
        g_screens.screen = 0;
    }
}

} // namespace

void SetupBottomRow()
{
    static constexpr std::uint8_t kSwitch[] = {kOwnSource, 2, 0x10, 0, kOwnSource, 3, 0x10, kSetupKind, 255};
    CmdRaw(kSwitch, sizeof kSwitch);
    CmdTextAt(" SETUP ", 0, 23, 14, 1);
    CmdFillRect(0, 21, 55, 2, false);
    CmdSymbol(178, 1, 0, 10, 0);
}

namespace {

void Screen9()
{
    PageHeader(0, 0x41, kTxtConfirmTitle, kSetupKind, kSetupKind);
    gTxtRow = 210;
    gTxtX = 1;
    ItemDrawRow(kTxtConfirmDone);
    SetupBottomRow();
    Post();
    if ((SteerState() & 0x04) != 0)
        Guidance().steerHoldOff = 5;
    g_screens.screen = 10;
}

void Screen10()
{
    if (Key() != kKeyG)
        return;
    Click();
    eeImage[kEeSetupFlags] = static_cast<std::uint8_t>(eeImage[kEeSetupFlags] & 0x10);
    EeMarkDirty(kEeSetupFlags, 1);
    g_screens.screen = 0;
}

void Screen11()
{
    PageHeader(0, 0x61, kTxtConfirmTitle, kSetupKind, kSetupKind);
    gTxtRow = 210;
    gTxtX = 1;
    ItemDrawRow(kTxtConfirmWait);
    gTxtRow = 42;
    ItemDrawRow(kTxtConfirmKey);
    CmdFillRect(120, 44, 80, 37, false);
    gTxtRow = 42;
    gTxtInverse = 1;
    ItemDraw(kTxtConfirmYes, 1, -180);
    gTxtInverse = 0;
    gTxtRow = 0;
    ItemDraw(kTxtConfirmBottom, 0, 10089);
    Post();
    g_screens.screen = 12;
}

void Screen29()
{
    switch (Key()) {
    case kKeyP: Click(); g_screens.screen = 0; return;
    case kKeyA: Click(); ToggleChoice(kEeChoice548, 252, kTxtChoice548); return;
    case kKeyG: Click(); Fw().setupState = 0; return;
    default: return;
    }
}

void Nothing() {}

using Handler = void (*)();
constexpr Handler kScreens[30] = {
    GuidancePageBuild, GuidancePage2Build, GuidancePageKey,     Screen3,            WidthEntry,
    HeadingKey,        Row65Entry,         InfoPageBuild,       Screen8,            Screen9,
    Screen10,          Screen11,           Nothing,             OffsetsPageBuild,   OffsetsPageKey,
    CurveValueEntry,   Offset1Entry,       TrackNumberKey,      CentreKey,          Offset2Entry,
    TransferPageBuild, TransferPageKey,    DataSetEntry,        TransferResultBuild, TransferResultKey,
    TransferConfirmBuild, TransferConfirmKey, TransferBusyShow, GuidancePage3Build, Screen29,
};

void ValueText(std::uint32_t value, std::uint8_t format, std::uint16_t x, std::uint16_t y, std::uint8_t highlight)
{
    std::uint8_t record[20] = {0x80, 0, 0x14};
    const std::uint8_t n = NumToText(value, record + 3, format);
    record[1] = static_cast<std::uint8_t>(n);
    Rings().valueAttribute = highlight;
    Rings().valueX = x;
    Rings().valueY = y;
    CmdPostValueText(record, 1, kSetupKind);
}

} // namespace

SetupScreenState& SetupScreens() { return g_screens; }

void SetupScreensReset() { g_screens = SetupScreenState{}; }

void SetupScreenStep()
{
    if (g_screens.screen > 29)
        g_screens.screen = 0;
    kScreens[g_screens.screen]();
}

void GuidanceModeKeys(std::uint8_t key)
{
    if (key == kKeyA + 2) {
        if (g_screens.fixUp) {
            eeImage[kEeGuidanceMode] = g_screens.liveMode;
            EeMarkDirty(kEeGuidanceMode, 1);
        }
        SndPlay(5, 0);
        g_screens.screen = 7;
    } else if (key == kKeyA + 3) {
        Click();
        EntryOpen(154, 147, 1);
        g_screens.screen = 15;
    } else if (key == kKeyA + 4) {
        Click();
        g_screens.screen = 20;
    }
}

void SetupValueDraw322(std::uint8_t highlight)
{
    const std::uint32_t v = EeGet16(kEeValue322);
    ValueText(EeMetric() ? v : (v * 100 + 127) / 254, 0, 171, 189, highlight);
}

void SetupValueDraw498(std::uint8_t highlight) { ValueText(eeImage[kEeValue498], 0, 171, 147, highlight); }

void SetupValueDraw436(std::uint8_t highlight)
{
    const std::uint64_t v = EeGet32(kEeValue436);
    if (EeMetric())
        ValueText(static_cast<std::uint32_t>((v * 254 + 635) / 1270), kNumFourDecimals, 153, 223, highlight);
    else
        ValueText(static_cast<std::uint32_t>((v * 100 + 762) / 1524), kNumThreeDecimals, 153, 223, highlight);
}

void SetupValueDrawFloat(double value, std::uint8_t highlight)
{
    const double scaled = std::floor(std::fabs(value) * 10000.0);
    ValueText(value == 0.0 ? 0 : static_cast<std::uint32_t>(scaled), kNumFourDecimals, 135, 55, highlight);
}
