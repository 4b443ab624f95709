#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// File helpers every caller uses instead of the host's calls. They take device
// paths ("\NAND Flash\...") or host paths; see FSHostPath.

bool FSDeleteFile(const char* path);
// Renames or moves a file, replacing an existing target.
bool FSMoveFile(const char* from, const char* to);
bool FSMoveFileNoReplace(const char* from, const char* to);
bool FSCopyFile(const char* from, const char* to);
// A file or folder of that name, or matching that pattern ("*" and "?" in the
// last part), exists.
bool FSPathExists(const char* path);
bool FSSetReadOnly(const char* path, bool readOnly);
bool FSIsReadOnly(const char* path);
// Size of the first match, or -1.
std::int64_t FSGetFileSize(const char* path);
// Sum of the allocated sizes of all files below the folder, 50 levels deep.
std::uint64_t FSGetFolderSize(const char* path);
// A file's size rounded up to the card's 32768-byte clusters.
std::uint64_t FSAllocatedSize(std::uint64_t size);
void FSGetParentPath(char* destination, const char* path, std::size_t size = 260);
bool FSCreateDirectory(const char* path, bool parent);
bool FSCreateDirectoryTree(const char* path, bool parent);
bool FSCreateDirectoryPath(const char* path, bool recursive, bool parent);
bool FSRemoveDirectory(const char* path, bool single);
bool FSDeleteDirectoryTree(const char* path);
// Opens a file with a C library mode ("rb", "r+b", "wb" ...).
std::FILE* FSOpenFile(const char* path, const char* mode);

// Windows-style wildcard match, ignoring case as the device's file system does;
// "*.*" matches every name.
bool FSMatchPattern(const char* name, const char* pattern);

// Copies into the data root every file of a content folder laid out as a data
// root ("NAND Flash/sys/...") that the data root does not have yet; existing
// files are never overwritten. A folder named "V_VERSION" directly below a
// medium's folder stands for the program's version folder ("V_2.13.1023"), so
// shipped versioned content lands where FSGetPath kind 0 finds it. The two
// flash media folders are created when missing. Symbolic links in the content
// are not followed. Returns false when a file could not be copied.
bool FSInstallContent(const char* contentFolder);
