#include "NmeaReceiver.hpp"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include <gtest/gtest.h>

#include "FileSystem/FSPaths.hpp"
#include "FileSystem/SettingsFile.hpp"
#include "GPSDataObject/GPSDataObjectReader.hpp"
#include "GPSDataObject/GPSIds.hpp"
#include "GPSDataObject/SystemGPSDataObjectReader.hpp"
#include "IPC/IPCIds.hpp"
#include "IPC/IPCMessage.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/SharedMemory.hpp"
#include "TestSupport/WaitFor.hpp"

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

bool IsAt(const GPSDataObjectReader& reader, double latitude, double longitude)
{
    GPSPosition at;
    double lat = 0.0, lon = 0.0;
    return reader.GetRecord() != nullptr && reader.GetPosition(at, false) && at.GetLatitude(lat) &&
           at.GetLongitude(lon) && std::fabs(lat - latitude) < 2e-7 && std::fabs(lon - longitude) < 2e-7;
}

bool MachineIsAt(const std::uint8_t* update, double latitude, double longitude)
{
    const SystemGPSDataObjectReader system(update);
    const GPSDataObject* machine = system.IsValidCopy() ? system.GetMachineGPSDataObject() : nullptr;
    return machine != nullptr && IsAt(GPSDataObjectReader(machine), latitude, longitude);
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

std::string NmeaFix(const GPSPosition& at, unsigned tenth, double course, double knots, unsigned quality)
{
    double latitude = 0.0, longitude = 0.0;
    at.GetLatitude(latitude);
    at.GetLongitude(longitude);
    const std::string where = Angle(latitude, 2, 'N', 'S') + "," + Angle(longitude, 3, 'E', 'W');
    char time[16];
    std::snprintf(time, sizeof time, "1200%02u.%02u", (tenth / 10) % 60, (tenth % 10) * 10);
    char speed[16];
    std::snprintf(speed, sizeof speed, "%.3f", knots);
    return NmeaSentence(std::string("GPGGA,") + time + "," + where + "," + std::to_string(quality) +
                        ",09,0.9,300.0,M,-30.0,M,,") +
           NmeaSentence("GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1") +
           NmeaSentence(std::string("GPRMC,") + time + ",A," + where + "," + speed + "," + OneDecimal(course) +
                        ",171226,,");
}

std::vector<RingFix> AroundTheRing(const std::vector<fieldtest::Metres>& corners, double step)
{
    std::vector<RingFix> fixes;
    fieldtest::Metres last = corners.front();
    for (std::size_t side = 0; side < corners.size(); ++side) {
        const fieldtest::Metres a = corners[side];
        const fieldtest::Metres b = corners[(side + 1) % corners.size()];
        const double length = std::hypot(b.east - a.east, b.north - a.north);
        for (double d = step; d < length; d += step) {
            const double t = d / length;
            const fieldtest::Metres here{a.east + t * (b.east - a.east), a.north + t * (b.north - a.north)};
            double course = std::atan2(here.east - last.east, here.north - last.north) * 180.0 / M_PI;
            if (course < 0.0)
                course += 360.0;
            fixes.push_back({here, course});
            last = here;
        }
    }
    return fixes;
}

namespace {

void LendTheFirstPort(const testsupport::PtyPair& line)
{
    ScopedSettingsFile ports(
        SDOpenSharedData(FS_MEDIUM_SYS_FLASH, FS_PATH_PERSISTENT, "StartUp", "ComponentSettings.sdm", 1, 0));
    ASSERT_TRUE(ports);
    ASSERT_NE(SDSetValue(ports.Get(), "RS232Ports", "COM2", SD_TYPE_STRING, line.Path().c_str(),
                         std::uint32_t(line.Path().size() + 1)),
              0u);
}

void LendTheFirstPortToTheReceiver()
{
    ScopedSettingsFile uses(
        SDCreateSharedData(FS_MEDIUM_SYS_FLASH, FS_PATH_PERSISTENT, "KX3Applications", "Documentation.sdm", 0));
    ASSERT_TRUE(uses);
    const std::uint32_t gpsDecode = 1;
    ASSERT_NE(SDSetValue(uses.Get(), "PortControl", "PortOne", SD_TYPE_UNSIGNED, &gpsDecode, sizeof gpsDecode), 0u);
}

}  // namespace

void PrepareFirstPortRoot(const testsupport::TempDir& root, const testsupport::PtyPair& line)
{
    ASSERT_NO_FATAL_FAILURE(InstallShippedContent(root));
    ASSERT_NO_FATAL_FAILURE(LendTheFirstPort(line));
}

void PrepareReceiverRoot(const testsupport::TempDir& root, const testsupport::PtyPair& receiver)
{
    ASSERT_NO_FATAL_FAILURE(PrepareFirstPortRoot(root, receiver));
    ASSERT_NO_FATAL_FAILURE(LendTheFirstPortToTheReceiver());
}

void PrepareReceiverRoot(const std::filesystem::path& root, const testsupport::PtyPair& receiver)
{
    ASSERT_NO_FATAL_FAILURE(InstallShippedContent(root));
    ASSERT_NO_FATAL_FAILURE(LendTheFirstPort(receiver));
    ASSERT_NO_FATAL_FAILURE(LendTheFirstPortToTheReceiver());
}

PacedReceiver::PacedReceiver(testsupport::PtyPair& line, std::uint32_t recordType, const char* takerQueue,
                             bool takerWaitsOnTheClock)
    : m_line(line), m_type(recordType), m_taker(takerQueue), m_takerWaitsOnTheClock(takerWaitsOnTheClock)
{
    const std::uint32_t decode = MsgQFindByName("AcGpsDecodeQ");
    m_queue = MsgQCreate(256, IPC_UPDATE_MESSAGE_BUFFER_SIZE);
    if (decode == 0 || m_queue == 0) {
        ADD_FAILURE() << "no GPS decode task to subscribe at";
        return;
    }
    auto r = IPCMakeMessage<IPCCommonDataRegistrationMessage>(MT_REGISTER_FOR_COMMON_DATA_UPDATES);
    r.ConsumerQueueId = m_queue;
    r.SubscribedType = m_type;
    r.DomainId = static_cast<std::int32_t>(SELF_DOMAIN_ID);
    m_subscribed = MsgQSend(decode, &r, sizeof r, MSGQ_WAIT_FOREVER) == 0;
    EXPECT_TRUE(m_subscribed);
}

PacedReceiver::~PacedReceiver()
{
    Unsubscribe();
    if (m_queue != 0)
        MsgQDelete(m_queue);
}

void PacedReceiver::Unsubscribe()
{
    const std::uint32_t decode = MsgQFindByName("AcGpsDecodeQ");
    if (decode != 0 && m_queue != 0 && m_subscribed) {
        auto r = IPCMakeMessage<IPCCommonDataRegistrationMessage>(MT_UNREGISTER_FOR_COMMON_DATA_UPDATES);
        r.ConsumerQueueId = m_queue;
        r.SubscribedType = m_type;
        r.DomainId = static_cast<std::int32_t>(SELF_DOMAIN_ID);
        // A post to the queue deleted before the decode task took this
        // fails on its side, as for any consumer gone.
        MsgQSend(decode, &r, sizeof r, 1000);
    }
    m_subscribed = false;
}

bool PacedReceiver::Published(double latitude, double longitude)
{
    bool seen = false;
    std::uint8_t m[IPC_UPDATE_MESSAGE_BUFFER_SIZE];
    for (int n; (n = MsgQReceive(m_queue, m, sizeof m, 0)) > 0;) {
        std::uint32_t type = 0;
        std::memcpy(&type, m, sizeof type);
        if (type != m_type)
            continue;
        // Read at once, while the record still holds this fix.
        if (m_type == MT_SYSTEM_GPS_DATA) {
            seen = MachineIsAt(m, latitude, longitude) || seen;
        } else {
            const GPSDataObjectReader reader(m);
            seen = (reader.GetRecord() != nullptr && reader.IsValidCopy() && IsAt(reader, latitude, longitude)) || seen;
        }
    }
    return seen;
}

bool PacedReceiver::Send(InProcessProgram& program, const std::string& text, double latitude, double longitude,
                         std::uint32_t periodMs, std::uint32_t limitMs)
{
    m_line.Send(text);
    // The kernel hands the bytes to the line's reader some time after they
    // were written, the later the busier the machine: a clock stepped before
    // would show the program a receiver silent for longer than it was.
    testsupport::WaitFor([this] { return m_line.Unread() > 0; }, std::chrono::seconds(2));
    std::uint32_t elapsed = 0;
    // The port's task reads the line on its timer and hands what came to the
    // decode task, which publishes the machine picture once it has handled
    // the fix from its own queue: each step waits for those queues, or on a
    // busy machine the limit runs out before the fix is even read.
    const std::uint32_t port = MsgQFindByName("AcRS232ControlQ");
    const std::uint32_t decode = m_type == MT_SYSTEM_GPS_DATA ? MsgQFindByName("AcGpsDecodeQ") : 0;
    const auto handed = [port, decode] {
        return (port == 0 || MsgQGetCount(port) == 0) && (decode == 0 || MsgQGetCount(decode) == 0);
    };
    const bool published = program.DriveUntil(
        [&] {
            testsupport::WaitFor(handed, std::chrono::seconds(2));
            if (Published(latitude, longitude))
                return true;
            elapsed += 20;
            return false;
        },
        limitMs);
    // The clock stands meanwhile where it can: no later fix and no time-out
    // of the receiver is published before the task has taken this one. A
    // taker that itself waits on the clock has it stepped instead: for the
    // few steps it takes, the receiver publishes no other record.
    const std::uint32_t taker = MsgQFindByName(m_taker);
    const auto empty = [taker] { return taker == 0 || MsgQGetCount(taker) == 0; };
    bool taken = false;
    if (published && !m_takerWaitsOnTheClock)
        taken = testsupport::WaitFor(empty);
    else if (published)
        taken = program.DriveUntil(
            [&] {
                // A moment of real time first: a task the machine has not
                // run yet has not waited on the clock either.
                if (testsupport::WaitFor(empty, std::chrono::milliseconds(50)))
                    return true;
                elapsed += 20;
                return false;
            },
            limitMs);
    if (elapsed < periodMs)
        program.DriveUntil([] { return false; }, periodMs - elapsed);
    return taken;
}

bool PacedReceiver::Send(const std::string& text, double latitude, double longitude, std::chrono::milliseconds limit)
{
    m_line.Send(text);
    const std::uint32_t taker = MsgQFindByName(m_taker);
    return testsupport::WaitFor([&] { return Published(latitude, longitude); }, limit) &&
           testsupport::WaitFor([taker] { return taker == 0 || MsgQGetCount(taker) == 0; }, limit);
}
