#pragma once

#include "FileSystem/DirectorySearcher.hpp"
#include "FileSystem/FileCopier.hpp"
#include "FileSystemService/FSStagedTransfer.hpp"
#include "FileSystemService/FileSystemServiceMessages.hpp"
#include "IPC/IPCTaskBase.hpp"
#include "OSWrapper/BinarySemaphore.hpp"
#include "TimerService/NRVTimer.hpp"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class DebugHistory;

constexpr std::uint32_t MAX_RESERVED_DATA_BLOCKS = 20;

// The platform task that owns long file work and the health of the flash file
// systems: stepwise copies between the application flash and the card,
// counting, deleting, free-space statistics, space reserved by other tasks,
// and the recovery after repeated failed start-ups. Long work is cut into
// steps the task posts to itself, so that it stays responsive and a transfer
// can be suspended, continued or cancelled between steps.
class FileSystemService : public IPCTaskBase {
public:
    FileSystemService();
    ~FileSystemService() override;

    // The program's one instance, created on first use (null when it could
    // not be created), and its end when the task's thread ends.
    static FileSystemService* GetInstance();
    static void DeleteInstance();
    // The instance's statistics (creating the instance when needed).
    static FSMediaStats InstanceSystemFlashStats();
    static FSMediaStats InstanceCardStats();

    // Copies read under the service lock.
    FSMediaStats GetSystemFlashStats();
    FSMediaStats GetCardStats();

    // "FileSystemService Debug Log".
    static DebugHistory& Log();

    const char* GetRecoveryFolderName() const { return m_recoveryFolder.c_str(); }
    bool IsTransferActive() const { return m_transferActive; }
    bool IsTransferSuspended() const { return m_transferSuspended; }

protected:
    std::uint32_t InitializeTask() override;
    void Start() override;
    void Stop() override;
    void Quit() override;
    void ProcessMessage(const IPCMessage& message) override;

    // The service's own parts of initialisation and start, after the base's.
    void FinishInitialization();
    void StartService();

    // Publishes MT_FILE_SYSTEM_STATUS to the subscribers.
    virtual void ReportStatus(std::int32_t status, std::int32_t value1 = 0, std::int32_t value2 = 0,
                              const char* text = "");
    // Queues the next step behind whatever is waiting.
    virtual void PostToSelf(const void* message, std::uint32_t size);
    virtual void PublishStatistics(const FSAppsDataStatisticsMessage& message);
    // The free bytes the caller may use and the size of the medium holding the
    // path; false when it cannot be read.
    virtual bool QueryMediaSpace(const char* path, std::uint64_t& bytesFree, std::uint64_t& totalBytes);

    void UpdateStatistics();

private:
    void HandleCommand(const IPCMessage& message);
    void HandleAvailability(const IPCMessage& message);
    void HandleExtMedia(const IPCMessage& message);
    void HandleShutdownPending();
    void HandleReservedBlock(std::uint32_t blockId, std::uint32_t size);

    void StartSession();
    void OpenSessionForWork();
    void EndSession();
    // The common end of a transfer. A session its sender asked for is kept
    // when keepAskedSession is set: the work of one transfer (a delete, a
    // copy, the sender's next step) runs in one unload of the applications
    // data, and the sender ends it.
    void EndTransfer(bool keepAskedSession = false);
    void FinishCopy();
    void BeginCopy(const FSCopyFilesMessage& command);
    void StartTransferCommand();
    void StartTransfer();
    void CopyNext(const char* newName, std::uint16_t options);
    void SkipFile(const char* newName, std::uint16_t options);
    bool MediaCheck(bool report);
    bool SpaceCheck(bool report);
    void CancelTransfer();
    void BeginCount(const FSCountMessage& command, bool bytes);
    void CountStep(bool bytes, std::int32_t medium);
    void DeleteDirectory(const FSDeleteDirectoryMessage& command);
    void DoDelete();
    bool PerformRecovery();
    void CheckStartupCounter();
    void CheckAndRecoverFromFatalError();
    void CheckServiceError();
    void StoreGlobalSetting(const char* key, std::uint16_t value);
    bool ReadGlobalSetting(const char* key, std::uint16_t& value);
    void PostCommand(std::int32_t command, std::int32_t medium = 0);
    // The medium's root, "\" and the folder, or "" (logged) when the folder
    // or the medium is not acceptable from a message.
    std::string SafeFolderPath(std::int32_t medium, const char* folder, bool allowRoot, const char* what);
    bool ReadMediaStats(const char* path, FSMediaStats& stats);

    BinarySemaphore m_lock;
    FileCopier m_copier;
    DirectorySearcher m_counter;
    bool m_counting = false;
    std::int32_t m_countMedium = 0;
    bool m_quit = false; // under m_lock
    std::uint64_t m_countedBytes = 0;
    std::uint32_t m_countedFiles = 0;
    std::int32_t m_sourceMedium = -1;
    std::int32_t m_destinationMedium = -1;
    bool m_transferActive = false;
    bool m_transferSuspended = false;
    bool m_session = false;
    // The session was opened for a copy or delete waiting for the unload,
    // not by a session command whose sender ends it.
    bool m_sessionForWork = false;
    bool m_deletePending = false;
    bool m_recoveryDone = false;
    bool m_serviceError = false;
    std::int32_t m_appsDataState = 3; // ADAS_NO_DATA_LOADED
    std::int32_t m_appsDataReason = 0;
    std::int32_t m_extMediaState = 0;
    std::string m_deletePath;
    FSStagedTransfer m_staged;
    bool m_removeFolder = false;
    std::unique_ptr<NRVTimer> m_timer;
    struct ReservedBlock {
        std::uint32_t id = 0; // 0: free
        std::uint32_t size = 0;
    };
    std::array<ReservedBlock, MAX_RESERVED_DATA_BLOCKS> m_reserved{};
    FSMediaStats m_systemFlash{};
    FSMediaStats m_card{};
    bool m_cardStatsCleared = true;
    bool m_statisticsPublished = false;
    std::string m_recoveryFolder;
};
