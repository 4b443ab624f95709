#pragma once

#include <cstdint>
#include <string>

class ManifestFile;

// What the display update needs of the reprogramming task it runs in.
class DisplayUpdateHost {
public:
    virtual ~DisplayUpdateHost() = default;
    virtual void SetSessionState(std::uint32_t state, std::uint32_t value) = 0;
    virtual std::uint32_t SessionState() const = 0;
    // MT_RPG_ERROR for the display with the alarm flag (session state 8).
    virtual void ReportError(std::uint16_t code) = 0;
    virtual void SendProgress(std::uint32_t percent) = 0;
    virtual bool CardPresent() const = 0;
    // A controller or language update follows the display's.
    virtual bool ControllerUpdatePending() const = 0;
};

// The display's version folders "V_<version>" on the system medium: installing
// one from the card with a CRC-32 check of every copied file, switching to one
// still in the flash, and deleting the others. The boot chain follows: the
// active boot file "launcher.lnk", the system files pointer and the Mini-OS
// flag of the boot loader's configuration in NOR flash.
class DisplayUpdate {
public:
    static constexpr const char* kBootFile = "launcher.lnk";
    static constexpr const char* kProtectionMarker = "SafeModeDoNotDelete";
    static constexpr const char* kPointerFile = "\\NAND Flash\\TempReprogrammingFiles\\SystemFilesPath.txt";
    static constexpr std::uint32_t kWatchdog = 5;
    static constexpr std::uint32_t kMiniOSFlagWord = 17;
    static constexpr std::uint32_t kResetWord = 22;

    explicit DisplayUpdate(DisplayUpdateHost& host) : m_host(host) {}

    // Installs the payload of the manifest; ends in state 6 (value 0) or after
    // an error report (state 8); a pulled card just ends it.
    void InstallFromCard(const ManifestFile& manifest);
    // Makes an existing version folder the boot version (state 6 on success).
    void SwitchToOnBoard(const std::string& folder);
    // Every version folder except the running one and the protected ones,
    // and the system files pointer.
    void DeleteOtherVersions();
    // Words 17 (to 1) and 22 (10 to 0) of the boot loader's configuration:
    // 0 or 62.
    static std::uint32_t SetMiniOSFlag();
    // 0, 81, 12 or 16.
    std::uint32_t WriteSystemFilesPointer(const std::string& version);
    // Copies, overwriting, and checks the copy's CRC-32: 0, 51, 15, 12 or 44;
    // a failed copy or check deletes the other versions and is reported.
    std::uint32_t CopyWithCrcCheck(const std::string& source, const std::string& destination, std::uint32_t crc);
    // Pointer and Mini-OS flag; on a failure the running version's boot file
    // is restored and the failure reported.
    std::uint32_t Activate(const std::string& version);

    // The device paths of a version folder and of the active boot file.
    static std::string VersionFolderPath(const std::string& version);
    static std::string ActiveBootFilePath();
    // The running version folder's name.
    static std::string RunningVersion();

private:
    // The boot file goes to a file beside the active one, is checked there
    // and renamed into place, so that a failure leaves the old one whole.
    std::uint32_t ReplaceBootFile(const std::string& source, const std::uint32_t* crc);
    void RestoreBootFile();
    void WriteUpgradeDate(const std::string& version);

    DisplayUpdateHost& m_host;
};
