#include "KXD4/FwNav.hpp"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "KXD4/Eeprom.hpp"
#include "KXD4/FwCmdBuf.hpp"
#include "KXD4/FwGeo.hpp"
#include "KXD4/FwGps.hpp"
#include "KXD4/FwLang.hpp"
#include "KXD4/FwLightbar.hpp"
#include "KXD4/FwMain.hpp"
#include "KXD4/FwNumbers.hpp"
#include "KXD4/FwRings.hpp"
#include "KXD4/FwRunQueue.hpp"

namespace {

NavState g_nav;

constexpr std::uint8_t kNavLayer = 8;
constexpr std::uint8_t kKeyA = 5;
constexpr std::uint8_t kKeyD = 8;
constexpr std::uint8_t kKeyE = 9;
constexpr std::uint8_t kKeyF = 10;
constexpr std::uint8_t kKeyG = 11;
constexpr std::uint8_t kFirstEntryKey = 12;

bool FixHeld() { return Gps().fix.quality >= '2'; }
bool OwnPositionValid()
{
    return Gps().fix.latitude != kNavNoLatitude && Gps().fix.longitude != kNavNoLongitude && FixHeld();
}
std::uint8_t Key() { return Fw().keyIndex; }

double ReadDouble(std::size_t offset)
{
    double v = 0.0;
    std::memcpy(&v, eeImage.data() + offset, sizeof v);
    return v;
}
void WriteDouble(std::size_t offset, double v)
{
    std::memcpy(eeImage.data() + offset, &v, sizeof v);
    EeMarkDirty(offset, sizeof v);
}
std::size_t PointOffset(std::uint8_t point) { return kEeNavPoints + 16u * point; }

void Sound(std::uint8_t pattern)
{
    RunList list;
    CmdSound(pattern);
    list.Post();
}

void ClearBox(std::int16_t x, std::int16_t y, std::int16_t w, std::int16_t h, std::uint8_t font = 0)
{
    RunList list;
    CmdBegin(kNavLayer);
    if (font != 0)
        gTxtFont = font;
    CmdFillRect(x, y, w, h, true);
    list.Post();
}

void VehicleMarker()
{
    RunList list;
    CmdBegin(kNavLayer);
    CmdFillRect(95, 173, 3, 3, false);
    CmdFillRect(104, 173, 3, 3, false);
    CmdFillRect(95, 183, 3, 3, false);
    CmdFillRect(104, 183, 3, 3, false);
    list.Post();
}

void LayerClearShow()
{
    static constexpr std::uint8_t kClearShow[] = {128, 2, 0x1B, kNavLayer, 0, 0};
    CmdPostLocal(kClearShow);
}

void PointSelector()
{
    RunList list;
    CmdBegin(12);
    for (std::uint8_t i = 0; i < 5; ++i) {
        const std::int16_t x = static_cast<std::int16_t>(80 + 20 * i);
        char letter[2] = {static_cast<char>((i == g_nav.pointNo ? 'A' : 'a') + i), 0};
        if (i == g_nav.pointNo) {
            CmdTextAt(letter, x, 266, 14, 0);
            CmdFrame(static_cast<std::int16_t>(x - 3), 263, i == 0 ? 16 : 17, 22, 1, 1);
        } else {
            CmdTextAt(letter, x, 266, 12, 0);
        }
    }
    list.Post();
}

// Copies a NUL-terminated text into the value-text record NumFieldDrawSmall draws.
void SmallValue(const char* text, std::uint16_t x, std::uint16_t y)
{
    std::uint8_t record[40] = {0x80, 0, 0x14};
    const std::size_t n = std::min<std::size_t>(std::strlen(text), sizeof record - 4);
    std::memcpy(record + 3, text, n);
    record[3 + n] = 0;
    record[1] = static_cast<std::uint8_t>(n + 2);
    RunList list;
    NumFieldDrawSmall(record, 0, x, y);
    list.Post();
}

void NextPoint()
{
    g_nav.pointNo = static_cast<std::uint8_t>((g_nav.pointNo + 1) % 5);
    eeImage[kEeNavPointNo] = g_nav.pointNo;
    EeMarkDirty(kEeNavPointNo, 1);
    NavSelectPoint();
    PointSelector();
    NavPageRefresh();
    g_nav.entryState = 0;
}

void LeavePage()
{
    g_nav.pageActive = false;
    Sound(4);
    if (RunQueue().in.guidancePageActive) {
        LayerClearShow();
        RunQueuePost(5);
        GpsStatusUpdate(true, true);
        Lightbar().fullRedrawTop = true;
        Lightbar().fullRedrawPage = true;
    } else {
        static constexpr std::uint8_t kPageEnd[] = {128, 2, 0x07, 0, 0, 0};
        CmdPostLocal(kPageEnd);
    }
    g_nav.entryOpen = false;
    g_nav.entryState = 0;
}

}  // namespace

NavState& Nav() { return g_nav; }
void NavReset() { g_nav = NavState{}; }

double NavPointLatitude(std::uint8_t point) { return ReadDouble(PointOffset(point)); }
double NavPointLongitude(std::uint8_t point) { return ReadDouble(PointOffset(point) + 8); }
void NavPointStore(std::uint8_t point, double latitude, double longitude)
{
    WriteDouble(PointOffset(point), latitude);
    WriteDouble(PointOffset(point) + 8, longitude);
}

std::uint16_t NavDirectionText(std::int16_t rel)
{
    static constexpr std::int16_t kBelow[] = {221, 681, 1121, 1581, 2021, 2481, 2921, 3381};
    for (std::uint16_t i = 0; i < 8; ++i)
        if (rel < kBelow[i])
            return static_cast<std::uint16_t>(296 + i);
    return 296;
}

NavDistanceText NavFormatDistance(std::int32_t inches, bool metric, std::int16_t relBearing)
{
    NavDistanceText t{};
    std::uint32_t value = 0;
    bool tenths = false;
    bool overflow = false;
    if (!metric) {
        const std::int32_t feet = (inches + 6) / 12;
        t.unitText = 292;
        if (feet > 527472) {
            overflow = true;
            t.unitText = 293;
        } else if (feet >= 5281) {
            value = static_cast<std::uint32_t>((feet + 264) / 528);
            tenths = true;
            t.unitText = 293;
        } else {
            value = static_cast<std::uint32_t>(feet);
        }
    } else {
        t.unitText = 294;
        if (inches > 3933071) {
            overflow = true;
            t.unitText = 295;
        } else {
            const std::int32_t metres = static_cast<std::int32_t>((std::int64_t(inches) * 254 + 5000) / 10000);
            if (metres >= 2001) {
                value = static_cast<std::uint32_t>((metres + 50) / 100);
                tenths = true;
                t.unitText = 295;
            } else {
                value = static_cast<std::uint32_t>(metres);
            }
        }
    }
    if (overflow)
        std::snprintf(t.number, sizeof t.number, "000");
    else if (tenths)
        std::snprintf(t.number, sizeof t.number, "%u.%u", value / 10, value % 10);
    else
        std::snprintf(t.number, sizeof t.number, "%u", value);
    t.directionText = !overflow && value != 0 ? NavDirectionText(relBearing) : 0;
    return t;
}

void NavSelectPoint()
{
    g_nav.pointNo = eeImage[kEeNavPointNo] < 5 ? eeImage[kEeNavPointNo] : 0;
    g_nav.pointValid = NavPointLatitude(g_nav.pointNo) != kNavNoLatitude &&
                       NavPointLongitude(g_nav.pointNo) != kNavNoLongitude;
    RunQueue().in.pointNumber = g_nav.pointNo;
}

void NavCompute()
{
    if (!FixHeld()) {
        g_nav.redraw = true;
        return;
    }
    const GpsFix& fix = Gps().fix;
    const auto dN = static_cast<std::int32_t>((NavPointLatitude(g_nav.pointNo) - fix.latitude) * gInchesPerDegLat);
    const auto dE = static_cast<std::int32_t>((NavPointLongitude(g_nav.pointNo) - fix.longitude) * gInchesPerDegLon);
    g_nav.distance = static_cast<std::int32_t>(std::sqrt(double(dN) * dN + double(dE) * dE));
    auto bearing = static_cast<std::int32_t>(std::atan2(double(dE), double(dN)) * 1800.0 / M_PI);
    if (bearing >= 3600)
        bearing = 0;
    if (bearing < 0)
        bearing += 3600;
    g_nav.bearing = static_cast<std::int16_t>(bearing);
    if (Gps().headingValid)
        g_nav.headingHold = static_cast<std::int16_t>(fix.heading);
    const std::int16_t direction = g_nav.headingHold;
    std::int32_t rel = bearing - direction;
    if (rel < 0)
        rel += 3600;
    if (rel >= 3600)
        rel = 0;
    g_nav.relBearing = static_cast<std::int16_t>(rel);
    g_nav.displayHeading = direction;
}

void NavDrawDistance()
{
    if (g_nav.entryState != 0)
        return;
    NavCompute();
    ClearBox(0, 90, 200, 16, 14);
    const NavDistanceText t = NavFormatDistance(g_nav.distance, EeMetric(), g_nav.relBearing);
    char text[64];
    const char* unit = LangText(t.unitText);
    if (t.directionText != 0) {
        const char* word = LangText(t.directionText);
        std::snprintf(text, sizeof text, "%s %s %s", t.number, unit ? unit : "", word ? word : "");
    } else {
        std::snprintf(text, sizeof text, "%s %s", t.number, unit ? unit : "");
    }
    SmallValue(text, 100, 90);
}

void NavDrawArrow()
{
    bool drewForced = false;
    if (g_nav.redraw || g_nav.relBearing != g_nav.drawnRelBearing || g_nav.distance != g_nav.drawnDistance) {
        const std::int32_t d = g_nav.distance;
        std::int32_t length = 0;
        if (EeMetric())
            length = d > 2362 ? 63 : (d * 60 + 1181) / 2362 + 3;
        else
            length = d > 1440 ? 63 : (d * 60 + 720) / 1440 + 3;
        const std::int32_t sine = GeoSinCos(g_nav.relBearing, 0);
        const std::int32_t cosine = GeoSinCos(g_nav.relBearing, 1);
        {
            RunList list;
            CmdBegin(kNavLayer);
            CmdLine(100, 180, static_cast<std::int16_t>(100 + g_nav.arrowEndX),
                    static_cast<std::int16_t>(180 + g_nav.arrowEndY), 1, true);
            list.Post();
        }
        VehicleMarker();
        const auto endX = static_cast<std::int16_t>(length * sine / 1024);
        const auto endY = static_cast<std::int16_t>(length * cosine / 1024);
        if (FixHeld()) {
            RunList list;
            CmdBegin(kNavLayer);
            CmdLine(100, 180, static_cast<std::int16_t>(100 + endX), static_cast<std::int16_t>(180 + endY), 1, false);
            list.Post();
        }
        g_nav.arrowEndX = endX;
        g_nav.arrowEndY = endY;
        g_nav.drawnRelBearing = g_nav.relBearing;
        g_nav.drawnDistance = g_nav.distance;
        drewForced = g_nav.redraw;
    }
    if (!drewForced) {
        if (g_nav.countDown > 0)
            --g_nav.countDown;
        if (g_nav.countDown != 0) {
            g_nav.redraw = false;
            return;
        }
    }
    g_nav.countDown = 3;
    if (FixHeld())
        NavDrawDistance();
    g_nav.redraw = false;
}

void NavPageRefresh()
{
    if (!FixHeld()) {
        RunQueuePost(9);
        ClearBox(0, 43, 200, 42);
        return;
    }
    RunQueuePost(11);
    if (g_nav.pointValid) {
        NavDrawDistance();
        g_nav.redraw = true;
    } else {
        ClearBox(37, 117, 126, 126);
        VehicleMarker();
        ClearBox(0, 90, 200, 16, 14);
        RunQueuePost(10);
    }
}

void NavPageEnter()
{
    g_nav.pageActive = true;
    RunQueuePost(8);
    g_nav.entryState = 0;
    RunQueue().in.pointEntry = 0;
    NavPageRefresh();
}

void NavKey()
{
    const std::uint8_t k = Key();
    if (g_nav.entryOpen) {
        NavEntryKey();
        RunQueue().in.pointEntry = g_nav.entryState;
        return;
    }
    if (k == kKeyG) {
        LeavePage();
        RunQueue().in.pointEntry = 0;
        return;
    }
    switch (g_nav.entryState) {
    case 0:
        if (Gps().fix.quality != g_nav.shownFix) {
            LayerClearShow();
            RunQueuePost(8);
            NavPageRefresh();
            g_nav.shownFix = Gps().fix.quality;
        }
        if (k == kKeyA) {
            NextPoint();
        } else if (k == kKeyF) {
            if (OwnPositionValid()) {
                g_nav.entryState = 1;
                RunQueuePost(11);
            }
        } else if (g_nav.pointValid) {
            NavDrawArrow();
        }
        break;
    case 1:
        if (k == kKeyA) {
            NextPoint();
        } else if (k == kKeyD) {
            g_nav.entryState = 2;
            RunQueuePost(11);
        } else if (k == kKeyF) {
            if (OwnPositionValid()) {
                NavPointStore(g_nav.pointNo, Gps().fix.latitude, Gps().fix.longitude);
                g_nav.pointValid = true;
                g_nav.entryState = 0;
                NavDrawDistance();
            }
            g_nav.entryState = 0;
            RunQueuePost(11);
        }
        break;
    case 2:
        if (k == kKeyD)
            NavEntryBegin(true);
        break;
    case 3:
        if (k == kKeyE) {
            NavEntryBegin(false);
            g_nav.pointValid = false;
        }
        break;
    default: g_nav.entryState = 0; break;
    }
    RunQueue().in.pointEntry = g_nav.entryState;
}

void NavEntryBegin(bool latitude)
{
    Sound(4);
    if (latitude)
        ClearBox(70, 131, 111, 33, 12);
    else
        ClearBox(70, 89, 114, 33, 12);
    NumberState& n = Numbers();
    n.entryField = {0x80, 3, 0x14, '0', 0};
    n.entryFlags = kEntryRestart | kEntryDecimalsAllowed;
    n.entryCount = 0;
    n.entryMaxDigits = 12;
    n.entryMaxDecimals = 12;
    g_nav.entryOpen = true;
    g_nav.entryNegative = false;
    g_nav.entryKey = latitude ? kKeyD : kKeyE;
}

void NavEntryToggleSign()
{
    Sound(4);
    g_nav.entryNegative = !g_nav.entryNegative;
    const char* sign = g_nav.entryNegative ? "-" : "+";
    RunList list;
    CmdBegin(kNavLayer);
    if (g_nav.entryState == 2) {
        CmdTextFramed(sign, 60, 129, 12);
    } else {
        CmdTextFramed(sign, 60, 87, 12);
        if (!g_nav.entryNegative)
            CmdFillRect(177, 99, 15, 15, false);
    }
    list.Post();
}

void NavEntryKey()
{
    const std::uint8_t k = Key();
    if (k == 0 || k == 5 || k == 6 || k == 7)
        return;
    if (k == kKeyF) {
        NavEntryToggleSign();
        return;
    }
    const bool latitude = g_nav.entryState == 2;
    if (k >= kFirstEntryKey) {
        NumEntryKey(nullptr);
        RunList list;
        NumFieldDrawSmall(Numbers().entryField.data(), 0, latitude ? 121 : 123, latitude ? 139 : 97);
        list.Post();
        return;
    }
    Sound(4);
    {
        RunList list;
        CmdBegin(kNavLayer);
        CmdFillRect(60, latitude ? 129 : 87, 140, 37, latitude);
        list.Post();
    }
    NavEntryCommit();
    g_nav.entryOpen = false;
}

void NavEntryCommit()
{
    NumberState& n = Numbers();
    if (n.entryFlags & kEntryRestart) {
        n.entryField[1] = 3;
        n.entryField[3] = '0';
        n.entryField[4] = 0;
    }
    const char* text = reinterpret_cast<const char*>(n.entryField.data() + 3);
    const std::size_t length = std::min<std::size_t>(std::strlen(text), n.entryField.size() - 3);
    double whole = 0.0;
    std::size_t i = 0;
    for (std::size_t digits = 0; i < length && text[i] != '.' && text[i] != kCodePoint; ++i)
        if (text[i] >= '0' && text[i] <= '9' && digits++ < 12)
            whole = whole * 10 + (text[i] - '0');
    double fraction = 0.0;
    double scale = 1.0;
    if (i < length)
        for (std::size_t j = i + 1, digits = 0; j < length && digits < 12; ++j)
            if (text[j] >= '0' && text[j] <= '9') {
                fraction = fraction * 10 + (text[j] - '0');
                scale *= 10;
                ++digits;
            }
    double value = whole + fraction / scale;
    const bool latitude = g_nav.entryState == 2;
    if ((latitude && value > 90.0) || value > 180.0)
        value = 0.0;
    if (g_nav.entryNegative)
        value = -value;
    const std::size_t at = PointOffset(g_nav.pointNo) + (latitude ? 0 : 8);
    WriteDouble(at, value);
    if (!latitude)
        g_nav.pointValid = true;
    if (Key() == kKeyG) {
        g_nav.entryState = 0;
        return;
    }
    FormatDegrees(value);
    {
        RunList list;
        CmdBegin(kNavLayer);
        CmdTextAt(g_nav.valueText + 1, -193, 139, 14, 0);
        list.Post();
    }
    if (Key() != g_nav.entryKey)
        Fw().postedKey = Key();
    g_nav.entryState = latitude ? 3 : 0;
    RunQueuePost(11);
}

void FormatDegrees(double value)
{
    char sign = ' ';
    if (value < 0) {
        sign = '-';
        value = -value;
    }
    auto d = static_cast<std::uint8_t>(static_cast<std::uint32_t>(value));
    const double f = (value - static_cast<std::uint32_t>(value)) * 1000000000.0;
    auto g = static_cast<std::uint32_t>(f);
    if ((f - g) * 10 >= 5)
        ++g;
    // Rounded up to a whole degree: nine digits cannot hold it.
    if (g >= 1000000000u) {
        g = 0;
        ++d;
    }
    char* out = g_nav.valueText + 1;
    const int n = std::snprintf(out, sizeof g_nav.valueText - 1, "%c%u.%09u%c", sign, d, g, 23);
    g_nav.valueText[0] = static_cast<char>(n + 1);
}
