#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "FileSystem/FSFiles.hpp"

// The firmware's settings image: 560 bytes at fixed offsets, kept in memory
// and written whole to the image file ("KXD4EEPROM.dat", 1024 bytes after a
// bulk erase) by the main loop when something is marked.
constexpr std::size_t kEeImageSize = 560;
constexpr std::size_t kEeFileSize = 1024;

constexpr std::size_t EE_PART_NUMBER = 0;
constexpr std::size_t EE_SERIAL_NUMBER = 6;
constexpr std::size_t EE_OWN_ADDRESS = 40;
constexpr std::size_t EE_SPEED_CALIBRATION = 58;
constexpr std::size_t EE_REGION = 404;
constexpr std::size_t EE_LANGUAGE = 406;
constexpr std::size_t EE_IMPLEMENT_WIDTH = 436;
constexpr std::size_t EE_MACHINE_TYPE = 468;
constexpr std::size_t EE_METRIC = 443;
constexpr std::size_t EE_SIGNATURE = 552;

// The memory copy the firmware reads and writes directly.
extern std::array<std::uint8_t, kEeImageSize> eeImage;

// The unit system the display shows: metric (1) or imperial (0).
inline bool EeMetric() { return eeImage[EE_METRIC] == 1; }

// Little-endian values in the memory copy; the writes mark what they change.
std::uint16_t EeGet16(std::size_t offset);
std::uint32_t EeGet32(std::size_t offset);
void EePut16(std::size_t offset, std::uint16_t value);
void EePut32(std::size_t offset, std::uint32_t value);

// The image file every operation below works on (a full host path).
void EeSetPath(const char* path);
const char* EeGetPath();

// Checks the signature and formats the image when it is missing or damaged,
// then loads the whole image into memory.
void EeInit();
// Marks bytes as changed. A range that does not lie inside the image is
// refused (and logged): nothing outside the copy is ever marked or written.
bool EeMarkDirty(std::size_t offset, std::size_t length);
// Writes the image when marked, whole or not at all (a power loss during the
// write leaves the file as it was); true when the write failed.
bool EeFlush();
// For tests: offered every step of the image's write, the hook may stop the
// write there as a power loss would.
void EeSetWriteHookForTest(FSSafeWriteHook hook);
// Recreates the file as 1024 zero bytes: 0, 1 (cannot be created) or 2 (a
// write failed).
int EeBulkErase();
// Reads bytes of the file; the buffer stays unchanged when the file does not
// open or the range lies outside what the file holds.
void EeRead(std::uint8_t* buffer, std::size_t offset, std::size_t length);
bool EeIsMarked();

// The firmware's sound-reset request, served by EeFlush when nothing is
// marked (the sound sequencer registers what resetting means).
extern bool eeSoundResetFlag;
void EeSetSoundReset(void (*reset)());

// Part and serial number from the manufacturing information into bytes 0-8.
void NRVLoadMfgInfo();
