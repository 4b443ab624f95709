#include "KXD4/FwOffsetPages.hpp"

#include <cstring>

#include "KXD4/Eeprom.hpp"
#include "KXD4/FwCmdBuf.hpp"
#include "KXD4/FwFrame.hpp"
#include "KXD4/FwLang.hpp"
#include "KXD4/FwMain.hpp"
#include "KXD4/FwNumbers.hpp"
#include "KXD4/FwRunQueue.hpp"
#include "KXD4/FwSetupEntry.hpp"
#include "KXD4/FwSetupScreens.hpp"
#include "KXD4/FwSteps.hpp"
#include "KXD4/FwTrack.hpp"
#include "KXD4/IO_NRV.hpp"

namespace {

constexpr std::uint8_t kSetupLayer = 12;
constexpr std::uint8_t kStatePage = 2;
constexpr std::uint8_t kStatePage2Keys = 3;
constexpr std::uint8_t kStateOffsets = 14;
constexpr std::uint8_t kStateOffset1 = 16;
constexpr std::uint8_t kStateOffset2 = 19;
constexpr std::uint8_t kStateTransferKeys = 21;

constexpr EntryField kWidthField{111, 221, 83, 20};
constexpr EntryField kRow65Field{154, 189, 40, 20};
constexpr EntryField kCurveValueField{154, 147, 40, 20};
constexpr EntryField kOffset1Field{105, 263, 85, 20};
constexpr EntryField kOffset2Field{130, 179, 60, 20};
constexpr EntryField kDataSetField{149, 263, 42, 20};

std::uint32_t Width()
{
    return EeGet32(EE_IMPLEMENT_WIDTH);
}

void NumberRedraw(std::uint32_t value, std::uint16_t x, std::uint16_t y)
{
    std::uint8_t record[20] = {0x80, 0, 0x14};
    const std::uint8_t count = NumToText(value, record + 3, 0);
    record[1] = static_cast<std::uint8_t>(count + 1);
    NumFieldDraw(record, 1, x, y);
}

// The stored offset (hundredths of an inch) of a typed value in tenths.
std::uint32_t OffsetStored(std::uint32_t typed)
{
    return EeMetric() ? static_cast<std::uint32_t>((typed * 1000ull + 127) / 254) : typed * 10;
}

// Ends an offset entry: stored, its side cleared with it.
void OffsetStore(std::size_t offset, std::size_t sideOffset, std::uint8_t which, std::uint32_t typed)
{
    EePut32(offset, OffsetStored(typed));
    if (EeGet32(offset) == 0 && eeImage[sideOffset] != 0) {
        eeImage[sideOffset] = 0;
        EeMarkDirty(sideOffset, 1);
        if (Fw().mode == 2)
            SideField(0, which);
    }
}

}  // namespace

void WidthEntry()
{
    if (EntryTyping(kWidthField, 153, 223, {kKeyF}))
        return;
    const bool metric = EeMetric();
    const std::uint32_t typed = TextToNum(EntryText(), metric ? 4 : 3);
    const bool inRange = metric ? typed >= 6096 && typed <= 900000 : typed >= 2000 && typed <= 300000;
    if (!inRange) {
        const bool comma = SetupDecimalComma();
        EntryError(metric ? (comma ? kTextWidthMetricComma : kTextWidthMetric)
                          : (comma ? kTextWidthImperialComma : kTextWidthImperial));
        return;
    }
    EntryAccepted(kWidthField);
    const auto width = static_cast<std::uint32_t>(metric ? (typed * 1270ull + 127) / 254 : (typed * 1524ull + 50) / 100);
    if (width != Width())
        GuidanceStateReset();
    EePut32(EE_IMPLEMENT_WIDTH, width);
    Fw().implementWidthInches = width / 1270;
    if (Fw().implementWidthInches / 2 < EeGet32(kEeOffset1) / 100) {
        EePut32(kEeOffset1, 0);
        EntryError(kTextOffset1Cleared);
        SetupEntry().errorText = kTextOffset1Cleared;
        Numbers().entryFlags &= static_cast<std::uint8_t>(~kEntryRestart);
    }
    Guidance().steerHoldOff = 5;
    GuidanceWidthRefresh();
    if (!EntryFinish(kStatePage, kKeyB)) {
        RunList list;
        CmdBegin(kSetupLayer);
        CmdFrame(110, 213, 90, 42, 1, 0);
        list.Post();
        SetupValueDraw436(1);
    }
}

void Row65Entry()
{
    if (EntryTyping(kRow65Field, 171, 189, {}))
        return;
    const bool metric = EeMetric();
    const std::uint32_t typed = TextToNum(EntryText(), 1);
    if (typed > (metric ? 250u : 100u)) {
        EntryError(metric ? kTextRow65Metric : kTextRow65Imperial);
        return;
    }
    EntryAccepted(kRow65Field);
    const auto stored = static_cast<std::uint16_t>(metric ? typed : (typed * 127 + 25) / 50);
    eeImage[kEeRow65Value] = static_cast<std::uint8_t>(stored);
    eeImage[kEeRow65Value + 1] = static_cast<std::uint8_t>(stored >> 8);
    EeMarkDirty(kEeRow65Value, 2);
    OutputPercent(SteerState());
    if (!EntryFinish(kStatePage2Keys, kKeyC, 0))
        SetupValueDraw322(1);
}

void CurveValueEntry()
{
    if (EntryTyping(kCurveValueField, 171, 147, {kKeyF}))
        return;
    const std::uint32_t typed = TextToNum(EntryText(), 1);
    // The setting is one byte: a larger value would be stored cut short.
    if (typed > 255) {
        EntryError(kNoText, "0 - 255");
        return;
    }
    EntryAccepted(kCurveValueField);
    eeImage[kEeCurveValue] = static_cast<std::uint8_t>(typed);
    EeMarkDirty(kEeCurveValue, 1);
    if (!EntryFinish(kStatePage, kKeyD))
        SetupValueDraw498(1);
}

std::uint32_t Offset1Limit()
{
    const std::uint32_t width = Width();
    if (EeMetric()) {
        const auto w100 = static_cast<std::uint32_t>((width + 6.3) / 12.7);
        return static_cast<std::uint32_t>((500 + 254ull * w100) / 2000);
    }
    return 5 * (width / 1270);
}

void Offset1Entry()
{
    if (EntryTyping(kOffset1Field, 145, 265, {kKeyE, kKeyF}))
        return;
    const std::uint32_t typed = TextToNum(EntryText(), 10);
    if (typed > Offset1Limit()) {
        EntryError(kTextOffset1Range);
        return;
    }
    EntryAccepted(kOffset1Field);
    OffsetStore(kEeOffset1, kEeOffset1Side, 1, typed);
    if (!EntryFinish(kStateOffsets, kKeyA))
        OffsetValue(true, 1);
}

void Offset2Entry()
{
    if (EntryTyping(kOffset2Field, 160, 181, {kKeyE, kKeyF}))
        return;
    const bool metric = EeMetric();
    const std::uint32_t typed = TextToNum(EntryText(), 10);
    if (typed > (metric ? 2540u : 1000u)) {
        static const char* const kRanges[2][2] = {{"0.0 - 100.0", "0,0 - 100,0"}, {"0.0 - 254.0", "0,0 - 254,0"}};
        EntryError(kTextOffset2Range, kRanges[metric ? 1 : 0][SetupDecimalComma() ? 1 : 0]);
        return;
    }
    EntryAccepted(kOffset2Field);
    OffsetStore(kEeOffset2, kEeOffset2Side, 2, typed);
    if (!EntryFinish(kStateOffsets, kKeyC))
        OffsetValue(true, 2);
}

void DataSetEntry()
{
    if (EntryTyping(kDataSetField, 172, 265, {kKeyD, kKeyE, kKeyF}))
        return;
    const std::uint32_t typed = TextToNum(EntryText(), 1);
    if (typed < 1 || typed > 250) {
        EntryError(kTextDataSetRange);
        return;
    }
    EntryAccepted(kDataSetField);
    if (eeImage[kEeDataSet] != typed) {
        eeImage[kEeDataSet] = static_cast<std::uint8_t>(typed);
        EeMarkDirty(kEeDataSet, 1);
    }
    FwState& fw = Fw();
    if (fw.keyIndex == kKeyG) {
        SetupScreens().screen = 0;
        return;
    }
    SetupScreens().screen = kStateTransferKeys;
    if (fw.keyIndex != kKeyA)
        fw.setupKeySaved = fw.keyIndex;
    NumberRedraw(typed, 172, 265);
}

void SideField(std::uint8_t side, std::uint8_t which)
{
    const bool first = which == 1;
    const std::uint32_t offset = EeGet32(first ? kEeOffset1 : kEeOffset2);
    RunList list;
    CmdBegin(kSetupLayer);
    CmdFillRect(0, first ? 212 : 128, 175, 40, true);
    CmdFillRect(70, first ? 233 : 130, 15, 15, false);
    const char* text = LangTextAt(first ? 395 : 479, 0);
    if (text == nullptr)
        text = "";
    const auto w = static_cast<std::int16_t>(TxtWidth(text, 0, 12));
    const std::int16_t x = offset == 0 || side == 0 ? static_cast<std::int16_t>(75 - (w + 1) / 2)
                           : side == 1              ? std::int16_t{75}
                                                    : static_cast<std::int16_t>(74 - w);
    const std::int16_t y = first ? 214 : 149;
    CmdFillRect(x, y, w + 4, 15, true);
    CmdFrame(x, y, w + 4, 17, 1, 0);
    CmdTextAt(text, x + 2, y + 1, 12, 0);
    CmdRowMarker(first ? 210 : 126);
    list.Post();
}

void OffsetValue(bool highlight, std::uint8_t which)
{
    const std::uint32_t value = EeGet32(which == 1 ? kEeOffset1 : kEeOffset2);
    const std::uint32_t shown = EeMetric() ? (value * 254 + 500) / 1000 : value / 10;
    std::uint8_t record[20] = {0x80, 0, 0x14};
    const std::uint8_t count = NumToText(shown, record + 3, kNumOneDecimal);
    record[1] = static_cast<std::uint8_t>(count + 1);
    if (which == 1)
        NumFieldDraw(record, highlight ? 1 : 0, 145, 265);
    else
        NumFieldDraw(record, highlight ? 1 : 0, 160, 181);
}

void OffsetsPageBuild()
{
    SndPlay(4, 0);
    const bool metric = EeMetric();
    {
        RunList list;
        PageHeader(0, 213, 445, kSetupLayer, 12);
        gTxtRow = 252;
        gTxtX = 1;
        ItemDrawRow(metric ? 394 : 393);
        gTxtRow = 168;
        ItemDrawRow(metric ? 478 : 477);
        CmdFrame(100, 255, 100, 39, 1, 0);
        CmdFrame(125, 171, 75, 39, 1, 0);
        list.Post();
    }
    SideField(eeImage[kEeOffset1Side], 1);
    SideField(eeImage[kEeOffset2Side], 2);
    OffsetValue(true, 1);
    OffsetValue(true, 2);
    SetupFramePost();
    SetupScreens().screen = kStateOffsets;
}

void OffsetsPageKey()
{
    const std::uint8_t key = Fw().keyIndex;
    switch (key) {
    case kKeyA:
        EntryStart(kOffset1Field, 4, 1, kStateOffset1);
        break;
    case kKeyC:
        EntryStart(kOffset2Field, 4, 1, kStateOffset2);
        break;
    case kKeyB:
    case kKeyD: {
        const bool first = key == kKeyB;
        if (EeGet32(first ? kEeOffset1 : kEeOffset2) == 0)
            break;
        const std::size_t sideOffset = first ? kEeOffset1Side : kEeOffset2Side;
        eeImage[sideOffset] = eeImage[sideOffset] == 1 ? 2 : 1;
        EeMarkDirty(sideOffset, 1);
        SideField(eeImage[sideOffset], first ? 1 : 2);
        break;
    }
    case kKeyG:
        SetupScreens().screen = 1;
        break;
    default:
        break;
    }
}
