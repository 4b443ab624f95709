#pragma once

#include "FileServer/ISOFSOpenHandle.hpp"
#include "FileSystemService/FileSystemServiceMessages.hpp"

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>

class DebugHistory;
class FSConfinedFolder;
class ISOFSCommand;
class ISOFSCmdOpenFile;
class ISOFSCmdSeekFile;
class ISOFSCmdReadFile;
class ISOFSCmdWriteFile;
class ISOFSCmdCloseFile;
class ISOFSCmdGetCurrentDirectory;
class ISOFSCmdChangeCurrentDirectory;
class ISOFSCmdGetFileAttributes;

// "ISO File Server File IO Task": the file task's history, registered on
// first use.
DebugHistory& ISOFSFileIOLog();

// Where the file task's work goes: the volume reports and the executed
// commands, both for the communication task.
class ISOFSFileIOOutput {
public:
    virtual ~ISOFSFileIOOutput() = default;
    virtual void ReportVolumeStatus(std::uint32_t openHandles, std::uint32_t volumeState) = 0;
    virtual void ReturnCommand(ISOFSCommand* command) = 0;
};

// The card side of the file server without its thread: the volume "\\CFCARD"
// on the card's folder "FileServer", the table of open handles, and the
// execution of the commands. Every access to the card starts from the volume
// folder, opened afresh without following a link, and goes beneath it only
// (FSConfinedFolder): whatever a client's path holds, nothing outside the
// folder is opened, listed or created. The card's file system ignores case
// and resolved paths are upper case, so each part of a path is found in its
// folder whatever its case: an exact match first, else the first in byte
// order; what is created gets the upper-case name.
class ISOFSFileIO {
public:
    using StatsSource = std::function<FSMediaStats()>;

    // The card statistics come from the file-system service unless a test
    // gives its own.
    explicit ISOFSFileIO(ISOFSFileIOOutput& output, StatsSource stats = {});
    ~ISOFSFileIO();
    ISOFSFileIO(const ISOFSFileIO&) = delete;
    ISOFSFileIO& operator=(const ISOFSFileIO&) = delete;

    // The task's Start: the card counts as absent and the volume unusable
    // until the next report; handle numbers start again.
    void Reset();
    void ResetHandleNumbers() { m_lastHandle = 0; }

    // The system manager's card state (1 or 3: present); only a change acts.
    void OnExtMediaStatus(std::uint32_t state);
    bool IsVolumeUsable() const { return m_volumeUnusable == 0; }
    bool IsMediaPresent() const { return m_mediaPresent != 0; }

    // Executes the command (its class must be the one its function code
    // names, else 44) and hands it back.
    void ExecuteCommand(ISOFSCommand* command);
    // The handles of a dropped client; the list stays the caller's.
    void CloseHandleList(std::uint32_t count, const std::uint8_t* list);
    void CloseAllHandles();

    // Handle table.
    ISOFSOpenHandle* FindHandle(std::uint8_t handle);
    std::uint8_t NewHandleNumber();
    ISOFSOpenHandle* CreateHandle(std::uint8_t handle);
    void CloseHandle(std::uint8_t handle);
    std::size_t OpenHandleCount() const { return m_handles.size(); }

    // The volume folder as a device path ("\Hard Disk\FileServer").
    const std::string& GetVolumePath() const { return m_volumePath; }
    // The place of a resolved path beneath the volume folder ("." for the
    // root, "/"-separated), or "" when it names nothing (not a path of the
    // volume, or too long for the card's 259 characters).
    std::string MapPath(const std::string& resolved) const;
    // 1 a folder, 0 a file, 2 nothing (or nothing served).
    int IsDirectory(const std::string& resolved) const;

private:
    struct Execution {
        std::int32_t functionCode;
        // False when the command is not of the class its code names.
        bool (*run)(ISOFSFileIO& io, ISOFSCommand& command);
    };
    static const Execution kExecutions[];
    template <typename C, void (ISOFSFileIO::*Method)(C&)> static bool Run(ISOFSFileIO& io, ISOFSCommand& command);
    template <typename C> static bool NotSupported(ISOFSFileIO& io, ISOFSCommand& command);

    void SetVolumeUsable();
    void ReportVolumeStatus();
    std::string MapPath(const FSConfinedFolder& volume, const std::string& resolved) const;

    void GetCurrentDirectory(ISOFSCmdGetCurrentDirectory& command);
    void ChangeCurrentDirectory(ISOFSCmdChangeCurrentDirectory& command);
    void OpenFile(ISOFSCmdOpenFile& command);
    void SeekFile(ISOFSCmdSeekFile& command);
    void ReadFile(ISOFSCmdReadFile& command);
    void WriteFile(ISOFSCmdWriteFile& command);
    void CloseFile(ISOFSCmdCloseFile& command);
    void GetFileAttributes(ISOFSCmdGetFileAttributes& command);
    // A file open exclusively takes no other open; an exclusive open takes a
    // file open to no handle.
    bool IsRefusedByExclusiveOpen(const ISOFSCmdOpenFile& command, const std::string& local) const;
    std::int32_t OpenFileHandle(const FSConfinedFolder& volume, ISOFSOpenHandle& record);
    std::int32_t OpenDirectoryHandle(const FSConfinedFolder& volume, ISOFSOpenHandle& record);

    ISOFSFileIOOutput& m_output;
    StatsSource m_stats;
    std::string m_volumePath;
    std::list<std::unique_ptr<ISOFSOpenHandle>> m_handles;
    std::map<std::uint8_t, ISOFSOpenHandle*> m_handleMap;
    std::uint8_t m_lastHandle = 0;
    std::uint8_t m_mediaPresent = 0;
    std::uint32_t m_volumeUnusable = 1;
};
