#pragma once

#include "FileSystem/DirectorySearcher.hpp"

#include <cstdint>
#include <string>

// Copy options; the copier's own and each call's are both consulted.
enum : std::uint16_t {
    FC_REPLACE = 0x01,      // an existing target is deleted first (read-only or not)
    FC_KEEP = 0x02,         // an existing target is kept: result 4
    FC_MOVE = 0x04,         // each source file is deleted once copied, emptied folders removed
    FC_MOVE_START = 0x08,   // with FC_MOVE: the start folder is removed too
    FC_STOP = 0x10,         // an existing target stops the copy: result 5
};

// Results of CopyCurrent.
enum : int {
    FC_DONE = 0,
    FC_COPY_FAILED = 2,
    FC_FOLDER_FAILED = 3,
    FC_TARGET_KEPT = 4,
    FC_TARGET_STOPPED = 5,
    FC_TARGET_NOT_DELETED = 6,
    FC_NOT_ACTIVE = 7,
    FC_NO_ENTRY = 8,
};

// Copies (or moves) a folder tree one entry per call, so that a long copy can
// run in steps between other work and report its progress.
class FileCopier : public DirectorySearcher {
public:
    // Walks 50 levels deep unless told otherwise (SetDepthLimit).
    explicit FileCopier(std::uint16_t options = 0);
    ~FileCopier() override = default;

    void OnDirectoryDone(const char* folder, bool isLast) override;

    StatusCode Begin(const char* sourceFolder, const char* destinationFolder, const char* pattern = nullptr,
                     bool countFirst = true);
    int CopyCurrent(const char* newName = nullptr, std::uint16_t options = 0);
    std::uint32_t GetPercentComplete() const;
    void Reset();

    bool IsActive() const { return m_active; }
    std::uint16_t GetOptions() const { return m_options; }
    void SetOptions(std::uint16_t options) { m_options = options; }
    const char* GetLastDestinationFile() const { return m_lastDestinationFile.c_str(); }
    std::uint64_t GetTotalBytes() const { return m_totalBytes; }
    void SetTotalBytes(std::uint64_t bytes) { m_totalBytes = bytes; }
    std::uint32_t GetTotalFiles() const { return m_totalFiles; }
    void SetTotalFiles(std::uint32_t files) { m_totalFiles = files; }
    std::uint64_t GetBytesCopied() const { return m_bytesCopied; }
    std::uint32_t GetFilesCopied() const { return m_filesCopied; }

private:
    std::uint16_t m_options;
    std::string m_source;
    std::string m_destination;
    std::string m_lastDestinationFile;
    std::uint64_t m_totalBytes = 0;
    std::uint32_t m_totalFiles = 0;
    std::uint64_t m_bytesCopied = 0;
    std::uint32_t m_filesCopied = 0;
    bool m_active = false;
};
