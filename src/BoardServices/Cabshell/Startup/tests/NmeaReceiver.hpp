#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "GPSDataObject/GPSIds.hpp"
#include "GPSDataObject/GPSPosition.hpp"
#include "TestSupport/PtyPair.hpp"
#include "TestSupport/TestField.hpp"
#include "TestSupport/TempDir.hpp"

// A receiver with differential corrections on the program's first serial
// port, as the program tests drive it.

// One NMEA sentence with its checksum, ended with CR LF.
std::string NmeaSentence(const std::string& body);

// One fix (GGA, GSA and RMC) at a tenth of a second of the receiver's clock,
// at a course and a speed over ground (15 km/h unless given), of a GGA fix
// quality (2, differential, unless given).
std::string NmeaFix(const GPSPosition& at, unsigned tenth, double course = 0.0, double knots = 8.099,
                    unsigned quality = 2);

// The fixes of a drive around a ring of corners, one every step metres along
// each side (the corners themselves left out, as a machine cuts them), each
// with the course from the fix before; the drive ends short of the start,
// where a boundary closes.
struct RingFix {
    fieldtest::Metres at;
    double course;  // compass degrees
};
std::vector<RingFix> AroundTheRing(const std::vector<fieldtest::Metres>& corners, double step);

class InProcessProgram;

// Sends a receiver's fixes one at a time as the device's receiver would: each
// goes out once the one before has been published by the GPS decode task and
// taken by the task that follows it (track and error unless given). The
// program's clock steps far faster than the wall clock; fixes sent at its
// pace alone reach a task that is still busy with older ones, whose records
// the decode task has meanwhile written anew, and the task rightly refuses
// them as stale or reads a later fix twice.
class PacedReceiver {
public:
    // After the boot: subscribes a queue of its own to the decode task's
    // records of the type the taker follows (its fixes, or the machine
    // picture it publishes from them), behind the taker, which the decode
    // task serves first. The clock stands while the taker takes an update,
    // unless the taker may itself wait on the clock meanwhile (the boundary
    // recording task waits for the map engine's answer to each point it
    // records): then it steps until the taker's queue is empty.
    explicit PacedReceiver(testsupport::PtyPair& line, std::uint32_t recordType = MT_GPS_DATA,
                           const char* takerQueue = "GdTrackErrorQ", bool takerWaitsOnTheClock = false);
    ~PacedReceiver();
    // The decode task serves its consumers until they leave before it ends:
    // before the program is stopped (else at the end).
    void Unsubscribe();
    PacedReceiver(const PacedReceiver&) = delete;
    PacedReceiver& operator=(const PacedReceiver&) = delete;

    // Sends text that ends on a fix at the position and drives the clock
    // until the fix is published (at most limitMs) and its update taken, and
    // on to periodMs in all. False when it was not published (the port may
    // open only some time after the boot) or not taken.
    bool Send(InProcessProgram& program, const std::string& text, double latitude, double longitude,
              std::uint32_t periodMs = 200, std::uint32_t limitMs = 1000);
    // The same beside a program that runs on the wall clock: waits up to
    // limit for the fix to be published and its update taken.
    bool Send(const std::string& text, double latitude, double longitude, std::chrono::milliseconds limit);

private:
    bool Published(double latitude, double longitude);

    testsupport::PtyPair& m_line;
    std::uint32_t m_type;
    const char* m_taker;
    bool m_takerWaitsOnTheClock;
    std::uint32_t m_queue = 0;
    bool m_subscribed = false;
};

// A data root with the shipped content and a line on the first serial port,
// which the implements have unless told otherwise.
void PrepareFirstPortRoot(const testsupport::TempDir& root, const testsupport::PtyPair& line);
// The same with the receiver's line, and the port lent to the GPS decode task.
void PrepareReceiverRoot(const testsupport::TempDir& root, const testsupport::PtyPair& receiver);
// The same for the data root of a program that runs as the device does.
void PrepareReceiverRoot(const std::filesystem::path& root, const testsupport::PtyPair& receiver);
