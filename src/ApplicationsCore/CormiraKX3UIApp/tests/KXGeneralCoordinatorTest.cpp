#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "UIAppFixture.hpp"

namespace uiapp_test {
namespace {

using GeneralCoordinator = UIApp;

TEST_F(GeneralCoordinator, TheFlashWatchRaisesEachAlarmOncePerDrop)
{
    KXGeneralCoordinator& general = Create().GetGeneralCoordinator();
    struct Step {
        int percentFree;
        std::size_t lowLines, fullLines;
        int usedPercent;
    };
    // Lines counted since the start; each step is one 120 s check.
    const Step steps[] = {
        {16, 0, 0, 84},
        {15, 1, 0, 85},
        {15, 1, 0, 85},
        {11, 1, 0, 89},
        {10, 1, 1, 90},
        {10, 1, 1, 90},
        // Above 15 % both are forgotten, so the next drop raises them again.
        {16, 1, 1, 84},
        {15, 2, 1, 85},
        {10, 2, 2, 90},
        // A free percentage above 100 counts as 100 % used and raises nothing.
        {255, 2, 2, 100},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.percentFree);
        MaskManagerCloseAllPopupsAndWarnings();
        SetFreePercent(static_cast<std::uint8_t>(step.percentFree));
        general.CheckFlashMemory();
        EXPECT_EQ(Count("Flash Memory Low ERROR!"), step.lowLines);
        EXPECT_EQ(Count("Flash Memory Exhausted ERROR!"), step.fullLines);
        EXPECT_EQ(general.GetUsedPercent(), step.usedPercent);
        EXPECT_EQ(general.GetFreeMegabytes(), 300u);
    }
}

TEST_F(GeneralCoordinator, AnAlarmIsShownAtTheCheckThatRaisesIt)
{
    KXGeneralCoordinator& general = Create().GetGeneralCoordinator();
    SetFreePercent(15);
    general.CheckFlashMemory();
    EXPECT_EQ(Visible(), Page("InternalMemoryAlmostFullAlarm"));
    SetFreePercent(10);
    general.CheckFlashMemory();
    EXPECT_EQ(Visible(), Page("InternalMemoryFullAlarm"));
}

TEST_F(GeneralCoordinator, InvalidStatisticsAreLoggedOncePerRunAndATransferSkipsTheCheck)
{
    KXMainCoordinator& main = Create();
    KXGeneralCoordinator& general = main.GetGeneralCoordinator();
    SetFreePercent(10, 0);
    general.CheckFlashMemory();
    general.CheckFlashMemory();
    EXPECT_EQ(Count("Flash Memory stats are not valid!"), 1u);
    EXPECT_EQ(Count("Flash Memory Exhausted ERROR!"), 0u);
    SetFreePercent(50);
    general.CheckFlashMemory();
    SetFreePercent(10, 0);
    general.CheckFlashMemory();
    EXPECT_EQ(Count("Flash Memory stats are not valid!"), 2u);

    const int reads = statisticsReads;
    main.GetDataManagerCoordinator().SetTransferInProgress(true);
    general.CheckFlashMemory();
    EXPECT_EQ(statisticsReads, reads);
}

TEST_F(GeneralCoordinator, TheFullAlarmComesBackEvery120SecondsOnlyWhileSomethingRecords)
{
    SetFreePercent(10);
    KXMainCoordinator& main = Create();
    EXPECT_EQ(Count("Flash Memory Exhausted ERROR!"), 1u);
    const auto twoMinutes = [this] {
        for (int i = 0; i < 24; ++i)
            Advance(5000);
    };
    twoMinutes();
    EXPECT_EQ(Count("Flash Memory Exhausted ERROR!"), 1u);
    main.GetDataManagerCoordinator().SetRecordingInProgress(true);
    twoMinutes();
    EXPECT_EQ(Count("Flash Memory Exhausted ERROR!"), 2u);
    twoMinutes();
    EXPECT_EQ(Count("Flash Memory Exhausted ERROR!"), 3u);
    main.GetDataManagerCoordinator().SetRecordingInProgress(false);
    twoMinutes();
    EXPECT_EQ(Count("Flash Memory Exhausted ERROR!"), 3u);
}

TEST(ReferenceDistance, IsTheScaledDistanceOrNoneForAZeroCoordinate)
{
    struct Case {
        bool valid;
        double lat, lon, mLat, mLon, refLat, refLon;
        double distance;
    };
    const Case cases[] = {
        {true, 2.0, 3.0, 3.0, 4.0, 1.0, 2.0, 5.0},
        {true, 1.0, 2.0, 3.0, 4.0, 2.0, 3.0, 5.0},
        {true, 50302.0, 10.0, 64.0, 64.0, 10.0, 10.0, 3218688.0},
        {false, 2.0, 3.0, 3.0, 4.0, 1.0, 2.0, -1.0},
        {true, 0.0, 3.0, 3.0, 4.0, 1.0, 2.0, -1.0},
        {true, 2.0, 0.0, 3.0, 4.0, 1.0, 2.0, -1.0},
        {true, 2.0, 3.0, 3.0, 4.0, 0.0, 2.0, -1.0},
        {true, 2.0, 3.0, 3.0, 4.0, 1.0, 0.0, -1.0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KXGeneralCoordinator::ReferenceDistance(c.valid, c.lat, c.lon, c.mLat, c.mLon, c.refLat, c.refLon),
                  c.distance);
}

TEST_F(GeneralCoordinator, AccuracyLossIsMoreThan2000MilesFromAReferencePoint)
{
    KXMainCoordinator& main = Create();
    KXGeneralCoordinator& general = main.GetGeneralCoordinator();
    // 64 m per degree on both axes: 50292 degrees are exactly 3,218,688 m.
    const auto at = [&](double latitude) {
        main.GetGPSDataModel().SetFirstReceiverPosition({true, latitude, 10.0, 64.0, 64.0});
    };
    struct Case {
        const char* what;
        double guidanceLatitude, coverageLatitude;  // of the reference points
        std::uint8_t checks;
        const char* shown;
    };
    const double position = 10.0 + 50292.0;
    const double justOver = position - 50292.0 - 0.1 / 64.0;
    const Case cases[] = {
        {"exactly 2000 miles is no loss", 10.0, 10.0, 0x03, "KXCormiraMain"},
        {"a tenth of a metre more is", justOver, position, 0x03, "GuidanceAccuracyLoss"},
        {"both lost", justOver, justOver, 0x03, "CoverageAndGuidanceAccuracyLoss"},
        {"coverage lost, asked", position, justOver, 0x02, "CoverageAccuracyLoss"},
        {"coverage lost, not asked", position, justOver, 0x01, "KXCormiraMain"},
        {"a reference at latitude 0", 0.0, 0.0, 0x03, "KXCormiraMain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MaskManagerCloseAllPopupsAndWarnings();
        SetGuidanceLine(c.guidanceLatitude, 10.0);
        main.GetDiagnosticsCoordinator().SetCoverageReference({c.coverageLatitude, 10.0});
        at(position);
        general.ShowAccuracyLossAlarms(c.checks);
        EXPECT_EQ(Visible(), Page(c.shown));
    }
    // Back within reach: the popups close.
    SetGuidanceLine(position, 10.0);
    main.GetDiagnosticsCoordinator().SetCoverageReference({position, 10.0});
    general.ShowAccuracyLossAlarms(0x03);
    EXPECT_EQ(Visible(), Page("KXCormiraMain"));
}

TEST_F(GeneralCoordinator, ACheckAskedBeforeTheFirstValidPositionRunsAtIt)
{
    KXMainCoordinator& main = Create();
    KXGeneralCoordinator& general = main.GetGeneralCoordinator();
    // Far from the guidance line's reference, on the coverage map's.
    SetGuidanceLine(10.0, 10.0);
    main.GetDiagnosticsCoordinator().SetCoverageReference({50302.5, 10.0});
    general.ShowAccuracyLossAlarms(KXGeneralCoordinator::kGuidanceCheck);
    EXPECT_EQ(general.GetPendingAccuracyChecks(), KXGeneralCoordinator::kGuidanceCheck);
    EXPECT_EQ(Visible(), Page("KXCormiraMain"));
    main.GetGPSDataModel().SetFirstReceiverPosition({false, 50302.5, 10.0, 64.0, 64.0});
    EXPECT_EQ(Visible(), Page("KXCormiraMain"));
    main.GetGPSDataModel().SetFirstReceiverPosition({true, 50302.5, 10.0, 64.0, 64.0});
    EXPECT_EQ(general.GetPendingAccuracyChecks(), 0);
    EXPECT_EQ(Visible(), Page("GuidanceAccuracyLoss"));
}

TEST_F(GeneralCoordinator, PortUsesGoToTheSerialPortTaskAndComeBackAsItsReports)
{
    KXMainCoordinator& main = Create();
    KXGeneralCoordinator& general = main.GetGeneralCoordinator();
    general.RequestPortAssignment(0, 1);
    const std::vector<Bytes> requests = Drain(portControl);
    ASSERT_EQ(requests.size(), 1u);
    const IPCMessage request(requests[0].data(), requests[0].size());
    EXPECT_EQ(request.Type(), 0x0201008Au);
    EXPECT_EQ(request.Length(), 28u);
    EXPECT_EQ(requests[0][20], 0);
    EXPECT_EQ(request.Word(24), 1u);
    // Nothing changes until the report.
    EXPECT_EQ(general.GetPortAssignment(0), 0u);

    struct Report {
        std::uint8_t port;
        std::uint32_t use;
        std::uint32_t port1, port2;
    };
    const Report reports[] = {{0, 1, 1, 0}, {1, 3, 1, 3}, {7, 2, 1, 2}, {0, 0, 0, 2}};
    for (const Report& r : reports) {
        Bytes report = Message(0x020100B4, 28, {r.port});
        std::memcpy(report.data() + 24, &r.use, 4);
        main.ProcessMessage(IPCMessage(report.data(), report.size()));
        EXPECT_EQ(general.GetPortAssignment(0), r.port1);
        EXPECT_EQ(general.GetPortAssignment(1), r.port2);
    }

    // The page shows a port's check only for the GPS receiver (use 1).
    Bytes report = Message(0x020100B4, 28, {0});
    const std::uint32_t gps = 1;
    std::memcpy(report.data() + 24, &gps, 4);
    main.ProcessMessage(IPCMessage(report.data(), report.size()));
    sent.clear();
    MaskManagerShowPage("KXPortSettings");
    Pump();
    EXPECT_EQ(Visible(), Page("KXPortSettings"));
    const Bytes checked = {0xA8, 0xE5, 0x0A, 0xFF, 0x01, 0x00, 0x00, 0x00};  // list 2789, index 1
    const Bytes unchecked = {0xA8, 0xF9, 0x0A, 0xFF, 0x00, 0x00, 0x00, 0x00};  // list 2809, index 0
    EXPECT_NE(std::find(sent.begin(), sent.end(), checked), sent.end());
    EXPECT_NE(std::find(sent.begin(), sent.end(), unchecked), sent.end());
}

TEST_F(GeneralCoordinator, TheReportTextsGoToTheDocumentationTaskAsAnImmutableSnapshot)
{
    KXGeneralCoordinator& general = Create().GetGeneralCoordinator();
    const std::vector<Bytes> reports = Drain(documentation);
    ASSERT_EQ(reports.size(), 1u);
    const IPCMessage message(reports[0].data(), reports[0].size());
    EXPECT_EQ(message.Type(), 0x020100B9u);
    EXPECT_EQ(message.Length(), 24u + sizeof(void*));
    EXPECT_EQ(message.Word(20), 6u);
    const KXReportTexts* holder = nullptr;
    std::memcpy(&holder, reports[0].data() + 24, sizeof holder);
    ASSERT_EQ(holder, &general.GetReportTexts());

    const auto before = holder->Snapshot();
    ASSERT_EQ(before->size(), 32u);
    for (const auto& [id, text] : *before)
        EXPECT_TRUE(text.empty()) << id;

    // The documentation task reads while the terminal's answers come in.
    std::atomic<bool> stop{false};
    std::atomic<std::size_t> reads{0};
    std::thread reader([&] {
        while (!stop.load()) {
            const auto texts = holder->Snapshot();
            std::size_t length = 0;
            for (const auto& [id, text] : *texts)
                length += text.size();
            reads.fetch_add(length);
        }
    });
    const std::string answer = "Spraying";
    for (std::uint16_t id : KXTranslationStringContainer::kObjects) {
        Bytes reply = {0x66, std::uint8_t(id), std::uint8_t(id >> 8), std::uint8_t(answer.size()), 0};
        reply.insert(reply.end(), answer.begin(), answer.end());
        Route(reply);
    }
    stop = true;
    reader.join();

    const auto after = holder->Snapshot();
    EXPECT_EQ(after->at(7616), answer);
    EXPECT_EQ(after->size(), 32u);
    // What a reader took before keeps its texts.
    EXPECT_TRUE(before->at(7616).empty());
}

TEST_F(GeneralCoordinator, TheCleanUpEntryPointsOpenTheListOfTheirKind)
{
    KXGeneralCoordinator& general = Create().GetGeneralCoordinator();
    KXDataCleanupManager& cleanup = general.GetDataCleanupManager();
    struct Case {
        void (KXGeneralCoordinator::*open)();
        std::uint32_t kind;
        int pair;
    };
    const Case cases[] = {
        {&KXGeneralCoordinator::OpenClientCleanup, 1, 0},       {&KXGeneralCoordinator::OpenFarmCleanup, 2, 0},
        {&KXGeneralCoordinator::OpenFarmCleanupFromList, 2, 1}, {&KXGeneralCoordinator::OpenFieldCleanup, 3, 0},
        {&KXGeneralCoordinator::OpenFieldCleanupFromList, 3, 1},
    };
    for (bool taskData : {false, true}) {
        cleanup.SetTaskDataMode(taskData);
        for (const Case& c : cases) {
            (general.*c.open)();
            EXPECT_EQ(cleanup.GetListKind(), c.kind);
            EXPECT_EQ(cleanup.GetLastOpened().kind, c.kind);
            EXPECT_EQ(cleanup.GetLastOpened().pair, c.pair);
            EXPECT_EQ(cleanup.GetLastOpened().taskData, taskData);
        }
    }
}

}  // namespace
}  // namespace uiapp_test
