// Redrawing a working map on the 800 x 480 screen: a grid, an AB line with
// its parallels, circle tracks, a closed polygon, three flags, a 5000-point
// recorded line and five moving icons, beside filling the same surface once,
// the floor under every map drawing (each map starts with it).
#include <benchmark/benchmark.h>

#include <cmath>
#include <initializer_list>
#include <numbers>

#include "MappingEngine/MEMapEngine.hpp"
#include "MappingEngine/MEMovingIcon.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/TaskDB.hpp"
#include "VTGAL/VTGALWin32.hpp"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 480;
constexpr double kNorth = std::numbers::pi / 2;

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

void Style(MapEngineRequest& request, std::uint32_t offset, std::int32_t width, std::uint32_t pattern,
           std::int32_t colour)
{
    request.SetI32(offset, width);
    request.SetU32(offset + 4, pattern);
    request.SetI32(offset + 8, colour);
}

void Show(std::int16_t map, std::int32_t layer, std::int32_t order)
{
    MapEngineRequest add = Request(ME_CMD_ADD_LAYER_TO_MAP, map, layer);
    add.SetI32(16, order);
    Send(add);
}

std::int32_t AddIcon(std::int32_t layer, std::int32_t type, float x, float y, float hitch = 0.0f)
{
    MEMovingIconParams p;
    p.type = type;
    p.width = 6.0f;
    p.length = 2.0f;
    p.colour1 = 10;
    p.colour2 = 0;
    p.hitchDistance = hitch;
    p.hitchSide = 1;
    MapEngineRequest add = Request(ME_CMD_ADD_MOVING_ICON, 0, layer, {0.0f, x, y});
    add.SetU8(16, 1);
    p.ToRequest(add);
    const std::int32_t index = Send(add).result;
    MapEngineRequest move = Request(ME_CMD_MOVE_MOVING_ICON, 0, layer, {0.0f, x, y});
    move.SetI32(MEMovingIconParams::kIndexOffset, index);
    MESetRequestDouble(move, 32, kNorth);
    Send(move);
    return index;
}

// The working map: 120 m across, the machine in the middle.
std::int16_t BuildMap()
{
    static bool started = [] {
        SetDebugOutputSink([](std::string_view) {});
        OSWrapperInit();
        TaskDBLoadTaskParams(TASKDB_GROUP_PLATFORM, TaskDBPlatformTasks);
        return true;
    }();
    (void)started;
    MEMapEngine::CreateEngine();
    const auto map = static_cast<std::int16_t>(Send(Request(ME_CMD_CREATE_MAP)).result);
    Send(Request(ME_CMD_SET_SCREEN_WIDTH, map, 0, {120.0f}));
    Show(map, Send(Request(ME_CMD_CREATE_GRID_LAYER, 0, 0, {20.0f, 0.0f, 0.0f, 0.0f})).result, 1);

    MapEngineRequest ab = Request(ME_CMD_CREATE_AB_LINE_LAYER, 0, 0, {0, 0, 1, 2, 1, 9.0f});
    Style(ab, 40, 3, 0xFFFFFFFFu, 12);
    Style(ab, 52, 1, 0xF0F0F0F0u, 4);
    Show(map, Send(ab).result, 2);

    MapEngineRequest circle = Request(ME_CMD_CREATE_CIRCLE_LAYER, 0, 0, {30, -20, 40, -20, 1, 15, 5, 60});
    Style(circle, 48, 2, 0xFFFFFFFFu, 9);
    Style(circle, 60, 1, 0xFFFFFFFFu, 7);
    circle.SetF32(72, 1.0f);
    circle.SetF32(76, 1.0f);
    circle.SetF32(80, 10.0f);
    circle.SetI32(84, 4000);
    circle.SetI32(88, 8000);
    circle.SetI32(92, 8000);
    Show(map, Send(circle).result, 3);

    MapEngineRequest polygon = Request(ME_CMD_CREATE_POLYGON_LAYER);
    Style(polygon, 16, 2, 0xFFFFFFFFu, 1);
    Style(polygon, 28, 1, 0xCCCCCCCCu, 14);
    polygon.SetF32(40, 10.0f);
    polygon.SetI32(44, 100);
    polygon.SetI32(48, 100);
    polygon.SetI32(52, 100);
    const std::int32_t outline = Send(polygon).result;
    for (const auto& [x, y] : {std::pair{-50.0f, 10.0f}, {-20.0f, 35.0f}, {-5.0f, 15.0f}, {-30.0f, 0.0f}})
        Send(Request(ME_CMD_ADD_POINT, 0, outline, {x, y}));
    Show(map, outline, 4);

    MapEngineRequest flags = Request(ME_CMD_CREATE_ICON_LAYER);
    flags.SetI32(16, 3);
    const std::int32_t flagLayer = Send(flags).result;
    for (const auto& [x, y] : {std::pair{5.0f, 0.0f}, {40.0f, 10.0f}, {-40.0f, -30.0f}}) {
        MapEngineRequest add = Request(ME_CMD_ADD_ICON, 0, flagLayer);
        add.SetU8(20, 5);
        add.SetF32(24, x);
        add.SetF32(28, y);
        Send(add);
    }
    Show(map, flagLayer, 5);

    // A recorded track: 5000 points, 0.2 m apart, winding through the view.
    MapEngineRequest line = Request(ME_CMD_CREATE_LINE_LAYER);
    Style(line, 16, 2, 0xFFFFFFFFu, 13);
    line.SetF32(28, 10.0f);
    line.SetI32(32, 2000);
    line.SetI32(36, 20000);
    line.SetI32(40, 5000);
    const std::int32_t track = Send(line).result;
    for (int i = 0; i < 5000; ++i) {
        const float t = static_cast<float>(i) * 0.2f;
        Send(Request(ME_CMD_ADD_POINT, 0, track, {t - 500.0f, 25.0f * std::sin(t / 20.0f)}));
    }
    Show(map, track, 6);

    const std::int32_t icons = Send(Request(ME_CMD_CREATE_MOVING_ICON_LAYER)).result;
    const std::int32_t bar = AddIcon(icons, MEMovingIcon::DRAW_BAR, 0.0f, 0.0f);
    AddIcon(icons, MEMovingIcon::TRACTOR_BACK_AXLE, 0.0f, 0.0f, -2.0f);
    AddIcon(icons, MEMovingIcon::IMPLEMENT, 0.0f, -4.0f);
    AddIcon(icons, MEMovingIcon::TRIANGLE, 10.0f, 5.0f);
    AddIcon(icons, MEMovingIcon::ARROW, 15.0f, 5.0f);
    for (const std::int32_t index : {1, 2}) {
        MapEngineRequest attach = Request(ME_CMD_ATTACH_MOVING_ICON, 0, icons);
        attach.SetI32(MEMovingIconParams::kIndexOffset, index);
        attach.SetI32(MEMovingIconParams::kAttachIndexOffset, bar);
        Send(attach);
    }
    Show(map, icons, 7);
    return map;
}

void BM_RedrawWorkingMap(benchmark::State& state)
{
    const std::int16_t map = BuildMap();
    VTGALWin32 surface;
    surface.Create(kWidth, kHeight);
    for (auto _ : state) {
        MEMapEngine::RenderMap(map, surface);
        benchmark::DoNotOptimize(surface.GetPixels());
    }
    MEMapEngine::DeleteEngine();
}
BENCHMARK(BM_RedrawWorkingMap);

void BM_FillSurfaceAlone(benchmark::State& state)
{
    VTGALWin32 surface;
    surface.Create(kWidth, kHeight);
    for (auto _ : state) {
        surface.FillRect(145, 0, 0, kWidth, kHeight);
        benchmark::DoNotOptimize(surface.GetPixels());
    }
}
BENCHMARK(BM_FillSurfaceAlone);

}  // namespace

BENCHMARK_MAIN();
