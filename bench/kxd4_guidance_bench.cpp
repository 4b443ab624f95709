// One GPS fix of the emulated display's firmware: the three vehicle
// messages decoded into the fix record and the position relative to the
// line's reference in inches, with the integer geometry's degree lengths.
// Beside it, the same conversion written plainly in double precision with
// libm: the fix record's fields, and the WGS-84 degree lengths from sin, cos
// and sqrt for every fix with the offsets from the reference. The receiver
// sends 10 fixes a second.
//
// One curve guidance step on a full path store (32768 records: passes of
// 300 points 200 inches apart, turning at both headlands) while the vehicle
// drives along a pass in the middle of the store. Beside it, the plain way of
// finding the segment to follow: every segment of the store decoded and its
// distance from the control point worked out in double precision.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "KXD4/FwCurve.hpp"
#include "KXD4/FwGeo.hpp"
#include "KXD4/FwGps.hpp"
#include "KXD4/FwMain.hpp"
#include "KXD4/FwPathStore.hpp"
#include "KXD4/FwSpeed.hpp"

// The store's backing, which only the tests and this bench fill.
std::array<std::uint8_t, kPathStoreBytes>& PathStoreBacking();

namespace {

constexpr int kFixes = 256;

struct Track {
    std::vector<GpsMessages> messages;
};

void PutLe32(std::uint8_t* out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// A pass along a field at 10 km/h heading north-east.
const Track& MakeTrack()
{
    static const Track track = [] {
        Track t;
        for (int i = 0; i < kFixes; ++i) {
            GpsMessages m;
            const double lat = 48.1 + i * 2e-6;
            const double lon = 11.5 + i * 3e-6;
            PutLe32(m.position.data(), static_cast<std::uint32_t>(std::llround((lat + 210.0) * 1e7)));
            PutLe32(m.position.data() + 4, static_cast<std::uint32_t>(std::llround((lon + 210.0) * 1e7)));
            m.time = {120, 30, 10, 6, 15, 36, 0, 0};
            const std::uint16_t compass = 45 * 128;
            const std::uint16_t speed = 2560;
            m.direction = {static_cast<std::uint8_t>(compass), static_cast<std::uint8_t>(compass >> 8),
                           static_cast<std::uint8_t>(speed), static_cast<std::uint8_t>(speed >> 8), 0, 0, 0, 0};
            m.extension[9] = 4;
            m.extension[10] = 2;
            m.extension[21] = static_cast<std::uint8_t>(i * 37);
            m.extension[22] = static_cast<std::uint8_t>(i * 91);
            t.messages.push_back(m);
        }
        return t;
    }();
    return track;
}

void BM_FirmwareFix(benchmark::State& state)
{
    const Track& track = MakeTrack();
    FwReset();
    GpsReset();
    SpeedReset();
    Gps().referenceLatitude = 48.1;
    Gps().referenceLongitude = 11.5;
    std::size_t i = 0;
    for (auto _ : state) {
        const GpsMessages& m = track.messages[i++ % kFixes];
        GeoSetLatitudeScales(48.1);
        GpsDecodeFix(m);
        GpsRelativePosition();
        benchmark::DoNotOptimize(Gps().north);
        benchmark::DoNotOptimize(Gps().east);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FirmwareFix);

std::uint32_t Le32(const std::uint8_t* b)
{
    return static_cast<std::uint32_t>(b[0]) | b[1] << 8 | b[2] << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}

// The plain peer keeps what the firmware's record keeps: quality, seconds,
// position, speed with its filter, heading and the smoothed heading.
struct DoubleFix {
    char quality = '0';
    int seconds = 0;
    double latitude = 0.0, longitude = 0.0;
    double speed = 0.0, filtered = 0.0;
    double heading = 0.0, smoothed = 0.0;
    double north = 0.0, east = 0.0;
};

void DoubleConvert(const GpsMessages& m, double refLat, double refLon, DoubleFix& f)
{
    constexpr double kA = 6378137.0;
    constexpr double kE2 = 0.00669437999014;
    constexpr double kMphPerRaw = 1.0 / 256.0 / 1.609344;
    f.quality = static_cast<char>('0' + m.extension[9]);
    if (m.time[3] == 0 || m.time[4] == 0)
        f.quality = '0';
    f.seconds = m.time[0] / 4;
    f.latitude = (Le32(m.position.data()) + m.extension[21] / 256.0) * 1e-7 - 210.0;
    f.longitude = (Le32(m.position.data() + 4) + m.extension[22] / 256.0) * 1e-7 - 210.0;
    f.speed = (m.direction[2] | m.direction[3] << 8) * kMphPerRaw;
    f.filtered += (f.speed - f.filtered) / 4.0;
    if (f.filtered > 0.31)
        f.heading = std::fmod((m.direction[0] | m.direction[1] << 8) / 128.0, 360.0);
    f.smoothed = std::fmod(f.smoothed + 0.2 * std::remainder(f.heading - f.smoothed, 360.0) + 360.0, 360.0);

    const double phi = refLat * M_PI / 180.0;
    const double s = std::sin(phi);
    const double w = std::sqrt(1.0 - kE2 * s * s);
    const double meridian = kA * (1.0 - kE2) / (w * w * w);
    const double parallel = kA / w * std::cos(phi);
    const double perDegree = M_PI / 180.0 / 0.0254;
    f.north = std::round((f.latitude - refLat) * meridian * perDegree);
    f.east = std::round((f.longitude - refLon) * parallel * perDegree);
}

void BM_DoubleFix(benchmark::State& state)
{
    const Track& track = MakeTrack();
    const double refLat = 48.1;
    const double refLon = 11.5;
    // Both sides must give the same inches, or the comparison means nothing.
    FwReset();
    GpsReset();
    SpeedReset();
    Gps().referenceLatitude = refLat;
    Gps().referenceLongitude = refLon;
    GeoSetLatitudeScales(refLat);
    DoubleFix check;
    for (const GpsMessages& m : track.messages) {
        GpsDecodeFix(m);
        GpsRelativePosition();
        DoubleConvert(m, refLat, refLon, check);
        if (std::fabs(check.north - Gps().north) > 1.0 || std::fabs(check.east - Gps().east) > 1.0) {
            state.SkipWithError("the double peer and the firmware disagree");
            return;
        }
    }
    DoubleFix f;
    std::size_t i = 0;
    for (auto _ : state) {
        DoubleConvert(track.messages[i++ % kFixes], refLat, refLon, f);
        benchmark::DoNotOptimize(f);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DoubleFix);

constexpr int kPassPoints = 300;
constexpr double kPointStep = 200.0;
constexpr double kPassSpacing = 480.0;
constexpr int kFollowedPass = 54;
// Steps of 20 inches from the tenth point to 10 points before the headland.
constexpr int kDriveSteps = (kPassPoints - 20) * 10;

struct StorePoint {
    std::int32_t north = 0;
    std::int32_t east = 0;
};

// Point i of the serpentine: pass i / 300, north on even passes and south on
// odd ones; the last point of a pass and the first of the next lie one
// spacing apart, so the headland is one segment across.
StorePoint SerpentinePoint(int i)
{
    const int pass = i / kPassPoints;
    const int k = i % kPassPoints;
    const int along = pass % 2 == 0 ? k : kPassPoints - 1 - k;
    return {static_cast<std::int32_t>(1000.0 + along * kPointStep), static_cast<std::int32_t>(1000.0 + pass * kPassSpacing)};
}

void LoadFullStore()
{
    static bool loaded = false;
    if (loaded)
        return;
    loaded = true;
    std::array<std::uint8_t, kPathStoreBytes>& store = PathStoreBacking();
    const auto put = [&](std::uint32_t record, const std::array<std::uint16_t, 4>& words) {
        for (std::size_t w = 0; w < 4; ++w) {
            store[record * 8 + 2 * w] = static_cast<std::uint8_t>(words[w]);
            store[record * 8 + 2 * w + 1] = static_cast<std::uint8_t>(words[w] >> 8);
        }
    };
    for (std::uint32_t r = 1; r + 1 < kPathRecords; ++r) {
        const StorePoint p = SerpentinePoint(static_cast<int>(r - 1));
        put(r, PathEncodePoint(p.north, p.east, 0));
    }
    put(kPathRecords - 1, {0xFFFF, 0, 0, 0xFFFF});
    Path().count = static_cast<std::uint16_t>(kPathRecords);
}

// The control point on the followed pass (northward), 12 inches to its right.
struct Drive {
    int step = 0;
    StorePoint At() const
    {
        const int first = kFollowedPass * kPassPoints;
        const double along = 10.0 * kPointStep + 20.0 * (step % kDriveSteps);
        const StorePoint start = SerpentinePoint(first);
        return {static_cast<std::int32_t>(start.north + along), start.east + 12};
    }
};

void PlaceVehicle(const StorePoint& p)
{
    gCtrlNorth = gAntNorth = p.north;
    gCtrlEast = gAntEast = p.east;
    gVehHeading = 0;
    gVehHeadingTenths = 0;
}

void StartFollowing()
{
    CurveStateReset();
    gTrackSpacing = gSpacingCopy = static_cast<std::int32_t>(kPassSpacing);
    gSpeed = 250;
    // Where the track was last lost: the search starts near it.
    gLastLostIndex = static_cast<std::uint16_t>(kFollowedPass * kPassPoints + 12);
}

void BM_CurveGuidanceStep(benchmark::State& state)
{
    FwReset();
    LoadFullStore();
    StartFollowing();
    Drive drive;
    for (auto _ : state) {
        if (drive.step % kDriveSteps == 0)
            StartFollowing();
        PlaceVehicle(drive.At());
        ++drive.step;
        benchmark::DoNotOptimize(CurveGuidanceStep());
        benchmark::DoNotOptimize(gCrossTrack);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CurveGuidanceStep);

// Every segment decoded from the store and its distance from the point in
// double precision; the nearest one's record number.
std::uint16_t NearestSegment(const StorePoint& p, double& crossTrack)
{
    const std::uint8_t* store = PathStoreBacking().data();
    double best = 1e300;
    std::uint16_t bestIndex = 0;
    std::int32_t n1 = 0, e1 = 0;
    bool have = false;
    for (std::uint32_t r = 1; r < kPathRecords; ++r) {
        const std::uint8_t* rec = store + r * 8;
        if (rec[0] == 0xFF && rec[1] == 0xFF) {
            have = false;
            continue;
        }
        std::int32_t n2 = 0, e2 = 0;
        PathDecodePoint(rec, n2, e2);
        if (have) {
            const double dN = n2 - n1, dE = e2 - e1;
            const double pN = p.north - n1, pE = p.east - e1;
            const double len2 = dN * dN + dE * dE;
            if (len2 > 0.0) {
                const double u = std::clamp((pN * dN + pE * dE) / len2, 0.0, 1.0);
                const double d = std::hypot(pN - u * dN, pE - u * dE);
                if (d < best) {
                    best = d;
                    bestIndex = static_cast<std::uint16_t>(r - 1);
                    crossTrack = (pN * dE - dN * pE) / std::sqrt(len2);
                }
            }
        }
        n1 = n2;
        e1 = e2;
        have = true;
    }
    return bestIndex;
}

void BM_BruteForceNearestSegment(benchmark::State& state)
{
    FwReset();
    LoadFullStore();
    // Both must follow the same segment with the same cross-track distance,
    // or the comparison means nothing.
    StartFollowing();
    Drive check;
    for (int i = 0; i < 400; ++i, ++check.step) {
        PlaceVehicle(check.At());
        double cross = 0.0;
        const std::uint16_t nearest = NearestSegment(check.At(), cross);
        if (CurveGuidanceStep() == 0 || std::fabs(cross - gCrossTrack) > 1.0 ||
            (nearest != gCurSegIndex && nearest + 1 != gCurSegIndex && nearest != gCurSegIndex + 1)) {
            state.SkipWithError("the brute-force search and the curve guidance disagree");
            return;
        }
    }
    Drive drive;
    for (auto _ : state) {
        double cross = 0.0;
        benchmark::DoNotOptimize(NearestSegment(drive.At(), cross));
        benchmark::DoNotOptimize(cross);
        ++drive.step;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BruteForceNearestSegment);

}  // namespace

BENCHMARK_MAIN();
