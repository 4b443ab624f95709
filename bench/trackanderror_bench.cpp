// One fix through the track-and-error cycle (read the GPS record, navigate a
// straight line, fill and send the guidance track data to the five guidance
// queues and the three position messages), beside its floor: one bare
// publication of the same data object and its read by one consumer.
// Compare the ratio, not the absolute times.
#include <cstdint>
#include <cstring>
#include <iterator>

#include <benchmark/benchmark.h>

#include "DebugHistory/DebugHistory.hpp"
#include "GPSDataObject/GPSDataObject.hpp"
#include "GPSDataObject/GPSDataObjectWriter.hpp"
#include "GPSDataObject/GPSIds.hpp"
#include "GuidanceData/GuidanceMessageTypes.hpp"
#include "IPC/IPCIds.hpp"
#include "IPC/IPCMessage.hpp"
#include "IPC/RuntimeRegistry.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "TrackAndError/GuidanceTrackDataReader.hpp"
#include "TrackAndError/GuidanceTrackDataWriter.hpp"
#include "TrackAndError/IPCDataObjectContainer.hpp"
#include "TrackAndError/TrackAndErrorTask.hpp"

namespace {

void EnsurePlatform()
{
    static const bool done = [] {
        OSWrapperInit();
        DebugHistoryInit();
        RuntimeRegistryInit();
        const std::uint8_t bright = 0;
        RuntimeRegistrySet("DimModeState", &bright, 1);
        return true;
    }();
    (void)done;
}

GPSPosition PointA()
{
    GPSPosition a(GPSPosition::UNITS_MILLIMETRES);
    a.SetLatitude(45.0);
    a.SetLongitude(-93.0);
    return a;
}

// A straight line north through A, 3 m tracks.
class LineMode : public TrackingModeTask {
public:
    bool DetermineTrack() override
    {
        ABLine line;
        GPSPosition b(GPSPosition::UNITS_MILLIMETRES);
        PointA().OffsetAlongHeading(b, 100000.0, 0.0f);
        line.SetAPoint(PointA());
        line.SetBPoint(b);
        line.SetHeading(0.0f);
        TrackAndErrorData& data = GetSystemTrackAndErrorData();
        data.SetLine(line);
        data.SetTrackSpacing(3000.0);
        return true;
    }
    bool CheckTrack() override { return true; }
    bool SetTrackSpacing(double) override { return true; }
};

// The cycle is driven on the benchmark's thread, as the task's own thread
// runs it for each message.
class BenchTask : public TrackAndErrorTask {
public:
    using TrackAndErrorTask::ProcessMessage;
};

void BM_PerFixCycle(benchmark::State& state)
{
    EnsurePlatform();
    const char* const names[] = {"GdBusinessLogicQ", "GdMapSupportQ", "GdTurnPredictQ", "GdTrackTonesQ",
                                 "GdNetAccessQ"};
    std::uint32_t queues[std::size(names)] = {};
    for (std::size_t i = 0; i < std::size(names); ++i) {
        queues[i] = MsgQCreate(16, 64);
        MsgQSetName(queues[i], names[i]);
    }
    LineMode mode;
    BenchTask task;
    task.SetModeObject(2, &mode);
    task.SetTrackingMode(2);
    GPSDataObject record;
    {
        GPSDataObjectWriter w(&record);
        GPSPosition fix(GPSPosition::UNITS_MILLIMETRES);
        PointA().OffsetBy(fix, 0.0, 350.0);
        double latitude = 0.0, longitude = 0.0;
        fix.GetLatitude(latitude);
        fix.GetLongitude(longitude);
        w.SetLatitude(latitude);
        w.SetLongitude(longitude);
        w.SetCourse(0.0f);
        w.SetSpeed(8.0f);
        w.SetPositionMode(2);
        w.SetGPSQuality(2);
        w.SetDifferentialType(1);
        w.SetUpdateRate(10);
        w.SetValid(GPSValid::NMEA_RMC | GPSValid::NMEA_GGA | GPSValid::NMEA_GSA);
    }
    auto update = IPCMakeMessage<IPCDataObjectUpdateMessage>(MT_GPS_DATA);
    update.Key = record.GetChangeCount();
    update.DataObject = &record;
    const IPCMessage message(&update, sizeof update);
    std::uint8_t in[64];
    for (auto _ : state) {
        task.ProcessMessage(message);
        for (std::size_t i = 0; i < std::size(queues); ++i)
            MsgQReceive(queues[i], in, sizeof in, 0);
        for (int k = 0; k < 3; ++k)
            MsgQReceive(queues[4], in, sizeof in, 0);
        GuidanceTrackDataReader reader(in);
        benchmark::DoNotOptimize(reader.GetCrossTrackError());
    }
    for (std::uint32_t queue : queues)
        MsgQDelete(queue);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PerFixCycle);

// Floor: the same object written, published to one consumer queue and read.
void BM_PublishAndReadTrackData(benchmark::State& state)
{
    EnsurePlatform();
    IPCDataObjectContainer<GuidanceTrackData, 5> container(MT_GUIDANCE_TRACK_DATA);
    const std::uint32_t queue = MsgQCreate(16, 64);
    auto reg = IPCMakeMessage<IPCCommonDataRegistrationMessage>(MT_REGISTER_FOR_COMMON_DATA_UPDATES);
    reg.ConsumerQueueId = queue;
    reg.SubscribedType = MT_GUIDANCE_TRACK_DATA;
    reg.DomainId = std::int32_t(SELF_DOMAIN_ID);
    container.GetManager().AddCommonDataConsumer(IPCMessage(&reg, sizeof reg));
    std::uint8_t in[64];
    double speed = 0.0;
    for (auto _ : state) {
        GuidanceTrackData* copy = container.GetCurrentObject();
        {
            GuidanceTrackDataWriter writer(copy);
            writer.SetVehicleSpeed(speed += 1.0);
            writer.SetGuidanceTrackDataValid(1);
        }
        copy->Publish(-1, 0, nullptr);
        MsgQReceive(queue, in, sizeof in, 0);
        GuidanceTrackDataReader reader(in);
        benchmark::DoNotOptimize(reader.GetVehicleSpeed());
    }
    MsgQDelete(queue);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PublishAndReadTrackData);

} // namespace

BENCHMARK_MAIN();
