#pragma once

#include "OSWrapper/FileDescriptor.hpp"
#include "OSWrapper/HostFile.hpp"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// A folder lent to the outside (the file server's volume): everything beneath
// it is reached through the open folder, never by a path string alone, so no
// relative path from a peer can climb out, be absolute or pass through a link,
// whatever it holds. Only regular files and folders are served; a link, FIFO,
// socket or device beneath it names nothing and is not listed. The folder
// itself is opened without following a link in its last component. Relative
// paths use "/"; "." is the folder itself.
class FSConfinedFolder {
public:
    FSConfinedFolder() = default;
    // Opens the folder at a device path ("\Hard Disk\FileServer") or host path.
    explicit FSConfinedFolder(const char* path) { Open(path); }

    bool Open(const char* path);
    bool IsOpen() const { return m_folder.Valid(); }

    HostEntryInfo Stat(const std::string& relative) const;
    bool List(const std::string& relative, std::vector<HostDirEntry>& entries) const;
    // Files and folders directly in the folder, or -1 when it cannot be listed.
    std::int64_t CountEntries(const std::string& relative) const;
    // "rb", "r+b" or "a+"; an existing regular file only.
    std::FILE* OpenStream(const std::string& relative, const char* mode) const;
    // An empty file, created only when nothing of that name is there.
    bool CreateFile(const std::string& relative) const;
    bool MakeDirectory(const std::string& relative) const;

private:
    FileDescriptor m_folder;
};
