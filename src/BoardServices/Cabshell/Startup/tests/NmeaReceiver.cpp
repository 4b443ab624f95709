#include "NmeaReceiver.hpp"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include <gtest/gtest.h>

#include "FileSystem/FSPaths.hpp"
#include "FileSystem/SettingsFile.hpp"

#include "InProcessProgram.hpp"

namespace {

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

std::string OneDecimal(double value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

}  // namespace

std::string NmeaSentence(const std::string& body)
{
    unsigned char sum = 0;
    for (const char c : body)
        sum ^= static_cast<unsigned char>(c);
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X\r\n", sum);
    return "$" + body + tail;
}

std::string NmeaFix(const GPSPosition& at, unsigned tenth, double course, double knots)
{
    double latitude = 0.0, longitude = 0.0;
    at.GetLatitude(latitude);
    at.GetLongitude(longitude);
    const std::string where = Angle(latitude, 2, 'N', 'S') + "," + Angle(longitude, 3, 'E', 'W');
    char time[16];
    std::snprintf(time, sizeof time, "1200%02u.%02u", (tenth / 10) % 60, (tenth % 10) * 10);
    char speed[16];
    std::snprintf(speed, sizeof speed, "%.3f", knots);
    return NmeaSentence(std::string("GPGGA,") + time + "," + where + ",2,09,0.9,300.0,M,-30.0,M,,") +
           NmeaSentence("GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1") +
           NmeaSentence(std::string("GPRMC,") + time + ",A," + where + "," + speed + "," + OneDecimal(course) +
                        ",171226,,");
}

void PrepareReceiverRoot(const testsupport::TempDir& root, const testsupport::PtyPair& receiver)
{
    ASSERT_NO_FATAL_FAILURE(InstallShippedContent(root));
    ScopedSettingsFile ports(
        SDOpenSharedData(FS_MEDIUM_SYS_FLASH, FS_PATH_PERSISTENT, "StartUp", "ComponentSettings.sdm", 1, 0));
    ASSERT_TRUE(ports);
    ASSERT_NE(SDSetValue(ports.Get(), "RS232Ports", "COM2", SD_TYPE_STRING, receiver.Path().c_str(),
                         std::uint32_t(receiver.Path().size() + 1)),
              0u);
    ScopedSettingsFile uses(
        SDCreateSharedData(FS_MEDIUM_APPS_FLASH, FS_PATH_PERSISTENT, "KX3Applications", "Documentation.sdm", 0));
    ASSERT_TRUE(uses);
    const std::uint32_t gpsDecode = 1;
    ASSERT_NE(SDSetValue(uses.Get(), "PortControl", "PortOne", SD_TYPE_UNSIGNED, &gpsDecode, sizeof gpsDecode), 0u);
}
