#include "FileSystem/NonRecursiveDirectorySearcher.hpp"

#include "FileSystem/FSFiles.hpp"
#include "FileSystem/FSPaths.hpp"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

StatusCode NonRecursiveDirectorySearcher::FindFirst(const char* folder, const char* pattern)
{
    Close();
    m_pattern = pattern != nullptr && pattern[0] != '\0' ? pattern : "*.*";
    if (folder == nullptr)
        return SC_FAIL;
    m_folder = folder;
    std::error_code ec;
    fs::directory_iterator it(FSHostPath(m_folder), ec);
    if (ec)
        return SC_FAIL;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec)
            break;
        std::string name = it->path().filename().string();
        if (!FSMatchPattern(name.c_str(), m_pattern.c_str()))
            continue;
        fs::file_status status = it->symlink_status(ec);
        if (ec)
            continue;
        Entry e{name, 0, 0};
        if (fs::is_symlink(status)) {
            e.attributes = FS_ATTRIBUTE_REPARSE_POINT;
        } else if (fs::is_directory(status)) {
            e.attributes = FS_ATTRIBUTE_DIRECTORY;
        } else {
            e.attributes = FS_ATTRIBUTE_ARCHIVE;
            std::uintmax_t size = it->file_size(ec);
            e.size = ec ? 0 : size;
        }
        if ((status.permissions() & fs::perms::owner_write) == fs::perms::none)
            e.attributes |= FS_ATTRIBUTE_READONLY;
        m_entries.push_back(std::move(e));
    }
    std::sort(m_entries.begin(), m_entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
    m_open = true;
    m_position = 0;
    return Select();
}

StatusCode NonRecursiveDirectorySearcher::FindNext()
{
    if (!m_open)
        return SC_FAIL;
    ++m_position;
    return Select();
}

StatusCode NonRecursiveDirectorySearcher::Select()
{
    m_fullPath.clear();
    if (m_position >= m_entries.size()) {
        Close();
        return SC_FAIL;
    }
    const Entry& e = m_entries[m_position];
    m_name = e.name;
    m_attributes = e.attributes;
    m_size = e.size;
    return SC_SUCCESS;
}

void NonRecursiveDirectorySearcher::Close()
{
    m_entries.clear();
    m_position = 0;
    m_open = false;
    m_fullPath.clear();
}

const char* NonRecursiveDirectorySearcher::GetFullPath()
{
    if (m_fullPath.empty())
        m_fullPath = m_folder + "\\" + m_name;
    return m_fullPath.c_str();
}

std::uint64_t NonRecursiveDirectorySearcher::GetAllocatedSize() const
{
    return IsDirectory() ? 0 : FSAllocatedSize(m_size);
}

bool NonRecursiveDirectorySearcher::ListNames(const char* folder, std::list<std::string>& names, const char* pattern)
{
    names.clear();
    for (StatusCode rc = FindFirst(folder, pattern); rc == SC_SUCCESS; rc = FindNext())
        names.push_back(m_name);
    return !names.empty();
}

bool NonRecursiveDirectorySearcher::ListDirectories(const char* folder, std::list<std::string>& names,
                                                    const char* pattern)
{
    names.clear();
    for (StatusCode rc = FindFirst(folder, pattern); rc == SC_SUCCESS; rc = FindNext())
        if (IsDirectory())
            names.push_back(m_name);
    return !names.empty();
}
