#include "Reprogramming/DisplayUpdate.hpp"

#include <cstdio>
#include <cstring>
#include <list>
#include <vector>

#include "FileSystem/FSFiles.hpp"
#include "FileSystem/FSPaths.hpp"
#include "FileSystem/NonRecursiveDirectorySearcher.hpp"
#include "FileSystem/SettingsFile.hpp"
#include "MfgInfo/BootConfig.hpp"
#include "MfgInfo/NorFlash.hpp"
#include "NRVUtilities/DateTime.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "Reprogramming/ManifestFile.hpp"
#include "Reprogramming/RpgCommon.hpp"
#include "SystemManager/SysMgrAPI.hpp"

namespace {

constexpr std::uint32_t kErrorState = 8;
constexpr std::uint32_t kInstallingState = 3;
constexpr std::uint32_t kCompletedState = 6;
constexpr const char* kTemporaryBootFile = "launcher.lnk.new";

std::string SystemPath(const std::string& relative)
{
    return FSGetPath(FS_MEDIUM_SYS_FLASH, FS_PATH_MEDIA_ROOT, "", relative.c_str());
}

std::string CardFilePath(const std::string& relative)
{
    return FSGetPath(FS_MEDIUM_CARD, FS_PATH_MEDIA_ROOT, "", relative.c_str());
}

std::string Join(const std::string& folder, const char* name) { return folder + "\\" + name; }

void PutWord(std::uint8_t* bytes, std::uint32_t word, std::uint32_t value)
{
    for (int n = 0; n < 4; ++n)
        bytes[word * 4 + n] = static_cast<std::uint8_t>(value >> (8 * n));
}

std::uint32_t GetWord(const std::uint8_t* bytes, std::uint32_t word)
{
    std::uint32_t value = 0;
    for (int n = 0; n < 4; ++n)
        value |= std::uint32_t{bytes[word * 4 + n]} << (8 * n);
    return value;
}

}  // namespace

std::string DisplayUpdate::VersionFolderPath(const std::string& version) { return SystemPath(version); }

std::string DisplayUpdate::ActiveBootFilePath() { return SystemPath(kBootFile); }

std::string DisplayUpdate::RunningVersion()
{
    char name[64] = {};
    FSGetVersionFolderName(name, sizeof name);
    return name;
}

void DisplayUpdate::InstallFromCard(const ManifestFile& manifest)
{
    m_host.SetSessionState(kInstallingState, 0);
    DeleteOtherVersions();
    SysMgrResetWatchdog(kWatchdog);
    if (m_host.SessionState() == kErrorState)
        return;
    const std::uint32_t total = manifest.NorFileCount() + static_cast<std::uint32_t>(manifest.NandFiles().size());
    std::uint32_t progress = manifest.NorFileCount() * 100u;
    for (const ManifestEntry& file : manifest.NandFiles()) {
        SysMgrResetWatchdog(kWatchdog);
        const std::string destination = SystemPath(file.name);
        if (destination.empty() || !FSCreateDirectoryPath(destination.c_str(), true, true)) {
            DebugHistoryLog(&RpgHistory(), "Could not create the folder of a version file");
            m_host.ReportError(RPG_ERR_FOLDER);
            DeleteOtherVersions();
            return;
        }
        if (CopyWithCrcCheck(CardFilePath(file.name), destination, file.crc) != RPG_OK)
            return;
        progress += 100;
        m_host.SendProgress(total == 0 ? 100 : progress / total);
    }
    SysMgrResetWatchdog(kWatchdog);
    if (!m_host.CardPresent() || m_host.SessionState() == kErrorState)
        return;

    const std::string version = manifest.PayloadVersion();
    const std::string installed =
        SystemPath(version + "\\" + ManifestFile::kInstalledFolder + "\\" + ManifestFile::kFileName);
    if (installed.empty() || !FSCreateDirectoryPath(installed.c_str(), true, true) ||
        !FSCopyFile(CardFilePath(ManifestFile::kFileName).c_str(), installed.c_str())) {
        DebugHistoryLog(&RpgHistory(), "Manifest file could not be copied to new version folder");
        m_host.ReportError(RPG_ERR_COPY);
        DeleteOtherVersions();
        return;
    }
    const std::uint32_t crc = manifest.BootFile().crc;
    // The version keeps its own boot file, which a later switch back to it
    // makes the active one again.
    if (CopyWithCrcCheck(CardFilePath(manifest.BootFile().name), Join(SystemPath(version), kBootFile), crc) !=
        RPG_OK) {
        DebugHistoryLog(&RpgHistory(), "Boot file could not be copied to new version folder");
        return;
    }
    if (const std::uint32_t result = ReplaceBootFile(CardFilePath(manifest.BootFile().name), &crc); result != RPG_OK) {
        DebugHistoryLog(&RpgHistory(), "Boot file could not be copied to new version folder");
        if (result == RPG_ERR_MEDIA)
            return;
        m_host.ReportError(static_cast<std::uint16_t>(result));
        DeleteOtherVersions();
        return;
    }
    if (Activate(version) != RPG_OK)
        return;
    WriteUpgradeDate(version);
    if (!m_host.ControllerUpdatePending())
        m_host.SetSessionState(kCompletedState, 0);
}

void DisplayUpdate::WriteUpgradeDate(const std::string& version)
{
    const std::string folder = version + "\\" + ManifestFile::kInstalledFolder;
    ScopedSettingsFile file(
        SDOpenSharedData(FS_MEDIUM_SYS_FLASH, FS_PATH_MEDIA_ROOT, folder.c_str(), ManifestFile::kFileName, 1, 0));
    if (!file) {
        DebugHistoryLog(&RpgHistory(), "Could not open the installed manifest for its upgrade date");
        return;
    }
    const DateTime now = DateTime::Now();
    char date[16];
    std::snprintf(date, sizeof date, "%02d-%02d-%d", now.GetLocalDay(), now.GetLocalMonth(), now.GetLocalYear());
    SDSetValue(file.Get(), ManifestFile::DisplaySectionName(), "UpgradeDate", SD_TYPE_STRING, date, sizeof date);
}

std::uint32_t DisplayUpdate::ReplaceBootFile(const std::string& source, const std::uint32_t* crc)
{
    const std::string active = ActiveBootFilePath();
    const std::string temporary = SystemPath(kTemporaryBootFile);
    if (active.empty() || temporary.empty())
        return RPG_ERR_COPY;
    std::uint32_t result = RPG_OK;
    if (crc != nullptr) {
        result = CopyWithCrcCheck(source, temporary, *crc);
    } else if (!FSCopyFile(source.c_str(), temporary.c_str())) {
        result = RPG_ERR_COPY;
    }
    if (result == RPG_OK && !FSMoveFile(temporary.c_str(), active.c_str()))
        result = RPG_ERR_COPY;
    if (result != RPG_OK && FSPathExists(temporary.c_str()))
        FSDeleteFile(temporary.c_str());
    return result;
}

std::uint32_t DisplayUpdate::CopyWithCrcCheck(const std::string& source, const std::string& destination,
                                              std::uint32_t crc)
{
    if (!m_host.CardPresent())
        return RPG_ERR_MEDIA;
    std::uint32_t result = RPG_OK;
    std::uint32_t copied = 0;
    if (!FSCopyFile(source.c_str(), destination.c_str())) {
        DebugHistoryLog(&RpgHistory(), "The file could not be copied to new version");
        result = RPG_ERR_COPY;
    } else if (!RpgFileCrc(destination.c_str(), copied)) {
        DebugHistoryLog(&RpgHistory(), "Could not open file for CRC check");
        result = RPG_ERR_OPEN;
    } else if (copied != crc) {
        DebugHistoryLog(&RpgHistory(), "CRC error on file just copied");
        result = RPG_ERR_CRC;
    }
    if (result != RPG_OK) {
        if (FSPathExists(destination.c_str()))
            FSDeleteFile(destination.c_str());
        DeleteOtherVersions();
        m_host.ReportError(static_cast<std::uint16_t>(result));
        return result;
    }
    if (!FSSetReadOnly(destination.c_str(), false))
        DebugHistoryLog(&RpgHistory(), "Unable to clear read-only flag");
    return RPG_OK;
}

std::uint32_t DisplayUpdate::WriteSystemFilesPointer(const std::string& version)
{
    const std::string target = SystemPath(version + "\\SystemFiles");
    if (target.empty()) {
        DebugHistoryLog(&RpgHistory(), "Failed to construct path to system files");
        return RPG_ERR_NOT_FOR_PATH;
    }
    FSCreateDirectoryPath(kPointerFile, true, true);
    std::FILE* file = FSOpenFile(kPointerFile, "wb");
    if (file == nullptr) {
        DebugHistoryLog(&RpgHistory(), "Failed to create pointer to system files");
        return RPG_ERR_OPEN;
    }
    const bool written = std::fwrite(target.data(), 1, target.size(), file) == target.size();
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        DebugHistoryLog(&RpgHistory(), "Failed to write path to system files to pointer");
        return RPG_ERR_WRITE;
    }
    return RPG_OK;
}

std::uint32_t DisplayUpdate::SetMiniOSFlag()
{
    // The whole sector is read and written back: the erase takes all of it.
    const std::uint32_t sectorStart = BOOT_CONFIG_OFFSET - BOOT_CONFIG_OFFSET % NOR_SECTOR_SIZE;
    const std::uint32_t at = BOOT_CONFIG_OFFSET - sectorStart;
    std::vector<std::uint8_t> sector(NOR_SECTOR_SIZE);
    if (norFlashRead(sector.data(), static_cast<int>(sector.size()), sectorStart) != 0) {
        DebugHistoryLog(&RpgHistory(), "Failed to read current EBOOT config from NOR");
        return RPG_ERR_NOR;
    }
    std::uint8_t* config = sector.data() + at;
    PutWord(config, kMiniOSFlagWord, 1);
    if (GetWord(config, kResetWord) == 10)
        PutWord(config, kResetWord, 0);
    if (norFlashSectorErase(sectorStart) != 0 ||
        norFlashWrite(sector.data(), static_cast<int>(sector.size()), sectorStart) != 0) {
        DebugHistoryLog(&RpgHistory(), "Failed to write Mini-OS flag to NOR flash");
        return RPG_ERR_NOR;
    }
    DebugHistoryLog(&RpgHistory(), "Mini-OS automatic reprogramming flag set");
    return RPG_OK;
}

void DisplayUpdate::RestoreBootFile()
{
    const std::string own = Join(SystemPath(RunningVersion()), kBootFile);
    if (ReplaceBootFile(own, nullptr) != RPG_OK) {
        DebugHistoryLog(&RpgHistory(), "Could not restore previous boot file");
        DebugHistoryLog(&RpgHistory(), "!!! OS AND APP SOFTWARE MAY BE OUT OF SYNC !!!");
        DebugPrintf("Could not restore previous boot file\n!!! OS AND APP SOFTWARE MAY BE OUT OF SYNC !!!\n");
        return;
    }
    DeleteOtherVersions();
}

std::uint32_t DisplayUpdate::Activate(const std::string& version)
{
    std::uint32_t result = WriteSystemFilesPointer(version);
    if (result == RPG_OK)
        result = SetMiniOSFlag();
    if (result != RPG_OK) {
        RestoreBootFile();
        m_host.ReportError(static_cast<std::uint16_t>(result));
    }
    return result;
}

void DisplayUpdate::SwitchToOnBoard(const std::string& folder)
{
    // The name comes from the operator's choice: only a version folder name.
    if (!RpgIsVersionFolderName(folder) || ReplaceBootFile(Join(SystemPath(folder), kBootFile), nullptr) != RPG_OK) {
        DebugHistoryLog(&RpgHistory(), "Boot file could not be copied from on-board version");
        m_host.ReportError(RPG_ERR_COPY);
        return;
    }
    if (Activate(folder) == RPG_OK)
        m_host.SetSessionState(kCompletedState, 0);
}

void DisplayUpdate::DeleteOtherVersions()
{
    const std::string root = SystemPath("");
    std::list<std::string> folders;
    NonRecursiveDirectorySearcher searcher;
    searcher.ListDirectories(root.c_str(), folders, "V_*");
    const std::string running = RunningVersion();
    for (const std::string& name : folders) {
        const std::string path = Join(root, name.c_str());
        if (name == running || FSPathExists(Join(path, kProtectionMarker).c_str()))
            continue;
        DebugPrintf("RpgTask: Deleting version %s\n", path.c_str());
        FSDeleteDirectoryTree(path.c_str());
    }
    if (FSPathExists(kPointerFile))
        FSDeleteFile(kPointerFile);
}
