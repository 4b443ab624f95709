// One guidance cycle's track data through the guidance mapping support task
// to a running map engine (the task's own work and its proxy requests, then a
// Synchronize that returns once the engine has applied them), beside a bare
// Synchronize round trip, the floor under every cycle.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "ContextData/ComponentContextData.hpp"
#include "FileSystem/FSPaths.hpp"
#include "GuidanceData/GuidanceMessageTypes.hpp"
#include "IPC/IPCMessage.hpp"
#include "MappingEngine/MEMapEngine.hpp"
#include "MappingEngineProxy/MEPSender.hpp"
#include "MappingEngineProxy/MappingEngineProxyAPI.hpp"
#include "MappingSupport/GuidanceMappingSupport.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/TaskDB.hpp"
#include "TrackAndError/GuidanceTrackDataWriter.hpp"
#include "TrackAndError/IPCDataObjectContainer.hpp"
#include "TrackAndError/TrackAndErrorData.hpp"

namespace {

// The data root of the map frame's store, removed at exit.
struct ScratchRoot {
    ScratchRoot()
        : path(std::filesystem::temp_directory_path() /
               ("mappingsupport_bench_" + std::to_string(std::random_device{}())))
    {
        std::filesystem::create_directories(path);
    }
    ~ScratchRoot()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::filesystem::path path;
};

// The proxy, a running engine and the map frame's store, once per program.
MappingEngineProxyAPI* Engine()
{
    static ScratchRoot root;
    static MappingEngineProxyAPI* api = [] {
        SetDebugOutputSink([](std::string_view) {});
        OSWrapperInit();
        TaskDBLoadTaskParams(TASKDB_GROUP_PLATFORM, TaskDBPlatformTasks);
        FSSetDataRoot(root.path.string());
        ContextDataInitialize();
        MEPSenderInit(nullptr);
        MEMapEngine::CreateEngine();
        return MappingEngineProxyAPI::GetInstance();
    }();
    return api;
}

void BM_TrackDataThroughTheTask(benchmark::State& state)
{
    MappingEngineProxyAPI* api = Engine();
    GuidanceMappingSupport task;
    task.CreateLayers(api);
    IPCDataObjectContainer<GuidanceTrackData, 5> container{MT_GUIDANCE_TRACK_DATA};
    std::vector<std::uint8_t> mode(24, 0);
    const std::uint32_t header[2] = {MT_GUIDANCE_TRACKING_MODE, 24};
    std::memcpy(mode.data(), header, sizeof header);
    mode[20] = 2;
    task.ProcessMessage(IPCMessage(mode.data(), mode.size()));
    std::int32_t track = 0;
    for (auto _ : state) {
        GuidanceTrackData* copy = container.GetCurrentObject();
        {
            GuidanceTrackDataWriter writer(copy);
            TrackAndErrorData primary;
            primary.SetTrackNumber(++track % 3);
            primary.SetCrossTrackError(120.0);
            primary.SetHeadingError(0.4);
            primary.SetTrackingMode(2);
            writer.SetPrimaryTrack(primary);
            writer.SetGuidanceTrackDataValid(1);
            writer.SetVehicleSpeed(2000.0);
            GPSPosition position;
            position.SetLatitude(52.1 + track * 1e-6);
            position.SetLongitude(5.2);
            position.SetHeading(0.0f);
            writer.SetPosition(position);
        }
        copy->Publish(-1, 0, nullptr);
        task.ProcessMessage(IPCMessage(copy->GetUpdateMessage(), sizeof(IPCDataObjectUpdateMessage)));
        benchmark::DoNotOptimize(api->Synchronize());
    }
}
BENCHMARK(BM_TrackDataThroughTheTask);

void BM_BareSynchronize(benchmark::State& state)
{
    MappingEngineProxyAPI* api = Engine();
    for (auto _ : state)
        benchmark::DoNotOptimize(api->Synchronize());
}
BENCHMARK(BM_BareSynchronize);

}  // namespace

BENCHMARK_MAIN();
