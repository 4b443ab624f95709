#pragma once

#include "FileServer/ISOFSCommand.hpp"

#include <cstdint>
#include <memory>

// The commands that work with handles: open, seek, read, write and close.

// Open flags of the request.
constexpr std::uint8_t ISOFS_OPEN_ACCESS_MASK = 0x03;
constexpr std::uint8_t ISOFS_ACCESS_READ = 0;
constexpr std::uint8_t ISOFS_ACCESS_WRITE = 1;
constexpr std::uint8_t ISOFS_ACCESS_READ_WRITE = 2;
constexpr std::uint8_t ISOFS_ACCESS_DIRECTORY = 3;
constexpr std::uint8_t ISOFS_OPEN_CREATE = 0x04;
constexpr std::uint8_t ISOFS_OPEN_APPEND = 0x08;
// A file opened so is open to that handle alone: refused while the file is
// open, and while it is open no other open of it is taken.
constexpr std::uint8_t ISOFS_OPEN_EXCLUSIVE = 0x10;

// 0x20: byte 2 flags, 3-4 path length, the path from byte 5.
class ISOFSCmdOpenFile : public ISOFSPathCommand {
public:
    ISOFSCmdOpenFile(ISOFSClient* client, const ISOProcessDataMessage& request);
    bool BuildResponse(ISOProcessDataMessage& response) const override;

    std::int32_t GetOpenFlags() const { return m_openFlags; }
    std::uint8_t GetNewHandle() const { return m_newHandle; }
    void SetNewHandle(std::uint8_t handle) { m_newHandle = handle; }
    std::uint8_t GetAttributes() const { return m_attributes; }
    void SetAttributes(std::uint8_t attributes) { m_attributes = attributes; }

private:
    std::int32_t m_openFlags;
    std::uint8_t m_newHandle = 0;
    std::uint8_t m_attributes = 0;
};

// A command naming one of the client's handles in byte 2.
class ISOFSHandleCommand : public ISOFSCommand {
public:
    std::uint8_t GetHandle() const { return m_handle; }

protected:
    ISOFSHandleCommand(std::int32_t functionCode, ISOFSClient* client, const ISOProcessDataMessage& request);

private:
    std::uint8_t m_handle;
};

// 0x21: byte 3 mode (0 start, 1 current, 2 end), 4-7 signed offset.
class ISOFSCmdSeekFile : public ISOFSHandleCommand {
public:
    ISOFSCmdSeekFile(ISOFSClient* client, const ISOProcessDataMessage& request);
    bool IsRequestValid() const override { return m_positionMode < 3; }
    bool BuildResponse(ISOProcessDataMessage& response) const override;

    std::int32_t GetPositionMode() const { return m_positionMode; }
    std::int32_t GetOffset() const { return m_offset; }
    std::uint32_t GetPosition() const { return m_position; }
    void SetPosition(std::uint32_t position) { m_position = position; }

private:
    std::uint32_t m_position = 0;
    std::int32_t m_positionMode;
    std::int32_t m_offset;
};

// 0x22: bytes 3-4 count (bytes of a file, entries of a directory), byte 5 the
// report-hidden flag.
class ISOFSCmdReadFile : public ISOFSHandleCommand {
public:
    ISOFSCmdReadFile(ISOFSClient* client, const ISOProcessDataMessage& request);
    bool IsRequestValid() const override;
    bool BuildResponse(ISOProcessDataMessage& response) const override;

    std::uint16_t GetCount() const { return m_count; }
    std::int32_t GetReportHidden() const { return m_reportHidden; }
    const std::uint8_t* GetData() const { return m_data.get(); }
    // The result: `count` bytes of data (file bytes or packed entries).
    void SetData(std::unique_ptr<std::uint8_t[]> data, std::uint16_t count);

private:
    std::uint16_t m_count;
    std::int32_t m_reportHidden;
    std::unique_ptr<std::uint8_t[]> m_data;
};

// 0x23: bytes 3-4 count N, the data from byte 5.
class ISOFSCmdWriteFile : public ISOFSHandleCommand {
public:
    ISOFSCmdWriteFile(ISOFSClient* client, const ISOProcessDataMessage& request);
    bool IsRequestValid() const override { return m_receivedLength == m_count; }
    bool BuildResponse(ISOProcessDataMessage& response) const override;

    std::uint16_t GetCount() const { return m_count; }
    void SetCount(std::uint16_t count) { m_count = count; }
    std::uint16_t GetReceivedLength() const { return static_cast<std::uint16_t>(m_receivedLength); }
    // Null when the request's bytes could not be kept (or there were none).
    const std::uint8_t* GetData() const { return m_data.get(); }

private:
    std::uint16_t m_count;
    // Wider than the count, so that a request longer than 16 bits of data
    // can never pass for a matching one.
    std::size_t m_receivedLength = 0;
    std::unique_ptr<std::uint8_t[]> m_data;
};

// 0x24.
class ISOFSCmdCloseFile : public ISOFSHandleCommand {
public:
    ISOFSCmdCloseFile(ISOFSClient* client, const ISOProcessDataMessage& request);
    bool IsRequestValid() const override { return true; }
    bool BuildResponse(ISOProcessDataMessage& response) const override;
};
