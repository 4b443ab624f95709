#pragma once

#include <cstdint>
#include <string>

#include "BDC/BDC_ERID.hpp"
#include "IPC/ClientAssociation.hpp"
#include "IPC/IPCAppsDataStatusTaskBase.hpp"

class BDC_SetupRoot;
class MemoryPartition;
class IPCDataObjectManager;

constexpr std::uint32_t MT_BDC_SETUP_FILE_STATUS = 0x020100B5;
constexpr std::uint32_t MT_BDC_LANGUAGE_CHANGE = 0x02010059;

// Bits of MT_BDC_SETUP_FILE_STATUS.
enum : std::uint32_t {
    BDC_SETUP_STATUS_NOT_USABLE = 1,
    BDC_SETUP_STATUS_BACKUP_SWAPPED = 2,
    BDC_SETUP_STATUS_ENCODING_DIFFERS = 4,
    BDC_SETUP_STATUS_DEFAULT_LOADED = 8,
};

// Owns the one setup root: loads setup.fds (else its backup, else the default
// setup of the display language) whenever the apps data become available,
// publishes the root, and issues the node id and the session id that tie a
// saved file to this display.
class BDCSetupTask final : public IPCAppsDataStatusTaskBase {
public:
    BDCSetupTask();
    ~BDCSetupTask() override;

    BDC_SetupRoot* GetRoot() const { return m_root; }

protected:
    std::uint32_t InitializeTask() override;
    void Start() override;
    void Stop() override;
    void Quit() override;
    void ProcessMessage(const IPCMessage& message) override;
    void AppsDataIsReadyToUse() override;
    void AppsDataIsNotSafeToUse() override;
    void AppsDataNotLoaded() override;

private:
    void SendSetupFileStatus();
    void SendBDCSetupRoot(bool usable);
    void SendNewSession();
    void SendSourceUUID();
    void SendIdMessage(std::uint32_t type, const BDC_ERID& id);
    void LoadSourceUUID();
    // A new node id in LocalSourceNode; its braced text.
    std::string CreateSourceUUID();
    void ResetSetupRootState();
    void DetermineFilePaths();
    void ReloadCard();
    void AttemptToLoadSetupFile();
    void LoadIfChanged(std::FILE* setupFile);
    bool LoadBackupFile();
    bool AttemptBackupFileSwap();
    // The dated name kept for the status report; its path in AppsData.
    std::string MakeArchiveFileName();
    void CopyDefaultSetupFile(const char* destination);
    bool CopyDefaultFile(const char* fileName, const char* destination);
    void EnsureModelOffsetsFile();
    bool IsSetupDataUsable();
    void HandleLanguageChange(const IPCMessage& message);
    std::uint32_t LoadStatus();

    BDC_SetupRoot* m_root = nullptr;
    std::uint32_t m_statusBits = 0;
    MemoryPartition* m_partition = nullptr;
    IPCDataObjectManager* m_manager = nullptr;
    BDC_ERID m_session;
    BDC_ERID m_cardId;
    ClientAssociation m_flashWriter;
    ClientAssociation m_mapLogging;
    ClientAssociation m_spatialCatalog;
    ClientAssociation m_userInterface;
    std::int32_t m_codePageGroup = 1;
    std::int32_t m_fileEncodingGroup = 1;
    char m_archiveName[130] = {};
    std::string m_lastKnownLanguage = "en";
    bool m_pathsDetermined = false;
    std::string m_setupFilePath;
    std::string m_lastSetupPath;
};

// Sets the component's ENABLED bit and spawns the task's row; 0 or 81.
std::uint32_t BDCSetupInit();
// The task's entry (its row's thread): runs the task to its end.
void BDCSetupTaskMain(void* argument);
