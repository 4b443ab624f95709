// One refresh of the three GPS diagnostics pages for two valid receivers
// whose values do not change, beside the floor: the same formatting calls
// alone; and the same for the steering page's faster refresh. A refresh with
// nothing changed sends the terminal no command, so each ratio is what
// reading the data models and comparing with what the fields last sent adds
// to the formatting.
#include <benchmark/benchmark.h>

#include <cstring>
#include <utility>
#include <vector>

#include "BenchCatalogues.hpp"
#include "CormiraKX3UIApp/Coordinators/KXMainCoordinator.hpp"
#include "CormiraKX3UIApp/Pages/Diagnostics/KXDiagnosticsFormat.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "GPSDataObject/GPSDataObjectWriter.hpp"
#include "GPSDataObject/SystemGPSDataObject.hpp"
#include "GPSDataObject/SystemGPSDataObjectWriter.hpp"
#include "GuidanceData/GuidanceMessageTypes.hpp"
#include "IPC/IPCMessage.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/TaskDB.hpp"
#include "RecordedTerminal.hpp"
#include "TimerService/TimerService.hpp"
#include "UISupport/UIHandlerRouter.hpp"
#include "UISupport/UINumericField.hpp"

namespace {

std::uint32_t Queue(const char* name)
{
    std::uint32_t queue = MsgQFindByName(name);
    if (queue == 0) {
        queue = MsgQCreate(600, 700);
        MsgQSetName(queue, name);
    }
    return queue;
}

// What an earlier benchmark's program left in a queue, which nobody reads.
void Drain(std::uint32_t queue)
{
    std::uint8_t buffer[1024];
    while (MsgQReceive(queue, buffer, sizeof buffer, 0) >= 0) {
    }
}

constexpr std::uint8_t kSatellites[] = {3, 7, 11, 14, 19, 22, 25, 28, 31};

GPSDataObject Receiver(bool implement)
{
    GPSDataObject record;
    GPSDataObjectWriter w(&record);
    const std::uint8_t id[8] = {0x39, 0x30, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    w.SetSource(implement ? GPSSource::KIND_SERIAL : GPSSource::KIND_CAN, 1, implement ? nullptr : id);
    w.SetImplRcvr(implement);
    w.SetLatitude(implement ? 52.2501 : 52.25);
    w.SetLongitude(10.5);
    w.SetCourse(247.5f);
    w.SetSpeed(12.3f);
    w.SetAltitude(88.0f);
    w.SetDate(2026, 12, 29);
    w.SetTime(13, 14, 15.0f);
    w.SetPositionMode(3);
    w.SetGPSQuality(2);
    w.SetDifferentialType(implement ? 1 : 5);
    w.SetNumberOfSatellites(sizeof kSatellites);
    w.SetSatellitesUsed(kSatellites, sizeof kSatellites);
    w.SetPDOP(1.5f);
    w.SetHDOP(0.9f);
    w.SetVDOP(2.1f);
    w.SetGAI(9);
    w.SetNumPackets(77);
    w.SetValid(GPSValid::SERIAL_COMPLETE | GPSValid::CAN_DIFFERENTIAL | GPSValid::CAN_STATUS |
               GPSValid::CAN_SATELLITES);
    return record;
}

void Publish(KXMainCoordinator& main)
{
    SystemGPSDataObject system;
    {
        SystemGPSDataObjectWriter writer(&system);
        writer.SetMachineGPSData(Receiver(false));
        writer.SetImplementGPSData(Receiver(true), 0);
    }
    std::vector<std::uint8_t> bytes(system.UpdateMessageBytes(),
                                    system.UpdateMessageBytes() + sizeof(IPCDataObjectUpdateMessage));
    const std::uint32_t type = system.GetMessageType();
    std::memcpy(bytes.data(), &type, 4);
    main.ProcessMessage(IPCMessage(bytes.data(), bytes.size()));
}

// The catalogues, task table and histories load once for every benchmark
// of the program.
void Platform()
{
    static BenchCatalogues catalogues("diagnostics_bench");
    static const bool loaded = [] {
        TaskDBLoadTaskParams(TASKDB_GROUP_PLATFORM, TaskDBPlatformTasks);
        DebugHistoryInit();
        return true;
    }();
    (void)loaded;
    UINumericField::SetGlobalLanguage("en");
    UINumericField::SetGlobalUnitOfMeasureSystem("umsMetric");
}

void BM_RefreshTheThreeGPSPagesUnchanged(benchmark::State& state)
{
    Platform();
    uisupport_test::RecordedTerminal terminal;
    if (!terminal.Ready() || TimerServiceInit() != 0) {
        state.SkipWithError("no recording terminal");
        return;
    }
    KXGeneralCoordinator::SetStatisticsSource([] { return FSMediaStats{1, 500u << 20, 1000u << 20, 50}; });
    UIHandlerRouter router;
    router.SetQueue(Queue("UIKX3Task"));
    KXMainCoordinator::Create(&router);
    KXMainCoordinator& main = *KXMainCoordinator::Instance();
    Publish(main);
    KXDiagnosticsCoordinator& diagnostics = main.GetDiagnosticsCoordinator();
    KXDiagnosticsFrame* pages[] = {&diagnostics.GetGPSDiagnostics1(), &diagnostics.GetGPSDiagnostics2(),
                                   &diagnostics.GetGPSDiagnostics3()};
    // The first refresh sends the values; every later one finds them sent.
    for (KXDiagnosticsFrame* page : pages)
        page->Refresh();
    terminal.Sent();
    for (auto _ : state)
        for (KXDiagnosticsFrame* page : pages)
            page->Refresh();
    const std::size_t commands = terminal.Sent().size();
    state.counters["commands"] = static_cast<double>(commands);
    if (commands != 0)
        state.SkipWithError("an unchanged refresh sent commands");
    KXMainCoordinator::Delete();
    KXGeneralCoordinator::SetStatisticsSource(nullptr);
    TimerServiceExit();
}
BENCHMARK(BM_RefreshTheThreeGPSPagesUnchanged)->Iterations(100000);

// What the refresh formats for both receivers, alone.
void BM_TheSameFormattingAlone(benchmark::State& state)
{
    DateTime fix;
    fix.SetDate(2026, 12, 29);
    fix.SetTime(13, 14, 15.0f);
    for (auto _ : state)
        for (int receiver = 0; receiver < 2; ++receiver) {
            const double latitude = receiver == 0 ? 52.25 : 52.2501;
            benchmark::DoNotOptimize(kxdiag::SignalBar(9, receiver == 0 ? 5 : 1, 2));
            benchmark::DoNotOptimize(kxdiag::DifferentialText(receiver == 0 ? 5 : 1, 10.5));
            benchmark::DoNotOptimize(kxdiag::PositionModeText(3));
            benchmark::DoNotOptimize(kxdiag::GPSQualityText(2));
            for (double dop : {1.5, 0.9, 2.1})
                benchmark::DoNotOptimize(kxdiag::FormatDop(dop));
            benchmark::DoNotOptimize(kxdiag::FormatLatitude(latitude));
            benchmark::DoNotOptimize(kxdiag::FormatLongitude(10.5));
            benchmark::DoNotOptimize(kxdiag::FormatHeading(247.5));
            benchmark::DoNotOptimize(kxdiag::FormatSatelliteList(kSatellites, sizeof kSatellites));
            benchmark::DoNotOptimize(kxdiag::FormatFixDate(fix));
            benchmark::DoNotOptimize(kxdiag::FormatFixTime(fix));
        }
}
BENCHMARK(BM_TheSameFormattingAlone)->Iterations(100000);

// A business logic report to the user interface: its type, and a 32-bit
// word at 20, 24 and 32.
void Report(KXMainCoordinator& main, std::uint32_t type, std::uint32_t at20, std::uint32_t at24,
            std::uint32_t at32 = 0)
{
    std::uint8_t bytes[40] = {};
    const std::uint32_t length = sizeof bytes;
    std::memcpy(bytes, &type, 4);
    std::memcpy(bytes + 4, &length, 4);
    std::memcpy(bytes + 20, &at20, 4);
    std::memcpy(bytes + 24, &at24, 4);
    std::memcpy(bytes + 32, &at32, 4);
    main.ProcessMessage(IPCMessage(bytes, sizeof bytes));
}

// The steering page's refresh, five times a second while it is shown: an
// engaged unit with a status and its diagnostics, straight tracking with
// the line acquired on one side, the machine receiver's fix; nothing
// changes, so nothing is sent.
void BM_RefreshTheSteeringPageUnchanged(benchmark::State& state)
{
    Platform();
    uisupport_test::RecordedTerminal terminal;
    if (!terminal.Ready() || TimerServiceInit() != 0) {
        state.SkipWithError("no recording terminal");
        return;
    }
    UIHandlerRouter router;
    router.SetQueue(Queue("UIKX3Task"));
    Drain(Queue("UIKX3Task"));
    Drain(Queue("GdBusinessLogicQ"));
    KXMainCoordinator::Create(&router);
    KXMainCoordinator& main = *KXMainCoordinator::Instance();
    Publish(main);
    Report(main, MT_GDR_UI_UPDATE, 13, 0, 4);  // the unit engaged
    Report(main, MT_GDR_UI_UPDATE, 56, 40);    // its last status
    Report(main, MT_GDR_UI_UPDATE, 1, 2);      // straight tracking
    const std::pair<std::uint32_t, std::uint32_t> diagnostics[] = {{0, 1}, {2, 1}, {3, 1}, {7, 0}, {10, 1}, {13, 1}};
    for (const auto& [subtype, value] : diagnostics)
        Report(main, MT_GUIDANCE_STATUS, subtype, value);
    KXHelmsureDiagnostics& page = main.GetDiagnosticsCoordinator().GetHelmsureDiagnostics();
    page.Refresh();
    terminal.Sent();
    for (auto _ : state)
        page.Refresh();
    const std::size_t commands = terminal.Sent().size();
    state.counters["commands"] = static_cast<double>(commands);
    if (commands != 0)
        state.SkipWithError("an unchanged refresh sent commands");
    KXMainCoordinator::Delete();
    TimerServiceExit();
}
BENCHMARK(BM_RefreshTheSteeringPageUnchanged)->Iterations(100000);

// What the steering page's refresh works out, alone.
void BM_TheSteeringFormattingAlone(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(KXGuidanceCoordinator::GetExitCodeTextObject(40, false));
        benchmark::DoNotOptimize(kxdiag::SteeringHealthText(true, false, true));
        benchmark::DoNotOptimize(kxdiag::SteeringCorrectionText(1));
        benchmark::DoNotOptimize(kxdiag::DifferentialText(5, 10.5));
        benchmark::DoNotOptimize(kxdiag::PositionModeText(3));
        benchmark::DoNotOptimize(kxdiag::SteeringLevelText(1));
        benchmark::DoNotOptimize(kxdiag::TrackingModeText(2));
        benchmark::DoNotOptimize(kxdiag::SteeringTrackingIcons(2, 0, true, false));
    }
}
BENCHMARK(BM_TheSteeringFormattingAlone)->Iterations(100000);

}  // namespace

BENCHMARK_MAIN();
