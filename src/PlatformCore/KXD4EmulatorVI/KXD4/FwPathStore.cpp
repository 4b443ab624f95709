#include "KXD4/FwPathStore.hpp"

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>

#include "KXD4/Eeprom.hpp"
#include "KXD4/FwGeo.hpp"
#include "KXD4/FwGps.hpp"
#include "KXD4/FwRings.hpp"
#include "KXD4/IO_NRV.hpp"
#include "FileSystem/FSFiles.hpp"
#include "OSWrapper/DebugPrint.hpp"

namespace {

PathState g_path;

constexpr std::uint8_t kAlarmFlashWrite = 229;
constexpr std::uint32_t kSectorBytes = 0x10000;
constexpr std::int32_t kStartDistance = 41;
constexpr std::int32_t kStoreDistance = 61;
constexpr std::int32_t kMaxDeviation = 6;
constexpr std::uint16_t kMaxTravel = 3600;
constexpr std::uint16_t kStartSpeed = 5;
// A recording pass writes a record every few seconds; the whole file is
// rewritten at most this often, and at shutdown.
constexpr std::uint16_t kSaveDelayMs = 1000;

struct StoreFile {
    std::string path;
    bool dirty = false;
    std::uint16_t dirtySince = 0;
    bool failureLogged = false;
};
StoreFile g_file;

}  // namespace

// What the firmware reads at the store's addresses; the flash operations
// write it and PathStoreSave keeps it in the emulator's folder. The tests'
// loader (tests/PathStoreLoader.hpp) preloads it directly.
std::array<std::uint8_t, kPathStoreBytes>& PathStoreBacking()
{
    static std::array<std::uint8_t, kPathStoreBytes> store = [] {
        std::array<std::uint8_t, kPathStoreBytes> erased;
        erased.fill(0xFF);
        return erased;
    }();
    return store;
}

namespace {

std::uint16_t Word(std::uint32_t record, int word)
{
    const std::uint8_t* at = PathStoreBacking().data() + record * 8u + static_cast<std::uint32_t>(word) * 2u;
    return static_cast<std::uint16_t>(at[0] | at[1] << 8);
}

bool Erased(std::uint32_t record)
{
    for (int w = 0; w < 4; ++w)
        if (Word(record, w) != kPathNoPoint)
            return false;
    return true;
}

std::int32_t SignExtend24(std::uint32_t value)
{
    value &= 0xFFFFFFu;
    return (value & 0x800000u) != 0 ? static_cast<std::int32_t>(value) - 0x1000000 : static_cast<std::int32_t>(value);
}

double Ref(std::size_t offset)
{
    double value = 0.0;
    std::memcpy(&value, eeImage.data() + offset, sizeof value);
    return value;
}

void WriteWordAt(std::uint32_t address, std::uint16_t value)
{
    if (FlashWriteWord(address, value) != 1)
        AlarmRaise(kAlarmFlashWrite, 0, 0);
}

void Advance()
{
    ++g_path.count;
    g_path.writePos += 8;
    if (g_path.count >= kPathRecords)
        g_path.recState = PathRecState::Full;
}

bool Full() { return g_path.recState == PathRecState::Full; }

std::uint32_t UsedRecords()
{
    return g_path.count;
}

// Word 0 goes last, so a record reads as a point only once it is complete.
void WritePoint(std::int32_t north, std::int32_t east)
{
    if (Full())
        return;
    const std::array<std::uint16_t, 4> words = PathEncodePoint(north, east, Gps().slope);
    for (int w = 3; w >= 0; --w)
        WriteWordAt(g_path.writePos + static_cast<std::uint32_t>(w) * 2u, words[static_cast<std::size_t>(w)]);
    Advance();
}

void WriteSeparator()
{
    if (Full())
        return;
    WriteWordAt(g_path.writePos + 4, 0);
    WriteWordAt(g_path.writePos + 2, 0);
    Advance();
}

// A stored north never has 0xFFFF in its low word, which would read as no point.
std::int32_t StorableNorth(std::int32_t north)
{
    return (north & 0xFFFF) == 0xFFFF ? north + 1 : north;
}

std::int32_t DistanceTo(const PathSegment& s, std::int32_t north, std::int32_t east)
{
    return static_cast<std::int32_t>(GeoDistance(s.north1, s.east1, north, east));
}

void Scan()
{
    g_path.recState = PathRecState::Idle;
    std::uint32_t index = 0;
    for (std::uint32_t bit = 0x8000; bit != 0; bit >>= 1) {
        const std::uint32_t candidate = index | bit;
        if (candidate < 0x8000 && !Erased(candidate))
            index = candidate;
    }
    const bool erased = Erased(index);
    const std::uint32_t used = erased ? index : index + 1;
    g_path.writePos = kPathFlashBase + used * 8u;
    g_path.count = static_cast<std::uint16_t>(used);
    if (used == kPathRecords)
        g_path.recState = PathRecState::Full;
    if (used != 0) {
        GeoSetLatitudeScales(PathRefLat());
        if (Word(used - 1, 0) != kPathNoPoint)
            WriteSeparator();
    }
}

void OnLinePosition(std::int32_t& north, std::int32_t& east)
{
    PathInputs& in = g_path.in;
    if (!in.steeringEngaged) {
        in.engageRequest = false;
        g_path.onLine = false;
    } else if (in.engageRequest && in.followed != nullptr && std::abs(in.offset) < 3) {
        g_path.onLine = true;
    }
    if (!g_path.onLine || in.followed == nullptr)
        return;
    const PathSegment& s = *in.followed;
    const std::int32_t length = s.length;
    const std::int32_t v = in.directionSense == 2 ? -in.offset : in.offset;
    if (length == 0 || static_cast<std::uint32_t>(std::abs(v)) >= in.trackSpacing / 2)
        return;
    const std::int32_t dN = s.north2 - s.north1;
    const std::int32_t dE = s.east2 - s.east1;
    if (in.directionSense == 2) {
        north += dE * v / length;
        east -= dN * v / length;
    } else {
        north -= dE * v / length;
        east += dN * v / length;
    }
    north = StorableNorth(north);
}

void StoreLast(std::int32_t north, std::int32_t east)
{
    north = StorableNorth(north);
    WritePoint(north, east);
    g_path.last.north1 = north;
    g_path.last.east1 = east;
}

void Tick()
{
    const GpsFix& fix = Gps().fix;
    std::int32_t north = static_cast<std::int32_t>((fix.latitude - PathRefLat()) * gInchesPerDegLat);
    std::int32_t east = static_cast<std::int32_t>((fix.longitude - PathRefLon()) * gInchesPerDegLon);
    OnLinePosition(north, east);

    const bool recording = g_path.in.recording;
    if (g_path.wasRecording && !recording) {
        if (UsedRecords() != 0 && Word(UsedRecords() - 1, 0) != kPathNoPoint) {
            if (DistanceTo(g_path.last, north, east) >= kStoreDistance)
                StoreLast(north, east);
            WriteSeparator();
            if (!Full())
                g_path.recState = PathRecState::Idle;
        }
        g_path.travel = 0;
    }
    g_path.wasRecording = recording;

    if (g_path.recState == PathRecState::NotScanned)
        Scan();
    if (!recording)
        return;

    PathState& p = g_path;
    if (p.recState == PathRecState::Idle && p.in.speedValue > kStartSpeed) {
        const bool fresh = UsedRecords() == 0;
        if (!fresh) {
            StoreLast(north, east);
            north = p.last.north1;
        } else {
            for (int w = 3; w >= 0; --w)
                WriteWordAt(kPathFlashBase + 8u + static_cast<std::uint32_t>(w) * 2u, 0);
            PathSetReference(fix.latitude, fix.longitude);
            p.count = 2;
            p.writePos = kPathFlashBase + 16u;
        }
        if (!Full())
            p.recState = PathRecState::FirstStored;
        GeoSetLatitudeScales(PathRefLat());
        if (fresh) {
            north = static_cast<std::int32_t>((fix.latitude - PathRefLat()) * gInchesPerDegLat);
            east = static_cast<std::int32_t>((fix.longitude - PathRefLon()) * gInchesPerDegLon);
        }
        p.last.north1 = north;
        p.last.east1 = east;
        p.lastHeading = fix.heading;
        p.lastSlope = Gps().slope;
    }
    if (p.recState == PathRecState::FirstStored) {
        const std::int32_t distance = DistanceTo(p.last, north, east);
        if (distance < kStartDistance)
            return;
        p.last.north2 = north;
        p.last.east2 = east;
        p.last.length = static_cast<std::uint16_t>(distance);
        p.recState = PathRecState::SecondSeen;
    }
    if (p.recState == PathRecState::SecondSeen) {
        if (DistanceTo(p.last, north, east) < kStoreDistance)
            return;
        p.recState = PathRecState::Simplifying;
        p.pendingNorth = north;
        p.pendingEast = east;
    }
    if (p.recState != PathRecState::Simplifying)
        return;
    PathProjectOnSegment(p.last, north, east);
    std::int32_t deviation = 11;
    if (p.travel <= kMaxTravel && std::abs(GeoWrapDiff(fix.heading, p.lastHeading, 1800)) < 901)
        deviation = std::abs(p.last.cross);
    if (deviation <= kMaxDeviation && !PathSlopeChanged(p.lastSlope, Gps().slope)) {
        p.pendingNorth = north;
        p.pendingEast = east;
        return;
    }
    StoreLast(p.pendingNorth, p.pendingEast);
    p.lastSlope = Gps().slope;
    p.lastHeading = fix.heading;
    p.travel = 0;
    if (!Full())
        p.recState = PathRecState::FirstStored;
}

void Erase()
{
    for (std::uint32_t sector = kPathFlashBase; sector < kPathFlashEnd; sector += kSectorBytes)
        FlashEraseSector(sector);
    g_path.count = 0;
    g_path.travel = 0;
    g_path.writePos = kPathFlashBase;
    g_path.recState = PathRecState::Idle;
}

}  // namespace

PathState& Path()
{
    return g_path;
}

void PathReset()
{
    g_path = PathState{};
    PathStoreBacking().fill(0xFF);
    g_file = StoreFile{};
}

void PathStoreOpen(const char* dataFolder)
{
    PathReset();
    g_file.path = std::string(dataFolder) + "\\" + kPathStoreFile;
    if (FSGetFileSize(g_file.path.c_str()) < 0)
        return;
    std::FILE* file = FSOpenFile(g_file.path.c_str(), "rb");
    const bool whole = file != nullptr && std::fread(PathStoreBacking().data(), 1, kPathStoreBytes, file) ==
                                               kPathStoreBytes &&
                       std::fgetc(file) == EOF;
    if (file != nullptr)
        std::fclose(file);
    if (!whole) {
        // A file of another size is no store this firmware wrote: starting
        // erased is what the older display does with unformatted flash.
        PathStoreBacking().fill(0xFF);
        DebugPrintf("KXD4E: ERROR - recorded paths file '%s' is damaged; starting with none.\n", g_file.path.c_str());
    }
}

bool PathStoreSave(bool now)
{
    if (!g_file.dirty || g_file.path.empty())
        return false;
    if (!now && static_cast<std::uint16_t>(HalTimeLow16() - g_file.dirtySince) < kSaveDelayMs)
        return false;
    const std::string temporary = g_file.path + ".tmp";
    if (FSWriteFileSafely(g_file.path.c_str(), temporary.c_str(), PathStoreBacking().data(), kPathStoreBytes) !=
        FSSafeWriteResult::Written) {
        if (!g_file.failureLogged)
            DebugPrintf("KXD4E: ERROR - couldn't save the recorded paths to '%s'.\n", g_file.path.c_str());
        g_file.failureLogged = true;
        g_file.dirtySince = HalTimeLow16();
        return true;
    }
    g_file.dirty = false;
    g_file.failureLogged = false;
    return false;
}

double PathRefLat()
{
    return Ref(kEePathRefLat);
}

double PathRefLon()
{
    return Ref(kEePathRefLon);
}

void PathSetReference(double latitude, double longitude)
{
    std::memcpy(eeImage.data() + kEePathRefLat, &latitude, sizeof latitude);
    std::memcpy(eeImage.data() + kEePathRefLon, &longitude, sizeof longitude);
    EeMarkDirty(kEePathRefLat, 8);
    EeMarkDirty(kEePathRefLon, 8);
}

std::array<std::uint16_t, 4> PathEncodePoint(std::int32_t north, std::int32_t east, std::uint16_t slope)
{
    const auto n = static_cast<std::uint32_t>(north);
    const auto e = static_cast<std::uint32_t>(east);
    return {static_cast<std::uint16_t>(n & 0xFFFF), static_cast<std::uint16_t>(e & 0xFFFF),
            static_cast<std::uint16_t>((e >> 16 & 0xFF) << 8 | (n >> 16 & 0xFF)), slope};
}

void PathDecodePoint(const std::uint8_t* record, std::int32_t& north, std::int32_t& east)
{
    const auto w = [record](int i) { return static_cast<std::uint32_t>(record[2 * i] | record[2 * i + 1] << 8); };
    north = SignExtend24(w(0) | (w(2) & 0xFF) << 16);
    east = SignExtend24(w(1) | (w(2) >> 8) << 16);
}

int PathReadSegment(PathSegment& segment)
{
    const std::uint32_t first = segment.index;
    if (first == 0 || first + 1 >= kPathRecords)
        return 0;
    if (Word(first, 0) == kPathNoPoint || Word(first + 1, 0) == kPathNoPoint)
        return 0;
    const std::uint8_t* store = PathStoreBacking().data();
    std::int32_t n1 = 0, e1 = 0, n2 = 0, e2 = 0;
    PathDecodePoint(store + first * 8u, n1, e1);
    PathDecodePoint(store + (first + 1) * 8u, n2, e2);
    const std::uint32_t length = GeoDistance(n1, e1, n2, e2);
    if (length == 0)
        return 0;
    segment.north1 = n1;
    segment.east1 = e1;
    segment.north2 = n2;
    segment.east2 = e2;
    segment.slope = Word(first, 3);
    segment.length = static_cast<std::uint16_t>(length);
    segment.heading = GeoHeading(n1, e1, n2, e2);
    return 1;
}

void PathProjectOnSegment(PathSegment& segment, std::int32_t north, std::int32_t east)
{
    const std::int32_t length = segment.length;
    if (length == 0) {
        segment.along = 0;
        segment.cross = 0;
        return;
    }
    const std::int32_t dN = static_cast<std::int16_t>(segment.north2 - segment.north1);
    const std::int32_t dE = static_cast<std::int16_t>(segment.east2 - segment.east1);
    const std::int32_t pN = static_cast<std::int16_t>(north - segment.north1);
    const std::int32_t pE = static_cast<std::int16_t>(east - segment.east1);
    segment.along = static_cast<std::int16_t>(dN * pN / length + dE * pE / length);
    segment.cross = static_cast<std::int16_t>(pN * dE / length - dN * pE / length);
}

bool PathSlopeChanged(std::uint16_t last, std::uint16_t current)
{
    const auto tenths = [](std::uint16_t cosine) {
        return cosine == 0 ? 0 : static_cast<int>(std::acos(cosine / 65536.0) * 572.9577951308);
    };
    return std::abs(tenths(last) - tenths(current)) > 25;
}

void PathRecorder(std::uint8_t command)
{
    switch (command) {
    case 1: Erase(); break;
    case 2: Tick(); break;
    case 4: g_path.recordedBytes = g_path.writePos - kPathFlashBase; break;
    case 5: g_path.recState = PathRecState::NotScanned; break;
    default: break;
    }
}

int PathStoreRead(std::uint8_t* destination, std::uint32_t count, std::uint32_t offset)
{
    if (offset > kPathStoreBytes || count > kPathStoreBytes - offset)
        return 1;
    std::memcpy(destination, PathStoreBacking().data() + offset, count);
    return 0;
}

int PathStoreWrite(const std::uint8_t* source, std::uint32_t count, std::uint32_t offset)
{
    if (offset > kPathStoreBytes || count > kPathStoreBytes - offset)
        return 1;
    for (std::uint32_t i = 0; i + 1 < count; i += 2)
        if (FlashWriteWord(kPathFlashBase + offset + i, static_cast<std::uint16_t>(source[i] | source[i + 1] << 8)) != 1)
            return 1;
    return 0;
}

namespace {

void MarkChanged()
{
    if (!g_file.dirty)
        g_file.dirtySince = HalTimeLow16();
    g_file.dirty = true;
}

}  // namespace

int FlashEraseSector(std::uint32_t address)
{
    if (address < kPathFlashBase || address > kPathFlashEnd || (address - kPathFlashBase) % kSectorBytes != 0)
        return 0;
    std::memset(PathStoreBacking().data() + (address - kPathFlashBase), 0xFF, kSectorBytes);
    MarkChanged();
    return 1;
}

int FlashWriteWord(std::uint32_t address, std::uint16_t value)
{
    if (address < kPathFlashBase || address >= kPathFlashEnd || address % 2 != 0)
        return 0;
    std::uint8_t* at = PathStoreBacking().data() + (address - kPathFlashBase);
    at[0] = static_cast<std::uint8_t>(value);
    at[1] = static_cast<std::uint8_t>(value >> 8);
    MarkChanged();
    return 1;
}
