#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "BDC/BDC_ERID.hpp"
#include "IPC/IPCAppsDataStatusTaskBase.hpp"

class BDC_SetupRoot;

constexpr std::uint32_t MT_BDC_DATA_SESSION_ID = 0x0201004D;
constexpr std::uint32_t MT_BDC_DATA_SOURCE_UUID = 0x0201004F;
constexpr std::uint32_t MT_BDC_ENCODING_GROUP = 0x020100A8;

// The setup task's root, ids and encoding group: it may send them before a
// task that follows them has seen its own start command, so such a task
// takes them in any state but quit.
bool IsBDCSetupIdentityMessage(std::uint32_t type);

// Saves the setup root back to the card: when the apps data are about to go
// away and when asked by BDCSaveSetupFileNow. It follows the setup task's
// root, session id and node id, and writes only while it has all three.
class BDCFlashWriterTask final : public IPCAppsDataStatusTaskBase {
public:
    BDCFlashWriterTask();
    ~BDCFlashWriterTask() override;

    // 1 when setup.fds now holds the new document, else 0. Any thread.
    std::int32_t WriteSetupFile();
    bool IsReady();

protected:
    std::uint32_t InitializeTask() override;
    void Start() override;
    void Stop() override;
    void Quit() override;
    bool AcceptMessage(const IPCMessage* message) override;
    void ProcessMessage(const IPCMessage& message) override;
    void AppsDataIsReadyToUse() override;
    void AppsDataIsLoaded() override;
    void AppsDataIsNotSafeToUse() override;
    void AppsDataNotLoaded() override;

private:
    // 0 when the document is in the file.
    std::int32_t WriteToFile(const char* path, BDC_SetupRoot* root, const BDC_ERID& node, const BDC_ERID& session,
                             std::int32_t group);
    void TakeRoot(BDC_SetupRoot* root);
    // Takes the session or node id a message carries.
    void TakeId(const IPCMessage& message, BDC_ERID& into, const char* logFormat, const char* assertion);
    void ApplyPendingNullRoot();

    // Guards the fields below: the task's thread sets them, a caller of
    // BDCSaveSetupFileNow reads them.
    std::mutex m_stateLock;
    BDC_SetupRoot* m_root = nullptr;
    BDC_ERID m_sourceNode;
    BDC_ERID m_currentSession;
    std::int32_t m_encodingGroup = 1;
    // A null root that arrived before this task's own unloading notice: the
    // unload save still needs the root, so it applies after that save.
    bool m_nullRootPending = false;
    // One save at a time, from the task or from a caller.
    std::mutex m_writeLock;
    std::string m_setupFilePath;
    std::string m_setupBackupFilePath;
    std::string m_loadedCopyPath;
    std::string m_tempFilePath;
    std::string m_globalVersionPath;
};

// Sets the component's ENABLED bit and spawns the task's row; 0 or 81.
std::uint32_t BDCFlashWriterInit();
// Saves at once in the caller's thread; the task object lives until the save
// ends even when the task quits meanwhile. 1 when saved, else 0.
std::int32_t BDCSaveSetupFileNow();
// The task's entry (its row's thread): runs the task to its end.
void BDCFlashWriterTaskMain(void* argument);
// The task while it runs, else null; valid only while the task runs.
BDCFlashWriterTask* BDCFlashWriterTaskGet();
