#include "KXD4/FwWindows.hpp"

#include <algorithm>
#include <cstring>

#include "KXD4/Eeprom.hpp"
#include "KXD4/FwAreas.hpp"
#include "KXD4/FwCmdBuf.hpp"
#include "KXD4/FwFuel.hpp"
#include "KXD4/FwLang.hpp"
#include "KXD4/FwMain.hpp"
#include "KXD4/FwModes.hpp"
#include "KXD4/FwNodes.hpp"
#include "KXD4/FwNumbers.hpp"
#include "KXD4/FwRings.hpp"
#include "KXD4/FwSpeed.hpp"
#include "KXD4/FwWork.hpp"
#include "KXD4/IO_NRV.hpp"

namespace {

WindowState g_windows;

constexpr std::size_t kEeCountingMode = 441;
constexpr std::size_t kEeFuelChoice = 442;
constexpr std::size_t kEeOwnWindowsOff = 456;
constexpr std::size_t kEeDecimalSymbol = 491;
constexpr std::size_t kEeMachineTable = 340;
constexpr std::size_t kEeMachineTableBytes = 48;
constexpr std::uint8_t kRunMode = 3;
constexpr std::uint8_t kOwnWindowPosition = 200;  // row D, full width
constexpr std::uint8_t kCaptionFont = 12;
constexpr std::uint8_t kValueFont = 2;  // font 16 of the value texts
constexpr std::uint8_t kSoundKeyClick = 4;

std::uint8_t KindOf(const AreaWindow& window)
{
    return static_cast<std::uint8_t>(window.kind & 0x7F);
}

bool Used(const AreaWindow& window)
{
    return window.owner != kNoAddress && window.position != 0;
}

// The key cell type of a placement code: 1 full width, 2 left, 3 right.
std::uint8_t CellType(std::uint8_t position)
{
    switch (position & 0xC0) {
    case 0xC0: return 1;
    case 0x80: return 2;
    default: return 3;
    }
}

std::int16_t RowY(std::uint8_t row)
{
    return SoftkeyRowBase(row);
}

// --- Captions ---

enum class Align : std::uint8_t { Bottom = 0, Middle = 1, Top = 2 };

struct TextAt {
    std::uint16_t text;
    Align align;
    // >= 0 left edge, < 0 right edge at -x, 10000 + x centred on x.
    std::int16_t x;
    std::int16_t rowUp;  // rows above the window's first row
    std::uint8_t inverse;
};

int PostOwnText(std::uint8_t page, const char* text, std::int16_t x, std::int16_t rowY, Align align,
                std::uint8_t inverse)
{
    if (text == nullptr)
        return 0;
    std::uint8_t record[3 + 32] = {kOwnSource, 1, 0x14};
    const std::size_t length = std::min<std::size_t>(std::strlen(text), 32);
    std::memcpy(record + 3, text, length);
    record[1] = static_cast<std::uint8_t>(length + 1);
    char measured[33] = {};
    std::memcpy(measured, text, length);
    const std::int16_t width = static_cast<std::int16_t>(TxtWidth(measured, 0, kCaptionFont));
    std::int16_t left = x;
    if (x >= 10000)
        left = static_cast<std::int16_t>(x - 10000 - width / 2);
    else if (x < 0)
        left = static_cast<std::int16_t>(-x - width);
    const std::int16_t y = TxtRowOffset(kCaptionFont, rowY, static_cast<std::uint8_t>(align));
    const std::uint8_t openHeader[3] = {kOwnSource, 3, 0x10};
    const std::uint8_t openParams[2] = {page, 255};
    const std::uint8_t fontHeader[3] = {kOwnSource, 3, 0x11};
    const std::uint8_t fontParams[2] = {kCaptionFont, inverse};
    static constexpr std::uint8_t kClosePage[] = {kOwnSource, 2, 0x10, 0, 0, 255};
    if (CmdPostLocalCopy(openHeader, openParams) == 0 || CmdPostLocalCopy(fontHeader, fontParams) == 0 ||
        CmdPostRecordAt(record, static_cast<std::uint16_t>(left < 0 ? 0 : left), static_cast<std::uint16_t>(y)) == 0)
        return 0;
    return CmdPostLocal(kClosePage);
}

// The drawings of the caption labels; a label without one draws nothing.
int CaptionTexts(std::uint8_t label, std::uint8_t position, TextAt out[2])
{
    const auto one = [&](TextAt a) {
        out[0] = a;
        return 1;
    };
    switch (label) {
    case 0: return one({223, Align::Top, -199, 0, 0});
    case 16: return one({240, Align::Top, -199, 0, 0});
    case 1: return one({224, Align::Bottom, -199, 0, 0});
    case 2: return one({225, Align::Bottom, -199, 0, 0});
    case 17: case 18: case 19: case 20:
        return one({static_cast<std::uint16_t>(241 + label - 17), Align::Bottom, -199, 0, 0});
    case 3: return one({226, Align::Top, -165, 0, 0});
    case 4: return one({227, Align::Bottom, -165, 0, 0});
    case 5: return one({228, Align::Bottom, -165, 0, 0});
    case 7: case 8:
        return one({static_cast<std::uint16_t>(label == 7 ? 229 : 230), Align::Top,
                    static_cast<std::int16_t>((position & 0x80) ? 1 : -199), 0, 0});
    case 9: return one({231, Align::Top, 1, 0, 0});
    case 21: return one({245, Align::Top, 1, 0, 0});
    case 10: case 11:
        return one({static_cast<std::uint16_t>(label == 10 ? 232 : 233), Align::Top, 10100, 1, 0});
    case 12: case 13:
        return one({static_cast<std::uint16_t>(label == 12 ? 234 : 235), Align::Bottom, -199, 0, 0});
    case 14: case 15: case 24: case 25: {
        static constexpr std::uint16_t kFirst[] = {236, 238, 248, 250};
        const int i = label < 20 ? label - 14 : label - 22;
        out[0] = {kFirst[i], Align::Middle, -129, 0, 0};
        out[1] = {static_cast<std::uint16_t>(kFirst[i] + 1), Align::Middle, 137, 0, 1};
        return 2;
    }
    case 22: case 23:
        return one({static_cast<std::uint16_t>(label == 22 ? 246 : 247), Align::Top, -199, 1, 0});
    default: return 0;
    }
}

// --- Kinds ---

std::uint8_t CountingLabel()
{
    if (eeImage[kEeCountingMode] == 1)
        return (Areas().windowFlags & kWindowCountingOn) ? 14 : 15;
    return Spd().workSwitch ? 12 : 13;
}

std::uint8_t DistanceLabel()
{
    return (Areas().windowFlags & kWindowDistanceOn) ? 24 : 25;
}

void PostStateLabels(std::uint8_t kind, std::uint8_t label)
{
    for (std::uint8_t i = 0; i < Areas().windows.size(); ++i) {
        const AreaWindow& window = Areas().windows[i];
        if (Used(window) && KindOf(window) == kind)
            LabelQueuePut(label, WindowPage(i), window.position);
    }
}

void SetUpWorkRate(std::uint8_t slot, std::uint8_t position)
{
    const std::uint8_t page = WindowPage(slot);
    LabelQueuePut(0, page, position);
    LabelQueuePut(EeMetric() ? 2 : 1, page, position);
    g_windows.forced[kWindowWorkRate] = true;
}

void SetUpSpeed(std::uint8_t slot, std::uint8_t position)
{
    const std::uint8_t page = WindowPage(slot);
    if (position >= 192) {
        LabelQueuePut(3, page, position);
        LabelQueuePut(EeMetric() ? 5 : 4, page, position);
    } else {
        LabelQueuePut(EeMetric() ? 8 : 7, page, position);
    }
    g_windows.forced[kWindowSpeed] = true;
    g_windows.speedMark = 0;
}

// The key of the window's first row comes to the display's window keys.
void ClaimRowKey(std::uint8_t page, std::uint8_t position)
{
    std::uint8_t first = 0;
    std::uint8_t last = 0;
    if (WindowRows(position, first, last))
        Areas().routing[page - 1u][first] = kOwnSource;
}

void SetUpArea(std::uint8_t slot, std::uint8_t position)
{
    const std::uint8_t page = WindowPage(slot);
    ClaimRowKey(page, position);
    LabelQueuePut(9, page, position);
    LabelQueuePut(EeMetric() ? 11 : 10, page, position);
    LabelQueuePut(CountingLabel(), page, position);
    g_windows.forced[kWindowArea] = true;
}

void SetUpDistance(std::uint8_t slot, std::uint8_t position)
{
    const std::uint8_t page = WindowPage(slot);
    ClaimRowKey(page, position);
    LabelQueuePut(21, page, position);
    LabelQueuePut(EeMetric() ? 23 : 22, page, position);
    LabelQueuePut(DistanceLabel(), page, position);
    Work().tripDistance = 0;
    g_windows.forced[kWindowDistance] = true;
}

void SetUpFuel(std::uint8_t slot, std::uint8_t position)
{
    const std::uint8_t page = WindowPage(slot);
    LabelQueuePut(16, page, position);
    const bool perArea = eeImage[kEeFuelChoice] == 1;
    LabelQueuePut(perArea ? (EeMetric() ? 20 : 19) : (EeMetric() ? 18 : 17), page, position);
    g_windows.forced[kWindowFuel] = true;
}

void SetUpKind(std::uint8_t kind, std::uint8_t slot, std::uint8_t position)
{
    if (auto setup = Areas().windowSetup[kind])
        setup(slot, position);
}

// --- The state machine ---

bool ClientWantsWindows()
{
    if (Nodes().count == 0)
        return false;
    for (unsigned i = 0; i < kClientSlots; ++i) {
        const NodeEntry& node = Nodes().table[i];
        if (!node.inUse)
            continue;
        if (node.capability & 0x10) {
            ModeHandshakeReset();
            return true;
        }
        if ((node.capability & 0x02) && !(node.capability & 0x08))
            return true;
    }
    return false;
}

void Reinitialise()
{
    AreaState& a = Areas();
    if (ClientWantsWindows()) {
        if (a.windowFlags & kWindowsPlaced) {
            a.windowFlags = static_cast<std::uint8_t>(a.windowFlags & ~(kWindowReinit | kWindowInitialising));
            return;
        }
        WindowsFreeAll();
        if (eeImage[kEeOwnWindowsOff] == 0) {
            a.windows[0] = AreaWindow{kOwnSource, kWindowSpeed, kOwnWindowPosition};
            const std::uint8_t second = (Fw().machineType & 0x10) ? kWindowWorkRate : kWindowSpeed;
            a.windows[1] = AreaWindow{kOwnSource, static_cast<std::uint8_t>(0x80 | second), kOwnWindowPosition};
        }
    }
    g_windows.initIndex = 0;
    a.windowFlags = static_cast<std::uint8_t>((a.windowFlags & ~(kWindowReinit | kWindowInitialising)) |
                                              kWindowInitialising);
}

void InitialiseNext()
{
    AreaState& a = Areas();
    const std::uint8_t slot = g_windows.initIndex;
    AreaWindow& window = a.windows[slot];
    std::uint8_t first = 0;
    std::uint8_t last = 0;
    if (Used(window) && WindowRows(window.position, first, last)) {
        const std::uint8_t page = WindowPage(slot);
        bool granted = false;
        if (window.owner == kOwnSource) {
            SoftkeyRequest request;
            request.owner = kOwnSource;
            WindowAreas(window.position, request.first, request.last);
            request.runPage = page;
            request.mode = 2;
            request.mask = 0;
            granted = SoftkeyCheck(request) != 0;
        } else {
            granted = SoftkeyOwnsArea(window.owner, page, window.position);
        }
        if (!granted)
            window = AreaWindow{};
        else
            SetUpKind(KindOf(window), slot, window.position);
    }
    if (++g_windows.initIndex >= a.windows.size()) {
        g_windows.initIndex = 0;
        a.windowFlags = static_cast<std::uint8_t>(a.windowFlags & ~kWindowInitialising);
    }
}

// Whether the pressed row is the first row of a window of the kind on the
// shown run page.
bool RowKey(std::uint8_t kind)
{
    const std::uint8_t row = g_windows.pressedRow;
    if (row == 0)
        return false;
    for (std::uint8_t i = 0; i < Areas().windows.size(); ++i) {
        const AreaWindow& window = Areas().windows[i];
        std::uint8_t first = 0;
        std::uint8_t last = 0;
        if (Used(window) && KindOf(window) == kind && WindowPage(i) == Nodes().runPage &&
            WindowRows(window.position, first, last) && first == row)
            return true;
    }
    return false;
}

void AreaKeyCheck()
{
    AreaState& a = Areas();
    bool toggle = false;
    if (eeImage[kEeCountingMode] == 1) {
        if (a.windowFlags & kWindowWorkInputChanged) {
            toggle = true;
        } else if (RowKey(kWindowArea)) {
            SndPlay(kSoundKeyClick, 0);
            toggle = true;
        }
    } else {
        toggle = (a.windowFlags & kWindowWorkSwitchChanged) != 0;
    }
    if (!toggle)
        return;
    a.windowFlags ^= kWindowCountingOn;
    if ((a.windowFlags & kWindowCountingOn) == 0) {
        EeMarkDirty(64, 4);
        EeMarkDirty(68, 4);
    }
    PostStateLabels(kWindowArea, CountingLabel());
    a.windowFlags = static_cast<std::uint8_t>(a.windowFlags & ~(kWindowWorkInputChanged | kWindowWorkSwitchChanged));
}

void DistanceKeyCheck()
{
    if (!RowKey(kWindowDistance))
        return;
    Areas().windowFlags ^= kWindowDistanceOn;
    PostStateLabels(kWindowDistance, DistanceLabel());
}

// --- Values ---

struct Values {
    std::uint32_t first = 0;
    std::uint32_t second = 0;
    bool two = false;
    std::uint8_t format = kNumOneDecimal;
    std::uint8_t field = 8;
};

bool ValuesOf(std::uint8_t kind, Values& v)
{
    switch (kind) {
    case kWindowWorkRate:
        v.first = WorkRateValue();
        return true;
    case kWindowSpeed:
        v.first = SpeedWindowValue();
        v.field = 5;
        return true;
    case kWindowArea:
        v.first = AreaWindowValue(1);
        v.second = AreaWindowValue(2);
        v.two = true;
        return true;
    case kWindowDistance:
        v.first = DistanceWindowValue();
        v.format = kNumSeparator;
        return true;
    case kWindowFuel:
        if (eeImage[kEeFuelChoice] == 1) {
            v.first = Fuel().fuelPerArea;
            v.format = kNumTwoDecimals;
        } else {
            v.first = Fuel().fuelRate;
        }
        return true;
    default:
        return false;
    }
}

// A drawing text record of the value right-aligned in its field.
void ValueRecord(std::uint32_t value, std::uint8_t format, std::uint8_t field, std::array<std::uint8_t, 16>& record)
{
    std::uint8_t text[16] = {};
    const std::uint8_t count = NumToText(value, text, format);
    const std::uint8_t width = static_cast<std::uint8_t>(field + 1);
    if (count <= width)
        TextRightAlign(text, count, width);
    const std::size_t length = std::strlen(reinterpret_cast<const char*>(text));
    record.fill(0);
    record[0] = kOwnSource;
    record[1] = static_cast<std::uint8_t>(length + 1);
    record[2] = 0x14;
    std::memcpy(record.data() + 3, text, std::min<std::size_t>(length, record.size() - 4));
}

// The centre of the window's column and the base of its row.
void PostValue(std::uint8_t page, std::uint8_t position, std::uint8_t row, bool secondHalf, bool halves,
               const std::array<std::uint8_t, 16>& record)
{
    std::int16_t x = 100;
    std::int16_t width = 200;
    switch (CellType(position)) {
    case 2: x = 50; width = 100; break;
    case 3: x = 150; width = 100; break;
    default: break;
    }
    if (halves)
        x = static_cast<std::int16_t>(x - width / 4 + (secondHalf ? width / 2 : 0));
    Rings().valueX = static_cast<std::uint16_t>(x);
    Rings().valueY = static_cast<std::uint16_t>(RowY(row) + 14);
    Rings().valueAttribute = 0;
    if (CmdPostValueText(record.data(), kValueFont, page) != 0)
        ++g_windows.valuePosts;
}

std::uint8_t SpeedMark()
{
    const SpeedState& speed = Spd();
    const bool measured = (speed.speedType == 1 && (speed.speedSources & kSrcOwnWheel)) ||
                          (speed.speedType == 4 && (speed.speedSources & kSrcIsoGround)) ||
                          (speed.speedType == 2 && (speed.speedSources & kSrcCcdGround));
    return measured ? 1 : 2;
}

// A 7-pixel square at the left of the window's row: filled for a measured
// ground speed, a frame for any other.
void PostSpeedMark(std::uint8_t page, std::uint8_t row, std::uint8_t mark)
{
    static constexpr std::uint8_t kClosePage[] = {kOwnSource, 2, 0x10, 0, 0, 255};
    const std::uint8_t openHeader[3] = {kOwnSource, 3, 0x10};
    const std::uint8_t openParams[2] = {page, 255};
    const std::uint8_t clear[] = {kOwnSource, 4, 0x17, 0x00, 7, 7};
    const std::uint8_t fill[] = {kOwnSource, 4, 0x18, 0x00, 7, 7};
    const std::uint8_t frame[] = {kOwnSource, 5, 0x16, 0x00, 7, 7, 0x01};
    const auto y = static_cast<std::uint16_t>(RowY(row) + 28);
    if (CmdPostLocalCopy(openHeader, openParams) == 0 || CmdPostRecordAt(clear, 4, y) == 0 ||
        CmdPostRecordAt(mark == 1 ? fill : frame, 4, y) == 0)
        return;
    CmdPostLocal(kClosePage);
}

void SpeedMarkRefresh()
{
    const std::uint8_t mark = SpeedMark();
    if (mark == g_windows.speedMark)
        return;
    g_windows.speedMark = mark;
    for (std::uint8_t i = 0; i < Areas().windows.size(); ++i) {
        const AreaWindow& window = Areas().windows[i];
        std::uint8_t first = 0;
        std::uint8_t last = 0;
        if (Used(window) && KindOf(window) == kWindowSpeed && (window.position & 0xC0) == 0xC0 &&
            WindowRows(window.position, first, last))
            PostSpeedMark(WindowPage(i), first, mark);
    }
}

}  // namespace

WindowState& Windows()
{
    return g_windows;
}

void WindowsReset()
{
    g_windows = WindowState{};
    AreaState& a = Areas();
    a.windowSetup[kWindowWorkRate] = SetUpWorkRate;
    a.windowSetup[kWindowSpeed] = SetUpSpeed;
    a.windowSetup[kWindowArea] = SetUpArea;
    a.windowSetup[kWindowDistance] = SetUpDistance;
    a.windowSetup[kWindowFuel] = SetUpFuel;
}

std::uint8_t WindowPage(std::uint8_t slot)
{
    return (Areas().windows[slot].kind & 0x80) ? 2 : 1;
}

bool WindowRows(std::uint8_t position, std::uint8_t& first, std::uint8_t& last)
{
    return PositionRows(position, first, last);
}

void WindowAreas(std::uint8_t position, std::uint8_t& first, std::uint8_t& last)
{
    std::uint8_t firstRow = 0;
    std::uint8_t lastRow = 0;
    first = last = 0;
    if (!WindowRows(position, firstRow, lastRow))
        return;
    const std::uint8_t type = CellType(position);
    first = static_cast<std::uint8_t>(16 * firstRow + type);
    last = static_cast<std::uint8_t>(16 * lastRow + type);
}

void WindowsClear()
{
    WindowsFreeAll();
    std::memset(eeImage.data() + kEeMachineTable, 0, kEeMachineTableBytes);
    EeMarkDirty(kEeMachineTable, kEeMachineTableBytes);
}

void WindowsLoad()
{
    AreaState& a = Areas();
    for (std::size_t i = 0; i < a.windows.size(); ++i) {
        const std::uint8_t kind = eeImage[kEeMachineTable + 2 * i];
        const std::uint8_t position = eeImage[kEeMachineTable + 2 * i + 1];
        a.windows[i] = position == 0 ? AreaWindow{} : AreaWindow{kOwnSource, kind, position};
    }
}

void WindowsSave()
{
    const AreaState& a = Areas();
    std::uint8_t table[kEeMachineTableBytes] = {};
    for (std::size_t i = 0; i < a.windows.size(); ++i)
        if (Used(a.windows[i])) {
            table[2 * i] = a.windows[i].kind;
            table[2 * i + 1] = a.windows[i].position;
        }
    if (std::memcmp(table, eeImage.data() + kEeMachineTable, sizeof table) == 0)
        return;
    std::memcpy(eeImage.data() + kEeMachineTable, table, sizeof table);
    EeMarkDirty(kEeMachineTable, kEeMachineTableBytes);
}

void WorkInputPoll()
{
    const std::uint8_t value = g_windows.workInputReading;
    if (value == g_windows.workInput)
        return;
    g_windows.workInput = value;
    Spd().statusChanged = true;
    Areas().windowFlags |= kWindowWorkInputChanged;
}

void WindowStep()
{
    AreaState& a = Areas();
    if (a.windowFlags & kWindowReinit)
        Reinitialise();
    if (a.windowFlags & kWindowInitialising) {
        // The set-up draws the windows' frames straight onto the page, so it
        // waits until the display's drawing queued before it has been
        // played: that drawing would otherwise cover the frames.
        if (CmdLocalPeek() == nullptr)
            InitialiseNext();
    } else {
        AreaKeyCheck();
        DistanceKeyCheck();
        g_windows.pressedRow = 0;
    }
    // Placements and removals of every module end up in the image here.
    WindowsSave();
}

void WindowValueRefresh(std::uint8_t kind)
{
    if (Fw().mode != kRunMode || (Areas().windowFlags & kWindowInitialising) || kind >= g_windows.forced.size())
        return;
    Values v;
    if (!ValuesOf(kind, v))
        return;
    if (kind == kWindowSpeed)
        SpeedMarkRefresh();
    const std::uint8_t symbol = eeImage[kEeDecimalSymbol];
    const bool force = g_windows.forced[kind] || symbol != g_windows.decimalSymbol[kind];
    if (!force && v.first == g_windows.shown[kind] && v.second == g_windows.shown2[kind])
        return;
    g_windows.forced[kind] = false;
    g_windows.decimalSymbol[kind] = symbol;
    g_windows.shown[kind] = v.first;
    g_windows.shown2[kind] = v.second;
    ValueRecord(v.first, v.format, v.field, g_windows.value1);
    if (v.two)
        ValueRecord(v.second, v.format, v.field, g_windows.value2);
    for (std::uint8_t i = 0; i < Areas().windows.size(); ++i) {
        const AreaWindow& window = Areas().windows[i];
        std::uint8_t first = 0;
        std::uint8_t last = 0;
        if (!Used(window) || KindOf(window) != kind || !WindowRows(window.position, first, last))
            continue;
        const std::uint8_t page = WindowPage(i);
        if (!v.two) {
            PostValue(page, window.position, first, false, false, g_windows.value1);
        } else if (last > first) {
            PostValue(page, window.position, first, false, false, g_windows.value1);
            PostValue(page, window.position, static_cast<std::uint8_t>(first + 1), false, false, g_windows.value2);
        } else {
            PostValue(page, window.position, first, false, true, g_windows.value1);
            PostValue(page, window.position, first, true, true, g_windows.value2);
        }
    }
}

void LabelDrawStep()
{
    LabelItem item;
    if (!LabelQueueTake(item))
        return;
    TextAt texts[2];
    const int count = CaptionTexts(item.label, item.position, texts);
    std::uint8_t first = 0;
    std::uint8_t last = 0;
    if (count == 0 || !WindowRows(item.position, first, last))
        return;
    for (int i = 0; i < count; ++i) {
        const TextAt& t = texts[i];
        const std::int16_t rowY = static_cast<std::int16_t>(RowY(first) + 42 * t.rowUp);
        PostOwnText(item.page, LangText(t.text), t.x, rowY, t.align, t.inverse);
    }
}
