#pragma once

#include "FileServer/ISOFSCommand.hpp"

#include <cstdint>
#include <string>

// The commands that work with paths rather than handles. Move, delete, set
// attributes, date and time and initialise volume are parsed and checked like
// the others and answered "not supported".

// 0x10. Its path is the client's current directory, which the communication
// task sets (SetPath) before the command is checked.
class ISOFSCmdGetCurrentDirectory : public ISOFSPathCommand {
public:
    ISOFSCmdGetCurrentDirectory(ISOFSClient* client, const ISOProcessDataMessage& request);
    bool BuildResponse(ISOProcessDataMessage& response) const override;

    // Space of the card in 512-byte units.
    std::uint32_t GetTotalSpace() const { return m_totalSpace; }
    std::uint32_t GetFreeSpace() const { return m_freeSpace; }
    void SetSpace(std::uint32_t total, std::uint32_t free)
    {
        m_totalSpace = total;
        m_freeSpace = free;
    }

private:
    std::uint32_t m_totalSpace = 0;
    std::uint32_t m_freeSpace = 0;
};

// 0x11: bytes 2-3 path length, the path from byte 4. On success the command
// carries the client's new current directory; the communication task stores
// it when the command comes back, so only its own thread writes the client.
class ISOFSCmdChangeCurrentDirectory : public ISOFSPathCommand {
public:
    ISOFSCmdChangeCurrentDirectory(ISOFSClient* client, const ISOProcessDataMessage& request);
    bool BuildResponse(ISOProcessDataMessage& response) const override;

    const std::string& GetNewCurrentDirectory() const { return m_newCurrentDirectory; }
    void SetNewCurrentDirectory(const std::string& directory) { m_newCurrentDirectory = directory; }

private:
    std::string m_newCurrentDirectory;
};

// 0x30: byte 2 mode flags, 3-4 source length, 5-6 destination length, then
// both paths.
class ISOFSCmdMoveFile : public ISOFSCommand {
public:
    ISOFSCmdMoveFile(ISOFSClient* client, const ISOProcessDataMessage& request);
    bool IsRequestValid() const override;
    bool BuildResponse(ISOProcessDataMessage& response) const override;

    std::uint8_t GetModeFlags() const { return m_modeFlags; }
    const std::string& GetSourcePath() const { return m_sourcePath; }
    void SetSourcePath(const std::string& resolved);
    const std::string& GetDestinationPath() const { return m_destinationPath; }
    void SetDestinationPath(const std::string& resolved);

private:
    std::uint8_t m_modeFlags;
    std::uint16_t m_sourceLength;
    std::string m_sourcePath;
    std::uint16_t m_destinationLength;
    std::string m_destinationPath;
};

// 0x31: byte 2 flags, 3-4 path length, the path from byte 5.
class ISOFSCmdDeleteFile : public ISOFSPathCommand {
public:
    ISOFSCmdDeleteFile(ISOFSClient* client, const ISOProcessDataMessage& request);
    bool BuildResponse(ISOProcessDataMessage& response) const override { return BuildErrorResponse(response); }
    std::uint8_t GetFlags() const { return m_flags; }

private:
    std::uint8_t m_flags;
};

// 0x32: bytes 2-3 path length, the path from byte 4.
class ISOFSCmdGetFileAttributes : public ISOFSPathCommand {
public:
    ISOFSCmdGetFileAttributes(ISOFSClient* client, const ISOProcessDataMessage& request);
    bool BuildResponse(ISOProcessDataMessage& response) const override;

    std::int32_t GetAttributes() const { return m_attributes; }
    std::uint32_t GetSize() const { return m_size; }
    void SetResult(std::int32_t attributes, std::uint32_t size)
    {
        m_attributes = attributes;
        m_size = size;
    }

private:
    std::int32_t m_attributes = 0;
    std::uint32_t m_size = 0;
};

// 0x33: byte 2 attributes, 3-4 path length, the path from byte 5.
class ISOFSCmdSetFileAttributes : public ISOFSPathCommand {
public:
    ISOFSCmdSetFileAttributes(ISOFSClient* client, const ISOProcessDataMessage& request);
    bool BuildResponse(ISOProcessDataMessage& response) const override { return BuildErrorResponse(response); }
    std::uint8_t GetAttributesToSet() const { return m_attributes; }

private:
    std::uint8_t m_attributes;
};

// 0x34: bytes 2-3 path length, the path from byte 4.
class ISOFSCmdGetFileDateAndTime : public ISOFSPathCommand {
public:
    ISOFSCmdGetFileDateAndTime(ISOFSClient* client, const ISOProcessDataMessage& request);
    bool BuildResponse(ISOProcessDataMessage& response) const override { return BuildErrorResponse(response); }
};

// 0x40: bytes 2-5 space, 6 volume flags, 7-8 name length, the volume name
// from byte 9 (so a single-frame request never holds one).
class ISOFSCmdInitializeVolume : public ISOFSPathCommand {
public:
    ISOFSCmdInitializeVolume(ISOFSClient* client, const ISOProcessDataMessage& request);
    bool BuildResponse(ISOProcessDataMessage& response) const override { return BuildErrorResponse(response); }
    std::uint32_t GetSpace() const { return m_space; }
    std::uint8_t GetVolumeFlags() const { return m_volumeFlags; }

private:
    std::uint32_t m_space;
    std::uint8_t m_volumeFlags;
};
