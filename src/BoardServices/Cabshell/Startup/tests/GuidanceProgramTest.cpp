// The guidance business logic among the program's real tasks, booted on a
// temporary data root: a page's tracking-mode request reaches the user
// interface's message trace, and an NMEA receiver on a serial line driving beside a
// saved line shows its cross-track error there and on the lightbar, as the
// history dump shows; and a recorded drive beside a circle's centre is guided
// on its rings as the ellipsoid's geodesics place them; a recorded curve
// guides a capture on and beside its stored pass; a drive toward a
// field's edge finds the collision ahead as far as the geodesic gives; the
// same receiver gives documentation its Rx points; the steering and tracking
// tones reach the sound manager, and a learned turn point outlives the
// ignition; a circle defined by driving and an adaptive curve recorded follow
// the feed, and the circle in use outlives the ignition; a headland sequence
// learned while driving reaches the setup file and comes back at key-on.
#include <gtest/gtest.h>

#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/LocalCartesian.hpp>
#include <boost/geometry.hpp>
#include <boost/geometry/geometries/linestring.hpp>
#include <boost/geometry/geometries/point_xy.hpp>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <future>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "BuildPaths.hpp"
#include "BDC/BDC_ERID.hpp"
#include "BDC/BDC_SetupRoot.hpp"
#include "BDC/BDC_SetupRootLock.hpp"
#include "Board/Board.hpp"
#include "Board/BoardSim.hpp"
#include "BoundaryRecording/BR_BoundaryCollection.hpp"
#include "BoundaryRecording/BoundaryCollectionHandle.hpp"
#include "ContextData/ComponentContextData.hpp"
#include "CurvedTrack/ABCurvesRecordedDataInterface.hpp"
#include "CurvedTrack/CurvedTrackLogs.hpp"
#include "CurvedTrack/CurvedTrackRecordedDataInterface.hpp"
#include "ContextData/PowerDownContextKey.hpp"
#include "CopyDataChannel/DebugCommandId.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "FileSystem/FSFiles.hpp"
#include "FileSystem/FSPaths.hpp"
#include "FileSystem/SettingsFile.hpp"
#include "GDRBusinessLogic/BusinessLogicHistory.hpp"
#include "GDRBusinessLogic/GuidanceContextData.hpp"
#include "GDRBusinessLogic/SequenceManagerLog.hpp"
#include "GDRBusinessLogic/SequenceRecords.hpp"
#include "GPSDataObject/GPSPosition.hpp"
#include "GuidanceData/ABLineMasterWriter.hpp"
#include "GuidanceData/CircleMasterWriter.hpp"
#include "GuidanceData/GuidanceMessageSender.hpp"
#include "GuidanceData/GuidanceMessages.hpp"
#include "GuidanceData/GuidanceMessageTypes.hpp"
#include "GuidanceData/GuidanceTypes.hpp"
#include "IPC/IPCMessage.hpp"
#include "IPC/IPCSerialize.hpp"
#include "IPC/SyncComponent.hpp"
#include "GPSDataObject/GPSIds.hpp"
#include "MapLoggingDataObjects/MapLoggingRxPointDataObjectReader.hpp"
#include "OSWrapper/SharedMemory.hpp"
#include "NetworkSettings/NetworkSettings.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "SpatialCatalog/SpatialCatalogCommonFunctions.hpp"
#include "SpatialCatalog/SpatialCatalogManager.hpp"
#include "SpatialCatalog/SpatialCatalogSystem.hpp"
#include "MfgInfo/BuildInfo.hpp"
#include "Cabshell/BspInput.hpp"
#include "NetworkAccess/ExternalLightbar.hpp"
#include "NetworkAccess/NetworkAccessLog.hpp"
#include "SoundManager/SoundManager.hpp"
#include "Startup/CabshellPlatform.hpp"
#include "Startup/DebugCommands.hpp"
#include "MappingEngineProxy/MappingEngineProxyAPI.hpp"
#include "MappingSupport/MappingSupportLog.hpp"
#include "Startup/UIMessageTrace.hpp"
#include "SystemManager/SysMgrAPI.hpp"
#include "SystemManager/SystemManager.hpp"
#include "SystemState/PowerManagement.hpp"
#include "TestSupport/HistoryText.hpp"
#include "UISupport/DisplayServicesHistory.hpp"
#include "TestSupport/PtyPair.hpp"
#include "TestSupport/TempDir.hpp"
#include "TestSupport/TestField.hpp"
#include "TestSupport/WaitFor.hpp"
#include "TrackAndError/BoundaryTurnCreator.hpp"
#include "TrackAndError/BoundaryTurnTrackTask.hpp"
#include "TrackAndError/TrackAndErrorLogs.hpp"
#include "TrackingTones/TrackingTones.hpp"
#include "TurnPredictor/TPContextData.hpp"
#include "TurnPredictor/TurnPredictorTask.hpp"

#include "InProcessProgram.hpp"
#include "NmeaReceiver.hpp"
#include "TerminalLightbar.hpp"

namespace {

// The value of the last cross-track error the trace holds, NaN before one.
double LastTrackError(const std::string& text)
{
    const std::string key = "UI_LATERAL_TRACK_ERROR ";
    const auto at = text.rfind(key);
    return at == std::string::npos ? std::nan("") : std::strtod(text.c_str() + at + key.size(), nullptr);
}

// A fix as the independent decoder reported it.
struct ReportedFix {
    double latitude = 0.0;
    double longitude = 0.0;
    double track = 0.0;
};

std::string JsonValue(const std::string& json, const std::string& key)
{
    const std::string k = "\"" + key + "\":";
    const auto at = json.find(k);
    if (at == std::string::npos)
        return "";
    const auto start = at + k.size();
    return json.substr(start, json.find_first_of(",}", start) - start);
}

// The positions of a capture's decode, one per fix time (the last report of
// that time), in order.
std::vector<ReportedFix> ReportedFixes(const std::string& chk)
{
    std::vector<ReportedFix> fixes;
    std::string lastTime;
    std::istringstream in(chk);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("{\"class\":\"TPV\"", 0) != 0 || JsonValue(line, "lat").empty() ||
            JsonValue(line, "track").empty())
            continue;
        const ReportedFix fix{std::stod(JsonValue(line, "lat")), std::stod(JsonValue(line, "lon")),
                              std::stod(JsonValue(line, "track"))};
        const std::string time = JsonValue(line, "time");
        if (time == lastTime)
            fixes.back() = fix;
        else
            fixes.push_back(fix);
        lastTime = time;
    }
    return fixes;
}

// A capture's sentences after its header, one string per fix (from one RMC to
// the next), each line ended with CR LF as the receiver sends it.
std::vector<std::string> CaptureEpochs(const std::string& log)
{
    std::vector<std::string> epochs;
    std::istringstream in(log);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        if (line.back() == '\r')
            line.pop_back();
        if (line.rfind("$GPRMC", 0) == 0 || epochs.empty())
            epochs.emplace_back();
        epochs.back() += line + "\r\n";
    }
    return epochs;
}

// Each navigated fix of the track-and-error history: the position it read
// ("Lat/Lon, ...") and the cross-track error it computed there (DSGTE016,
// whole millimetres).
struct NavigatedFix {
    double latitude;
    double longitude;
    long crossTrackError;
};

std::vector<NavigatedFix> NavigatedFixes(const std::string& history)
{
    std::vector<NavigatedFix> fixes;
    std::istringstream in(history);
    std::string line;
    double latitude = 0.0;
    double longitude = 0.0;
    while (std::getline(in, line)) {
        auto at = line.find(":: Lat/Lon, ");
        if (at != std::string::npos) {
            std::istringstream values(line.substr(at + 12));
            char comma = 0;
            values >> latitude >> comma >> longitude;
            continue;
        }
        at = line.find(":: DSGTE016, ");
        if (at == std::string::npos || latitude == 0.0)
            continue;
        // Track, cross distance, spacing, error.
        std::istringstream values(line.substr(at + 13));
        long track = 0, cross = 0, spacing = 0, error = 0;
        char comma = 0;
        values >> track >> comma >> cross >> comma >> spacing >> comma >> error;
        fixes.push_back({latitude, longitude, error});
        latitude = 0.0;
    }
    return fixes;
}

// How often a key stands in a text.
std::size_t Occurrences(const std::string& text, const std::string& key)
{
    std::size_t count = 0;
    for (auto at = text.find(key); at != std::string::npos; at = text.find(key, at + 1))
        ++count;
    return count;
}

// How often the sound manager was asked for a resident sound.
std::size_t SoundRequests(std::uint16_t id)
{
    return Occurrences(testsupport::HistoryText(*SoundManagerLog()), "PlaySound: sId=" + std::to_string(id) + " ");
}

// An endless tone logs each of its plays: the sound manager has fallen silent
// when its log no longer changes over two seconds of the clock.
class SoundManagerSilence {
public:
    bool operator()()
    {
        if (++m_steps % 50 != 0)
            return false;
        std::string text = testsupport::HistoryText(*SoundManagerLog());
        m_unchanged = text == m_last ? m_unchanged + 1 : 0;
        m_last = std::move(text);
        return m_unchanged >= 2;
    }

private:
    std::uint32_t m_steps = 0;
    std::uint32_t m_unchanged = 0;
    std::string m_last;
};

// Boots the program until its apps data are loaded and the business logic runs.
void BootUntilGuidanceRuns(InProcessProgram& program)
{
    BootUntilRunning(program, COMP_GUID_DATA_RULES);
}

// With the shipped setup data the first current setup has equipment: the
// business logic gives track and error its offsets, which reset track and
// error's mode, and then, the equipment having changed, its automation state,
// which resets track and error's automation; a test's own messages to it
// must come after both.
void AwaitEquipmentOffsets(InProcessProgram& program)
{
    ASSERT_TRUE(DriveUntilLogged(
        program, {"GdBusinessLogicQ", "GdTrackErrorQ"},
        [] {
            const std::string text = testsupport::HistoryText(TrackAndErrorLog());
            const auto offsets = text.find("Got MT_MA_IMPLEMENT_RECEIVER_OFFSET");
            return offsets != std::string::npos &&
                   text.find("MA components were reset", offsets) != std::string::npos;
        },
        20000))
        << program.Output();
}

// A message to a task's queue with one value at its offset, as its
// producers send them.
void PostToQueue(const char* queue, std::uint32_t type, std::size_t offset, const void* value, std::size_t size,
                 std::uint32_t length)
{
    const std::uint32_t handle = MsgQFindByName(queue);
    ASSERT_NE(handle, 0u) << queue;
    std::vector<std::uint8_t> m(length, 0);
    const IPCMessageHeader header{type, length, 0, 0, 0};
    std::memcpy(m.data(), &header, sizeof header);
    std::memcpy(m.data() + offset, value, size);
    ASSERT_EQ(MsgQSend(handle, m.data(), length, MSGQ_WAIT_FOREVER), 0);
}

void PostToTrackAndError(std::uint32_t type, std::size_t offset, const void* value, std::size_t size,
                         std::uint32_t length)
{
    PostToQueue("GdTrackErrorQ", type, offset, value, size, length);
}

template <typename T>
void Post(const char* queue, std::uint32_t type, std::uint32_t length, std::size_t offset, T value)
{
    PostToQueue(queue, type, offset, &value, sizeof value, length);
}

// The business logic answers new boundaries, with the first track data that
// carries them, by its own automation state (unavailable, settings changed),
// which resets track and error's automation. A test that plays the active
// automation to track and error does so once that answer is in.
void PlayTheActiveAutomation(InProcessProgram& program)
{
    const auto answered = [] {
        const std::string text = testsupport::HistoryText(TrackAndErrorLog());
        const auto boundaries = text.rfind("Got MT_BOUNDARY_DATA_CHANGED");
        return boundaries != std::string::npos &&
               text.find("MA components were reset", boundaries) != std::string::npos;
    };
    // A track data read too late for the business logic carries no answer:
    // then none comes, and the wait ends on its limit.
    DriveUntilLogged(program, {"GdBusinessLogicQ", "GdTrackErrorQ"}, answered, 5000);
    const std::uint32_t active = 4;
    PostToTrackAndError(MT_MA_STATE_CHANGE, 20, &active, sizeof active, 28);
    ASSERT_TRUE(DriveUntilLogged(
        program, {"GdTrackErrorQ"},
        [] {
            const std::string text = testsupport::HistoryText(TrackAndErrorLog());
            const auto last = text.rfind("Got MT_MA_STATE_CHANGE");
            return last != std::string::npos &&
                   text.find("New MA State is MISSIONAUTOMATION_ACTIVE", last) != std::string::npos;
        },
        20000))
        << testsupport::HistoryText(TrackAndErrorLog());
}

// The AB line north through the field's origin.
void MakeNorthLine(ABLineMaster& master)
{
    ABLineMasterWriter w(&master);
    w.SetMethod(ABLINE_METHOD_HEADING);
    w.SetAPoint(fieldtest::At({0, 0}));
    w.SetHeading(0.0f);
    ASSERT_EQ(w.Complete(), ABLINE_SAVE_SUCCESS);
}

// A guidance record as saved in its context file.
void LoadSaved(std::int32_t contextType, ContextData& record)
{
    PowerDownContextKey query(POWER_DOWN_KEY_GUIDANCE), file(POWER_DOWN_KEY_GUIDANCE);
    ComponentContextData store(contextType, &query, &file, &record);
    ASSERT_EQ(store.Load(true), SC_SUCCESS);
}

std::string DumpText()
{
    std::string path;
    EXPECT_EQ(HistoryDumpAllToDefaultFile(&path), SC_SUCCESS);
    std::ifstream in(FSHostPath(path));
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The Garmin capture's epochs and the fixes its decode reports.
void LoadCapture(std::vector<std::string>& epochs, std::vector<ReportedFix>& reported)
{
    const std::string dir = std::string(NRV_NMEA_CAPTURES_DIR) + "/";
    epochs = CaptureEpochs(testsupport::ReadFileBytes(dir + "garmin15x.log"));
    reported = ReportedFixes(testsupport::ReadFileBytes(dir + "garmin15x.log.chk"));
    ASSERT_GE(epochs.size(), 5u);
    ASSERT_EQ(reported.size(), epochs.size());
}

// The usable points of a stored track as (east, north) in mm.
boost::geometry::model::linestring<boost::geometry::model::d2::point_xy<double>> UsablePoints(
    GuidanceRecordedDataRead& stored)
{
    boost::geometry::model::linestring<boost::geometry::model::d2::point_xy<double>> points;
    std::uint32_t count = 0;
    stored.GetPointCount(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        double east = 0.0, north = 0.0;
        float roll = 0.0f;
        std::uint8_t unusable = 0;
        if (stored.ReadPointWithEndTest(i, east, north, roll, unusable) == 1 && unusable == 0)
            points.push_back({east, north});
    }
    return points;
}

// A gentle arc (radius 1.5 km) in a plane round the capture's middle that
// leaves the capture 1 m to its left, driven by a receiver every 833.3 mm.
class CaptureArc {
public:
    explicit CaptureArc(const std::vector<ReportedFix>& reported)
        : m_plane(reported[reported.size() / 2].latitude, reported[reported.size() / 2].longitude, 0.0)
    {
        // Along the capture's own chord: its reported courses wander a few
        // degrees off the way it went.
        double startAzimuth = 0.0, endAzimuth = 0.0;
        GeographicLib::Geodesic::WGS84().Inverse(reported.front().latitude, reported.front().longitude,
                                                 reported.back().latitude, reported.back().longitude, startAzimuth,
                                                 endAzimuth);
        m_chordAzimuth = std::fmod(startAzimuth + 360.0, 360.0);
        const double heading = m_chordAzimuth / 57.29577951307855;
        m_dEast = std::sin(heading);
        m_dNorth = std::cos(heading);
        m_nEast = std::cos(heading);
        m_nNorth = -std::sin(heading);
    }

    void Point(double s, double& latitude, double& longitude, double& course) const
    {
        const double theta = s / kRadius;
        const double east = 1000.0 * m_nEast + kRadius * (m_nEast * (1.0 - std::cos(theta)) + m_dEast * std::sin(theta));
        const double north =
            1000.0 * m_nNorth + kRadius * (m_nNorth * (1.0 - std::cos(theta)) + m_dNorth * std::sin(theta));
        double h = 0.0;
        m_plane.Reverse(east / 1000.0, north / 1000.0, 0.0, latitude, longitude, h);
        course = std::fmod(m_chordAzimuth + theta * 57.29577951307855 + 360.0, 360.0);
    }

    // The arc length of the last fix sent.
    double Drive(PacedReceiver& receiver, InProcessProgram& program, double from, double to)
    {
        double last = from;
        for (double s = from; s <= to; s += 833.3) {
            last = s;
            double latitude = 0.0, longitude = 0.0, course = 0.0;
            Point(s, latitude, longitude, course);
            GPSPosition at(GPSPosition::UNITS_MILLIMETRES);
            at.SetLatitude(latitude);
            at.SetLongitude(longitude);
            receiver.Send(program, NmeaFix(at, m_tenth, course), latitude, longitude);
            m_tenth += 2;
        }
        return last;
    }

    // Steps the clock until track and error has taken the fix at s: a fix
    // still on its way from the receiver would otherwise come after a
    // command posted straight to track and error. The fix is logged once,
    // and a read of the history drops what is logged meanwhile: it is read
    // only once the receiver's tasks and track and error have been quiet.
    void AwaitFix(InProcessProgram& program, double s) const
    {
        double latitude = 0.0, longitude = 0.0, course = 0.0;
        Point(s, latitude, longitude, course);
        DriveUntilLogged(
            program, {"AcRS232ControlQ", "AcGpsDecodeQ", "GdTrackErrorQ"},
            [&] {
                std::istringstream in(testsupport::HistoryText(TrackAndErrorPeriodicLog()));
                std::string line;
                while (std::getline(in, line)) {
                    const auto at = line.find(":: Lat/Lon, ");
                    if (at == std::string::npos)
                        continue;
                    std::istringstream values(line.substr(at + 12));
                    double lat = 0.0, lon = 0.0;
                    char comma = 0;
                    values >> lat >> comma >> lon;
                    if (std::fabs(lat - latitude) < 2e-7 && std::fabs(lon - longitude) < 2e-7)
                        return true;
                }
                return false;
            },
            5000);
    }

private:
    static constexpr double kRadius = 1500000.0;  // mm
    GeographicLib::LocalCartesian m_plane;
    double m_chordAzimuth = 0.0;
    double m_dEast = 0.0, m_dNorth = 0.0, m_nEast = 0.0, m_nNorth = 0.0;
    unsigned m_tenth = 0;
};

std::size_t NavigatedCount()
{
    const std::string periodic = testsupport::HistoryText(TrackAndErrorPeriodicLog());
    std::size_t n = 0;
    for (auto at = periodic.find(":: Lat/Lon, "); at != std::string::npos; at = periodic.find(":: Lat/Lon, ", at + 1))
        ++n;
    return n;
}

// Sends the capture round after round, each fix once the one before was
// taken, until done: a history is read (by done) only once the first fix of
// the next round has been taken, when the task has logged every fix before
// it; the read drops only what is logged while it runs, the first fix's
// lines, and that fix went out at the round's start too.
bool PlayRounds(PacedReceiver& receiver, InProcessProgram& program, const std::vector<std::string>& epochs,
                const std::vector<ReportedFix>& reported, const std::function<bool()>& done)
{
    for (int round = 0; round <= 20; ++round) {
        for (std::size_t i = 0; i < epochs.size(); ++i) {
            receiver.Send(program, epochs[i], reported[i].latitude, reported[i].longitude);
            if (i == 0 && round > 0 && done())
                return true;
        }
    }
    return false;
}

// Plays the capture until each of its fixes was navigated: the record of
// each as the task navigated it. A fix counts once any read found it
// navigated.
void PlayCapture(PacedReceiver& receiver, InProcessProgram& program, const std::vector<std::string>& epochs,
                 const std::vector<ReportedFix>& reported, std::vector<NavigatedFix>& navigated)
{
    TrackAndErrorPeriodicLog().ResetAndStart();
    std::vector<std::optional<NavigatedFix>> navigatedAs(reported.size());
    auto seenAll = [&] {
        for (const NavigatedFix& n : NavigatedFixes(testsupport::HistoryText(TrackAndErrorPeriodicLog())))
            for (std::size_t i = 0; i < reported.size(); ++i)
                if (std::fabs(n.latitude - reported[i].latitude) < 2e-7 &&
                    std::fabs(n.longitude - reported[i].longitude) < 2e-7)
                    navigatedAs[i] = n;
        return std::all_of(navigatedAs.begin(), navigatedAs.end(), [](const auto& n) { return n.has_value(); });
    };
    const bool complete = PlayRounds(receiver, program, epochs, reported, seenAll);
    std::string missing;
    for (std::size_t i = 0; i < reported.size(); ++i)
        if (!navigatedAs[i])
            missing += std::to_string(i) + " ";
    ASSERT_TRUE(complete) << "fixes never navigated: " << missing << "of " << reported.size() << "\n"
                          << testsupport::HistoryText(TrackAndErrorPeriodicLog());
    navigated.clear();
    for (const auto& n : navigatedAs)
        navigated.push_back(*n);
}

// Runs a reload of stored layer files beside the stepped clock: the reload
// may wait for a layer that track-and-error holds while its save waits on
// the clock.
bool ReloadBesideTheClock(InProcessProgram& program, const std::function<bool()>& reload)
{
    std::future<bool> reloading;
    const bool reloaded = program.DriveUntil(
        [&] {
            if (!reloading.valid())
                reloading = std::async(std::launch::async, reload);
            // Each step gives the reload a little of the wall clock too.
            return reloading.wait_for(std::chrono::milliseconds(10)) == std::future_status::ready && reloading.get();
        },
        20000);
    // A reload still waiting must end before the test does.
    program.DriveUntil(
        [&] { return !reloading.valid() || reloading.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
        20000);
    return reloaded;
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
    ASSERT_TRUE(program.DriveUntil([] { return UITraceLastStatusCode() == 38; }, 10000)) << program.Output();

    const std::string dump = DumpText();
    const auto history = dump.find("UIKX3Task messages");
    ASSERT_NE(history, std::string::npos) << dump.substr(0, 2000);
    EXPECT_NE(dump.find("MT_GDR_UI_UPDATE UI_TRACKING_MODE 2", history), std::string::npos);
    EXPECT_NE(dump.find("MT_GUIDANCE_STATUS 38 = 1", history), std::string::npos);

    EXPECT_TRUE(program.QuitAndDriveToTheEnd()) << program.Output();
}

TEST(GuidanceProgram, AnNmeaDriveBesideASavedLineShowsItsErrorOnThePageAndTheLightbar)
{
    testsupport::TempDir root("guidancedrive");
    // The run page comes only on a complete setup.
    ASSERT_NO_FATAL_FAILURE(PrepareCompleteSetup(root.Path()));
    testsupport::PtyPair receiver;
    ASSERT_TRUE(receiver.Ok());
    ASSERT_NO_FATAL_FAILURE(PrepareReceiverRoot(root, receiver));
    // The operator accepted the agreement before: the start brings the run
    // page, whose lightbar the terminal shows from the display's pool.
    testsupport::WriteFileBytes(root.Path() / "NAND Flash/sys/V_2.13.1023/KX3Applications/GlobalSettings.sdm",
                                "[QXAApps]\nLicenseAccepted=1\n");
    NoPower power;
    InProcessProgram program(root.Path(), power);
    ASSERT_TRUE(program.Ready());
    ASSERT_TRUE(FSInstallGeneratedContent(NRV_GENERATED_CONTENT_DIR));

    ASSERT_NO_FATAL_FAILURE(BootUntilGuidanceRuns(program));
    ASSERT_NO_FATAL_FAILURE(AwaitEquipmentOffsets(program));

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
    // until the page, the run page's lightbar on the terminal and the
    // external lightbar show what is expected (the fixes before the port is
    // open, the line saved or the lightbar known show nothing).
    unsigned tenth = 0;
    double along = 200000.0;
    std::optional<ShownLightbar> onScreen;
    auto driveBeside = [&](double east, const std::string& segments, const std::string& pattern) {
        for (int fix = 0; fix < 500; ++fix) {
            GPSPosition onLine(GPSPosition::UNITS_MILLIMETRES), here(GPSPosition::UNITS_MILLIMETRES);
            a.OffsetAlongHeading(onLine, along, 0.0f);
            onLine.OffsetAcrossHeading(here, east, 0.0f, true);
            receiver.Send(NmeaFix(here, tenth));
            tenth += 2;
            along += 833.3;  // 15 km/h for 200 ms
            program.DriveUntil([] { return false; }, 200);
            const double shown = LastTrackError(testsupport::HistoryText(UITraceLog()));
            onScreen = LightbarOnTheTerminal();
            if (std::fabs(shown + east) <= 5.0 && onScreen && onScreen->segments == segments &&
                testsupport::HistoryText(ExternalLightbar::Log()).find(pattern) != std::string::npos)
                return true;
        }
        return false;
    };
    const auto lightbarText = [&] {
        return onScreen ? "on the terminal: " + std::to_string(onScreen->number) + " " + onScreen->segments + "\n"
                        : std::string("no lightbar on the terminal\n");
    };

    // 350 mm east: right of the track, LED 3 of the error display (350 / 101),
    // and three 100 mm steps of the on-screen bar lit left of its middle,
    // towards the line (13.8 in shown).
    ASSERT_TRUE(driveBeside(350.0, ".........###............", "LED pattern: error right 3 ("))
        << lightbarText() << testsupport::HistoryText(UITraceLog())
        << testsupport::HistoryText(ExternalLightbar::Log());
    EXPECT_NEAR(onScreen->number, 138.0, 2.0);
    const std::uint32_t near = onScreen->number;
    std::string text = DumpText();
    ASSERT_NE(text.find("UIKX3Task messages"), std::string::npos);
    ASSERT_NE(text.find("External Lightbar"), std::string::npos);
    EXPECT_NEAR(LastTrackError(text), -350.0, 5.0);
    EXPECT_NE(text.find("LED pattern: error right 3 ("), std::string::npos);

    // 1500 mm east: past the last LED, and half the on-screen bar; its error
    // number followed.
    ASSERT_TRUE(driveBeside(1500.0, "############............", "LED pattern: error right 13 ("))
        << lightbarText() << testsupport::HistoryText(UITraceLog())
        << testsupport::HistoryText(ExternalLightbar::Log());
    EXPECT_NE(onScreen->number, near);
    text = DumpText();
    EXPECT_NEAR(LastTrackError(text), -1500.0, 5.0);
    EXPECT_NE(text.find("LED pattern: error right 13 ("), std::string::npos);

    // The guidance map follows the drive: its nine layers are in the engine
    // and each guidance cycle reached the mapping support task.
    GDMappingHelp();
    const char* const layers[] = {"GuidanceGridLayer",          "GuidanceABLineLayer",        "GuidanceRecordedLineLayer",
                                  "GuidancePredictedLineLayer", "GuidanceExtensionLineLayer", "GuidanceCircleLayer",
                                  "Vehicle",                    "GuidanceIcon",               "CoverageLayer"};
    for (const char* layer : layers)
        EXPECT_NE(program.Output().find(std::string("\nLayer ") + layer + "\n"), std::string::npos) << layer;
    EXPECT_NE(testsupport::HistoryText(GuidanceMappingPeriodicLog()).find("ProcessMessage: MT_GUIDANCE_TRACK_DATA"),
              std::string::npos);

    EXPECT_TRUE(program.QuitAndDriveToTheEnd()) << program.Output();

    // The saved line is in the catalog file of the field in use, in the
    // field's folder beside the global file.
    const std::filesystem::path apps = root.Path() / "NAND Flash/apps/NRV";
    std::string catalog;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(apps))
        if (entry.path().filename() == "ImportExport.SpatialCatalog" && entry.path().parent_path() != apps)
            catalog += testsupport::ReadFileBytes(entry.path());
    EXPECT_NE(catalog.find("<ABLine "), std::string::npos) << catalog;
    EXPECT_NE(catalog.find(" name=\"Test\""), std::string::npos) << catalog;
    EXPECT_NE(testsupport::HistoryText(SpatialCatalogHistory())
                  .find("SpatialCatalogSystem::WriteImportExportFile, Dirty SpatialItems - Writing"),
              std::string::npos);
}

// The business logic's circle: centre 60 m right of a recorded drive's first
// fix, rings 6 m apart. Every fix of the drive is guided on the nearest ring,
// with the error the ellipsoid's geodesic distance from the centre gives.
TEST(GuidanceProgram, ARecordedDriveBesideACircleIsGuidedOnItsRings)
{
    std::vector<std::string> epochs;
    std::vector<ReportedFix> reported;
    ASSERT_NO_FATAL_FAILURE(LoadCapture(epochs, reported));

    testsupport::TempDir root("guidancecircle");
    testsupport::PtyPair receiver;
    ASSERT_TRUE(receiver.Ok());
    ASSERT_NO_FATAL_FAILURE(PrepareReceiverRoot(root, receiver));
    NoPower power;
    InProcessProgram program(root.Path(), power);
    ASSERT_TRUE(program.Ready());
    ASSERT_NO_FATAL_FAILURE(BootUntilGuidanceRuns(program));
    ASSERT_NO_FATAL_FAILURE(AwaitEquipmentOffsets(program));

    const GeographicLib::Geodesic& earth = GeographicLib::Geodesic::WGS84();
    double centreLatitude = 0.0, centreLongitude = 0.0;
    earth.Direct(reported[0].latitude, reported[0].longitude, reported[0].track + 90.0, 60.0, centreLatitude,
                 centreLongitude);
    CircleMaster master;
    {
        CircleMasterWriter w(&master);
        ASSERT_EQ(w.SetMethod(CIRCLE_METHOD_CENTER_ENTRY), CIRCLE_SUCCESS);
        ASSERT_EQ(w.SetCenterLatLon(centreLatitude, centreLongitude), CIRCLE_SUCCESS);
        w.SetRadiusOffset(0.0);
    }
    // What the business logic sends the track-and-error task for it.
    const std::uint32_t circleMode = 5;
    const double spacing = 6000.0;
    IPCDataObject* address = &master;
    PostToTrackAndError(MT_GUIDANCE_TRACKING_MODE, 20, &circleMode, sizeof circleMode, 24);
    PostToTrackAndError(MT_TRACK_SPACING, 24, &spacing, sizeof spacing, 32);
    PostToTrackAndError(MT_CIRCLE_DATA, offsetof(GuidanceMasterMessage, DataObject), &address, sizeof address,
                        sizeof(GuidanceMasterMessage));

    // The port may open only after the boot: the drive goes again, a fix
    // every 200 ms of the program's clock, until each of its fixes was
    // navigated.
    auto seenAll = [&] {
        const std::vector<NavigatedFix> navigated = NavigatedFixes(testsupport::HistoryText(TrackAndErrorPeriodicLog()));
        for (const ReportedFix& r : reported) {
            bool seen = false;
            for (const NavigatedFix& n : navigated)
                seen = seen || (std::fabs(n.latitude - r.latitude) < 2e-7 && std::fabs(n.longitude - r.longitude) < 2e-7);
            if (!seen)
                return false;
        }
        return true;
    };
    PacedReceiver paced(receiver);
    const bool complete = PlayRounds(paced, program, epochs, reported, seenAll);
    const std::string periodic = testsupport::HistoryText(TrackAndErrorPeriodicLog());
    ASSERT_TRUE(complete) << periodic;

    std::size_t compared = 0;
    for (const NavigatedFix& n : NavigatedFixes(periodic)) {
        const ReportedFix* match = nullptr;
        for (const ReportedFix& r : reported)
            if (std::fabs(n.latitude - r.latitude) < 2e-7 && std::fabs(n.longitude - r.longitude) < 2e-7)
                match = &r;
        ASSERT_NE(match, nullptr) << n.latitude << ", " << n.longitude;
        double metres = 0.0;
        earth.Inverse(centreLatitude, centreLongitude, match->latitude, match->longitude, metres);
        const double distance = metres * 1000.0;
        const double ring = std::round(distance / spacing) * spacing;
        // Driven clockwise round the centre: the error keeps its sign.
        EXPECT_NEAR(double(n.crossTrackError), distance - ring, 10.0) << match->latitude << ", " << match->longitude;
        ++compared;
    }
    EXPECT_GE(compared, reported.size());

    const std::string dump = DumpText();
    EXPECT_NE(dump.find("SendCircleCenterSave: sent MT_CIRCLE_CENTER_SAVE toclientName = 1"), std::string::npos);

    paced.Unsubscribe();
    EXPECT_TRUE(program.QuitAndDriveToTheEnd()) << program.Output();
}

// The adaptive curve mode as the business logic drives it, with no field
// selected: a synthetic drive records one pass along a gentle 400 m arc that
// runs 1 m beside the capture's positions; the pass is saved in the curved
// track's layer files. Played back, the capture is guided on the stored pass
// in curve repeat mode, and beside it one spacing away otherwise: every error
// is the stored polyline's distance from the fix as Boost.Geometry measures
// it in GeographicLib's local frame at the stored origin.
TEST(GuidanceProgram, ARecordedCurveGuidesTheCaptureOnAndBesideItsPass)
{
    namespace bg = boost::geometry;
    using PointXY = bg::model::d2::point_xy<double>;
    std::vector<std::string> epochs;
    std::vector<ReportedFix> reported;
    ASSERT_NO_FATAL_FAILURE(LoadCapture(epochs, reported));

    testsupport::TempDir root("guidancecurve");
    testsupport::PtyPair receiver;
    ASSERT_TRUE(receiver.Ok());
    ASSERT_NO_FATAL_FAILURE(PrepareReceiverRoot(root, receiver));
    NoPower power;
    InProcessProgram program(root.Path(), power);
    ASSERT_TRUE(program.Ready());
    ASSERT_NO_FATAL_FAILURE(BootUntilGuidanceRuns(program));
    ASSERT_NO_FATAL_FAILURE(AwaitEquipmentOffsets(program));
    PacedReceiver paced(receiver);
    CaptureArc arc(reported);

    // What the business logic sends: curve mode, spacing, the field (none
    // selected), recording; the lead-in runs until the task navigates fixes.
    const std::uint32_t curveMode = 3;
    const double recordSpacing = 3000.0;
    const std::array<std::uint8_t, 16> noField{};
    PostToTrackAndError(MT_GUIDANCE_TRACKING_MODE, 20, &curveMode, sizeof curveMode, 24);
    PostToTrackAndError(MT_TRACK_SPACING, 24, &recordSpacing, sizeof recordSpacing, 32);
    PostToTrackAndError(MT_FIELD_TAGID, 20, noField.data(), noField.size(), 36);
    TrackAndErrorPeriodicLog().ResetAndStart();
    double lead = -240000.0;
    for (int k = 0; k < 100 && NavigatedCount() < 3; ++k, lead += 833.3)
        arc.Drive(paced, program, lead, lead);
    ASSERT_GE(NavigatedCount(), 3u) << program.Output();
    const std::uint32_t record = 2, stop = 0;
    PostToTrackAndError(MT_CURVED_TRACK_RECORD_STATUS, 20, &record, sizeof record, 24);
    arc.AwaitFix(program, arc.Drive(paced, program, -200000.0, 200000.0));
    PostToTrackAndError(MT_CURVED_TRACK_RECORD_STATUS, 20, &stop, sizeof stop, 24);
    // Mode 0 closes the field's track: it is saved by the spatial library task.
    const std::uint32_t offMode = 0;
    PostToTrackAndError(MT_GUIDANCE_TRACKING_MODE, 20, &offMode, sizeof offMode, 24);
    arc.Drive(paced, program, 200000.0, 201000.0);

    // The layer files reload with the pass once the background save is done.
    double originLatitude = 0.0, originLongitude = 0.0;
    bg::model::linestring<PointXY> pass;
    auto reload = [&] {
        pass.clear();
        CurvedTrackRecordedDataInterface stored;
        if (!stored.Initialize(BDC_ERID(), 1000, 999.9, 999.9))
            return false;
        stored.GetOrigin(originLatitude, originLongitude);
        pass = UsablePoints(stored);
        stored.Release();
        return pass.size() >= 20;  // 400 m in pieces of at most 18.3 m
    };
    ASSERT_TRUE(ReloadBesideTheClock(program, reload)) << pass.size();
    const std::filesystem::path catalogFolder = root.Path() / "NAND Flash/apps/NRV";
    bool shapeFile = false;
    for (const auto& entry : std::filesystem::directory_iterator(catalogFolder))
        shapeFile = shapeFile || (entry.path().filename().string().rfind("CurveTrack", 0) == 0 &&
                                  entry.path().extension() == ".fdShape" && std::filesystem::file_size(entry) > 0);
    EXPECT_TRUE(shapeFile);
    const GeographicLib::LocalCartesian origin(originLatitude, originLongitude, 0.0);
    auto distanceFromPass = [&](const ReportedFix& r) {
        double x = 0.0, y = 0.0, z = 0.0;
        origin.Forward(r.latitude, r.longitude, 0.0, x, y, z);
        return bg::distance(PointXY(x * 1000.0, y * 1000.0), pass);
    };

    // Plays the capture until each of its fixes was navigated; then checks
    // every navigated fix's error.
    auto playCapture = [&](double spacing, std::uint8_t repeat, auto expected) {
        PostToTrackAndError(MT_CURVE_REPEAT_MODE, 20, &repeat, sizeof repeat, 24);
        PostToTrackAndError(MT_TRACK_SPACING, 24, &spacing, sizeof spacing, 32);
        PostToTrackAndError(MT_GUIDANCE_TRACKING_MODE, 20, &curveMode, sizeof curveMode, 24);
        PostToTrackAndError(MT_FIELD_TAGID, 20, noField.data(), noField.size(), 36);
        program.DriveUntil([] { return false; }, 200);
        std::vector<NavigatedFix> navigated;
        ASSERT_NO_FATAL_FAILURE(PlayCapture(paced, program, epochs, reported, navigated));
        for (std::size_t i = 0; i < reported.size(); ++i) {
            const double d = distanceFromPass(reported[i]);
            ASSERT_NEAR(d, 1000.0, 250.0) << "the capture lies about 1 m beside the pass";
            EXPECT_NEAR(std::fabs(double(navigated[i].crossTrackError)), expected(d), 20.0)
                << reported[i].latitude << ", " << reported[i].longitude;
        }
    };
    // On the stored pass itself.
    playCapture(3000.0, 1, [](double d) { return d; });
    // One spacing beside it: the capture lies between the pass and the next.
    playCapture(1500.0, 0, [](double d) { return 1500.0 - d; });

    const std::string dump = DumpText();
    EXPECT_NE(dump.find("DSGCV008"), std::string::npos);

    paced.Unsubscribe();
    EXPECT_TRUE(program.QuitAndDriveToTheEnd()) << program.Output();
}

// The AB curves mode as the business logic will drive it, with no field
// selected and the curve's item made in the catalog: A, a synthetic drive
// along a gentle 400 m arc 1 m beside the capture's positions, B and save.
// The mode then makes five tracks on each side while the fixes go on, and
// keeps them in the item's layer files. Played back, the capture is guided on
// the recorded curve: every error is Boost.Geometry's distance from the fix
// to the curve in GeographicLib's local frame at A.
TEST(GuidanceProgram, ARecordedABCurveGuidesTheCaptureAlongIt)
{
    namespace bg = boost::geometry;
    using PointXY = bg::model::d2::point_xy<double>;
    std::vector<std::string> epochs;
    std::vector<ReportedFix> reported;
    ASSERT_NO_FATAL_FAILURE(LoadCapture(epochs, reported));

    testsupport::TempDir root("guidanceabcurve");
    testsupport::PtyPair receiver;
    ASSERT_TRUE(receiver.Ok());
    ASSERT_NO_FATAL_FAILURE(PrepareReceiverRoot(root, receiver));
    NoPower power;
    InProcessProgram program(root.Path(), power);
    ASSERT_TRUE(program.Ready());
    ASSERT_NO_FATAL_FAILURE(BootUntilGuidanceRuns(program));
    ASSERT_NO_FATAL_FAILURE(AwaitEquipmentOffsets(program));
    PacedReceiver paced(receiver);
    CaptureArc arc(reported);

    const BDC_ERID noField;
    BDC_ERID curve;
    ASSERT_EQ(SpatialCatalogManager::GetInstance().AddABCurve(noField, &curve), 1u);
    const std::uint32_t abMode = 4, offMode = 0;
    const double spacing = 3000.0;
    auto selectCurve = [&] {
        PostToTrackAndError(MT_TRACK_SPACING, 24, &spacing, sizeof spacing, 32);
        PostToTrackAndError(MT_GUIDANCE_TRACKING_MODE, 20, &abMode, sizeof abMode, 24);
        PostToTrackAndError(MT_FIELD_TAGID, 20, noField.GetID(), 16, 36);
        PostToTrackAndError(MT_AB_CURVE_TAG_ID, 20, curve.GetID(), 16, 36);
    };
    selectCurve();
    TrackAndErrorPeriodicLog().ResetAndStart();
    double lead = -240000.0;
    for (int k = 0; k < 100 && NavigatedCount() < 3; ++k, lead += 833.3)
        arc.Drive(paced, program, lead, lead);
    ASSERT_GE(NavigatedCount(), 3u) << program.Output();
    ABCurvesLog().ResetAndStart();
    const std::uint32_t record = 2, stop = 0;
    PostToTrackAndError(MT_CURVED_TRACK_RECORD_STATUS, 20, &record, sizeof record, 24);
    arc.AwaitFix(program, arc.Drive(paced, program, -200000.0, 200000.0));
    PostToTrackAndError(MT_CURVED_TRACK_RECORD_STATUS, 20, &stop, sizeof stop, 24);
    PostToTrackAndError(MT_AB_CURVE_SAVE, 20, &stop, sizeof stop, 24);
    // The fixes go on along the end of the curve until the tenth track is
    // made and the burst saved: the second save, or the tenth track's pass.
    // A read of the history drops what is logged while it runs, so it reads
    // seldom and takes either line.
    const auto generated = [] {
        const std::string log = testsupport::HistoryText(ABCurvesLog());
        const std::size_t first = log.find("Saving ABCurves to flash");
        return log.find("DSGAB021, -5") != std::string::npos ||
               (first != std::string::npos && log.find("Saving ABCurves to flash", first + 1) != std::string::npos);
    };
    bool done = false;
    for (int k = 0; k < 600 && !done; ++k) {
        arc.Drive(paced, program, 150000.0 + (k % 60) * 833.3, 150000.0 + (k % 60) * 833.3);
        done = k % 10 == 9 && generated();
    }
    ASSERT_TRUE(done) << testsupport::HistoryText(ABCurvesLog());

    // Mode 0 lets the curve go; the item's layer holds its three shapes with
    // five tracks on each side.
    PostToTrackAndError(MT_GUIDANCE_TRACKING_MODE, 20, &offMode, sizeof offMode, 24);
    program.DriveUntil([] { return false; }, 200);
    double aLatitude = 0.0, aLongitude = 0.0;
    std::uint32_t left = 0, right = 0;
    bg::model::linestring<PointXY> curveZero;
    auto reload = [&] {
        curveZero.clear();
        ABCurvesRecordedDataInterface stored;
        if (!stored.Initialize(noField, curve, 1000))
            return false;
        stored.GetOrigin(aLatitude, aLongitude);
        left = stored.GetLeftTrackCount();
        right = stored.GetRightTrackCount();
        if (stored.SelectTrack(0))
            curveZero = UsablePoints(stored);
        stored.Release();
        return curveZero.size() >= 20;
    };
    ASSERT_TRUE(ReloadBesideTheClock(program, reload)) << curveZero.size();
    EXPECT_EQ(left, 5u);
    EXPECT_EQ(right, 5u);
    const GeographicLib::LocalCartesian frame(aLatitude, aLongitude, 0.0);

    // Selected again, the curve's stored spacing goes to the business logic,
    // whose decider may have the tracks made anew for its implement: the
    // fixes go on until the mode navigates after any such remake.
    ABCurvesLog().ResetAndStart();
    selectCurve();
    bool steady = false;
    for (int k = 0; k < 600 && !steady; ++k) {
        arc.Drive(paced, program, 150000.0 + (k % 60) * 833.3, 150000.0 + (k % 60) * 833.3);
        if (k >= 20 && k % 10 == 9) {
            const std::string log = testsupport::HistoryText(ABCurvesLog());
            const std::size_t remade = log.rfind("DSGAB001");
            steady = log.find("DSGCV008", remade == std::string::npos ? 0 : remade) != std::string::npos;
        }
    }
    ASSERT_TRUE(steady) << testsupport::HistoryText(ABCurvesLog());
    std::vector<NavigatedFix> navigated;
    ASSERT_NO_FATAL_FAILURE(PlayCapture(paced, program, epochs, reported, navigated));
    for (std::size_t i = 0; i < reported.size(); ++i) {
        double x = 0.0, y = 0.0, z = 0.0;
        frame.Forward(reported[i].latitude, reported[i].longitude, 0.0, x, y, z);
        const double d = bg::distance(PointXY(x * 1000.0, y * 1000.0), curveZero);
        ASSERT_NEAR(d, 1000.0, 250.0) << "the capture lies about 1 m beside the curve";
        EXPECT_NEAR(std::fabs(double(navigated[i].crossTrackError)), d, 20.0)
            << reported[i].latitude << ", " << reported[i].longitude;
    }

    const std::string dump = DumpText();
    EXPECT_NE(dump.find("DSGAB021"), std::string::npos);

    paced.Unsubscribe();
    EXPECT_TRUE(program.QuitAndDriveToTheEnd()) << program.Output();
}

// A 200 m square field with a 20 m headland strip, posted as the boundary
// recording task would, with the machine's and the implement's dimensions
// and the automation active; a receiver drives north on a straight line
// toward the field's north edge. From each fix to the next the collision
// distance shrinks by the distance the ellipsoid's geodesic gives between
// them, and the headland ahead is entered from the field.
TEST(GuidanceProgram, ADriveTowardAFieldEdgeShowsTheCollisionAhead)
{
    using namespace fieldtest;
    // Declared before the program, which holds pointers into them until it ends.
    TestField field;
    BR_BoundaryCollection collection;
    BoundaryCollectionHandle holder{&collection};
    ABLineMaster master;
    ASSERT_NO_FATAL_FAILURE(MakeNorthLine(master));

    testsupport::TempDir root("guidancefield");
    testsupport::PtyPair receiver;
    ASSERT_TRUE(receiver.Ok());
    ASSERT_NO_FATAL_FAILURE(PrepareReceiverRoot(root, receiver));
    NoPower power;
    InProcessProgram program(root.Path(), power);
    ASSERT_TRUE(program.Ready());
    ASSERT_NO_FATAL_FAILURE(BootUntilGuidanceRuns(program));
    ASSERT_NO_FATAL_FAILURE(AwaitEquipmentOffsets(program));

    // The boundaries' layer comes from the program's spatial library.
    SquareField().AddTo(field, collection);
    BoundaryCollectionHandle* boundaries = &holder;
    PostToTrackAndError(MT_BOUNDARY_DATA_CHANGED, 24, &boundaries, sizeof boundaries, 32);
    const MachineDimensions machine = SquareField::Machine();
    PostToTrackAndError(MT_MA_MACHINE_OFFSET, 24, &machine, sizeof machine, 24 + sizeof machine);
    const ImplementDimensions implement = SquareField::Implement();
    PostToTrackAndError(MT_MA_IMPLEMENT_OFFSET, 24, &implement, sizeof implement, 24 + sizeof implement);
    const std::uint32_t straightMode = 2;
    const double spacing = 3000.0;
    ABLineMaster* line = &master;
    PostToTrackAndError(MT_GUIDANCE_TRACKING_MODE, 20, &straightMode, sizeof straightMode, 24);
    PostToTrackAndError(MT_TRACK_SPACING, 24, &spacing, sizeof spacing, 32);
    PostToTrackAndError(MT_AB_LINE_DATA, offsetof(GuidanceMasterMessage, DataObject), &line, sizeof line,
                        sizeof(GuidanceMasterMessage));

    unsigned tenth = 0;
    auto navigated = [](const GPSPosition& fix) {
        const std::vector<NavigatedFix> fixes = NavigatedFixes(testsupport::HistoryText(TrackAndErrorPeriodicLog()));
        double latitude = 0.0, longitude = 0.0;
        fix.GetLatitude(latitude);
        fix.GetLongitude(longitude);
        return !fixes.empty() && std::fabs(fixes.back().latitude - latitude) < 2e-7 &&
               std::fabs(fixes.back().longitude - longitude) < 2e-7;
    };
    // The port may open only after the boot: the machine stands at 80 m until
    // its fixes are navigated.
    double north = 80.0;
    bool moving = false;
    for (int fix = 0; fix < 200 && !moving; ++fix) {
        receiver.Send(NmeaFix(At({0.2, north}), tenth));
        tenth += 2;
        moving = program.DriveUntil([&] { return navigated(At({0.2, north})); }, 200);
    }
    ASSERT_TRUE(moving) << testsupport::HistoryText(TrackAndErrorPeriodicLog());
    ASSERT_NO_FATAL_FAILURE(PlayTheActiveAutomation(program));

    // Then it drives 833 mm a fix (15 km/h) to 115 m, short of the headland,
    // each fix sent once the one before has been navigated and its collision
    // found; what collision detection found is what goes out with the fix.
    // Both are logged once a fix, and a read of the histories drops what is
    // logged meanwhile: they are read only once the receiver's tasks and
    // track and error have been quiet.
    struct Seen {
        GPSPosition fix{GPSPosition::UNITS_MILLIMETRES};
        bool complete = false;
        int found = 0;
        double distance = 0.0;
    };
    std::vector<Seen> seen;
    const std::string foundKey = "Collision found = ";
    const std::string distanceKey = "Collision at = ";
    for (north += 0.8333; north < 115.0; north += 0.8333) {
        Seen s;
        s.fix = At({0.2, north});
        CollisionDetectionLog().ResetAndStart();
        receiver.Send(NmeaFix(s.fix, tenth));
        tenth += 2;
        s.complete = DriveUntilLogged(
            program, {"AcRS232ControlQ", "AcGpsDecodeQ", "GdTrackErrorQ"},
            [&] {
                return navigated(s.fix) && testsupport::HistoryText(CollisionDetectionLog()).find("BR turn end distance") !=
                                               std::string::npos;
            },
            5000);
        // The task may still have found the collision of the fix before
        // once more after the history was reset: the last one found, once
        // the task has taken all it was sent, is this fix's.
        testsupport::WaitFor([] { return MsgQGetCount(MsgQFindByName("GdTrackErrorQ")) == 0; });
        const std::string block = testsupport::HistoryText(CollisionDetectionLog());
        const auto found = block.rfind(foundKey);
        const auto distance = block.rfind(distanceKey);
        if (s.complete && found != std::string::npos && distance != std::string::npos) {
            s.found = std::atoi(block.c_str() + found + foundKey.size());
            s.distance = std::strtod(block.c_str() + distance + distanceKey.size(), nullptr);
        }
        seen.push_back(s);
    }

    const GeographicLib::Geodesic& earth = GeographicLib::Geodesic::WGS84();
    std::size_t compared = 0;
    std::string found;
    for (std::size_t i = 0; i + 1 < seen.size(); ++i) {
        const Seen& a = seen[i];
        const Seen& b = seen[i + 1];
        found += std::to_string(a.found) + " ";
        if (!a.complete || !b.complete || a.found != 1 || b.found != 1)
            continue;
        double lat1 = 0, lon1 = 0, lat2 = 0, lon2 = 0, metres = 0;
        a.fix.GetLatitude(lat1);
        a.fix.GetLongitude(lon1);
        b.fix.GetLatitude(lat2);
        b.fix.GetLongitude(lon2);
        earth.Inverse(lat1, lon1, lat2, lon2, metres);
        EXPECT_NEAR(a.distance - b.distance, metres * 1000.0, 50.0) << i;
        ++compared;
    }
    EXPECT_GE(compared, 10u) << "collisions found: " << found;
    ASSERT_FALSE(seen.empty());
    // 35 m from the receiver to the edge, less the machine ahead of it.
    EXPECT_EQ(seen.back().found, 1);
    EXPECT_GT(seen.back().distance, 25000.0);
    EXPECT_LT(seen.back().distance, 45000.0);

    // The dump shows each history under its name, up to the next one's.
    const std::string dump = DumpText();
    auto history = [&](const std::string& name) {
        const auto at = dump.find(": " + name + " ***");
        if (at == std::string::npos)
            return std::string();
        const auto end = dump.find("\nHistory ", at);
        return dump.substr(at, end == std::string::npos ? std::string::npos : end - at);
    };
    EXPECT_NE(history("Collision Detection").find("Collision found = 1"), std::string::npos);
    const std::string headland = history("Headland Transition Monitor");
    const auto future = headland.rfind("Future Transition: ");
    ASSERT_NE(future, std::string::npos) << headland;
    EXPECT_EQ(headland.substr(future, 25), "Future Transition: 0x0004");

    EXPECT_TRUE(program.QuitAndDriveToTheEnd()) << program.Output();
}

// The square field again, with the turn radii the automation sends, and a
// headland turn (one track over, direction 2) confirmed while the receiver
// drives north toward the headland: the turn is built, and where it starts
// guidance leaves the pass for the boundary-turn mode.
TEST(GuidanceProgram, AConfirmedHeadlandTurnIsBuiltAndEnteredWhereItStarts)
{
    using namespace fieldtest;
    TestField field;
    BR_BoundaryCollection collection;
    BoundaryCollectionHandle holder{&collection};
    ABLineMaster master;
    ASSERT_NO_FATAL_FAILURE(MakeNorthLine(master));

    testsupport::TempDir root("guidanceturn");
    testsupport::PtyPair receiver;
    ASSERT_TRUE(receiver.Ok());
    ASSERT_NO_FATAL_FAILURE(PrepareReceiverRoot(root, receiver));
    NoPower power;
    InProcessProgram program(root.Path(), power);
    ASSERT_TRUE(program.Ready());
    ASSERT_NO_FATAL_FAILURE(BootUntilGuidanceRuns(program));
    ASSERT_NO_FATAL_FAILURE(AwaitEquipmentOffsets(program));

    SquareField().AddTo(field, collection);
    BoundaryCollectionHandle* boundaries = &holder;
    PostToTrackAndError(MT_BOUNDARY_DATA_CHANGED, 24, &boundaries, sizeof boundaries, 32);
    const MachineDimensions machine = SquareField::Machine();
    PostToTrackAndError(MT_MA_MACHINE_OFFSET, 24, &machine, sizeof machine, 24 + sizeof machine);
    const ImplementDimensions implement = SquareField::Implement();
    PostToTrackAndError(MT_MA_IMPLEMENT_OFFSET, 24, &implement, sizeof implement, 24 + sizeof implement);
    const double machineRadius = 5000.0;
    PostToTrackAndError(MT_MA_MACHINE_UPDATE, 24, &machineRadius, sizeof machineRadius, 32);
    // The implement's radius, then both minimise settings (skips).
    std::uint8_t implementUpdate[10] = {};
    const double implementRadius = 6000.0;
    std::memcpy(implementUpdate, &implementRadius, sizeof implementRadius);
    implementUpdate[8] = 1;
    implementUpdate[9] = 1;
    PostToTrackAndError(MT_MA_IMPLEMENT_UPDATE, 32, implementUpdate, sizeof implementUpdate, 48);
    const std::uint32_t straightMode = 2;
    const double spacing = 3000.0;
    ABLineMaster* line = &master;
    PostToTrackAndError(MT_GUIDANCE_TRACKING_MODE, 20, &straightMode, sizeof straightMode, 24);
    PostToTrackAndError(MT_TRACK_SPACING, 24, &spacing, sizeof spacing, 32);
    PostToTrackAndError(MT_AB_LINE_DATA, offsetof(GuidanceMasterMessage, DataObject), &line, sizeof line,
                        sizeof(GuidanceMasterMessage));

    unsigned tenth = 0;
    auto navigated = [](const GPSPosition& fix) {
        const std::vector<NavigatedFix> fixes = NavigatedFixes(testsupport::HistoryText(TrackAndErrorPeriodicLog()));
        double latitude = 0.0, longitude = 0.0;
        fix.GetLatitude(latitude);
        fix.GetLongitude(longitude);
        return !fixes.empty() && std::fabs(fixes.back().latitude - latitude) < 2e-7 &&
               std::fabs(fixes.back().longitude - longitude) < 2e-7;
    };
    double north = 95.0;
    bool moving = false;
    for (int fix = 0; fix < 200 && !moving; ++fix) {
        receiver.Send(NmeaFix(At({0.2, north}), tenth));
        tenth += 2;
        moving = program.DriveUntil([&] { return navigated(At({0.2, north})); }, 200);
    }
    ASSERT_TRUE(moving) << testsupport::HistoryText(TrackAndErrorPeriodicLog());
    ASSERT_NO_FATAL_FAILURE(PlayTheActiveAutomation(program));
    // On toward the headland, each fix sent once the one before was navigated
    // (read once track and error has nothing left to do, so that no line is
    // logged while its history is read): the crossing ahead is known by then.
    auto driveTo = [&](double to, const std::function<bool()>& until) {
        for (north += 0.8333; north < to && !until(); north += 0.8333) {
            receiver.Send(NmeaFix(At({0.2, north}), tenth));
            tenth += 2;
            ASSERT_TRUE(DriveUntilLogged(program, {"GdTrackErrorQ"}, [&] { return navigated(At({0.2, north})); },
                                         20000))
                << north;
        }
    };
    ASSERT_NO_FATAL_FAILURE(driveTo(105.0, [] { return false; }));

    const std::uint8_t confirmation[28] = {1, 0, 0, 0, 2, 0, 0, 0};  // 1 track, direction 2, offsets 0
    PostToTrackAndError(MT_MA_TURN_CONFIRMATION, 20, confirmation, sizeof confirmation, 48);
    ASSERT_TRUE(DriveUntilLogged(
        program, {"GdTrackErrorQ"},
        [] { return testsupport::HistoryText(BoundaryTurnCreatorLog()).find("TurnEnd (machine)") != std::string::npos; },
        20000))
        << testsupport::HistoryText(BoundaryTurnCreatorLog());

    auto inTurn = [] {
        return testsupport::HistoryText(TrackAndErrorLog()).find("T&E: SetTrackingMode() old/new, 2, 6") !=
               std::string::npos;
    };
    ASSERT_NO_FATAL_FAILURE(driveTo(135.0, inTurn));
    ASSERT_TRUE(inTurn()) << testsupport::HistoryText(TrackAndErrorLog());
    // Entered with the first fix at or past where the machine's turn starts
    // (its last placing; the history keeps seven decimals of a degree).
    const std::string built = testsupport::HistoryText(BoundaryTurnCreatorLog());
    const std::string startKey = "TurnStart (machine) Lat/Lon/heading, ";
    const auto start = built.rfind(startKey);
    ASSERT_NE(start, std::string::npos) << built;
    const double startLatitude = std::strtod(built.c_str() + start + startKey.size(), nullptr);
    const double entered = Latitude({0.2, north - 0.8333});
    EXPECT_GE(entered, startLatitude - 1e-7);
    EXPECT_LT(entered, startLatitude + 0.8333 / kMetresPerDegreeLatitude + 1e-7);

    const std::string dump = DumpText();
    auto history = [&](const std::string& name) {
        const auto at = dump.find(": " + name + " ***");
        if (at == std::string::npos)
            return std::string();
        const auto end = dump.find("\nHistory ", at);
        return dump.substr(at, end == std::string::npos ? std::string::npos : end - at);
    };
    const std::string creator = history("BR Turn Creator");
    EXPECT_NE(creator.find("Settings (tracks, direction): 1,2"), std::string::npos) << creator;
    EXPECT_EQ(creator.find("**Failed"), std::string::npos) << creator;
    const std::string turn = history("T&E BoundaryTurn");
    const auto created = turn.find("Turn path created : ");
    ASSERT_NE(created, std::string::npos) << turn;
    EXPECT_GT(std::atoi(turn.c_str() + created + 20), 2);
    EXPECT_NE(turn.find("BTLOG 1 - "), std::string::npos) << "the mode navigated the turn: " << turn;

    EXPECT_TRUE(program.QuitAndDriveToTheEnd()) << program.Output();
}

// Map logging turns each system GPS update of a receiver on the first port
// into one Rx point: a consumer registered at its queue sees the validator's
// update count go up by one per update, and the machine receiver's record of
// a differential fix is a complete one.
TEST(DocumentationProgram, AnNmeaReceiverGivesOneRxPointPerSystemGpsUpdate)
{
    testsupport::TempDir root("rxpoints");
    testsupport::PtyPair receiver;
    ASSERT_TRUE(receiver.Ok());
    ASSERT_NO_FATAL_FAILURE(PrepareReceiverRoot(root, receiver));
    NoPower power;
    InProcessProgram program(root.Path(), power);
    ASSERT_TRUE(program.Ready());
    ASSERT_NO_FATAL_FAILURE(BootUntilGuidanceRuns(program));
    ASSERT_NO_FATAL_FAILURE(AwaitEquipmentOffsets(program));
    ASSERT_TRUE(SyncComponent::WaitOnSyncFlag(CompMaskLow(COMP_MAP_LOGGING_TASK), CompMaskHigh(COMP_MAP_LOGGING_TASK),
                                              SYNC_FLAG_RUNNING, 0));

    const std::uint32_t consumer = MsgQCreate(256, 64);
    ASSERT_NE(consumer, 0u);
    auto subscribe = [&](const char* producer, std::uint32_t type, std::uint32_t what = MT_REGISTER_FOR_COMMON_DATA_UPDATES) {
        auto r = IPCMakeMessage<IPCCommonDataRegistrationMessage>(what);
        r.ConsumerQueueId = consumer;
        r.SubscribedType = type;
        r.DomainId = static_cast<std::int32_t>(SELF_DOMAIN_ID);
        ASSERT_EQ(MsgQSend(MsgQFindByName(producer), &r, sizeof r, 1000), 0);
    };
    ASSERT_NO_FATAL_FAILURE(subscribe("FdMapLoggingQ", MT_RX_POINT_DATA));
    ASSERT_NO_FATAL_FAILURE(subscribe("AcGpsDecodeQ", MT_SYSTEM_GPS_DATA));

    std::size_t gpsUpdates = 0;
    std::vector<std::int32_t> counts;
    std::size_t completeFixes = 0;
    auto take = [&] {
        std::uint8_t m[64];
        for (int n; (n = MsgQReceive(consumer, m, sizeof m, 0)) > 0;) {
            std::uint32_t type = 0;
            std::memcpy(&type, m, 4);
            if (type == MT_SYSTEM_GPS_DATA) {
                ++gpsUpdates;
            } else if (type == MT_RX_POINT_DATA) {
                MapLoggingRxPointDataObjectReader r(m);
                FDSRRuntimeNavigationSet records;
                // Read at once, while the copy still holds this update.
                if (r.IsValidCopy() && r.GetNavigationSet(records)) {
                    counts.push_back(r.GetFrequencyValidator().GetUpdateCount());
                    completeFixes += records[0].PointStatus == 2 ? 1 : 0;
                } else {
                    counts.push_back(-1);
                }
            }
        }
    };
    GPSPosition here(GPSPosition::UNITS_MILLIMETRES);
    here.SetLatitude(45.0);
    here.SetLongitude(-93.0);
    unsigned tenth = 0;
    for (int fix = 0; fix < 200 && completeFixes < 5; ++fix) {
        receiver.Send(NmeaFix(here, tenth));
        tenth += 2;
        program.DriveUntil([&] {
            take();
            return false;
        }, 200);
    }
    ASSERT_GE(completeFixes, 5u);
    // Every update that reached the consumer made one Rx point there.
    EXPECT_TRUE(program.DriveUntil([&] {
        take();
        return counts.size() == gpsUpdates;
    }, 2000)) << counts.size() << " Rx points for " << gpsUpdates << " updates";
    for (std::size_t i = 1; i < counts.size(); ++i) {
        if (counts[i] >= 0 && counts[i - 1] >= 0) {
            EXPECT_EQ(counts[i], counts[i - 1] + 1) << i;
        }
    }
    // The tasks serve their consumers until they leave before they end.
    ASSERT_NO_FATAL_FAILURE(subscribe("FdMapLoggingQ", MT_RX_POINT_DATA, MT_UNREGISTER_FOR_COMMON_DATA_UPDATES));
    ASSERT_NO_FATAL_FAILURE(subscribe("AcGpsDecodeQ", MT_SYSTEM_GPS_DATA, MT_UNREGISTER_FOR_COMMON_DATA_UPDATES));
    MsgQDelete(consumer);
    EXPECT_TRUE(program.QuitAndDriveToTheEnd()) << program.Output();
}

// The business logic times the steering tones 500 ms after the gateway's
// status; the tracking tones task plays them through the sound manager.
TEST(GuidanceProgram, SteeringEngagedAndReleasedSoundTheirTones)
{
    testsupport::TempDir root("guidancetones");
    NoPower power;
    InProcessProgram program(root.Path(), power);
    ASSERT_TRUE(program.Ready());
    ASSERT_NO_FATAL_FAILURE(BootUntilGuidanceRuns(program));
    ASSERT_TRUE(program.DriveUntil(
        [] {
            return SyncComponent::WaitOnSyncFlag(CompMaskLow(COMP_GUID_TRACKING_TONES),
                                                 CompMaskHigh(COMP_GUID_TRACKING_TONES), SYNC_FLAG_RUNNING, 0);
        },
        10000));

    struct Step {
        std::int32_t status;
        std::uint16_t sound;
    } steps[] = {{4, 137}, {3, 138}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.sound);
        const std::size_t before = SoundRequests(step.sound);
        ASSERT_NO_FATAL_FAILURE(Post("GdBusinessLogicQ", MT_RVX_STATUS, 24, 20, step.status));
        // The clock stands until the task has taken the report: on a busy
        // machine it may take it late, and its 500 ms would start late.
        const std::uint32_t logic = MsgQFindByName("GdBusinessLogicQ");
        ASSERT_TRUE(testsupport::WaitFor([&] { return MsgQGetCount(logic) == 0; }, std::chrono::seconds(10)));
        program.DriveUntil([] { return false; }, 400);
        EXPECT_EQ(SoundRequests(step.sound), before) << "not before its 500 ms";
        EXPECT_TRUE(DriveUntilLogged(
            program, {"GdBusinessLogicQ", "GdTrackTonesQ"}, [&] { return SoundRequests(step.sound) == before + 1; },
            10000))
            << testsupport::HistoryText(*SoundManagerLog());
    }

    EXPECT_TRUE(program.QuitAndDriveToTheEnd()) << program.Output();
}

// A recorded drive along a line typed as its first and last fix: the
// tracking tone sounds while the receiver reports and stops when it falls
// silent; a steering release while driving records a turn point on track 0,
// which the ignition's key-off saves in "CD_GDTP.BIN" and its key-on loads.
TEST(GuidanceProgram, ADriveSoundsTheTrackingToneAndItsTurnPointOutlivesTheIgnition)
{
    std::vector<std::string> epochs;
    std::vector<ReportedFix> reported;
    ASSERT_NO_FATAL_FAILURE(LoadCapture(epochs, reported));

    testsupport::TempDir root("guidanceturns");
    testsupport::PtyPair receiver;
    ASSERT_TRUE(receiver.Ok());
    ASSERT_NO_FATAL_FAILURE(PrepareReceiverRoot(root, receiver));
    BoardPower power;
    InProcessProgram program(root.Path(), power);
    ASSERT_TRUE(program.Ready());

    auto scenario = [&] {
        ASSERT_NO_FATAL_FAILURE(BootUntilGuidanceRuns(program));
        ASSERT_NO_FATAL_FAILURE(AwaitEquipmentOffsets(program));
        const std::uint32_t logic = MsgQFindByName("GdBusinessLogicQ");
        ASSERT_NE(logic, 0u);
        ASSERT_TRUE(
            GuidanceMessageSender::SendEventFloat64Message(logic, MT_GDR_UI_UPDATE, UI_TRACKING_MODE, 0, 2.0, -1, 0));
        ASSERT_TRUE(GuidanceMessageSender::SendEventNameIdMessage(logic, MT_GDR_UI_UPDATE_STRAIGHT_COMP, UI_ADD_TRACK,
                                                                  0, BDC_ERID(), "Drive", -1, 0));
        ASSERT_TRUE(GuidanceMessageSender::SendEventTwoFloat64Message(logic, MT_GDR_UI_UPDATE_STRAIGHT_COMP,
                                                                      UI_A_LATLONG, 0, reported.front().latitude,
                                                                      reported.front().longitude, -1, 0));
        ASSERT_TRUE(GuidanceMessageSender::SendEventTwoFloat64Message(logic, MT_GDR_UI_UPDATE_STRAIGHT_COMP,
                                                                      UI_B_LATLONG, 0, reported.back().latitude,
                                                                      reported.back().longitude, -1, 0));
        ASSERT_TRUE(GuidanceMessageSender::SendEventValueMessage(logic, MT_GDR_UI_UPDATE_STRAIGHT_COMP, UI_SAVE_TRACK,
                                                                 0, -1, 0));
        // The operator's tones: on, from 1 mm to 100 m.
        ASSERT_NO_FATAL_FAILURE(Post("GdTrackTonesQ", MT_TRACKING_ERROR_MIN, 32, 24, 1.0));
        ASSERT_NO_FATAL_FAILURE(Post("GdTrackTonesQ", MT_TRACKING_ERROR_MAX, 32, 24, 100000.0));
        ASSERT_NO_FATAL_FAILURE(Post("GdTrackTonesQ", MT_TRACKING_TONES_STATE, 24, 20, std::uint8_t{1}));

        // Each play of the tracking tone logs a line with its priority, volume
        // and node: one lost while the log is read leaves many others.
        const std::string tone = "Play: cnt=65535 pri=4 vol=" + std::to_string(GetVolumeLevel(SM_LEVEL_USER)) +
                                 " hdl=" + std::to_string(NetworkSettingsGetClaimedAddress(8));
        auto requested = [&] { return testsupport::HistoryText(*SoundManagerLog()).find(tone) != std::string::npos; };
        // The port opens some time after the boot: the drive goes round, a fix
        // every 200 ms, until the tone has sounded between the line's ends.
        bool sounded = false;
        for (int round = 0; round < 20 && !sounded; ++round) {
            for (const std::string& epoch : epochs) {
                receiver.Send(epoch);
                program.DriveUntil([] { return false; }, 200);
                sounded = sounded || requested();
            }
        }
        ASSERT_TRUE(sounded) << testsupport::HistoryText(*SoundManagerLog());
        // The feed ends on the line's B end, within the 1 mm: the tone stops.
        // The tasks may take the last fixes long after they were sent on a
        // busy machine, while the clock steps on; a receiver that falls
        // silent does not stop the tone, so only the B end can.
        EXPECT_TRUE(program.DriveUntil(SoundManagerSilence(), 120000)) << testsupport::HistoryText(TrackingTonesLog());

        // Once more along the line; the steering engages and lets go on the way.
        SoundManagerLog()->Clear();
        for (std::size_t i = 0; i < epochs.size(); ++i) {
            if (i == 2 || i == 3) {
                const std::int32_t status = i == 2 ? 4 : 3;
                ASSERT_NO_FATAL_FAILURE(Post("GdTurnPredictQ", MT_RVX_STATUS, 24, 20, status));
            }
            receiver.Send(epochs[i]);
            program.DriveUntil([] { return false; }, 200);
        }
        // The tasks take the last fixes in their own time.
        EXPECT_TRUE(program.DriveUntil(SoundManagerSilence(), 120000)) << testsupport::HistoryText(*SoundManagerLog());
        EXPECT_TRUE(requested()) << testsupport::HistoryText(*SoundManagerLog());
        EXPECT_NE(testsupport::HistoryText(TurnPredictorLog()).find("DSGTP000"), std::string::npos)
            << testsupport::HistoryText(TurnPredictorLog());
        EXPECT_NE(testsupport::HistoryText(TurnPredictorPeriodicLog()).find("DSGTP001"), std::string::npos);

        // Key off: the apps data are unloaded and the points saved.
        ASSERT_NO_FATAL_FAILURE(KeyOff(program));
        TPContextData saved;
        ASSERT_NO_FATAL_FAILURE(LoadSaved(CONTEXT_DATA_GDTP, saved));
        std::size_t onTrackZero = 0;
        for (const TurnPointList* list : {&saved.set.withLine, &saved.set.againstLine})
            for (const TurnPoint& point : *list)
                onTrackZero += point.track == 0 && !point.IsEmpty() ? 1 : 0;
        EXPECT_EQ(onTrackZero, 1u);

        // Key on: the points are loaded and kept.
        TurnPredictorLog().Clear();
        ASSERT_NO_FATAL_FAILURE(KeyOn(program));
        EXPECT_TRUE(DriveUntilLogged(
            program, {"AcDataRulesQ", "GdBusinessLogicQ", "GdTurnPredictQ"},
            [] {
                if (BoardSimIsSuspended() || SysMgrGetState() < SYSMGR_STATE_APPS_RUNNING)
                    return false;
                const std::string text = testsupport::HistoryText(TurnPredictorLog());
                const std::size_t loaded = text.find("LoadContext: turn points loaded");
                return loaded != std::string::npos &&
                       text.find("Got MT_GUIDANCE_AB_LINE_TAG_ID", loaded) != std::string::npos;
            },
            120000))
            << program.Output();
        // They stay until the business logic, given the current setup, brings
        // its line back: the turn predictor keeps its copy of the line only in
        // memory, so the line it is told of at key-on is new to it and the
        // points go with it, and nothing resets them before.
        const std::string after = testsupport::HistoryText(TurnPredictorLog());
        const std::size_t loaded = after.find("LoadContext: turn points loaded");
        const std::size_t lineBack = after.find("Got MT_GUIDANCE_AB_LINE_TAG_ID", loaded);
        ASSERT_NE(loaded, std::string::npos) << after;
        EXPECT_NE(lineBack, std::string::npos) << after;
        EXPECT_EQ(after.substr(loaded, lineBack - loaded).find("ResetTurnPoints"), std::string::npos) << after;
    };
    scenario();

    EXPECT_TRUE(program.QuitAndDriveToTheEnd()) << program.Output();
}

// A circle defined by driving while a receiver's capture comes in on COM2,
// and an adaptive curve recorded the same way: losing the feed ends the
// driven definition (status 3) and pauses the recording, which the replayed
// feed resumes. The circle, given a centre and saved as "Pivot", is the one
// in use in the saved settings at key-off and is selected again at key-on.
TEST(GuidanceProgram, ADrivenCircleAndARecordedCurveFollowTheFeedAndTheCircleOutlivesTheIgnition)
{
    const std::string dir = std::string(NRV_NMEA_CAPTURES_DIR) + "/";
    const std::vector<std::string> epochs = CaptureEpochs(testsupport::ReadFileBytes(dir + "garmin15x.log"));
    const std::vector<ReportedFix> reported = ReportedFixes(testsupport::ReadFileBytes(dir + "garmin15x.log.chk"));
    ASSERT_GE(epochs.size(), 5u);
    ASSERT_FALSE(reported.empty());

    testsupport::TempDir root("guidancelines");
    testsupport::PtyPair receiver;
    ASSERT_TRUE(receiver.Ok());
    ASSERT_NO_FATAL_FAILURE(PrepareReceiverRoot(root, receiver));
    BoardPower power;
    InProcessProgram program(root.Path(), power);
    ASSERT_TRUE(program.Ready());
    ASSERT_NO_FATAL_FAILURE(BootUntilGuidanceRuns(program));
    ASSERT_NO_FATAL_FAILURE(AwaitEquipmentOffsets(program));
    const std::uint32_t logic = MsgQFindByName("GdBusinessLogicQ");
    ASSERT_NE(logic, 0u);

    auto shown = [] { return testsupport::HistoryText(UITraceLog()); };
    auto trackingMode = [&](double mode) {
        ASSERT_TRUE(
            GuidanceMessageSender::SendEventFloat64Message(logic, MT_GDR_UI_UPDATE, UI_TRACKING_MODE, 0, mode, -1, 0));
    };
    // The trace is read only once the guidance tasks and the user interface
    // have been quiet for a second, which also ends any feed.
    const std::initializer_list<const char*> guidance = {"AcDataRulesQ", "GdBusinessLogicQ", "GdTrackErrorQ",
                                                         "UIKX3Task"};
    auto logged = [&](const std::function<bool(const std::string&)>& seen, std::uint32_t limitMs) {
        return DriveUntilLogged(program, guidance, [&] { return seen(shown()); }, limitMs);
    };
    auto after = [](const std::string& text, const std::string& first, const std::string& then) {
        const auto at = text.find(first);
        return at != std::string::npos && text.find(then, at) != std::string::npos;
    };
    // The capture once, a fix every 200 ms of the program's clock.
    auto feed = [&](const std::function<void()>& midway) {
        for (std::size_t i = 0; i < epochs.size(); ++i) {
            receiver.Send(epochs[i]);
            program.DriveUntil([] { return false; }, 200);
            if (i == epochs.size() / 2 && midway)
                midway();
        }
    };
    // The port opens some time after the boot: the capture goes again, with
    // the request posted midway, until the page shows the answer wanted.
    auto feedUntilAnswered = [&](std::uint32_t page, std::uint32_t event, const std::string& answer) {
        for (int round = 0; round < 20; ++round) {
            feed([&] { EXPECT_TRUE(GuidanceMessageSender::SendEventValueMessage(logic, page, event, 0, -1, 0)); });
            if (logged([&](const std::string& text) { return text.find(answer) != std::string::npos; }, 5000))
                return true;
        }
        return false;
    };

    // Circle tracking, a new circle "Pivot", defined by driving: the feed's
    // end stops the definition.
    trackingMode(5.0);
    ASSERT_TRUE(GuidanceMessageSender::SendEventNameIdMessage(logic, MT_GDR_UI_UPDATE_CIRCLE_COMP, UI_ADD_TRACK, 0,
                                                              BDC_ERID(), "Pivot", -1, 0));
    const std::string drivingStarted = "MT_GDR_UI_UPDATE_CIRCLE_COMP UI_START_RECORDING 2";
    ASSERT_TRUE(feedUntilAnswered(MT_GDR_UI_UPDATE_CIRCLE_COMP, UI_START_RECORDING, drivingStarted)) << shown();
    ASSERT_TRUE(logged(
        [&](const std::string& text) {
            return after(text, drivingStarted, "MT_GDR_UI_UPDATE_CIRCLE_COMP UI_STOP_RECORDING 3");
        },
        30000))
        << shown();

    // Its centre typed 60 m east of the first fix, and saved.
    const GeographicLib::Geodesic& earth = GeographicLib::Geodesic::WGS84();
    double centreLatitude = 0.0, centreLongitude = 0.0;
    earth.Direct(reported[0].latitude, reported[0].longitude, 90.0, 60.0, centreLatitude, centreLongitude);
    ASSERT_TRUE(GuidanceMessageSender::SendEventTwoFloat64Message(logic, MT_GDR_UI_UPDATE_CIRCLE_COMP,
                                                                  UI_CENTER_LATLONG, 0, centreLatitude,
                                                                  centreLongitude, -1, 0));
    ASSERT_TRUE(
        GuidanceMessageSender::SendEventValueMessage(logic, MT_GDR_UI_UPDATE_CIRCLE_COMP, UI_SAVE_TRACK, 0, -1, 0));
    ASSERT_TRUE(logged(
        [](const std::string& text) {
            return text.find("MT_GDR_UI_UPDATE_CIRCLE_COMP UI_SAVE_TRACK 2") != std::string::npos;
        },
        20000))
        << shown();

    // Adaptive curves: a recording starts with the feed, pauses when it ends
    // and starts again when it comes back.
    trackingMode(3.0);
    const std::string recording = "MT_GDR_UI_UPDATE_ADAPTIVECURVE_COMP UI_START_RECORDING 0";
    const std::string paused = "MT_GDR_UI_UPDATE_ADAPTIVECURVE_COMP UI_PAUSE_RECORDING 0";
    ASSERT_TRUE(feedUntilAnswered(MT_GDR_UI_UPDATE_ADAPTIVECURVE_COMP, UI_START_RECORDING, recording)) << shown();
    ASSERT_TRUE(logged([&](const std::string& text) { return after(text, recording, paused); }, 30000)) << shown();
    const std::size_t starts = Occurrences(shown(), recording);
    feed(nullptr);
    EXPECT_TRUE(logged([&](const std::string& text) { return Occurrences(text, recording) > starts; }, 30000))
        << shown();
    // Recording follows the documentation from now on.
    ASSERT_TRUE(GuidanceMessageSender::SendEventValueMessage(logic, MT_GDR_UI_UPDATE_ADAPTIVECURVE_COMP,
                                                             UI_CURVED_TRACK_RECORDING_MODE,
                                                             CT_RECORDING_MODE_DOCUMENTATION, -1, 0));
    ASSERT_TRUE(logged(
        [](const std::string& text) {
            return text.find("MT_GDR_UI_UPDATE_ADAPTIVECURVE_COMP UI_CURVED_TRACK_RECORDING_MODE 2") !=
                   std::string::npos;
        },
        20000))
        << shown();

    // Back to the circle, which the mode selects as the field's only one;
    // then key off: the settings are saved.
    const std::string selected = "MT_GDR_UI_UPDATE_CIRCLE_COMP UI_CHANGE_TRACK 2";
    const std::size_t selections = Occurrences(shown(), selected);
    trackingMode(5.0);
    ASSERT_TRUE(logged([&](const std::string& text) { return Occurrences(text, selected) > selections; }, 20000))
        << shown();
    ASSERT_NO_FATAL_FAILURE(KeyOff(program));
    GuidanceContextData saved;
    ASSERT_NO_FATAL_FAILURE(LoadSaved(CONTEXT_DATA_GDR, saved));
    std::vector<std::uint8_t> record(GuidanceContextData::REPORTED_SIZE, 0);
    {
        IPCSerialize s(record.data(), record.size());
        ASSERT_EQ(saved.Serialize(s), SC_SUCCESS);
    }
    const BDC_ERID circle(record.data() + 92);
    EXPECT_FALSE(circle.IsUndefined());
    std::uint32_t recordingMode = 0;
    std::memcpy(&recordingMode, record.data() + 251, sizeof recordingMode);
    EXPECT_EQ(recordingMode, CT_RECORDING_MODE_DOCUMENTATION);
    // The catalog file of the field in use, or the global one without a field.
    std::string catalog;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root.Path() / "NAND Flash/apps/NRV")) {
        if (entry.path().extension() != ".SpatialCatalog")
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        catalog += std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    const auto item = catalog.find("<CircleTrack ");
    ASSERT_NE(item, std::string::npos) << catalog;
    const std::string element = catalog.substr(item, catalog.find('>', item) - item);
    EXPECT_NE(element.find(" name=\"Pivot\""), std::string::npos) << element;
    EXPECT_TRUE(element.find(ERIDToText(circle, false)) != std::string::npos ||
                element.find(ERIDToText(circle, true)) != std::string::npos)
        << element;

    // Key on: the business logic brings the circle back to track and error.
    UITraceLog().Clear();
    TrackAndErrorCircleTrackLog().Clear();
    ASSERT_NO_FATAL_FAILURE(KeyOn(program));
    EXPECT_TRUE(DriveUntilLogged(
        program, guidance,
        [&] {
            return !BoardSimIsSuspended() && shown().find(selected) != std::string::npos &&
                   testsupport::HistoryText(TrackAndErrorCircleTrackLog()).find("ValidateRadiusOffset") !=
                       std::string::npos;
        },
        120000))
        << shown() << testsupport::HistoryText(TrackAndErrorCircleTrackLog());

    EXPECT_TRUE(program.QuitAndDriveToTheEnd()) << program.Output();
}

namespace {

// The terminal's input queue as the display window makes it: a touch on the
// screen reaches the terminal through it as a press and a release.
class TouchScreen {
public:
    TouchScreen()
    {
        m_queue = MsgQCreate(16, sizeof(BspInputMessage));
        if (m_queue != MSGQ_NULL_ID)
            MsgQSetName(m_queue, kBspUserInputQueueName);
    }
    ~TouchScreen()
    {
        if (m_queue != MSGQ_NULL_ID)
            MsgQDelete(m_queue);
    }
    bool Ready() const { return m_queue != MSGQ_NULL_ID; }
    void Touch(std::uint16_t x, std::uint16_t y)
    {
        for (std::uint8_t state : {std::uint8_t(1), std::uint8_t(0xFF)}) {
            BspInputMessage m{};
            m.kind = 1;
            m.state = state;
            m.u.pointer.x = x;
            m.u.pointer.y = y;
            ASSERT_EQ(MsgQSend(m_queue, &m, sizeof m, 0), 0);
        }
    }

private:
    std::uint32_t m_queue = MSGQ_NULL_ID;
};

std::size_t PresenceConfirmations()
{
    return Occurrences(testsupport::HistoryText(NetworkAccessLog()), "MT_QJ_OPERATOR_TIMEOUT_ACCEPT");
}

}  // namespace

// A steering unit reports its software type as the vehicle gateway passes it
// on; a touch on the screen 10 s later makes the business logic confirm the
// operator's presence to the unit at the first tick after the 15 s count,
// and without a touch nothing is confirmed.
TEST(GuidanceProgram, ATouchOnTheScreenConfirmsTheOperatorToTheSteeringUnit)
{
    testsupport::TempDir root("guidancepresence");
    NoPower power;
    InProcessProgram program(root.Path(), power);
    ASSERT_TRUE(program.Ready());
    TouchScreen screen;
    ASSERT_TRUE(screen.Ready());
    ASSERT_NO_FATAL_FAILURE(BootUntilGuidanceRuns(program));
    const std::uint32_t logic = MsgQFindByName("GdBusinessLogicQ");
    ASSERT_NE(logic, 0u);

    const auto softwareType = [&] {
        ASSERT_NO_FATAL_FAILURE(Post("GdBusinessLogicQ", MT_QJ_SOFTWARE_TYPE, 24, 20, std::uint32_t(3)));
        // The clock stands until the task has taken the report, so that its
        // count starts now.
        ASSERT_TRUE(testsupport::WaitFor([&] { return MsgQGetCount(logic) == 0; }, std::chrono::seconds(10)));
    };

    // Without a touch.
    ASSERT_NO_FATAL_FAILURE(softwareType());
    program.DriveUntil([] { return false; }, 20000);
    EXPECT_EQ(PresenceConfirmations(), 0u) << testsupport::HistoryText(NetworkAccessLog());

    // The count starts again; a touch 10 s into it.
    ASSERT_NO_FATAL_FAILURE(softwareType());
    program.DriveUntil([] { return false; }, 10000);
    ASSERT_NO_FATAL_FAILURE(screen.Touch(400, 240));
    program.DriveUntil([] { return false; }, 5200);
    EXPECT_EQ(PresenceConfirmations(), 0u) << "not before the 15 s count is over";
    program.DriveUntil([] { return false; }, 1300);
    EXPECT_EQ(PresenceConfirmations(), 1u) << testsupport::HistoryText(NetworkAccessLog());

    EXPECT_TRUE(program.QuitAndDriveToTheEnd()) << program.Output();
}

namespace {

// A message of a length to a task's queue, its body given from byte 20.
void PostBody(const char* queue, std::uint32_t type, const std::vector<std::uint8_t>& body, std::uint32_t length)
{
    std::vector<std::uint8_t> m(length, 0);
    std::memcpy(m.data() + 20, body.data(), std::min<std::size_t>(body.size(), length - 20));
    const IPCMessageHeader header{type, length, 0, 0, 0};
    std::memcpy(m.data(), &header, sizeof header);
    const std::uint32_t handle = MsgQFindByName(queue);
    ASSERT_NE(handle, 0u) << queue;
    ASSERT_EQ(MsgQSend(handle, m.data(), length, MSGQ_WAIT_FOREVER), 0);
}

std::vector<std::uint8_t> Body(const std::vector<std::pair<std::size_t, std::uint64_t>>& words,
                               std::size_t size = 0)
{
    std::vector<std::uint8_t> body(size, 0);
    for (const auto& [at, value] : words) {
        if (body.size() < at - 20 + 4)
            body.resize(at - 20 + 4, 0);
        const std::uint32_t word = static_cast<std::uint32_t>(value);
        std::memcpy(body.data() + at - 20, &word, 4);
    }
    return body;
}

// The offsets of the "Learned New Function" lines of a history, in mm.
std::vector<double> LearnedOffsets(const std::string& history)
{
    std::vector<double> offsets;
    const std::string key = "Learned New Function: ";
    for (auto at = history.find(key); at != std::string::npos; at = history.find(key, at + 1)) {
        const auto offset = history.find("Offset=", at);
        if (offset != std::string::npos)
            offsets.push_back(std::strtod(history.c_str() + offset + 7, nullptr));
    }
    return offsets;
}

std::string XPath(const std::filesystem::path& file, const std::string& expression)
{
    const std::filesystem::path out = file.string() + ".xpath";
    const std::string command =
        "xmllint --xpath '" + expression + "' '" + file.string() + "' > '" + out.string() + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0)
        return "";
    std::string text = testsupport::ReadFileBytes(out);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

}  // namespace

// The pages open a new sequence and start learning while the receiver's
// capture comes in on COM2; the gateway reports what the tractor offers and
// three functions the operator works a few seconds apart: they are learned at
// the distances driven between them, as the independent decode of the
// capture places its fixes. The sequence the pages then save reaches the
// setup data, is in setup.fds after key-off with its distances in feet, and
// is loaded again at key-on.
TEST(GuidanceProgram, ASequenceLearnedWhileDrivingIsStoredInTheSetupFileAndLoadedAgain)
{
    std::vector<std::string> epochs;
    std::vector<ReportedFix> reported;
    ASSERT_NO_FATAL_FAILURE(LoadCapture(epochs, reported));
    testsupport::TempDir root("sequences");
    testsupport::PtyPair receiver;
    ASSERT_TRUE(receiver.Ok());
    ASSERT_NO_FATAL_FAILURE(PrepareReceiverRoot(root, receiver));
    BoardPower power;
    InProcessProgram program(root.Path(), power);
    ASSERT_TRUE(program.Ready());
    ASSERT_NO_FATAL_FAILURE(BootUntilGuidanceRuns(program));
    const std::initializer_list<const char*> guidance = {"AcGpsDecodeQ", "GdTrackErrorQ", "GdBusinessLogicQ"};
    auto history = [] { return testsupport::HistoryText(SequenceManagerLog()); };
    ASSERT_TRUE(DriveUntilLogged(
        program, guidance,
        [&] { return history().find("Recieved valid BDC Setup Root Data Object Pointer") != std::string::npos; },
        20000))
        << history();

    // Each fix once the one before is taken; then until the guidance tasks
    // are quiet, so that the business logic holds this fix's track data.
    PacedReceiver paced(receiver);
    auto drive = [&](std::size_t i) {
        bool sent = paced.Send(program, epochs[i], reported[i].latitude, reported[i].longitude);
        // The port opens some time after the boot, and after the quiet wait
        // the decode may take the epoch again before it publishes it.
        for (int retry = 0; !sent && retry < 50; ++retry)
            sent = paced.Send(program, epochs[i], reported[i].latitude, reported[i].longitude);
        ASSERT_TRUE(sent) << "fix " << i;
        ASSERT_TRUE(DriveUntilLogged(program, guidance, [] { return true; }, 10000));
    };
    const auto ui = MT_GDR_UI_UPDATE;
    auto report = [&](std::uint32_t bit, std::uint32_t value) {
        ASSERT_NO_FATAL_FAILURE(
            PostBody("GdBusinessLogicQ", MT_MA_FUNCTION_STATEANDEXITCODE,
                     Body({{20, bit}, {24, 0xF0}, {28, value}, {44, 192}}), 56));
        ASSERT_TRUE(DriveUntilLogged(program, guidance, [] { return true; }, 10000));
    };

    ASSERT_NO_FATAL_FAILURE(drive(0));
    ASSERT_NO_FATAL_FAILURE(PostBody("GdBusinessLogicQ", ui, Body({{20, UI_MA_CURRENT_SEQUENCE_TAGID}}), 44));
    ASSERT_NO_FATAL_FAILURE(
        PostBody("GdBusinessLogicQ", ui, Body({{20, UI_MA_LEARNING_MODE_STATUS}, {24, 2}}), 28));
    ASSERT_NO_FATAL_FAILURE(
        PostBody("GdBusinessLogicQ", MT_MA_VEHICLE_FACILITIES, Body({{20, 0x7E000000}, {24, 1}}), 36));
    const std::size_t at[] = {0, 3, 6};
    const std::uint32_t bits[] = {0x2000000, 0x4000000, 0x8000000};
    ASSERT_NO_FATAL_FAILURE(report(bits[0], 1));
    for (std::size_t i = 1; i < epochs.size(); ++i) {
        ASSERT_NO_FATAL_FAILURE(drive(i));
        for (std::size_t k = 1; k < 3; ++k) {
            if (at[k] == i) {
                ASSERT_NO_FATAL_FAILURE(report(bits[k], static_cast<std::uint32_t>(k)));
            }
        }
    }
    ASSERT_NO_FATAL_FAILURE(
        PostBody("GdBusinessLogicQ", ui, Body({{20, UI_MA_LEARNING_MODE_STATUS}, {24, 0}}), 28));
    ASSERT_TRUE(DriveUntilLogged(
        program, guidance, [&] { return history().find("New Learning Mode State: 0") != std::string::npos; }, 10000))
        << history();

    // The offsets are the distances between the fixes of the reports, as the
    // ellipsoid's geodesics give them.
    const std::string learned = history();
    const std::vector<double> offsets = LearnedOffsets(learned);
    ASSERT_EQ(offsets.size(), 3u) << learned;
    const GeographicLib::Geodesic& earth = GeographicLib::Geodesic::WGS84();
    double expected = 0.0;
    for (std::size_t k = 1; k < 3; ++k) {
        double metres = 0.0;
        earth.Inverse(reported[at[k - 1]].latitude, reported[at[k - 1]].longitude, reported[at[k]].latitude,
                      reported[at[k]].longitude, metres);
        expected += metres * 1000.0;
        EXPECT_NEAR(offsets[k], expected, 0.02 * expected + 50.0) << k << "\n" << learned;
    }
    EXPECT_EQ(offsets[0], 0.0);
    EXPECT_GT(offsets[2], 10000.0) << "the capture drives some 15 m in 6 s";

    // The pages save the sequence as the operator edited it.
    std::vector<std::uint8_t> sequence(664, 0);
    const double distances[] = {-5000.0, -2000.0, 0.0};
    for (std::size_t k = 0; k < SEQUENCE_MAX_FUNCTIONS; ++k) {
        SequenceFunction entry = SequenceFunction::Empty();
        if (k < 3) {
            entry.functionType = bits[k];
            entry.functionValue = static_cast<std::uint32_t>(k);
            entry.offset = distances[k];
        }
        std::memcpy(sequence.data() + 24 + 32 * k, &entry, sizeof entry);
    }
    std::vector<std::uint8_t> update(4 + sequence.size(), 0);
    const std::uint32_t event = UI_MA_UPDATE_SEQUENCE;
    std::memcpy(update.data(), &event, 4);
    std::memcpy(update.data() + 4, sequence.data(), sequence.size());
    ASSERT_NO_FATAL_FAILURE(PostBody("GdBusinessLogicQ", ui, update, 688));
    ASSERT_TRUE(DriveUntilLogged(
        program, guidance, [&] { return history().find("Adding new sequence to BDC") != std::string::npos; },
        10000))
        << history();

    // Key off: the setup data are written to the card.
    ASSERT_NO_FATAL_FAILURE(KeyOff(program));
    const std::filesystem::path file = root.Path() / "NAND Flash/apps/NRV/setup.fds";
    ASSERT_TRUE(std::filesystem::exists(file));
    const std::string functions = "//*[local-name()=\"Sequence\"]/*[local-name()=\"FunctionDefinition\"]";
    EXPECT_EQ(XPath(file, "count(//*[local-name()=\"Sequence\"])"), "1");
    EXPECT_EQ(XPath(file, "count(" + functions + ")"), "3");
    for (std::size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const std::string distance =
            functions + "[" + std::to_string(k + 1) + "]/*[local-name()=\"vrFunctionActivationDistance\"]";
        const std::string value = XPath(file, "string(" + distance + "/@value)");
        ASSERT_FALSE(value.empty()) << testsupport::ReadFileBytes(file);
        EXPECT_NEAR(std::stod(value), distances[k] / 304.8, 1e-5);
        EXPECT_EQ(XPath(file, "string(" + distance + "/@sourceUOM)"), "ft");
    }

    // Key on: the stored sequence is loaded again and offered to the pages.
    SequenceManagerLog().Clear();
    UITraceLog().Clear();
    ASSERT_NO_FATAL_FAILURE(KeyOn(program));
    EXPECT_TRUE(DriveUntilLogged(
        program, {"AcBdcSetupQ", "GdBusinessLogicQ", "GdUILogicQ"},
        [&] {
            return !BoardSimIsSuspended() &&
                   history().find("Recieved valid BDC Setup Root Data Object Pointer") != std::string::npos &&
                   testsupport::HistoryText(UITraceLog()).find("UI_MA_ADD_SEQUENCE") != std::string::npos;
        },
        120000))
        << history() << testsupport::HistoryText(UITraceLog());

    paced.Unsubscribe();
    EXPECT_TRUE(program.QuitAndDriveToTheEnd()) << program.Output();
}

// The gateway reports that the vehicle offers the headland-turn automation:
// the business logic shows it disabled to the pages and the gateway; with a
// receiver's differential fixes, no boundaries posted and nothing selected
// for it, the automation says in its history why it cannot get ready.
TEST(GuidanceProgram, TheVehiclesOfferShowsTheAutomationDisabledAndAFixWithoutRTKExplainsWhy)
{
    std::vector<std::string> epochs;
    std::vector<ReportedFix> reported;
    ASSERT_NO_FATAL_FAILURE(LoadCapture(epochs, reported));
    testsupport::TempDir root("guidanceautomation");
    testsupport::PtyPair receiver;
    ASSERT_TRUE(receiver.Ok());
    ASSERT_NO_FATAL_FAILURE(PrepareReceiverRoot(root, receiver));
    NoPower power;
    InProcessProgram program(root.Path(), power);
    ASSERT_TRUE(program.Ready());
    ASSERT_NO_FATAL_FAILURE(BootUntilGuidanceRuns(program));
    ASSERT_NO_FATAL_FAILURE(AwaitEquipmentOffsets(program));

    // The facility bits at 20, the facilities report flag at 24.
    std::uint8_t facilities[8] = {};
    const std::uint32_t bits = 0x7E000000;
    std::memcpy(facilities, &bits, sizeof bits);
    facilities[4] = 1;
    ASSERT_NO_FATAL_FAILURE(PostToQueue("GdBusinessLogicQ", MT_MA_VEHICLE_FACILITIES, 20, facilities,
                                        sizeof facilities, 36));
    ASSERT_TRUE(DriveUntilLogged(
        program, {"GdBusinessLogicQ", "GdNetAccessQ"},
        [] {
            return testsupport::HistoryText(NetworkAccessLog()).find("Got MT_MA_STATE_CHANGE, value 1") !=
                   std::string::npos;
        },
        20000))
        << testsupport::HistoryText(NetworkAccessLog());

    PacedReceiver paced(receiver);
    const auto explained = [] {
        return testsupport::HistoryText(BusinessLogicHistory("Business logic Debug Log iVRA"))
                   .find("   ParentTask->GetGPSInvalid() = 0") != std::string::npos;
    };
    ASSERT_TRUE(PlayRounds(paced, program, epochs, reported, explained))
        << testsupport::HistoryText(BusinessLogicHistory("Business logic Debug Log iVRA"));

    const std::string dump = DumpText();
    const auto pages = dump.find("UIKX3Task messages");
    ASSERT_NE(pages, std::string::npos);
    EXPECT_NE(dump.find("MT_GDR_UI_UPDATE_MISSIONAUTOMATION_COMP UI_MA_STATE_CHANGE 1", pages), std::string::npos);
    EXPECT_NE(dump.find("MT_GUIDANCE_STATUS 30 = 1", pages), std::string::npos);
    const auto automation = dump.find("Business logic Debug Log iVRA");
    ASSERT_NE(automation, std::string::npos);
    const auto why = dump.find("Cannot transition from Disabled to Ready-to-Enable:", automation);
    ASSERT_NE(why, std::string::npos) << dump.substr(automation, 4000);
    // The capture's GGA quality 2 is a differential fix, not RTK. The
    // sequences, having no associations, found them valid once the vehicle's
    // functions were known.
    for (const char* line : {"   GPSIsMACompatible = 0", "   HeadlandBoundaryIsValid = 0", "   FieldBoundaryIsValid = 0",
                             "   AssociatedSequenceIsValid = 1", "   Machine Name TagId: 0x", "   Implement Name TagId: 0x"})
        EXPECT_NE(dump.find(line, why), std::string::npos) << line;

    paced.Unsubscribe();
    EXPECT_TRUE(program.QuitAndDriveToTheEnd()) << program.Output();
}

// A machine and an implement selected, a square field with its headland,
// the tractor offering its functions and a stored sequence of one function
// at the headland entry: an RTK receiver on COM2 drives north along a line
// toward the headland, the operator enables and resumes the automation, and
// the sequence runs at the entry: the gateway gets the sequence and its
// function within one fix of the track data that show the entry passed, and
// the sequence's start sounds its tone.
TEST(GuidanceProgram, AHeadlandSequenceRunsWhereAnRTKDriveEntersTheHeadland)
{
    using namespace fieldtest;
    TestField field;
    BR_BoundaryCollection collection;
    BoundaryCollectionHandle holder{&collection};
    ABLineMaster master;
    ASSERT_NO_FATAL_FAILURE(MakeNorthLine(master));
    testsupport::TempDir root("headlandsequence");
    testsupport::PtyPair receiver;
    ASSERT_TRUE(receiver.Ok());
    ASSERT_NO_FATAL_FAILURE(PrepareReceiverRoot(root, receiver));
    NoPower power;
    InProcessProgram program(root.Path(), power);
    ASSERT_TRUE(program.Ready());
    ASSERT_NO_FATAL_FAILURE(BootUntilGuidanceRuns(program));
    ASSERT_NO_FATAL_FAILURE(AwaitEquipmentOffsets(program));
    const std::initializer_list<const char*> guidance = {"AcDataRulesQ", "AcGpsDecodeQ", "GdTrackErrorQ",
                                                          "GdBusinessLogicQ", "GdNetAccessQ"};
    auto sequences = [] { return testsupport::HistoryText(SequenceManagerLog()); };
    auto automation = [] { return testsupport::HistoryText(BusinessLogicHistory("Business logic Debug Log iVRA")); };
    auto gateway = [] { return testsupport::HistoryText(NetworkAccessLog()); };
    auto settle = [&] { ASSERT_TRUE(DriveUntilLogged(program, guidance, [] { return true; }, 10000)); };

    // What the setup pages would have made and selected.
    const SetupEquipment equipment = NewSetupEquipment("Tractor", "Planter");
    ASSERT_FALSE(equipment.implement.IsUndefined());
    UITraceLog().Clear();
    ASSERT_NO_FATAL_FAILURE(SelectInCurrentSetup(2, equipment.machineType, BDC_ERID(), equipment.machine));
    ASSERT_NO_FATAL_FAILURE(SelectInCurrentSetup(3, equipment.implementType, BDC_ERID(), equipment.implement));
    // The implement's associations are loaded again and shown to the pages.
    ASSERT_TRUE(DriveUntilLogged(
        program, guidance,
        [] { return Occurrences(testsupport::HistoryText(UITraceLog()), "UI_MA_SEQUENCE_ASSOCIATED") >= 4; }, 20000))
        << testsupport::HistoryText(UITraceLog());

    // The gateway: the tractor offers its functions and permits the active state.
    ASSERT_NO_FATAL_FAILURE(
        PostBody("GdBusinessLogicQ", MT_MA_VEHICLE_FACILITIES, Body({{20, 0x7E000000}, {24, 1}}), 36));
    ASSERT_NO_FATAL_FAILURE(PostBody("GdBusinessLogicQ", MT_MA_VEHICLE_EXIT_CODE, Body({{20, 0}, {24, 0}}), 28));
    // The pages: a new sequence of one function at the entry, saved and
    // associated with entering the headland.
    const auto ui = MT_GDR_UI_UPDATE;
    ASSERT_NO_FATAL_FAILURE(PostBody("GdBusinessLogicQ", ui, Body({{20, UI_MA_CURRENT_SEQUENCE_TAGID}}), 44));
    SequenceRecord sequence = SequenceRecord::Empty();
    sequence.functions[0].functionType = 0x2000000;
    sequence.functions[0].functionValue = 1;
    std::vector<std::uint8_t> update(4 + sizeof sequence, 0);
    const std::uint32_t save = UI_MA_UPDATE_SEQUENCE;
    std::memcpy(update.data(), &save, 4);
    std::memcpy(update.data() + 4, &sequence, sizeof sequence);
    ASSERT_NO_FATAL_FAILURE(PostBody("GdBusinessLogicQ", ui, update, 688));
    ASSERT_TRUE(DriveUntilLogged(
        program, guidance, [&] { return sequences().find("Adding new sequence to BDC") != std::string::npos; },
        10000))
        << sequences();
    BDC_ERID tag;
    {
        BDC_SetupRoot* setup = BDC_SetupRoot::GetStatic();
        BDC_SetupRootLock lock(setup);
        std::vector<BDC_NameIDPair> stored;
        setup->GetSequenceDefinitionList(stored);
        ASSERT_FALSE(stored.empty());
        tag = stored.back().GetID();
    }
    SequenceAssociation association{};
    std::memcpy(association.tagId.data(), tag.GetID(), 16);
    association.transition = 0;
    std::vector<std::uint8_t> associate(4 + sizeof association, 0);
    const std::uint32_t associated = UI_MA_SEQUENCE_ASSOCIATED;
    std::memcpy(associate.data(), &associated, 4);
    std::memcpy(associate.data() + 4, &association, sizeof association);
    ASSERT_NO_FATAL_FAILURE(PostBody("GdBusinessLogicQ", ui, associate, 56));
    ASSERT_TRUE(DriveUntilLogged(
        program, guidance,
        [&] { return sequences().find("New association, transition is 0") != std::string::npos; }, 10000))
        << sequences();
    const std::string checked = sequences();
    EXPECT_EQ(checked.find("is not valid", checked.find("New association, transition is 0")), std::string::npos)
        << checked;

    // Straight tracking on the line north through the origin, in the square field.
    const double straight = 2.0;
    std::vector<std::uint8_t> mode(20, 0);
    const std::uint32_t trackingMode = UI_TRACKING_MODE;
    std::memcpy(mode.data(), &trackingMode, 4);
    std::memcpy(mode.data() + 12, &straight, sizeof straight);
    ASSERT_NO_FATAL_FAILURE(PostBody("GdBusinessLogicQ", ui, mode, 40));
    ASSERT_NO_FATAL_FAILURE(settle());
    SquareField().AddTo(field, collection);
    BoundaryCollectionHandle* boundaries = &holder;
    PostToTrackAndError(MT_BOUNDARY_DATA_CHANGED, 24, &boundaries, sizeof boundaries, 32);
    const double spacing = 3000.0;
    ABLineMaster* line = &master;
    PostToTrackAndError(MT_TRACK_SPACING, 24, &spacing, sizeof spacing, 32);
    PostToTrackAndError(MT_AB_LINE_DATA, offsetof(GuidanceMasterMessage, DataObject), &line, sizeof line,
                        sizeof(GuidanceMasterMessage));
    ASSERT_NO_FATAL_FAILURE(settle());

    // RTK fixes north along the line, each once the one before was taken.
    const unsigned rtk = 4;
    std::optional<PacedReceiver> paced(std::in_place, receiver);
    unsigned tenth = 0;
    double north = 80.0;
    auto drive = [&] {
        const GPSPosition at = At({0.0, north});
        double latitude = 0.0, longitude = 0.0;
        at.GetLatitude(latitude);
        at.GetLongitude(longitude);
        bool sent = false;
        for (int retry = 0; !sent && retry < 50; ++retry)
            sent = paced->Send(program, NmeaFix(at, tenth, 0.0, 8.099, rtk), latitude, longitude);
        ASSERT_TRUE(sent) << north;
        ASSERT_NO_FATAL_FAILURE(settle());
        tenth += 2;
        north += 0.8333;
    };
    auto ready = [&] { return automation().find("Disabled to READYTOENABLE") != std::string::npos; };
    for (int fix = 0; fix < 20 && !ready(); ++fix)
        ASSERT_NO_FATAL_FAILURE(drive());
    ASSERT_TRUE(ready()) << automation();
    // The operator enables the automation and resumes.
    ASSERT_NO_FATAL_FAILURE(PostBody("GdBusinessLogicQ", MT_GDR_UI_UPDATE_MISSIONAUTOMATION_COMP,
                                     Body({{20, UI_MA_ENABLE_BTN_PRESSED}}), 48));
    ASSERT_NO_FATAL_FAILURE(PostBody("GdBusinessLogicQ", MT_MA_RESUME_BTN_PRESSED, Body({{20, 1}}), 24));
    ASSERT_TRUE(DriveUntilLogged(
        program, guidance, [&] { return automation().find("Enabled to ACTIVE") != std::string::npos; }, 10000))
        << automation();

    // On toward the headland: the fix whose track data first show the entry
    // passed, and the fix at which the gateway got the function.
    auto entryPassed = [] {
        const std::string text = testsupport::HistoryText(HeadlandTransitionLog());
        return text.find("Past Transition: 0x0004") != std::string::npos;
    };
    auto commanded = [&] { return gateway().find("Got MT_MA_RUN_FUNCTION") != std::string::npos; };
    int fix = 0, passedAt = -1, commandedAt = -1;
    for (; fix < 80 && commandedAt < 0; ++fix) {
        ASSERT_NO_FATAL_FAILURE(drive());
        if (passedAt < 0 && entryPassed())
            passedAt = fix;
        if (commanded())
            commandedAt = fix;
    }
    ASSERT_GE(passedAt, 0) << testsupport::HistoryText(HeadlandTransitionLog());
    ASSERT_GE(commandedAt, 0) << sequences() << gateway();
    EXPECT_LE(commandedAt - passedAt, 1) << sequences();
    EXPECT_GE(commandedAt, passedAt) << sequences();
    const std::string sent = gateway();
    EXPECT_NE(sent.find("Got MT_MA_EXECUTE_SEQUENCE, value 1"), std::string::npos) << sent;
    EXPECT_NE(sent.find("Got MT_MA_RUN_FUNCTION, counter 1 function 0x2000000 value code 1"), std::string::npos)
        << sent;
    EXPECT_LT(sent.find("Got MT_MA_EXECUTE_SEQUENCE, value 1"), sent.find("Got MT_MA_RUN_FUNCTION")) << sent;
    // The tracking tones play the sequence's start.
    EXPECT_TRUE(DriveUntilLogged(program, {"GdTrackTonesQ"}, [] { return SoundRequests(140) > 0; }, 10000))
        << testsupport::HistoryText(*SoundManagerLog());

    // The decode task serves its consumers until they leave: this one leaves
    // while the program still runs.
    paced.reset();
    ASSERT_TRUE(DriveUntilLogged(program, {"AcGpsDecodeQ"}, [] { return true; }, 10000));
    EXPECT_TRUE(program.QuitAndDriveToTheEnd()) << program.Output();
}

namespace {

// The fix as NmeaFix gives it, with the GSA sentence's fix mode 2 (2D).
std::string NmeaFix2D(const GPSPosition& at, unsigned tenth)
{
    std::string fix = NmeaFix(at, tenth);
    const std::size_t gsa = fix.find("$GPGSA");
    const std::size_t end = fix.find("\r\n", gsa) + 2;
    return fix.substr(0, gsa) + NmeaSentence("GPGSA,A,2,04,05,,09,12,,,24,,,,,2.5,1.3,2.1") + fix.substr(end);
}

bool ShownOnTheGenericWarningMask()
{
    return testsupport::HistoryText(DisplayServicesHistory()).find("UIPage::ShowPage() - DataMaskId: 3938") !=
           std::string::npos;
}

}  // namespace

// A receiver that falls back to a 2D fix while a line is being recorded:
// through the real decode task the user interface's GPS model sees the fix
// mode change, and the 2D warning comes on the warning mask after 8 s of it,
// not before.
TEST(GuidanceProgram, ATwoDimensionalFixWhileRecordingShowsItsWarningAfterEightSeconds)
{
    testsupport::TempDir root("gps2d");
    testsupport::PtyPair receiver;
    ASSERT_TRUE(receiver.Ok());
    ASSERT_NO_FATAL_FAILURE(PrepareReceiverRoot(root, receiver));
    // The operator accepted the agreement before: it does not stand in front
    // of every warning.
    testsupport::WriteFileBytes(root.Path() / "NAND Flash/sys/V_2.13.1023/KX3Applications/GlobalSettings.sdm",
                                "[QXAApps]\nLicenseAccepted=1\n");
    NoPower power;
    InProcessProgram program(root.Path(), power);
    ASSERT_TRUE(program.Ready());
    ASSERT_NO_FATAL_FAILURE(BootUntilGuidanceRuns(program));
    ASSERT_NO_FATAL_FAILURE(AwaitEquipmentOffsets(program));

    // Straight tracking and a new line: the user interface records it.
    const std::uint32_t logic = MsgQFindByName("GdBusinessLogicQ");
    ASSERT_NE(logic, 0u);
    ASSERT_TRUE(
        GuidanceMessageSender::SendEventFloat64Message(logic, MT_GDR_UI_UPDATE, UI_TRACKING_MODE, 0, 2.0, -1, 0));
    ASSERT_TRUE(GuidanceMessageSender::SendEventNameIdMessage(logic, MT_GDR_UI_UPDATE_STRAIGHT_COMP, UI_ADD_TRACK, 0,
                                                              BDC_ERID(), "Headland", -1, 0));
    // Until the business logic has answered and the user interface taken
    // the answer (the trace history turns over too fast to be waited on).
    ASSERT_TRUE(DriveUntilLogged(program, {"GdBusinessLogicQ", "UIKX3Task"}, [] { return true; }, 60000));

    GPSPosition at(GPSPosition::UNITS_MILLIMETRES);
    at.SetLatitude(45.0);
    at.SetLongitude(-93.0);
    unsigned tenth = 0;
    const auto drive = [&](bool twoD, std::uint32_t ms) {
        for (std::uint32_t t = 0; t < ms; t += 200) {
            GPSPosition next(GPSPosition::UNITS_MILLIMETRES);
            at.OffsetAlongHeading(next, 833.3, 0.0f);
            at = next;
            receiver.Send(twoD ? NmeaFix2D(at, tenth) : NmeaFix(at, tenth));
            tenth += 2;
            program.DriveUntil([] { return false; }, 200);
        }
    };
    drive(false, 4000);
    ASSERT_FALSE(ShownOnTheGenericWarningMask());
    drive(true, 7000);
    EXPECT_FALSE(ShownOnTheGenericWarningMask()) << "shown before 8 s of 2D";
    drive(true, 4000);
    EXPECT_TRUE(ShownOnTheGenericWarningMask()) << testsupport::HistoryText(DisplayServicesHistory());

    EXPECT_TRUE(program.QuitAndDriveToTheEnd()) << program.Output();
}
