// One cross-track error report from the business logic through the user
// interface: the main coordinator's dispatch, the guidance data model, and
// the run page's lightbar update with the commands it sends to the terminal
// (a recording one), beside the floor: the same 48-byte message sent to a
// queue and taken off it again. The ratio is what the user interface adds to
// moving the report between tasks.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "BenchCatalogues.hpp"
#include "CormiraKX3UIApp/Coordinators/KXMainCoordinator.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "GuidanceData/GuidanceMessageTypes.hpp"
#include "IPC/IPCMessage.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/TaskDB.hpp"
#include "RecordedTerminal.hpp"
#include "TimerService/TimerService.hpp"
#include "UISupport/UIHandlerRouter.hpp"
#include "UISupport/UINumericField.hpp"

namespace {

constexpr std::uint32_t UI_LATERAL_TRACK_ERROR = 159;
constexpr std::size_t kLength = 48;
// Errors that move the bar by a few segments each time, as a drive does.
constexpr double kErrors[] = {230.0, 310.0, 150.0, -80.0, -400.0, 20.0, 700.0, -1200.0};

std::vector<std::uint8_t> Report(double error)
{
    std::vector<std::uint8_t> bytes(kLength, 0);
    const std::uint32_t words[] = {MT_GDR_UI_UPDATE, kLength};
    std::memcpy(bytes.data(), words, sizeof words);
    std::memcpy(bytes.data() + 20, &UI_LATERAL_TRACK_ERROR, 4);
    std::memcpy(bytes.data() + 24, &error, 8);
    return bytes;
}

std::uint32_t Queue(const char* name)
{
    std::uint32_t queue = MsgQFindByName(name);
    if (queue == 0) {
        queue = MsgQCreate(600, 700);
        MsgQSetName(queue, name);
    }
    return queue;
}

void BM_LightbarReportThroughTheUserInterface(benchmark::State& state)
{
    BenchCatalogues catalogues("ui_lightbar_bench");
    TaskDBLoadTaskParams(TASKDB_GROUP_PLATFORM, TaskDBPlatformTasks);
    DebugHistoryInit();
    UINumericField::SetGlobalLanguage("en");
    UINumericField::SetGlobalUnitOfMeasureSystem("umsMetric");
    uisupport_test::RecordedTerminal terminal;
    if (!terminal.Ready() || TimerServiceInit() != 0) {
        state.SkipWithError("no recording terminal");
        return;
    }
    // No file system service runs here: the flash check reads a steady half.
    KXGeneralCoordinator::SetStatisticsSource([] { return FSMediaStats{1, 500u << 20, 1000u << 20, 50}; });
    UIHandlerRouter router;
    router.SetQueue(Queue("UIKX3Task"));
    KXMainCoordinator::Create(&router);
    KXMainCoordinator& main = *KXMainCoordinator::Instance();
    KXLightbarControl& lightbar = main.GetLightbarCoordinator().GetLightbarControl();
    const KXGuidanceDataModel& model = main.GetGuidanceCoordinator().GetGuidanceDataModel();
    std::vector<std::vector<std::uint8_t>> reports;
    for (double error : kErrors)
        reports.push_back(Report(error));
    terminal.Sent();
    std::size_t next = 0;
    for (auto _ : state) {
        const auto& r = reports[next++ % reports.size()];
        main.ProcessMessage(IPCMessage(r.data(), r.size()));
        lightbar.Update(model.GetLateralTrackError());
        // The recorder keeps what it took until asked; empty it now and then.
        if (next % 4096 == 0)
            benchmark::DoNotOptimize(terminal.Sent().size());
    }
    benchmark::DoNotOptimize(terminal.Sent().size());
    KXMainCoordinator::Delete();
    KXGeneralCoordinator::SetStatisticsSource(nullptr);
    TimerServiceExit();
}
BENCHMARK(BM_LightbarReportThroughTheUserInterface)->Iterations(200000);

void BM_BareReportSendAndReceive(benchmark::State& state)
{
    const std::uint32_t queue = Queue("UILightbarBenchFloor");
    const std::vector<std::uint8_t> report = Report(230.0);
    std::uint8_t buffer[kLength];
    for (auto _ : state) {
        MsgQSend(queue, report.data(), static_cast<std::uint32_t>(report.size()), 0, 0);
        benchmark::DoNotOptimize(MsgQReceive(queue, buffer, sizeof buffer, 0));
    }
}
BENCHMARK(BM_BareReportSendAndReceive)->Iterations(200000);

}  // namespace

BENCHMARK_MAIN();
