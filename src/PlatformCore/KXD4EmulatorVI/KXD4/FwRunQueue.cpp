#include "KXD4/FwRunQueue.hpp"

#include <algorithm>
#include <cstring>

#include "KXD4/Eeprom.hpp"
#include "KXD4/FwAreas.hpp"
#include "KXD4/FwCmdBuf.hpp"
#include "KXD4/FwDiag.hpp"
#include "KXD4/FwFrame.hpp"
#include "KXD4/FwGps.hpp"
#include "KXD4/FwLang.hpp"
#include "KXD4/FwLinePage.hpp"
#include "KXD4/FwNodes.hpp"
#include "KXD4/FwRelay.hpp"
#include "KXD4/FwRings.hpp"
#include "KXD4/IO_NRV.hpp"

namespace {

// The run page's option (a 32-bit choice) to show the current segment
// number in curve mode.
bool SegmentNumberShown() { return EeGet32(kEeShowSegNumber) != 0; }

RunQueueState g_run;

constexpr std::size_t kEeShiftOption = 496;
constexpr std::size_t kEeGuidanceStarted = 504;
constexpr std::size_t kEeSubModeSymbols = 548;
constexpr std::uint8_t kCompactLayout = 60;
constexpr std::uint8_t kGuidancePage = 8;
constexpr std::uint8_t kRunPage = 1;
constexpr std::uint8_t kOwnTopRows = 145;
constexpr std::uint8_t kFixWarning = 27;

// Lists wait in the local queue by pointer until played, one record a pass.
constexpr std::size_t kListBuffers = 16;
std::array<std::array<std::uint8_t, kCmdBufBytes>, kListBuffers> g_lists{};

bool Waiting(const std::uint8_t* buffer)
{
    const RingState& r = Rings();
    for (std::size_t i = r.localRead; i != r.localWrite; i = (i + 1) % r.local.size())
        if (r.local[i] >= buffer && r.local[i] < buffer + kCmdBufBytes)
            return true;
    return false;
}

std::uint8_t* FreeList()
{
    for (auto& list : g_lists)
        if (!Waiting(list.data()))
            return list.data();
    return nullptr;
}

std::uint8_t Mode() { return eeImage[kEeGuidanceMode]; }
bool CurveMode() { return (Mode() & 0xF0) == 0x70; }
bool PivotMode() { return (Mode() & 0xF0) == 0x50; }
bool StraightMode() { return (Mode() & 0xF0) == 0x30; }
bool Compact() { return g_run.receiver.layout >= kCompactLayout; }
bool FixHeld(char fix) { return fix >= '2'; }

// Item 0 of a text at a row: x >= 0 left edge, < 0 right edge at -x,
// 10000 + x centred on x; alignment 0 bottom, 1 middle, 2 top.
void Text(std::uint16_t text, std::int16_t row, std::int16_t x, std::uint8_t alignment = 0, std::uint8_t inverse = 0)
{
    gTxtRow = row;
    gTxtInverse = inverse;
    ItemDraw(text, alignment, x);
    gTxtInverse = 0;
}

void SteeringBlock(std::int16_t r)
{
    const std::uint8_t s = g_run.in.steerStatus;
    if ((s & 0x04) == 0)
        return;
    const bool b1 = (s & 0x01) != 0;
    const bool b2 = (s & 0x02) != 0;
    const bool b8 = (s & 0x08) != 0;
    const bool possible = g_run.in.steeringPossible;
    CmdFillRect(140, static_cast<std::int16_t>(r + 3), 60, 40, true);
    std::uint16_t second = 321;
    if (b1 && b8 && !b2 && possible) {
        CmdRowMarker(r);
        second = 320;
    } else if (b2 && b8 && !b1 && possible) {
        CmdRowMarker(r);
        Text(319, r, -177, 2);
        Text(320, static_cast<std::int16_t>(r - 1), -174);
        CmdTextAt("A", 64, static_cast<std::int16_t>(r + 20), 16, 0);
        return;
    } else if (!b1 && !b2 && b8 && possible) {
        CmdRowMarker(r);
    }
    Text(319, r, -177, 2);
    Text(second, static_cast<std::int16_t>(r - 1), -174);
}

void ElementSteerPage2()
{
    CmdBegin(kRunPage);
    CmdFillRect(53, 184, 34, 39, false);
    CmdRowMarker(252);
    Text(256, 252, -176);
    CmdRowMarker(210);
    Text(257, 210, -176);
    SteeringBlock(168);
    Text(EeMetric() ? 260 : 259, 184, 95);
    if (!CurveMode())
        Text(258, 184, 1);
    else if (SegmentNumberShown())
        Text(382, 184, 1, 2);
}

void ElementSteerPage3()
{
    CmdBegin(kRunPage);
    CmdFillRect(62, 213, 16, 38, false);
    CmdRowMarker(252);
    Text(256, 252, -176);
    if ((g_run.in.steerStatus & 0x04) != 0) {
        SteeringBlock(210);
    } else {
        CmdRowMarker(210);
        Text(257, 210, -176);
    }
    if (!CurveMode())
        Text(261, 220, 1);
    else if (SegmentNumberShown())
        Text(383, 220, 1);
    Text(262, 220, 91);
}

void ElementSteerPage4()
{
    CmdBegin(kRunPage);
    CmdFillRect(62, 255, 16, 19, false);
    const std::uint8_t s = g_run.in.steerStatus;
    if ((s & 0x0F) == 0x0E && g_run.in.steeringPossible)
        CmdTextAt("A", 63, 254, 16, 0);
    CmdRowMarker(252);
    Text(256, 252, -176);
}

void BottomRowLines()
{
    CmdLine(0, 41, 199, 41, 1, false);
    CmdLine(99, 0, 99, 41, 1, false);
}

void ElementGuidancePage()
{
    const std::uint8_t sub = Mode() & 0x03;
    PageHeader(sub == 3 ? 3 : 99, CurveMode() ? 227 : 225, 263, kGuidancePage, kGuidancePage);
    if (StraightMode()) {
        // The shift readout redraws this line at (1, 86) with its value four
        // pixels past the label; mid-row on 73 is that base line, so both
        // drawings land on the same pixels instead of one over the other.
        Text(450, 73, 1, 1);
        const char* label = LangText(450);
        const std::int16_t after = static_cast<std::int16_t>((label != nullptr ? TxtWidth(label, 0, 12) : 0) + 4);
        Text(eeImage[kEeShiftOption] != 0 ? 330 : 451, 73, after, 1);
    }
    if (eeImage[kEeSubModeSymbols] != 0)
        Text(325, 53, 58);
    Text(264, 42, -176);
    if (!CurveMode()) {
        Text(265, 140, 1);
        Text(EeMetric() ? 267 : 266, 140, 137);
        if (PivotMode()) {
            CmdFrame(95, 1, 105, 40, 1, 0);
            Text(340, 0, -189, 0, 1);
            BottomRowLines();
        }
    } else {
        Text(399, 137, 137);
        Text(EeMetric() ? 398 : 397, 125, 137);
        CmdRowMarker(252);
        Text(396, 252, 1);
        if (SegmentNumberShown())
            Text(381, 137, 137);
        ChoiceField(0, g_run.in.curveOption ? 1 : 0, 0, 346);
        Text(347, 14, 1);
        BottomRowLines();
        if (!FixHeld(Gps().fix.quality))
            CmdFillRect(178, 1, 37, 40, true);
    }
}

void ElementFix()
{
    CmdBegin(kGuidancePage);
    if (g_run.gpsClearOldFix) {
        CmdFillRect(0, 43, 50, 40, true);
        g_run.gpsClearOldFix = false;
    }
    const char fix = Gps().fix.quality;
    if (fix == '2' || fix == '3') {
        CmdFillRect(0, 67, 40, 13, true);
        const bool twoD = fix == '2';
        const char* text = Compact() ? (twoD ? "2D" : "3D") : (twoD ? "2D GPS" : "3D GPS");
        CmdTextAt(text, Compact() ? 12 : 0, 67, 12, twoD ? 1 : 0);
    } else {
        CmdTextAt("No GPS", 0, 67, 12, 0);
    }
}

void ElementDiff()
{
    CmdBegin(kGuidancePage);
    CmdTextAt(GpsDiffText(g_run.gpsDiffType, Compact(), FixHeld(Gps().fix.quality), Gps().fix.longitude), 0, 45, 12,
              0);
}

void ElementPointsPage()
{
    PageHeader(0, 195, 277, kGuidancePage, kGuidancePage);
    CmdRowMarker(252);
    Text(278, 252, 1, 1);
    if (g_run.in.guidancePageActive)
        Text(279, 0, 10089);
}

void ElementCentred(std::uint8_t layer, std::uint16_t text, std::int16_t row, std::int16_t centre)
{
    CmdBegin(layer);
    Text(text, row, static_cast<std::int16_t>(10000 + centre));
}

void ElementPointEntry()
{
    CmdBegin(kGuidancePage);
    const std::uint8_t state = g_run.in.pointEntry;
    if (state <= 2)
        CmdFillRect(0, 43, 200, 125, true);
    switch (state) {
    case 0: {
        CmdFrame(85, 45, 115, 40, 1, 0);
        const std::uint8_t point = std::min<std::uint8_t>(g_run.in.pointNumber, 4);
        Text(static_cast<std::uint16_t>(point == 0 ? 282 : 282 + point), 42, 1);
        Text(287, 42, 87, 0, 1);
        break;
    }
    case 1:
        CmdFrame(60, 129, 140, 40, 1, 0);
        CmdFrame(60, 45, 140, 40, 1, 0);
        Text(423, 126, 62, 0, 1);
        Text(54, 42, 62, 0, 1);
        Text(55, 84, 10100);
        break;
    case 2:
    case 3:
        if (state == 2) {
            CmdFrame(60, 129, 140, 40, 1, 0);
            CmdFrame(150, 45, 50, 40, 1, 0);
            CmdFrame(60, 129, 12, 12, 1, 0);
            CmdTextAt("+/-", 160, 54, 12, 0);
            Text(417, 126, 1);
        } else {
            CmdFrame(60, 87, 140, 40, 1, 0);
            CmdFrame(60, 87, 12, 12, 1, 0);
            CmdFrame(150, 45, 50, 40, 1, 0);
            CmdTextAt("+/-", 160, 54, 12, 0);
            Text(418, 84, 1);
        }
        break;
    default: break;
    }
}

void ElementNavPage()
{
    PageHeader(0, 193, 288, kGuidancePage, kGuidancePage);
    if (Mode() < 0x70)
        Text(289, 62, 1);
    Text(EeMetric() ? 291 : 290, 62, 137);
}

void ElementSteerBox()
{
    CmdBegin(kGuidancePage);
    CmdFillRect(136, 86, 64, 40, true);
    SteeringBlock(84);
}

void ElementMarkPage()
{
    PageHeader(0, 195, 388, kGuidancePage, kGuidancePage);
    Text(421, 42, 1);
    Text(279, 0, 10089);
    CmdRowMarker(0);
}

void ElementSignal()
{
    CmdBegin(kGuidancePage);
    if (!FixHeld(Gps().fix.quality)) {
        CmdFillRect(40, 47, 10, 32, true);
        return;
    }
    CmdFrame(40, 47, 10, 32, 1, 0);
    CmdFillRect(41, 48, 8, 30, true);
    if (g_run.gpsShownSignal > 10)
        g_run.gpsShownSignal = 10;
    if (g_run.gpsShownSignal != 0)
        CmdFillRect(41, 48, 8, static_cast<std::int16_t>(3 * g_run.gpsShownSignal), false);
}

void ElementCurveAlarm()
{
    CmdBegin(kGuidancePage);
    std::int16_t row = 74;
    if (g_run.in.curveMapActive)
        row = 50;
    if (g_run.in.curveAlarm0)
        Text(455, row, 1, 0, 1);
    else if (g_run.in.curveAlarm1)
        Text(456, row, 1, 0, 1);
    else
        CmdFillRect(0, static_cast<std::int16_t>(row + 12), 81, 14, true);
}

// The vehicle and sub-mode symbols drawn after the guidance page's frame.
void PostGuidancePageExtras()
{
    {
        RunList list;
        CmdBegin(kGuidancePage);
        CmdLine(52, 42, 52, 84, 3, false);
        CmdLine(131, 42, 131, 84, 3, false);
        CmdFrame(178, 44, 21, 16, 1, 0);
        list.Post();
    }
    {
        RunList list;
        CmdBegin(kGuidancePage);
        if (CurveMode()) {
            CmdFillRect(105, 102, 12, 50, false);
            CmdFillRect(89, 152, 44, 8, false);
            CmdFillRect(100, 160, 22, 18, false);
        } else {
            // From y 102, clear of the shift line's row (86 to 100).
            CmdFillRect(100, 102, 22, 53, false);
            CmdFillRect(80, 155, 62, 10, false);
            CmdFillRect(95, 165, 32, 25, false);
        }
        list.Post();
    }
    {
        RunList list;
        CmdBegin(kGuidancePage);
        if (eeImage[kEeSubModeSymbols] != 0) {
            static const char* const kDigits[] = {"1", "2", "3"};
            for (int i = 0; i < 3; ++i) {
                const std::int16_t x = static_cast<std::int16_t>(62 + 22 * i);
                CmdFrame(x, 45, 20, 20, 1, 0);
                CmdTextAt(kDigits[i], static_cast<std::int16_t>(x + 6), 47, 16, 0);
            }
        } else {
            CmdFillRect(62, 45, 49, 22, true);
        }
        list.Post();
    }
}

// The point marker and the run-page frame after the points pages.
void PostPointMarker(std::int16_t x, std::int16_t y, std::int16_t w, std::int16_t h)
{
    RunList list;
    CmdBegin(kGuidancePage);
    CmdFillRect(x, y, w, h, false);
    CmdFillRect(static_cast<std::int16_t>(x + 2), static_cast<std::int16_t>(y + 2), static_cast<std::int16_t>(w - 4),
                static_cast<std::int16_t>(h - 4), true);
    CmdRule(41);
    CmdTextAt(" RUN ", 0, 23, 16, 1);
    CmdLine(0, 37, 39, 37, 1, false);
    CmdFrame(178, 1, 21, 16, 1, 0);
    list.Post();
}

void Draw(std::uint8_t element)
{
    switch (element) {
    case 2: ElementSteerPage2(); break;
    case 3: ElementSteerPage3(); break;
    case 4: ElementSteerPage4(); break;
    case 5: ElementGuidancePage(); break;
    case 6: ElementFix(); break;
    case 7: ElementDiff(); break;
    case 8: ElementPointsPage(); break;
    case 9: ElementCentred(kGuidancePage, 280, 85, 100); break;
    case 10: ElementCentred(kGuidancePage, 281, 85, 100); break;
    case 11: ElementPointEntry(); break;
    case 12: ElementNavPage(); break;
    case 13: ElementSteerBox(); break;
    case 17: ElementCentred(kGuidancePage, 323, 232, 100); break;
    case 18: ElementCentred(kGuidancePage, 376, 232, 100); break;
    case 19: ElementCentred(kRunPage, 377, 272, 70); break;
    case 20: ElementMarkPage(); break;
    case 21: ElementCentred(kGuidancePage, 377, 272, 70); break;
    case 22: ElementSignal(); break;
    case 23: ElementCurveAlarm(); break;
    case 24: ElementCentred(kRunPage, 482, 272, 70); break;
    case 25: ElementCentred(kGuidancePage, 483, 232, 100); break;
    default: ElementCentred(kRunPage, 322, 272, 70); break;
    }
}

void PostClearDiffField()
{
    RunList list;
    CmdBegin(kGuidancePage);
    CmdFillRect(1, 47, 51, 14, true);
    list.Post();
}

}  // namespace

RunList::RunList()
{
    std::memcpy(m_saved.data(), gCmdBuf, m_saved.size());
    m_savedLength = gCmdLen;
    gCmdLen = 0;
    gCmdBuf[0] = 0;
}

RunList::~RunList()
{
    std::memcpy(gCmdBuf, m_saved.data(), m_saved.size());
    gCmdLen = m_savedLength;
}

bool RunList::Post()
{
    CmdEnd();
    std::uint8_t* buffer = FreeList();
    if (buffer == nullptr || gCmdLen <= 0 || gCmdBuf[0] == 0)
        return false;
    std::memcpy(buffer, gCmdBuf, kCmdBufBytes);
    return CmdPostLocal(buffer) == 1;
}

RunQueueState& RunQueue()
{
    return g_run;
}

void RunQueueReset()
{
    g_run = RunQueueState{};
}

void RunQueuePost(std::uint8_t element)
{
    g_run.queue[g_run.head] = element;
    g_run.head = static_cast<std::uint8_t>((g_run.head + 1) % kRunQueueSlots);
    if (g_run.count == kRunQueueSlots)
        g_run.tail = g_run.head;
    else
        ++g_run.count;
}

void RunQueueDrawNext()
{
    if (g_run.count == 0)
        return;
    // Four lists at most for one element: wait for room rather than lose it.
    std::size_t free = 0;
    for (auto& list : g_lists)
        free += Waiting(list.data()) ? 0 : 1;
    if (free < 4)
        return;
    const std::uint8_t element = g_run.queue[g_run.tail];
    g_run.tail = static_cast<std::uint8_t>((g_run.tail + 1) % kRunQueueSlots);
    --g_run.count;
    gTxtInverse = 0;
    {
        RunList list;
        Draw(element);
        list.Post();
    }
    if (element == 5)
        PostGuidancePageExtras();
    else if (element == 8 && g_run.in.pointEntry == 0)
        PostPointMarker(95, 173, 11, 13);
    else if (element == 12)
        PostPointMarker(95, 192, 10, 13);
}

const char* GpsDiffText(std::uint8_t type, bool compact, bool fixHeld, double longitude)
{
    struct Texts {
        const char* wide;
        const char* compact;
    };
    static constexpr Texts kTexts[] = {
        {"No Diff", "NoDiff"}, {" Diff", " Diff"},     {"QBDiff", "QBDiff"},   {"EGNOS", "EGNOS"},
        {"  SV1  ", " SV1 "},  {"  SV2  ", " SV2 "},   {" RTK-X ", "RTK-X"},   {"  RTK  ", " RTK "},
    };
    if (type > 7)
        return "No Diff";
    if (type == 3)
        return longitude < -30.0 ? "WAAS" : "EGNOS";
    if (type == 0)
        return compact && fixHeld ? "NoDiff" : "No Diff";
    return compact ? kTexts[type].compact : kTexts[type].wide;
}

void GpsStatusUpdate(bool force, bool post)
{
    RunQueueState& r = g_run;
    const char fix = Gps().fix.quality;
    const char last = r.gpsShownFix;
    const std::uint8_t type = Gps().fix.differential == '2' ? r.receiver.diffType : 0;
    const bool compact = Compact();
    bool queued6 = false;
    bool queued22 = false;
    // A rebuilt run page with guidance started (also when it was started in
    // SETUP after power-on) greets the other displays as the start does.
    if (force && eeImage[kEeGuidanceStarted] != 0)
        DisplayHello();
    if (force || fix != last) {
        if (CurveMode() && r.in.runPageActive && !(FixHeld(fix) && FixHeld(last))) {
            if (FixHeld(last) && !FixHeld(fix) && r.in.curveOption) {
                r.in.curveOption = false;
                r.gpsLostFixWhileLocked = true;
                if (post)
                    RunQueuePost(5);
            } else if (!FixHeld(last) && FixHeld(fix) && r.gpsLostFixWhileLocked) {
                r.in.curveOption = true;
                r.gpsLostFixWhileLocked = false;
                if (post)
                    RunQueuePost(5);
            }
        }
        if (last == '3' && fix == '2') {
            if (!r.in.fixDowngradeQuiet) {
                if (post)
                    SndPlay(2, 0);
                else
                    WarnPush(kFixWarning);
            }
        } else if (last == '2' && fix != '2') {
            // The 2-D warning ends with the 2-D fix.
            static constexpr std::uint8_t kEndWarning[] = {kOwnSource, 2, 0x07, kFixWarning, 0, 255};
            CmdPostLocal(kEndWarning);
        }
        if (post) {
            if (compact && !(FixHeld(fix) && FixHeld(last))) {
                r.gpsShownSignal = r.receiver.signal;
                if (!FixHeld(fix)) {
                    RunQueuePost(22);
                } else {
                    r.gpsClearOldFix = true;
                    RunQueuePost(6);
                    RunQueuePost(22);
                }
                queued22 = true;
                if (type == 0)
                    RunQueuePost(7);
            }
            RunQueuePost(6);
            queued6 = true;
        }
        r.gpsShownFix = fix;
    }
    if (!post)
        return;
    if (force || type != r.gpsShownDiffType) {
        if (!queued6)
            RunQueuePost(6);
        if (!queued22 && compact && FixHeld(fix)) {
            r.gpsShownSignal = r.receiver.signal;
            RunQueuePost(22);
        }
        r.gpsShownDiffType = type;
        r.gpsDiffType = type;
        PostClearDiffField();
        RunQueuePost(7);
    } else if (r.receiver.signal != r.gpsShownSignal) {
        r.gpsShownSignal = r.receiver.signal;
        if (!queued22 && compact && FixHeld(fix))
            RunQueuePost(22);
    }
}

void RunTopAreaClear()
{
    const std::uint8_t mode = Mode();
    const std::uint8_t sub = mode & 0x03;
    if ((mode & 0x10) == 0 || sub == 3)
        return;
    const std::int16_t height = static_cast<std::int16_t>(41 + 42 * sub);
    const std::int16_t y = static_cast<std::int16_t>(253 - 42 * sub);
    RunList list;
    CmdBegin(kRunPage);
    CmdFillRect(0, y, 200, height, true);
    CmdLine(0, static_cast<std::int16_t>(y - 1), 199, static_cast<std::int16_t>(y - 1), 1, false);
    list.Post();
}

void RunTopLinesAssign()
{
    const std::uint8_t mode = Mode();
    const std::uint8_t n = mode & 0x03;
    auto& rows = Areas().cells[0];
    if ((mode & 0x10) != 0 && n < 3) {
        const auto last = static_cast<std::uint8_t>(16 * n + 17);
        for (std::uint8_t i = 1; i <= n + 1; ++i) {
            rows[i][0] = AreaCell{kOwnTopRows, 17, last};
            rows[i][1] = AreaCell{kOwnTopRows, 17, last};
            Areas().routing[0][i] = kOwnTopRows;
        }
    } else {
        const std::uint8_t count = n < 3 ? static_cast<std::uint8_t>(n + 1) : 3;
        for (std::uint8_t i = 1; i <= count; ++i) {
            rows[i][0] = AreaCell{};
            rows[i][1] = AreaCell{};
            Areas().routing[0][i] = kNoAddress;
        }
    }
    RunList list;
    CmdBegin(kRunPage);
    CmdFillRect(0, 168, 200, 126, true);
    list.Post();
}
