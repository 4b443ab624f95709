#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SettingsFile;

// One file of a display version: its name relative to the card's root (and
// to the system medium's root) and its CRC-32.
struct ManifestEntry {
    std::string name;
    std::uint32_t crc = 0;
};

// The update manifest "ManifestFile.sdm" in the card's root: the display
// version it carries with its files and boot file, the controllers' files
// and the display hardware it fits. A manifest that fails any check is never
// partly used: the object is reset.
//
// Names from the card are refused (48) unless they stay where they belong:
// every name is a relative path of plain names, the version is a folder name
// "V_..." of at most 30 characters, every version file lies inside that
// folder, and every file to be read resolves inside the card's folder.
class ManifestFile {
public:
    static constexpr const char* kFileName = "ManifestFile.sdm";
    static constexpr const char* kCrcFileName = "ManifestFile.crc";
    static constexpr const char* kInstalledFolder = "PlatformVI";

    ManifestFile() { Reset(); }

    void Reset();
    // 0 when the card's manifest was read and its CRC holds, else 12, 44, 48
    // or 81 (the object is then reset).
    std::uint32_t ReadFromCard();
    // The format's CRC check alone. The card is only read: a CRC kept in the
    // file is checked over its text with that value as ten zeros.
    bool CheckCrc() const;
    // True when the card's payload version is newer than the installed
    // version's (the running version folder's manifest).
    bool IsVersionNewer() const;
    // True when this display's hardware version lies in the manifest's range.
    bool CheckHardware() const;
    // True when the manifest has a display section ("PayloadVersion").
    bool HasDisplayPayload() const { return m_payloadVersion != kUnset; }

    // "KX3B" for the basic personality, "ZQDA" for the advanced one.
    static const char* DisplaySectionName();
    // The hardware version text of the revision bytes (byte 2 the minor,
    // byte 3 the board revision).
    static std::string HardwareText(std::uint8_t minor, std::uint8_t board);
    // The payload version of an installed manifest ("PlatformVI" in the
    // folder of that path kind on the system medium), "" when it cannot be
    // read.
    static std::string InstalledPayloadVersion(std::int32_t kind, const char* folder);
    // The running version's "UpgradeDate" (written when that version was
    // installed from a card), "" when it has none or cannot be read.
    static std::string InstalledUpgradeDate();

    std::uint32_t FormatVersion() const { return m_formatVersion; }
    const std::string& SystemBundleVersion() const { return m_systemBundleVersion; }
    const std::string& PayloadVersion() const { return m_payloadVersion; }
    const std::string& MinHardwareVersion() const { return m_minHardware; }
    const std::string& MaxHardwareVersion() const { return m_maxHardware; }
    const ManifestEntry& BootFile() const { return m_bootFile; }
    std::uint8_t NorFileCount() const { return m_norFileCount; }
    const std::string& NorFile() const { return m_norFile; }
    std::uint32_t NandFileCount() const { return m_nandFileCount; }
    const std::vector<ManifestEntry>& NandFiles() const { return m_nandFiles; }
    std::uint32_t AppFileCount() const { return m_appFileCount; }
    const std::vector<std::string>& AppFiles() const { return m_appFiles; }
    std::uint32_t LangFileCount() const { return m_langFileCount; }
    const std::vector<std::string>& LangFiles() const { return m_langFiles; }

    static constexpr const char* kUnset = "------";

private:
    std::uint32_t Read(SettingsFile* file);
    std::uint32_t ReadDisplaySection(SettingsFile* file);
    std::uint32_t ReadControllerSection(SettingsFile* file);

    std::uint32_t m_formatVersion = 0;
    std::string m_systemBundleVersion;
    std::string m_payloadVersion;
    std::string m_minHardware;
    std::string m_maxHardware;
    ManifestEntry m_bootFile;
    std::uint8_t m_norFileCount = 0;
    std::string m_norFile;
    std::uint32_t m_nandFileCount = 0;
    std::vector<ManifestEntry> m_nandFiles;
    std::uint32_t m_appFileCount = 0;
    std::vector<std::string> m_appFiles;
    std::uint32_t m_langFileCount = 0;
    std::vector<std::string> m_langFiles;
};

// The safe-name rules above, for the display update and the tests.
// A version folder name: "V_" and 1 to 28 of [0-9A-Za-z._-].
bool RpgIsVersionFolderName(const std::string& name);
// A card file name (relative to the card's root) that resolves inside it.
bool RpgIsCardFile(const std::string& name);
// A version file: a card file whose first part is the version folder and
// which names something inside it.
bool RpgIsVersionFile(const std::string& name, const std::string& version);
// Numbers, not texts, are compared: V_2.10.0 is newer than V_2.9.5.
bool RpgIsVersionNewer(const std::string& candidate, const std::string& installed);
