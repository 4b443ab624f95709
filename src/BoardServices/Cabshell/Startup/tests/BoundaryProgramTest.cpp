// The boundary recording task among the program's real tasks, booted on a
// temporary data root: it runs in its row, answers the boundary pages'
// commands, and the guidance tasks follow the collection it publishes; an
// exterior driven through a receiver on a serial line is kept in the
// selected field's catalog and comes back after a power cycle.
#include <gtest/gtest.h>

#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/PolygonArea.hpp>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "BDC/BDC_ERID.hpp"
#include "BDC/BDC_SetupRoot.hpp"
#include "BDC/BDC_SetupRootLock.hpp"
#include "BoundaryRecording/BR_DebugHistories.hpp"
#include "BoundaryRecording/BR_Messages.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "GDRBusinessLogic/GDRBLAllModes.hpp"
#include "GPSDataObject/GPSIds.hpp"
#include "IPC/IPCMessage.hpp"
#include "IPC/SyncComponent.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "Startup/UIMessageTrace.hpp"
#include "SystemManager/SysMgrAPI.hpp"
#include "SystemManager/SystemManager.hpp"
#include "SystemState/PowerManagement.hpp"
#include "SpatialCatalog/SpatialCatalogCommonFunctions.hpp"
#include "TestSupport/HistoryText.hpp"
#include "TestSupport/PtyPair.hpp"
#include "TestSupport/TempDir.hpp"
#include "TestSupport/TestField.hpp"
#include "TrackAndError/TrackAndErrorLogs.hpp"
#include "UnitSystem/UnitSystemManager.hpp"

#include "InProcessProgram.hpp"
#include "NmeaReceiver.hpp"

namespace {

// A boundary page's command: the command at 20, one word at 24.
void SendCommand(std::uint32_t command, std::uint32_t word, std::uint32_t length)
{
    const std::uint32_t queue = MsgQFindByName("AcBoundRecordQ");
    ASSERT_NE(queue, 0u);
    std::vector<std::uint8_t> m(length, 0);
    const IPCMessageHeader header{MT_BR_UI_COMMAND, length, 0, 0, 0};
    std::memcpy(m.data(), &header, sizeof header);
    std::memcpy(m.data() + 20, &command, 4);
    std::memcpy(m.data() + 24, &word, 4);
    ASSERT_EQ(MsgQSend(queue, m.data(), length, MSGQ_WAIT_FOREVER), 0);
}

bool Contains(DebugHistory& history, const std::string& text)
{
    return testsupport::HistoryText(history).find(text) != std::string::npos;
}

// The net area of the last collection notice the page was shown, NaN before
// one.
double LastNoticedAcres()
{
    const std::string text = testsupport::HistoryText(UITraceLog());
    const std::string key = "MT_BR_UI_NOTIFICATION kind 5 area ";
    const auto at = text.rfind(key);
    return at == std::string::npos ? std::nan("") : std::strtod(text.c_str() + at + key.size(), nullptr);
}

const std::vector<fieldtest::Metres> kRectangle = {{0, 0}, {200, 0}, {200, 300}, {0, 300}};

// A ring's area on the ellipsoid, in acres.
double RingAcres(const std::vector<fieldtest::Metres>& ring)
{
    GeographicLib::PolygonArea polygon(GeographicLib::Geodesic::WGS84());
    for (const fieldtest::Metres& corner : ring)
        polygon.AddPoint(fieldtest::Latitude(corner), fieldtest::Longitude(corner));
    double perimeter = 0.0, area = 0.0;
    polygon.Compute(false, true, perimeter, area);
    return std::fabs(area) / 4046.8564224;
}

TEST(BoundaryProgram, TheRecordingTaskAnswersThePagesAndGuidanceFollowsItsCollection)
{
    testsupport::TempDir root("boundaryprogram");
    ASSERT_NO_FATAL_FAILURE(InstallShippedContent(root));
    NoPower power;
    InProcessProgram program(root.Path(), power);
    ASSERT_TRUE(program.Ready());
    ASSERT_NO_FATAL_FAILURE(BootUntilRunning(program, COMP_BR_BL_TASK));

    // No field is selected: a start records nothing, and the page is told
    // the state it stays in; a publish reaches both guidance tasks.
    SendCommand(11, 2, 28);
    SendCommand(12, 0, 28);
    ASSERT_TRUE(DriveUntilLogged(program, {"AcBoundRecordQ", "GdTrackErrorQ", "GdBusinessLogicQ", "UIKX3Task"},
                                 [] { return true; }, 20000));
    EXPECT_TRUE(Contains(TrackAndErrorLog(), "Got MT_BOUNDARY_DATA_CHANGED"));
    EXPECT_TRUE(Contains(GDRBLAllModes::DebugLog(), "ProcessMessage: MT_BOUNDARY_DATA_CHANGED"));
    EXPECT_TRUE(Contains(UITraceLog(), "MT_BR_UI_NOTIFICATION kind 5 area 0.0000 ac nothing drawn 1"))
        << testsupport::HistoryText(UITraceLog());
    EXPECT_FALSE(Contains(UITraceLog(), "MT_BR_UI_NOTIFICATION kind 4 state 2"));

    EXPECT_TRUE(program.QuitAndDriveToTheEnd()) << program.Output();
}

// A field selected as the setup pages select it; an exterior recorded as the
// boundary pages ask for it, around a 200 x 300 m rectangle driven at 36 km/h
// with a fix every 200 ms; after a power cycle the field's boundary is loaded
// again and guidance works with it.
TEST(BoundaryProgram, AnExteriorDrivenAroundTheFieldIsKeptInItsCatalogAndLoadedAfterAPowerCycle)
{
    using fieldtest::At;
    testsupport::TempDir root("boundarydrive");
    testsupport::PtyPair receiver;
    ASSERT_TRUE(receiver.Ok());
    ASSERT_NO_FATAL_FAILURE(PrepareReceiverRoot(root, receiver));
    BoardPower power;
    InProcessProgram program(root.Path(), power);
    ASSERT_TRUE(program.Ready());
    ASSERT_NO_FATAL_FAILURE(BootUntilRunning(program, COMP_BR_BL_TASK));

    BDC_ERID client, farm, field;
    {
        BDC_SetupRoot* setup = BDC_SetupRoot::GetStatic();
        BDC_SetupRootLock lock(setup);
        setup->NewClient("Hansen", client);
        setup->NewFarm(client, "Home", farm);
        setup->NewField(farm, "North 40", field);
    }
    ASSERT_NO_FATAL_FAILURE(SelectInCurrentSetup(1, client, farm, field));
    ASSERT_TRUE(DriveUntilLogged(
        program, {"AcDataRulesQ", "AcBoundRecordQ", "UIKX3Task"},
        [] { return Contains(BR_DebugHistory(), "SetField() : Assigning default values"); }, 60000))
        << testsupport::HistoryText(BR_DebugHistory());

    // The pages: the receiver's own position without offset, then an
    // exterior.
    ASSERT_NO_FATAL_FAILURE(ChooseAnExteriorAtTheReceiver());

    // The machine stands at the first corner until the task has its
    // position (the port may open only after the boot): then only the
    // operator's pause holds the recording, and the page's start records.
    // Each fix goes out once the task has taken the machine picture of the
    // one before.
    std::vector<fieldtest::Metres> driven = {kRectangle[0]};
    {
        PacedReceiver paced(receiver, MT_SYSTEM_GPS_DATA, "AcBoundRecordQ", true);
        unsigned tenth = 0;
        bool positioned = false;
        for (int attempt = 0; attempt < 20 && !positioned; ++attempt) {
            for (int fix = 0; fix < 5; ++fix) {
                paced.Send(program, NmeaFix(At(kRectangle[0]), tenth, 90.0, 0.0), fieldtest::Latitude(kRectangle[0]),
                           fieldtest::Longitude(kRectangle[0]));
                tenth += 2;
            }
            DriveUntilLogged(
                program, {"AcGpsDecodeQ", "AcBoundRecordQ", "UIKX3Task"},
                [&] {
                    positioned = Contains(UITraceLog(), "MT_BR_UI_NOTIFICATION kind 4 state 0 reasons 1");
                    return true;
                },
                5000);
        }
        ASSERT_TRUE(positioned) << testsupport::HistoryText(UITraceLog());
        ASSERT_NO_FATAL_FAILURE(SendBoundaryRecordingRequest(BR_REQUEST_RECORD));

        // Around the rectangle, 2 m a fix, each with the course from the fix
        // before: the corners are cut by one fix, as a machine turns (a
        // course that turns by more than 90 degrees from one fix to the next
        // is a machine backing up). The drive stops short of the start, where
        // the boundary closes.
        constexpr double kKnots = 10.0 / 0.514444;
        for (const RingFix& fix : AroundTheRing(kRectangle, 2.0)) {
            ASSERT_TRUE(paced.Send(program, NmeaFix(At(fix.at), tenth, fix.course, kKnots),
                                   fieldtest::Latitude(fix.at), fieldtest::Longitude(fix.at)))
                << "fix " << driven.size() << " was not taken\n" << testsupport::HistoryText(BR_DebugHistory());
            tenth += 2;
            driven.push_back(fix.at);
        }
    }
    ASSERT_NO_FATAL_FAILURE(SendBoundaryRecordingRequest(BR_REQUEST_FINISH));
    std::string shown;
    ASSERT_TRUE(DriveUntilLogged(
        program, {"AcBoundRecordQ", "UIKX3Task"},
        [&] {
            shown = testsupport::HistoryText(UITraceLog());
            return shown.find("MT_BR_UI_NOTIFICATION kind 1 code 5") != std::string::npos;
        },
        60000))
        << shown << testsupport::HistoryText(BR_DebugHistory());
    const double expected = RingAcres(driven);
    const double recorded = LastNoticedAcres();
    EXPECT_NEAR(recorded, expected, expected * 0.001) << shown;

    // The field's catalog names the boundary item, and its layer files lie
    // beside it.
    const std::filesystem::path folder = root.Path() / "NAND Flash/apps/NRV" / ERIDToText(field, false);
    const std::string catalog = testsupport::ReadFileBytes(folder / "ImportExport.SpatialCatalog");
    std::smatch item;
    ASSERT_TRUE(std::regex_search(
        catalog, item, std::regex("<Boundary [^>]*erid=\"\\{([0-9a-f-]{36})\\}\"[^>]*fileName=\"(Boundary\\1)\"")))
        << folder << "\n" << catalog;
    const std::string stem = item[2].str();
    for (const char* extension : {".fdShape", ".fdData"}) {
        std::error_code ec;
        EXPECT_GT(std::filesystem::file_size(folder / (stem + extension), ec), 0u) << stem << extension;
    }

    // Key off and on: the current setup brings the field back, the task
    // loads its boundary, and guidance receives it.
    ASSERT_NO_FATAL_FAILURE(KeyOff(program));
    UITraceLog().ResetAndStart();
    CollisionDetectionLog().ResetAndStart();
    ASSERT_NO_FATAL_FAILURE(KeyOn(program));
    ASSERT_TRUE(DriveUntilLogged(
        program, {"AcDataRulesQ", "AcBoundRecordQ", "UIKX3Task", "GdTrackErrorQ"},
        [] { return Contains(UITraceLog(), "nothing drawn 0"); }, 120000))
        << testsupport::HistoryText(UITraceLog()) << program.Output();
    EXPECT_NEAR(LastNoticedAcres(), recorded, 1e-4) << testsupport::HistoryText(UITraceLog());
    EXPECT_TRUE(Contains(CollisionDetectionLog(), "Boundaries Set (Size: 1)"))
        << testsupport::HistoryText(CollisionDetectionLog());

    EXPECT_TRUE(program.QuitAndDriveToTheEnd()) << program.Output();
}

}  // namespace
