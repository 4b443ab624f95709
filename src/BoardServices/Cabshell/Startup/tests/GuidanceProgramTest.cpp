// The guidance business logic among the program's real tasks, booted on a
// temporary data root: a page's tracking-mode request reaches the user
// interface's stand-in, and an NMEA receiver on a serial line driving beside a
// saved line shows its cross-track error there and on the lightbar, as the
// history dump shows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "BDC/BDC_ERID.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "FileSystem/FSFiles.hpp"
#include "FileSystem/FSPaths.hpp"
#include "FileSystem/SettingsFile.hpp"
#include "GPSDataObject/GPSPosition.hpp"
#include "GuidanceData/GuidanceMessageSender.hpp"
#include "GuidanceData/GuidanceMessageTypes.hpp"
#include "GuidanceData/GuidanceTypes.hpp"
#include "IPC/SyncComponent.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "MfgInfo/BuildInfo.hpp"
#include "NetworkAccess/ExternalLightbar.hpp"
#include "Startup/UIStandIn.hpp"
#include "SystemManager/SysMgrAPI.hpp"
#include "SystemManager/SystemManager.hpp"
#include "SystemState/PowerManagement.hpp"
#include "TestSupport/HistoryText.hpp"
#include "TestSupport/PtyPair.hpp"
#include "TestSupport/TempDir.hpp"

#include "InProcessProgram.hpp"

namespace {

class NoPower final : public IPowerManager {
public:
    void Suspend() override {}
    void PowerOff() override {}
    void Reboot() override {}
};

std::string Sentence(const std::string& body)
{
    unsigned char sum = 0;
    for (const char c : body)
        sum ^= static_cast<unsigned char>(c);
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X\r\n", sum);
    return "$" + body + tail;
}

// ddmm.mmmmmm or dddmm.mmmmmm and the hemisphere.
std::string Angle(double degrees, int width, char positive, char negative)
{
    const double magnitude = std::fabs(degrees);
    const int whole = static_cast<int>(magnitude);
    char text[32];
    std::snprintf(text, sizeof text, "%0*d%09.6f,%c", width, whole, (magnitude - whole) * 60.0,
                  degrees < 0 ? negative : positive);
    return text;
}

// One fix as a receiver with differential corrections sends it, 5 times a
// second, heading north at 15 km/h.
std::string Fix(const GPSPosition& at, unsigned tenth)
{
    double latitude = 0.0, longitude = 0.0;
    at.GetLatitude(latitude);
    at.GetLongitude(longitude);
    const std::string where = Angle(latitude, 2, 'N', 'S') + "," + Angle(longitude, 3, 'E', 'W');
    char time[16];
    std::snprintf(time, sizeof time, "1200%02u.%02u", (tenth / 10) % 60, (tenth % 10) * 10);
    return Sentence(std::string("GPGGA,") + time + "," + where + ",2,09,0.9,300.0,M,-30.0,M,,") +
           Sentence("GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1") +
           Sentence(std::string("GPRMC,") + time + ",A," + where + ",8.099,0.0,171226,,");
}

// The value of the last cross-track error the stand-in showed, NaN before one.
double LastTrackError(const std::string& text)
{
    const std::string key = "UI_LATERAL_TRACK_ERROR ";
    const auto at = text.rfind(key);
    return at == std::string::npos ? std::nan("") : std::strtod(text.c_str() + at + key.size(), nullptr);
}

// Boots the program until its apps data are loaded and the business logic runs.
void BootUntilGuidanceRuns(InProcessProgram& program)
{
    SysMgrSpawn();
    ASSERT_TRUE(program.DriveUntil(
        [&] { return program.Output().find("Apps Data loaded (warm boot count = 0)") != std::string::npos; }, 120000))
        << program.Output();
    ASSERT_TRUE(SyncComponent::WaitOnSyncFlag(CompMaskLow(COMP_GUID_DATA_RULES), CompMaskHigh(COMP_GUID_DATA_RULES),
                                              SYNC_FLAG_RUNNING, 0));
}

}  // namespace

TEST(GuidanceProgram, APagesTrackingModeRequestReachesTheUserInterface)
{
    testsupport::TempDir root("guidanceprogram");
    NoPower power;
    InProcessProgram program(root.Path(), power);
    ASSERT_TRUE(program.Ready());

    ASSERT_NO_FATAL_FAILURE(BootUntilGuidanceRuns(program));

    // What the guidance page sends when the operator picks straight tracking.
    const std::uint32_t logic = MsgQFindByName("GdBusinessLogicQ");
    ASSERT_NE(logic, 0u);
    ASSERT_TRUE(
        GuidanceMessageSender::SendEventFloat64Message(logic, MT_GDR_UI_UPDATE, UI_TRACKING_MODE, 0, 2.0, -1, 0));
    // Status 38 is the last thing the business logic sends for it, on the
    // same queue after the mode itself.
    ASSERT_TRUE(program.DriveUntil([] { return UIStandInLastStatusCode() == 38; }, 10000)) << program.Output();

    std::string path;
    ASSERT_EQ(HistoryDumpAllToDefaultFile(&path), SC_SUCCESS);
    std::ifstream in(FSHostPath(path));
    const std::string dump((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto history = dump.find("UIKX3Task stand-in");
    ASSERT_NE(history, std::string::npos) << dump.substr(0, 2000);
    EXPECT_NE(dump.find("MT_GDR_UI_UPDATE UI_TRACKING_MODE 2", history), std::string::npos);
    EXPECT_NE(dump.find("MT_GUIDANCE_STATUS 38 = 1", history), std::string::npos);

    SysMgrSendQuit();
    EXPECT_TRUE(program.DriveUntil([] { return !SysMgrIsRunning(); }, 600000)) << program.Output();
}

TEST(GuidanceProgram, AnNmeaDriveBesideASavedLineShowsItsErrorOnThePageAndTheLightbar)
{
    testsupport::TempDir root("guidancedrive");
    testsupport::PtyPair receiver;
    ASSERT_TRUE(receiver.Ok());
    // A data root with the shipped content, the receiver's line on the first
    // serial port and that port lent to the GPS decode task.
    FSSetDataRoot(root.Str());
    FSSetVersionNumbers(GetVersionMajor(), GetVersionMinor(), GetVersionBuild());
    ASSERT_TRUE(FSInstallContent(NRV_CONTENT_DIR));
    {
        ScopedSettingsFile ports(SDOpenSharedData(FS_MEDIUM_SYS_FLASH, FS_PATH_PERSISTENT, "StartUp",
                                                  "ComponentSettings.sdm", 1, 0));
        ASSERT_TRUE(ports);
        ASSERT_NE(SDSetValue(ports.Get(), "RS232Ports", "COM2", SD_TYPE_STRING, receiver.Path().c_str(),
                             std::uint32_t(receiver.Path().size() + 1)),
                  0u);
        ScopedSettingsFile uses(SDCreateSharedData(FS_MEDIUM_APPS_FLASH, FS_PATH_PERSISTENT, "KX3Applications",
                                                   "Documentation.sdm", 0));
        ASSERT_TRUE(uses);
        const std::uint32_t gpsDecode = 1;
        ASSERT_NE(SDSetValue(uses.Get(), "PortControl", "PortOne", SD_TYPE_UNSIGNED, &gpsDecode, sizeof gpsDecode),
                  0u);
    }
    NoPower power;
    InProcessProgram program(root.Path(), power);
    ASSERT_TRUE(program.Ready());

    ASSERT_NO_FATAL_FAILURE(BootUntilGuidanceRuns(program));

    // What the guidance pages send: straight tracking, a new line "Test" with
    // A and B typed in, due north, saved; and a lightbar reports itself.
    GPSPosition a(GPSPosition::UNITS_MILLIMETRES);
    a.SetLatitude(45.0);
    a.SetLongitude(-93.0);
    GPSPosition b(GPSPosition::UNITS_MILLIMETRES);
    ASSERT_TRUE(a.OffsetAlongHeading(b, 1000000.0, 0.0f));
    double aLatitude = 0.0, aLongitude = 0.0, bLatitude = 0.0, bLongitude = 0.0;
    a.GetLatitude(aLatitude);
    a.GetLongitude(aLongitude);
    b.GetLatitude(bLatitude);
    b.GetLongitude(bLongitude);
    const std::uint32_t logic = MsgQFindByName("GdBusinessLogicQ");
    ASSERT_NE(logic, 0u);
    ASSERT_TRUE(
        GuidanceMessageSender::SendEventFloat64Message(logic, MT_GDR_UI_UPDATE, UI_TRACKING_MODE, 0, 2.0, -1, 0));
    ASSERT_TRUE(GuidanceMessageSender::SendEventNameIdMessage(logic, MT_GDR_UI_UPDATE_STRAIGHT_COMP, UI_ADD_TRACK, 0,
                                                              BDC_ERID(), "Test", -1, 0));
    ASSERT_TRUE(GuidanceMessageSender::SendEventTwoFloat64Message(logic, MT_GDR_UI_UPDATE_STRAIGHT_COMP,
                                                                  UI_A_LATLONG, 0, aLatitude, aLongitude, -1, 0));
    ASSERT_TRUE(GuidanceMessageSender::SendEventTwoFloat64Message(logic, MT_GDR_UI_UPDATE_STRAIGHT_COMP,
                                                                  UI_B_LATLONG, 0, bLatitude, bLongitude, -1, 0));
    ASSERT_TRUE(GuidanceMessageSender::SendEventValueMessage(logic, MT_GDR_UI_UPDATE_STRAIGHT_COMP, UI_SAVE_TRACK, 0,
                                                             -1, 0));
    ASSERT_TRUE(GuidanceMessageSender::SendUInt8Message(logic, MT_EXTERNAL_LIGHTBAR_STATUS, 1, -1, 0));

    // Drives north beside the line, a fix every 200 ms of the program's clock,
    // until the page and the lightbar show what is expected (the fixes before
    // the port is open, the line saved or the lightbar known show nothing).
    unsigned tenth = 0;
    double along = 200000.0;
    auto driveBeside = [&](double east, const std::string& pattern) {
        for (int fix = 0; fix < 500; ++fix) {
            GPSPosition onLine(GPSPosition::UNITS_MILLIMETRES), here(GPSPosition::UNITS_MILLIMETRES);
            a.OffsetAlongHeading(onLine, along, 0.0f);
            onLine.OffsetAcrossHeading(here, east, 0.0f, true);
            receiver.Send(Fix(here, tenth));
            tenth += 2;
            along += 833.3;  // 15 km/h for 200 ms
            program.DriveUntil([] { return false; }, 200);
            const double shown = LastTrackError(testsupport::HistoryText(UIStandInLog()));
            if (std::fabs(shown + east) <= 5.0 &&
                testsupport::HistoryText(ExternalLightbar::Log()).find(pattern) != std::string::npos)
                return true;
        }
        return false;
    };
    auto dump = [] {
        std::string path;
        EXPECT_EQ(HistoryDumpAllToDefaultFile(&path), SC_SUCCESS);
        std::ifstream in(FSHostPath(path));
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };

    // 350 mm east: right of the track, LED 3 of the error display (350 / 101).
    ASSERT_TRUE(driveBeside(350.0, "LED pattern: error right 3 ("))
        << testsupport::HistoryText(UIStandInLog()) << testsupport::HistoryText(ExternalLightbar::Log());
    std::string text = dump();
    ASSERT_NE(text.find("UIKX3Task stand-in"), std::string::npos);
    ASSERT_NE(text.find("External Lightbar"), std::string::npos);
    EXPECT_NEAR(LastTrackError(text), -350.0, 5.0);
    EXPECT_NE(text.find("LED pattern: error right 3 ("), std::string::npos);

    // 1500 mm east: past the last LED.
    ASSERT_TRUE(driveBeside(1500.0, "LED pattern: error right 13 ("))
        << testsupport::HistoryText(UIStandInLog()) << testsupport::HistoryText(ExternalLightbar::Log());
    text = dump();
    EXPECT_NEAR(LastTrackError(text), -1500.0, 5.0);
    EXPECT_NE(text.find("LED pattern: error right 13 ("), std::string::npos);

    SysMgrSendQuit();
    EXPECT_TRUE(program.DriveUntil([] { return !SysMgrIsRunning(); }, 600000)) << program.Output();
}
