#pragma once

#include <cstdint>

// The lightbar and the guidance readouts: a compact form in one of the run
// page's top rows (layouts 0-2, by the sub-mode) and the guidance page's
// large form (layout 3, layer 8), each deciding which part to redraw.

// What the guidance steps hand the readouts.
struct LightbarInputs {
    // Quarter inches, positive to the right.
    std::int32_t crossTrack = 0;
    std::int32_t headingError = 0;
    std::int16_t trackNumber = 0;
    // Above 0: left of the reference direction.
    std::int16_t side = 0;
    // Tenths of a degree.
    std::uint16_t referenceHeading = 0;
    bool guidanceLost = false;
    bool trackDefined = false;
    std::int16_t curveValue = 0;
    // Inches; measuring state 0 idle, 1 measuring, 2 result.
    std::int32_t measuredShift = 0;
    std::uint8_t shiftState = 0;
    std::uint8_t blinkCountdown = 0;
    // The message conditions of curve and circle guidance.
    bool curveMessage = false;
    bool circleMessage = false;
    // The lightbar style last received from a controller (2: framed cursor).
    std::uint8_t lightbarStyle = 0;
};

struct LightbarState {
    bool lbNoTrackShown = false;
    bool lbNoTrackShownPage = false;
    // Cursor x last drawn: top form on layer 1, on layer 8, page form.
    std::int16_t cursorTop1 = 0;
    std::int16_t cursorTop8 = 0;
    std::int16_t cursorPage = 0;
    std::int16_t headingTop = 0;
    std::int16_t headingPage = 0;
    std::uint8_t countdownTop = 0;
    std::uint8_t countdownPage = 0;
    std::int16_t gShownTrackNo = 0;
    // The form's last drawing of its track number found every list buffer
    // still waiting and was not posted: the number is drawn again on the
    // form's next pass, whatever gShownTrackNo says.
    bool trackNumberLostTop = false;
    bool trackNumberLostPage = false;
    std::int32_t shiftShown = 0;
    // The readout's last drawing on the page was lost the same way: it is
    // drawn again, label and all, when the page's readouts next come round.
    bool shiftLostPage = false;
    std::uint16_t trackSideText = 302;
    bool fullRedrawTop = false;
    bool fullRedrawPage = false;
    bool refreshDue = false;
    bool steeringBlockRequest = false;
    bool curveMessageShownTop = false;
    bool curveMessageShownPage = false;
    bool circleMessageShownTop = false;
    bool circleMessageShownPage = false;
    LightbarInputs in;
};
LightbarState& Lightbar();
void LightbarReset();

void LightbarStepTop(std::uint8_t layout);
void LightbarStepPage();
void LightbarCursor(std::uint8_t form, std::int16_t x, std::int16_t headingX, std::uint8_t layout,
                    std::uint8_t thickness);
void LightbarErase(std::uint8_t form, std::int16_t x, std::uint8_t layout);
void ReadoutsTop(std::uint8_t layout);
void ReadoutsPage();
// False when its list found every buffer still waiting (nothing posted).
bool ShiftReadout(bool blink);
void TrackSideText();

// The off-track distance without its sign: metres with two decimals or
// feet with one.
void OffTrackText(std::int32_t crossTrack, bool metric, char out[16]);
// The share of the store still free, 0-100.
int CurvePercent(std::uint32_t points);
