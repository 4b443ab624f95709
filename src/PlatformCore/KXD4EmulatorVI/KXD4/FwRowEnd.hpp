#pragma once

#include <array>
#include <cstdint>

// What the guidance cycle keeps beside the line frame: the memory of where
// the rows ended with the alert before the next row end, the measuring of
// the line's drift between two re-centres, and the antenna's fore-aft
// offset that moves the guided point off the antenna.

// A free entry holds position 0 (a real 0 is stored as 1).
struct RowEndEntry {
    // Inches along a straight line, or the travel heading (1/128 degree) on
    // a circle.
    std::int32_t position = 0;
    std::int32_t track = 0;
};

struct RowEndState {
    std::array<RowEndEntry, 15> entries{};
    std::uint8_t rowEndArmed = 0;
    std::uint8_t armCount = 0;
    // 0 running in, 1 predicting, 2 approaching the predicted row end.
    std::uint8_t rowEndState = 0;
    std::uint8_t approachCount = 0;
    bool refValid = false;
    std::int32_t rowEndRef = 0;
    std::int32_t rowEndDistance = 0;
    bool rowEndWarned1 = false;
    bool rowEndWarned2 = false;
    // Positions the last alert still stands for.
    std::uint8_t rowEndCountdown = 0;
    bool trackKnown = false;
    std::int32_t lastTrack = 0;
    // The track whose row end was recorded last.
    std::int32_t shownTrack = 0;
};
RowEndState& RowEnd();
void RowEndReset();

// Every position on straight lines and circles while the alert setting
// (EEPROM 496) is 1 or 2.
void RowEndWatch();
// Mode 1 records the position as it is; modes 0 and 2 a little ahead of
// the machine, where the implement's end lies.
void RowEndRecord(std::uint8_t mode, std::int32_t track);
// The row end predicted for the track from the nearest recorded ones that
// lie ahead of the machine.
bool RowEndPredict(std::int32_t track, std::int32_t& position);

// The measuring of the line's drift: a first re-centre (state 5) starts
// it once the re-centre is done (6, "measuring"), a second one (7) ends it
// with the line's shift as the result (1). A refused or timed-out re-centre
// goes back to 0. EEPROM 472 = 0 leaves re-centres unmeasured; 5 waits for
// a re-centre without a time limit.
struct GuidanceShiftState {
    std::uint8_t state = 0;
    std::uint16_t counter = 0;
    std::int32_t measured = 0;
};
GuidanceShiftState& GuidanceShift();
// A re-centre asked for by the operator or the steering controller.
void GuidanceShiftRequest();
// The count of positions a re-centre may wait.
void GuidanceShiftCount();
void GuidanceShiftStep();
void GuidanceShiftClear();
// The re-centre of a cycle: shifts the line by -offset when the fix is
// usable and tells the measuring whether it was done.
void GuidanceRecentre(bool usableFix);

// Inches from the antenna forward to the guided point; no page sets it, so
// it is 0 unless the firmware is told otherwise.
std::int32_t& AntennaForeAft();
struct GuidedPoint {
    std::int32_t north = 0;
    std::int32_t east = 0;
    std::int32_t north8 = 0;
    std::int32_t east8 = 0;
};
// The relative position moved by the fore-aft offset along the smoothed
// heading.
GuidedPoint AntennaCorrected();
