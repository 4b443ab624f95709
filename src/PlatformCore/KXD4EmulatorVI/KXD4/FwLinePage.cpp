#include "KXD4/FwLinePage.hpp"

#include <cmath>
#include <cstring>

#include "KXD4/Eeprom.hpp"
#include "KXD4/FwCmdBuf.hpp"
#include "KXD4/FwDiag.hpp"
#include "KXD4/FwFrame.hpp"
#include "KXD4/FwGuidance.hpp"
#include "KXD4/FwInfo.hpp"
#include "KXD4/FwLightbar.hpp"
#include "KXD4/FwMain.hpp"
#include "KXD4/FwNav.hpp"
#include "KXD4/FwNodes.hpp"
#include "KXD4/FwNumbers.hpp"
#include "KXD4/FwPathStore.hpp"
#include "KXD4/FwRings.hpp"
#include "KXD4/FwRunQueue.hpp"
#include "KXD4/IO_NRV.hpp"

namespace {

LinePageState g_line;

constexpr std::uint8_t kKeyA = 5;
constexpr std::uint8_t kKeyB = 6;
constexpr std::uint8_t kKeyE = 9;
constexpr std::uint8_t kKeyF = 10;
constexpr std::uint8_t kKeyG = 11;
// The page opens from the INFO list: it draws on the INFO mode's layer, the
// one shown, not on run page 1 behind it.
constexpr std::uint8_t kLinePageKind = 13;
constexpr std::uint8_t kKeyPoint = 12;
constexpr std::uint8_t kKeyNine = 23;
constexpr std::uint8_t kSound = 4;

std::uint8_t Mode() { return eeImage[kEeGuidanceMode]; }
bool CurveMode() { return Mode() >= 112 && (Mode() & 0xF0) != 0x90; }
bool CircleMode() { return (Mode() & 0xF0) == 0x90; }
bool PairMode() { return (Mode() & 0xF0) == 0x50; }
bool StraightMode() { return (Mode() & 0xF0) == 0x00 || (Mode() & 0xF0) == 0x30; }
std::uint8_t Key() { return Fw().keyIndex; }
void Sound() { SndPlay(kSound, 0); }

LineRecord ReadRecord(std::size_t offset)
{
    LineRecord r;
    std::memcpy(&r.latitude, eeImage.data() + offset, 8);
    std::memcpy(&r.longitude, eeImage.data() + offset + 8, 8);
    std::memcpy(&r.first, eeImage.data() + offset + 16, 4);
    std::memcpy(&r.second, eeImage.data() + offset + 20, 4);
    return r;
}

void Row(std::uint16_t text, std::int16_t y, bool inverse = false)
{
    gTxtRow = y;
    gTxtX = 1;
    gTxtInverse = inverse ? 1 : 0;
    ItemDraw(text, 0, 0);
    gTxtInverse = 0;
}

void Message(std::uint16_t text)
{
    g_line.message = text;
    RunList list;
    CmdBegin(kLinePageKind);
    CmdFillRect(0, 0, 200, 41, true);
    Row(text, 42);
    list.Post();
}

void ShowLinePage()
{
    RunList list;
    if (CurveMode()) {
        PageHeader(-1, 255, 349, kLinePageKind, 317);
        Row(350, 210);
        Row(69, 168);
        Row(70, 126);
        Row(378, 84);
        Row(72, 42);
        for (std::int16_t y : {210, 168, 126, 84, 42})
            CmdRowMarker(y);
        list.Post();
        LineDetails(g_line.lineSel);
        g_line.state = 2;
        return;
    }
    Lightbar().fullRedrawTop = true;
    Lightbar().fullRedrawPage = true;
    SndPlay(kSound, 0);
    PageHeader(-1, CircleMode() ? 239 : 255, 317, kLinePageKind, 317);
    if (PairMode()) {
        Row(348, 252);
        g_line.lineSel = 5;
    } else {
        Row(67, 252);
    }
    if (CircleMode()) {
        Row(465, 210);
        Row(466, 168);
    } else {
        Row(68, 210);
        Row(69, 168);
    }
    Row(70, 126);
    Row(72, 42);
    const bool set = LineIsSet() != 0;
    if (!set)
        Row(kLineNotSetText, 171);
    std::uint8_t number[8];
    NumToText(g_line.lineSel, number, 0);
    CmdTextAt(reinterpret_cast<const char*>(number), 160, 265, 14, 0);
    list.Post();
    if (set)
        LineDetails(g_line.lineSel);
    g_line.timer = static_cast<std::uint16_t>(NRV().frameCounter + 32);
    g_line.state = 2;
}

void ShowLine()
{
    if (LineIsSet() != 0) {
        LineDetails(g_line.lineSel);
    } else {
        for (int i = 0; i < 3; ++i)
            Message(kLineNotSetText);
    }
}

void OpenEntry()
{
    NumberState& n = Numbers();
    n.entryField = {0x80, 3, 0x14, '0', 0};
    n.entryFlags = kEntryRestart;
    n.entryCount = 0;
    n.entryMaxDigits = 3;
    n.entryMaxDecimals = 0;
    g_line.entryOpen = true;
    g_line.state = 6;
    RunList list;
    NumFieldDraw(n.entryField.data(), 1, 160, 265);
    list.Post();
}

void LineKeys()
{
    if (g_line.redo) {
        g_line.redo = false;
        g_line.state = 0;
        return;
    }
    const std::uint8_t k = Key();
    if (k == 0)
        return;
    if (k == kKeyF) {
        Sound();
        g_line.state = 1;
        return;
    }
    if (k == kKeyG) {
        Sound();
        g_line.leave = true;
        g_line.state = 0;
        return;
    }
    if (k == kKeyE && CurveMode()) {
        Sound();
        g_line.state = 4;
        return;
    }
    if (k != kKeyA)
        return;
    if (StraightMode()) {
        Sound();
        if (g_line.remoteSource) {
            OpenEntry();
            return;
        }
        g_line.lineSel = static_cast<std::uint8_t>(g_line.lineSel >= 5 ? 1 : g_line.lineSel + 1);
        ShowLine();
    } else if (CircleMode() && g_line.remoteSource) {
        Sound();
        OpenEntry();
    }
}

void ShowResetPage()
{
    RunList list;
    PageHeader(-1, 255, 210, kLinePageKind, 210);
    Row(211, 210);
    Row(212, 168);
    Row(213, 126, true);
    Row(306, 42);
    list.Post();
    g_line.state = 3;
}

void ResetKeys()
{
    const std::uint8_t k = Key();
    if (k == kKeyF) {
        for (std::size_t at = EE_DIAG_LIST; at < EE_DIAG_LIST + 16; at += 2) {
            const std::uint8_t b = eeImage[at];
            if ((b >= 0x28 && b <= 0x2E) || (b >= 0x3C && b <= 0x50) || b == 0x32) {
                eeImage[at] = 0;
                eeImage[at + 1] = 0;
                EeMarkDirty(at, 2);
            }
        }
        g_line.state = 1;
    } else if (k == kKeyG) {
        g_line.state = 0;
    }
}

std::uint8_t OptionValue()
{
    std::uint32_t v = 0;
    std::memcpy(&v, eeImage.data() + kEeShowSegNumber, 4);
    return v != 0 ? 1 : 0;
}

void ShowOptionPage()
{
    RunList list;
    PageHeader(-1, 255, 379, kLinePageKind, 379);
    ChoiceField(168, OptionValue(), 0, 380);
    list.Post();
    g_line.state = 5;
}

void OptionKeys()
{
    const std::uint8_t k = Key();
    if (k == kKeyA) {
        std::uint8_t selection = OptionValue();
        if (ChoiceNext(selection, 380) == 0)
            selection = selection != 0 ? 0 : 1;
        const std::uint32_t v = selection;
        std::memcpy(eeImage.data() + kEeShowSegNumber, &v, 4);
        EeMarkDirty(kEeShowSegNumber, 4);
        {
            RunList list;
            ChoiceField(168, selection, 2, 380);
            list.Post();
        }
        Lightbar().fullRedrawTop = true;
        Lightbar().fullRedrawPage = true;
    } else if (k == kKeyG) {
        g_line.state = 0;
    }
}

std::uint32_t EnteredNumber()
{
    const std::uint8_t* field = Numbers().entryField.data();
    std::uint32_t v = 0;
    for (std::size_t i = 3; i < Numbers().entryField.size() && field[i] != 0; ++i)
        if (field[i] >= '0' && field[i] <= '9')
            v = v * 10 + (field[i] - '0');
    return v;
}

void EntryKeys()
{
    const std::uint8_t k = Key();
    if (k == 0 || (k >= kKeyB && k <= kKeyE))
        return;
    if (k >= kKeyPoint && k <= kKeyNine) {
        NumEntryKey(nullptr);
        RunList list;
        NumFieldDraw(Numbers().entryField.data(), 1, 160, 265);
        list.Post();
        return;
    }
    const std::uint32_t number = EnteredNumber();
    if (number < 1 || number > 250) {
        Message(kLineRangeText);
        return;
    }
    g_line.entryOpen = false;
    g_line.lineSel = static_cast<std::uint8_t>(number);
    if (k == kKeyG) {
        g_line.leave = true;
        g_line.state = 0;
        return;
    }
    g_line.state = 2;
    {
        RunList list;
        NumFieldDraw(Numbers().entryField.data(), 0, 160, 265);
        list.Post();
    }
    g_line.editPending = true;
    if (!CircleMode() && number <= 5) {
        ShowLine();
        return;
    }
    const std::uint8_t msg[] = {4, 0x4F, 15, static_cast<std::uint8_t>(number), static_cast<std::uint8_t>(CircleMode() ? 1 : 0)};
    CanQueueMessage(4, 0xEF, FwOwnAddress(), 252, msg);
}

LineRecord SelectedRecord()
{
    if (CircleMode())
        return ReadRecord(kEeCircleCentre);
    if (g_line.remoteSource && g_line.lineSel > 5)
        return g_line.remoteLine;
    return LineSlot(g_line.lineSel);
}

}  // namespace

LinePageState& LinePage() { return g_line; }
void LinePageReset() { g_line = LinePageState{}; }

void LinePageOpen()
{
    const std::uint8_t track = Guidance().trackSlot;
    g_line.state = 0;
    g_line.lineSel = track >= 1 && track <= 5 ? track : 1;
    g_line.editPending = false;
    g_line.entryOpen = false;
    g_line.leave = false;
}

void LinePageInInfo()
{
    LinePageHandler();
    if (g_line.leave)
        Nodes().infoState = 0;
}

void LinePageOfferInInfo() { InfoSetMapPage(LinePageInInfo, LinePageOpen); }

LineRecord LineSlot(std::uint8_t line)
{
    if (line < 1 || line > 6)
        return {};
    return ReadRecord(kEeLineSlots + kEeLineSlotBytes * line);
}

void LineSlotStore(std::uint8_t line, const LineRecord& r)
{
    if (line < 1 || line > 6)
        return;
    const std::size_t offset = kEeLineSlots + kEeLineSlotBytes * line;
    std::memcpy(eeImage.data() + offset, &r.latitude, 8);
    std::memcpy(eeImage.data() + offset + 8, &r.longitude, 8);
    std::memcpy(eeImage.data() + offset + 16, &r.first, 4);
    std::memcpy(eeImage.data() + offset + 20, &r.second, 4);
    EeMarkDirty(offset, kEeLineSlotBytes);
}

std::uint32_t LineHeading(float first, float second)
{
    double hundredths = std::atan2(double(second), double(first)) * 5729.577951308;
    if (hundredths >= 36000.0)
        hundredths = 0.0;
    if (hundredths < 0.0)
        hundredths += 36000.0;
    const auto v = static_cast<std::uint32_t>(std::lround(hundredths * 100.0));
    return v >= 3600000u ? 0u : v;
}

void LinePageHandler()
{
    FwProgress(18);
    g_line.leave = false;
    if (g_line.state > 6)
        g_line.state = 0;
    switch (g_line.state) {
    case 0: ShowLinePage(); break;
    case 1: ShowResetPage(); break;
    case 2: LineKeys(); break;
    case 3: ResetKeys(); break;
    case 4: ShowOptionPage(); break;
    case 5: OptionKeys(); break;
    case 6: EntryKeys(); break;
    default: break;
    }
}

void LineDetails(std::uint8_t line)
{
    (void)line;
    const LineRecord r = SelectedRecord();
    RunList list;
    CmdBegin(kLinePageKind);
    CmdFillRect(0, 129, 200, 100, true);
    if (!CircleMode()) {
        std::uint8_t text[16] = {};
        if (CurveMode()) {
            NumToText(Path().count, text, 0);
        } else {
            const std::uint8_t n = NumToText(LineHeading(r.first, r.second), text, kNumFourDecimals);
            if (n >= 1 && n < sizeof text - 1) {
                text[n - 1] = 23;
                text[n] = 0;
            }
        }
        std::memcpy(g_line.headingText.data(), text, g_line.headingText.size());
        CmdTextAt(reinterpret_cast<const char*>(text), -198, 213, 14, 0);
        const double lat = CurveMode() ? PathRefLat() : r.latitude;
        const double lon = CurveMode() ? PathRefLon() : r.longitude;
        FormatDegrees(lat);
        CmdTextAt(Nav().valueText + 1, -198, 171, 14, 0);
        FormatDegrees(lon);
        CmdTextAt(Nav().valueText + 1, -198, 129, 14, 0);
    } else {
        FormatDegrees(r.latitude);
        CmdTextAt(Nav().valueText + 1, -198, 171, 14, 0);
        FormatDegrees(r.longitude);
        CmdTextAt(Nav().valueText + 1, -198, 129, 14, 0);
    }
    list.Post();
}

int LineIsSet()
{
    if (CircleMode()) {
        const LineRecord c = ReadRecord(kEeCircleCentre);
        return c.latitude != 0.0 || c.longitude != 0.0 ? 1 : 0;
    }
    LineRecord r;
    if (PairMode())
        r = LineSlot(static_cast<std::uint8_t>(g_line.lineSel + 1));
    else if (g_line.remoteSource && g_line.lineSel > 5)
        r = g_line.remoteLine;
    else
        r = LineSlot(g_line.lineSel);
    return r.first != 0.0F || r.second != 0.0F ? 1 : 0;
}
