#pragma once

#include <array>
#include <cstdint>

// The small map of the run page in curve mode: the recorded path around the
// followed segment turned so that the vehicle's heading points up, and the
// implement bar. Lines are clipped to the map window and remembered, so that
// the next drawing can remove them first.

struct CurveMapWindow {
    std::int16_t top = 248;
    std::int16_t left = 0;
    std::int16_t right = 198;
    std::int16_t bottom = 84;
};

struct CurveMapState {
    CurveMapWindow window;
    // End points of the lines drawn, two entries per line.
    std::array<std::uint8_t, 96> lineX{};
    std::array<std::uint8_t, 96> lineY{};
    std::uint8_t lineCount = 0;
    // 2 while the course runs against the recorded pass.
    std::uint8_t directionSense = 1;
    // The run page's display state; bit 4 holds refreshes back.
    std::uint8_t runDisplayState = 0;
    bool refreshDue = false;
    // The implement bar on the page, in pixels left and right of the vehicle.
    bool barShown = false;
    std::int16_t barLeft = 0;
    std::int16_t barRight = 0;
};
CurveMapState& CurveMap();
void CurveMapReset();

// Inches per pixel, 6 · (digit + 1) for the digit keys.
extern std::int16_t gMapScale;

void CurveMapInit();
// keyCode: the run-page key code of the pass (0 none).
void CurveMapRefresh(std::uint8_t keyCode);
void CurveMapPage();
void CurveMapDraw(std::uint16_t index, bool reverse);
void ClipLine(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, const CurveMapWindow& window,
              std::uint8_t style);
// Move (x, y) along the line to (ox, oy) onto the boundary; false when the
// bisection does not reach it.
bool ClipToY(std::int32_t& x, std::int32_t& y, std::int32_t ox, std::int32_t oy, std::int32_t boundary);
bool ClipToX(std::int32_t& x, std::int32_t& y, std::int32_t ox, std::int32_t oy, std::int32_t boundary);
