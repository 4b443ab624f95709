#pragma once

#include "FileSystem/NonRecursiveDirectorySearcher.hpp"

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

// Walks a folder tree depth first, a folder before its contents, down to a
// depth limit (0 = the start folder only). Only folders whose names match the
// pattern are entered; symbolic links are reported but never entered.
class DirectorySearcher {
public:
    DirectorySearcher() = default;
    DirectorySearcher(bool limited, std::uint8_t depth) { SetDepthLimit(limited, depth); }
    virtual ~DirectorySearcher() = default;
    DirectorySearcher(const DirectorySearcher&) = delete;
    DirectorySearcher& operator=(const DirectorySearcher&) = delete;

    // Called when the walk leaves a folder, after its contents; isLast is set
    // for the start folder at the end of the walk.
    virtual void OnDirectoryDone(const char* folder, bool isLast);

    void SetDepthLimit(bool limited, std::uint8_t depth) { m_depthLimit = limited ? depth : 0; }
    StatusCode FindFirst(const char* folder, const char* pattern = nullptr);
    StatusCode FindNext();
    void Clear() { m_levels.clear(); }

    const char* GetFileName() const;
    const char* GetFolder() const;
    const char* GetFullPath();
    const char* GetPattern() const;
    std::uint64_t GetAllocatedSize() const;
    bool IsDirectory() const;
    bool HasCurrent() const { return !m_levels.empty() && m_levels.back()->IsOpen(); }
    bool HasLevel(std::size_t n) const { return n < m_levels.size(); }
    const char* GetNameAtLevel(std::size_t n) const;

    bool ListDirectories(const char* folder, std::list<std::string>& names, const char* pattern = nullptr);
    bool ListEntries(const char* folder, std::list<std::string>& names, const char* pattern = nullptr);

protected:
    NonRecursiveDirectorySearcher* Top() const { return m_levels.empty() ? nullptr : m_levels.back().get(); }

private:
    std::uint8_t m_depthLimit = 0;
    std::vector<std::unique_ptr<NonRecursiveDirectorySearcher>> m_levels;
};
