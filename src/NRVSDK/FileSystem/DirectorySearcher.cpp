/*
 * Walks the tree with a stack of single-folder searchers, the deepest on top. FindFirst puts the
 * start folder on the stack; each FindNext enters the current folder if it may, or else moves on,
 * dropping finished levels and reporting them through OnDirectoryDone. The accessors answer from
 * the top level.
 */
#include "FileSystem/DirectorySearcher.hpp"

void DirectorySearcher::OnDirectoryDone(const char*, bool) {}

StatusCode DirectorySearcher::FindFirst(const char* folder, const char* pattern)
{
    Clear();
    auto level = std::make_unique<NonRecursiveDirectorySearcher>();
    if (level->FindFirst(folder, pattern) != SC_SUCCESS) {
        OnDirectoryDone(folder, false);
        return SC_FAIL;
    }
    m_levels.push_back(std::move(level));
    return SC_SUCCESS;
}

StatusCode DirectorySearcher::FindNext()
{
    if (m_levels.empty())
        return SC_FAIL;
    NonRecursiveDirectorySearcher* top = Top();
    // The stack size is the depth a new level would have: with a limit of 1, the start folder's
    // subfolders are entered (1 >= 1) but not theirs (1 >= 2).
    if (top->IsOpen() && top->IsDirectory() && !top->IsLink() && m_depthLimit >= m_levels.size()) {
        auto level = std::make_unique<NonRecursiveDirectorySearcher>();
        std::string folder = top->GetFullPath();
        if (level->FindFirst(folder.c_str(), top->GetPattern()) == SC_SUCCESS) {
            // The level below stays on this folder's entry, so its own FindNext later goes on with
            // the next sibling.
            m_levels.push_back(std::move(level));
            return SC_SUCCESS;
        }
        // An empty folder has been walked too: its hook comes at once.
        OnDirectoryDone(folder.c_str(), false);
    }
    while (!m_levels.empty()) {
        if (Top()->FindNext() == SC_SUCCESS)
            return SC_SUCCESS;
        // Copied before the pop, which destroys the searcher that holds the name.
        std::string folder = Top()->GetFolder();
        bool isLast = m_levels.size() == 1;
        m_levels.pop_back();
        OnDirectoryDone(folder.c_str(), isLast);
    }
    return SC_FAIL;
}

const char* DirectorySearcher::GetFileName() const
{
    return HasCurrent() ? Top()->GetName() : nullptr;
}

const char* DirectorySearcher::GetFolder() const
{
    return HasCurrent() ? Top()->GetFolder() : nullptr;
}

const char* DirectorySearcher::GetFullPath()
{
    return HasCurrent() ? Top()->GetFullPath() : nullptr;
}

const char* DirectorySearcher::GetPattern() const
{
    return m_levels.empty() ? nullptr : Top()->GetPattern();
}

std::uint64_t DirectorySearcher::GetAllocatedSize() const
{
    return HasCurrent() ? Top()->GetAllocatedSize() : 0;
}

bool DirectorySearcher::IsDirectory() const
{
    return HasCurrent() && Top()->IsDirectory();
}

const char* DirectorySearcher::GetNameAtLevel(std::size_t n) const
{
    if (!HasLevel(n))
        return nullptr;
    // Counts from the deepest level: with three levels, 0 reads m_levels[2] and 2 the start
    // folder's level.
    return m_levels[m_levels.size() - 1 - n]->GetName();
}

bool DirectorySearcher::ListDirectories(const char* folder, std::list<std::string>& names, const char* pattern)
{
    if (!m_levels.empty())
        return Top()->ListDirectories(folder, names, pattern);
    // Lets a listing be asked for when no walk is under way.
    NonRecursiveDirectorySearcher temporary;
    return temporary.ListDirectories(folder, names, pattern);
}

bool DirectorySearcher::ListEntries(const char* folder, std::list<std::string>& names, const char* pattern)
{
    if (!m_levels.empty())
        return Top()->ListNames(folder, names, pattern);
    NonRecursiveDirectorySearcher temporary;
    return temporary.ListNames(folder, names, pattern);
}
