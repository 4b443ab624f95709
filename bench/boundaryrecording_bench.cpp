// One fix of a boundary being driven along a straight edge, through the
// speed filter and the polygon recorder (which measure it against the run's
// end and line and slide the run's last point), beside its floor: the bare
// distance between two library points in a local projection in centimetres,
// the one measurement every fix needs. Compare the ratio, not the times.

#include <benchmark/benchmark.h>

#include "BenchCatalogues.hpp"
#include "BoundaryRecording/BR_BoundaryCollection.hpp"
#include "BoundaryRecording/BR_GPSSpeedFilter.hpp"
#include "BoundaryRecording/BR_PolygonRecorder.hpp"
#include "GPSDataObject/GPSPosition.hpp"
#include "RepresentationSystem/BaseNumber.hpp"
#include "SpatialLibrary/GeographicProjection.hpp"
#include "SpatialLibrary/LocalProjection.hpp"
#include "SpatialLibrary/SpatialLibraryManager.hpp"

namespace {

// A fix every 0.5 m north along a straight edge near 45 N, slightly
// wandering east and west as a receiver does.
constexpr double kStartLatitude = 45.0;
constexpr double kLongitude = -93.0;
constexpr double kDegreesPerHalfMetre = 0.5 / 111131.745;
constexpr double kDegreesPerCentimetreEast = 0.01 / 78846.806;
// Fixes per recording before the run restarts, so that latitudes stay near
// the field.
constexpr int kFixesPerRun = 4096;

struct Spatial {
    Spatial() : catalogues("boundaryrecording_bench") { SpatialLibraryManager::Create(); }
    ~Spatial() { SpatialLibraryManager::Destroy(); }
    BenchCatalogues catalogues;
};

Spatial& Platform()
{
    static Spatial spatial;
    return spatial;
}

GPSPosition FixAt(int i)
{
    GPSPosition p;
    p.SetLatitude(kStartLatitude + kDegreesPerHalfMetre * (i % kFixesPerRun));
    p.SetLongitude(kLongitude + kDegreesPerCentimetreEast * double((i * 7) % 5 - 2));
    p.SetHeading(0.0f);
    return p;
}

void BM_SpeedFilterAndRecorderPerFix(benchmark::State& state)
{
    Platform();
    GeographicProjection projection;
    BR_BoundaryCollection collection;
    collection.CreateLayer(&projection);
    BR_Boundary* boundary = collection.CreateBoundary();
    BR_PolygonRecorder recorder(20.0, 20.0);
    recorder.Initialize();
    recorder.SetTargetPart(boundary->GetPolygonPart());
    BR_GPSSpeedFilter filter;
    filter.Reset();
    recorder.SetRecordingState(BR_PolygonRecorder::STATE_RECORDING);
    int i = 0;
    for (auto _ : state) {
        if (i % kFixesPerRun == 0 && i != 0) {
            recorder.SetRecordingState(BR_PolygonRecorder::STATE_IDLE);
            boundary->ClearPoints();
            recorder.SetRecordingState(BR_PolygonRecorder::STATE_RECORDING);
        }
        filter.AddPosition(FixAt(i++), 2.5);
        while (filter.HasPositions())
            benchmark::DoNotOptimize(recorder.RecordPosition(filter.PopFront(), 4));
    }
    state.counters["points"] = double(boundary->GetPolygonPart()->GetPointCount());
}
BENCHMARK(BM_SpeedFilterAndRecorderPerFix);

void BM_BareLocalDistancePerFix(benchmark::State& state)
{
    Platform();
    GeographicProjection projection;
    LocalProjection centimetres(kStartLatitude, "cm");
    IPoint* anchor = nullptr;
    IPoint* fix = nullptr;
    SpatialLibraryManager::GetInstance()->CreatePoint(kLongitude, kStartLatitude, &projection, anchor);
    SpatialLibraryManager::GetInstance()->CreatePoint(kLongitude, kStartLatitude, &projection, fix);
    int i = 0;
    for (auto _ : state) {
        const GPSPosition p = FixAt(i++);
        double latitude = 0.0;
        double longitude = 0.0;
        p.GetLatitude(latitude);
        p.GetLongitude(longitude);
        fix->SetXY(longitude, latitude);
        centimetres.SetReferenceLatitude(latitude);
        BaseNumber distance;
        anchor->GetDistance(fix, &centimetres, distance);
        benchmark::DoNotOptimize(distance.GetSourceValue());
    }
    SpatialLibraryManager::GetInstance()->DeletePoint(anchor);
    SpatialLibraryManager::GetInstance()->DeletePoint(fix);
}
BENCHMARK(BM_BareLocalDistancePerFix);

}  // namespace

BENCHMARK_MAIN();
