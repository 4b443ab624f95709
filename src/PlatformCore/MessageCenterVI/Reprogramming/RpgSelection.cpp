#include "Reprogramming/RpgSelection.hpp"

#include <cstdio>
#include <cstring>

#include "FileSystem/FSFiles.hpp"
#include "Reprogramming/PFRecordReader.hpp"
#include "Reprogramming/RpgCommon.hpp"

namespace {

constexpr std::size_t kAppHeader = 136;
constexpr std::size_t kAppHeaderLeast = 128;
constexpr std::size_t kExtensionKept = 14;
constexpr std::size_t kLanguageHeaderMost = 108;
constexpr std::size_t kSearchBlock = 160;
constexpr std::uint8_t kNoAddress = 0xFF;

struct Bytes {
    const std::uint8_t* data;
    std::size_t size;  // what was read; beyond it everything reads as 0

    std::uint8_t U8(std::size_t at) const { return at < size ? data[at] : 0; }
    std::uint16_t U16(std::size_t at) const { return static_cast<std::uint16_t>(U8(at) | (U8(at + 1) << 8)); }
    std::uint32_t U32(std::size_t at) const { return U16(at) | (std::uint32_t(U16(at + 2)) << 16); }
    // The field's text up to its terminator, never past the field or what
    // was read.
    std::string Text(std::size_t at, std::size_t width) const
    {
        std::string text;
        for (std::size_t i = at; i < at + width && i < size && data[i] != 0; ++i)
            text.push_back(static_cast<char>(data[i]));
        return text;
    }
};

struct ScopedFile {
    explicit ScopedFile(const std::string& path) : file(FSOpenFile(path.c_str(), "rb")) {}
    ~ScopedFile()
    {
        if (file != nullptr)
            std::fclose(file);
    }
    std::FILE* file;
};

std::string Block(const std::string& path, std::uint32_t from)
{
    ScopedFile f(path);
    if (f.file == nullptr || std::fseek(f.file, static_cast<long>(from), SEEK_SET) != 0)
        return {};
    char buffer[kSearchBlock];
    const std::size_t got = std::fread(buffer, 1, sizeof buffer, f.file);
    return std::string(buffer, got);
}

bool AddressMatches(std::uint8_t address, std::uint8_t target, const std::uint8_t (&further)[5])
{
    if (address == target)
        return true;
    for (std::uint8_t other : further)
        if (other != kNoAddress && other != 0 && other == address)
            return true;
    return false;
}

// A file that names no NAME class and function matches by address alone.
bool NameMatches(const RpgDevice& device, std::uint8_t nameClass, std::uint8_t nameFunction)
{
    return (nameClass != 0 || nameFunction != 0) && device.nameClass == nameClass &&
           device.nameFunction == nameFunction;
}

bool PartFits(const RpgDevice& device, const std::string& lowest, const std::string& highest)
{
    return device.partNumber >= lowest && device.partNumber <= highest;
}

}  // namespace

bool RpgFindDataOffset(const std::string& path, std::uint32_t from, std::uint16_t format, std::uint16_t& offset)
{
    const std::string block = Block(path, from);
    const std::size_t marker = block.find("\r\n$\r\n");
    if (marker == std::string::npos)
        return false;
    std::uint32_t at = 0;
    if (format >= 3 && format <= 6) {
        at = from + static_cast<std::uint32_t>(marker) + 5;
    } else {
        const std::uint32_t after = from + static_cast<std::uint32_t>(marker) + 3;
        const std::string rest = Block(path, after);
        std::size_t start = std::string::npos;
        if (format == PF_FORMAT_SREC)
            start = rest.find("\r\nS");
        else if (format == PF_FORMAT_HEX)
            start = rest.find("\r\n:");
        else if ((start = rest.find("\r\n:")) == std::string::npos)
            start = rest.find("\r\nS");
        at = start == std::string::npos ? 2 : after + static_cast<std::uint32_t>(start) + 2;
    }
    offset = static_cast<std::uint16_t>(at);
    return true;
}

std::uint32_t RpgReadAppHeader(const std::string& path, RpgAppHeader& header)
{
    header = {};
    std::uint8_t raw[kAppHeader + 2 + kExtensionKept] = {};
    std::size_t got = 0;
    {
        ScopedFile f(path);
        if (f.file == nullptr) {
            DebugHistoryLog(&RpgHistory(), "Could not open prepped file");
            return RPG_ERR_OPEN;
        }
        got = std::fread(raw, 1, kAppHeader, f.file);
        const Bytes first{raw, got};
        if (got < 4 || (first.U32(0) != 976 && first.U32(0) != 978)) {
            DebugHistoryLog(&RpgHistory(), "Invalid header version for file");
            return RPG_ERR_HEADER;
        }
        if (got < kAppHeaderLeast) {
            DebugHistoryLog(&RpgHistory(), "File read error on prepped file");
            return RPG_ERR_SHORT;
        }
        const Bytes h{raw, got};
        header.extended = h.Text(94, 8) == "EXT_PREP";
        header.extendedVersion = h.U16(122);
        if (header.extended && header.extendedVersion == 8) {
            std::uint8_t length[2] = {};
            if (got < kAppHeader || std::fread(length, 1, 2, f.file) != 2) {
                DebugHistoryLog(&RpgHistory(), "File read error on prepped file");
                return RPG_ERR_SHORT;
            }
            const std::size_t rest = std::size_t(length[0] | (length[1] << 8));
            const std::size_t wanted = rest >= 2 ? rest - 2 : 0;
            const std::size_t kept = wanted < kExtensionKept ? wanted : kExtensionKept;
            if (std::fread(raw + kAppHeader + 2, 1, kept, f.file) != kept) {
                DebugHistoryLog(&RpgHistory(), "File read error on prepped file");
                return RPG_ERR_SHORT;
            }
            raw[kAppHeader] = length[0];
            raw[kAppHeader + 1] = length[1];
            got = kAppHeader + 2 + kept;
        }
    }
    const Bytes h{raw, got};
    header.version = h.U32(0);
    header.imageVersion = h.Text(18, 20);
    header.lowestPart = h.Text(38, 6);
    header.kind = h.U16(56);
    header.target = h.U8(58);
    header.powerCycle = h.U8(59);
    header.displayName = h.Text(64, 30);
    header.highestPart = h.Text(102, 6);
    header.lowestBoot = h.Text(108, 6);
    header.highestBoot = h.Text(114, 6);
    header.headerLength = h.U16(120);
    header.dataOffset = h.U16(124);
    header.format = h.U16(126);
    header.size = h.U32(128);
    header.programSize = h.U32(132);
    if (header.extended && header.extendedVersion == 6)
        header.size = header.programSize = 0;
    header.sendSize = h.U8(138);
    header.eraseVariant = h.U8(139);
    header.nameClass = h.U8(140);
    header.nameFunction = h.U8(141);
    header.startFollowUps = h.U8(142);
    header.dependsOnAnother = h.U8(143);
    header.dependencyClass = h.U8(144);
    header.dependencyFunction = h.U8(145);
    header.dependencyAddress = h.U8(146);
    for (int i = 0; i < 5; ++i)
        header.further[i] = h.U8(147 + i);
    if (header.dataOffset == 0 && !RpgFindDataOffset(path, header.headerLength, header.format, header.dataOffset)) {
        DebugHistoryLog(&RpgHistory(), "Could not find data offset in prepped file");
        return RPG_ERR_NOT_FOR_PATH;
    }
    return RPG_OK;
}

std::uint32_t RpgReadLanguageHeader(const std::string& path, RpgLanguageHeader& header)
{
    header = {};
    std::uint8_t raw[kLanguageHeaderMost] = {};
    std::size_t got = 0;
    {
        ScopedFile f(path);
        if (f.file == nullptr) {
            DebugHistoryLog(&RpgHistory(), "Could not open prepped file");
            return RPG_ERR_OPEN;
        }
        if (std::fread(raw, 1, 6, f.file) != 6) {
            DebugHistoryLog(&RpgHistory(), "Could not read prepped file");
            return RPG_ERR_SHORT;
        }
        const Bytes first{raw, 6};
        if (first.U32(0) != 971) {
            DebugHistoryLog(&RpgHistory(), "Header is invalid for prepped file");
            return RPG_ERR_HEADER;
        }
        const std::size_t length = first.U16(4) < kLanguageHeaderMost ? first.U16(4) : kLanguageHeaderMost;
        std::rewind(f.file);
        got = std::fread(raw, 1, length, f.file);
        if (got != length || length < 6) {
            DebugHistoryLog(&RpgHistory(), "Could not read prepped file");
            return RPG_ERR_SHORT;
        }
    }
    const Bytes h{raw, got};
    header.version = h.U32(0);
    header.headerLength = h.U16(4);
    header.fileVersion = h.Text(40, 28);
    header.language = h.U16(68);
    header.kind = h.U16(70);
    header.target = h.U8(72);
    header.lowestPart = h.Text(73, 6);
    header.highestPart = h.Text(79, 6);
    header.size = h.U32(88);
    header.nameClass = h.U8(98);
    header.nameFunction = h.U8(99);
    for (int i = 0; i < 5; ++i)
        header.further[i] = h.U8(100 + i);
    if (!RpgFindDataOffset(path, header.headerLength, PF_FORMAT_HEX, header.dataOffset)) {
        DebugHistoryLog(&RpgHistory(), "Could not find data offset in prepped file");
        return RPG_ERR_NOT_FOR_PATH;
    }
    return RPG_OK;
}

std::uint16_t RpgLanguageNumber(const char* code)
{
    static constexpr const char* kCodes[] = {"en", "de", "es", "fr", "da", "fi", "it", "pt", "sv", "nl", "hu",
                                             "pl", "zz", "cs", "no", "ru", "ja", "tr", "iw", "el", "lt", "lv",
                                             "hr", "bg", "ro", "ko", "sr", "zh", "is", "ar", "et", "sk", "sl"};
    if (code == nullptr)
        return 0;
    for (std::size_t i = 0; i < std::size(kCodes); ++i)
        if (std::strncmp(code, kCodes[i], 2) == 0)
            return static_cast<std::uint16_t>(i + 1);
    return 0;
}

bool RpgAppMeantFor(const RpgDevice& device, const RpgAppHeader& header)
{
    return AddressMatches(device.address, header.target, header.further) ||
           NameMatches(device, header.nameClass, header.nameFunction);
}

std::uint32_t RpgMatchApplication(const RpgDevice& device, const RpgAppHeader& header)
{
    if (!PartFits(device, header.lowestPart, header.highestPart))
        return RPG_ERR_DOES_NOT_FIT;
    if (device.kind != header.kind)
        return RPG_ERR_KIND;
    if (device.bootMode)
        return RPG_OK;
    const bool noLowest = header.lowestBoot == "NONE " || header.lowestBoot.rfind("NONE", 0) == 0;
    const bool noHighest = header.highestBoot == "NONE " || header.highestBoot.rfind("NONE", 0) == 0;
    if ((!noLowest && device.bootVersion < header.lowestBoot) ||
        (!noHighest && device.bootVersion > header.highestBoot))
        return RPG_ERR_BOOT_VERSION;
    if ((device.flags & RPG_INFO_APPLICATION_VERSION) == 0)
        return RPG_ERR_UP_TO_DATE;
    return device.applicationVersion < header.imageVersion ? RPG_OK : RPG_ERR_UP_TO_DATE;
}

bool RpgLanguageMeantFor(const RpgDevice& device, const RpgLanguageHeader& header)
{
    return AddressMatches(device.address, header.target, header.further) ||
           NameMatches(device, header.nameClass, header.nameFunction);
}

std::uint32_t RpgMatchLanguage(const RpgDevice& device, const RpgLanguageHeader& header)
{
    if (!PartFits(device, header.lowestPart, header.highestPart))
        return RPG_ERR_DOES_NOT_FIT;
    if (device.kind != header.kind)
        return RPG_ERR_KIND;
    if (device.bootMode)
        return RPG_ERR_DOES_NOT_FIT;
    const bool useNew = device.needsApplication && !device.newVersion.empty();
    if (!useNew && (device.flags & RPG_INFO_APPLICATION_VERSION) == 0)
        return RPG_ERR_DOES_NOT_FIT;
    const std::string& version = useNew ? device.newVersion : device.applicationVersion;
    if (version.substr(0, 3) != header.fileVersion.substr(0, 3))
        return RPG_ERR_DOES_NOT_FIT;
    for (std::size_t i = 0; i < RpgDevice::kLanguages; ++i) {
        const RpgLanguageEntry& entry = device.languages[i];
        if (entry.number != 0 && entry.number == header.language)
            return entry.installed < header.fileVersion ? RPG_OK : RPG_ERR_UP_TO_DATE;
    }
    return RPG_ERR_NO_LANGUAGE;
}

bool RpgLanguageNeeded(const RpgDevice& device, const RpgLanguageHeader& header, bool controllerUpdate,
                       std::uint16_t displayLanguage)
{
    if (!RpgLanguageMeantFor(device, header))
        return false;
    const std::uint32_t result = RpgMatchLanguage(device, header);
    if (result != RPG_OK && result != RPG_ERR_NO_LANGUAGE && result != RPG_ERR_UP_TO_DATE)
        return false;
    if (!device.waitForRestart && controllerUpdate)
        return false;
    return result == RPG_OK || (result == RPG_ERR_NO_LANGUAGE && header.language == displayLanguage);
}

std::uint32_t RpgIncompatiblePair(const std::vector<RpgDevice>& devices, std::uint8_t rowAddress)
{
    if (rowAddress != 28 && rowAddress != 156)
        return RPG_OK;
    int there = 0;
    bool old = false;
    for (const RpgDevice& device : devices) {
        if (device.address != 28 && device.address != 156)
            continue;
        ++there;
        if (device.bootVersion <= "2.00" && device.partNumber >= "00000" && device.partNumber <= "00049")
            old = true;
    }
    return there >= 2 && old ? RPG_ERR_INCOMPATIBLE : RPG_OK;
}
