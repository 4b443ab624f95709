/*
 * Drives the general coordinator through a created application object and checks four outcomes:
 * log lines, the visible page, bytes queued for other tasks and bytes sent to the terminal. Tests
 * act through the coordinator's methods, through messages given to the main coordinator, or
 * through terminal input handed to Route. Reports from another task come in by ProcessMessage or,
 * with the real serial-port task, through Pump. The fixture's log and sent bytes accumulate, so
 * expected counts are running totals, and a test clears or drains before it looks for something
 * new. One test is independent of the fixture and checks the distance arithmetic alone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "AppsPortControlUI/AppsPortControlTask.hpp"
#include "IPC/SyncComponent.hpp"
#include "TestSupport/SystemManagerStandIn.hpp"
#include "TestSupport/WaitFor.hpp"
#include "UIAppFixture.hpp"

namespace uiapp_test {
namespace {

using namespace std::chrono_literals;

class GeneralCoordinator : public UIApp {
protected:
    // The port settings page shown: the list index it gives each port (1 is
    // the GPS receiver).
    void ExpectThePortPageShows(std::uint8_t portOne, std::uint8_t portTwo)
    {
        // What was sent earlier is dropped first, so a match below can come only from showing the
        // page now. Without this, a list command from a previous display of the page could satisfy
        // the search.
        sent.clear();
        MaskManagerShowPage("KXPortSettings");
        Pump();
        EXPECT_EQ(Visible(), Page("KXPortSettings"));
        // The list's number goes low byte first: 2789 is 0x0AE5, hence E5 0A, and 2809 is 0x0AF9,
        // hence F9 0A. The chosen index is the fifth byte.
        const Bytes one = {0xA8, 0xE5, 0x0A, 0xFF, portOne, 0x00, 0x00, 0x00};  // list 2789
        const Bytes two = {0xA8, 0xF9, 0x0A, 0xFF, portTwo, 0x00, 0x00, 0x00};  // list 2809
        EXPECT_NE(std::find(sent.begin(), sent.end(), one), sent.end());
        EXPECT_NE(std::find(sent.begin(), sent.end(), two), sent.end());
    }
};

// Walks the free percentage down, up and down again on one coordinator, so the alarm state carries
// over from step to step and the order of the table matters. The low alarm comes at 15 % free and
// the full alarm at 10 %; staying at or below a limit logs nothing more.
TEST_F(GeneralCoordinator, TheFlashWatchRaisesEachAlarmOncePerDrop)
{
    KXGeneralCoordinator& general = Create().GetGeneralCoordinator();
    struct Step {
        int percentFree;
        std::size_t lowLines, fullLines;
        // 100 less the free percentage, for example 100 - 16 = 84.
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
        // Closes what the previous step raised, so an open popup does not carry over into the next
        // check.
        MaskManagerCloseAllPopupsAndWarnings();
        SetFreePercent(static_cast<std::uint8_t>(step.percentFree));
        general.CheckFlashMemory();
        EXPECT_EQ(Count("Flash Memory Low ERROR!"), step.lowLines);
        EXPECT_EQ(Count("Flash Memory Exhausted ERROR!"), step.fullLines);
        EXPECT_EQ(general.GetUsedPercent(), step.usedPercent);
        // The megabytes are expected to stay 300 whatever the percentage is, so the two figures
        // are independent of each other.
        EXPECT_EQ(general.GetFreeMegabytes(), 300u);
    }
}

TEST_F(GeneralCoordinator, AnAlarmIsShownAtTheCheckThatRaisesIt)
{
    KXGeneralCoordinator& general = Create().GetGeneralCoordinator();
    SetFreePercent(15);
    general.CheckFlashMemory();
    // Visible is read straight after the check with no Pump between, so the alarm has to be up by
    // the time CheckFlashMemory returns.
    EXPECT_EQ(Visible(), Page("InternalMemoryAlmostFullAlarm"));
    SetFreePercent(10);
    general.CheckFlashMemory();
    // The low alarm has not been closed here, so the full alarm must come out on top of it.
    EXPECT_EQ(Visible(), Page("InternalMemoryFullAlarm"));
}

TEST_F(GeneralCoordinator, InvalidStatisticsAreLoggedOncePerRunAndATransferSkipsTheCheck)
{
    KXMainCoordinator& main = Create();
    KXGeneralCoordinator& general = main.GetGeneralCoordinator();
    // The second argument 0 makes the statistics invalid. The 10 % would otherwise raise the full
    // alarm, which shows that the percentage is not used when the statistics are not valid.
    SetFreePercent(10, 0);
    general.CheckFlashMemory();
    general.CheckFlashMemory();
    EXPECT_EQ(Count("Flash Memory stats are not valid!"), 1u);
    EXPECT_EQ(Count("Flash Memory Exhausted ERROR!"), 0u);
    // One valid reading ends the run of invalid ones, so the next invalid reading is logged again
    // and the total becomes 2. At 50 % free it raises no alarm of its own.
    SetFreePercent(50);
    general.CheckFlashMemory();
    SetFreePercent(10, 0);
    general.CheckFlashMemory();
    EXPECT_EQ(Count("Flash Memory stats are not valid!"), 2u);

    // Counting the reads shows that during a transfer the statistics are not even fetched, which
    // the missing log line alone would not tell.
    const int reads = statisticsReads;
    main.GetDataManagerCoordinator().SetTransferInProgress(true);
    general.CheckFlashMemory();
    EXPECT_EQ(statisticsReads, reads);
}

TEST_F(GeneralCoordinator, TheFullAlarmComesBackEvery120SecondsOnlyWhileSomethingRecords)
{
    // Set before Create, because the application checks the memory while it starts: the count is
    // already 1 before any time has passed.
    SetFreePercent(10);
    KXMainCoordinator& main = Create();
    EXPECT_EQ(Count("Flash Memory Exhausted ERROR!"), 1u);
    // 24 steps of 5000 ms make 120,000 ms, one full check interval.
    const auto twoMinutes = [this] {
        for (int i = 0; i < 24; ++i)
            Advance(5000);
    };
    twoMinutes();
    EXPECT_EQ(Count("Flash Memory Exhausted ERROR!"), 1u);
    // Recording starts after a quiet interval, so the same 10 % that logged nothing more now logs
    // once per interval: 2, then 3. When recording ends the total stays at 3.
    main.GetDataManagerCoordinator().SetRecordingInProgress(true);
    twoMinutes();
    EXPECT_EQ(Count("Flash Memory Exhausted ERROR!"), 2u);
    twoMinutes();
    EXPECT_EQ(Count("Flash Memory Exhausted ERROR!"), 3u);
    main.GetDataManagerCoordinator().SetRecordingInProgress(false);
    twoMinutes();
    EXPECT_EQ(Count("Flash Memory Exhausted ERROR!"), 3u);
}

// The distance is the root of the squared metre offsets, each offset being a difference in degrees
// times the metres per degree on that axis. In the first case (2 - 1) * 3 = 3 and (3 - 2) * 4 = 4
// give 5; the second has both offsets negative and gives 5 too. An invalid position, or a zero in
// any of the four coordinates, gives -1.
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
    // Compared exactly, which works because the inputs are whole numbers whose products and roots
    // a double holds without rounding: (50302 - 10) * 64 = 3,218,688.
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
        // A bit set of the checks asked for: 0x01 is guidance, 0x02 is coverage and 0x03 is both.
        std::uint8_t checks;
        const char* shown;
    };
    const double position = 10.0 + 50292.0;
    // A tenth of a metre is 0.1 / 64 = 0.0015625 degrees, so this is 9.9984375 and lies
    // 3,218,688.1 m from the position. The limit itself, 3,218,688 m, must still pass as no loss.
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
        // Both references and the position are set before the check is asked for, since the alarm
        // compares them at that moment. A case with a reference equal to the position has distance
        // 0 on that side and so isolates the other one.
        SetGuidanceLine(c.guidanceLatitude, 10.0);
        main.GetDiagnosticsCoordinator().SetCoverageReference({c.coverageLatitude, 10.0});
        at(position);
        general.ShowAccuracyLossAlarms(c.checks);
        EXPECT_EQ(Visible(), Page(c.shown));
    }
    // Back within reach: the popups close.
    SetGuidanceLine(position, 10.0);
    // With both references at the position the distances are 0, and the check that finds no loss
    // must also take down the popup that an earlier one left.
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
    // The coverage reference equals the coming position, so only guidance can be lost: (50302.5 -
    // 10) * 64 is 3,218,720 m, 32 m over the limit.
    main.GetDiagnosticsCoordinator().SetCoverageReference({50302.5, 10.0});
    general.ShowAccuracyLossAlarms(KXGeneralCoordinator::kGuidanceCheck);
    // With no position yet the check cannot be decided, so its bit is kept as pending and no popup
    // appears.
    EXPECT_EQ(general.GetPendingAccuracyChecks(), KXGeneralCoordinator::kGuidanceCheck);
    EXPECT_EQ(Visible(), Page("KXCormiraMain"));
    // An invalid position, even with the same coordinates, does not use up the pending check. The
    // valid one that follows runs it and clears the bit.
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
    general.SendPortSetting(0, 1);
    const std::vector<Bytes> requests = Drain(portControl);
    ASSERT_EQ(requests.size(), 1u);
    const IPCMessage request(requests[0].data(), requests[0].size());
    EXPECT_EQ(request.Type(), 0x0201008Au);
    EXPECT_EQ(request.Length(), 28u);
    // The body starts at byte 20 with the port, counted from 0; the use is the 32-bit word at 24.
    EXPECT_EQ(requests[0][20], 0);
    EXPECT_EQ(request.Word(24), 1u);
    // Nothing changes until the report.
    EXPECT_EQ(general.GetPortAssignment(0), 0u);

    // The display has two ports: a report naming another, or cut short,
    // changes neither.
    struct Report {
        std::uint8_t port;
        std::uint32_t use;
        std::uint32_t length;
        std::uint32_t port1, port2;
    };
    // The reports run in order on one coordinator, so the last two columns are the state after
    // each. Ports 2 and 7 and the 27-byte report leave 1 and 3 standing; the final report shows
    // that a use can return to 0.
    const Report reports[] = {{0, 1, 28, 1, 0}, {1, 3, 28, 1, 3}, {2, 2, 28, 1, 3},
                              {7, 2, 28, 1, 3}, {0, 2, 27, 1, 3}, {0, 0, 28, 0, 3}};
    for (const Report& r : reports) {
        SCOPED_TRACE(testing::Message() << "port " << int(r.port) << " in " << r.length << " bytes");
        Bytes report = Message(0x020100B4, 28, {r.port});
        std::memcpy(report.data() + 24, &r.use, 4);
        // The buffer is cut and the length word at byte 4 is then set to match, so the 27-byte
        // report is consistent in itself and is refused for being short, not for a length that
        // disagrees with its buffer.
        report.resize(r.length);
        std::memcpy(report.data() + 4, &r.length, 4);
        main.ProcessMessage(IPCMessage(report.data(), report.size()));
        EXPECT_EQ(general.GetPortAssignment(0), r.port1);
        EXPECT_EQ(general.GetPortAssignment(1), r.port2);
    }

    // The page shows a port's check only for the GPS receiver (use 1).
    Bytes report = Message(0x020100B4, 28, {0});
    const std::uint32_t gps = 1;
    std::memcpy(report.data() + 24, &gps, 4);
    main.ProcessMessage(IPCMessage(report.data(), report.size()));
    // The second port still has use 3 from the reports above, so its list shows index 0.
    ExpectThePortPageShows(1, 0);
}

// A choice on the page goes to the serial-port task as it stands; the page
// shows a port used otherwise (the printer, use 3) as not the GPS receiver.
TEST_F(GeneralCoordinator, ThePortPagesChoiceGoesToTheSerialPortTaskAsItsUse)
{
    KXMainCoordinator& main = Create();
    Bytes printer = Message(0x020100B4, 28, {0});
    const std::uint32_t printerUse = 3;
    std::memcpy(printer.data() + 24, &printerUse, 4);
    main.ProcessMessage(IPCMessage(printer.data(), printer.size()));
    ExpectThePortPageShows(0, 0);
    const std::uint16_t page = main.GetGeneralCoordinator().GetPortSettingsPage().GetPageHandle();
    // Tells the application that the terminal now displays the page, with the page's handle low
    // byte first, before choices on it are routed.
    Route({UI_PAGE_SHOWN, std::uint8_t(page), std::uint8_t(page >> 8), 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    // Leftover requests are taken out here, since each case below expects exactly one.
    Drain(portControl);

    struct Case {
        std::uint16_t list;
        std::uint8_t index;
        std::uint8_t port;
    };
    const Case cases[] = {{2789, 1, 0}, {2789, 0, 0}, {2809, 1, 1}, {2809, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "list " << c.list << " index " << int(c.index));
        // The terminal's form for a changed list: code 0x05, the list's number low byte first,
        // 0xFF, then the chosen index.
        Route({0x05, std::uint8_t(c.list), std::uint8_t(c.list >> 8), 0xFF, c.index, 0, 0, 0});
        const std::vector<Bytes> requests = Drain(portControl);
        ASSERT_EQ(requests.size(), 1u);
        Bytes expected = Message(0x0201008A, 28, {c.port});
        // The index itself is the use sent: choosing 1 asks for use 1, the GPS receiver, and
        // choosing 0 asks for use 0. The remaining bytes of the word at 24 stay zero.
        expected[24] = c.index;
        // The header's sender and time are the queue's; the body is exact.
        ASSERT_EQ(requests[0].size(), 28u);
        EXPECT_EQ(Bytes(requests[0].begin(), requests[0].begin() + 8), Bytes(expected.begin(), expected.begin() + 8));
        EXPECT_EQ(Bytes(requests[0].begin() + 20, requests[0].end()), Bytes(expected.begin() + 20, expected.end()));
    }
    // The page changes nothing itself: only the task's report does.
    EXPECT_EQ(main.GetGeneralCoordinator().GetPortAssignment(0), 3u);
}

// The serial-port control task itself on threads of the test's own, started
// by a system manager stand-in as the program starts it; its queue is the one
// found under "AppsPortControlUI" (the fixture's stand-in queue is renamed
// meanwhile).
class RunningPortControl {
public:
    // Both threads are started even when a wait has timed out, so the destructor can join them
    // without asking how far the start got. The outcome is kept in m_ready, and the test must look
    // at it before relying on the task.
    explicit RunningPortControl(std::uint32_t standIn) : m_standIn(standIn)
    {
        // The components it waits for, ready before it starts.
        GetSyncComponent();
        for (CompMask_T c : {COMP_GPS_DECODE_MAIN, COMP_DISPLAY_SERVICES, COMP_PRINTER, COMP_IMPLEMENT_INTERFACES_MAIN})
            SyncComponent::SetSyncFlag(CompMaskLow(c), CompMaskHigh(c), SYNC_FLAG_INITIALIZED);
        SyncComponent::SetSyncFlag(CompMaskLow(COMP_DISPLAY_SERVICES), CompMaskHigh(COMP_DISPLAY_SERVICES),
                                   SYNC_FLAG_RUNNING);
        MsgQSetName(m_standIn, "AppsPortControlUI stand-in");
        m_driverThread = std::thread([this] { m_driver.Run(); });
        m_ready = testsupport::WaitFor([this] { return m_driver.GetState() >= IPC_TASK_INITIALIZED; }, 30s);
        m_task = std::make_unique<AppsPortControlTask>();
        m_taskThread = std::thread([this] { m_task->Run(); });
        // The start command goes out only after the task is initialized and the driver lists 3
        // consumers. A wait that fails skips the ones after it and leaves m_ready false.
        m_ready = m_ready && testsupport::WaitFor([this] { return m_task->GetState() == IPC_TASK_INITIALIZED; }, 30s) &&
                  testsupport::WaitFor([this] { return m_driver.GetSimpleDataConsumerListSize() == 3; }, 30s);
        if (m_ready) {
            m_driver.SendSimpleMessage(MT_TASK_START_COMMAND);
            m_ready = testsupport::WaitFor([this] { return m_task->GetState() == IPC_TASK_RUNNING; }, 30s);
        }
    }
    ~RunningPortControl()
    {
        m_driver.SendSimpleMessage(MT_TASK_QUIT_COMMAND);
        m_taskThread.join();
        testsupport::WaitFor([this] { return m_driver.GetSimpleDataConsumerListSize() == 0; }, 30s);
        m_driver.End();
        m_driverThread.join();
        m_task.reset();
        MsgQSetName(m_standIn, "AppsPortControlUI");
    }
    // The threads work on this object's members through the captured this, so a copy would leave
    // them tied to the first object.
    RunningPortControl(const RunningPortControl&) = delete;
    RunningPortControl& operator=(const RunningPortControl&) = delete;
    bool Ready() const { return m_ready; }

private:
    std::uint32_t m_standIn;
    testsupport::SystemManagerStandIn m_driver;
    std::thread m_driverThread;
    std::unique_ptr<AppsPortControlTask> m_task;
    std::thread m_taskThread;
    bool m_ready = false;
};

// With the real serial-port task: at its start it reports both ports (the
// implement interfaces by default), a port given to the GPS receiver comes
// back as its report, and the port settings page then shows the check.
TEST_F(GeneralCoordinator, APortGivenToTheGpsReceiverComesBackFromTheSerialPortTaskAndThePageShowsIt)
{
    // Started before the application, so the application finds the real queue under the name. If
    // the assertion below ends the test early, the destructor still stops the threads.
    RunningPortControl task(portControl);
    ASSERT_TRUE(task.Ready());
    KXMainCoordinator& main = Create();
    KXGeneralCoordinator& general = main.GetGeneralCoordinator();
    // Pumps inside the wait, because the task's reports reach the coordinator only when its
    // messages are processed.
    const auto uses = [&](std::uint32_t one, std::uint32_t two) {
        return testsupport::WaitFor(
            [&] {
                Pump();
                return general.GetPortAssignment(0) == one && general.GetPortAssignment(1) == two;
            },
            30s);
    };
    EXPECT_TRUE(uses(PORT_USE_IMPLEMENT, PORT_USE_IMPLEMENT));
    general.SendPortSetting(0, PORT_USE_GPS);
    EXPECT_TRUE(uses(PORT_USE_GPS, PORT_USE_IMPLEMENT));
    EXPECT_TRUE(Drain(portControl).empty());
    ExpectThePortPageShows(1, 0);
}

TEST_F(GeneralCoordinator, TheReportTextsGoToTheDocumentationTaskAsAnImmutableSnapshot)
{
    KXGeneralCoordinator& general = Create().GetGeneralCoordinator();
    const std::vector<Bytes> reports = Drain(documentation);
    ASSERT_EQ(reports.size(), 1u);
    const IPCMessage message(reports[0].data(), reports[0].size());
    EXPECT_EQ(message.Type(), 0x020100B9u);
    // The body is a 32-bit word at 20 followed by a raw pointer at 24, so the length depends on
    // the pointer size: 32 bytes with 8-byte pointers.
    EXPECT_EQ(message.Length(), 24u + sizeof(void*));
    EXPECT_EQ(message.Word(20), 6u);
    const ReportTextSource* holder = nullptr;
    std::memcpy(&holder, reports[0].data() + 24, sizeof holder);
    // The message carries the address of the coordinator's own object, not a copy, so a receiver
    // can use it only within this process and while the coordinator lives.
    ASSERT_EQ(holder, &general.GetReportTexts());

    const auto before = holder->Snapshot();
    ASSERT_EQ(before->size(), 32u);
    for (const auto& [id, text] : *before)
        EXPECT_TRUE(text.empty()) << id;

    // The documentation task reads while the terminal's answers come in.
    std::atomic<bool> stop{false};
    std::atomic<std::size_t> reads{0};
    // From here to the join nothing may leave the test early: destroying a std::thread that has
    // not been joined ends the program. Summing the lengths makes the reader go through the
    // strings while they are being replaced.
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
        // The terminal's answer: 0x66, the object's number low byte first, the text length (8 for
        // "Spraying"), a zero, then the characters.
        Bytes reply = {0x66, std::uint8_t(id), std::uint8_t(id >> 8), std::uint8_t(answer.size()), 0};
        reply.insert(reply.end(), answer.begin(), answer.end());
        Route(reply);
    }
    stop = true;
    reader.join();

    const auto after = holder->Snapshot();
    EXPECT_EQ(after->at(7616), answer);
    // Still 32: the answers fill existing entries and add none.
    EXPECT_EQ(after->size(), 32u);
    // What a reader took before keeps its texts.
    EXPECT_TRUE(before->at(7616).empty());
}

TEST_F(GeneralCoordinator, TheCleanUpEntryPointsOpenTheListOfTheirKind)
{
    KXGeneralCoordinator& general = Create().GetGeneralCoordinator();
    KXDataCleanupManager& cleanup = general.GetDataCleanupManager();
    struct Case {
        // A pointer to member, so one loop can call the five entry points. The FromList variants
        // must open the same kind of list as their plain counterparts.
        void (KXGeneralCoordinator::*open)();
        KXDataCleanupManager::CleanupListKind kind;
    };
    const Case cases[] = {
        {&KXGeneralCoordinator::OpenClientCleanup, KXDataCleanupManager::kClients},
        {&KXGeneralCoordinator::OpenFarmCleanup, KXDataCleanupManager::kFarms},
        {&KXGeneralCoordinator::OpenFarmCleanupFromList, KXDataCleanupManager::kFarms},
        {&KXGeneralCoordinator::OpenFieldCleanup, KXDataCleanupManager::kFields},
        {&KXGeneralCoordinator::OpenFieldCleanupFromList, KXDataCleanupManager::kFields},
    };
    for (const Case& c : cases) {
        // Closes the popup of the previous case, so each entry point has to open it again itself.
        MaskManagerCloseAllPopupsAndWarnings();
        (general.*c.open)();
        Pump();
        EXPECT_EQ(cleanup.GetListKind(), c.kind);
        EXPECT_EQ(Visible(), Page("KXDataCleanupPopup"));
    }
}

}  // namespace
}  // namespace uiapp_test
