#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

// One entry of a controller's language table.
struct RpgLanguageEntry {
    std::uint16_t number = 0;
    std::string texts[4];
    std::string installed;
};

// Information flags of a device record.
enum : std::uint16_t {
    RPG_INFO_ANY = 0x0001,
    RPG_INFO_APPLICATION_VERSION = 0x0080,  // type 9
    RPG_INFO_BOOT_VERSION = 0x0100,         // type 10
    RPG_INFO_TYPE7 = 0x0020,
    RPG_INFO_KIND = 0x0800,                 // type 13
    RPG_INFO_LANGUAGES = 0x1000,            // type 14
    RPG_INFO_PART_NUMBER = 0x2000,          // type 15
    RPG_INFO_SEEN_AGAIN = 0x8000,
};

// What one answering controller told of itself, and what the update
// decided for it.
struct RpgDevice {
    static constexpr std::size_t kLanguages = 20;

    std::uint8_t address = 255;
    std::string information[8];
    std::uint8_t information8[4] = {};
    std::string applicationVersion;
    std::string bootVersion;
    std::string information11;
    std::string information12;
    std::uint16_t kind = 0xFFFF;
    RpgLanguageEntry languages[kLanguages];
    std::uint16_t languageCount = 0;
    std::string partNumber = "00000";
    std::uint16_t flags = 0;
    std::uint32_t totalUnits = 0;
    std::uint8_t nameClass = 0;
    std::uint8_t nameFunction = 0;
    bool bootMode = false;
    bool waitForRestart = false;
    bool waiting = false;
    std::uint8_t retries = 0;
    std::string newVersion;
    bool startFollowUps = false;
    bool dependsOnAnother = false;
    std::uint8_t dependencyAddress = 0;
    std::uint8_t dependencyClass = 0;
    std::uint8_t dependencyFunction = 0;
    bool needsApplication = false;
    bool needsLanguage = false;
    std::string displayName;
};

// Stores one information answer (0x2D, type, payload) in the record. False
// when the answer is shorter than the field it carries, or names a language
// entry outside 1 to 20: then nothing changes.
bool RpgStoreInformation(RpgDevice& device, const std::uint8_t* data, std::uint32_t length);

// NAME class and function as the records keep them: bits 17 to 23 and 8 to
// 15 of the NAME's upper 32 bits.
void RpgNameClassFunction(const std::uint8_t (&name)[8], std::uint8_t& nameClass, std::uint8_t& nameFunction);

// The records of every answering controller, shared by the bus receiver and
// the task: every access holds the lock.
class RpgDeviceList {
public:
    std::mutex& Lock() { return m_lock; }
    // Under the lock.
    std::vector<RpgDevice>& Devices() { return m_devices; }
    // The record of the address (marked seen again) or a new one. Under the
    // lock.
    RpgDevice& Find(std::uint8_t address);
    // Under the lock: the first record of address 128 that never sent type
    // 7 and is not in boot mode goes.
    void DropStale();

private:
    std::mutex m_lock;
    std::vector<RpgDevice> m_devices;
};

RpgDeviceList& RpgDevices();

// One line of a target file: a controller the card is meant for.
struct RpgTargetEntry {
    std::uint8_t row = 0;
    std::uint8_t address = 0;
    std::string name;
    std::uint16_t kind = 0xFFFF;
    bool first = false;
};

// A program image under "PROGRAMS": the address it is for, its name and its
// device path.
struct RpgProgramImage {
    std::uint8_t address = 0;
    std::string file;
    std::string path;
};

std::uint16_t RpgTargetKind(const std::string& name);
// The entries of a target file's text: at most 6 lines of at most 53
// characters, each two hexadecimal digits, a separator and the name (line
// ends and trailing blanks cut); a line without its two digits is skipped.
// Row ids count on from `nextRow`.
std::vector<RpgTargetEntry> RpgParseTargetFile(const std::string& text, std::uint8_t& nextRow);
// A folder of the card (device path) and its sub-folders at any depth: each
// folder's target file ("Target2.txt", or "Target.txt" when that gives no
// entry) and its ".gst" images, one per address of that folder's targets.
void RpgReadProgramFolder(const std::string& folder, std::uint8_t& nextRow, std::vector<RpgTargetEntry>& targets,
                          std::vector<RpgProgramImage>& images);
