#pragma once

#include "FileServer/ISOFSDirEntry.hpp"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

class FSConfinedFolder;

// One open handle of the file task: a file with its stream, or a directory
// with the listing made when it was opened.
class ISOFSOpenHandle {
public:
    enum : std::uint32_t { KIND_FILE = 0, KIND_DIRECTORY = 1, KIND_NONE = 2 };

    explicit ISOFSOpenHandle(std::uint8_t handle) : handle(handle) {}
    ~ISOFSOpenHandle() { CloseStream(); }
    ISOFSOpenHandle(const ISOFSOpenHandle&) = delete;
    ISOFSOpenHandle& operator=(const ISOFSOpenHandle&) = delete;

    void CloseStream();
    // Lists the directory at `path` beneath the volume once: files and
    // folders only, in the order of their upper-case names, so a client sees
    // the same order whatever the host lists first. A failure leaves the
    // entries listed so far.
    void ReadDirectory(const FSConfinedFolder& volume);
    // Packs the next `count` entries, or those that remain when fewer do: 0,
    // or 45 when none remains, or 43 when no buffer can be had. The count
    // field of the answer has 16 bits, so only the whole entries that fit
    // 65535 bytes are delivered.
    std::int32_t ReadEntries(std::uint16_t count, std::unique_ptr<std::uint8_t[]>& buffer, std::uint16_t& length);
    // Positions at an entry index: 0, or 45 outside the listing.
    std::int32_t SeekEntries(std::int32_t mode, std::int32_t offset, std::uint32_t& position);

    std::uint8_t handle;
    std::uint8_t accessFlags = 0xE0;
    std::uint32_t kind = KIND_NONE;
    std::string path;  // beneath the volume folder, "/"-separated; "." is the volume root
    std::FILE* file = nullptr;
    std::vector<std::unique_ptr<ISOFSDirEntry>> entries;
    std::uint32_t entriesDelivered = 0;
    std::uint32_t isVolumeRoot = 0;
};
