/*
 * Draws the guidance view and carries out the guidance soft keys of the run page and the key page.
 * GuidanceKeyStep takes the key left by GuidanceKeyPost, hands it to the handler of the page that
 * is up, then draws the view or the lightbar page. Taking the screen spans several passes:
 * ShowOwnPage notes the wanted page and posts a take-over record, and GuidanceOwnPageEntered draws
 * it later. If another client owns the screen, GuidancePageRequest first runs a release exchange,
 * one step per call. Everything that must outlast a pass, such as the line to erase next time, is
 * kept in g_view.
 */
#include "KXD4/FwGuidanceView.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "KXD4/Eeprom.hpp"
#include "KXD4/FwCmdBuf.hpp"
#include "KXD4/FwCurveMap.hpp"
#include "KXD4/FwGeo.hpp"
#include "KXD4/FwGps.hpp"
#include "KXD4/FwGuidance.hpp"
#include "KXD4/FwLang.hpp"
#include "KXD4/FwLightbar.hpp"
#include "KXD4/FwMain.hpp"
#include "KXD4/FwModes.hpp"
#include "KXD4/FwNav.hpp"
#include "KXD4/FwNodes.hpp"
#include "KXD4/FwRings.hpp"
#include "KXD4/FwRowEnd.hpp"
#include "KXD4/FwRunQueue.hpp"
#include "KXD4/IO_NRV.hpp"

namespace {

constexpr std::size_t kEeGuidanceView = 484;
// The record is 24 bytes: latitude and longitude as doubles at +0 and +8, then the north and east
// parts of the direction as floats at +16 and +20. LineHere writes it in this layout.
constexpr std::size_t kEePointRecord = 216;
constexpr std::size_t kEeMetric = 443;
constexpr std::size_t kEeShiftKeys = 548;
constexpr std::uint8_t kLayer = 8;
constexpr std::uint8_t kClick = 4;
constexpr std::uint8_t kCloseKey = 1;
constexpr std::uint8_t kKeyB = kKeyA + 1;
constexpr std::uint8_t kKeyC = kKeyA + 2;
constexpr std::uint8_t kKeyE = kKeyA + 4;
constexpr std::uint8_t kShiftLeftKey = 15;
constexpr std::uint8_t kRecentreKey = 16;
constexpr std::uint8_t kShiftRightKey = 17;
constexpr std::uint8_t kMoveTo = 0x12;
constexpr std::uint8_t kLineBy = 0x15;
constexpr std::uint8_t kLineDraw = 4;
// The same line record sent with this style instead of kLineDraw takes the line off again, so an
// erase must repeat exactly the end points that were drawn.
constexpr std::uint8_t kLineErase = 20;
// In the unit of Guidance().gOffset, which DrawTexts treats as inches. The left key passes it
// negated.
constexpr float kShiftStep = 1.2F;
// The view's texts and steering icon, left of and above its box.
constexpr std::int16_t kOffsetX = 1;
// Y grows upwards on this screen. The view box ends at kViewTop = 196, so rows 212 and 254 stay
// clear of the line and its erasing.
constexpr std::int16_t kOffsetY = 254;
constexpr std::int16_t kTrackX = 1;
constexpr std::int16_t kTrackY = 212;
constexpr std::int16_t kIconX = 170;
constexpr std::int16_t kIconY = 212;

GuidanceViewState g_view;

std::uint8_t Family() { return static_cast<std::uint8_t>(Fw().machineType >> 4); }
bool CurveType() { return Fw().machineType >= 0x70 && Fw().machineType <= 0x7F; }
bool CircleType() { return Family() == 0x9; }
// Selects where the run page has its resume key: layout 1 puts it on B and layout 2 on C.
std::uint8_t Layout() { return static_cast<std::uint8_t>(Fw().machineType & 0x03); }
bool KeyPage() { return RunQueue().in.guidancePageActive; }
bool OwnPage() { return Nodes().pageOwner == kOwnSource; }
void Click() { SndPlay(kClick, 0); }

bool FramePassed(std::uint16_t deadline)
{
    // The signed 16-bit difference keeps the test right when the counter wraps. With deadline 5
    // and counter 65530 the difference is -11, so the deadline is still ahead; at equality it has
    // passed. It holds for spans below 32768 frames.
    return static_cast<std::int16_t>(NRV().frameCounter - deadline) >= 0;
}

void SendOwnership(std::uint8_t destination, std::uint8_t x)
{
    // The first byte counts the bytes after it. GuidancePageRequest sends x = 2 to ask the owner
    // for the screen and x = 3 when it takes the screen over.
    const std::uint8_t msg[] = {2, 0x05, x};
    CanQueueMessage(5, 0xEF, FwOwnAddress(), destination, msg);
}

void PutEe32(std::size_t offset, std::uint32_t value)
{
    // Written byte by byte, lowest first, so the stored order does not depend on the processor.
    for (unsigned i = 0; i < 4; ++i)
        eeImage[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
    EeMarkDirty(offset, 4);
}

// The own node takes the screen; the controller-page mode follows on the
// next pass.
void TakeScreen()
{
    // A record is source, count, opcode and arguments. The count covers the opcode and its
    // arguments, here 3, so the two closing zeros lie outside it.
    static constexpr std::uint8_t kTake[] = {kOwnSource, 3, 0x10, 8, 1, 0, 0};
    CmdPostLocal(kTake);
}

void PostPageEnd()
{
    static constexpr std::uint8_t kEnd[] = {kOwnSource, 2, 0x07, 0, 0, 0};
    CmdPostLocal(kEnd);
}

// Shows the own page's content now when the page is already up, else once
// the controller-page mode has cleared its layer.
void ShowOwnPage(std::uint8_t page)
{
    // With the mode already entered there is no further entry that would call
    // GuidanceOwnPageEntered, so it is called here. The page number must be set first, because
    // that function reads and clears it.
    if (Fw().mode == 4 && Fw().modePrevious == 4 && OwnPage()) {
        g_view.pendingPage = page;
        GuidanceOwnPageEntered();
        return;
    }
    g_view.pendingPage = page;
    TakeScreen();
}

void ViewStart()
{
    // Everything remembered from an earlier view is dropped. The empty line makes the first erase
    // emit nothing, shownValid = false forces both texts to be considered changed, and icon 0
    // differs from either drawn icon, so the steering state is drawn on the first pass that
    // reports it.
    g_view.exchange = false;
    g_view.line = GuidanceViewLine{};
    g_view.passes = 0;
    g_view.shownValid = false;
    g_view.icon = 0;
    Fw().guidanceView = true;
    Nodes().viewMarker = 1;
    GuidanceStatusBroadcast(1);
    ShowOwnPage(12);
}

void Resume()
{
    // Bit 0x08 decides only about the click; the event bit 0x40 is set either way. Callers check
    // SteeringReported and GuidanceActive beforehand.
    if ((SteerState() & 0x08) != 0)
        Click();
    Guidance().gGuidanceEvents = static_cast<std::uint8_t>(Guidance().gGuidanceEvents | 0x40);
}

bool SteeringReported() { return (SteerState() & 0x04) != 0; }

// A new line through the machine along its heading, in the point-line record.
void LineHere()
{
    const double latitude = Gps().fix.latitude;
    const double longitude = Gps().fix.longitude;
    // The heading in degrees becomes a direction vector of length 100000, north from the cosine
    // and east from the sine. A heading of 90 gives north close to 0 and east 100000.
    const double heading = Gps().smoothedHeading * M_PI / 180.0;
    const float north = static_cast<float>(std::cos(heading) * 100000.0);
    const float east = static_cast<float>(std::sin(heading) * 100000.0);
    std::memcpy(eeImage.data() + kEePointRecord, &latitude, 8);
    std::memcpy(eeImage.data() + kEePointRecord + 8, &longitude, 8);
    std::memcpy(eeImage.data() + kEePointRecord + 16, &north, 4);
    std::memcpy(eeImage.data() + kEePointRecord + 20, &east, 4);
    EeMarkDirty(kEePointRecord, 24);
    Guidance().steerHoldOff = 5;
    GuidanceReference();
    GuidanceMarkChanged();
}

void KeyPageClose()
{
    Click();
    RunQueue().in.guidancePageActive = false;
    // The stored word is zeroed too, so the closed state is kept in the EEPROM image and not just
    // in the run flags.
    PutEe32(kEeGuidanceView, 0);
    Nodes().viewMarker = 0;
    PostPageEnd();
}

void KeyPageKeys(std::uint8_t key)
{
    switch (key) {
    case kKeyE:
        if (SteeringReported() && GuidanceActive(true))
            Resume();
        return;
    case kKeyF:
        Click();
        GuidanceNavOpen();
        return;
    // G has two meanings: family 5 lays a new line through the machine, and curve types toggle the
    // curve option and redraw. Other types ignore it without a click.
    case kKeyG:
        if (Family() == 0x5) {
            Click();
            LineHere();
        } else if (CurveType()) {
            Click();
            RunQueue().in.curveOption = !RunQueue().in.curveOption;
            RunQueuePost(5);
        }
        return;
    case kCloseKey:
        KeyPageClose();
        return;
    case kKeyA:
        if (CurveType()) {
            Click();
            RunQueue().in.curveMapActive = true;
            CurveMapInit();
        }
        return;
    case kShiftLeftKey:
    case kShiftRightKey:
        if (eeImage[kEeShiftKeys] != 0) {
            Click();
            GuidanceShiftLine(key == kShiftLeftKey ? -kShiftStep : kShiftStep, false);
        }
        return;
    case kRecentreKey:
        Click();
        // Shifting by the negated offset cancels it: an offset of 24 is shifted by -24. Unlike the
        // two shift keys, this one does not depend on the EEPROM switch.
        GuidanceShiftLine(static_cast<float>(-Guidance().gOffset), false);
        return;
    default:
        return;
    }
}

void RunPageKeys(std::uint8_t key)
{
    switch (key) {
    case kKeyA:
        Click();
        GuidanceMarkChanged();
        return;
    case kKeyB:
        // In layout 1 with steering reported, B is the resume key and does nothing while guidance
        // is inactive. In all other cases it opens the point-navigation page.
        if (SteeringReported() && Layout() == 1) {
            if (GuidanceActive(true))
                Resume();
        } else {
            Click();
            GuidanceNavOpen();
        }
        return;
    case kKeyC:
        if (SteeringReported() && Layout() == 2 && GuidanceActive(true))
            Resume();
        return;
    default:
        return;
    }
}

void LineRecord(const GuidanceViewLine& line, std::uint8_t style)
{
    // A line that was not drawn gives no record, so callers can erase the previous line without
    // testing it.
    if (!line.shown)
        return;
    // The end point is sent relative to the start. Both pairs are packed as 12-bit two's
    // complement: one byte with the high nibbles of x and y, then the two low bytes. A step of dx
    // = -90, dy = 196 becomes F0 A6 C4.
    const int dx = line.x2 - line.x1;
    const int dy = line.y2 - line.y1;
    const std::uint8_t bytes[] = {
        kOwnSource, 4, kMoveTo,
        static_cast<std::uint8_t>(((line.x1 >> 8) & 0x0F) << 4 | ((line.y1 >> 8) & 0x0F)),
        static_cast<std::uint8_t>(line.x1), static_cast<std::uint8_t>(line.y1),
        kOwnSource, 5, kLineBy,
        static_cast<std::uint8_t>(((dx >> 8) & 0x0F) << 4 | ((dy >> 8) & 0x0F)),
        static_cast<std::uint8_t>(dx), static_cast<std::uint8_t>(dy), style};
    CmdRaw(bytes, sizeof bytes);
}

std::int32_t RoundedEighths(std::int32_t inches)
{
    // Eight inches make one pixel, with halves rounded away from zero on both sides: 3 gives 0, 4
    // gives 1 and -12 gives -2. Rounding the magnitude keeps left and right symmetrical.
    return inches >= 0 ? (inches + 4) / 8 : -((-inches + 4) / 8);
}

void DrawTexts()
{
    GuidanceState& g = Guidance();
    // A changed track or offset is drawn at once; otherwise the offset is repeated on every third
    // pass. The track text is repainted only when the number changed or nothing valid is shown.
    const bool trackChanged = !g_view.shownValid || g.trackNumberSigned != g_view.shownTrack;
    const bool offsetChanged = !g_view.shownValid || g.gOffset != g_view.shownOffset;
    ++g_view.passes;
    if (g_view.passes % 3 != 0 && !trackChanged && !offsetChanged)
        return;
    char text[24];
    if (eeImage[kEeMetric] == 1) {
        // The integer steps are meant to be taken from left to right and cut the value to quarter
        // metres. An offset of 100 inches gives 10, then 250 cm, shown as 2.50; 9 inches gives
        // 0.00. The sign is dropped.
        const std::int32_t cm = std::abs(g.gOffset * 254 / 2500 * 25);
        std::snprintf(text, sizeof text, "%d.%02d", static_cast<int>(cm / 100), static_cast<int>(cm % 100));
    } else {
        std::snprintf(text, sizeof text, "%d", static_cast<int>(std::abs(g.gOffset / 12)));
    }
    CmdFillRect(kOffsetX, kOffsetY, 90, 16, true);
    CmdTextAt(text, kOffsetX, kOffsetY, 16, 0);
    if (trackChanged && !CurveType()) {
        if (CircleType()) {
            std::snprintf(text, sizeof text, "%d", static_cast<int>(g.trackNumberSigned));
        } else {
            const char* side = LangText(Lightbar().trackSideText);
            std::snprintf(text, sizeof text, "%d-%s", static_cast<int>(g.trackNumberSigned),
                          side != nullptr ? side : "");
        }
        CmdFillRect(kTrackX, kTrackY, 150, 16, true);
        CmdTextAt(text, kTrackX, kTrackY, 16, 0);
    }
    g_view.shownValid = true;
    g_view.shownTrack = g.trackNumberSigned;
    g_view.shownOffset = g.gOffset;
}

void DrawIcon()
{
    const std::uint8_t s = SteerState();
    if ((s & 0x04) == 0)
        return;
    // Engaged needs bits 0x08 and 0x02 set, bit 0x01 clear and active guidance. With 0x0E the
    // letter A is shown, with 0x0F only the empty frame.
    const bool engaged = (s & 0x0A) == 0x0A && (s & 0x01) == 0 && GuidanceActive(true);
    const std::uint8_t icon = engaged ? 2 : 1;
    if (icon == g_view.icon)
        return;
    g_view.icon = icon;
    CmdFillRect(kIconX, kIconY, 29, 22, true);
    if (engaged)
        CmdTextAt("A", kIconX + 6, kIconY, 16, 0);
    else
        CmdFrame(kIconX, kIconY, 28, 20, 2, 0);
}

} // namespace

GuidanceViewState& GuidanceView() { return g_view; }

void GuidanceViewReset() { g_view = GuidanceViewState{}; }

// There is room for one key: a second post before the guidance step replaces the first.
void GuidanceKeyPost(std::uint8_t key) { g_view.key = key; }

void GuidanceTopClearRequest() { g_view.topClearPending = true; }

void GuidanceTopClearStep()
{
    if (!g_view.topClearPending)
        return;
    // Cleared before the call, so several requests cost one clear and a request made during the
    // clear would survive to the next step.
    g_view.topClearPending = false;
    RunTopAreaClear();
}

bool GuidanceViewLineEnds(std::int32_t s, std::int32_t c, std::int32_t o, GuidanceViewLine& line)
{
    // Reset first, so that every false return leaves an empty line, which LineRecord then ignores.
    line = GuidanceViewLine{};
    const std::int32_t cx = kViewCentreX + o;
    // A sine of 0 is the vertical line. Handling it here also protects the division by s further
    // down.
    if (s == 0) {
        if (cx < kViewLeft || cx > kViewRight)
            return false;
        line = {true, static_cast<std::int16_t>(cx), 0, static_cast<std::int16_t>(cx), 199};
        return true;
    }
    // The line runs along (s, c) through (cx, 98): across the box's top and
    // bottom first, then its sides.
    std::int32_t xs[4];
    std::int32_t ys[4];
    int n = 0;
    // Without a cosine the line is horizontal and meets neither top nor bottom, so only the sides
    // are tried. With s = c = 724 and o = 0 the top gives x = 293 and the bottom 97, both outside;
    // the sides then give (102, 5) and (288, 191).
    if (c != 0) {
        for (std::int32_t y : {kViewTop, kViewBottom}) {
            const double x = cx + static_cast<double>(y - kViewCentreY) * s / c;
            const std::int32_t xi = static_cast<std::int32_t>(std::lround(x));
            if (xi >= kViewLeft && xi <= kViewRight) {
                xs[n] = xi;
                ys[n] = y;
                ++n;
            }
        }
    }
    if (n < 2) {
        for (std::int32_t x : {kViewLeft, kViewRight}) {
            const double y = kViewCentreY + static_cast<double>(x - cx) * c / s;
            const std::int32_t yi = static_cast<std::int32_t>(std::lround(y));
            if (yi < kViewBottom || yi > kViewTop)
                continue;
            // A corner already found on the top or bottom edge.
            bool known = false;
            for (int i = 0; i < n; ++i)
                known = known || (xs[i] == x && ys[i] == yi);
            if (!known && n < 2) {
                xs[n] = x;
                ys[n] = yi;
                ++n;
            }
        }
    }
    if (n < 2)
        return false;
    line = {true, static_cast<std::int16_t>(xs[0]), static_cast<std::int16_t>(ys[0]), static_cast<std::int16_t>(xs[1]),
            static_cast<std::int16_t>(ys[1])};
    return true;
}

void GuidancePageRequest()
{
    NodeState& nodes = Nodes();
    // The first call either starts the view at once or opens the exchange. While exchange is set,
    // GuidanceKeyStep calls here on each of its passes until one of the branches below ends it.
    if (!g_view.exchange) {
        if (nodes.pageOwner == kNoAddress || nodes.pageOwner == kOwnSource) {
            ViewStart();
            return;
        }
        g_view.exchange = true;
        g_view.exchangeOwner = nodes.pageOwner;
        g_view.exchangeDeadline = static_cast<std::uint16_t>(NRV().frameCounter + kReleaseFrames);
        // An answer left from an earlier exchange must go before the request is sent, or it would
        // be taken as the reply to this one.
        Modes().answer = 0;
        SendOwnership(nodes.pageOwner, 2);
        return;
    }
    // The mode handler may already have taken the screen back on the answer.
    if (nodes.pageOwner == kNoAddress) {
        Modes().answer = 0;
        ViewStart();
        return;
    }
    // Consent and an expired deadline are treated alike, so an owner that does not reply cannot
    // hold the view back for good.
    if (Modes().answer == 1 || FramePassed(g_view.exchangeDeadline)) {
        SendOwnership(nodes.pageOwner, 3);
        nodes.pageOwner = kNoAddress;
        Modes().answer = 0;
        ViewStart();
    } else if (Modes().answer == 2) {
        Modes().answer = 0;
        g_view.exchange = false;
        // After a refusal the flag is dropped as well; left set, it would make GuidanceKeyStep ask
        // the same owner again.
        Gps().offLineFlag = false;
    }
}

void GuidanceViewClose()
{
    Fw().guidanceView = false;
    Nodes().viewMarker = 0;
    GuidanceStatusBroadcast(0);
    GuidanceShiftClear();
    {
        RunList list;
        CmdBegin(kLayer);
        LineRecord(g_view.line, kLineErase);
        list.Post();
    }
    g_view.line = GuidanceViewLine{};
    // Without the key page beneath, the screen is given up. With it, the page stays and has to be
    // redrawn in full, since the view has drawn over it.
    if (!KeyPage()) {
        PostPageEnd();
        return;
    }
    RunQueuePost(5);
    GpsStatusUpdate(true, true);
    Lightbar().fullRedrawPage = true;
    Lightbar().fullRedrawTop = true;
}

void GuidanceViewDraw()
{
    Gps().offLineFlag = false;
    const GuidanceState& g = Guidance();
    const std::int32_t travel = static_cast<std::int32_t>(Gps().smoothedHeading * 10.0F);
    // The remainder keeps the sign of the dividend, hence the correction below zero. Folding at
    // 1800 makes both directions of travel along a line equal: for a line at 1900, headings of
    // 1900 and 100 both end at 900.
    std::int32_t a = (travel - g.gDesiredHeadingTenths + 900) % 3600;
    if (a < 0)
        a += 3600;
    if (a > 1800)
        a -= 1800;
    const std::int32_t s = GeoSinCos(a, 0);
    const std::int32_t c = GeoSinCos(a, 1);
    if (g_view.key == kKeyG) {
        Click();
        GuidanceViewClose();
        return;
    }
    // The sine is scaled by 1024, so 1000 is reached within about 12 degrees of a = 900. The view
    // also ends as soon as the fix loses differential state '2'.
    if (Gps().fix.differential != '2' || s >= 1000) {
        GuidanceViewClose();
        return;
    }
    const std::int32_t o = RoundedEighths(CrossTrackNormalise(g.headingError, g.gCrossTrack).crossTrack);
    GuidanceViewLine line;
    const bool drawn = GuidanceViewLineEnds(s, c, o, line);
    RunList list;
    // The old line is erased and the new one drawn in the same list. If the new line misses the
    // box, an empty one is remembered and the next pass has nothing to erase.
    CmdBegin(kLayer);
    LineRecord(g_view.line, kLineErase);
    if (drawn)
        LineRecord(line, kLineDraw);
    g_view.line = line;
    DrawTexts();
    DrawIcon();
    list.Post();
}

void GuidanceKeyStep()
{
    const std::uint8_t key = g_view.key;
    if (KeyPage() && OwnPage()) {
        KeyPageKeys(key);
    } else if (!Fw().guidanceView) {
        RunPageKeys(key);
        const bool pageKey = key == kKeyA || key == kKeyB || key == kKeyC;
        // A running exchange is continued whatever key is pressed. A new one starts when the
        // off-line flag is set, unless the key is one of the run page's own or the navigation page
        // is up.
        if (g_view.exchange || (!pageKey && Gps().offLineFlag && !Nav().pageActive))
            GuidancePageRequest();
    }
    // Until the mode has changed a close could not end the page.
    if (!OwnPage() || Fw().mode != 4)
        return;
    if (Fw().guidanceView)
        GuidanceViewDraw();
    else if (KeyPage() && !Nav().pageActive)
        LightbarStepPage();
}

void GuidancePageChainPost()
{
    // Page 0 sends GuidanceOwnPageEntered into its last branch, which restores the guidance key
    // page.
    g_view.pendingPage = 0;
    TakeScreen();
}

void GuidanceNavOpen()
{
    Nav().shownFix = 0;
    ShowOwnPage(8);
}

void GuidanceOwnPageEntered()
{
    const std::uint8_t page = g_view.pendingPage;
    // Taken once: without this GuidanceOwnPageStep would enter the page again on each pass.
    g_view.pendingPage = 0;
    if (page == 12) {
        RunQueuePost(12);
    } else if (page == 8) {
        NavPageEnter();
    } else {
        // A drawing of the guidance page took the screen, and the mode's
        // clearing of the layer took the page's frame with it.
        RunQueue().in.guidancePageActive = true;
        RunQueuePost(5);
        GpsStatusUpdate(true, true);
        // The cleared layer holds no cursor: the first erase stays at the
        // edge, clear of the frame's vehicle symbol.
        Lightbar().cursorPage = 0;
    }
}

void GuidanceOwnPageStep(std::uint8_t key)
{
    if (g_view.pendingPage != 0)
        GuidanceOwnPageEntered();
    if (Nav().pageActive) {
        NavKey();
        return;
    }
    // Only real keys are posted; a zero would wipe out a key that is still waiting.
    if (key != 0)
        GuidanceKeyPost(key);
}

void GuidanceOwnPageEnded()
{
    // The closing status is broadcast only if the view was up. The remembered line and the pending
    // page go in any case, so that a later page does not start with leftovers of this one.
    if (Fw().guidanceView) {
        Fw().guidanceView = false;
        Nodes().viewMarker = 0;
        GuidanceStatusBroadcast(0);
    }
    Nav().pageActive = false;
    RunQueue().in.guidancePageActive = false;
    g_view.line = GuidanceViewLine{};
    g_view.pendingPage = 0;
}
