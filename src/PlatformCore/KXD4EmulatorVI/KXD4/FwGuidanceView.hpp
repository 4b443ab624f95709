#pragma once

#include <cstdint>

// The display's own full-screen guidance view (the line in a box around the
// machine with the offset, the track and the steering state), the guidance
// soft keys of the run page and of the guidance key page, and the hand-over
// of the screen to these pages and to the point-navigation page.

struct GuidanceViewLine {
    bool shown = false;
    std::int16_t x1 = 0;
    std::int16_t y1 = 0;
    std::int16_t x2 = 0;
    std::int16_t y2 = 0;
};

struct GuidanceViewState {
    // The soft key the run page or the own page handed to the guidance
    // module; the guidance step consumes it.
    std::uint8_t key = 0;
    bool topClearPending = false;
    // The close exchange with the client that owns the screen.
    bool exchange = false;
    std::uint8_t exchangeOwner = 255;
    std::uint16_t exchangeDeadline = 0;
    // What the own page draws once its mode has cleared the layer: 0
    // nothing, 12 the view's frame, 8 the point-navigation page.
    std::uint8_t pendingPage = 0;
    GuidanceViewLine line;
    std::uint8_t passes = 0;
    std::int32_t shownOffset = 0;
    std::int32_t shownTrack = 0;
    bool shownValid = false;
    // 0 none, 1 ready, 2 engaged.
    std::uint8_t icon = 0;
};
GuidanceViewState& GuidanceView();
void GuidanceViewReset();

// The view box: one pixel per 8 inches around (195, 98).
inline constexpr std::int16_t kViewCentreX = 195;
inline constexpr std::int16_t kViewCentreY = 98;
inline constexpr std::int16_t kViewLeft = 102;
inline constexpr std::int16_t kViewRight = 288;
inline constexpr std::int16_t kViewBottom = 0;
inline constexpr std::int16_t kViewTop = 196;

// The end points of the guidance line in the view box for the sine s and
// cosine c (x 1024) of the angle between the line and the machine and the
// cross-track o in pixels; false when the line misses the box.
bool GuidanceViewLineEnds(std::int32_t s, std::int32_t c, std::int32_t o, GuidanceViewLine& line);

void GuidancePageRequest();
void GuidanceViewDraw();
void GuidanceKeyStep();
// A soft key for the guidance module (the run page's rows routed to the
// guidance texts, and the keys of the own page).
void GuidanceKeyPost(std::uint8_t key);
void GuidanceTopClearRequest();
// Posts a pending top-area clear (the first step of each guidance step).
void GuidanceTopClearStep();
void GuidanceViewClose();
// Opens the point-navigation page on the own page.
void GuidanceNavOpen();
// The own node takes the screen for the guidance page (the controller-page
// mode follows on the next pass).
void GuidancePageChainPost();

// The controller-page mode's calls while the display owns the screen: on
// entering the mode (after the layer was cleared), on each pass, and when a
// mode key ends the page.
void GuidanceOwnPageEntered();
void GuidanceOwnPageStep(std::uint8_t key);
void GuidanceOwnPageEnded();
