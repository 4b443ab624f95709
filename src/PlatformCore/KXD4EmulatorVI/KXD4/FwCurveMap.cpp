/*
 * Draws the recorded path and the implement bar into the run page's map window as draw commands.
 * CurveMapRefresh is the entry: it handles the pass's key, posts the window frame and calls
 * CurveMapPage, which posts the path lines and then the bar in lists of their own. CurveMapDraw
 * turns stored points into screen points relative to the vehicle and hands them pairwise to
 * ClipLine. What was drawn is kept in g_map, so the next drawing can erase exactly that instead of
 * clearing the window.
 */
#include "KXD4/FwCurveMap.hpp"

#include <algorithm>
#include <utility>

#include "KXD4/Eeprom.hpp"
#include "KXD4/FwCmdBuf.hpp"
#include "KXD4/FwCurve.hpp"
#include "KXD4/FwGeo.hpp"
#include "KXD4/FwPathStore.hpp"
#include "KXD4/FwRunQueue.hpp"
#include "KXD4/FwSteps.hpp"
#include "KXD4/IO_NRV.hpp"

std::int16_t gMapScale = 6;

namespace {

CurveMapState g_map;

constexpr std::int16_t kVehicleX = 100;
constexpr std::int16_t kVehicleY = 92;
constexpr std::int16_t kBarY = 102;
constexpr std::int16_t kMaxBarExtent = 98;
// Lines are drawn only while the shared record list leaves room for the rest
// of the page.
constexpr std::int16_t kListRoom = 904;
// One CurveMapDraw pass calls ClipLine at most 32 times, which fills at most 64 of the 96
// remembered end points. Raising this beyond 48 would draw lines that cannot be erased later.
constexpr int kMaxLines = 32;
constexpr std::size_t kEeImplementOffset = 424;
constexpr std::size_t kEeOffsetSide = 508;
constexpr std::uint8_t kKeyCodeG = 11;
constexpr std::uint8_t kKeyCodeDigit0 = 14;
constexpr std::uint8_t kKeyCodeDigit9 = 23;
constexpr std::uint8_t kPageLayer = 8;

// One bit per side of the window: 1 left, 2 right, 4 below, 8 above. The edges count as inside,
// and y grows upwards. Two ends that share a bit lie beyond the same side.
int Outcode(std::int32_t x, std::int32_t y, const CurveMapWindow& w)
{
    return (x < w.left ? 1 : 0) | (x > w.right ? 2 : 0) | (y < w.bottom ? 4 : 0) | (y > w.top ? 8 : 0);
}

// Bisection of the interval from (x, y) to (ox, oy) until its midpoint's
// `v` coordinate lies on the boundary; the other coordinate follows. The
// sums are 64-bit: transformed points far from the vehicle reach 2^31.
bool Bisect(std::int64_t& u, std::int64_t& v, std::int64_t ou, std::int64_t ov, std::int64_t boundary)
{
    // The end with the smaller v becomes lo; u is swapped with it, so both pairs stay points of
    // the same line.
    std::int64_t loU = u, loV = v, hiU = ou, hiV = ov;
    if (loV > hiV) {
        std::swap(loU, hiU);
        std::swap(loV, hiV);
    }
    if (boundary < loV || boundary > hiV)
        return false;
    if (loV == boundary) {
        u = loU;
        v = boundary;
        return true;
    }
    // The midpoint rounds down, so the upper end would never be hit: between 4 and 5 it stays at
    // 4. That is why both ends are compared before the loop.
    if (hiV == boundary) {
        u = hiU;
        v = boundary;
        return true;
    }
    // Halving both coordinates together replaces a division by the slope. From (0, 0) to (100,
    // 200) with boundary 84, v runs 100, 50, 75, 87, 81, 84 and u ends at 41; the exact value is
    // 42, so rounding can cost a pixel.
    for (int step = 0; step < 100; ++step) {
        const std::int64_t midV = (loV + hiV) >> 1;
        const std::int64_t midU = (loU + hiU) >> 1;
        if (midV == boundary) {
            u = midU;
            v = boundary;
            return true;
        }
        if (midV > boundary) {
            if (hiV == midV && hiU == midU)
                return false;
            hiV = midV;
            hiU = midU;
        } else {
            if (loV == midV && loU == midU)
                return false;
            loV = midV;
            loU = midU;
        }
    }
    return false;
}

// False for index 0, an index past the store, a failed read or a record starting with two 0xFF
// bytes; north and east then keep their values. Callers take false as the end of the drawable
// path.
bool ReadPoint(std::int32_t index, std::int32_t& north, std::int32_t& east)
{
    if (index <= 0 || index >= static_cast<std::int32_t>(kPathRecords))
        return false;
    std::uint8_t record[8] = {};
    if (PathStoreRead(record, sizeof record, static_cast<std::uint32_t>(index) * 8u) != 0)
        return false;
    if (record[0] == 0xFF && record[1] == 0xFF)
        return false;
    PathDecodePoint(record, north, east);
    return true;
}

// Rotation and scaling into pixels. s and c are fixed-point factors with 1024 for 1, which the
// shift by 10 removes. With s = -1024, c = 0 and scale 6, a point 60 to the east gets Y = 10,
// straight up on the map.
struct Transform {
    std::int64_t s = 0;
    std::int64_t c = 1024;
    std::int64_t scale = 6;
    std::int64_t vx = 0;
    std::int64_t vy = 0;
    bool turned = false;

    std::int64_t X(std::int64_t north, std::int64_t east) const { return ((north * s + east * c) >> 10) / scale; }
    std::int64_t Y(std::int64_t north, std::int64_t east) const { return ((north * c - east * s) >> 10) / scale; }
    void Screen(std::int32_t north, std::int32_t east, std::int32_t& x, std::int32_t& y) const
    {
        const std::int64_t dx = X(north, east) - vx;
        const std::int64_t dy = Y(north, east) - vy;
        // Mirroring both axes around the vehicle is a half turn of the map.
        const std::int64_t sx = turned ? kVehicleX - dx : kVehicleX + dx;
        const std::int64_t sy = turned ? kVehicleY - dy : kVehicleY + dy;
        // Beyond any window either way; the clipping sees the same outcodes.
        x = static_cast<std::int32_t>(std::clamp<std::int64_t>(sx, INT32_MIN / 4, INT32_MAX / 4));
        y = static_cast<std::int32_t>(std::clamp<std::int64_t>(sy, INT32_MIN / 4, INT32_MAX / 4));
    }
};

// Stored low byte first.
std::int32_t EeInt32(std::size_t offset)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(eeImage[offset]) | eeImage[offset + 1] << 8 |
                                     eeImage[offset + 2] << 16 | static_cast<std::uint32_t>(eeImage[offset + 3]) << 24);
}

}  // namespace

CurveMapState& CurveMap() { return g_map; }

void CurveMapReset()
{
    g_map = CurveMapState{};
    gMapScale = 6;
}

// Restores just the window; the remembered lines and bar stay, so they can still be erased.
void CurveMapInit()
{
    g_map.window = CurveMapWindow{};
    RunQueuePost(20);
    RunQueuePost(23);
}

bool ClipToY(std::int32_t& x, std::int32_t& y, std::int32_t ox, std::int32_t oy, std::int32_t boundary)
{
    std::int64_t u = x, v = y;
    if (!Bisect(u, v, ox, oy, boundary))
        return false;
    x = static_cast<std::int32_t>(u);
    y = static_cast<std::int32_t>(v);
    return true;
}

// The same bisection with the roles exchanged: x is driven to the boundary and y follows.
bool ClipToX(std::int32_t& x, std::int32_t& y, std::int32_t ox, std::int32_t oy, std::int32_t boundary)
{
    std::int64_t u = y, v = x;
    if (!Bisect(u, v, oy, ox, boundary))
        return false;
    x = static_cast<std::int32_t>(v);
    y = static_cast<std::int32_t>(u);
    return true;
}

void ClipLine(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, const CurveMapWindow& window,
              std::uint8_t style)
{
    // Both ends beyond the same side: the line cannot cross the window.
    if ((Outcode(x1, y1, window) & Outcode(x2, y2, window)) != 0)
        return;
    // Moves an end onto the window's edge, y first. That step changes x, so the left and right
    // tests have to look at the new x.
    const auto clipEnd = [&](std::int32_t& x, std::int32_t& y, std::int32_t ox, std::int32_t oy) {
        if (y < window.bottom && !ClipToY(x, y, ox, oy, window.bottom))
            return false;
        if (y > window.top && !ClipToY(x, y, ox, oy, window.top))
            return false;
        if (x < window.left && !ClipToX(x, y, ox, oy, window.left))
            return false;
        if (x > window.right && !ClipToX(x, y, ox, oy, window.right))
            return false;
        return true;
    };
    // clipEnd overwrites x1 and y1; the copy lets the second end be cut along the full line.
    const std::int32_t ox1 = x1, oy1 = y1;
    if (!clipEnd(x1, y1, x2, y2) || !clipEnd(x2, y2, ox1, oy1))
        return;
    // A line that passes a corner outside the window leaves an end outside.
    if (Outcode(x1, y1, window) != 0 || Outcode(x2, y2, window) != 0)
        return;
    if (gCmdLen > kListRoom)
        return;
    CmdLine(static_cast<std::int16_t>(x1), static_cast<std::int16_t>(y1), static_cast<std::int16_t>(x2),
            static_cast<std::int16_t>(y2), style, false);
    // Reached by drawn lines alone, so a line dropped for lack of room is not erased later. The
    // bytes hold the coordinates as long as the window stays within 0 to 255; the default one ends
    // at 198 and 248.
    if (g_map.lineCount + 2u <= g_map.lineX.size()) {
        g_map.lineX[g_map.lineCount] = static_cast<std::uint8_t>(x1);
        g_map.lineY[g_map.lineCount] = static_cast<std::uint8_t>(y1);
        g_map.lineX[g_map.lineCount + 1u] = static_cast<std::uint8_t>(x2);
        g_map.lineY[g_map.lineCount + 1u] = static_cast<std::uint8_t>(y2);
        g_map.lineCount = static_cast<std::uint8_t>(g_map.lineCount + 2);
    }
}

void CurveMapDraw(std::uint16_t index, bool reverse)
{
    const bool turned = g_map.directionSense == 2;
    const bool backward = reverse != turned;
    // Starts three points before the followed index, seen in the walking direction. Index 10
    // starts at 7 going up, or at 13 going down; up to index 4 the upward walk starts at the index
    // itself.
    const std::int32_t start = backward ? index + 3 : (index > 4 ? index - 3 : index);
    // Read before anything is erased: if the start point is unreadable, the previous drawing stays
    // on the page.
    std::int32_t north = 0, east = 0;
    if (!ReadPoint(start, north, east))
        return;

    // Has to come before the first ClipLine, which refills the same arrays.
    for (std::uint8_t i = 0; i + 1u < g_map.lineCount && gCmdLen < kListRoom + 1; i = static_cast<std::uint8_t>(i + 2))
        CmdLine(g_map.lineX[i], g_map.lineY[i], g_map.lineX[i + 1u], g_map.lineY[i + 1u], 2, true);
    g_map.lineCount = 0;

    Transform t;
    const std::int32_t heading = 3600 - gVehHeadingTenths;
    t.s = GeoSinCos(heading, 0);
    t.c = GeoSinCos(heading, 1);
    t.scale = gMapScale > 0 ? gMapScale : 6;
    // X and Y use s, c and scale, so these must be set first. The vehicle's own position is scaled
    // the same way and therefore lands exactly on (100, 92).
    t.vx = t.X(gAntNorth, gAntEast);
    t.vy = t.Y(gAntNorth, gAntEast);
    t.turned = turned;

    std::int32_t px = 0, py = 0;
    t.Screen(north, east, px, py);
    const int dir = backward ? -1 : 1;
    std::int32_t at = start;
    for (int lines = 0; lines < kMaxLines; ++lines) {
        at += dir;
        if (at == 0 || !ReadPoint(at, north, east))
            break;
        std::int32_t x = 0, y = 0;
        t.Screen(north, east, x, y);
        ClipLine(px, py, x, y, g_map.window, at == index ? 2 : 1);
        // The unclipped point is carried on, so the next line keeps its true direction even when
        // this one was cut or left out.
        px = x;
        py = y;
    }
}

void CurveMapPage()
{
    if (gMapSegIndex != 0) {
        RunList list;
        CmdBegin(kPageLayer);
        CurveMapDraw(gMapSegIndex, gMapReverse != 0);
        list.Post();
    }
    const std::int32_t scale = gMapScale > 0 ? gMapScale : 6;
    // Extents per side in pixels. With spacing 240, scale 6 and a stored offset of 6000, w is 40
    // and o is 10; side 1 then gives 30 left and 50 right, a bar from x = 70 to 150.
    const std::int32_t w = (gTrackSpacing != 0 ? gTrackSpacing : 120) / scale;
    const std::int32_t o = EeInt32(kEeImplementOffset) / 100 / scale;
    std::int32_t left = w, right = w;
    if (eeImage[kEeOffsetSide] == 1) {
        left = w - o;
        right = w + o;
    } else if (eeImage[kEeOffsetSide] == 2) {
        left = w + o;
        right = w - o;
    }
    // 98 pixels per side keep the bar between x = 2 and 198, within the default window.
    left = std::clamp(left, 0, static_cast<std::int32_t>(kMaxBarExtent));
    right = std::clamp(right, 0, static_cast<std::int32_t>(kMaxBarExtent));
    const auto drawBar = [](std::int16_t x1, std::int16_t x2, bool white) {
        CmdFillRect(x1, kBarY, static_cast<std::int16_t>(x2 - x1 + 1), 2, white);
        CmdFillRect(x1, kVehicleY, 2, 2, white);
        CmdFillRect(static_cast<std::int16_t>(x2 - 1), kVehicleY, 2, 2, white);
    };
    RunList bar;
    CmdBegin(kPageLayer);
    // Only the old bar is removed: the path's lines stay.
    if (g_map.barShown && (g_map.barLeft != left || g_map.barRight != right))
        drawBar(static_cast<std::int16_t>(kVehicleX - g_map.barLeft), static_cast<std::int16_t>(kVehicleX + g_map.barRight),
                true);
    // Drawn after the white one, since old and new bar overlap, and also when unchanged, since
    // erased path lines may have cut through it.
    drawBar(static_cast<std::int16_t>(kVehicleX - left), static_cast<std::int16_t>(kVehicleX + right), false);
    g_map.barShown = true;
    g_map.barLeft = static_cast<std::int16_t>(left);
    g_map.barRight = static_cast<std::int16_t>(right);
    bar.Post();
}

void CurveMapRefresh(std::uint8_t keyCode)
{
    // While refreshes are held back the key is dropped as well; the first call after that makes up
    // for the redraw by posting entry 20.
    if ((g_map.runDisplayState & 0x10) != 0) {
        g_map.refreshDue = true;
        return;
    }
    if (g_map.refreshDue) {
        g_map.refreshDue = false;
        RunQueuePost(20);
    }
    if (keyCode == kKeyCodeG) {
        SndPlay(4, 0);
        if (gEngageShown) {
            GuidanceSteerRelease();
            RunQueuePost(5);
            GpsStatusUpdate(true, true);
        }
        // The request is withdrawn even if no engagement was shown. This key leaves without
        // redrawing the map.
        Path().in.engageRequest = false;
        return;
    }
    if (keyCode >= kKeyCodeDigit0 && keyCode <= kKeyCodeDigit9) {
        SndPlay(3, 0);
        // Key code 14 gives 6, 17 gives 24 and 23 gives 60. The new scale already applies to the
        // drawing below.
        gMapScale = static_cast<std::int16_t>(keyCode * 6 - 78);
    }
    {
        RunList frame;
        CmdBegin(kPageLayer);
        const CurveMapWindow& w = g_map.window;
        // Both edges belong to the window, hence the + 1: 0 to 198 is 199 pixels wide.
        CmdFrame(w.left, w.bottom, static_cast<std::int16_t>(w.right - w.left + 1),
                 static_cast<std::int16_t>(w.top - w.bottom + 1), 1, 0);
        frame.Post();
    }
    CurveMapPage();
}
