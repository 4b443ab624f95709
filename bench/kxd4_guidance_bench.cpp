// One GPS fix of the emulated display's firmware: the three vehicle
// messages decoded into the fix record and the position relative to the
// line's reference in inches, with the integer geometry's degree lengths.
// Beside it, the same conversion written plainly in double precision with
// libm: the fix record's fields, and the WGS-84 degree lengths from sin, cos
// and sqrt for every fix with the offsets from the reference. The receiver
// sends 10 fixes a second.

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "KXD4/FwGeo.hpp"
#include "KXD4/FwGps.hpp"
#include "KXD4/FwMain.hpp"
#include "KXD4/FwSpeed.hpp"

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

}  // namespace

BENCHMARK_MAIN();
