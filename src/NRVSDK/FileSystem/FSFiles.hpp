#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <span>
#include <string>

// File helpers every caller uses instead of the host's calls. They take device
// paths ("\NAND Flash\...") or host paths; see FSHostPath.

bool FSDeleteFile(const char* path);
// Renames or moves a file, replacing an existing target.
bool FSMoveFile(const char* from, const char* to);
bool FSMoveFileNoReplace(const char* from, const char* to);
bool FSCopyFile(const char* from, const char* to);
// Keeps a damaged file for whoever looks into it later, and out of the way of
// the writer that would otherwise replace it: renames it in its folder to
// "<file name>.bad-<YYYYMMDD-HHMMSS>" (the program's local time; "-2", "-3"
// ... follow when that name is taken). No loader takes such a name for its
// own. The new path, or "" when the file could not be renamed.
std::string FSSetAsideDamagedFile(const char* path);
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

// Steps of FSWriteFileSafely at which a test may pretend the power went: the
// hook answers true to stop the write right there, and nothing after it
// happens (what was written stays written).
enum class FSSafeWriteStep {
    TempCreated,      // the temporary file exists, empty
    TempHalfWritten,  // half of the new content is in it
    TempWritten,      // all of it, not yet flushed
    TempSynced,       // the temporary file is on the storage
    Replaced,         // it has replaced the file, the folder not yet flushed
    // Steps of FSWriteFilesTogether after every file's own steps:
    SetCommitted,       // the first file has replaced its old one
    SetMemberReplaced,  // one more file has replaced its old one
};
using FSSafeWriteHook = std::function<bool(FSSafeWriteStep)>;

enum class FSSafeWriteResult {
    Written,
    TempNotOpened,  // the temporary file could not be created
    Failed,         // writing, flushing or renaming failed; the file is as it was
};

// Replaces a file's whole content so that a power loss at any moment leaves
// either the old file or the new one, never a mix: the bytes go into the
// temporary file (which must be in the same folder), it is flushed to the
// storage and renamed over the file, and the folder is flushed so that the
// rename survives too. A left-over temporary file is simply overwritten.
FSSafeWriteResult FSWriteFileSafely(const char* path, const char* temporaryPath, const void* bytes,
                                    std::size_t size, const FSSafeWriteHook& hook = {});

// One file of a set that FSWriteFilesTogether replaces.
struct FSFileSetMember {
    std::string path;
    const void* bytes = nullptr;
    std::size_t size = 0;
};

// Replaces several files (all in one folder) as one, so that a power loss at
// any moment leaves all the old files or all the new ones once
// FSRecoverFilesTogether has run. Each file is first written safely under its
// name plus ".new"; renaming the first of them over its file is the moment the
// new set counts, and the others follow. The files' own content carries no
// mark of the set: the ".new" names are the whole record, which keeps every
// member's format as it was. An interrupted earlier replacement of the same
// set is resolved first.
FSSafeWriteResult FSWriteFilesTogether(std::span<const FSFileSetMember> files, const FSSafeWriteHook& hook = {});

// Resolves what an interrupted FSWriteFilesTogether of these files (same order)
// left: while the first file's ".new" remains, the old set stands and the
// others' ".new" files are dropped (before the first's, so that the order of
// the names stays meaningful); once it is gone, the remaining ".new" files
// belong to the new set and replace their files. False when the files under
// their own names may not form one set (a rename failed); a ".new" that could
// not be dropped leaves the old set whole and is tried again next time.
bool FSRecoverFilesTogether(std::span<const std::string> paths);

// Windows-style wildcard match, ignoring case as the device's file system does;
// "*.*" matches every name.
bool FSMatchPattern(const char* name, const char* pattern);

// Copies into the data root every file of a content folder laid out as a data
// root ("NAND Flash/sys/..."), each written safely (whole or not at all). An
// installed copy that differs from the shipped file (one cut by an earlier
// install, say) is replaced, except the settings files (".sdm"): those are the
// program's to rewrite and are never overwritten. A folder named "V_VERSION" directly below a
// medium's folder stands for the program's version folder ("V_2.13.1023"), so
// shipped versioned content lands where FSGetPath kind 0 finds it. The two
// flash media folders are created when missing. Symbolic links in the content
// are not followed. Returns false when a file could not be copied.
bool FSInstallContent(const char* contentFolder);

// The same for content the build generates (object pools): a file already in
// the data root is replaced, safely, when its bytes differ from the
// generated one, so a rebuilt program brings its new pools to an existing
// data root. Files the generated folder does not hold are never touched.
bool FSInstallGeneratedContent(const char* contentFolder);

// Both of the above at once, each copy on its own thread; a file both
// folders hold is the generated one's, as when the generated content is
// installed after the shipped content. Either folder may be nullptr.
bool FSInstallContentAndGenerated(const char* contentFolder, const char* generatedFolder);
