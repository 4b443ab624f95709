#include "GPSDecode/GpsSerialHandler.hpp"

#include "GPSDataObject/GPSDataObjectWriter.hpp"
#include "GPSDecode/GPSDecodeLogs.hpp"
#include "GPSDecodeTestSupport.hpp"
#include "BuildPaths.hpp"
#include "OSWrapper/SharedDataRegion.hpp"
#include "OSWrapper/StatusCodes.hpp"

#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {


const std::string kGGA = "$GPGGA,123520,4807.038,N,01131.000,E,2,08,0.9,545.4,M,46.9,M,1.0,0000*61\r\n";
const std::string kGSA = "$GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1*39\r\n";
const std::string kRMC = "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n";

// The sentence with its checksum recomputed, for variants of the examples.
std::string Sentence(const std::string& body)
{
    std::uint8_t sum = 0;
    for (char c : body)
        sum ^= std::uint8_t(c);
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X\r\n", sum);
    return "$" + body + tail;
}

// The example cycle with one field of one sentence replaced, the checksum
// made right again. GGA without the fields it is not read for, so that an
// over-long field still fits a sentence.
std::vector<std::string> CycleWith(int sentence, std::uint32_t field, const std::string& value)
{
    std::vector<std::string> cycle = {Sentence("GPGGA,,4807.038,N,01131.000,E,2,08,0.9,545.4,M,,M,,"), kGSA, kRMC};
    std::string body = cycle[std::size_t(sentence)];
    body = body.substr(1, body.find('*') - 1);
    std::size_t start = body.find(',') + 1;
    for (std::uint32_t i = 0; i < field; ++i)
        start = body.find(',', start) + 1;
    const std::size_t end = body.find(',', start);
    body.replace(start, end == std::string::npos ? std::string::npos : end - start, value);
    cycle[std::size_t(sentence)] = Sentence(body);
    return cycle;
}

class SerialHandlerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_region.SetName("SerialTestRegion");
        m_partition = m_region.AddPartition(5, sizeof(GPSDataObject), nullptr);
        ASSERT_EQ(m_region.Create(), SC_SUCCESS);
        m_handler = std::make_unique<GpsSerialHandler>(14);
        m_handler->SetPartition(m_partition);
        m_handler->Initialize();
        m_handler->Reset();
        m_handler->SetPort(1);
        const auto reg = m_consumer.Registration(MT_GPS_DATA);
        ASSERT_EQ(m_handler->AddConsumer(IPCMessage(&reg, sizeof reg)), SC_SUCCESS);
    }
    void TearDown() override { m_handler.reset(); }

    void Feed(const std::string& text, std::vector<std::size_t> sizes = {256})
    {
        for (const auto& m : gpstest::DataMessages(1, text, sizes))
            m_handler->HandleRS232Message(IPCMessage(&m, sizeof m));
    }

    SharedDataRegion m_region;
    MemoryPartition* m_partition = nullptr;
    gpstest::Consumer m_consumer;
    std::unique_ptr<GpsSerialHandler> m_handler;
};

} // namespace

TEST_F(SerialHandlerTest, ThreeSentencesSplitAnywhereMakeOneFix)
{
    for (std::vector<std::size_t> sizes :
         std::vector<std::vector<std::size_t>>{{256}, {1}, {7, 13, 3}, {100, 1, 50}}) {
        SCOPED_TRACE(sizes.front());
        Feed(kGGA + kGSA + kRMC, sizes);
        const auto m = m_consumer.Next();
        ASSERT_EQ(m.size(), 64u);
        EXPECT_EQ(IPCMessage(m.data(), m.size()).Type(), MT_GPS_DATA);
        GPSDataObjectReader r(m.data());
        ASSERT_TRUE(r.IsComplete());
        GPSPosition p;
        ASSERT_TRUE(r.GetPosition(p, false));
        double v = 0.0;
        p.GetLatitude(v);
        EXPECT_NEAR(v, 48.1173, 1e-12);
        p.GetLongitude(v);
        EXPECT_NEAR(v, 11.5166667, 1e-7);
        float f = 0.0f;
        ASSERT_TRUE(r.GetSpeed(f, false));
        EXPECT_NEAR(f, 41.4848f, 1e-4);
        ASSERT_TRUE(r.GetCourse(f, false));
        EXPECT_FLOAT_EQ(f, 84.4f);
        DateTime t;
        ASSERT_TRUE(r.GetDateTime(t));
        EXPECT_EQ(t.GetSeconds(), 764426119u); // 1994-03-23 12:35:19 UTC
        std::uint32_t u = 0;
        ASSERT_TRUE(r.GetPositionMode(u));
        EXPECT_EQ(u, 3u);
        ASSERT_TRUE(r.GetGPSQuality(u));
        EXPECT_EQ(u, 2u);
        ASSERT_TRUE(r.GetGPSDifferentialType(u));
        EXPECT_EQ(u, 1u);
        ASSERT_TRUE(r.GetPDOP(f));
        EXPECT_FLOAT_EQ(f, 2.5f);
        ASSERT_TRUE(r.GetHDOP(f));
        EXPECT_FLOAT_EQ(f, 1.3f);
        ASSERT_TRUE(r.GetVDOP(f));
        EXPECT_FLOAT_EQ(f, 2.1f);
        std::uint8_t prns[12] = {};
        std::uint8_t count = 0;
        ASSERT_TRUE(r.GetSatellites(count, 12, prns));
        ASSERT_EQ(count, 5);
        EXPECT_EQ(std::vector<int>(prns, prns + 5), (std::vector<int>{4, 5, 9, 12, 24}));
        GPSSource source;
        r.GetSource(source);
        EXPECT_EQ(source.GetKind(), GPSSource::KIND_SERIAL);
        EXPECT_EQ(source.GetNumber(), 1);
        EXPECT_TRUE(m_consumer.Empty());
    }
}

// Each variant replaces one sentence of a good cycle; a rejected sentence
// leaves its bit out, so the fix is not completed.
TEST_F(SerialHandlerTest, RejectedSentencesAddNothing)
{
    const std::string longGGA =
        Sentence("GPGGA,123520,4807.038,N,01131.000,E,2,08,0.9,545.4,M,46.9,M,1.0,0000,XXXXXXXXXXXXXXXXXXXX");
    std::string manyFields = "GPGSA,A,3";
    for (int i = 0; i < 19; ++i)
        manyFields += ",";
    struct Case {
        const char* name;
        std::string gga, gsa, rmc;
    };
    const Case cases[] = {
        {"bad checksum", kGGA, kGSA,
         "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6B\r\n"},
        {"over 90 characters", longGGA, kGSA, kRMC},
        {"more than 20 fields", kGGA, Sentence(manyFields), kRMC},
        {"status V", kGGA, kGSA,
         Sentence("GPRMC,123519,V,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W")},
        {"too few fields", kGGA, Sentence("GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3"), kRMC},
        {"GN talker", Sentence("GNGGA,123520,4807.038,N,01131.000,E,2,08,0.9,545.4,M,46.9,M,1.0,0000"), kGSA,
         kRMC},
        {"line feed only", kGGA, kGSA.substr(0, kGSA.size() - 2) + "\n", kRMC},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_handler->Reset();
        m_handler->SetPort(2);
        m_handler->SetPort(1);
        Feed(c.gga + c.gsa + c.rmc);
        EXPECT_TRUE(m_consumer.Empty());
    }
    EXPECT_TRUE(gpstest::HistoryHas(GpsDSerialLog(), "  RMC message param 1 starts with V instead of A."));
    EXPECT_TRUE(gpstest::HistoryHas(GpsDSerialLog(), "  GSA message has only 16 of 17 params."));
    EXPECT_TRUE(gpstest::HistoryHas(GpsDSerialLog(), "Unknown NMEA message string."));
}

// Fields with a right checksum that are not numbers, or not numbers the field
// can hold. A field with a validity bit of its own is left out of the fix and
// the rest of the fix stands; a field without one (quality, satellites, mode,
// satellite numbers) makes its sentence count as not received, so no fix is
// completed. Either way nothing of it is published as valid, and the next
// good cycle decodes as ever. Under the sanitizers this also shows that no
// such text reaches a conversion to an integer.
TEST_F(SerialHandlerTest, FieldsThatAreNotNumbersAreRefused)
{
    enum { GGA, GSA, RMC };
    struct FieldCase {
        const char* name;
        int sentence;
        std::uint32_t field;
        std::uint32_t refused; // never published as valid
        const char* outOfRange;
    };
    const FieldCase fields[] = {
        {"GGA quality", GGA, 5, GPSValid::NMEA_GGA, "-1"},
        {"GGA satellites", GGA, 6, GPSValid::NMEA_GGA, "256"},
        {"GGA altitude", GGA, 8, GPSValid::ALTITUDE, "100000.1"},
        {"GSA mode", GSA, 1, GPSValid::NMEA_GSA, "4"},
        {"GSA satellite number", GSA, 2, GPSValid::NMEA_GSA, "256"},
        {"GSA PDOP", GSA, 14, GPSValid::PDOP, "-0.5"},
        {"GSA HDOP", GSA, 15, GPSValid::HDOP, "1000.1"},
        {"GSA VDOP", GSA, 16, GPSValid::VDOP, "-1"},
        {"RMC time", RMC, 0, GPSValid::TIME, "246000"},
        {"RMC latitude", RMC, 2, GPSValid::LATITUDE, "4860.000"},
        {"RMC longitude", RMC, 4, GPSValid::LONGITUDE, "18000.001"},
        {"RMC speed", RMC, 6, GPSValid::SPEED, "-0.1"},
        {"RMC course", RMC, 7, GPSValid::COURSE, "360.1"},
        {"RMC date", RMC, 8, GPSValid::DATE, "320394"},
    };
    // 21 characters: longer than any receiver writes a number.
    const char* overLong = "000000000004807.03800";
    const std::vector<std::string> values = {"nan", "NaN", "inf", "-inf", "infinity", "1e30", "-1e30", "1e39",
                                             "1234nan", "", overLong, "0x1A", "12.5.1", "-", ".", " 12"};
    const std::uint32_t goodFix = GPSValid::SERIAL_COMPLETE | GPSValid::LATITUDE | GPSValid::LONGITUDE |
                                  GPSValid::SPEED | GPSValid::COURSE | GPSValid::TIME | GPSValid::DATE |
                                  GPSValid::ALTITUDE | GPSValid::PDOP | GPSValid::HDOP | GPSValid::VDOP;
    for (const FieldCase& f : fields) {
        std::vector<std::string> tried = values;
        tried.push_back(f.outOfRange);
        for (const std::string& value : tried) {
            // An empty satellite slot is a channel without a satellite.
            if (value.empty() && f.sentence == GSA && f.field == 2)
                continue;
            SCOPED_TRACE(std::string(f.name) + " \"" + value + "\"");
            const auto cycle = CycleWith(f.sentence, f.field, value);
            // Within the length a sentence may have, so that the field, not
            // the framing, is what refuses it.
            ASSERT_LE(cycle[std::size_t(f.sentence)].size(), std::size_t(GpsSerialHandler::SENTENCE_LENGTH));
            Feed(cycle[0] + cycle[1] + cycle[2]);
            const bool fixExpected = (f.refused & GPSValid::SERIAL_COMPLETE) == 0;
            int published = 0;
            for (auto m = m_consumer.Next(0); !m.empty(); m = m_consumer.Next(0)) {
                ++published;
                GPSDataObjectReader r(m.data());
                EXPECT_EQ(r.GetValid() & f.refused, 0u);
                if (fixExpected) {
                    EXPECT_EQ(r.GetValid() & goodFix, goodFix & ~f.refused);
                }
            }
            EXPECT_EQ(published, fixExpected ? 1 : 0);

            Feed(kGGA + kGSA + kRMC);
            const auto m = m_consumer.Next();
            ASSERT_EQ(m.size(), 64u);
            GPSDataObjectReader r(m.data());
            EXPECT_EQ(r.GetValid() & goodFix, goodFix);
            double latitude = 0.0;
            ASSERT_TRUE(r.GetLatitude(latitude));
            EXPECT_NEAR(latitude, 48.1173, 1e-12);
        }
    }
}

TEST_F(SerialHandlerTest, SentenceVariants)
{
    struct Case {
        const char* name;
        std::string gga, rmc;
        std::uint32_t quality, differentialType, mode;
        float course;
    };
    const Case cases[] = {
        {"lower-case checksum digits", kGGA,
         "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6a\r\n", 2, 1, 3, 84.4f},
        {"quality 4 is RTK fixed",
         Sentence("GPGGA,123520,4807.038,N,01131.000,E,4,08,0.9,545.4,M,46.9,M,1.0,0000"), kRMC, 2, 7, 3,
         84.4f},
        {"quality 1 is plain GPS",
         Sentence("GPGGA,123520,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,1.0,0000"), kRMC, 1, 0, 3,
         84.4f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Feed(c.gga + kGSA + c.rmc);
        const auto m = m_consumer.Next();
        ASSERT_EQ(m.size(), 64u);
        GPSDataObjectReader r(m.data());
        std::uint32_t u = 0;
        ASSERT_TRUE(r.GetGPSQuality(u));
        EXPECT_EQ(u, c.quality);
        ASSERT_TRUE(r.GetGPSDifferentialType(u));
        EXPECT_EQ(u, c.differentialType);
        float f = 0.0f;
        ASSERT_TRUE(r.GetCourse(f, false));
        EXPECT_FLOAT_EQ(f, c.course);
    }
}

// Below half a knot the course of the last moving fix is held; the first
// course after start is taken at any speed.
TEST_F(SerialHandlerTest, SlowFixesHoldTheCourse)
{
    struct Step {
        const char* knots;
        const char* course;
        float expected;
    };
    const Step steps[] = {{"000.3", "010.0", 10.0f},
                          {"000.3", "200.0", 10.0f},
                          {"005.0", "30.0", 30.0f},
                          {"000.2", "250.0", 30.0f}};
    for (const Step& s : steps) {
        Feed(kGGA + kGSA +
             Sentence(std::string("GPRMC,123519,A,4807.038,N,01131.000,W,") + s.knots + "," + s.course +
                      ",230394,003.1,W"));
        const auto m = m_consumer.Next();
        ASSERT_EQ(m.size(), 64u);
        GPSDataObjectReader r(m.data());
        float course = -1.0f;
        ASSERT_TRUE(r.GetCourse(course, false));
        EXPECT_FLOAT_EQ(course, s.expected) << s.knots << " kn " << s.course;
        double longitude = 0.0;
        ASSERT_TRUE(r.GetLongitude(longitude));
        EXPECT_NEAR(longitude, -11.516666666666667, 1e-12);
    }
}

// The byte count is the sender's word: a count beyond the data area or beyond
// what arrived must not read past the message.
TEST_F(SerialHandlerTest, ByteCountIsBoundedByTheMessage)
{
    const std::string cycle = kGGA + kGSA + kRMC;
    // A count past the data area: the 256 bytes are read, the zero bytes
    // after the text framing nothing.
    RS232DataMessage whole = gpstest::DataMessages(1, cycle).front();
    whole.ByteCount = 0xFFFF;
    m_handler->HandleRS232Message(IPCMessage(&whole, sizeof whole));
    EXPECT_EQ(m_consumer.Next().size(), 64u);

    // A count past what arrived: only the bytes that arrived are read (the
    // message sits in a buffer of exactly its size, so reading on would be
    // caught by the address sanitizer).
    const std::size_t size = offsetof(RS232DataMessage, Data) + cycle.size();
    std::vector<std::uint8_t> cut(size);
    std::memcpy(cut.data(), &whole, size);
    const std::uint16_t count = 250;
    std::memcpy(cut.data() + offsetof(RS232DataMessage, ByteCount), &count, sizeof count);
    m_handler->HandleRS232Message(IPCMessage(cut.data(), cut.size()));
    EXPECT_EQ(m_consumer.Next().size(), 64u);
}

// Real receivers' captures against an independent decoder's reports. Every
// RMC this system accepts must decode to the time, position, speed and course
// that decoder reported for it; every fix published must be one it reported.
// Where the system's rules differ (CR LF framing, the GP talker only, 90
// characters at most, GGA, GSA and RMC for a fix, a course held below half a
// knot), the system's rule holds.
namespace {

struct Report {
    double lat = 0.0;
    double lon = 0.0;
    double speed = -1.0; // m/s
    double track = -1.0;
    bool hasPosition = false;
};

std::string Value(const std::string& json, const std::string& key)
{
    const std::string k = "\"" + key + "\":";
    const auto at = json.find(k);
    if (at == std::string::npos)
        return "";
    auto start = at + k.size();
    auto end = json.find_first_of(",}", start);
    std::string v = json.substr(start, end - start);
    if (!v.empty() && v.front() == '"')
        v = v.substr(1, v.size() - 2);
    return v;
}

// Time "2005-06-09T14:34:44.280Z" -> the last report carrying a position.
std::map<std::string, Report> Reports(const std::string& chk)
{
    std::map<std::string, Report> out;
    std::istringstream in(chk);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("{\"class\":\"TPV\"", 0) != 0)
            continue;
        const std::string time = Value(line, "time");
        if (time.empty())
            continue;
        Report& r = out[time];
        if (!Value(line, "lat").empty() && !Value(line, "lon").empty()) {
            r.lat = std::stod(Value(line, "lat"));
            r.lon = std::stod(Value(line, "lon"));
            r.hasPosition = true;
        }
        if (!Value(line, "speed").empty())
            r.speed = std::stod(Value(line, "speed"));
        if (!Value(line, "track").empty())
            r.track = std::stod(Value(line, "track"));
    }
    return out;
}

// Seconds of the day of every RMC with status A the independent decoder
// accepted (it reports a fix at the end of a cycle, so the last sentence of a
// capture may be accepted without a report of its own).
std::vector<double> AcceptedRmcTimes(const std::string& chk)
{
    std::vector<double> out;
    std::istringstream in(chk);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("$GPRMC,", 0) != 0)
            continue;
        const auto comma = line.find(',', 7);
        if (comma == std::string::npos || line.compare(comma, 3, ",A,") != 0)
            continue;
        const double hhmmss = std::stod(line.substr(7, comma - 7));
        const double hours = std::floor(hhmmss / 10000.0);
        const double minutes = std::floor((hhmmss - hours * 10000.0) / 100.0);
        out.push_back(hours * 3600.0 + minutes * 60.0 + (hhmmss - hours * 10000.0 - minutes * 100.0));
    }
    return out;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

std::string WithoutHeader(const std::string& log)
{
    std::string out;
    std::istringstream in(log);
    std::string line;
    bool header = true;
    std::size_t at = 0;
    while (header && std::getline(in, line)) {
        if (!line.empty() && line[0] == '#')
            at = std::size_t(in.tellg());
        else
            header = false;
    }
    return log.substr(at);
}

std::string IsoTime(const DateTime& t)
{
    char buf[40];
    const int ms = int(std::lround((t.GetSecondsFloat() - std::floor(t.GetSecondsFloat())) * 1000.0));
    std::snprintf(buf, sizeof buf, "%04u-%02u-%02uT%02u:%02u:%02u.%03dZ", t.GetYear(), t.GetMonth(),
                  t.GetDay(), t.GetHour(), t.GetMinute(), unsigned(t.GetSecondsFloat()), ms);
    return buf;
}

} // namespace

TEST_F(SerialHandlerTest, RealCapturesDecodeAsTheIndependentDecoderReports)
{
    const std::string dir = std::string(NRV_NMEA_CAPTURES_DIR) + "/";
    const char* logs[] = {"GPSmap-76S",
                          "bt451",
                          "cat-ms352",
                          "firefly-II",
                          "garmin-10x",
                          "garmin15x",
                          "gp-320fw-2019-04-07-coldboot",
                          "haicom-305N",
                          "hemi",
                          "isync",
                          "magellan-ec10",
                          "myguide-3100",
                          "nmea-fuzzy-cases",
                          "nmea-rtk",
                          "skytraq-PX1172RH_DS",
                          "tn200",
                          "triton400"};
    int comparedTotal = 0;
    for (const char* name : logs) {
        SCOPED_TRACE(name);
        const std::string log = ReadFile(dir + name + ".log");
        ASSERT_FALSE(log.empty()) << "missing capture";
        const std::string chk = ReadFile(dir + name + ".log.chk");
        const auto reports = Reports(chk);
        const auto acceptedRmc = AcceptedRmcTimes(chk);

        // Sentence by sentence: every accepted RMC against the report of its time.
        GpsSerialHandler parser(0);
        GPSDataObject scratch;
        for (char ch : WithoutHeader(log)) {
            if (!parser.PushChar(ch))
                continue;
            GPSDataObjectWriter w(&scratch);
            w.Clear();
            parser.ProcessSentence(w);
            if (!w.AreAllValid(GPSValid::NMEA_RMC | GPSValid::DATE | GPSValid::TIME))
                continue;
            DateTime t;
            ASSERT_TRUE(w.GetDateTime(t));
            const auto it = reports.find(IsoTime(t));
            if (it == reports.end() || !it->second.hasPosition)
                continue;
            SCOPED_TRACE(it->first);
            const Report& r = it->second;
            double v = 0.0;
            ASSERT_TRUE(w.GetLatitude(v));
            EXPECT_NEAR(v, r.lat, 1e-8);
            ASSERT_TRUE(w.GetLongitude(v));
            EXPECT_NEAR(v, r.lon, 1e-8);
            float f = 0.0f;
            if (r.speed >= 0.0 && w.GetSpeed(f, false)) {
                EXPECT_NEAR(f / 3.6, r.speed, 0.001);
            }
            // Below half a knot the system holds the last course.
            if (r.track >= 0.0 && r.speed > 0.5 * 1852.0 / 3600.0 && w.GetCourse(f, false)) {
                EXPECT_NEAR(f, r.track, 1e-4);
            }
            ++comparedTotal;
        }

        // The whole capture through the handler: every published position is
        // one the independent decoder reported.
        m_handler->Reset();
        m_handler->SetPort(2);
        m_handler->SetPort(1);
        std::vector<std::vector<std::uint8_t>> published;
        for (const auto& m : gpstest::DataMessages(1, WithoutHeader(log), {61})) {
            m_handler->HandleRS232Message(IPCMessage(&m, sizeof m));
            for (auto u = m_consumer.Next(0); !u.empty(); u = m_consumer.Next(0)) {
                GPSDataObjectReader r(u.data());
                GPSPosition p;
                if (!r.GetPosition(p, false) || !p.IsLatLonSet())
                    continue;
                DateTime t;
                ASSERT_TRUE(r.GetDateTime(t));
                const auto it = reports.find(IsoTime(t));
                if (it != reports.end()) {
                    EXPECT_TRUE(it->second.hasPosition) << IsoTime(t);
                    continue;
                }
                const double second = t.GetHour() * 3600.0 + t.GetMinute() * 60.0 + t.GetSecondsFloat();
                bool accepted = false;
                for (double a : acceptedRmc)
                    accepted = accepted || std::fabs(a - second) < 0.001;
                EXPECT_TRUE(accepted) << IsoTime(t);
            }
        }
    }
    EXPECT_GT(comparedTotal, 100);
}
