#pragma once

#include <cstddef>
#include <cstdint>

// The references the display guides along: a straight line from two driven
// points, or from point A and a typed heading, kept in five slots; a circle
// fitted to a driven arc or typed as its centre. A new reference is moved by
// the machine's two lateral offsets.

constexpr std::size_t kEeTrackSlot = 480;
constexpr std::size_t kEeTrackNumber = 481;
// A received sharing level above this: tracks are shared with the other
// display and typed by number.
constexpr std::uint8_t kShareLevel = 15;
constexpr std::size_t kEeCircleRecord = 520;
constexpr std::size_t kEeOffset1 = 424;
constexpr std::size_t kEeOffset2 = 432;
constexpr std::size_t kEeOffset1Side = 508;
constexpr std::size_t kEeOffset2Side = 509;

// The error texts of a refused definition or entry.
constexpr std::uint16_t kTextNoFix = 324;
constexpr std::uint16_t kTextPointsTooClose = 58;
constexpr std::uint16_t kTextHeadingRange = 60;
constexpr std::uint16_t kTextTrackRange = 420;
constexpr std::uint16_t kTextLatitudeRange = 474;
constexpr std::uint16_t kTextLongitudeRange = 475;

// 24 bytes in the image: for a line point A and its direction (north, east);
// for a circle its centre and the radial shift in inches (b 0).
struct ReferenceRecord {
    double latitude = 0.0;
    double longitude = 0.0;
    float a = 0.0F;
    float b = 0.0F;
};
ReferenceRecord ReferenceRead(std::size_t offset);
void ReferenceWrite(std::size_t offset, const ReferenceRecord& record);
// The slot record of the current slot, or the circle's.
std::size_t ReferenceOffset();
// True while the current reference is the other display's (tracks shared
// and a circle or a track number outside 1-5): it is then kept in memory.
bool ReferenceShared();
ReferenceRecord CurrentReference();
void CurrentReferenceSet(const ReferenceRecord& record);
bool TrackCircleMode();

struct TrackState {
    // 0 idle; straight 1 A set; circle 1 driving the arc, 2 typing the centre.
    std::uint8_t defineState = 0;
    // 1 circle arc, 2 centre entry (a mode change aborts either).
    std::uint8_t definePending = 0;
    double aLatitude = 0.0;
    double aLongitude = 0.0;
    float typedHeading = 0.0F;
    std::uint8_t centreField = 0;
    bool centreNegative = false;
    bool lineBeingDefined = false;
    bool circleBeingDefined = false;
    bool circleLost = false;
    // The sharing level received from the other display; above 15 tracks
    // are shared and typed by number.
    std::uint8_t sharingLevel = 0;
    // The last track asked of the other display (0 none).
    std::uint8_t requestedTrack = 0;
    // The other display's reference while tracks are shared, and the track
    // last sent to it (0 none).
    ReferenceRecord sharedReference;
    std::uint8_t sentTrack = 0;

    // The circle fit.
    std::uint8_t fitState = 0;
    std::uint8_t fitSpeedCount = 0;
    double originLatitude = 0.0;
    double originLongitude = 0.0;
    std::int16_t startHeading = 0;
    float fitDistance = 0.0F;
    bool fitTurned = false;
    double n = 0.0;
    double se = 0.0, se2 = 0.0, se3 = 0.0;
    double sn = 0.0, sn2 = 0.0, sn3 = 0.0;
    double sen = 0.0, sen2 = 0.0, se2n = 0.0;
};
TrackState& Track();
void TrackReset();

void StraightKey(std::uint8_t key);
void CircleKey(std::uint8_t key);
void HeadingKey();
void TrackNumberKey();
void CentreKey();
// One received position while the arc is driven; with finish the circle is
// computed. 1 when a circle was stored.
int CircleFitStep(bool finish);
void ApplyOffsets();
