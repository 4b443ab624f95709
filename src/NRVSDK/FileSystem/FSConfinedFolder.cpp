/*
 * Passes each request to a Host function together with the open folder's descriptor and the
 * relative path, so Open has to succeed first; the later calls do not use the folder's own path
 * again.
 */
#include "FileSystem/FSConfinedFolder.hpp"

#include "FileSystem/FSPaths.hpp"

bool FSConfinedFolder::Open(const char* path)
{
    // A null path is handed on as null, not converted. Opening again replaces the folder held
    // before.
    m_folder = FileDescriptor(HostOpenFolderNoFollow(path != nullptr ? FSHostPath(path).c_str() : nullptr));
    return m_folder.Valid();
}

HostEntryInfo FSConfinedFolder::Stat(const std::string& relative) const
{
    return HostStatBeneath(m_folder.Get(), relative.c_str());
}

bool FSConfinedFolder::List(const std::string& relative, std::vector<HostDirEntry>& entries) const
{
    return HostListBeneath(m_folder.Get(), relative.c_str(), &entries);
}

std::int64_t FSConfinedFolder::CountEntries(const std::string& relative) const
{
    std::vector<HostDirEntry> entries;
    // An empty folder gives 0, which keeps it apart from a failed listing.
    return List(relative, entries) ? static_cast<std::int64_t>(entries.size()) : -1;
}

std::FILE* FSConfinedFolder::OpenStream(const std::string& relative, const char* mode) const
{
    return HostOpenStreamBeneath(m_folder.Get(), relative.c_str(), mode);
}

bool FSConfinedFolder::CreateFile(const std::string& relative) const
{
    return HostCreateFileBeneath(m_folder.Get(), relative.c_str());
}

bool FSConfinedFolder::MakeDirectory(const std::string& relative) const
{
    return HostMakeDirectoryBeneath(m_folder.Get(), relative.c_str());
}
