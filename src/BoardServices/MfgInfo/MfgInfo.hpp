#pragma once

#include <cstddef>
#include <cstdint>

// The display's identity, kept in the manufacturing information block of the
// NOR flash: part number, PIN (which carries the serial number), hardware
// version, the vehicle it was first fitted to and the touch-screen flag. The
// part number also selects the display's personality (basic or advanced).

constexpr std::uint32_t MFG_INFO_OFFSET = 0x1C0000;
constexpr std::uint32_t MFG_INFO_BLOCK_SIZE = 8192;
constexpr std::uint32_t MFG_INFO_BLOCK_VERSION = 1;
constexpr std::uint32_t MFG_INFO_TEXT_SIZE = 20;

// The block as the program holds it. On flash it is little-endian with these
// offsets; MfgInfoEncodeBlock and MfgInfoDecodeBlock convert.
struct MFG_INFO_BLOCK {
    std::uint32_t ulMfgBlkVersion;
    std::uint32_t ulCRC;  // over bytes 8 to 8191
    char achQuenbyPartNumber[MFG_INFO_TEXT_SIZE];
    char achQuenbyPIN[MFG_INFO_TEXT_SIZE];
    std::uint8_t cCompatibilityLSB;
    std::uint8_t cCompatibilityMSB;
    std::uint8_t cMinorRev;
    std::uint8_t cMajorRev;  // 0 = Rev A, 1 = Rev B, ...
    std::int32_t n32OrigVehModel;
    std::int32_t n32OrigVehSerial;
    std::int32_t n32TouchScreenPresent;
    std::uint8_t reserved[MFG_INFO_BLOCK_SIZE - 64];  // zero
};
static_assert(offsetof(MFG_INFO_BLOCK, ulCRC) == 4);
static_assert(offsetof(MFG_INFO_BLOCK, achQuenbyPartNumber) == 8);
static_assert(offsetof(MFG_INFO_BLOCK, achQuenbyPIN) == 28);
static_assert(offsetof(MFG_INFO_BLOCK, cCompatibilityLSB) == 48);
static_assert(offsetof(MFG_INFO_BLOCK, cCompatibilityMSB) == 49);
static_assert(offsetof(MFG_INFO_BLOCK, cMinorRev) == 50);
static_assert(offsetof(MFG_INFO_BLOCK, cMajorRev) == 51);
static_assert(offsetof(MFG_INFO_BLOCK, n32OrigVehModel) == 52);
static_assert(offsetof(MFG_INFO_BLOCK, n32OrigVehSerial) == 56);
static_assert(offsetof(MFG_INFO_BLOCK, n32TouchScreenPresent) == 60);
static_assert(offsetof(MFG_INFO_BLOCK, reserved) == 64);
static_assert(sizeof(MFG_INFO_BLOCK) == MFG_INFO_BLOCK_SIZE);

// Flash bytes <-> block.
void MfgInfoEncodeBlock(const MFG_INFO_BLOCK& block, std::uint8_t* bytes);
void MfgInfoDecodeBlock(const std::uint8_t* bytes, MFG_INFO_BLOCK* block);
// The check value of the encoded block: CRC-32 (reflected 0xEDB88320) of
// bytes 8 to 8191, started from 0xFFFFFFFF, without the final inversion.
std::uint32_t MfgInfoComputeCRC(const std::uint8_t* bytes);

// 0, or 1 when the mutex "MfgInfoMut" cannot be created. An unreadable block,
// a wrong check value or another version loads the defaults (not written back).
std::uint32_t MfgInfoInit();
void MfgInfoExit();
bool MfgInfoIsValid();
// 0 when held; non-zero when the mutex does not exist.
std::uint32_t MfgInfoLock();
void MfgInfoUnlock();

// Getters: 0; 2 for a missing output; 1 when the mutex cannot be taken.
std::uint32_t MfgInfoGetBlock(MFG_INFO_BLOCK* buffer);
// The part number followed by the major revision as a letter (64 + revision);
// text holds at least 21 bytes.
std::uint32_t MfgInfoGetPartNumber(char* text);
std::uint32_t MfgInfoGetPIN(char* text);  // 20 bytes
std::uint32_t MfgInfoGetSerialNumber(std::uint32_t* number);
std::uint32_t MfgInfoGetHWVersion(std::uint32_t* word);
// The four hardware revision bytes as they stand in the block: compatibility
// low and high, minor and major revision.
std::uint32_t MfgInfoGetHardwareRevision(std::uint8_t* bytes);
std::uint32_t MfgInfoGetOrigVehModel(std::int32_t* value);
std::uint32_t MfgInfoGetOrigVehSerial(std::int32_t* value);
std::uint32_t MfgInfoGetTouchScreenPresentFlag(std::int32_t* value);

// Stores the block with a fresh check value and writes it to flash (erasing
// the sector first). 0; 2 for no block; 6 when the flash cannot be written
// (the block is then marked invalid).
std::uint32_t MfgInfoSetBlock(const MFG_INFO_BLOCK* block);

void MfgInfoShow();
// Writes a fresh block with the given fields (texts of at most 19 characters).
std::uint32_t MfgInfoRepair(const char* partNumber, const char* pin, std::uint32_t hwVersion,
                            std::int32_t vehicleModel, std::int32_t vehicleSerial, std::int32_t touchScreen);
std::uint32_t MfgInfoSetPersonality(bool advanced);
bool MfgInfoIsBasicPersonality();
bool MfgInfoIsAdvancedPersonality();
// The "Personality" debug command: 0 asks for the basic model, 1 for the
// advanced one. True when the part number was changed and the display must
// now reboot (the caller requests it).
bool MfgInfoChangePersonality(std::uint32_t id);
