#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "OSWrapper/StatusCodes.hpp"

constexpr std::uint32_t FS_ATTRIBUTE_READONLY = 0x01;
constexpr std::uint32_t FS_ATTRIBUTE_DIRECTORY = 0x10;
constexpr std::uint32_t FS_ATTRIBUTE_ARCHIVE = 0x20;
// A symbolic link (only the host has them): never entered, never copied.
constexpr std::uint32_t FS_ATTRIBUTE_REPARSE_POINT = 0x400;

// One folder's entries matching a pattern, one after another.
class NonRecursiveDirectorySearcher {
public:
    NonRecursiveDirectorySearcher() = default;
    virtual ~NonRecursiveDirectorySearcher() = default;
    NonRecursiveDirectorySearcher(const NonRecursiveDirectorySearcher&) = delete;
    NonRecursiveDirectorySearcher& operator=(const NonRecursiveDirectorySearcher&) = delete;

    StatusCode FindFirst(const char* folder, const char* pattern = nullptr);
    StatusCode FindNext();
    void Close();

    bool IsOpen() const { return m_open; }
    const char* GetName() const { return m_name.c_str(); }
    const char* GetFolder() const { return m_folder.c_str(); }
    void SetFolder(const char* folder) { m_folder = folder != nullptr ? folder : ""; }
    const char* GetPattern() const { return m_pattern.c_str(); }
    const char* GetFullPath();
    bool IsDirectory() const { return (m_attributes & FS_ATTRIBUTE_DIRECTORY) != 0; }
    bool IsLink() const { return (m_attributes & FS_ATTRIBUTE_REPARSE_POINT) != 0; }
    std::uint32_t GetAttributes() const { return m_attributes; }
    std::uint64_t GetSize() const { return m_size; }
    std::uint64_t GetAllocatedSize() const;

    bool ListNames(const char* folder, std::list<std::string>& names, const char* pattern = nullptr);
    bool ListDirectories(const char* folder, std::list<std::string>& names, const char* pattern = nullptr);

private:
    StatusCode Select();

    struct Entry {
        std::string name;
        std::uint32_t attributes;
        std::uint64_t size;
    };
    // The folder's matching entries in name order, read at FindFirst, so that
    // walks are repeatable whatever order the host lists them in.
    std::vector<Entry> m_entries;
    std::size_t m_position = 0;
    bool m_open = false;
    std::string m_pattern = "*.*";
    std::string m_folder;
    std::string m_name;
    std::uint32_t m_attributes = 0;
    std::uint64_t m_size = 0;
    std::string m_fullPath;
};
