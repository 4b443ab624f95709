// Redrawing 100 ha of coverage on the 800 x 480 screen: a 1000 x 1000 m field
// worked in 84 passes with an implement of 8 sections over 12 m, a point
// every 10 m. A 200 m view near the machine draws the steps one by one; the
// whole field comes from the layer's thumbnail, once with the thumbnail
// rebuilt from every step and once copied as it is. Each beside filling the
// same surface, the floor under every map drawing.
#include <benchmark/benchmark.h>

#include "MappingEngine/MEMapEngine.hpp"
#include "MappingEngine/MEPathLayer.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/TaskDB.hpp"
#include "VTGAL/VTGALWin32.hpp"

#include <initializer_list>

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 480;
constexpr int kSections = 8;
constexpr float kSwath = 12.0f;
constexpr int kPasses = 84;

MapEngineReply Send(MapEngineRequest request)
{
    MapEngineReply reply;
    MEMapEngine::GetEngine()->DispatchRequest(request, reply);
    return reply;
}

MapEngineRequest Request(std::uint32_t command, std::int16_t map = 0, std::int32_t layer = 0,
                         std::initializer_list<float> floats = {})
{
    MapEngineRequest request;
    request.command = command;
    request.mapId = map;
    request.layerId = layer;
    std::uint32_t offset = 16;
    for (const float v : floats) {
        request.SetF32(offset, v);
        offset += 4;
    }
    return request;
}

struct Field {
    std::int16_t map = 0;
    std::int32_t coverage = 0;
};

Field BuildField(float screenWidth)
{
    static bool started = [] {
        SetDebugOutputSink([](std::string_view) {});
        OSWrapperInit();
        TaskDBLoadTaskParams(TASKDB_GROUP_PLATFORM, TaskDBPlatformTasks);
        return true;
    }();
    (void)started;
    MEMapEngine::CreateEngine();
    Field field;
    field.map = static_cast<std::int16_t>(Send(Request(ME_CMD_CREATE_MAP)).result);

    MapEngineRequest create = Request(ME_CMD_CREATE_SECTIONAL_PATH_LAYER, 0, 0, {kSwath});
    create.SetI32(20, kSections);
    for (int j = 0; j < kSections; ++j) {
        create.SetF32(24 + 8 * j, kSwath * j / kSections);
        create.SetF32(28 + 8 * j, kSwath * (j + 1) / kSections);
    }
    create.SetU8(152, 9);
    create.SetF32(156, 50.0f);
    create.SetI32(160, 1035);
    create.SetI32(164, 50000);
    create.SetI32(168, 50000);
    field.coverage = Send(create).result;
    MapEngineRequest legend = Request(ME_CMD_SET_LEGEND, 0, field.coverage, {0.0f, 1.0f, 0.5f, 2.0f});
    legend.SetI32(16, 0);
    legend.SetI32(20, 1);
    legend.SetU8(32, 30);
    Send(legend);
    Send(Request(ME_CMD_SET_SINGLE_COLOUR_MODE, 0, field.coverage));

    for (int pass = 0; pass < kPasses; ++pass) {
        const float x = kSwath / 2 + kSwath * pass;
        for (int k = 0; k <= 100; ++k) {
            const float y = pass % 2 == 0 ? 10.0f * k : 1000.0f - 10.0f * k;
            for (int section = 0; section < kSections; ++section) {
                MapEngineRequest point = Request(ME_CMD_ADD_POINT, 0, field.coverage, {x, y});
                point.SetF32(40, 1.0f);
                point.SetI32(44, kSections);
                point.SetI32(48, section);
                Send(point);
            }
        }
        Send(Request(ME_CMD_END_LINE, 0, field.coverage));
    }
    MapEngineRequest add = Request(ME_CMD_ADD_LAYER_TO_MAP, field.map, field.coverage);
    Send(add);
    Send(Request(ME_CMD_SET_CURSOR_VISIBILITY, field.map));
    Send(Request(ME_CMD_SET_SCREEN_WIDTH, field.map, 0, {screenWidth}));
    Send(Request(ME_CMD_SET_VEHICLE_LOCATION, field.map, 0, {500.0f, 500.0f}));
    Send(Request(ME_CMD_CENTER_ON_MAP_EXTENT, field.map));
    return field;
}

void BM_CoverageViewStepByStep(benchmark::State& state)
{
    const Field field = BuildField(200.0f);
    VTGALWin32 surface;
    surface.Create(kWidth, kHeight);
    MEMapEngine::RenderMap(field.map, surface);  // the thumbnail's first build is not this view's cost
    for (auto _ : state) {
        MEMapEngine::RenderMap(field.map, surface);
        benchmark::DoNotOptimize(surface.GetPixels());
    }
    MEMapEngine::DeleteEngine();
}
BENCHMARK(BM_CoverageViewStepByStep)->Unit(benchmark::kMicrosecond);

void BM_WholeFieldFromTheThumbnailRebuilt(benchmark::State& state)
{
    const Field field = BuildField(1200.0f);
    VTGALWin32 surface;
    surface.Create(kWidth, kHeight);
    MELayer* layer = MEMapEngine::GetEngine()->FindLayer(field.coverage);
    for (auto _ : state) {
        layer->InvalidateThumbnail();
        MEMapEngine::RenderMap(field.map, surface);
        benchmark::DoNotOptimize(surface.GetPixels());
    }
    MEMapEngine::DeleteEngine();
}
BENCHMARK(BM_WholeFieldFromTheThumbnailRebuilt)->Unit(benchmark::kMicrosecond);

void BM_WholeFieldFromTheThumbnail(benchmark::State& state)
{
    const Field field = BuildField(1200.0f);
    VTGALWin32 surface;
    surface.Create(kWidth, kHeight);
    MEMapEngine::RenderMap(field.map, surface);
    for (auto _ : state) {
        MEMapEngine::RenderMap(field.map, surface);
        benchmark::DoNotOptimize(surface.GetPixels());
    }
    MEMapEngine::DeleteEngine();
}
BENCHMARK(BM_WholeFieldFromTheThumbnail)->Unit(benchmark::kMicrosecond);

void BM_FillSurfaceAlone(benchmark::State& state)
{
    VTGALWin32 surface;
    surface.Create(kWidth, kHeight);
    for (auto _ : state) {
        surface.FillRect(145, 0, 0, kWidth, kHeight);
        benchmark::DoNotOptimize(surface.GetPixels());
    }
}
BENCHMARK(BM_FillSurfaceAlone)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
