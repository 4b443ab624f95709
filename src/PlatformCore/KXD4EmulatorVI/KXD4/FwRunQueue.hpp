#pragma once

#include <array>
#include <cstdint>

// The run page is redrawn piece by piece: modules post the number of an
// element (0-25) and the main loop draws one queued element per pass, so a
// pass stays short and many producers can ask for the same redraw. Also the
// GPS status part of the run page and the top rows the guidance texts use.

inline constexpr std::size_t kRunQueueSlots = 24;
inline constexpr std::size_t kEeGuidanceMode = 468;

// What other modules report to the run page.
struct RunPageInputs {
    // The steering controller's status bits 0x01, 0x02, 0x04, 0x08.
    std::uint8_t steerStatus = 0;
    // Steering is possible in the current mode (always on straight lines).
    bool steeringPossible = false;
    bool symbolPath = false;
    bool runPageActive = true;
    bool guidancePageActive = false;
    bool curveMapActive = false;
    std::uint8_t curveAlarmRow = 0;
    bool curveAlarm0 = false;
    bool curveAlarm1 = false;
    // The curve option of text 346.
    bool curveOption = false;
    // The guidance module's fix-downgrade test: true keeps quiet on 3-D to 2-D.
    bool fixDowngradeQuiet = false;
    // Point entry: 0 idle, 1-3 entering; the current point 0-4.
    std::uint8_t pointEntry = 0;
    std::uint8_t pointNumber = 0;
};

// The receiver's own status frames: correction type 0-7, signal 0-15 and the
// layout value (60 and more: the compact layout).
struct GpsReceiverStatus {
    std::uint8_t diffType = 0;
    std::uint8_t signal = 0;
    std::uint8_t layout = 0;
};

struct RunQueueState {
    std::array<std::uint8_t, kRunQueueSlots> queue{};
    std::uint8_t head = 0;
    std::uint8_t tail = 0;
    // Head equal to tail is both empty and full without it.
    std::uint8_t count = 0;

    char gpsShownFix = '0';
    std::uint8_t gpsShownDiffType = 0;
    std::uint8_t gpsDiffType = 0;
    std::uint8_t gpsShownSignal = 0;
    bool gpsClearOldFix = false;
    bool gpsLostFixWhileLocked = false;

    RunPageInputs in;
    GpsReceiverStatus receiver;
};
RunQueueState& RunQueue();
void RunQueueReset();

// A post into a full queue replaces the oldest element.
void RunQueuePost(std::uint8_t element);
void RunQueueDrawNext();
void GpsStatusUpdate(bool force, bool post);
void RunTopAreaClear();
void RunTopLinesAssign();

// The differential text element 7 draws for a type.
const char* GpsDiffText(std::uint8_t type, bool compact, bool fixHeld, double longitude);

// One of the display's own lists, built in the shared list (which is given
// back as it was, since another list may still be playing from it) and
// posted from a buffer of its own.
class RunList {
public:
    RunList();
    ~RunList();
    RunList(const RunList&) = delete;
    RunList& operator=(const RunList&) = delete;
    // Ends the list and posts it; false when every buffer still waits to be
    // played (nothing is posted).
    bool Post();

private:
    std::array<std::uint8_t, 926> m_saved{};
    std::int16_t m_savedLength = 0;
};
