/*
 * Loads the update manifest from the card's root and decides whether the update it describes fits
 * this display and is newer than the installed one. ReadFromCard() drives the work: it resets the
 * object, parses the format version first, then the display and controller sections, and then runs
 * the CRC check which that version selects. Any failure on the way resets the object again, so the
 * accessors hold manifest data only after RPG_OK. The name predicates decide which version folder,
 * boot, version and controller file names are accepted, and the version and hardware tests work on
 * the texts stored by the parse.
 */
#include "Reprogramming/ManifestFile.hpp"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "FileSystem/FSFiles.hpp"
#include "FileSystem/FSPaths.hpp"
#include "FileSystem/SettingsFile.hpp"
#include "MfgInfo/MfgInfo.hpp"
#include "OSWrapper/Crc.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "Reprogramming/RpgCommon.hpp"

namespace {

constexpr const char* kManifestSection = "Manifest";
constexpr const char* kControllerSection = "PF";
constexpr std::size_t kCrcField = 10;
constexpr std::size_t kCardVersionCut = 12;
constexpr std::size_t kVersionFolderMax = 28;

// Asks for the size with a null buffer first, then reads into a buffer of that size. `out` is
// written only on success, so a default such as "------" survives an absent key.
bool ReadString(SettingsFile* file, const char* section, const char* key, std::string& out)
{
    const std::uint32_t needed = SDGetValue(file, section, key, SD_TYPE_STRING, nullptr, 0);
    if (needed == 0)
        return false;
    std::string text(needed, '\0');
    if (SDGetValue(file, section, key, SD_TYPE_STRING, text.data(), needed) == 0)
        return false;
    // The size counts the terminating NUL: "V_1" needs 4 and is cut back to 3. A NUL left in the
    // text would fail the character test in RpgIsVersionFolderName().
    text.resize(needed - 1);
    out = std::move(text);
    return true;
}

// `out` keeps its old value when the key is absent. Callers preset 0 and often ignore the result,
// so an absent count or CRC reads as 0.
bool ReadNumber(SettingsFile* file, const char* section, const char* key, std::uint32_t& out)
{
    std::uint32_t value = 0;
    if (SDGetValue(file, section, key, SD_TYPE_UNSIGNED, &value, sizeof value) == 0)
        return false;
    out = value;
    return true;
}

// Builds the keys of a counted list, which start at 1: "File" and 1 give "File1".
std::string Numbered(const char* key, std::uint32_t n) { return key + std::to_string(n); }

std::string CardPath(const char* file) { return FSGetPath(FS_MEDIUM_CARD, FS_PATH_MEDIA_ROOT, "", file); }

SettingsFile* OpenCardManifest() { return SDOpenSharedData(FS_MEDIUM_CARD, FS_PATH_MEDIA_ROOT, "", ManifestFile::kFileName, 0, 0); }

std::uint32_t Malformed(const char* what, const std::string& name)
{
    DebugPrintf("Reprogramming: ERROR - manifest refused: %s \"%s\" is not a safe name\n", what, name.c_str());
    DebugHistoryLog(&RpgHistory(), "Manifest names a path outside its folder");
    return RPG_ERR_MALFORMED;
}

// The stored decimal value of a CRC field.
std::uint32_t ParseCrc(const std::string& text)
{
    // Ten digits hold the largest 32-bit value, 4294967295. Conversion stops at the first
    // character that is not a digit, so a line end after a shorter number does no harm, and an
    // empty text gives 0.
    return static_cast<std::uint32_t>(std::strtoul(text.substr(0, kCrcField).c_str(), nullptr, 10));
}

// Format 4 keeps its CRC in a file of its own, so the manifest is summed exactly as it lies on the
// card, without the zeroing CheckStoredCrc() needs.
bool CheckV4Crc()
{
    const std::string crcPath = CardPath(ManifestFile::kCrcFileName);
    std::FILE* file = crcPath.empty() ? nullptr : FSOpenFile(crcPath.c_str(), "rb");
    if (file == nullptr) {
        DebugHistoryLog(&RpgHistory(), "Cannot open manifest CRC file for v4");
        return false;
    }
    char stored[kCrcField + 1] = {};
    const std::size_t got = std::fread(stored, 1, kCrcField, file);
    std::fclose(file);
    std::uint32_t crc = 0xFFFFFFFFu;
    if (!RpgFileCrc(CardPath(ManifestFile::kFileName).c_str(), crc))
        DebugHistoryLog(&RpgHistory(), "Cannot calculate CRC on manifest file");
    // Only the `got` characters really read are parsed, so a CRC file with fewer than ten
    // characters is accepted if its number matches.
    return crc == ParseCrc(std::string(stored, got));
}

// The CRC covers the file as it reads with its own value written as ten
// zeros: that text is made in memory by the settings writer, and the card is
// never written.
bool CheckStoredCrc(std::uint32_t formatVersion)
{
    ScopedSettingsFile file(OpenCardManifest());
    if (!file) {
        DebugHistoryLog(&RpgHistory(), "Could not open manifest for v3 CRC check");
        return false;
    }
    std::string stored;
    // The stored value has to be taken out before the zeros replace it below, or the sum would be
    // compared with 0.
    if (!ReadString(file.Get(), kManifestSection, "ManifestCRC", stored)) {
        DebugHistoryLog(&RpgHistory(), "No CRC in Manifest for Version %d", formatVersion);
        return false;
    }
    const char zeros[] = "0000000000";
    // `sizeof zeros` is 11 and passes the terminator along, matching the sizes ReadString() gets
    // back.
    if (SDSetValue(file.Get(), kManifestSection, "ManifestCRC", SD_TYPE_STRING, zeros, sizeof zeros) == 0)
        return false;
    const std::string text = SDGetText(file.Get());
    const std::uint32_t crc = Crc32Update(text.data(), static_cast<std::uint32_t>(text.size()), 0xFFFFFFFFu);
    return crc == ParseCrc(stored);
}

}  // namespace

// The length is tested first, so "V_" alone is refused and the loop has at least one character to
// look at. The permitted characters include no path separator, so the name cannot span two
// folders.
bool RpgIsVersionFolderName(const std::string& name)
{
    if (name.size() < 3 || name.size() > 2 + kVersionFolderMax || name.compare(0, 2, "V_") != 0)
        return false;
    for (std::size_t n = 2; n < name.size(); ++n) {
        // isalnum() is undefined for negative values, which a plain char above 0x7F can have.
        const unsigned char c = static_cast<unsigned char>(name[n]);
        if (!(std::isalnum(c) != 0 || c == '.' || c == '_' || c == '-'))
            return false;
    }
    return FSIsPathPart(name.c_str());
}

// Tests the name twice: first as text, then as the full path it resolves to on the card. An empty
// resolved path counts as a refusal.
bool RpgIsCardFile(const std::string& name)
{
    if (!FSIsRelativePath(name.c_str()))
        return false;
    const std::string path = CardPath(name.c_str());
    return !path.empty() && FSIsInsideMedium(FS_MEDIUM_CARD, path.c_str());
}

bool RpgIsVersionFile(const std::string& name, const std::string& version)
{
    // At least one character must follow the separator: for "V_2.9.5" (7 characters) the name
    // needs 9 or more. The same test keeps the index of the separator below in range.
    if (!RpgIsCardFile(name) || name.size() <= version.size() + 1 || name.compare(0, version.size(), version) != 0)
        return false;
    // Without the separator test "V_2.9.50/a" would pass as a file of version "V_2.9.5", since it
    // begins with the same text.
    const char separator = name[version.size()];
    if (separator != '\\' && separator != '/')
        return false;
    // The same relative name is also used on the system medium, so it has to resolve inside that
    // one too.
    const std::string path = FSGetPath(FS_MEDIUM_SYS_FLASH, FS_PATH_MEDIA_ROOT, "", name.c_str());
    return !path.empty() && FSIsInsideMedium(FS_MEDIUM_SYS_FLASH, path.c_str());
}

// These defaults carry meaning. kUnset is what HasDisplayPayload() tests for, and the zero counts
// are what the section readers keep when a count key is absent. A maximum hardware text of
// "000000" sorts below every "0x..." text, so a range that was never read matches no display.
void ManifestFile::Reset()
{
    m_formatVersion = 0;
    m_systemBundleVersion = kUnset;
    m_payloadVersion = kUnset;
    m_minHardware = "000000";
    m_maxHardware = "000000";
    m_bootFile = {};
    m_norFileCount = 0;
    m_norFile.clear();
    m_nandFileCount = 0;
    m_nandFiles.clear();
    m_appFileCount = 0;
    m_appFiles.clear();
    m_langFileCount = 0;
    m_langFiles.clear();
}

const char* ManifestFile::DisplaySectionName()
{
    // The personality is asked for once, at the first call, and the answer is kept for the life of
    // the program.
    static const char* const name = MfgInfoIsBasicPersonality() ? "KX3B" : "ZQDA";
    return name;
}

// Board revisions up to 2 become a character and the minor a digit: board 1, minor 2 gives "0xa2".
// Higher boards give 'z' and the board number without the minor, so board 3 gives "0xz3", which
// sorts after the 'a' and 'b' texts in CheckHardware().
std::string ManifestFile::HardwareText(std::uint8_t minor, std::uint8_t board)
{
    char text[16];
    if (board > 2)
        std::snprintf(text, sizeof text, "0xz%d", board);
    else
        std::snprintf(text, sizeof text, "0x%c%c", board + 96, minor + 48);
    return text;
}

std::uint32_t ManifestFile::ReadFromCard()
{
    Reset();
    SettingsFile* file = OpenCardManifest();
    if (file == nullptr) {
        DebugHistoryLog(&RpgHistory(), "Could not find Manifest File on media");
        return RPG_ERR_OPEN;
    }
    // Parsing comes before the CRC check because CheckCrc() needs m_formatVersion to choose its
    // method. The file is closed in between, since the check opens the manifest for itself.
    std::uint32_t result = Read(file);
    SDCloseSharedData(file);
    if (result == RPG_OK && !CheckCrc())
        result = RPG_ERR_CRC;
    // Covers a parse that stopped halfway as well as a wrong CRC: lists already filled are emptied
    // again.
    if (result != RPG_OK)
        Reset();
    return result;
}

std::uint32_t ManifestFile::Read(SettingsFile* file)
{
    std::uint32_t version = 0;
    // The result can be ignored: an absent key leaves 0, which the range test refuses.
    ReadNumber(file, kManifestSection, "Version", version);
    if (version == 0 || version > 4) {
        DebugHistoryLog(&RpgHistory(), "Manifest File Version Unknown: %u", version);
        return RPG_ERR_MALFORMED;
    }
    m_formatVersion = version;
    std::uint32_t isGui = 0;
    ReadNumber(file, kManifestSection, "IsGUI", isGui);
    // Only format 4 has to declare itself for this path; formats 1 to 3 pass whatever "IsGUI"
    // holds.
    if (version == 4 && isGui == 0) {
        DebugHistoryLog(&RpgHistory(), "Manifest not for GUI reprogramming. Ignore image.");
        return RPG_ERR_NOT_FOR_PATH;
    }
    ReadString(file, kManifestSection, "SystemBundleVersion", m_systemBundleVersion);
    const std::uint32_t display = ReadDisplaySection(file);
    return display != RPG_OK ? display : ReadControllerSection(file);
}

std::uint32_t ManifestFile::ReadDisplaySection(SettingsFile* file)
{
    const char* section = DisplaySectionName();
    std::string payload;
    // No payload version is not an error: the manifest may carry controller files only.
    // m_payloadVersion stays kUnset and Read() goes on to the controller section.
    if (!ReadString(file, section, "PayloadVersion", payload)) {
        DebugHistoryLog(&RpgHistory(), "No update for this display (version not present)");
        return RPG_OK;
    }
    // The version is checked before it is stored because the "File" entries below are measured
    // against it as their folder.
    if (!RpgIsVersionFolderName(payload))
        return Malformed("PayloadVersion", payload);
    m_payloadVersion = payload;
    ReadString(file, section, "MinHardwareVersion", m_minHardware);
    ReadString(file, section, "MaxHardwareVersion", m_maxHardware);
    if (!ReadString(file, section, "BootFile", m_bootFile.name)) {
        DebugHistoryLog(&RpgHistory(), "No boot file listed in Manifest File");
        return RPG_ERR_MALFORMED;
    }
    if (!RpgIsCardFile(m_bootFile.name))
        return Malformed("BootFile", m_bootFile.name);
    ReadNumber(file, section, "BootFileCRC", m_bootFile.crc);
    std::uint32_t norCount = 0;
    ReadNumber(file, section, "NumNORFiles", norCount);
    m_norFileCount = static_cast<std::uint8_t>(norCount);
    if (m_norFileCount != 0 && !ReadString(file, section, "NORFile", m_norFile)) {
        DebugHistoryLog(&RpgHistory(), "NORfile not listed in Manifest File");
        return RPG_ERR_MALFORMED;
    }
    ReadNumber(file, section, "NumNANDFiles", m_nandFileCount);
    // A count higher than the entries present ends at the first absent "File" key with an error,
    // so the vector grows only by names that were read and accepted.
    for (std::uint32_t n = 1; n <= m_nandFileCount; ++n) {
        ManifestEntry entry;
        ReadNumber(file, section, Numbered("FileCRC", n).c_str(), entry.crc);
        if (!ReadString(file, section, Numbered("File", n).c_str(), entry.name)) {
            DebugHistoryLog(&RpgHistory(), "NANDfile%d not listed in Manifest File", n);
            return RPG_ERR_MALFORMED;
        }
        if (!RpgIsVersionFile(entry.name, m_payloadVersion))
            return Malformed("File", entry.name);
        m_nandFiles.push_back(std::move(entry));
    }
    return RPG_OK;
}

std::uint32_t ManifestFile::ReadControllerSection(SettingsFile* file)
{
    // Ties the keys of a list to the members it fills. The references let one loop write both
    // lists, even though the table itself is const.
    struct List {
        const char* countKey;
        const char* key;
        const char* missing;
        std::uint32_t& count;
        std::vector<std::string>& names;
    };
    const List lists[] = {
        {"NumPFAppFiles", "PFAppFile", "PFAppFile%d not listed in Manifest File", m_appFileCount, m_appFiles},
        {"NumPFLangFiles", "PFLangFile", "PFLangFile%d not listed in Manifest File", m_langFileCount, m_langFiles},
    };
    for (const List& list : lists) {
        // Without a count key the member keeps the 0 from Reset() and the list is skipped, so a
        // manifest without controller files still succeeds.
        ReadNumber(file, kControllerSection, list.countKey, list.count);
        for (std::uint32_t n = 1; n <= list.count; ++n) {
            std::string name;
            if (!ReadString(file, kControllerSection, Numbered(list.key, n).c_str(), name)) {
                DebugHistoryLog(&RpgHistory(), list.missing, n);
                return RPG_ERR_MALFORMED;
            }
            if (!RpgIsCardFile(name))
                return Malformed(list.key, name);
            list.names.push_back(std::move(name));
        }
    }
    return RPG_OK;
}

// A reset object has format version 0 and fails here without the card being opened.
bool ManifestFile::CheckCrc() const
{
    if (m_formatVersion == 4)
        return CheckV4Crc();
    return m_formatVersion >= 1 && m_formatVersion <= 3 && CheckStoredCrc(m_formatVersion);
}

std::string ManifestFile::InstalledPayloadVersion(std::int32_t kind, const char* folder)
{
    ScopedSettingsFile file(SDOpenSharedData(FS_MEDIUM_SYS_FLASH, kind, folder, kFileName, 0, 0));
    std::string version;
    if (file)
        ReadString(file.Get(), DisplaySectionName(), "PayloadVersion", version);
    return version;
}

std::string ManifestFile::InstalledUpgradeDate()
{
    ScopedSettingsFile file(SDOpenSharedData(FS_MEDIUM_SYS_FLASH, FS_PATH_VERSIONED, kInstalledFolder, kFileName, 0, 0));
    std::string date;
    if (file)
        ReadString(file.Get(), DisplaySectionName(), "UpgradeDate", date);
    return date;
}

// Returns false when the installed version cannot be determined, so an unreadable manifest on the
// system medium never makes the card's version count as newer.
bool ManifestFile::IsVersionNewer() const
{
    ScopedSettingsFile file(SDOpenSharedData(FS_MEDIUM_SYS_FLASH, FS_PATH_VERSIONED, kInstalledFolder, kFileName, 0, 0));
    if (!file) {
        DebugHistoryLog(&RpgHistory(), "Cannot open display manifest file in IsVersionNewer()");
        return false;
    }
    std::string installed;
    if (!ReadString(file.Get(), DisplaySectionName(), "PayloadVersion", installed)) {
        DebugHistoryLog(&RpgHistory(), "Version not found in display manifest file in IsVersionNewer()");
        return false;
    }
    // Only the card's text is cut, to 12 characters: "V_12.34.56-rc1" is compared as
    // "V_12.34.56-r". A shorter text is used whole.
    return RpgIsVersionNewer(m_payloadVersion.substr(0, kCardVersionCut), installed);
}

bool RpgIsVersionNewer(const std::string& candidate, const std::string& installed)
{
    std::uint32_t a[3];
    std::uint32_t b[3];
    RpgVersionNumbers(candidate, a);
    RpgVersionNumbers(installed, b);
    // The first number that differs decides: 3.0.1 against 2.9.9 is settled by 3 > 2 alone. Equal
    // versions are not newer.
    for (int n = 0; n < 3; ++n)
        if (a[n] != b[n])
            return a[n] > b[n];
    return false;
}

// Format 1 never fits, and neither does a display whose revision cannot be read.
bool ManifestFile::CheckHardware() const
{
    if (m_formatVersion < 2)
        return false;
    std::uint8_t revision[4] = {};
    if (MfgInfoGetHardwareRevision(revision) != 0)
        return false;
    const std::string text = HardwareText(revision[2], revision[3]);
    // Both ends are inclusive and compared as text. This works because the texts share the "0x"
    // prefix and put the board before the minor: "0xa2" lies between "0xa1" and "0xb0".
    return std::strcmp(text.c_str(), m_minHardware.c_str()) >= 0 && std::strcmp(text.c_str(), m_maxHardware.c_str()) <= 0;
}
