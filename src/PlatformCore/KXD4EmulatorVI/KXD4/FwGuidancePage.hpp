#pragma once

#include <cstdint>

// The first setup screen: the guidance mode, the implement width and, per
// mode, the stored line or track and how it is defined.

struct GuidancePageState {
    // The mode chosen on the page differs from the saved one and waits for
    // the next use of keys C-F.
    bool modeChangePending = false;
    // From other modules: 1 redraw the rows, 2 rebuild the page.
    std::uint8_t setupRowsRequest = 0;
    // The guidance readouts and the run page are redrawn when setup ends.
    bool runPageRedraw = false;
    // The pivot guidance state (cleared by a new pivot choice).
    std::uint8_t pivotState = 0;
};
GuidancePageState& GuidancePage();
void GuidancePageReset();

void GuidancePageBuild();
void GuidancePageKey();
void ModeSoftKey(std::uint8_t key);
// Applies a mode change chosen on the page but not yet confirmed.
void ModeApply();
// The rows of straight and circle modes.
void ModeRows(bool ownRecord);
// Marks the current reference for writing, or sends it to the other display
// while tracks are shared.
void ReferenceSave();
// After a circle definition: load, save, redraw and show the centre.
void CircleComplete();
// Ends a definition under way.
void DefinitionAbort();
void DrawLineInfo();
void DrawCentre();
void NumberField(std::uint32_t number, bool highlight, std::uint16_t x, std::uint16_t y);

// A centre coordinate as shown: sign, whole degrees, eight decimals and the
// degree symbol (code 23); the count of characters written.
std::uint8_t CentreText(double degrees, char* out, std::uint8_t size);
// A line's heading in degrees with four decimals and the degree symbol.
std::uint8_t HeadingText(float north, float east, char* out, std::uint8_t size);
