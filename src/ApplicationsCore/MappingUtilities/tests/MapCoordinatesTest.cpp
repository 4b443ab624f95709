#include <gtest/gtest.h>

#include "MappingUtilities/MapCoordinates.hpp"

#include "ContextData/ComponentContextData.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "FileSystem/FSPaths.hpp"
#include "GPSDataObject/GPSPosition.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "TestSupport/HistoryEnvironment.hpp"
#include "TestSupport/HistoryText.hpp"
#include "TestSupport/PlatformEnvironment.hpp"
#include "TestSupport/TempDir.hpp"

#include <GeographicLib/Geodesic.hpp>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;

const auto* const g_env = ::testing::AddGlobalTestEnvironment(new testsupport::PlatformEnvironment);
const auto* const g_histories = ::testing::AddGlobalTestEnvironment(new testsupport::HistoryEnvironment);

constexpr double kLongitude = -93.6250;
constexpr double kLatitude = 41.5868;

// Each test works in fields of its own: the reference point is shared by
// the whole program.
BDC_ERID Field(std::uint32_t n) { return BDC_ERID::FromWords(0x4D415053, n, 0x11, 0x22); }

std::string LE32(std::uint32_t v)
{
    std::string s(4, '\0');
    std::memcpy(s.data(), &v, 4);
    return s;
}

std::string Bytes(double v)
{
    std::string s(8, '\0');
    std::memcpy(s.data(), &v, 8);
    return s;
}

GPSPosition At(double longitude, double latitude, float heading = 0.0f)
{
    GPSPosition position(GPSPosition::UNITS_CENTIMETRES);
    position.SetLongitude(longitude);
    position.SetLatitude(latitude);
    position.SetHeading(heading);
    return position;
}

class MapCoordinatesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FSSetDataRoot(root.Str());
        ContextDataInitialize();
        MapCoordinates::Initialize();
        for (const char* name : {"UIKX3Task", "AcBoundRecordQ", "GdMapSupportQ"}) {
            const std::uint32_t id = MsgQCreate(4, 128);
            MsgQSetName(id, name);
            queues.push_back(id);
        }
        MapCoordinates::History().Clear();
        converter = std::make_unique<MapCoordinates>();
    }
    void TearDown() override
    {
        converter.reset();
        for (std::uint32_t id : queues)
            MsgQDelete(id);
        ContextDataShutdown();
    }
    std::string File() const
    {
        std::ifstream in(root.Path() / "NAND Flash/apps/NRV/ContextData/CD_MAPS.BIN", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The next message on a queue, empty when none is waiting.
    std::string Take(std::size_t index)
    {
        char bytes[128];
        const int n = MsgQReceive(queues[index], bytes, sizeof bytes, 0);
        return n > 0 ? std::string(bytes, static_cast<std::size_t>(n)) : std::string();
    }
    std::uint32_t Word(const std::string& message, std::size_t offset)
    {
        std::uint32_t v = 0;
        std::memcpy(&v, message.data() + offset, 4);
        return v;
    }

    testsupport::TempDir root{"mapcoords"};
    std::vector<std::uint32_t> queues;
    // Made once the context store is up.
    std::unique_ptr<MapCoordinates> converter;
};

TEST_F(MapCoordinatesTest, TheFirstFixingConversionStoresTheOriginAndTellsThreeTasks)
{
    MapCoordinates::Point point;
    converter->ConvertLonLat(Field(1), kLongitude, kLatitude, point, true);
    EXPECT_EQ(point.x, 0.0f);
    EXPECT_EQ(point.y, 0.0f);

    const std::string id(reinterpret_cast<const char*>(Field(1).GetID()), 16);
    const std::string record = LE32(20) + LE32(1) + id + LE32(21) + LE32(1) + std::string(1, '\x01') +
                               Bytes(kLongitude) + Bytes(kLatitude);
    EXPECT_NE(File().find(record), std::string::npos);

    // A temporary origin first (no record yet), then the fixed one.
    std::string reference = Take(0);
    ASSERT_EQ(reference.size(), 40u);
    EXPECT_EQ(Word(reference, 0), MT_MAP_REFERENCE);
    EXPECT_EQ(Word(reference, 4), 40u);
    double latitude = 0.0, longitude = 0.0;
    std::memcpy(&latitude, reference.data() + 24, 8);
    std::memcpy(&longitude, reference.data() + 32, 8);
    EXPECT_EQ(latitude, kLatitude);
    EXPECT_EQ(longitude, kLongitude);
    const std::string boundary = Take(1);
    ASSERT_EQ(boundary.size(), 80u);
    EXPECT_EQ(Word(boundary, 0), MT_BR_UI_COMMAND);
    EXPECT_EQ(Word(boundary, 20), 12u);
    const std::string reload = Take(2);
    ASSERT_EQ(reload.size(), 24u);
    EXPECT_EQ(Word(reload, 0), MT_RELOAD_GUIDANCE_LINES);
    EXPECT_EQ(reload[20], 1);

    // Fixed once and for all: a later fix in the same field moves nothing
    // and tells nobody.
    while (!Take(0).empty()) {
    }
    converter->ConvertLonLat(Field(1), kLongitude + 0.001, kLatitude, point, true);
    EXPECT_GT(point.x, 80.0f);
    EXPECT_TRUE(Take(0).empty());
    EXPECT_TRUE(Take(1).empty());
    EXPECT_NE(testsupport::HistoryText(MapCoordinates::History()).find("Successfully saved context for field = 4D415053-00000001-00000011-00000022"),
              std::string::npos);
}

TEST_F(MapCoordinatesTest, ATemporaryOriginHoldsUntilAFixAndAStoredOneComesBack)
{
    MapCoordinates::Point point;
    converter->ConvertLonLat(Field(2), kLongitude, kLatitude, point, false);
    converter->ConvertLonLat(Field(2), kLongitude + 0.001, kLatitude, point, false);
    EXPECT_GT(point.x, 80.0f) << "the first conversion's position stays the origin";
    EXPECT_TRUE(File().empty() || File().find(std::string(reinterpret_cast<const char*>(Field(2).GetID()), 16)) ==
                                      std::string::npos);
    EXPECT_NE(testsupport::HistoryText(MapCoordinates::History()).find("TempReference Longitude/Latitude, -93.6250000, 41.5868000"),
              std::string::npos);

    // The fix moves the origin to the fixing position and stores it.
    converter->ConvertLonLat(Field(2), kLongitude + 0.001, kLatitude, point, true);
    EXPECT_EQ(point.x, 0.0f);

    // Another field and back (as after a restart): the stored origin, not
    // the position of the first conversion.
    converter->ConvertLonLat(Field(3), kLongitude, kLatitude, point, false);
    MapCoordinates::History().Clear();
    converter->ConvertLonLat(Field(2), kLongitude, kLatitude, point, false);
    EXPECT_LT(point.x, -80.0f);
    const std::string log = testsupport::HistoryText(MapCoordinates::History());
    EXPECT_NE(log.find("Reference Longitude/Latitude, -93.6240000, 41.5868000"), std::string::npos) << log;
    EXPECT_EQ(log.find("TempReference"), std::string::npos);

    // After an invalidation the next fix sets a new origin.
    MapCoordinates::InvalidateContext();
    converter->ConvertLonLat(Field(2), kLongitude, kLatitude, point, true);
    EXPECT_EQ(point.x, 0.0f);
}

TEST_F(MapCoordinatesTest, HeadingsBecomeDirectionVectors)
{
    struct Case {
        float heading;
        float x, y;
    } cases[] = {{0.0f, 0.0f, 1.0f}, {90.0f, 1.0f, 0.0f}, {270.0f, -1.0f, 0.0f}, {180.0f, 0.0f, -1.0f}, {360.0f, 0.0f, 1.0f}};
    for (const Case& c : cases) {
        MapCoordinates::Point point, direction;
        converter->ConvertPosition(Field(4), At(kLongitude, kLatitude, c.heading), point, direction, false);
        EXPECT_NEAR(direction.x, c.x, 1e-6) << c.heading;
        EXPECT_NEAR(direction.y, c.y, 1e-6) << c.heading;
    }
    // No position: the origin and north, and the reference is not touched.
    MapCoordinates::Point point{5, 5}, direction;
    converter->ConvertPosition(Field(5), GPSPosition(GPSPosition::UNITS_CENTIMETRES), point, direction, true);
    EXPECT_EQ(point.x, 0.0f);
    EXPECT_EQ(direction.y, 1.0f);
    converter->ConvertLonLat(Field(4), 0.0, kLatitude, point, true);
    EXPECT_EQ(point.y, 0.0f);
}

TEST_F(MapCoordinatesTest, APointPlacedOnTheEllipsoidConvertsToItsDistances)
{
    const GeographicLib::Geodesic& wgs84 = GeographicLib::Geodesic::WGS84();
    struct Case {
        double latitude, longitude;
    } cases[] = {{kLatitude, kLongitude}, {-33.86, 151.21}, {60.17, 24.94}, {0.5, 10.0}};
    std::uint32_t field = 10;
    for (const Case& c : cases) {
        double eastLat, eastLon, lat, lon;
        wgs84.Direct(c.latitude, c.longitude, 90.0, 100.0, eastLat, eastLon);
        wgs84.Direct(eastLat, eastLon, 0.0, 100.0, lat, lon);
        MapCoordinates::Point point;
        converter->ConvertLonLat(Field(field), c.longitude, c.latitude, point, true);
        converter->ConvertLonLat(Field(field++), lon, lat, point, false);
        EXPECT_NEAR(point.x, 100.0, 0.01) << c.latitude;
        EXPECT_NEAR(point.y, 100.0, 0.01) << c.latitude;
    }
}

TEST_F(MapCoordinatesTest, AFullBoundaryQueueDoesNotHoldTheConversion)
{
    const std::uint32_t full = queues[1];
    std::uint8_t filler[80] = {};
    while (MsgQSend(full, filler, sizeof filler, 0) == 0) {
    }
    MapCoordinates::Point point;
    converter->ConvertLonLat(Field(20), kLongitude, kLatitude, point, true);
    EXPECT_NE(testsupport::HistoryText(MapCoordinates::History()).find("not sent to AcBoundRecordQ"), std::string::npos);
    EXPECT_FALSE(Take(2).empty()) << "the guidance reload still went out";
}

TEST_F(MapCoordinatesTest, HardwareLimitsNeedBothKeys)
{
    const fs::path file =
        FSHostPath(FSGetPath(FS_MEDIUM_SYS_FLASH, FS_PATH_VERSIONED, "KX3Applications", "GlobalSettings.sdm"));
    fs::create_directories(file.parent_path());
    {
        std::ofstream out(file);
        out << "[KX3BHardware]\nMaxNumberOfPointsEB = 30000\nMaxCellSizeCL = 40\nMaxNumberOfCellsCL = 2000\n";
    }
    std::uint32_t first = 7, second = 7;
    EXPECT_FALSE(MapCoordinates::ReadHardwareLimits("MaxNumberOfIntervalsEB", &first, 4, "MaxNumberOfPointsEB", &second, 4));
    EXPECT_EQ(first, 7u);
    EXPECT_EQ(second, 7u);
    EXPECT_TRUE(MapCoordinates::ReadHardwareLimits("MaxCellSizeCL", &first, 4, "MaxNumberOfCellsCL", &second, 4));
    EXPECT_EQ(first, 40u);
    EXPECT_EQ(second, 2000u);
    EXPECT_FALSE(MapCoordinates::ReadHardwareLimits("MaxCellSizeCL", nullptr, 4, "MaxNumberOfCellsCL", &second, 4));
}

}  // namespace
