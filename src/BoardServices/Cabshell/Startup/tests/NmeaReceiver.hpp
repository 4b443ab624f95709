#pragma once

#include <string>

#include "GPSDataObject/GPSPosition.hpp"
#include "TestSupport/PtyPair.hpp"
#include "TestSupport/TempDir.hpp"

// A receiver with differential corrections on the program's first serial
// port, as the program tests drive it.

// One NMEA sentence with its checksum, ended with CR LF.
std::string NmeaSentence(const std::string& body);

// One fix (GGA, GSA and RMC) at a tenth of a second of the receiver's clock,
// at a course and a speed over ground (15 km/h unless given).
std::string NmeaFix(const GPSPosition& at, unsigned tenth, double course = 0.0, double knots = 8.099);

// A data root with the shipped content, the receiver's line on the first
// serial port and that port lent to the GPS decode task.
void PrepareReceiverRoot(const testsupport::TempDir& root, const testsupport::PtyPair& receiver);
