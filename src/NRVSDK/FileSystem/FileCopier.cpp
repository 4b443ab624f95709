#include "FileSystem/FileCopier.hpp"

#include "FileSystem/FSFiles.hpp"
#include "OSWrapper/DebugPrint.hpp"

#include <list>

namespace {

constexpr std::uint8_t kTreeDepth = 50;

bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

}  // namespace

FileCopier::FileCopier(std::uint16_t options) : DirectorySearcher(true, kTreeDepth), m_options(options) {}

StatusCode FileCopier::Begin(const char* sourceFolder, const char* destinationFolder, const char* pattern,
                             bool countFirst)
{
    // Totals counted before the copy (the file-system service's count
    // command) are what its percentage is taken against: only a copy that
    // counts for itself starts them again.
    const std::uint64_t totalBytes = countFirst ? 0 : m_totalBytes;
    const std::uint32_t totalFiles = countFirst ? 0 : m_totalFiles;
    Reset();
    m_totalBytes = totalBytes;
    m_totalFiles = totalFiles;
    if (sourceFolder == nullptr || destinationFolder == nullptr)
        return SC_FAIL;
    m_source = sourceFolder;
    m_destination = destinationFolder;
    while (m_source.size() > 1 && IsSeparator(m_source.back()))
        m_source.pop_back();
    while (m_destination.size() > 1 && IsSeparator(m_destination.back()))
        m_destination.pop_back();
    if (countFirst) {
        DirectorySearcher counter(true, kTreeDepth);
        for (StatusCode rc = counter.FindFirst(m_source.c_str(), pattern); rc == SC_SUCCESS; rc = counter.FindNext()) {
            if (!counter.IsDirectory()) {
                m_totalBytes += counter.GetAllocatedSize();
                ++m_totalFiles;
            }
        }
    }
    m_active = FindFirst(m_source.c_str(), pattern) == SC_SUCCESS;
    return m_active ? SC_SUCCESS : SC_FAIL;
}

int FileCopier::CopyCurrent(const char* newName, std::uint16_t options)
{
    if (!m_active)
        return FC_NOT_ACTIVE;
    if (!HasCurrent())
        return FC_NO_ENTRY;
    const std::uint16_t opts = static_cast<std::uint16_t>(m_options | options);

    std::string source = GetFullPath();
    std::string relative = source.size() > m_source.size() + 1 ? source.substr(m_source.size() + 1) : source;
    std::string target = m_destination + "\\" + relative;
    if (newName != nullptr && newName[0] != '\0') {
        std::size_t cut = target.find_last_of("\\/");
        target = target.substr(0, cut + 1) + newName;
    }

    if (IsDirectory())
        return FSCreateDirectoryTree(target.c_str(), false) ? FC_DONE : FC_FOLDER_FAILED;

    m_lastDestinationFile = target;
    if (FSPathExists(target.c_str())) {
        if (opts & FC_KEEP)
            return FC_TARGET_KEPT;
        if (opts & FC_REPLACE) {
            FSSetReadOnly(target.c_str(), false);
            if (!FSDeleteFile(target.c_str()))
                return FC_TARGET_NOT_DELETED;
        }
        if (opts & FC_STOP)
            return FC_TARGET_STOPPED;
    }
    if (!FSCreateDirectoryTree(target.c_str(), true) || !FSCopyFile(source.c_str(), target.c_str())) {
        DebugPrintf("FileCopier: ERROR - could not copy %s to %s\n", source.c_str(), target.c_str());
        return FC_COPY_FAILED;
    }
    FSSetReadOnly(target.c_str(), false);
    if (m_totalBytes != 0)
        m_bytesCopied += GetAllocatedSize();
    ++m_filesCopied;
    if ((opts & FC_MOVE) && FSPathExists(target.c_str())) {
        FSSetReadOnly(source.c_str(), false);
        FSDeleteFile(source.c_str());
    }
    return FC_DONE;
}

void FileCopier::OnDirectoryDone(const char* folder, bool)
{
    if (!(m_options & FC_MOVE) || folder == nullptr || !FSPathExists(folder))
        return;
    if (m_source == folder && !(m_options & FC_MOVE_START))
        return;
    std::list<std::string> left;
    NonRecursiveDirectorySearcher probe;
    if (!probe.ListNames(folder, left))
        FSRemoveDirectory(folder, true);
}

std::uint32_t FileCopier::GetPercentComplete() const
{
    float percent = 0.0f;
    if (m_totalBytes != 0)
        percent = static_cast<float>(m_bytesCopied) / static_cast<float>(m_totalBytes) * 100.0f;
    else if (m_totalFiles != 0)
        percent = static_cast<float>(m_filesCopied) / static_cast<float>(m_totalFiles) * 100.0f;
    return static_cast<std::uint32_t>(percent);
}

void FileCopier::Reset()
{
    m_source.clear();
    m_destination.clear();
    m_lastDestinationFile.clear();
    m_totalBytes = 0;
    m_totalFiles = 0;
    m_bytesCopied = 0;
    m_filesCopied = 0;
    m_active = false;
    Clear();
}
