#include "KXD4/FwLightbar.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "KXD4/Eeprom.hpp"
#include "KXD4/FwCmdBuf.hpp"
#include "KXD4/FwGps.hpp"
#include "KXD4/FwLinePage.hpp"
#include "KXD4/FwLang.hpp"
#include "KXD4/FwNodes.hpp"
#include "KXD4/FwPathStore.hpp"
#include "KXD4/FwRunQueue.hpp"

namespace {

// The run page's option (a 32-bit choice) to show the current segment
// number in curve mode.
bool SegmentNumberShown() { return EeGet32(kEeShowSegNumber) != 0; }

LightbarState g_lb;

constexpr std::size_t kEeShiftOption = 496;
constexpr std::uint8_t kTopForm = 1;
constexpr std::uint8_t kPageForm = 8;
constexpr std::uint8_t kPageLayout = 3;

struct Layout {
    std::int16_t yStraight, yCurve, heightStraight, heightCurve;
    std::uint8_t noTrackElement;
};
constexpr Layout kLayouts[4] = {
    {18 + 256, 23 + 256, 18, 13, 16},
    {251, 0 + 256, 41, 36, 16},
    {223, 228, 69, 64, 15},
    {180, 176, 112, 75, 16},
};

std::uint8_t Mode() { return eeImage[kEeGuidanceMode]; }
bool CurveMode() { return (Mode() & 0xF0) == 0x70; }
bool CircleMode() { return (Mode() & 0xF0) == 0x90; }
bool StraightOrCircle() { return (Mode() & 0xF0) == 0x30 || CircleMode(); }
bool CurveMapActive() { return RunQueue().in.curveMapActive; }

std::int16_t LayoutY(std::uint8_t layout)
{
    const Layout& l = kLayouts[std::min<std::uint8_t>(layout, 3)];
    return CurveMode() ? l.yCurve : l.yStraight;
}

std::int16_t LayoutHeight(std::uint8_t layout)
{
    const Layout& l = kLayouts[std::min<std::uint8_t>(layout, 3)];
    return CurveMode() ? l.heightCurve : l.heightStraight;
}

std::int16_t Clamp(std::int32_t v, std::int32_t high)
{
    return static_cast<std::int16_t>(std::clamp<std::int32_t>(v, 0, high));
}

void ClearBox(std::uint8_t layer, std::int16_t x, std::int16_t y, std::int16_t w, std::int16_t h)
{
    RunList list;
    CmdBegin(layer);
    CmdFillRect(x, y, w, h, true);
    list.Post();
}

// The message line of a form: the top form's at (0, 275), the page's at (0, 235).
void ClearMessageLine(std::uint8_t form)
{
    if (form == kPageForm)
        ClearBox(kPageForm, 0, 235, 200, 16);
    else
        ClearBox(CurveMapActive() ? kPageForm : kTopForm, 0, 275, 139, 16);
}

bool MessageShown(std::uint8_t form)
{
    return form == kPageForm ? g_lb.curveMessageShownPage || g_lb.circleMessageShownPage
                             : g_lb.curveMessageShownTop || g_lb.circleMessageShownTop;
}

void Messages(std::uint8_t form, std::uint8_t curveElement, std::uint8_t circleElement)
{
    bool& curveShown = form == kPageForm ? g_lb.curveMessageShownPage : g_lb.curveMessageShownTop;
    bool& circleShown = form == kPageForm ? g_lb.circleMessageShownPage : g_lb.circleMessageShownTop;
    if (CurveMode()) {
        if (g_lb.in.curveMessage && !curveShown) {
            RunQueuePost(form == kTopForm && CurveMapActive() ? 21 : curveElement);
            curveShown = true;
        }
    } else if (CircleMode()) {
        if (g_lb.in.circleMessage && !circleShown) {
            RunQueuePost(circleElement);
            circleShown = true;
        } else if (!g_lb.in.circleMessage && circleShown) {
            ClearMessageLine(form);
            circleShown = false;
        }
    }
}

// The shared part of both forms: erase, no-track message, cursor or messages.
void Pass(std::uint8_t form, std::uint8_t layout, std::int16_t x, std::int16_t headingX, std::int16_t oldX,
          std::uint8_t thickness, std::uint8_t curveElement, std::uint8_t circleElement)
{
    bool& noTrackShown = form == kPageForm ? g_lb.lbNoTrackShownPage : g_lb.lbNoTrackShown;
    if (noTrackShown) {
        if (g_lb.in.trackDefined) {
            ClearMessageLine(form);
            noTrackShown = false;
        }
    } else {
        if (!MessageShown(form))
            LightbarErase(form, oldX, layout);
        if (!g_lb.in.trackDefined) {
            RunQueuePost(form == kPageForm ? 17 : kLayouts[layout].noTrackElement);
            g_lb.in.trackNumber = 0;
            g_lb.gShownTrackNo = -1;
            noTrackShown = true;
        }
    }
    if (Gps().fix.differential == '2' && !g_lb.in.guidanceLost && !noTrackShown && !MessageShown(form))
        LightbarCursor(form, x, headingX, layout, thickness);
    else
        Messages(form, curveElement, circleElement);
}

void DrawText(const char* text, std::int16_t x, std::int16_t y, std::uint8_t font)
{
    if (text != nullptr)
        CmdTextAt(text, x, y, font, 0);
}

// The track number with the side of the field, or the curve value, drawn
// each time the form's readouts come round, as the off-track value beside it
// is: drawn only when it changed, a drawing taken away after its list was
// posted would leave the field empty for as long as the track stays the same.
// A list that found no room brings the readouts round again on the form's
// next pass; both forms share gShownTrackNo, so each keeps whether its own
// drawing was lost.
void LeftField(std::uint8_t layer, std::int16_t x, std::int16_t y, std::int16_t w, std::int16_t h, std::uint8_t font,
               bool& lost)
{
    char text[32];
    if (CurveMode() && SegmentNumberShown()) {
        RunList list;
        CmdBegin(layer);
        CmdFillRect(x, y, w, h, true);
        std::snprintf(text, sizeof text, "%d", g_lb.in.curveValue);
        DrawText(text, x, y, font);
        lost = !list.Post();
        return;
    }
    RunList list;
    CmdBegin(layer);
    CmdFillRect(x, y, w, h, true);
    std::snprintf(text, sizeof text, "%d", g_lb.in.trackNumber);
    if (g_lb.in.trackNumber != 0 && !CircleMode()) {
        TrackSideText();
        const char* side = LangText(g_lb.trackSideText);
        std::strncat(text, "-", sizeof text - std::strlen(text) - 1);
        if (side != nullptr)
            std::strncat(text, side, sizeof text - std::strlen(text) - 1);
    }
    DrawText(text, x, y, font);
    lost = !list.Post();
    if (!lost)
        g_lb.gShownTrackNo = g_lb.in.trackNumber;
}

void OffTrackField(std::uint8_t layer, std::int16_t x, std::int16_t y, std::int16_t w, std::int16_t h,
                   std::uint8_t font)
{
    char text[16];
    OffTrackText(g_lb.in.crossTrack, EeMetric(), text);
    // A line far from the machine has more digits than the field holds: the
    // smaller fonts first, then the whole feet or metres alone, rather than
    // digits run past the field or off the screen.
    while (font > 12 && TxtWidth(text, 0, font) > w)
        font = static_cast<std::uint8_t>(font - 2);
    if (TxtWidth(text, 0, font) > w) {
        if (char* point = std::strchr(text, '.'))
            *point = 0;
    }
    RunList list;
    CmdBegin(layer);
    CmdFillRect(x, y, w, h, true);
    DrawText(text, x, y, font);
    list.Post();
}

void ShiftValue(char* out, std::size_t size)
{
    const std::int32_t shift = g_lb.in.measuredShift;
    const std::int32_t value = EeMetric() ? shift * 254 / 10000 : (shift + 6) / 12;
    const char* unit = LangText(EeMetric() ? 331 : 329);
    std::snprintf(out, size, "%d %s", static_cast<int>(value), unit != nullptr ? unit : "");
}

}  // namespace

LightbarState& Lightbar()
{
    return g_lb;
}

void LightbarReset()
{
    g_lb = LightbarState{};
}

void OffTrackText(std::int32_t crossTrack, bool metric, char out[16])
{
    // Quarter inches x 254 / 400 are centimetres (6.35 mm each) and x 10 / 48
    // tenths of a foot: a metre off the line reads 0.99, not a tenth of it.
    // A line far from the machine (another field's) gives cross-tracks whose
    // scaled magnitude no longer fits 32 bits.
    const long long magnitude = std::llabs(static_cast<long long>(crossTrack));
    if (metric) {
        const long long cm = magnitude * 254 / 400;
        std::snprintf(out, 16, "%lld.%02lld", cm / 100, cm % 100);
    } else {
        const long long tenths = magnitude * 10 / 48;
        std::snprintf(out, 16, "%lld.%lld", tenths / 10, tenths % 10);
    }
}

int CurvePercent(std::uint32_t points)
{
    if (points > 32767)
        return 0;
    return std::min<int>(100, static_cast<int>((32767 - points) / 327));
}

void LightbarErase(std::uint8_t form, std::int16_t x, std::uint8_t layout)
{
    RunList list;
    CmdBegin(form == kPageForm || CurveMapActive() ? kPageForm : kTopForm);
    const std::int16_t y = LayoutY(layout);
    CmdLine(x, y, x, static_cast<std::int16_t>(y + LayoutHeight(layout)), 4, true);
    if (CurveMode()) {
        if (form == kPageForm) {
            CmdLine(0, 167, 199, 167, 7, true);
        } else {
            const std::int16_t hy = static_cast<std::int16_t>(kLayouts[layout].yCurve - 4);
            CmdLine(0, hy, 138, hy, 3, true);
        }
    }
    list.Post();
}

void LightbarCursor(std::uint8_t form, std::int16_t x, std::int16_t headingX, std::uint8_t layout,
                    std::uint8_t thickness)
{
    bool& curveShown = form == kPageForm ? g_lb.curveMessageShownPage : g_lb.curveMessageShownTop;
    bool& circleShown = form == kPageForm ? g_lb.circleMessageShownPage : g_lb.circleMessageShownTop;
    if ((CurveMode() && curveShown) || (CircleMode() && circleShown)) {
        ClearMessageLine(form);
        curveShown = false;
        circleShown = false;
    }
    RunList list;
    CmdBegin(form == kPageForm || CurveMapActive() ? kPageForm : kTopForm);
    const std::int16_t y = LayoutY(layout);
    const std::int16_t h = LayoutHeight(layout);
    if (g_lb.in.lightbarStyle == 2)
        CmdFrame(static_cast<std::int16_t>(x - thickness / 2), y, thickness, h, 1, 0);
    else
        CmdLine(x, y, x, static_cast<std::int16_t>(y + h), thickness, false);
    if (CurveMode()) {
        if (form == kPageForm && (headingX < 95 || headingX > 103)) {
            CmdLine(99, 167, headingX, 167, 7, false);
            const std::int16_t back = static_cast<std::int16_t>(headingX > 99 ? headingX - 5 : headingX + 5);
            CmdLine(back, 172, headingX, 167, 3, true);
            CmdLine(back, 162, headingX, 167, 3, true);
        } else if (form == kTopForm && (headingX < 67 || headingX > 71)) {
            const std::int16_t hy = static_cast<std::int16_t>(kLayouts[layout].yCurve - 4);
            CmdLine(69, hy, headingX, hy, 3, false);
        }
    }
    list.Post();
}

void LightbarStepTop(std::uint8_t layout)
{
    layout = std::min<std::uint8_t>(layout, 2);
    if (g_lb.fullRedrawTop)
        g_lb.lbNoTrackShown = false;
    const std::int16_t x = Clamp(g_lb.in.crossTrack / 8 + 68, 136);
    const std::int16_t hx = Clamp(g_lb.in.headingError * 7 / 1000 + 69, 138);
    std::int16_t& old = CurveMapActive() ? g_lb.cursorTop8 : g_lb.cursorTop1;
    Pass(kTopForm, layout, x, hx, old, 3, 19, 24);
    old = x;
    g_lb.headingTop = hx;
    if (g_lb.in.guidanceLost) {
        g_lb.in.trackNumber = 0;
        g_lb.in.crossTrack = 0;
    }
    bool due = g_lb.fullRedrawTop;
    if (!g_lb.fullRedrawTop) {
        if (g_lb.countdownTop != 0)
            --g_lb.countdownTop;
        due = g_lb.countdownTop == 0 || g_lb.in.trackNumber != g_lb.gShownTrackNo || g_lb.trackNumberLostTop;
    }
    if (due) {
        ReadoutsTop(layout);
        g_lb.countdownTop = 3;
        g_lb.fullRedrawTop = false;
    }
    GpsStatusUpdate(false, false);
}

void LightbarStepPage()
{
    if ((Nodes().shareState & 0x10) != 0) {
        g_lb.refreshDue = true;
        return;
    }
    if (g_lb.refreshDue) {
        g_lb.refreshDue = false;
        if (g_lb.lbNoTrackShownPage && g_lb.in.trackDefined)
            ClearMessageLine(kPageForm);
        GpsStatusUpdate(true, true);
        g_lb.fullRedrawPage = true;
        g_lb.steeringBlockRequest = true;
    }
    const std::int16_t x = Clamp(g_lb.in.crossTrack / 4 + 98, 196);
    const std::int16_t hx = Clamp(g_lb.in.headingError / 100 + 99, 199);
    Pass(kPageForm, kPageLayout, x, hx, g_lb.cursorPage, 4, 18, 25);
    g_lb.cursorPage = x;
    g_lb.headingPage = hx;
    if (g_lb.in.guidanceLost) {
        g_lb.in.trackNumber = 0;
        g_lb.in.crossTrack = 0;
    }
    if (g_lb.countdownPage != 0)
        --g_lb.countdownPage;
    if (g_lb.fullRedrawPage || g_lb.countdownPage == 0 || g_lb.in.trackNumber != g_lb.gShownTrackNo ||
        g_lb.trackNumberLostPage) {
        ReadoutsPage();
        g_lb.countdownPage = 3;
    }
    if (StraightOrCircle() && eeImage[kEeShiftOption] != 0)
        ShiftReadout(true);
    if (g_lb.steeringBlockRequest) {
        g_lb.steeringBlockRequest = false;
        if ((RunQueue().in.steerStatus & 0x04) != 0)
            RunQueuePost(13);
    }
    GpsStatusUpdate(false, true);
    if (g_lb.fullRedrawPage && CurveMode())
        RunQueuePost(23);
    g_lb.fullRedrawPage = false;
}

void ReadoutsTop(std::uint8_t layout)
{
    layout = std::min<std::uint8_t>(layout, 2);
    const bool page = CurveMapActive();
    const std::uint8_t layer = page ? kPageForm : kTopForm;
    static constexpr std::int16_t kRowY[3] = {254, 212, 170};
    const std::int16_t fieldX = layout == 2 ? (page ? 96 : 92) : 91;
    OffTrackField(layer, fieldX, kRowY[layout], 44, 14, 14);
    LeftField(layer, 1, kRowY[layout], 60, 14, 14, g_lb.trackNumberLostTop);
}

void ReadoutsPage()
{
    OffTrackField(kPageForm, 136, 124, 63, 16, 16);
    LeftField(kPageForm, 1, 124, 66, 16, 16, g_lb.trackNumberLostPage);
    if (StraightOrCircle() && eeImage[kEeShiftOption] != 0 &&
        (g_lb.fullRedrawPage || g_lb.in.measuredShift != g_lb.shiftShown || g_lb.shiftLostPage)) {
        g_lb.shiftLostPage = !ShiftReadout(false);
        if (!g_lb.shiftLostPage)
            g_lb.shiftShown = g_lb.in.measuredShift;
    }
    if (CurveMode()) {
        char text[16];
        std::snprintf(text, sizeof text, " %3d %%", CurvePercent(Path().count));
        // Padding blanks of the numeric font, all but the one before the sign.
        for (char* c = text; c[0] != 0 && c[1] != 0; ++c)
            if (c[0] == ' ' && c[1] != '%')
                c[0] = 14;
        RunList list;
        CmdBegin(kPageForm);
        CmdTextAt(text, 0, 3, 16, 0);
        list.Post();
    }
}

bool ShiftReadout(bool blink)
{
    const char* label = LangText(450);
    const std::int16_t labelWidth = label != nullptr ? static_cast<std::int16_t>(TxtWidth(label, 0, 12)) : 0;
    RunList list;
    CmdBegin(kPageForm);
    if (!blink) {
        if (g_lb.fullRedrawPage || g_lb.shiftLostPage)
            DrawText(label, 1, 86, 12);
        const std::int16_t from = static_cast<std::int16_t>(labelWidth + 4);
        CmdFillRect(from, 86, static_cast<std::int16_t>(130 - from), 14, true);
        if (eeImage[kEeShiftOption] == 0) {
            DrawText(LangText(451), from, 86, 12);
        } else if (g_lb.in.shiftState == 2) {
            char text[32];
            ShiftValue(text, sizeof text);
            DrawText(text, from, 86, 12);
        } else {
            DrawText(LangText(330), from, 86, 12);
        }
    } else {
        const std::uint8_t n = g_lb.in.blinkCountdown;
        if (n == 0 || n % 3 != 0)
            return true;
        CmdFillRect(1, 86, labelWidth, 14, true);
        if (n % 6 != 0)
            DrawText(LangText(451), 1, 86, 12);
    }
    return list.Post();
}

void TrackSideText()
{
    const int h = (g_lb.in.referenceHeading + 5) / 10;
    const bool left = g_lb.in.side > 0;
    std::uint16_t text = 0;
    if (h >= 46 && h <= 135)
        text = left ? 296 : 300;
    else if (h >= 136 && h <= 225)
        text = left ? 298 : 302;
    else if (h >= 226 && h <= 315)
        text = left ? 300 : 296;
    else
        text = left ? 302 : 298;
    g_lb.trackSideText = text;
}
