#include "MfgInfo/BootConfig.hpp"

#include <array>
#include <cstring>

#include "MfgInfo/NorFlash.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "OSWrapper/StatusCodes.hpp"

namespace {

// Record layout: u16 major, u16 minor, two 256-byte texts; 516 bytes.
constexpr std::uint32_t kRecordSize = 4 + 2 * BOOT_CONFIG_TEXT_SIZE;
constexpr std::uint32_t kOperatingSystemRecord = 92;
constexpr std::uint32_t kBootBlockRecord = 608;
constexpr std::uint32_t kMiniOSRecord = 1124;
static_assert(kMiniOSRecord + kRecordSize <= BOOT_CONFIG_SIZE);

void Decode(const std::uint8_t* record, BootConfigEntry* entry)
{
    std::memset(entry, 0, sizeof *entry);
    const std::uint16_t major = static_cast<std::uint16_t>(record[0] | (record[1] << 8));
    if (major == 0xFFFF)
        return;  // erased flash: nothing was ever programmed here
    entry->versionMajor = major;
    entry->versionMinor = static_cast<std::uint16_t>(record[2] | (record[3] << 8));
    std::memcpy(entry->firstText, record + 4, BOOT_CONFIG_TEXT_SIZE);
    std::memcpy(entry->secondText, record + 4 + BOOT_CONFIG_TEXT_SIZE, BOOT_CONFIG_TEXT_SIZE);
    entry->firstText[BOOT_CONFIG_TEXT_SIZE - 1] = '\0';
    entry->secondText[BOOT_CONFIG_TEXT_SIZE - 1] = '\0';
}

}  // namespace

bool ReadBootConfig(BootConfig* out)
{
    if (out == nullptr)
        return false;
    std::array<std::uint8_t, BOOT_CONFIG_SIZE> bytes{};
    if (norFlashRead(bytes.data(), BOOT_CONFIG_SIZE, BOOT_CONFIG_OFFSET) != SC_SUCCESS) {
        DebugPrintf("Error reading eboot config from NOR.\n");
        return false;
    }
    Decode(bytes.data() + kOperatingSystemRecord, &out->operatingSystem);
    Decode(bytes.data() + kBootBlockRecord, &out->bootBlock);
    Decode(bytes.data() + kMiniOSRecord, &out->miniOS);
    return true;
}
