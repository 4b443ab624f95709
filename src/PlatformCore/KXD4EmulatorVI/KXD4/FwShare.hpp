#pragma once

#include <cstdint>

// Who has the screen besides the current mode's own page. Clients and the
// display itself ask through page control 0x10: a full page (kind 5) is
// recorded into the replay stream, an alarm or warning page (kind 6, codes
// 1-199) into an open stream, an alarm pop-up (kind 7, codes 200-254) joins
// the message-center list, highest rank first. One of them is shown at a
// time (Nodes().shareState) and the operator's mode is kept while a
// full-screen page is up.
//
// The waiting request lives in Nodes(): fullScreenOwner (255 none, 128 the
// display), fullScreenParam (its code) and shareLayout (a pop-up's rank).

constexpr std::uint8_t kShareReplayHalf1 = 64;
constexpr std::uint8_t kShareReplayHalf2 = 96;
constexpr std::uint8_t kShareHalf1 = 0x80;
constexpr std::uint8_t kShareHalf2 = 0xA0;
constexpr std::uint8_t kShareOver = 0xB0;
constexpr std::uint8_t kSharePopup = 240;
constexpr std::uint8_t kShareListFullAlarm = 170;
constexpr std::uint8_t kOwnAlarmTicks = 10;

struct ShareState {
    // The layer shown at the end of the step (255 none).
    std::uint8_t showLayer = 255;
    std::uint8_t closeSource = 255;
    std::uint8_t closeCode = 0;
    bool closeRequest = false;
    // The half (1, 2) whose bottom band carries the more-pages marker.
    std::uint8_t moreMarker = 0;
    std::uint8_t savedMode = 0;
    std::uint8_t savedModePrevious = 0;
    std::uint8_t savedModeRequest = 0;
    bool modesSaved = false;
    // 255 after the replay.
    std::uint8_t lastStream = 255;
    bool ownAlarmSound = false;
    std::uint8_t ownAlarmTicks = 0;
    // A record of a page being recorded waits in ring 2.
    bool replayPending = false;
    bool warnFrame = false;
    bool mcReplyPending = false;
    bool halfCleanup = false;
    std::uint8_t previousHalf = 1;
    // The mode of the last step.
    std::uint8_t lastMode = 0;
    // The run-page half the replay stream was opened on.
    std::uint8_t replayHalf = 0;
    // The display's own warning last taken into a stream.
    std::uint8_t lastWarning = 0;
};
ShareState& Share();
void ShareResetAll();

void ShareStep();
// Handlers the local queue calls; each consumes its record.
void ShareOnFullScreen(const std::uint8_t* record);
void ShareOnWarning(const std::uint8_t* record);
void ShareOnClose(const std::uint8_t* record);
// A close request of the display itself for its page, warning or alarm.
void ShareCloseOwn(std::uint8_t code);
// A client's end-of-page notice (0x07) with a code.
void ShareCloseRequest(std::uint8_t source, std::uint8_t code);
// The scheduler's count-down of an own pop-up's sound.
void ShareTick();

void ShareShowStream(unsigned index);
void ShareShowReplay();
void ShareEndStream();
void ShareEndReplay();
void ShareEndOwn();
