#pragma once

#include "FileServer/ISOFSFileIO.hpp"
#include "IPC/IPCAppsDataStatusTaskBase.hpp"

#include <cstdint>

// Sets the file task's enabled bit and starts its thread from task-table row
// 0/6600 ("ISOFSFIO"): 0, or 81 when the spawn failed.
std::uint32_t ISOFSFileIOTaskStart();

// The half of the file server that touches the card: it follows the card's
// presence reported by the system manager, and executes the commands the
// communication task forwards one at a time, in arrival order, handing each
// back before it takes the next message. Apps-data states do not concern it.
class ISOFSFileIOTask : public IPCAppsDataStatusTaskBase, private ISOFSFileIOOutput {
public:
    static constexpr std::int32_t QUEUE_DEPTH = 100;
    static constexpr std::int32_t MAX_MESSAGE_SIZE = 64;

    // Tests give the card statistics; the running program reads the
    // file-system service's.
    explicit ISOFSFileIOTask(ISOFSFileIO::StatsSource stats = {});
    ~ISOFSFileIOTask() override;

protected:
    std::uint32_t InitializeTask() override;
    void Start() override;
    void Stop() override;
    void Quit() override;
    void ProcessMessage(const IPCMessage& message) override;

private:
    void ReportVolumeStatus(std::uint32_t openHandles, std::uint32_t volumeState) override;
    void ReturnCommand(ISOFSCommand* command) override;

    ISOFSFileIO m_io;
};
