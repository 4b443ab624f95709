#pragma once

#include <array>
#include <cstdint>

// The recorded paths: 32768 point records of four little-endian words in
// four 64 KiB flash sectors (0x70000-0xAFFFF), read through segment records
// of two consecutive points, and the recorder that appends a simplified
// drive to them. The emulated display keeps the four sectors in memory and
// whole in one file of its folder, so recorded and received paths survive a
// restart.

inline constexpr std::uint32_t kPathFlashBase = 0x70000;
inline constexpr std::uint32_t kPathFlashEnd = 0xAFFFF;
inline constexpr std::uint32_t kPathStoreBytes = kPathFlashEnd - kPathFlashBase + 1;
inline constexpr std::uint32_t kPathRecords = 32768;
inline constexpr std::uint16_t kPathNoPoint = 0xFFFF;
inline constexpr std::size_t kEePathRefLat = 408;
inline constexpr std::size_t kEePathRefLon = 416;

struct PathSegment {
    // The first point's record number; 0 is no segment.
    std::uint16_t index = 0;
    std::int32_t north1 = 0;
    std::int32_t east1 = 0;
    std::int32_t north2 = 0;
    std::int32_t east2 = 0;
    std::int32_t heading = 0;
    std::uint16_t length = 0;
    std::int16_t along = 0;
    // Positive left of the direction from point 1 to point 2.
    std::int16_t cross = 0;
    std::uint16_t slope = 0;
    std::int16_t span = 0;
};

enum class PathRecState : std::uint8_t { NotScanned = 0, Idle, FirstStored, SecondSeen, Simplifying, Full };

// What the guidance tick and the steering-status handling hand the recorder.
struct PathInputs {
    bool recording = false;
    // The guidance tick's speed value; a pass starts above 5.
    std::uint16_t speedValue = 0;
    // Bit 1 of the steering status word.
    bool steeringEngaged = false;
    // Set by the steering-status handling when steering engages in curve mode.
    bool engageRequest = false;
    // The curve segment being followed, if any, and the offset from it.
    const PathSegment* followed = nullptr;
    std::int32_t offset = 0;
    // 2 while the course runs against the pass.
    std::uint8_t directionSense = 1;
    std::uint32_t trackSpacing = 0;
};

struct PathState {
    std::uint16_t count = 0;
    std::uint32_t writePos = kPathFlashBase;
    PathRecState recState = PathRecState::NotScanned;
    PathSegment last;
    std::int32_t pendingNorth = 0;
    std::int32_t pendingEast = 0;
    std::uint16_t lastHeading = 0;
    std::uint16_t lastSlope = 0;
    bool wasRecording = false;
    std::uint16_t travel = 0;
    std::uint32_t recordedBytes = 0;
    bool onLine = false;
    PathInputs in;
};
PathState& Path();
// The recorder as at start and the store read as erased flash.
void PathReset();

inline constexpr const char* kPathStoreFile = "KXD4PATHS.dat";
// The recorder as at start and the store read from the folder's file (all
// erased when there is none, or when it is not a whole store).
void PathStoreOpen(const char* dataFolder);
// Writes the store's file when the store changed: at once, or only once the
// oldest change is a second old. True when the write failed (the store stays
// marked and a later call tries again).
bool PathStoreSave(bool now);

double PathRefLat();
double PathRefLon();
void PathSetReference(double latitude, double longitude);

// The four words of a point record (the order of the record, not of writing).
std::array<std::uint16_t, 4> PathEncodePoint(std::int32_t north, std::int32_t east, std::uint16_t slope);
void PathDecodePoint(const std::uint8_t* record, std::int32_t& north, std::int32_t& east);

// 1 when both points are points and apart; 0 otherwise (also for a segment
// whose second record would lie past the store, and for two equal points,
// which a data device can send and which have no direction to project on).
int PathReadSegment(PathSegment& segment);
void PathProjectOnSegment(PathSegment& segment, std::int32_t north, std::int32_t east);
bool PathSlopeChanged(std::uint16_t last, std::uint16_t current);

// 1 erase, 2 recording tick, 4 take the used size, 5 rescan.
void PathRecorder(std::uint8_t command);

// 0 copied; 1 for a block that does not lie within the store (nothing copied).
int PathStoreRead(std::uint8_t* destination, std::uint32_t count, std::uint32_t offset);
// 0 written; 1 when the block does not lie within the store or a word fails.
int PathStoreWrite(const std::uint8_t* source, std::uint32_t count, std::uint32_t offset);

// The older display's flash operations on the store's sectors. 1 is success;
// 0 for an address outside the store (an erase needs a sector's start, a
// word write an even address).
int FlashEraseSector(std::uint32_t address);
int FlashWriteWord(std::uint32_t address, std::uint16_t value);
