#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Test and debug-command access to the simulated board: what a technician
// does with the real one (switch the ignition, put a voltage on an input) and
// the faults a real board can show.

// Back to the power-on state: ignition on, LEDs dark, no wake sources or
// reason, empty ignition log, backlight on at level 0, typical analogue
// readings (set in the CAN co-processor's stand-in), no faults. The attached
// system folder stays.
void BoardSimReset();

// The ignition switch. Also sets the switched-power input (channel 9) to
// 13.8 V or 0 V, as the wiring does.
void BoardSimSetIgnition(bool on);
bool BoardSimGetIgnition();

struct BoardLedOutputs {
    bool a = false;
    bool b = false;
};
BoardLedOutputs BoardSimGetLedOutputs();
// Number of LED output writes so far; lets a test wait for the next one.
std::uint32_t BoardSimGetLedWriteCount();

// Raw 16-bit sample of an analogue input as the CAN co-processor reads it
// (channels 0 to 14), returned by its service's raw-analogue control.
void BoardSimSetRawAnalog(std::uint32_t channel, std::uint16_t raw);
// The 16-bit raw sample of a 10-bit conversion result (0 to 1023).
std::uint16_t BoardSimRawFromCounts(std::uint32_t counts);

// "IGN1:": the wake-source mask last set by the program, the reason the next
// wake reports, and the controller's event log.
std::uint32_t BoardSimGetWakeSources();
void BoardSimSetWakeReason(std::uint32_t reason);
std::string BoardSimGetIgnitionLog();
// Wakes a suspended board with the reason (a forced wake when nothing waits is
// kept for the next suspend).
void BoardSimWake(std::uint32_t reason);
bool BoardSimIsSuspended();

struct BoardBacklightState {
    std::uint32_t powerState = 0;   // DEVICE_POWER_D0 or DEVICE_POWER_D4
    std::uint32_t level = 0;        // 0..255, taken from the registry on the change event
    std::uint32_t powerSets = 0;    // number of IOCTL_POWER_SET calls
};
BoardBacklightState BoardSimGetBacklight();

// A device that refuses to open ("PIO1:", "IGN1:", "BKL1:", "NRF1:", "GPT1:", "CCD1:").
void BoardSimSetOpenFails(const char* deviceName, bool fails);
// The next count NOR writes (or erases) fail without changing the flash.
void BoardSimFailNorWrites(std::uint32_t count);
void BoardSimFailNorErases(std::uint32_t count);
// Inverts the bits of one flash byte (written through to the image), as a
// worn or disturbed cell would. False when the offset is outside the device or
// no image is attached.
bool BoardSimCorruptNor(std::uint32_t offset);

// "PIO1:": the implement switch's input word (0 at power-on).
void BoardSimSetPioInput(std::uint32_t word);

// "GPT1:": the radar's pulse input. The pulse count grows only when a test
// says so; the frequency the program reads is clock / divisor (divisor 0 at
// power-on: no pulses). The controls received are kept in order, and one
// control code can be made to fail.
void BoardSimGptSetPulseCount(std::uint32_t count);
std::uint32_t BoardSimGptGetPulseCount();
void BoardSimGptSetTiming(std::uint32_t clock, std::uint32_t divisor);
std::vector<std::uint32_t> BoardSimGptTakeControls();
// 0 for none.
void BoardSimGptFailControl(std::uint32_t code);

// "CCD1:": the simulated CCD bus. A message from the bus (1 to 30 bytes) is
// counted and, when its id is enabled in the driver, waits to be read. What
// the program writes comes back to the program's own receivers of its id, as
// on the tractor's bus. At power-on no bus is wired: the status control fails
// until a test connects it.
void BoardSimCcdDeliver(const std::vector<std::uint8_t>& message);
// The messages the program wrote to the bus since the last call (the latest
// 4096 of them).
std::vector<std::vector<std::uint8_t>> BoardSimCcdTakeSent();
bool BoardSimCcdIdEnabled(std::uint8_t id);
// The status control fails, as when the bus is not connected.
void BoardSimCcdSetStatusFails(bool fails);
// The bus wired and talking: the status control answers.
inline void BoardSimCcdConnect() { BoardSimCcdSetStatusFails(false); }
// Number of reset (6) and restart (10) controls received.
std::uint32_t BoardSimCcdResets();
std::uint32_t BoardSimCcdRestarts();
